#include "shell/subwindow.hpp"

#include <QCloseEvent>
#include <QLayout>
#include <QSettings>
#include <limits>

#include "editors/alertwidget.hpp"
#include "editors/editorsupport.hpp"
#include "editors/waitingspinnerwidget.hpp"
#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/workspace.hpp"

namespace
{
const QString keySize = QStringLiteral("size");
const QString keyPos = QStringLiteral("pos");
constexpr int noPosition = std::numeric_limits<int>::min();
}

SubWindow::SubWindow(SubWindowType type, QWidget* parent)
  : QMdiSubWindow(parent)
  , m_type{type}
{
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
}

SubWindow::SubWindow(SubWindowType type, std::shared_ptr<Connection> connection, const QString& id, QWidget* parent)
  : QMdiSubWindow(parent)
  , m_type{type}
  , m_connection{std::move(connection)}
  , m_id{id}
{
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  rememberWorld();

  // while fetching; the object's own title replaces it
  setWindowTitle(Editor::titleText(id));
  m_spinner = new WaitingSpinnerWidget(this, true, false);
  m_spinner->start();

  if(!m_connection)
  {
    delete m_spinner;
    return;
  }
  m_request = PendingRequest(m_connection,
    m_connection->getObject(id,
      [this](const ObjectPtr& object, std::optional<const Error> error)
      {
        if(object)
          setObject(object);
        else if(error)
          layout()->addWidget(AlertWidget::error(error->toString(), this));
        delete m_spinner;
      }));
}

SubWindow::~SubWindow()
{
  m_request.cancel();

  QSettings settings;
  settings.beginGroup(settingsGroupName());
  settings.setValue(keySize, size());
  settings.setValue(keyPos, pos());

  // The content goes while its object is surely held, whatever the content
  // itself lets go of first.
  delete widget();
  m_object.reset();
}

void SubWindow::setObject(const ObjectPtr& object)
{
  connect(object.get(), &Object::dead, this, &QWidget::close);
  // a better title set while fetching (a known list's name) stays
  const bool placeholderTitle = windowTitle().isEmpty() || windowTitle() == Editor::titleText(m_id);

  m_object = object;
  m_connection = object->connection();
  rememberWorld();

  if(AbstractProperty* idProperty = object->getProperty(QStringLiteral("id")))
  {
    m_id = idProperty->toString();
    connect(idProperty, &AbstractProperty::valueChangedString, this,
      [this](const QString& id)
      {
        // the geometry goes with the object under its new id
        m_id = id;
        Q_EMIT objectIdChanged(this, id);
      });
  }
  else
    m_id = object->classId();

  // a window is never untitled: a content without a title (a list, an
  // object without a name) shows what the object is
  const QString classText = QStringLiteral("class_id:") + object->classId();
  const QString fallbackTitle = Locale::instance && Locale::instance->exists(classText) ? Locale::tr(classText) : m_id;
  QWidget* content = createWidget(object);
  setWidget(content);
  if(content)
  {
    connect(content, &QWidget::windowIconChanged, this, &QWidget::setWindowIcon);
    // the content's title is often the object's name
    connect(content, &QWidget::windowTitleChanged, this,
      [this, fallbackTitle](const QString& title) { setWindowTitle(Editor::titleText(title.isEmpty() ? fallbackTitle : title)); });
    if(!content->windowTitle().isEmpty())
      setWindowTitle(Editor::titleText(content->windowTitle()));
    if(!content->windowIcon().isNull())
      setWindowIcon(content->windowIcon());
  }
  const bool contentTitled = content && !content->windowTitle().isEmpty();
  if(!contentTitled && (placeholderTitle || windowTitle().isEmpty()))
    setWindowTitle(Editor::titleText(fallbackTitle));

  restoreSizeFromSettings();
}

QString SubWindow::settingsGroupName() const
{
  return Workspace::windowGroup(m_worldUuid, m_type, m_id);
}

void SubWindow::restoreSizeFromSettings()
{
  QSettings settings;
  settings.beginGroup(settingsGroupName());

  const QSize size = settings.value(keySize, QSize(-1, -1)).toSize();
  if(size.width() < 0 || size.height() < 0)
    resize(defaultSize());
  else
    resize(size);

  const QPoint pos = settings.value(keyPos, QPoint(noPosition, noPosition)).toPoint();
  if(pos.x() != noPosition || pos.y() != noPosition)
    move(pos);
}

QSize SubWindow::defaultSize() const
{
  return {400, 300};
}

void SubWindow::showEvent(QShowEvent* event)
{
  // Only the first show takes the stored geometry: later shows (restored
  // from minimised, the main window shown again) keep what the user set.
  if(!m_shownOnce)
  {
    m_shownOnce = true;
    restoreSizeFromSettings();
  }
  QMdiSubWindow::showEvent(event);
}

void SubWindow::closeEvent(QCloseEvent* event)
{
  QMdiSubWindow::closeEvent(event);
  if(event->isAccepted())
    Q_EMIT closing(this);
}

void SubWindow::rememberWorld()
{
  if(m_worldKnown || !m_connection)
    return;
  m_worldUuid = m_connection->worldUUID();
  m_worldKnown = true;
}
