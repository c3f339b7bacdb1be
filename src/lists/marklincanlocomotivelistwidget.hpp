#pragma once

#include "lists/listwidget.hpp"

class MethodAction;
class QToolBar;

// The locomotives a Märklin CAN command station reports: import or sync the
// selected one, or all, into the world, and reload the list.
class MarklinCANLocomotiveListWidget : public ListWidget
{
public:
  MarklinCANLocomotiveListWidget(const ObjectPtr& object, QWidget* parent = nullptr);

  QToolBar* toolbar() const { return m_toolbar; }
  //! Null without "import_or_sync".
  MethodAction* actionImportOrSync() const { return m_actionImportOrSync; }

protected:
  void tableSelectionChanged() override;

private:
  void importOrSync();

  QToolBar* m_toolbar;
  MethodAction* m_actionImportOrSync = nullptr;
};
