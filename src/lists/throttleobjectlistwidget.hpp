#pragma once

#include "lists/objectlistwidget.hpp"

// An object list whose entries can be driven: a tool opens a throttle for
// every selected entry, and a double click opens the throttle while the
// world is not being edited.
class ThrottleObjectListWidget : public ObjectListWidget
{
public:
  ThrottleObjectListWidget(const ObjectPtr& object, QWidget* parent = nullptr);

  //! Null when the list has no toolbar.
  QAction* actionThrottle() const { return m_actionThrottle; }

protected:
  void tableSelectionChanged(bool hasSelection) override;
  void objectDoubleClicked(const QString& id) override;

private:
  QAction* m_actionThrottle = nullptr;
};
