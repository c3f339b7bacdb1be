#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "protocol/pendingrequest.hpp"

class Connection;
class Object;
class ObjectProperty;
class WaitingSpinnerWidget;

// Base of the editors of one whole mirrored object: holds the object, or
// fetches it first behind a busy spinner, and builds once it is there.
class AbstractEditWidget : public QWidget
{
  Q_OBJECT

public:
  //! Cancels a pending fetch, so its reply never reaches a destroyed editor,
  //! and deletes the child editors before it lets go of the object.
  ~AbstractEditWidget() override;

  //! The edited object; null until it has arrived.
  const std::shared_ptr<Object>& object() const { return m_object; }

protected:
  //! Keeps the object; subclasses build in their own constructor.
  AbstractEditWidget(const std::shared_ptr<Object>& object, QWidget* parent = nullptr);
  //! Fetches the object by id through the main window's connection.
  AbstractEditWidget(const QString& id, QWidget* parent = nullptr);
  //! Fetches the object the property refers to.
  AbstractEditWidget(ObjectProperty& property, QWidget* parent = nullptr);

  //! Builds the content from object(); runs once, when the object is there.
  virtual void buildForm() = 0;

  //! Follows the object's "name" property, else its "id", in the window title.
  void setObjectWindowTitle();

  std::shared_ptr<Object> m_object;

private:
  void startSpinner();
  void fetched(const std::shared_ptr<Object>& object);

  //! The fetch holds the connection it went out on only weakly: the main
  //! window may have let go of it by the time the editor is destroyed.
  PendingRequest m_request;
  QPointer<WaitingSpinnerWidget> m_spinner;
};
