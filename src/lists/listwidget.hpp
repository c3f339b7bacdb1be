#pragma once

#include <QWidget>
#include <memory>

#include "mirror/objectptr.hpp"
#include "protocol/pendingrequest.hpp"

class QModelIndex;
class QVBoxLayout;
class TableModel;
class TableWidget;
class WaitingSpinnerWidget;

// Base of the windows that show a server list object as a table: fetches
// the list's table model behind a busy spinner and hands it to the view,
// or shows the server's error above the table.
class ListWidget : public QWidget
{
public:
  ListWidget(const ObjectPtr& object, QWidget* parent = nullptr);
  //! Deletes every child before the list is released; a table-model reply
  //! that arrives later is dropped.
  ~ListWidget() override;

  const ObjectPtr& object() const { return m_object; }
  TableWidget* tableWidget() const { return m_tableWidget; }
  //! Null once the model arrived.
  WaitingSpinnerWidget* spinner() const { return m_spinner; }
  //! Whether the table model is still being fetched.
  bool isLoading() const { return m_request.isPending(); }

protected:
  //! Overrides call this first.
  virtual void setTableModel(const std::shared_ptr<TableModel>& model);
  //! Once when the model is set and after every selection change.
  virtual void tableSelectionChanged() {}
  virtual void tableDoubleClicked(const QModelIndex& /*index*/) {}

  QVBoxLayout* boxLayout() const;

  ObjectPtr m_object;
  //! The table-model request while it is pending.
  PendingRequest m_request;
  TableWidget* m_tableWidget;

private:
  WaitingSpinnerWidget* m_spinner;
};
