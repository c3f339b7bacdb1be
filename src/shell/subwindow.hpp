#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

#include "mirror/objectptr.hpp"
#include "shell/subwindowtype.hpp"
#include "protocol/pendingrequest.hpp"

class Connection;
class WaitingSpinnerWidget;

// An MDI sub-window showing one server object: fetches it by id (behind a
// spinner, with an error banner when that fails) or takes it ready-made,
// builds its content, closes when the server destroys the object, and keeps
// its size and position under the world and the object it shows.
class SubWindow : public QMdiSubWindow
{
  Q_OBJECT

public:
  ~SubWindow() override;

  SubWindowType type() const { return m_type; }
  //! The shown object's id, following its "id" property.
  const QString& id() const { return m_id; }
  const std::shared_ptr<Connection>& connection() const { return m_connection; }

  //! Binds the window to its object and builds the content.
  void setObject(const ObjectPtr& object);

  //! World uuid, type prefix and id, escaped.
  QString settingsGroupName() const;
  //! Applies the stored size (else defaultSize()) and position.
  void restoreSizeFromSettings();

Q_SIGNALS:
  //! The shown object's "id" property changed to id.
  void objectIdChanged(SubWindow* window, const QString& id);
  //! The window accepted its close; it is destroyed soon after.
  void closing(SubWindow* window);

protected:
  SubWindow(SubWindowType type, QWidget* parent = nullptr);
  //! Stores connection and id and starts fetching the object.
  SubWindow(SubWindowType type, std::shared_ptr<Connection> connection, const QString& id, QWidget* parent = nullptr);

  //! The content widget of the window kind.
  virtual QWidget* createWidget(const ObjectPtr& object) = 0;
  virtual QSize defaultSize() const;

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void rememberWorld();

  const SubWindowType m_type;
  //! Kept until the content is gone.
  ObjectPtr m_object;
  std::shared_ptr<Connection> m_connection;
  QString m_id;
  //! The world the window belongs to, taken when it first knew its
  //! connection; a world switch must not move its geometry to the next world.
  QString m_worldUuid;
  bool m_worldKnown = false;
  PendingRequest m_request;
  QPointer<WaitingSpinnerWidget> m_spinner;
  bool m_shownOnce = false;
};
