/*
 * Tests the general object list window: which tools it builds, when they are enabled, what they
 * send, and what happens to replies. ListFixture serves one list object whose class id, methods
 * and table each test picks, and its request server records the calls. Window wraps the widget
 * under test; loaded() must succeed before select() or anything else that touches the model.
 * RecordingList catches the ids and objects that reach the window's hooks. Where a test expects
 * that nothing happens, it runs sync() first so that late messages have had their chance.
 */
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "modalboxes.hpp"
#include "editors/alertwidget.hpp"
#include "editors/methodaction.hpp"
#include "editors/waitingspinnerwidget.hpp"
#include "foundation/enum.hpp"
#include "itemevents.hpp"
#include "listfixture.hpp"
#include "lists/objectlistwidget.hpp"
#include "lists/tablewidget.hpp"
#include "mirror/tablemodel.hpp"
#include "modeltester.hpp"
#include "protocol/connection.hpp"

namespace
{
using I = ItemDescription;
using S = ValueType;

// Records what the window hands to its hooks.
class RecordingList : public ObjectListWidget
{
public:
  using ObjectListWidget::ObjectListWidget;

  // Ids in the order in which the hook received them.
  QStringList doubleClicked;
  QList<ObjectPtr> created;
  using ObjectListWidget::getSelectedObjectIds;

protected:
  // Records first and then passes the call on, so the base class still does its own work.
  void objectDoubleClicked(const QString& id) override
  {
    doubleClicked.append(id);
    ObjectListWidget::objectDoubleClicked(id);
  }
  // Doesn't call the base class: created objects are only collected, and the tests count them to
  // see which replies got through.
  void objectCreated(const ObjectPtr& object) override { created.append(object); }
};

// Lets the tables write lists in braces, with values({}) as the empty list.
QVariantList values(std::initializer_list<QVariant> list)
{
  return QVariantList(list);
}

//! The toolbar as text: tool texts, "|" for separators, "~" for the
//! spacer, menu entries in brackets; empty without a toolbar.
QStringList describe(const ObjectListWidget& list)
{
  QStringList result;
  if(!list.toolbar())
    return result;
  for(QAction* action : list.toolbar()->actions())
  {
    if(action->isSeparator())
    {
      result.append(QStringLiteral("|"));
      continue;
    }
    QWidget* widget = list.toolbar()->widgetForAction(action);
    QMenu* menu = action->menu();
    QString text = action->text();
    // The create button is recognised by its pointer, and its text and menu are read from the
    // button itself instead of the action. Ordinary actions are also backed by a QToolButton, so a
    // widget of another class can only be the spacer.
    if(auto* button = qobject_cast<QToolButton*>(widget); button && button == list.buttonCreate())
    {
      text = button->text();
      menu = button->menu();
    }
    else if(widget && !qobject_cast<QToolButton*>(widget))
    {
      result.append(QStringLiteral("~"));
      continue;
    }
    // A menu without entries still gives brackets, as in "list.thing:create[]", which tells it
    // apart from a plain tool.
    if(menu)
    {
      QStringList entries;
      for(QAction* entry : menu->actions())
        entries.append(entry->isSeparator() ? QStringLiteral("|") : entry->text());
      text += QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    result.append(text);
  }
  return result;
}

// Methods with the signatures the toolbar expects. Changing a result or argument type here can
// make the matching tool disappear.
QList<ItemDescription> editableListItems()
{
  return {
    I::method("create", S::Object),
    I::method("remove", S::Invalid, {S::String}),
    I::method("delete", S::Invalid, {S::String}),
    I::method("move", S::Invalid, {S::Integer, S::Integer}),
  };
}

// Holds a list window that is already shown. Its fixture must outlive it, because the widget works
// on the fixture's list object and connection.
struct Window
{
  Window(ListFixture& f)
  {
    list = std::make_unique<RecordingList>(f.list);
    list->resize(500, 300);
    list->show();
  }
  //! Waits for the row; the table is checked by Qt's model checker from here on.
  bool loaded(int row = 0)
  {
    // The model arrives after the window was built and its rows later still, so both are polled.
    // Pass the highest row the test needs.
    if(!waitUntil([this, row] { return list->tableWidget()->tableModel() && !list->tableWidget()->getRowObjectId(row).isEmpty(); }))
      return false;
    // Needs the model, so it can't be done in the constructor. Each successful call attaches a
    // tester, so call loaded() once per window.
    attachModelTester(list->tableWidget()->tableModel().get());
    return true;
  }
  // Replaces the selection. The rows are added one by one, and their order matters to tests that
  // look at the order of the calls sent.
  void select(std::initializer_list<int> rows)
  {
    auto* selection = list->tableWidget()->selectionModel();
    selection->clearSelection();
    for(int row : rows)
      selection->select(list->tableWidget()->tableModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Owned here, so leaving a Window's scope closes the list; one test uses that to drop replies
  // still on their way.
  std::unique_ptr<RecordingList> list;
};
}

class ObjectListTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void init()
  {
    QSettings().clear();
  }

  void toolbarFollowsTheMethods_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QList<ItemDescription>>("items");
    QTest::addColumn<QStringList>("tools");

    // An object of this class gets no edit tool, so without methods there is no toolbar at all.
    QTest::newRow("no tool at all") << "list.decoder" << QList<ItemDescription>{} << QStringList{};
    QTest::newRow("edit only") << "list.thing" << QList<ItemDescription>{} << QStringList{"list:edit"};
    QTest::newRow("create and delete") << "world_list"
      << QList<ItemDescription>{I::method("create", S::Object), I::method("delete", S::Invalid, {S::String})}
      << QStringList{"world_list:create", "list:edit", "world_list:delete"};
    // The methods are listed in a different order from the tools: the toolbar has its own fixed
    // order and its own separators.
    QTest::newRow("scripts") << "lua.script_list"
      << QList<ItemDescription>{I::method("clear_persistent_variables", S::Invalid), I::method("stop_all", S::Invalid),
           I::method("create", S::Object), I::method("start_all", S::Invalid)}
      << QStringList{"lua.script_list:create", "list:edit", "|", "lua.script_list:start_all", "lua.script_list:stop_all", "~",
           "lua.script_list:clear_persistent_variables"};
    QTest::newRow("only stop all") << "list.thing" << QList<ItemDescription>{I::method("stop_all", S::Invalid)}
      << QStringList{"list:edit", "|", "list.thing:stop_all"};
    QTest::newRow("vehicles") << "list.train_vehicle"
      << QList<ItemDescription>{I::method("reverse", S::Invalid), I::method("move", S::Invalid, {S::Integer, S::Integer}),
           I::method("remove", S::Invalid, {S::String}), I::method("add", S::Invalid, {S::Object})}
      << QStringList{"list.train_vehicle:add", "list:edit", "list.train_vehicle:remove", "|", "list:move_up", "list:move_down", "|",
           "list.train_vehicle:reverse"};
    // The class ids become menu entries, followed by a separator and a wizard entry. The next row
    // has another list class and no class list, and its menu is empty.
    QTest::newRow("create by class") << "list.interface"
      << QList<ItemDescription>{I::method("create", S::Object, {S::String}).arrayAttribute(AttributeName::ClassList, S::String, values({"interface.a", "interface.b"}))}
      << QStringList{"list.interface:create[class_id:interface.a,class_id:interface.b,|,list:setup_using_wizard...]", "list:edit"};
    QTest::newRow("create by class, no classes") << "list.thing"
      << QList<ItemDescription>{I::method("create", S::Object, {S::String})} << QStringList{"list.thing:create[]", "list:edit"};
    // A single value gives a plain tool, while two values give a menu with one entry per value.
    QTest::newRow("monitors") << "list.thing"
      << QList<ItemDescription>{I::method("input_monitor", S::Object, {S::Enum}).arrayAttribute(AttributeName::Values, S::Enum, values({1})),
           I::method("output_keyboard", S::Object, {S::Enum}).arrayAttribute(AttributeName::Values, S::Enum, values({1, 6}))}
      << QStringList{"list:edit", "|", "list.thing:input_monitor",
           "list.thing:output_keyboard[" + translateEnum("output_channel", 1) + "," + translateEnum("output_channel", 6) + "]"};
    // This class has no edit tool, so the monitor tool comes first and must not be preceded by a
    // separator.
    QTest::newRow("monitor first") << "list.output"
      << QList<ItemDescription>{I::method("output_keyboard", S::Object, {S::Enum}).arrayAttribute(AttributeName::Values, S::Enum, values({2}))}
      << QStringList{"list.output:output_keyboard"};
    // A method's name is not enough: create must return an object, add must take one, and the
    // monitor methods need a non-empty list of values. Each entry breaks one of these, which
    // leaves only edit.
    QTest::newRow("signatures that do not fit") << "list.thing"
      << QList<ItemDescription>{I::method("create", S::Invalid), I::method("add", S::Invalid, {S::String}),
           I::method("input_monitor", S::Object, {S::Enum}).arrayAttribute(AttributeName::Values, S::Enum, values({})),
           I::method("output_keyboard", S::Object, {S::Enum})}
      << QStringList{"list:edit"};
  }

  void toolbarFollowsTheMethods()
  {
    QFETCH(QString, classId);
    QFETCH(QList<ItemDescription>, items);
    QFETCH(QStringList, tools);
    ListFixture f;
    QVERIFY(f.start(classId, items, ListFixture::table(2)));
    ObjectListWidget list(f.list);
    QCOMPARE(describe(list), tools);
    const QStringList withoutEdit{"list.decoder", "list.input", "list.output"};
    QCOMPARE(list.hasEdit(), !withoutEdit.contains(classId));
    // The toolbar, where there is one, has to be the topmost item of the window.
    if(list.toolbar())
      QCOMPARE(list.layout()->itemAt(0)->widget(), list.toolbar());
  }

  void toolsFollowEnabledAttributes()
  {
    ListFixture f;
    // Create starts out disabled, which shows that the attribute is applied when the tool is built
    // and not only when it changes.
    QVERIFY(f.start("list.thing", {I::method("create", S::Object).attribute(AttributeName::Enabled, S::Boolean, false),
      I::method("delete", S::Invalid, {S::String})}, ListFixture::table(2)));
    Window w(f);
    QVERIFY(w.loaded());
    QVERIFY(!w.list->actionCreate()->isEnabled());
    ItemEvents::pushAttribute(f.session.server, ListFixture::listHandle, "create", AttributeName::Enabled, S::Boolean, true);
    QTRY_VERIFY(w.list->actionCreate()->isEnabled());

    // the selection enables delete only while the method allows it
    w.select({1});
    QVERIFY(w.list->actionDelete()->isEnabled());
    ItemEvents::pushAttribute(f.session.server, ListFixture::listHandle, "delete", AttributeName::Enabled, S::Boolean, false);
    QTRY_VERIFY(!w.list->actionDelete()->isEnabled());
    w.select({});
    // With nothing selected, allowing the method again must not enable the tool: delete needs both
    // the attribute and a selection.
    ItemEvents::pushAttribute(f.session.server, ListFixture::listHandle, "delete", AttributeName::Enabled, S::Boolean, true);
    // There is no visible change to wait for, so the sync makes sure that the attribute has
    // arrived before the check.
    QVERIFY(f.sync());
    QVERIFY(!w.list->actionDelete()->isEnabled());
  }

  void selectionEnablesTheTools_data()
  {
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::newRow("nothing") << QList<int>{} << false << false;
    QTest::newRow("top") << QList<int>{0} << false << true;
    QTest::newRow("middle") << QList<int>{1} << true << true;
    QTest::newRow("bottom") << QList<int>{2} << true << false;
    // With several rows both directions are enabled, even though the selection includes the top
    // and the bottom. Whether a move is possible is decided only when it is triggered.
    QTest::newRow("several") << QList<int>{0, 2} << true << true;
  }

  void selectionEnablesTheTools()
  {
    QFETCH(QList<int>, rows);
    QFETCH(bool, up);
    QFETCH(bool, down);
    ListFixture f;
    QVERIFY(f.start("list.thing", editableListItems(), ListFixture::table(3)));
    Window w(f);
    QVERIFY(w.loaded());
    // right after the model arrived nothing selection-bound is enabled
    for(QAction* action : {static_cast<QAction*>(w.list->actionEdit()), static_cast<QAction*>(w.list->actionRemove()),
          static_cast<QAction*>(w.list->actionDelete()), static_cast<QAction*>(w.list->actionMoveUp()), static_cast<QAction*>(w.list->actionMoveDown())})
      QVERIFY(!action->isEnabled());
    QVERIFY(w.list->actionCreate()->isEnabled());

    // Rows are added without clearing first, so the enabled states must also be right after a
    // selection that grew step by step.
    auto* selection = w.list->tableWidget()->selectionModel();
    for(int row : rows)
      selection->select(w.list->tableWidget()->tableModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const bool any = !rows.isEmpty();
    QCOMPARE(w.list->actionEdit()->isEnabled(), any);
    QCOMPARE(w.list->actionRemove()->isEnabled(), any);
    QCOMPARE(w.list->actionDelete()->isEnabled(), any);
    QCOMPARE(w.list->actionMoveUp()->isEnabled(), up);
    QCOMPARE(w.list->actionMoveDown()->isEnabled(), down);
  }

  void moveStaysInsideTheList_data()
  {
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("selected");
    // The columns give the arguments of the call, from and to, and then the row selected
    // afterwards. Row 1 moved down sends 1 and 2 and leaves row 2 selected; -1 marks cases where
    // nothing is sent.
    QTest::newRow("one row down") << QList<int>{1} << false << QStringList{"1", "2"} << 2;
    QTest::newRow("one row up") << QList<int>{1} << true << QStringList{"1", "0"} << 0;
    // Of several rows only the one selected first is moved. For {0, 2} that is row 0, which can go
    // down to 1 but not up; for {2, 0} it is row 2, which can go up to 1 but not down.
    QTest::newRow("first of several down") << QList<int>{0, 2} << false << QStringList{"0", "1"} << 1;
    QTest::newRow("top of several not up") << QList<int>{0, 2} << true << QStringList{} << -1;
    QTest::newRow("bottom of several not down") << QList<int>{2, 0} << false << QStringList{} << -1;
    QTest::newRow("bottom of several up") << QList<int>{2, 0} << true << QStringList{"2", "1"} << 1;
  }

  void moveStaysInsideTheList()
  {
    QFETCH(QList<int>, rows);
    QFETCH(bool, up);
    QFETCH(QStringList, sent);
    QFETCH(int, selected);
    ListFixture f;
    QVERIFY(f.start("list.thing", editableListItems(), ListFixture::table(3)));
    Window w(f);
    QVERIFY(w.loaded());
    auto* selection = w.list->tableWidget()->selectionModel();
    for(int row : rows)
      selection->select(w.list->tableWidget()->tableModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    (up ? w.list->actionMoveUp() : w.list->actionMoveDown())->trigger();
    QVERIFY(f.sync());
    const auto calls = f.requests.calls("move");
    // A refused move must also leave the selection as it was, with all its rows.
    if(sent.isEmpty())
    {
      QVERIFY(calls.isEmpty());
      QCOMPARE(selection->selectedRows().size(), rows.size());
      return;
    }
    QCOMPARE(calls.size(), 1);
    // The move is sent without asking for a reply. The argument types are checked here because
    // callArguments() gives the values as strings only.
    QVERIFY(!calls.first().isRequest());
    QCOMPARE(calls.first().arguments.size(), 2);
    QCOMPARE(calls.first().arguments[0].first, S::Integer);
    QCOMPARE(calls.first().arguments[1].first, S::Integer);
    QCOMPARE(f.callArguments("move").first(), sent);
    // A move shrinks the selection to the target row, so a repeated click carries the same object
    // further.
    QCOMPARE(selection->selectedRows().size(), 1);
    QCOMPARE(selection->selectedRows().first().row(), selected);
  }

  void removeAndEditTakeTheLoadedSelectedIds()
  {
    ListFixture f;
    auto table = ListFixture::table(5);
    // Row 3 exists in the table, but its contents are never delivered, so it has no id.
    table.withheldRows = {3};
    QVERIFY(f.start("list.thing", editableListItems(), table));
    Window w(f);
    QVERIFY(w.loaded(4));
    w.select({4, 0, 3, 2});
    // Ids follow the order of selection, not the row order, and the selected row 3 is skipped
    // because there is no id to send.
    QCOMPARE(w.list->getSelectedObjectIds(), (QStringList{"obj_4", "obj_0", "obj_2"}));
    w.list->actionRemove()->trigger();
    QVERIFY(f.sync());
    // One call per object, each with a single id.
    QCOMPARE(f.callArguments("remove"), (QList<QStringList>{{"obj_4"}, {"obj_0"}, {"obj_2"}}));
    for(const auto& call : f.requests.calls("remove"))
    {
      QVERIFY(!call.isRequest());
      QCOMPARE(call.arguments.first().first, S::String);
    }
  }

  void deleteShowsOnlyErrors()
  {
    ListFixture f;
    QVERIFY(f.start("list.thing", editableListItems(), ListFixture::table(3)));
    // Only the middle one of the three deletions fails, so exactly one message box may appear and
    // the last object must still be deleted.
    f.requests.setMethod(ListFixture::listHandle, "delete",
      [](const RequestServer::Call& call)
      {
        return call.stringArgument(0) == "obj_1" ? RequestServer::Result::error(4000006, {"obj_1"}) : RequestServer::Result::success();
      });
    Window w(f);
    QVERIFY(w.loaded());
    w.select({0, 1, 2});
    // Created before the trigger, so that it is in place when the error box opens.
    MessageBoxCatcher catcher;
    w.list->actionDelete()->trigger();
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QVERIFY(f.sync());
    QCOMPARE(f.callArguments("delete"), (QList<QStringList>{{"obj_0"}, {"obj_1"}, {"obj_2"}}));
    QVERIFY(f.requests.calls("delete").first().isRequest());
    QCOMPARE(catcher.boxes.first().title, QStringLiteral("E0006"));
    // Checked again after the sync, because a box for one of the successful replies could have
    // come later than the first.
    QCOMPARE(catcher.boxes.size(), 1);
  }

  void repliesAfterCloseAreDropped()
  {
    ListFixture f;
    QVERIFY(f.start("list.thing", editableListItems(), ListFixture::table(3)));
    f.requests.setMethod(ListFixture::listHandle, "delete", [](const RequestServer::Call&) { return RequestServer::Result::error(4000006, {"x"}); });
    // Answers with a newly created object, so a create reply that was not dropped would have
    // something to open.
    f.requests.setMethod(ListFixture::listHandle, "create", [&f](const RequestServer::Call&) { return RequestServer::Result::object(f.requests.create("thing")); });
    {
      Window w(f);
      QVERIFY(w.loaded());
      // Held only after loading. From here calls reach the server but get no answer: two deletions
      // and one creation make the three expected below.
      f.requests.hold(Message::Command::CallMethod);
      w.select({0, 1});
      w.list->actionDelete()->trigger();
      w.list->actionCreate()->trigger();
      QTRY_COMPARE(f.requests.heldCount(Message::Command::CallMethod), 3);
      QCOMPARE(f.session.connection->pendingRequestCount(), 3);
    }
    // Closing the window withdraws its requests from the connection. The replies released
    // afterwards then find nobody to show an error box or open an object.
    QCOMPARE(f.session.connection->pendingRequestCount(), 0);
    MessageBoxCatcher catcher;
    f.requests.releaseHeld(Message::Command::CallMethod);
    QVERIFY(f.sync());
    QVERIFY(f.sync());
    QVERIFY(catcher.boxes.isEmpty());
  }

  void onlyTheLastCreateOpens()
  {
    ListFixture f;
    QVERIFY(f.start("list.thing", editableListItems(), ListFixture::table(1)));
    // Handles in the order of creation, so the last one belongs to the second click.
    QList<uint32_t> made;
    f.requests.setMethod(ListFixture::listHandle, "create",
      [&f, &made](const RequestServer::Call&)
      {
        made.append(f.requests.create("thing"));
        return RequestServer::Result::object(made.last());
      });
    Window w(f);
    QVERIFY(w.loaded());
    f.requests.hold(Message::Command::CallMethod);
    w.list->actionCreate()->trigger();
    w.list->actionCreate()->trigger();
    // Both requests must be on their way before either is answered; otherwise the first could
    // complete before the second had replaced it.
    QTRY_COMPARE(f.requests.heldCount(Message::Command::CallMethod), 2);
    f.requests.releaseHeld(Message::Command::CallMethod);
    QVERIFY(f.sync());
    QVERIFY(f.sync());
    // The server creates both objects, but only the later reply reaches the hook. The earlier
    // object exists without being opened.
    QCOMPARE(made.size(), 2);
    QCOMPARE(w.list->created.size(), 1);
    QCOMPARE(w.list->created.first()->handle(), made.last());

    // a class from the menu travels as the argument
    ListFixture g;
    QVERIFY(g.start("list.thing",
      {I::method("create", S::Object, {S::String}).arrayAttribute(AttributeName::ClassList, S::String, values({"thing.a", "thing.b"}))},
      ListFixture::table(1)));
    g.requests.setMethod(ListFixture::listHandle, "create", [&g](const RequestServer::Call& call) { return RequestServer::Result::object(g.requests.create(call.stringArgument(0))); });
    Window v(g);
    QVERIFY(v.loaded());
    // Entry 1 is the second class, so a window that sent the first class or none would be noticed.
    v.list->buttonCreate()->menu()->actions().at(1)->trigger();
    QTRY_COMPARE(v.list->created.size(), 1);
    QCOMPARE(v.list->created.first()->classId(), QStringLiteral("thing.b"));
    QCOMPARE(g.callArguments("create"), QList<QStringList>{{"thing.b"}});
  }

  void doubleClickOpensLoadedRows()
  {
    ListFixture f;
    auto table = ListFixture::table(3);
    // Row 1 never receives its contents. A double click on it must not reach the hook, since there
    // is no id to pass.
    table.withheldRows = {1};
    QVERIFY(f.start("list.thing", {}, table));
    Window w(f);
    // Waits for row 2, the other row that is double-clicked.
    QVERIFY(w.loaded(2));
    TableWidget* view = w.list->tableWidget();
    // as the view reports a double click
    for(int row : {1, 2})
      Q_EMIT view->doubleClicked(view->tableModel()->index(row, 1));
    QCOMPARE(w.list->doubleClicked, QStringList{"obj_2"});
  }

  void monitorToolsCallWithTheChannel()
  {
    ListFixture f;
    // One value against two: the input monitor becomes a plain tool that sends its only value 4,
    // while the keyboard gets a menu whose second entry sends 6.
    QVERIFY(f.start("list.thing",
      {I::method("input_monitor", S::Object, {S::Enum}).arrayAttribute(AttributeName::Values, S::Enum, values({4})),
        I::method("output_keyboard", S::Object, {S::Enum}).arrayAttribute(AttributeName::Values, S::Enum, values({1, 6}))},
      ListFixture::table(1)));
    Window w(f);
    QVERIFY(w.loaded());
    w.list->actionInputMonitor()->trigger();
    w.list->actionOutputKeyboard()->menu()->actions().at(1)->trigger();
    QVERIFY(f.sync());
    const auto input = f.requests.calls("input_monitor");
    QCOMPARE(input.size(), 1);
    // Unlike move and remove, this call asks for a reply, because the result is the object to
    // open.
    QVERIFY(input.first().isRequest());
    QCOMPARE(input.first().resultType, S::Object);
    QCOMPARE(input.first().arguments, (QList<QPair<ValueType, QVariant>>{{S::Enum, qint64(4)}}));
    const auto output = f.requests.calls("output_keyboard");
    QCOMPARE(output.size(), 1);
    QCOMPARE(output.first().arguments, (QList<QPair<ValueType, QVariant>>{{S::Enum, qint64(6)}}));
  }

  void tableErrorShowsABanner()
  {
    ListFixture f;
    QVERIFY(f.start("list.thing", {}, ListFixture::table(1)));
    // A second list object for which the fixture serves no table, so its request for a model
    // fails.
    f.session.world.add({11, "list.thing", {I::property("id", S::String, "list_b")}});
    ObjectPtr other = f.session.getObject("list_b");
    QVERIFY(other);
    ObjectListWidget list(other);
    QTRY_VERIFY(list.findChild<AlertWidget*>());
    QCOMPARE(list.findChild<AlertWidget*>()->text(), Error(4000010, {QStringLiteral("no table")}).toString());
    // The banner is placed above everything else in the layout. The spinner is still there and no
    // model is set, so the table stays empty.
    QCOMPARE(list.layout()->itemAt(0)->widget(), list.findChild<AlertWidget*>());
    QVERIFY(list.spinner());
    QVERIFY(!list.tableWidget()->tableModel());
  }

  void closingWhileLoadingDropsTheReply()
  {
    ListFixture f;
    QVERIFY(f.start("list.thing", {}, ListFixture::table(1)));
    // The normal handler is kept so that the held request can still be answered later, after the
    // widget is gone. Until then the replacement only stores the frame.
    const TestServer::Handler serve = f.session.server.handler(Message::Command::GetTableModel);
    QList<TestServer::Frame> held;
    f.session.server.setHandler(Message::Command::GetTableModel, [&held](const TestServer::Frame& frame) { held.append(frame); });
    {
      ObjectListWidget list(f.list);
      QTRY_COMPARE(held.size(), 1);
      // The widget has asked for its table and is still waiting, which is the state in which it
      // gets closed.
      QVERIFY(list.isLoading());
    }
    // The destructor has to withdraw the request; a reply that still found its callback would work
    // on a deleted widget.
    QCOMPARE(f.session.connection->pendingRequestCount(), 0);
    serve(held.first());
    QVERIFY(f.sync());
    // A client that accepted the late table would go on to ask for a region of rows. None was
    // requested, so the reply was dropped.
    QCOMPARE(f.session.server.count(Message::Command::TableModelSetRegion), 0);
  }

  void picture()
  {
    EnglishTexts texts;
    ListFixture f;
    auto table = ListFixture::table(6, 3);
    table.headers = {"Id", "Name", "Address"};
    QVERIFY(f.start("list.thing", editableListItems() + QList<ItemDescription>{I::method("reverse", S::Invalid)}, table));
    Window w(f);
    w.list->resize(520, 240);
    // Row 5 is the last of six, so the picture is taken with the rows filled in.
    QVERIFY(w.loaded(5));
    w.select({2});
    QVERIFY(w.list->grab().save(ListFixture::outputPath("object-list.png")));
  }
};

QTEST_MAIN(ObjectListTest)
#include "tst_objectlist.moc"
