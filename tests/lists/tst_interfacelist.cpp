/*
 * Tests the interface list window against a test server that serves one list object, its table and
 * an object for each row. ListFixture holds the server side and Window the client side: a test
 * starts the fixture, builds the window on the fetched list, waits in loaded() for the cells, then
 * clicks rows or triggers actions. Results are read from the window's stack of pages, from the
 * calls and frames the server recorded and from caught message boxes. Before a test claims that
 * something was not sent or not opened, it calls sync() to let everything under way arrive.
 */
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

#include "modalboxes.hpp"
#include "editors/methodaction.hpp"
#include "editors/methodicon.hpp"
#include "listfixture.hpp"
#include "lists/interfacelistwidget.hpp"
#include "mirror/tablemodel.hpp"
#include "modeltester.hpp"
#include "protocol/connection.hpp"

namespace
{
using I = ItemDescription;
using S = ValueType;

// create takes a class id and returns an object, and its class list fills the create menu; delete
// takes an object id and returns nothing.
QList<ItemDescription> listItems()
{
  return {
    I::method("create", S::Object, {S::String}).arrayAttribute(AttributeName::ClassList, S::String, QVariantList{"interface.loconet", "interface.z21"}),
    I::method("delete", S::Invalid, {S::String}),
  };
}

//! Interface rows {id, name, state, class id}; each row's object is served.
TableServing::Table interfaces(ListFixture& f, const QList<QStringList>& rows)
{
  TableServing::Table table;
  table.handle = ListFixture::tableHandle;
  table.classId = "interface_list_table";
  table.headers = {"id", "name", "state", "class_id"};
  table.rows = rows;
  // Handles follow the row order from 50 on, so row 0 is object 50, clear of the root (1), the
  // list (10) and the table (300). As this runs while the arguments of f.start are built, the
  // objects are in the world before login.
  uint32_t handle = 50;
  for(const auto& row : rows)
    f.session.world.add({handle++, row.value(3), {I::property("id", S::String, row.value(0)), I::property("name", S::String, row.value(1))}});
  return table;
}

// The second name carries markup and the third state looks like a path, so the tests also meet
// server texts that are not plain words.
const QList<QStringList> threeInterfaces{
  {"loconet_1", "LocoNet", "online", "interface.loconet"},
  {"z21_1", "Z21 <b>bold</b>", "offline", "interface.z21"},
  {"ecos_1", "ECoS", "../../secret", "interface.ecos"},
};

// The window under test. Each test declares it after its fixture, so it is destroyed first, while
// the session it works with still exists.
struct Window
{
  Window(ListFixture& f)
  {
    list = std::make_unique<InterfaceListWidget>(f.list);
    list->resize(400, 300);
    list->show();
  }
  //! Waits for the rows; the list's models are checked by Qt's model checker from here on.
  bool loaded(int rows)
  {
    // An empty table has no last row to ask for an id, so there the count alone decides. Otherwise
    // the last row's id shows that the cells have come, not just the row count.
    if(!waitUntil([this, rows] { return list->tableModel() && list->tableModel()->rowCount() == rows &&
      (rows == 0 || !list->tableModel()->getRowObjectId(rows - 1).isEmpty()); }))
      return false;
    attachModelTester(list->listView()->model());
    return true;
  }
  void click(int row, Qt::KeyboardModifiers modifiers = {})
  {
    QListView* view = list->listView();
    // visualRect gives viewport coordinates, and an item view gets its mouse events through the
    // viewport, so the click goes there and not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(view->model()->index(row, 0)).center());
  }
  std::unique_ptr<InterfaceListWidget> list;
};
}

class InterfaceListTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void emptyLabelFollowsTheRows()
  {
    ListFixture f;
    QVERIFY(f.start("list.interface", listItems(), interfaces(f, {})));
    Window w(f);
    QVERIFY(w.loaded(0));
    QLabel* label = w.list->listEmptyLabel();
    QCOMPARE(label->text(), QStringLiteral("interface_list:list_is_empty"));
    QVERIFY(label->isVisible());
    // The window is 400 wide, so the label must leave at least 40 pixels free.
    QVERIFY(label->width() <= 360);
    QCOMPARE(label->wordWrap(), true);
    // a whole-table region is kept
    QVERIFY(w.list->tableModel()->regionAll());

    f.served().rows = threeInterfaces;
    f.tables.pushRows(f.served());
    QVERIFY(w.loaded(3));
    QVERIFY(!label->isVisible());
    f.served().rows.clear();
    f.tables.pushRows(f.served());
    QTRY_VERIFY(label->isVisible());
  }

  void clickPushesTheEditorAndBackReturns()
  {
    ListFixture f;
    QVERIFY(f.start("list.interface", listItems(), interfaces(f, threeInterfaces)));
    Window w(f);
    QVERIFY(w.loaded(3));
    QVERIFY(!w.list->toolbar()->isVisible());
    QCOMPARE(w.list->listView()->model()->data(w.list->listView()->model()->index(0, 0), Qt::ToolTipRole).toString(),
      QStringLiteral("stacked_object_list:click_to_edit_ctrl_click_to_open_in_a_new_window"));
    w.click(1);
    QTRY_COMPARE(w.list->stack()->count(), 2);
    QCOMPARE(w.list->stack()->currentIndex(), 1);
    QVERIFY(w.list->toolbar()->isVisible());
    QCOMPARE(w.list->objectId(), QStringLiteral("z21_1"));
    QCOMPARE(w.list->title()->text(), w.list->stack()->currentWidget()->windowTitle());
    // The clicked row has "<b>" in its name; with this format a label shows such characters as
    // they are instead of reading them as markup.
    QCOMPARE(w.list->title()->textFormat(), Qt::PlainText);

    w.list->back();
    QCOMPARE(w.list->stack()->count(), 1);
    QVERIFY(!w.list->toolbar()->isVisible());
    QVERIFY(w.list->objectId().isEmpty());
    // Going back with just the list page left must change nothing; that page is not popped.
    w.list->back();
    QCOMPARE(w.list->stack()->count(), 1);
  }

  void ctrlClickLeavesTheListInPlace()
  {
    ListFixture f;
    QVERIFY(f.start("list.interface", listItems(), interfaces(f, threeInterfaces)));
    Window w(f);
    QVERIFY(w.loaded(3));
    // Fetching the list in start() has already asked for an object, so the click is measured
    // against this count and not against zero.
    const int asked = f.session.count(Message::Command::GetObject);
    w.click(0, Qt::ControlModifier);
    QTRY_COMPARE(f.session.count(Message::Command::GetObject), asked + 1);
    // First the request has to reach the server, then the window has to finish with the reply;
    // only after that does a stack of one page show that nothing was pushed.
    QTRY_VERIFY(!w.list->hasPendingRequest());
    QVERIFY(f.sync());
    QCOMPARE(w.list->stack()->count(), 1);
    QVERIFY(w.list->objectId().isEmpty());
  }

  void onlyTheLastClickOpens()
  {
    ListFixture f;
    QVERIFY(f.start("list.interface", listItems(), interfaces(f, threeInterfaces)));
    Window w(f);
    QVERIFY(w.loaded(3));
    // Holding the replies keeps both requests open at once, so the second click is made before the
    // first is answered.
    f.session.server.holdReplies(Message::Command::GetObject);
    w.click(0);
    w.click(2);
    QTRY_COMPARE(f.session.server.heldCount(Message::Command::GetObject), 2);
    // Holding must end before the release and before sync(), whose own lookup is an object request
    // too and would otherwise get no reply.
    f.session.server.holdReplies(Message::Command::GetObject, false);
    f.session.server.releaseHeld(Message::Command::GetObject);
    QTRY_COMPARE(w.list->stack()->count(), 2);
    // A page pushed late for the first click would show up after this as a count of 3.
    QVERIFY(f.sync());
    QCOMPARE(w.list->stack()->count(), 2);
    QCOMPARE(w.list->objectId(), QStringLiteral("ecos_1"));
  }

  void deleteSendsTheShownIdAndReturns()
  {
    ListFixture f;
    QVERIFY(f.start("list.interface", listItems(), interfaces(f, threeInterfaces)));
    Window w(f);
    QVERIFY(w.loaded(3));
    QVERIFY(w.list->actionDelete());
    // With the list page showing there is no object id to send, so the action must stay without
    // effect.
    w.list->actionDelete()->trigger();
    QVERIFY(f.sync());
    QVERIFY(f.requests.calls("delete").isEmpty());

    w.click(0);
    QTRY_COMPARE(w.list->stack()->count(), 2);
    w.list->actionDelete()->trigger();
    // Checked without a wait: the window returns to the list on the trigger itself. That fits the
    // last check below, that delete is sent as a call that asks for no answer.
    QCOMPARE(w.list->stack()->count(), 1);
    QVERIFY(f.sync());
    QCOMPARE(f.callArguments("delete"), QList<QStringList>{{"loconet_1"}});
    QVERIFY(!f.requests.calls("delete").first().isRequest());
  }

  void createMenuMakesAndPushes()
  {
    ListFixture f;
    QVERIFY(f.start("list.interface", listItems(), interfaces(f, threeInterfaces)));
    // Plays the server's part of create: makes an object of the class named in argument 0 and
    // returns it, so that the window has something to push.
    f.requests.setMethod(ListFixture::listHandle, "create",
      [&f](const RequestServer::Call& call) { return RequestServer::Result::object(f.requests.create(call.stringArgument(0))); });
    Window w(f);
    QVERIFY(w.loaded(3));
    QVERIFY(w.list->createButton());
    QCOMPARE(w.list->createButton()->toolTip(), QStringLiteral("interface_list:create"));
    // in the list's bottom-right corner, a third of its size away from the edges
    const QRect button = w.list->createButton()->geometry();
    // The gap is (width - 1) / 3 rounded to the nearest pixel, hence the extra 1 for a remainder
    // of 2. A button 48 wide in a list 400 wide: 47 / 3 is 15 remainder 2, so the gap is 16 and
    // the right edge is 399 - 16 = 383.
    QCOMPARE(button.right(), w.list->listView()->width() - 1 - (button.width() - 1) / 3 - ((button.width() - 1) % 3 >= 2 ? 1 : 0));
    QStringList entries;
    for(QAction* action : w.list->createMenu()->actions())
      entries.append(action->text());
    // the classes, then the add-interface wizard after a separator
    QCOMPARE(entries, (QStringList{"class_id:interface.loconet", "class_id:interface.z21", "", "list:setup_using_wizard..."}));
    w.list->createMenu()->actions().at(1)->trigger();
    QTRY_COMPARE(w.list->stack()->count(), 2);
    QCOMPARE(f.callArguments("create"), QList<QStringList>{{"interface.z21"}});
    // Unlike delete, create must be a request, because the new object comes back in its reply.
    QVERIFY(f.requests.calls("create").first().isRequest());
    QVERIFY(w.list->objectId().startsWith(QStringLiteral("interface.z21_")));
  }

  void failuresShowAPlainErrorBox()
  {
    ListFixture f;
    QVERIFY(f.start("list.interface", listItems(), interfaces(f, {{"<i>gone</i>", "Gone", "online", "interface.loconet"}})));
    // Handle 50 is the object of the only row: the table still lists it, but looking it up now
    // fails.
    f.session.world.remove(50);
    MessageBoxCatcher catcher;
    Window w(f);
    QVERIFY(w.loaded(1));
    w.click(0);
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.first().title, QStringLiteral("Error"));
    QCOMPARE(catcher.boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(w.list->stack()->count(), 1);

    // a list without a table
    f.session.world.add({11, "list.interface", {I::property("id", S::String, "list_b")}});
    ObjectPtr other = f.session.getObject("list_b");
    QVERIFY(other);
    // No table was added for handle 11, so the window's request for one fails and opens the second
    // box.
    InterfaceListWidget second(other);
    QTRY_COMPARE(catcher.boxes.size(), 2);
    QCOMPARE(catcher.boxes.last().text, Error(4000010, {QStringLiteral("no table")}).toString());
  }

  void stateIconOnlyForPlainNames_data()
  {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("icon");
    QTest::newRow("online") << "online" << true;
    QTest::newRow("initializing") << "initializing" << true;
    QTest::newRow("unknown name") << "sleeping" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("up a folder") << "../appicon" << false;
    QTest::newRow("sub-folder") << "circle/add" << false;
    QTest::newRow("blank") << "on line" << false;
    QTest::newRow("non-ascii letter") << "onlinë" << false;
  }

  void stateIconOnlyForPlainNames()
  {
    QFETCH(QString, state);
    QFETCH(bool, icon);
    // A file is expected for names that have an icon. Dots, slashes, blanks and non-ASCII letters
    // must give an empty result, and so must a well-formed name without an icon, such as
    // "sleeping".
    QCOMPARE(!InterfaceListItemDelegate::stateIconFile(state).isEmpty(), icon);
  }

  //! A row without a state (its cells not come yet, or a server that sends
  //! none) shows no state and asks for no text.
  void emptyStateLooksUpNothing()
  {
    EnglishTexts texts;
    ListFixture f;
    QVERIFY(f.start("list.interface", listItems(), interfaces(f, {{"loconet_1", "LocoNet", "", "interface.loconet"}, {"z21_1", "Z21", "online", "interface.z21"}})));
    Window w(f);
    QVERIFY(w.loaded(2));
    // Static because a message handler is a plain function pointer: its lambda can't capture, so
    // it can't reach a local list.
    static QStringList lines;
    lines.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines.append(text); });
    (void)w.list->grab();
    // grab() paints before it returns, so the handler is needed only around it. The old one is put
    // back before the check, so that the test's own output takes its usual way.
    qInstallMessageHandler(previous);
    QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
  }

  void picture()
  {
    EnglishTexts texts;
    ListFixture f;
    auto rows = threeInterfaces;
    // Replaces the path-like state, so the four rows show online, offline, initializing and error.
    rows[2][2] = "initializing";
    rows.append({"dccex_1", "DCC-EX on the shelf", "error", "interface.dccex"});
    QVERIFY(f.start("list.interface", listItems(), interfaces(f, rows)));
    Window w(f);
    QVERIFY(w.loaded(4));
    QCOMPARE(w.list->listView()->sizeHintForRow(0), 50);
    // Only the saving is checked; the picture itself is compared with nothing.
    QVERIFY(w.list->grab().save(ListFixture::outputPath("interface-list.png")));
  }
};

QTEST_MAIN(InterfaceListTest)
#include "tst_interfacelist.moc"
