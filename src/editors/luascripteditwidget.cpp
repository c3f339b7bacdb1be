/*
 * Builds the form of a Lua script object and opens the manual from the server it is connected to.
 * buildForm looks up state, start and stop first and adds no controls when one is missing; the
 * other properties and the clear method are optional and are left out if absent. Later the start
 * and stop actions follow their methods' Enabled attribute by signal, and openManual reads the
 * connection anew at each click.
 */
#include "editors/luascripteditwidget.hpp"

#include <QAction>
#include <QDesktopServices>
#include <QFormLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include "editors/methodaction.hpp"
#include "editors/propertycheckbox.hpp"
#include "editors/propertylineedit.hpp"
#include "editors/propertyluacodeedit.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"

namespace
{

// Unlike MethodAction this follows the Enabled attribute only; the text is read once. A method
// without that attribute counts as enabled.
QAction* addMethodAction(QToolBar& toolBar, Method& method, const QString& iconName, const QKeySequence& shortcut)
{
  auto* action = toolBar.addAction(QIcon(Theme::getIconFile(iconName)), method.displayName());
  action->setShortcut(shortcut);
  action->setEnabled(method.getAttributeBool(AttributeName::Enabled, true));
  // The method is the context object, so the connection ends with it and the captured reference is
  // not used beyond its life.
  QObject::connect(action, &QAction::triggered, &method, [&method]() { method.call(); });
  QObject::connect(&method, &InterfaceItem::attributeChanged, action,
    [action](AttributeName name, const QVariant& value)
    {
      if(name == AttributeName::Enabled)
        action->setEnabled(value.toBool());
    });
  return action;
}

// An empty expanding widget takes up free width and pushes what follows to the right; with two of
// them the clear action stands between the outer groups.
void addSpacer(QToolBar& toolBar)
{
  auto* spacer = new QWidget(&toolBar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolBar.addWidget(spacer);
}

}

std::function<void(const QUrl&)> LuaScriptEditWidget::openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

LuaScriptEditWidget::LuaScriptEditWidget(const std::shared_ptr<Object>& object, QWidget* parent)
  : AbstractEditWidget(object, parent)
{
  buildForm();
}

LuaScriptEditWidget::LuaScriptEditWidget(const QString& id, QWidget* parent)
  : AbstractEditWidget(id, parent)
{
}

LuaScriptEditWidget::~LuaScriptEditWidget() = default;

void LuaScriptEditWidget::buildForm()
{
  setObjectWindowTitle();
  Theme::setWindowIcon(*this, m_object->classId());

  m_state = dynamic_cast<Property*>(m_object->getProperty(QStringLiteral("state")));
  m_start = m_object->getMethod(QStringLiteral("start"));
  m_stop = m_object->getMethod(QStringLiteral("stop"));
  if(!m_state || !m_start || !m_stop)
    return;

  auto* layout = new QVBoxLayout();
  auto* form = new QFormLayout();
  layout->addLayout(form);
  // make runs only for a property that exists, which is why it can take a reference.
  const auto addRow = [this, form](const QString& name, auto make)
  {
    if(auto* property = dynamic_cast<Property*>(m_object->getProperty(name)))
    {
      auto* label = new QLabel(property->displayName(), this);
      // QLabel's default format guesses, and could read a name with markup as rich text.
      label->setTextFormat(Qt::PlainText);
      form->addRow(label, make(*property));
    }
  };
  addRow(QStringLiteral("id"), [this](Property& p) { return new PropertyLineEdit(p, this); });
  addRow(QStringLiteral("name"), [this](Property& p) { return new PropertyLineEdit(p, this); });
  addRow(QStringLiteral("disabled"), [this](Property& p) { return new PropertyCheckBox(p, this); });

  auto* toolBar = new QToolBar(this);
  // Shortcuts have window scope by default in Qt, so they do not need the toolbar to be focused.
  m_startAction = addMethodAction(*toolBar, *m_start, QStringLiteral("run"), QKeySequence(Qt::Key_F5));
  m_stopAction = addMethodAction(*toolBar, *m_stop, QStringLiteral("stop"), QKeySequence(Qt::SHIFT | Qt::Key_F5));
  if(auto* clear = m_object->getMethod(QStringLiteral("clear_persistent_variables")))
  {
    addSpacer(*toolBar);
    toolBar->addAction(new MethodAction(QIcon(Theme::getIconFile(QStringLiteral("clear_persistent_variables"))), *clear, toolBar));
  }
  addSpacer(*toolBar);
  auto* help = toolBar->addAction(QIcon(Theme::getIconFile(QStringLiteral("help"))), Locale::tr(QStringLiteral("qtapp.mainmenu:help")));
  connect(help, &QAction::triggered, this, &LuaScriptEditWidget::openManual);
  layout->addWidget(toolBar);

  if(auto* code = dynamic_cast<Property*>(m_object->getProperty(QStringLiteral("code"))))
    layout->addWidget(new PropertyLuaCodeEdit(*code, this));

  setLayout(layout);
}

void LuaScriptEditWidget::openManual()
{
  const auto& connection = m_object->connection();
  // a closed socket has no peer, and a URL without host opens nothing useful
  if(!connection || connection->peerAddress().isNull())
    return;
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(connection->peerAddress().toString());
  // Same host and port as the connection, so the manual is requested over HTTP from the server
  // that holds the script.
  url.setPort(connection->peerPort());
  url.setPath(QStringLiteral("/manual/en/appendix/lua/index.html"));
  if(openUrl)
    openUrl(url);
}
