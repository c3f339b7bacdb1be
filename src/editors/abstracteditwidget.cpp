#include "editors/abstracteditwidget.hpp"

#include "editors/editorsupport.hpp"
#include "editors/waitingspinnerwidget.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/mainwindow.hpp"

AbstractEditWidget::AbstractEditWidget(const std::shared_ptr<Object>& object, QWidget* parent)
  : QWidget(parent)
  , m_object{object}
{
}

AbstractEditWidget::AbstractEditWidget(const QString& id, QWidget* parent)
  : QWidget(parent)
{
  setWindowTitle(id);
  startSpinner();
  const std::shared_ptr<Connection> connection = MainWindow::instance ? MainWindow::instance->connection() : nullptr;
  if(!connection)
  {
    // by id only while connected; without a connection the editor stays empty
    delete m_spinner;
    return;
  }
  m_request = PendingRequest(*connection,
    connection->getObject(id, [this](const ObjectPtr& object, std::optional<const Error> /*error*/) { fetched(object); }));
}

AbstractEditWidget::AbstractEditWidget(ObjectProperty& property, QWidget* parent)
  : QWidget(parent)
{
  setWindowTitle(property.displayName());
  startSpinner();
  m_request = PendingRequest(property.object().connection(),
    property.getObject([this](const ObjectPtr& object, std::optional<const Error> /*error*/) { fetched(object); }));
}

AbstractEditWidget::~AbstractEditWidget()
{
  m_request.cancel();
  // the child editors are bound to the object's items and may hold requests
  Editor::deleteChildren(*this);
  m_object.reset();
}

void AbstractEditWidget::startSpinner()
{
  m_spinner = new WaitingSpinnerWidget(this, true, false);
  m_spinner->start();
}

void AbstractEditWidget::fetched(const std::shared_ptr<Object>& object)
{
  // a failed fetch leaves the editor empty under its id or property name
  if(object)
  {
    m_object = object;
    buildForm();
  }
  delete m_spinner;
}

void AbstractEditWidget::setObjectWindowTitle()
{
  for(const QString& name : {QStringLiteral("name"), QStringLiteral("id")})
  {
    if(AbstractProperty* property = m_object->getProperty(name))
    {
      connect(property, &AbstractProperty::valueChangedString, this, [this](const QString& text) { setWindowTitle(Editor::titleText(text)); });
      setWindowTitle(Editor::titleText(property->toString()));
      return;
    }
  }
}
