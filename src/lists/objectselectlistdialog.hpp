#pragma once

#include <QDialog>
#include <QList>
#include <QModelIndex>

#include "mirror/objectptr.hpp"
#include "protocol/pendingrequest.hpp"

class InterfaceItem;
class Method;
class ObjectProperty;
class QDialogButtonBox;
class QVBoxLayout;
class TableWidget;
class WaitingSpinnerWidget;

// Picker of one or several objects for a method's object argument or for an
// object reference: shows the server's list of candidates (the item's
// ObjectList attribute) and, on Ok, calls the method once per chosen object
// or points the reference at the chosen one.
class ObjectSelectListDialog : public QDialog
{
  Q_OBJECT

public:
  ObjectSelectListDialog(Method& method, bool multiSelect, QWidget* parent = nullptr);
  ObjectSelectListDialog(ObjectProperty& property, QWidget* parent = nullptr);
  //! A reply that arrives later is dropped.
  ~ObjectSelectListDialog() override;

  TableWidget* tableWidget() const { return m_tableWidget; }
  QDialogButtonBox* buttons() const { return m_buttons; }
  //! Null once the candidates are shown.
  WaitingSpinnerWidget* spinner() const { return m_spinner; }
  bool isLoading() const { return m_request.isPending(); }

  //! Applies the row and closes; a row whose id is not loaded is not applied.
  void acceptRow(int row);
  //! Applies every row of the indexes once, in order, and closes.
  void acceptRows(const QList<QModelIndex>& indexes);

private:
  ObjectSelectListDialog(InterfaceItem& item, bool multiSelect, QWidget* parent);
  void showError(const QString& text);
  void updateOk();

  InterfaceItem& m_item;
  bool m_multiSelect;
  ObjectPtr m_object;
  //! First the list object, then its table model, while pending.
  PendingRequest m_request;
  QDialogButtonBox* m_buttons;
  TableWidget* m_tableWidget;
  WaitingSpinnerWidget* m_spinner;
};
