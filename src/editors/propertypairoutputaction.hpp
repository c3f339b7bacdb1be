#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <utility>

#include "editors/propertywriter.hpp"
#include "foundation/serverenums.hpp"

class Property;

// Painted control of a "pair_output_action" Enum property: two circles
// marked R (first output) and G (second output); clicking or pressing a key
// toggles an output, written as a request, a refusal shown as a tool tip.
// Shows only the server's value.
class PropertyPairOutputAction : public QWidget
{
public:
  PropertyPairOutputAction(Property& property, QWidget* parent = nullptr);
  ~PropertyPairOutputAction() override;

  PairOutputAction value() const;
  //! The squares of the first and the second circle.
  std::pair<QRect, QRect> outputRects() const;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void setValue(PairOutputAction value);
  //! None, First, Second, None, ...
  void toggleValue();
  //! The output, or None when it is already the value.
  void toggleValue(PairOutputAction value);

  Property& m_property;
  Editor::PropertyWriter m_writer;
  QPoint m_pressPosition;
  bool m_pressPending = false;
};
