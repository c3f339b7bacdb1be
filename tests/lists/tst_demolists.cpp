#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "demoserver.hpp"
#include "demoworld.hpp"
#include "editors/methodaction.hpp"
#include "lists/objectlistwidget.hpp"
#include "lists/objectselectlistdialog.hpp"
#include "lists/tablewidget.hpp"
#include "mirror/object.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/connection.hpp"

namespace
{
constexpr int timeout = 10000;

// A client session with the demo server.
struct DemoSession
{
  DemoServer demo{[] {
    DemoServerOptions options;
    options.port = 0;
    options.clockInterval = 0;
    return options;
  }()};
  std::shared_ptr<Connection> connection = std::make_shared<Connection>();

  bool start()
  {
    if(!demo.start(nullptr))
      return false;
    connection->connectToHost(demo.url(), QStringLiteral("demo"), QString());
    return QTest::qWaitFor([this]() { return connection->state() == Connection::State::Connected && connection->world(); }, timeout);
  }

  ~DemoSession()
  {
    if(connection->state() != Connection::State::Disconnected)
    {
      connection->disconnectFromHost();
      (void)QTest::qWaitFor([this]() { return connection->state() == Connection::State::Disconnected; }, timeout);
    }
  }

  ObjectPtr getObject(const QString& id)
  {
    ObjectPtr result;
    bool done = false;
    connection->getObject(id,
      [&](const ObjectPtr& object, std::optional<const Error>)
      {
        result = object;
        done = true;
      });
    (void)QTest::qWaitFor([&]() { return done; }, timeout);
    return result;
  }
};

bool loaded(const ListWidget& list, int rows)
{
  return QTest::qWaitFor([&]() { return list.tableWidget()->tableModel() && list.tableWidget()->tableModel()->rowCount() == rows &&
    !list.tableWidget()->getRowObjectId(rows - 1).isEmpty(); }, timeout);
}
}

class DemoListsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void vehiclesAreAddedMovedAndReversed()
  {
    DemoSession s;
    QVERIFY(s.start());
    const QString listId = QStringLiteral("train_1.vehicles");
    const QStringList before = s.demo.demoWorld().listEntries(listId);
    QCOMPARE(before.size(), 2);
    ObjectPtr vehicles = s.getObject(listId);
    QVERIFY(vehicles);
    ObjectListWidget window(vehicles);
    window.show();
    QVERIFY(loaded(window, 2));
    QVERIFY(window.actionAdd() && window.actionMoveDown() && window.actionReverse());

    // the picker offers all vehicles; the last one is taken
    const QStringList all = s.demo.demoWorld().listEntries(QStringLiteral("world.rail_vehicles"));
    bool picked = false;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this,
      [&picked, &all]()
      {
        auto* dialog = qobject_cast<ObjectSelectListDialog*>(QApplication::activeModalWidget());
        if(!dialog || picked || dialog->tableWidget()->getRowObjectId(static_cast<int>(all.size()) - 1).isEmpty())
          return;
        picked = true;
        dialog->tableWidget()->selectRow(static_cast<int>(all.size()) - 1);
        dialog->buttons()->button(QDialogButtonBox::Ok)->click();
      });
    answer.start();
    window.actionAdd()->trigger();
    QVERIFY(picked);
    QTRY_COMPARE_WITH_TIMEOUT(s.demo.demoWorld().listEntries(listId), before + QStringList{all.last()}, timeout);
    QVERIFY(loaded(window, 3));

    window.tableWidget()->selectRow(0);
    window.actionMoveDown()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(s.demo.demoWorld().listEntries(listId), (QStringList{before[1], before[0], all.last()}), timeout);
    window.actionReverse()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(s.demo.demoWorld().listEntries(listId), (QStringList{all.last(), before[0], before[1]}), timeout);
    QTRY_COMPARE_WITH_TIMEOUT(window.tableWidget()->getRowObjectId(0), all.last(), timeout);
  }

  void scriptsStartAndStopAll()
  {
    DemoSession s;
    QVERIFY(s.start());
    ObjectPtr scripts = s.getObject(QStringLiteral("world.lua_scripts"));
    QVERIFY(scripts);
    ObjectListWidget window(scripts);
    QVERIFY(loaded(window, 1));
    ObjectPtr script = s.getObject(window.tableWidget()->getRowObjectId(0));
    QVERIFY(script);
    for(const auto& [method, state] : {std::pair{"start_all", 1}, std::pair{"stop_all", 0}, std::pair{"clear_persistent_variables", 0}})
    {
      scripts->callMethod(QString::fromLatin1(method));
      QTRY_COMPARE_WITH_TIMEOUT(script->getProperty(QStringLiteral("state"))->toInt(), state, timeout);
    }
  }

  void settingsAndTheLeadVehicleReference()
  {
    DemoSession s;
    QVERIFY(s.start());
    ObjectPtr settings = s.getObject(QStringLiteral("morvikelund.settings"));
    QVERIFY(settings);
    QVERIFY(settings->getProperty(QStringLiteral("auto_save_world_on_exit")));
    ObjectPtr train = s.getObject(QStringLiteral("train_1"));
    QVERIFY(train);
    ObjectProperty* lead = train->getObjectProperty(QStringLiteral("lead_vehicle"));
    QVERIFY(lead);
    QCOMPARE(lead->getAttribute(AttributeName::ObjectList, QVariant()).toString(), QStringLiteral("train_1.vehicles"));
    const QStringList vehicles = s.demo.demoWorld().listEntries(QStringLiteral("train_1.vehicles"));
    QCOMPARE(lead->objectId(), vehicles.first());
    lead->setByObjectId(vehicles.last());
    QTRY_COMPARE_WITH_TIMEOUT(lead->objectId(), vehicles.last(), timeout);
  }
};

QTEST_MAIN(DemoListsTest)
#include "tst_demolists.moc"
