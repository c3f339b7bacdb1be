/*
 * Drives list windows and mirrored objects of a client session against a running demo server.
 * Every test builds its own DemoSession, starts it, fetches an object by id and then acts through
 * a window, a method call or a property. The effect is awaited in the server's world, in the
 * client's mirror or in both, because each change has to travel over the connection first. That is
 * why most checks poll, up to one shared timeout, instead of comparing at once.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QSet>
#include <QTimer>
#include <optional>

#include "democlient.hpp"
#include "demoserver.hpp"
#include "demoworld.hpp"
#include "modalboxes.hpp"
#include "wait.hpp"
#include "foundation/serverenums.hpp"
#include "editors/methodaction.hpp"
#include "lists/interfacelistwidget.hpp"
#include "lists/objectlistwidget.hpp"
#include "lists/outputkeyboardwidget.hpp"
#include "lists/objectselectlistdialog.hpp"
#include "lists/tablewidget.hpp"
#include "mirror/object.hpp"
#include "mirror/outputkeyboard.hpp"
#include "mirror/tablemodel.hpp"
#include "modeltester.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"

namespace
{
// Upper bound in milliseconds for each single wait; a wait ends as soon as its condition holds.
constexpr int timeout = 10000;

// The demo server and a client session with it.
struct DemoSession
{
  // Declared before the client and so destroyed after it: the client closes while its server still
  // exists.
  DemoServer demo{demoTestOptions()};
  // Optional because it can't be built with the session: its url is read from the server after
  // that has started.
  std::optional<DemoClient> client;

  bool start()
  {
    if(!demo.start(nullptr))
      return false;
    client.emplace(demo.url());
    return client->waitConnected();
  }

  ObjectPtr getObject(const QString& id) const { return client->getObject(id); }
};

//! Waits for the rows; the table is checked by Qt's model checker from here on.
bool loaded(const ListWidget& list, int rows)
{
  // The model may still be null, and its row count can be right before the cells have come, so the
  // last row must also have an object id. rows must be at least 1, since row rows - 1 is read.
  if(!QTest::qWaitFor([&]() { return list.tableWidget()->tableModel() && list.tableWidget()->tableModel()->rowCount() == rows &&
    !list.tableWidget()->getRowObjectId(rows - 1).isEmpty(); }, timeout))
    return false;
  attachModelTester(list.tableWidget()->tableModel().get());
  return true;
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
    // Has to be in place before actionAdd is triggered: picked is checked right after trigger()
    // returns, so the dialog must be answered within that call.
    ModalCloser<ObjectSelectListDialog> answer(
      [&picked, &all](ObjectSelectListDialog& dialog)
      {
        const int last = static_cast<int>(all.size()) - 1;
        // The picker's rows come from the server as well. If they don't arrive in time, rejecting
        // the dialog lets trigger() return with picked still false, and the test fails instead of
        // hanging.
        if(!waitUntil([&] { return !dialog.tableWidget()->getRowObjectId(last).isEmpty(); }, timeout))
          return dialog.reject();
        picked = true;
        dialog.tableWidget()->selectRow(last);
        dialog.buttons()->button(QDialogButtonBox::Ok)->click();
      });
    window.actionAdd()->trigger();
    QVERIFY(picked);
    QTRY_COMPARE_WITH_TIMEOUT(s.demo.demoWorld().listEntries(listId), before + QStringList{all.last()}, timeout);
    // The server's list can be ahead of the window, so the third row is awaited here before a row
    // is selected.
    QVERIFY(loaded(window, 3));

    // With a and b in the train and z added, moving row 0 down turns {a, b, z} into {b, a, z}, and
    // reversing that gives {z, a, b}. Each step is seen on the server before the next one is sent,
    // so the orders can't mix.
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
    // The order matters: start_all takes the state to 1, stop_all back to 0, and the last call is
    // made on the stopped script, which must stay at 0.
    for(const auto& [method, state] : {std::pair{"start_all", 1}, std::pair{"stop_all", 0}, std::pair{"clear_persistent_variables", 0}})
    {
      scripts->callMethod(QString::fromLatin1(method));
      QTRY_COMPARE_WITH_TIMEOUT(script->getProperty(QStringLiteral("state"))->toInt(), state, timeout);
    }
  }

  void interfacesStartUpAndOneFails()
  {
    DemoSession s;
    s.demo.demoWorld().setInterfaceStartup(50);
    QVERIFY(s.start());
    ObjectPtr interfaces = s.getObject(QStringLiteral("world.interfaces"));
    QVERIFY(interfaces);
    InterfaceListWidget window(interfaces);
    // A model that has not arrived yet counts as zero rows, so the wait goes on instead of reading
    // through null.
    QTRY_COMPARE_WITH_TIMEOUT(window.tableModel() ? window.tableModel()->rowCount() : 0, 3, timeout);
    // Joins nothing and waits for nothing: it reads column 2, the state, of rows 0 to 2, so it may
    // be called only once three rows are there.
    const auto states = [&window]()
    {
      QStringList result;
      for(int row = 0; row < 3; ++row)
        result.append(window.tableModel()->getValue(2, row));
      return result;
    };
    QTRY_COMPARE_WITH_TIMEOUT(states(), (QStringList{"offline", "offline", "offline"}), timeout);
    QSet<QString> seen;
    // Records the states at each model reset, because polling could miss the short initializing
    // phase. Connected before online is called, so that no reset is lost.
    QObject::connect(window.tableModel().get(), &QAbstractItemModel::modelReset, &window, [&]() { seen.insert(states().join(QLatin1Char(','))); });
    s.client->world()->callMethod(QStringLiteral("online"));
    QTRY_COMPARE_WITH_TIMEOUT(states(), (QStringList{"online", "error", "online"}), timeout);
    QVERIFY(seen.contains(QStringLiteral("initializing,initializing,initializing")));
    s.client->world()->callMethod(QStringLiteral("offline"));
    QTRY_COMPARE_WITH_TIMEOUT(states(), (QStringList{"offline", "offline", "offline"}), timeout);
  }

  void outputsOfferBothKeyboards()
  {
    DemoSession s;
    QVERIFY(s.start());
    ObjectPtr outputs = s.getObject(QStringLiteral("world.outputs"));
    QVERIFY(outputs);
    Method* method = outputs->getMethod(QStringLiteral("output_keyboard"));
    QVERIFY(method);
    QCOMPARE(method->getAttribute(AttributeName::Values, QVariant()).toList().size(), 2);
    // Each pair is the channel passed to the method and the output type that the returned keyboard
    // must report.
    for(const auto& [channel, type] : {std::pair{1, 1}, std::pair{2, 2}})
    {
      std::shared_ptr<OutputKeyboard> keyboard;
      bool done = false;
      // The answer comes through the callback. done tells an answer from none, while keyboard
      // stays null if the answer is an error or an object of another type.
      callMethodR<ObjectPtr>(*method,
        [&](const ObjectPtr& object, std::optional<const Error>)
        {
          keyboard = std::dynamic_pointer_cast<OutputKeyboard>(object);
          done = true;
        },
        static_cast<OutputChannel>(channel));
      QVERIFY(QTest::qWaitFor([&]() { return done; }, timeout));
      QVERIFY(keyboard);
      QCOMPARE(int(keyboard->outputType()), type);
      QTRY_VERIFY_WITH_TIMEOUT(keyboard->getOutputState(1).used, timeout);
      OutputKeyboardWidget window(keyboard);
      QVERIFY(window.lamp(0));
      // the first output is on, or the first of its pair; a click on the second lamp sets the other value
      QTRY_COMPARE_WITH_TIMEOUT(window.lamp(0)->state(), LEDWidget::State::On, timeout);
      window.show();
      // For type 1 the click on lamp 0 turns off its own output. For type 2 lamps 0 and 1 form a
      // pair, so clicking lamp 1 must turn lamp 0 off. The position is relative to the clicked
      // lamp, though it is measured on lamp 0 in both cases.
      QTest::mouseClick(window.lamp(type == 1 ? 0 : 1), Qt::LeftButton, {}, window.lamp(0)->rect().center());
      QTRY_COMPARE_WITH_TIMEOUT(window.lamp(0)->state(), LEDWidget::State::Off, timeout);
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
    // The reference names the list its values come from, so an entry of that list is used as the
    // new value below.
    QCOMPARE(lead->getAttribute(AttributeName::ObjectList, QVariant()).toString(), QStringLiteral("train_1.vehicles"));
    const QStringList vehicles = s.demo.demoWorld().listEntries(QStringLiteral("train_1.vehicles"));
    QCOMPARE(lead->objectId(), vehicles.first());
    lead->setByObjectId(vehicles.last());
    QTRY_COMPARE_WITH_TIMEOUT(lead->objectId(), vehicles.last(), timeout);
  }
};

QTEST_MAIN(DemoListsTest)
#include "tst_demolists.moc"
