#include <QAction>
#include <QSettings>
#include <QTest>
#include <QToolBar>

#include "demowindow.hpp"
#include "windowtests.hpp"
#include "editors/luascripteditwidget.hpp"
#include "editors/propertyluacodeedit.hpp"
#include "lists/objectlistwidget.hpp"
#include "mirror/object.hpp"
#include "shell/mainwindow.hpp"
#include "shell/startup.hpp"
#include "shell/subwindow.hpp"

namespace
{
constexpr int timeout = 10000;

//! The script editor a sub-window shows, or null.
LuaScriptEditWidget* scriptEditor(const SubWindow* window)
{
  return window ? dynamic_cast<LuaScriptEditWidget*>(window->widget()) : nullptr;
}
}

// A Lua script made in the demo's script list opens in a working editor.
class DemoScriptsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    prepareWindowTests();
  }

  void init()
  {
    QSettings().clear();
  }

  //! "create" in the list opens the new script with its form, toolbar and
  //! code, and so does the workspace after a reconnect.
  void createdScriptOpensItsEditor()
  {
    DemoWindow d;
    QVERIFY(d.start());
    MainWindow& window = d.window;

    window.showLuaScriptsList();
    SubWindow* list = window.subWindows().value(QStringLiteral("object/world.lua_scripts"));
    QVERIFY(list);
    ObjectListWidget* scripts = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((scripts = list->findChild<ObjectListWidget*>()) && scripts->actionCreate(), timeout);
    const QStringList before = window.subWindows().keys();
    scripts->actionCreate()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(window.subWindows().size(), before.size() + 1, timeout);
    QString key;
    for(const QString& k : window.subWindows().keys())
      if(!before.contains(k))
        key = k;

    const auto built = [&window, &key]()
    {
      const LuaScriptEditWidget* editor = scriptEditor(window.subWindows().value(key));
      return editor && editor->findChild<QToolBar*>() && editor->findChild<PropertyLuaCodeEdit*>();
    };
    QVERIFY(built());

    // the workspace opens it again, fetched by id, after a reconnect
    window.connection()->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(!window.connection(), timeout);
    QVERIFY(d.connect());
    QTRY_VERIFY_WITH_TIMEOUT(window.subWindows().contains(key), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(built(), timeout);
    window.connection()->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(!window.connection(), timeout);
  }
};

QTEST_MAIN(DemoScriptsTest)
#include "tst_demoscripts.moc"
