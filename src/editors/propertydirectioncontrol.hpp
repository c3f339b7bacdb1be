#pragma once

#include <QWidget>
#include <cstdint>

#include "editors/propertywriter.hpp"

class Property;
class QToolButton;

// Two arrow buttons for a "direction" Enum property: the arrow of the
// server's direction is held down; a click writes that direction as a
// request, a refusal shown as a tool tip.
class PropertyDirectionControl : public QWidget
{
  Q_OBJECT

public:
  PropertyDirectionControl(Property& property, QWidget* parent = nullptr);
  ~PropertyDirectionControl() override;

  QToolButton* leftButton() const { return m_left; }
  QToolButton* rightButton() const { return m_right; }

public Q_SLOTS:
  void setValue(int64_t value);

private Q_SLOTS:
  void buttonClicked(bool checked);

private:
  Property& m_property;
  QToolButton* m_left;
  QToolButton* m_right;
  Editor::PropertyWriter m_writer;
};
