#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <memory>
#include <optional>

#include "mirror/objectptr.hpp"
#include "protocol/pendingrequest.hpp"

class Connection;
class Error;
class QDialogButtonBox;
class QLineEdit;
class QListView;
class QModelIndex;
class QVBoxLayout;
class TableModel;
class WaitingSpinnerWidget;

// Lists the worlds stored on the server, filtered by a search text, and
// returns the uuid of the one the user picks; duplicates and deletes worlds
// through the server's world list object.
class WorldListDialog : public QDialog
{
  Q_OBJECT

public:
  WorldListDialog(std::shared_ptr<Connection> connection, QWidget* parent);
  ~WorldListDialog() override;

  //! The chosen world's uuid; set when the dialog was accepted.
  const QString& uuid() const { return m_uuid; }
  //! Uuid (column 1) and name (column 0) of a row of the filtered list;
  //! empty while the row's cells have not arrived.
  QString getWorldUUID(int row) const;
  QString getWorldName(int row) const;

private:
  void objectReply(const ObjectPtr& object, std::optional<const Error> error);
  void tableReply(const std::shared_ptr<TableModel>& tableModel, std::optional<const Error> error);
  void showError(const Error& error);
  //! Accepts with the uuid; an empty uuid (a row not loaded yet) chooses nothing.
  void choose(const QString& uuid);
  //! Asks with Yes and No; false also when the dialog went away meanwhile.
  bool confirm(QMessageBox::Icon icon, const QString& title, const QString& text);
  void openClicked();
  void duplicateClicked(const QModelIndex& index);
  void deleteClicked(const QModelIndex& index);
  //! Says why the server did not duplicate or delete a world: its error, or
  //! the text of failedKey for a false answer.
  void methodReply(bool done, const std::optional<const Error>& error, const QString& titleKey, const QString& failedKey, const QString& name);

  std::shared_ptr<Connection> m_connection;
  PendingRequest m_request;
  //! Duplicates and deletes awaiting the server's answer.
  PendingRequests m_methodRequests;
  ObjectPtr m_worldList;
  QDialogButtonBox* m_buttons;
  QLineEdit* m_search;
  QListView* m_list;
  QString m_uuid;
  std::shared_ptr<TableModel> m_tableModel;
  QVBoxLayout* m_layout;
  WaitingSpinnerWidget* m_spinner = nullptr;
};
