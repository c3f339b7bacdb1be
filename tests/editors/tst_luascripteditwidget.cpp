/*
 * Builds the Lua script editor on an object served by a test session and checks its layout, its
 * toolbar and the calls it sends. start() writes a small language file, loads it as the locale,
 * fills the server's world and fetches the script; a widget can be made only then, since its texts
 * come from that locale. Actions are fired by key or by trigger(), sync() waits until the server
 * has dealt with them, and calls() reads the method calls received since start(). init() diverts
 * opened links into a list, and cleanup() takes things down in reverse order.
 */
#include <QFormLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "langfile.hpp"
#include "editors/luascripteditwidget.hpp"
#include "editors/methodaction.hpp"
#include "editors/propertycheckbox.hpp"
#include "editors/propertylineedit.hpp"
#include "editors/propertyluacodeedit.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "itemevents.hpp"
#include "mirror/method.hpp"
#include "mirror/property.hpp"
#include "testsession.hpp"

namespace
{

constexpr uint32_t scriptHandle = 5;

QList<ItemDescription> scriptItems()
{
  using I = ItemDescription;
  // Tests take items out with without() or change their attributes. The state item gets no row in
  // the form, but the widget stays empty when it is missing.
  return {
    I::property("id", ValueType::String, "script_1"),
    I::property("name", ValueType::String, "Signals"),
    I::property("disabled", ValueType::Boolean, false),
    I::enumProperty("state", "lua_script_state", 0),
    I::property("code", ValueType::String, "log.info(\"hi\")"),
    I::method("start", ValueType::Invalid),
    I::method("stop", ValueType::Invalid),
    I::method("clear_persistent_variables", ValueType::Invalid),
  };
}

//! The toolbar as texts, "spacer" for an expanding widget.
QStringList toolBarEntries(const QToolBar& toolBar)
{
  // Keeps the toolbar's order, because the place of the spacers is tested too. A widget of another
  // kind becomes "?", which no expected list contains, so it makes the comparison fail.
  QStringList entries;
  for(QAction* action : toolBar.actions())
  {
    if(auto* widgetAction = qobject_cast<QWidgetAction*>(action))
    {
      QWidget* widget = toolBar.widgetForAction(widgetAction);
      entries.append(widget && widget->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding && widget->sizePolicy().verticalPolicy() == QSizePolicy::Preferred ? QStringLiteral("spacer") : QStringLiteral("?"));
    }
    else
      entries.append(action->text());
  }
  return entries;
}

QAction* actionNamed(const QToolBar& toolBar, const QString& text)
{
  for(QAction* action : toolBar.actions())
    if(action->text() == text)
      return action;
  return nullptr;
}

PropertyLuaCodeEdit* codeEditOf(const QWidget& widget)
{
  for(auto* child : widget.children())
    if(auto* edit = dynamic_cast<PropertyLuaCodeEdit*>(child))
      return edit;
  return nullptr;
}

QImage iconImage(const QIcon& icon)
{
  // QIcon has no equality operator, so icons are compared by the pixels they draw at one fixed
  // size.
  return icon.pixmap(QSize(16, 16)).toImage();
}

}

// The Lua script editor against the test double: its form, toolbar,
// shortcuts, the manual page on the server and the code editor.
class LuaScriptEditWidgetTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<TestSession> session;
  ObjectPtr script;
  QTemporaryDir dir;
  QList<QUrl> opened;

  bool start(const QList<ItemDescription>& items)
  {
    const QString path = dir.filePath(QStringLiteral("test.lang"));
    if(!LangFile::write(path, LangFile::bytes({
         {"lua.script:id", "Id"},
         {"lua.script:name", "Name"},
         {"lua.script:disabled", "Disabled"},
         {"lua.script:start", "Start"},
         {"lua.script:stop", "Stop"},
         {"lua.script:clear_persistent_variables", "Clear variables"},
         {"qtapp.mainmenu:help", "Help"},
       })))
      return false;
    Locale::instance = std::make_unique<Locale>(path.toStdString());

    session = std::make_unique<TestSession>();
    session->world.add({1, QStringLiteral("root"), {ItemDescription::objectProperty(QStringLiteral("world"), QString())}});
    session->world.rootHandle = 1;
    session->world.add(ObjectDescription(scriptHandle, QStringLiteral("lua.script"), items));
    if(!session->start())
      return false;
    script = session->getObject(QStringLiteral("script_1"));
    return script != nullptr;
  }

  static QList<ItemDescription> without(const QString& name)
  {
    QList<ItemDescription> items = scriptItems();
    items.removeIf([&](const ItemDescription& item) { return item.name == name; });
    return items;
  }

  bool sync()
  {
    std::optional<Error> error;
    // No object has this id, so the request comes back as an error. It travels behind whatever was
    // sent before on the same connection, so once the reply is here the server has seen the
    // earlier calls. True means the expected error came; adding an object with this id would break
    // the tests that sync.
    session->getObject(QStringLiteral("no-such-object"), &error);
    return error.has_value();
  }

  QList<QByteArray> calls() const
  {
    QList<QByteArray> result;
    // The server keeps its frames, so the list grows during a test: after F5 and Shift+F5 it holds
    // start and stop, not just stop.
    for(const auto& frame : session->server.frames(Message::Command::CallMethod))
      result.append(frame.payload());
    return result;
  }

  static QByteArray call(const QString& method)
  {
    return ItemEvents::callMethodPayload(scriptHandle, method, ValueType::Invalid);
  }

private Q_SLOTS:
  void init()
  {
    // Replaces the static hook that opens links, so Help adds to the list and starts no browser.
    LuaScriptEditWidget::openUrl = [this](const QUrl& url) { opened.append(url); };
  }

  void cleanup()
  {
    opened.clear();
    script.reset();
    session.reset();
    Locale::instance.reset();
  }

  void layout()
  {
    QVERIFY(start(scriptItems()));
    LuaScriptEditWidget widget(script);
    QCOMPARE(widget.windowTitle(), "Signals");
    QCOMPARE(iconImage(widget.windowIcon()), iconImage(Theme::getIconForClassId("lua.script")));

    auto* layout = qobject_cast<QVBoxLayout*>(widget.layout());
    QVERIFY(layout);
    // Form, toolbar and code editor, in this order; formSkipsMissingRows() relies on it when it
    // takes item 0 as the form.
    QCOMPARE(layout->count(), 3);
    auto* form = qobject_cast<QFormLayout*>(layout->itemAt(0)->layout());
    QVERIFY(form);
    auto* toolBar = qobject_cast<QToolBar*>(layout->itemAt(1)->widget());
    QVERIFY(toolBar);
    auto* code = dynamic_cast<PropertyLuaCodeEdit*>(layout->itemAt(2)->widget());
    QVERIFY(code);
    QCOMPARE(code->toPlainText(), "log.info(\"hi\")");

    QCOMPARE(form->rowCount(), 3);
    QStringList labels;
    for(int row = 0; row < form->rowCount(); ++row)
    {
      auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
      QVERIFY(label);
      // Plain text keeps a label that contains markup characters from being shown as rich text.
      QCOMPARE(label->textFormat(), Qt::PlainText);
      labels.append(label->text());
    }
    // The state item is served as well but gets no row.
    QCOMPARE(labels, (QStringList{"Id", "Name", "Disabled"}));
    QVERIFY(dynamic_cast<PropertyLineEdit*>(form->itemAt(0, QFormLayout::FieldRole)->widget()));
    QVERIFY(dynamic_cast<PropertyLineEdit*>(form->itemAt(1, QFormLayout::FieldRole)->widget()));
    QVERIFY(dynamic_cast<PropertyCheckBox*>(form->itemAt(2, QFormLayout::FieldRole)->widget()));

    QVERIFY(session->server.pushChange(scriptHandle, QStringLiteral("name"), QStringLiteral("Crossing")));
    QTRY_COMPARE(widget.windowTitle(), "Crossing");
  }

  void toolBar_data()
  {
    QTest::addColumn<bool>("withClear");
    QTest::addColumn<QStringList>("entries");
    // The second spacer comes with the clear action: without that method only the one before Help
    // is left.
    QTest::newRow("with clear") << true << QStringList{"Start", "Stop", "spacer", "Clear variables", "spacer", "Help"};
    QTest::newRow("without clear") << false << QStringList{"Start", "Stop", "spacer", "Help"};
  }

  void toolBar()
  {
    QFETCH(bool, withClear);
    QFETCH(QStringList, entries);
    QVERIFY(start(withClear ? scriptItems() : without("clear_persistent_variables")));
    LuaScriptEditWidget widget(script);
    auto* toolBar = widget.findChild<QToolBar*>();
    QVERIFY(toolBar);
    QCOMPARE(toolBarEntries(*toolBar), entries);
    QCOMPARE(actionNamed(*toolBar, "Start")->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(actionNamed(*toolBar, "Stop")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F5));
    for(const char* text : {"Start", "Stop", "Help"})
      QVERIFY(!actionNamed(*toolBar, text)->icon().isNull());
    if(withClear)
    {
      auto* clear = dynamic_cast<MethodAction*>(actionNamed(*toolBar, "Clear variables"));
      QVERIFY(clear);
      QVERIFY(!clear->icon().isNull());
      clear->trigger();
      QVERIFY(sync());
      QCOMPARE(calls(), QList<QByteArray>{call("clear_persistent_variables")});
    }

    // help sits at the right edge
    widget.resize(800, 400);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QWidget* help = toolBar->widgetForAction(actionNamed(*toolBar, "Help"));
    // The spacers take up the free width, so the button ends close to the right edge. The
    // tolerance is three button widths: with a toolbar 780 wide and a button 40 wide, the edge
    // must lie beyond 660.
    QVERIFY(help->geometry().right() > toolBar->width() - 3 * help->width());
  }

  // These three items are required together: when one is missing the editor builds nothing at all.
  // The code, the disabled flag and the clear method are optional, as other tests show.
  void missingItemsLeaveWidgetEmpty_data()
  {
    QTest::addColumn<QString>("missing");
    QTest::newRow("state") << "state";
    QTest::newRow("start") << "start";
    QTest::newRow("stop") << "stop";
  }

  void missingItemsLeaveWidgetEmpty()
  {
    QFETCH(QString, missing);
    QVERIFY(start(without(missing)));
    LuaScriptEditWidget widget(script);
    QVERIFY(!widget.layout());
    // Nothing half built may be left behind, not even a child without a layout. Title and icon are
    // set all the same.
    QVERIFY(widget.children().isEmpty());
    QCOMPARE(widget.windowTitle(), "Signals");
    QCOMPARE(iconImage(widget.windowIcon()), iconImage(Theme::getIconForClassId("lua.script")));
  }

  void formSkipsMissingRows()
  {
    QList<ItemDescription> items = without("disabled");
    // a "name" that is no scalar property gets no row either
    items.removeIf([](const ItemDescription& item) { return item.name == "name"; });
    // Same name, other kind: an object reference instead of a string. Only the id is left to make
    // a row.
    items.append(ItemDescription::objectProperty("name", QString()));
    items.removeIf([](const ItemDescription& item) { return item.name == "code"; });
    QVERIFY(start(items));
    LuaScriptEditWidget widget(script);
    auto* form = qobject_cast<QFormLayout*>(widget.layout()->itemAt(0)->layout());
    QCOMPARE(form->rowCount(), 1);
    QCOMPARE(qobject_cast<QLabel*>(form->itemAt(0, QFormLayout::LabelRole)->widget())->text(), "Id");
    QVERIFY(!codeEditOf(widget));
    // Form and toolbar remain; without code the third layout item is left out, not replaced by an
    // empty one.
    QCOMPARE(widget.layout()->count(), 2);
  }

  void shortcutsStartAndStop()
  {
    QVERIFY(start(scriptItems()));
    LuaScriptEditWidget widget(script);
    widget.show();
    widget.activateWindow();
    // Shortcuts are matched only in an active window, so the keys below would start nothing before
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&widget));
    PropertyLuaCodeEdit* code = codeEditOf(widget);
    code->setFocus();
    QTRY_VERIFY(code->hasFocus());

    // The key goes to the focused code editor, and the toolbar's shortcut has to take it from
    // there.
    QTest::keyClick(code, Qt::Key_F5);
    QVERIFY(sync());
    QCOMPARE(calls(), QList<QByteArray>{call("start")});
    QTest::keyClick(code, Qt::Key_F5, Qt::ShiftModifier);
    QVERIFY(sync());
    QCOMPARE(calls(), (QList<QByteArray>{call("start"), call("stop")}));
    // Method calls go out as events, while the code editor's property writes are requests.
    QCOMPARE(session->server.frames(Message::Command::CallMethod).last().type, Message::Type::Event);
    // the keys reached no text
    QCOMPARE(code->toPlainText(), "log.info(\"hi\")");
    QVERIFY(session->server.frames(Message::Command::SetProperty).isEmpty());
  }

  void actionsFollowEnabledOnly()
  {
    QVERIFY(start(scriptItems()));
    LuaScriptEditWidget widget(script);
    widget.show();
    widget.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&widget));
    auto* toolBar = widget.findChild<QToolBar*>();
    QAction* startAction = actionNamed(*toolBar, "Start");
    QAction* stopAction = actionNamed(*toolBar, "Stop");
    PropertyLuaCodeEdit* code = codeEditOf(widget);
    code->setFocus();
    QTRY_VERIFY(code->hasFocus());

    ItemEvents::pushAttribute(session->server, scriptHandle, "start", AttributeName::Enabled, ValueType::Boolean, false);
    ItemEvents::pushAttribute(session->server, scriptHandle, "stop", AttributeName::Enabled, ValueType::Boolean, false);
    // Both states are awaited before the keys are sent; a key sent earlier could still find its
    // action enabled.
    QTRY_VERIFY(!startAction->isEnabled());
    QTRY_VERIFY(!stopAction->isEnabled());
    QTest::keyClick(code, Qt::Key_F5);
    QTest::keyClick(code, Qt::Key_F5, Qt::ShiftModifier);
    startAction->trigger();
    QVERIFY(sync());
    QVERIFY(calls().isEmpty());

    // Visible is not followed, and other attributes leave Enabled alone
    ItemEvents::pushAttribute(session->server, scriptHandle, "start", AttributeName::Visible, ValueType::Boolean, false);
    // This follows the Visible change on the same connection, so once the action is enabled the
    // earlier change has been processed too. The visibility check therefore cannot pass merely
    // because it came too soon.
    ItemEvents::pushAttribute(session->server, scriptHandle, "start", AttributeName::Enabled, ValueType::Boolean, true);
    QTRY_VERIFY(startAction->isEnabled());
    QVERIFY(startAction->isVisible());
    QVERIFY(!stopAction->isEnabled());
    QTest::keyClick(code, Qt::Key_F5);
    QVERIFY(sync());
    QCOMPARE(calls(), QList<QByteArray>{call("start")});
  }

  void disabledAtStart()
  {
    QList<ItemDescription> items = scriptItems();
    // The attribute is part of the served description, so the action must be disabled right after
    // construction, without a change arriving and without waiting.
    for(auto& item : items)
      if(item.name == "stop")
        item.attribute(AttributeName::Enabled, ValueType::Boolean, false);
    QVERIFY(start(items));
    LuaScriptEditWidget widget(script);
    auto* toolBar = widget.findChild<QToolBar*>();
    QVERIFY(actionNamed(*toolBar, "Start")->isEnabled());
    QVERIFY(!actionNamed(*toolBar, "Stop")->isEnabled());
  }

  void helpOpensManualOnServer()
  {
    QVERIFY(start(scriptItems()));
    LuaScriptEditWidget widget(script);
    auto* toolBar = widget.findChild<QToolBar*>();
    actionNamed(*toolBar, "Help")->trigger();
    QCOMPARE(opened.size(), 1);
    const QUrl url = opened.first();
    QCOMPARE(url.scheme(), "http");
    QCOMPARE(url.host(), "127.0.0.1");
    // Comparing with the test server's port shows that the link is built from the connection and
    // not from a fixed port.
    QCOMPARE(url.port(), int(session->server.port()));
    QCOMPARE(url.path(), "/manual/en/appendix/lua/index.html");
    QCOMPARE(url, QUrl(QStringLiteral("http://127.0.0.1:%1/manual/en/appendix/lua/index.html").arg(session->server.port())));

    // a connection that has lost its server opens nothing
    session->connection->disconnectFromHost();
    QVERIFY(session->waitForState(Connection::State::Disconnected));
    actionNamed(*toolBar, "Help")->trigger();
    QCOMPARE(opened.size(), 1);
  }
};

QTEST_MAIN(LuaScriptEditWidgetTest)
#include "tst_luascripteditwidget.moc"
