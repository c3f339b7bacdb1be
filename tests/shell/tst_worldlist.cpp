/*
 * Runs the world list dialog against a server double in the same process and compares what the
 * user sees with what the server was asked. A test builds a Fixture, adjusts its table or method
 * handlers, and only then opens the dialog, so the first fetch already meets the changed server.
 * Clicks are aimed at the list's viewport with rectangles taken from the delegate, and a
 * MessageBoxCatcher answers the questions that follow. Questions come up from the event loop and
 * calls travel as frames, so tests poll for what should happen and make a round trip with
 * Fixture::sync before claiming that nothing did.
 */
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <memory>

#include "editors/alertwidget.hpp"
#include "editors/waitingspinnerwidget.hpp"
#include "foundation/locale.hpp"
#include "modeltester.hpp"
#include "modalboxes.hpp"
#include "protocol/connection.hpp"
#include "requestserver.hpp"
#include "shell/startup.hpp"
#include "shell/worldlistdialog.hpp"
#include "shell/worldlistitemdelegate.hpp"
#include "tableserving.hpp"
#include "testsession.hpp"

namespace
{
using I = ItemDescription;
using Result = RequestServer::Result;

// Handles of the two objects in the served world. The second one also keys the table and the
// method handlers, which ties all three to the same object.
constexpr uint32_t rootHandle = 1;
constexpr uint32_t worldListHandle = 5;

// Digits and dashes only, so no letters typed into the filter can match these three. Harbour's
// uuid holds both "lay" and "uuid" and would give away a search of that column.
const QString uuidLayout = QStringLiteral("11111111-0000-4000-8000-000000000001");
const QString uuidRelay = QStringLiteral("22222222-0000-4000-8000-000000000002");
const QString uuidPlayground = QStringLiteral("33333333-0000-4000-8000-000000000003");
// the filter must not look at the uuid column
const QString uuidHarbour = QStringLiteral("lay-uuid-of-harbour");

// A server with a world list object and its table of stored worlds.
struct Fixture
{
  // Must stay the first member: the next two are constructed from its server and world, and
  // members are initialised in the order of declaration.
  TestSession session;
  RequestServer requests{session.server, session.world};
  TableServing tables{session.server};

  // The flags take parts away from the server: the two methods, the whole object, or the table.
  // The method handlers at the end are registered whatever the flags say.
  explicit Fixture(bool withMethods = true, bool withObject = true, bool withTable = true)
  {
    TestWorld& world = session.world;
    world.rootHandle = rootHandle;
    world.add({rootHandle, "root", {I::objectProperty("world", QString(), PropertyFlags::AccessRead)}});
    if(withObject)
    {
      ObjectDescription list(worldListHandle, "world_list", {I::property("id", ValueType::String, "morvikelund.world_list", PropertyFlags::AccessRead)});
      if(withMethods)
      {
        // The string is the uuid of the world. For duplicate a second string follows, the name of
        // the copy.
        list.add(I::method("delete", ValueType::Boolean, {ValueType::String}));
        list.add(I::method("duplicate", ValueType::Boolean, {ValueType::String, ValueType::String}));
      }
      world.add(list);
    }
    if(withTable)
    {
      TableServing::Table table;
      // releasesTableWithDialog looks the table up on the connection by this number, so the two
      // have to agree.
      table.handle = 50;
      table.classId = QStringLiteral("world_list_table_model");
      table.headers = {QStringLiteral("name"), QStringLiteral("uuid")};
      // "lay" occurs at the start, inside a word and in capitals, and not at all in "Harbour", so
      // one filter text covers all these cases. Four rows and two columns give the last indexes 3
      // and 1 that the tests look for.
      table.rows = {{"Layout", uuidLayout}, {"Relay station", uuidRelay}, {"PLAYGROUND", uuidPlayground}, {"Harbour", uuidHarbour}};
      tables.add(worldListHandle, table);
    }
    // By default the server agrees to everything but leaves its table as it is. refusalIsSaid puts
    // its own handler in place of one of these.
    requests.setMethod(worldListHandle, "delete", [](const RequestServer::Call&) { return Result::boolean(true); });
    requests.setMethod(worldListHandle, "duplicate", [](const RequestServer::Call&) { return Result::boolean(true); });
  }

  // Needs a fixture built with its table. The reference allows changes both before the first fetch
  // and, together with a push, while the dialog is open.
  TableServing::Table& table() { return *tables.table(worldListHandle); }

  //! Starts the session and opens the dialog on it; true once the dialog is
  //! exposed (when shown) and shows its whole table (when whole).
  bool openDialog(bool shown = true, bool whole = true);

  //! A round trip: every frame sent before has been handled by the server.
  bool sync()
  {
    // The name is not in the served world, so an error is the expected answer: true means that the
    // reply has come back.
    std::optional<Error> error;
    session.getObject(QStringLiteral("no_such_object"), &error);
    return error.has_value();
  }

  // Null until openDialog. As the last member it is destroyed first, while the session and the
  // connection it was given still exist.
  std::unique_ptr<WorldListDialog> dialog;
};

// The search goes by type and yields the first match, so it counts on the dialog having one list
// view.
QListView* listOf(const WorldListDialog& dialog)
{
  return dialog.findChild<QListView*>();
}

// Looked up by its standard role, because its text is "Load" and not "Open".
QPushButton* openButton(const WorldListDialog& dialog)
{
  return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
}

//! The names the list shows, in row order.
QStringList shownNames(const WorldListDialog& dialog)
{
  QStringList names;
  const QAbstractItemModel* model = listOf(dialog)->model();
  // While the dialog is still fetching there is no model, and the result is an empty list, so the
  // function can be polled at any time. Rows are those of the list after filtering, not those of
  // the table.
  for(int row = 0; model && row < model->rowCount(); ++row)
    names.append(dialog.getWorldName(row));
  return names;
}

//! Waits until the table is shown with all its texts.
bool loaded(const WorldListDialog& dialog, int rows = 4)
{
  // The model can know its row count before the cell texts have arrived, so the count alone is not
  // enough. A uuid in each row is the sign that the data is there; with a withheld row this never
  // becomes true.
  return waitUntil(
    [&]()
    {
      const QAbstractItemModel* model = listOf(dialog)->model();
      if(!model || model->rowCount() != rows)
        return false;
      for(int row = 0; row < rows; ++row)
        if(dialog.getWorldUUID(row).isEmpty())
          return false;
      // the proxy and the table are checked from here on
      attachModelTester(listOf(dialog)->model());
      return true;
    });
}

// The session has to run before the dialog is made, since the dialog is given its connection. If
// the start fails, the dialog stays null and the result is false.
bool Fixture::openDialog(bool shown, bool whole)
{
  if(!session.start())
    return false;
  dialog = std::make_unique<WorldListDialog>(session.connection, nullptr);
  if(shown)
  {
    // Tests that aim the mouse need a laid out window, so they wait until it is exposed. Those
    // that only use the selection model or the buttons can leave it hidden.
    dialog->show();
    if(!QTest::qWaitForWindowExposed(dialog.get()))
      return false;
  }
  // Without whole this returns at once, with the fetch still under way, which is how a test gets
  // to see the loading state.
  return !whole || loaded(*dialog);
}

// Fields other than the rect and the widget keep their defaults, so the row counts as not selected
// until the caller adds that state.
QStyleOptionViewItem rowOption(const QRect& rect, QWidget* widget = nullptr)
{
  QStyleOptionViewItem option;
  option.rect = rect;
  option.widget = widget;
  return option;
}

//! Centre of an action icon of a row of the list, in viewport coordinates.
QPoint actionPoint(const WorldListDialog& dialog, int row, WorldListItemDelegate::Action action)
{
  QListView* list = listOf(dialog);
  // The cast is unchecked and relies on the dialog having installed this delegate. Asking the
  // delegate for the rectangle lets the clicks follow its layout, while delegateGeometry pins the
  // actual numbers.
  auto* delegate = static_cast<WorldListItemDelegate*>(list->itemDelegate());
  const QRect rect = list->visualRect(list->model()->index(row, 0));
  return delegate->actionIconRect(action, rowOption(rect, list)).center();
}

//! A double click as a user makes it: press, release, double click, release
//! (QTest's own sends no press the view could take as the first click).
void doubleClick(QWidget* widget, const QPoint& pos)
{
  QTest::mousePress(widget, Qt::LeftButton, {}, pos);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
  // sendEvent delivers the event before it returns, so a caller can check the outcome right after
  // doubleClick without waiting.
  QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(pos), widget->mapToGlobal(QPointF(pos)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

//! Waits until the delegate's question (asked from the event loop) has been answered.
bool answered(const MessageBoxCatcher& catcher, int count)
{
  // The count is the total since the catcher was made, so a second box is awaited with 2. Once a
  // box has been recorded it may still be open, hence the second wait until no modal message box
  // is left.
  return waitUntil([&]() { return catcher.boxes.size() >= count; }) && waitUntil([]() { return !shownModal<QMessageBox>(); });
}
}

// The world list against the test double: fetching, filtering, choosing,
// duplicate and delete with their questions, failures, and the delegate.
class WorldListTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    // The tests compare texts literally, so the en-us chain has to be in place before the first
    // dialog is built.
    Locale::instance.reset();
    Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, false);
    QVERIFY(Locale::instance);
  }

  void cleanupTestCase()
  {
    Locale::instance.reset();
  }

  void buildsAndFetches()
  {
    Fixture f;
    // Neither shown nor waited for: the event loop does not turn between the constructor and the
    // checks below, so they meet the dialog before any reply has been handled.
    QVERIFY(f.openDialog(false, false));
    WorldListDialog& dialog = *f.dialog;

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Worlds"));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.size(), QSize(500, 400));
    QCOMPARE(dialog.findChild<QLineEdit*>()->placeholderText(), QStringLiteral("Search"));
    QCOMPARE(openButton(dialog)->text(), QStringLiteral("Load"));
    QCOMPARE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

    // loading: spinner, no model, nothing to open
    auto* spinner = dialog.findChild<WaitingSpinnerWidget*>();
    QVERIFY(spinner && spinner->isSpinning());
    QVERIFY(!listOf(dialog)->model());
    QVERIFY(!openButton(dialog)->isEnabled());
    // Asking for a row while there is no model gives an empty string.
    QCOMPARE(dialog.getWorldUUID(0), QString());

    QVERIFY(loaded(dialog));
    // findChild also finds hidden children, so the spinner has to be removed here, not merely
    // hidden.
    QVERIFY(!dialog.findChild<WaitingSpinnerWidget*>());
    QCOMPARE(shownNames(dialog), (QStringList{"Layout", "Relay station", "PLAYGROUND", "Harbour"}));
    QCOMPARE(dialog.getWorldUUID(1), uuidRelay);
    // Loading chooses nothing by itself: the dialog's own uuid stays empty until a world is
    // accepted.
    QCOMPARE(dialog.uuid(), QString());

    // one fetch of the object, one of its table, and the whole table asked for
    QCOMPARE(f.session.server.count(Message::Command::GetObject), 1);
    QCOMPARE(f.session.server.count(Message::Command::GetTableModel), 1);
    // The region the client asked for, with inclusive bounds: rows 0 to 3 and columns up to 1 are
    // the whole table of four rows and two columns.
    QCOMPARE(f.table().rowMin, 0u);
    QCOMPARE(f.table().rowMax, 3u);
    QCOMPARE(f.table().columnMax, 1u);
  }

  // Each row gives a text to type and the names that must remain, in the order of the table.
  void filter_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // Harbour must be missing here although its uuid contains the text.
    QTest::newRow("any case") << "lay" << QStringList{"Layout", "Relay station", "PLAYGROUND"};
    QTest::newRow("upper case") << "LAY" << QStringList{"Layout", "Relay station", "PLAYGROUND"};
    QTest::newRow("uuid not searched") << "uuid" << QStringList{};
    QTest::newRow("one") << "harb" << QStringList{"Harbour"};
    // As a wildcard pattern this would match "Layout"; taken literally, no name contains it.
    QTest::newRow("no wildcards") << "L*t" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{"Layout", "Relay station", "PLAYGROUND", "Harbour"};
  }

  void filter()
  {
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    Fixture f;
    QVERIFY(f.openDialog(false, false));
    WorldListDialog& dialog = *f.dialog;
    auto* search = dialog.findChild<QLineEdit*>();

    // typed before the table arrived
    search->setText(text);
    // loaded cannot be used here, as it waits for four visible rows and the filter hides some. The
    // requested region shows that the model is attached, but texts may still be on their way,
    // hence the retrying comparison after it.
    QVERIFY(waitUntil([&]() { return listOf(dialog)->model() && f.table().rowMax == 3; }));
    QTRY_COMPARE(shownNames(dialog), names);

    // cleared: everything again; typed again: filtered again
    search->clear();
    // Four visible rows show that the filter only hid rows and that the table behind it is
    // complete.
    QTRY_COMPARE(shownNames(dialog).size(), 4);
    search->setText(text);
    // All texts are present by now, so filtering takes effect at once and no retry is needed.
    QCOMPARE(shownNames(dialog), names);
  }

  void openFollowsSelection()
  {
    Fixture f;
    QVERIFY(f.openDialog(false));
    WorldListDialog& dialog = *f.dialog;
    QListView* list = listOf(dialog);

    // The selection model is used directly, which works without showing the dialog.
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(openButton(dialog)->isEnabled());
    list->selectionModel()->clearSelection();
    QVERIFY(!openButton(dialog)->isEnabled());

    // filtered: row 0 of the list is the second world of the table
    dialog.findChild<QLineEdit*>()->setText(QStringLiteral("relay"));
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(openButton(dialog)->isEnabled());
    // The signal is emitted during the click, so the spy can be read immediately afterwards.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    openButton(dialog)->click();
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The list row has to be mapped back through the filter: row 0 of the table itself is
    // "Layout", and using it unmapped would give that uuid.
    QCOMPARE(dialog.uuid(), uuidRelay);
  }

  void doubleClickAccepts()
  {
    Fixture f;
    QVERIFY(f.openDialog());
    WorldListDialog& dialog = *f.dialog;
    QListView* list = listOf(dialog);

    QSignalSpy accepted(&dialog, &QDialog::accepted);
    const QRect rect = list->visualRect(list->model()->index(2, 0));
    // 100 pixels from the left edge lies on the name, clear of the world's icon on the left and
    // the action icons at the right end, where a click means something else.
    doubleClick(list->viewport(), QPoint(rect.left() + 100, rect.center().y()));
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(dialog.uuid(), uuidPlayground);
  }

  void rowNotLoadedChoosesNothing()
  {
    Fixture f;
    // Set before opening, so that row 1 is blank from the first fetch on: the table has four rows,
    // but this one has no texts.
    f.table().withheldRows = {1};
    // Waiting for the whole table would run into the timeout, since row 1 does not arrive.
    QVERIFY(f.openDialog(true, false));
    WorldListDialog& dialog = *f.dialog;
    // With the last row present, the blank in row 1 is due to the withholding and not to a reply
    // that is still coming.
    QVERIFY(waitUntil([&]() { return listOf(dialog)->model() && dialog.getWorldUUID(3) == uuidHarbour; }));
    QCOMPARE(dialog.getWorldUUID(1), QString());
    QListView* list = listOf(dialog);
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    // neither a double click nor Open picks a world without a uuid
    const QRect rect = list->visualRect(list->model()->index(1, 0));
    doubleClick(list->viewport(), QPoint(rect.left() + 100, rect.center().y()));
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The button follows the selection alone; the missing uuid only counts when it is clicked.
    QVERIFY(openButton(dialog)->isEnabled());
    openButton(dialog)->click();
    QCOMPARE(accepted.size(), 0);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.uuid(), QString());

    // nor do delete and duplicate ask about it
    MessageBoxCatcher catcher(QMessageBox::Yes);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, actionPoint(dialog, 1, WorldListItemDelegate::Action::Delete));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, actionPoint(dialog, 1, WorldListItemDelegate::Action::Duplicate));
    // A question would be asked from the event loop and a call would travel as a frame, so both
    // get their chance before their absence is checked.
    QVERIFY(f.sync());
    QCoreApplication::processEvents();
    QVERIFY(catcher.boxes.isEmpty());
    QVERIFY(f.requests.calls().isEmpty());

    // once the row is there it can be chosen
    f.table().withheldRows.clear();
    // Clearing the list changes only the server's side; the dialog learns of the row through this
    // push.
    f.tables.pushRegion(f.table());
    QTRY_COMPARE(dialog.getWorldUUID(1), uuidRelay);
    // the update reset the model, which drops the selection silently
    QVERIFY(!openButton(dialog)->isEnabled());
    // The earlier selection went with the reset, so the row has to be selected anew before Open
    // can work.
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    openButton(dialog)->click();
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(dialog.uuid(), uuidRelay);
  }

  void deleteAfterQuestion_data()
  {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("yes") << Qt::LeftButton << QMessageBox::Yes;
    QTest::newRow("no") << Qt::LeftButton << QMessageBox::No;
    // The icon answers to the right button just as to the left one.
    QTest::newRow("right button, yes") << Qt::RightButton << QMessageBox::Yes;
  }

  void deleteAfterQuestion()
  {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QMessageBox::StandardButton, answer);
    Fixture f;
    QVERIFY(f.openDialog());
    WorldListDialog& dialog = *f.dialog;
    QListView* list = listOf(dialog);
    QSignalSpy finished(&dialog, &QDialog::finished);

    MessageBoxCatcher catcher(answer);
    // The click returns before the question is up, so the box is awaited and not checked at once.
    QTest::mouseClick(list->viewport(), button, {}, actionPoint(dialog, 1, WorldListItemDelegate::Action::Delete));
    QVERIFY(answered(catcher, 1));
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Delete world"));
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("Are you sure you want to delete world \"Relay station\"? This can't be undone."));
    QCOMPARE(catcher.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);

    // After the round trip a call sent on Yes has been recorded, and an empty list on No means
    // that none was sent.
    QVERIFY(f.sync());
    const auto calls = f.requests.calls(QStringLiteral("delete"));
    if(answer == QMessageBox::Yes)
    {
      QCOMPARE(calls.size(), 1);
      QVERIFY(calls[0].isRequest());
      QVERIFY(calls[0].complete);
      QCOMPARE(calls[0].handle, worldListHandle);
      QCOMPARE(calls[0].resultType, ValueType::Boolean);
      QCOMPARE(calls[0].arguments.size(), 1);
      QCOMPARE(calls[0].arguments[0].first, ValueType::String);
      // The row is turned into its uuid for the call; the name serves only the question.
      QCOMPARE(calls[0].stringArgument(0), uuidRelay);
    }
    else
      QVERIFY(calls.isEmpty());
    // the dialog stays as it was: the server's table shows the outcome
    QVERIFY(f.requests.calls(QStringLiteral("duplicate")).isEmpty());
    QCOMPARE(finished.size(), 0);
    // The server answered true without changing its table, so all four rows must still be there:
    // the dialog does not take the row out on its own.
    QCOMPARE(shownNames(dialog).size(), 4);
  }

  void duplicateAfterQuestion_data()
  {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("yes") << QMessageBox::Yes;
    QTest::newRow("no") << QMessageBox::No;
  }

  void duplicateAfterQuestion()
  {
    QFETCH(QMessageBox::StandardButton, answer);
    Fixture f;
    QVERIFY(f.openDialog());
    WorldListDialog& dialog = *f.dialog;
    QListView* list = listOf(dialog);

    MessageBoxCatcher catcher(answer);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, actionPoint(dialog, 0, WorldListItemDelegate::Action::Duplicate));
    QVERIFY(answered(catcher, 1));
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Question);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Duplicate world"));
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("Do you want to duplicate world \"Layout\"?"));

    QVERIFY(f.sync());
    const auto calls = f.requests.calls(QStringLiteral("duplicate"));
    if(answer == QMessageBox::Yes)
    {
      QCOMPARE(calls.size(), 1);
      QVERIFY(calls[0].isRequest());
      QVERIFY(calls[0].complete);
      QCOMPARE(calls[0].resultType, ValueType::Boolean);
      QCOMPARE(calls[0].arguments.size(), 2);
      QCOMPARE(calls[0].stringArgument(0), uuidLayout);
      // The new name is made from the one in the list: "Layout" becomes "Layout - copy".
      QCOMPARE(calls[0].stringArgument(1), QStringLiteral("Layout - copy"));
    }
    else
      QVERIFY(calls.isEmpty());
    // The two icons sit side by side, so this also shows that the click was not taken for the
    // other one.
    QVERIFY(f.requests.calls(QStringLiteral("delete")).isEmpty());
  }

  void refusalIsSaid_data()
  {
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("row");
    //! false, true, or an error reply
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    using A = WorldListItemDelegate::Action;
    // Built from the same code and argument that the handler returns, so the expected text follows
    // the loaded translation.
    const QString refused = Error(4000006, {QStringLiteral("<b>in use</b>")}).toString();
    // A plain false gives a box with the question's title and a sentence naming the world, while
    // an error reply gives one with the error's code as title and its own text.
    QTest::newRow("delete answered false") << int(A::Delete) << 1 << "false" << "Delete world" << "The server did not delete world \"Relay station\".";
    QTest::newRow("delete refused") << int(A::Delete) << 1 << "error" << "E0006" << refused;
    // An empty title marks the rows where no second box may appear.
    QTest::newRow("delete done") << int(A::Delete) << 1 << "true" << QString() << QString();
    QTest::newRow("duplicate answered false") << int(A::Duplicate) << 0 << "false" << "Duplicate world" << "The server did not duplicate world \"Layout\".";
    QTest::newRow("duplicate refused") << int(A::Duplicate) << 0 << "error" << "E0006" << refused;
    QTest::newRow("duplicate done") << int(A::Duplicate) << 0 << "true" << QString() << QString();
  }

  //! A duplicate or delete the server did not do is said in a box that
  //! does not wait; one it did shows nothing but the server's table.
  void refusalIsSaid()
  {
    QFETCH(int, action);
    QFETCH(int, row);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Fixture f;
    const QString method = action == int(WorldListItemDelegate::Action::Delete) ? QStringLiteral("delete") : QStringLiteral("duplicate");
    // The handler is kept and runs later, so it captures its own copy of the answer. It is set
    // before the dialog opens and so holds for the first call.
    f.requests.setMethod(worldListHandle, method,
      [answer](const RequestServer::Call&)
      {
        if(answer == QLatin1String("error"))
          return Result::error(4000006, {QStringLiteral("<b>in use</b>")});
        return Result::boolean(answer == QLatin1String("true"));
      });
    QVERIFY(f.openDialog());
    WorldListDialog& dialog = *f.dialog;

    MessageBoxCatcher catcher(QMessageBox::Yes);
    QTest::mouseClick(listOf(dialog)->viewport(), Qt::LeftButton, {}, actionPoint(dialog, row, static_cast<WorldListItemDelegate::Action>(action)));
    // The first box is the question; its Yes sends the request that is counted next.
    QVERIFY(answered(catcher, 1));
    QVERIFY(f.sync());
    QTRY_COMPARE(f.requests.calls(method).size(), 1);
    if(title.isEmpty())
    {
      // Another round trip and a turn of the event loop give the result time to be handled, so a
      // second box would be there by now if one were shown.
      QVERIFY(f.sync());
      QVERIFY(TestSession::turnEventLoop());
      QCOMPARE(catcher.boxes.size(), 1);
      return;
    }
    // The count goes on from the question, so the message about the failure is box 2, at index 1.
    QVERIFY(answered(catcher, 2));
    QCOMPARE(catcher.boxes.size(), 2);
    QCOMPARE(catcher.boxes[1].title, title);
    QCOMPARE(catcher.boxes[1].text, text);
    // The error's argument contains tags, which must appear as characters and not as bold text.
    QCOMPARE(catcher.boxes[1].textFormat, Qt::PlainText);
    QCOMPARE(catcher.boxes[1].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  void questionsShowTheNameAsText_data()
  {
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("text");
    // In rich text this would be a link showing just "W".
    const QString name = QStringLiteral("<a href=\"x\">W</a>");
    QTest::newRow("delete") << int(WorldListItemDelegate::Action::Delete)
                            << QStringLiteral("Are you sure you want to delete world \"%1\"? This can't be undone.").arg(name);
    QTest::newRow("duplicate") << int(WorldListItemDelegate::Action::Duplicate) << QStringLiteral("Do you want to duplicate world \"%1\"?").arg(name);
  }

  //! A world's name is the server's text: the question shows its characters,
  //! and nothing in it is a link.
  void questionsShowTheNameAsText()
  {
    QFETCH(int, action);
    QFETCH(QString, text);
    Fixture f;
    // Column 0 is the name. Changed before opening, so the first fetch already delivers it.
    f.table().rows[1][0] = QStringLiteral("<a href=\"x\">W</a>");
    QVERIFY(f.openDialog());
    WorldListDialog& dialog = *f.dialog;

    MessageBoxCatcher catcher(QMessageBox::No);
    QTest::mouseClick(listOf(dialog)->viewport(), Qt::LeftButton, {}, actionPoint(dialog, 1, static_cast<WorldListItemDelegate::Action>(action)));
    QVERIFY(answered(catcher, 1));
    QCOMPARE(catcher.boxes[0].text, text);
    // The text comparison alone would pass in rich text too, since a message box returns the
    // string it was given; the format decides what the user sees.
    QCOMPARE(catcher.boxes[0].textFormat, Qt::PlainText);
  }

  void questionKeepsTheWorldItWasAskedAbout()
  {
    // a table update while the question is open must not retarget the call
    Fixture f;
    QVERIFY(f.openDialog());
    WorldListDialog& dialog = *f.dialog;
    QListView* list = listOf(dialog);

    // Two timers steer the order while the question is open: the first pushes a new row once the
    // question is up, the second answers only after that row has reached the list.
    bool pushed = false;
    QTimer pusher;
    pusher.setInterval(5);
    connect(&pusher, &QTimer::timeout, this,
      [&]()
      {
        // The flag keeps later ticks from pushing the row again.
        if(pushed || !shownModal<QMessageBox>())
          return;
        pushed = true;
        // The new world takes row 0 and "Layout" moves to row 1. A call that looked its row up
        // again after the answer would carry the new world's uuid.
        f.table().rows.prepend({"New", QStringLiteral("99999999-0000-4000-8000-000000000009")});
        f.tables.pushRows(f.table());
      });
    pusher.start();
    // answers once the new row has arrived
    MessageBoxCatcher* catcher = nullptr;
    // The catcher must not exist any earlier, or it could answer before the update has arrived and
    // the test would prove nothing.
    QTimer answerLater;
    answerLater.setInterval(5);
    connect(&answerLater, &QTimer::timeout, this,
      [&]()
      {
        if(!catcher && pushed && dialog.getWorldName(0) == QStringLiteral("New"))
          catcher = new MessageBoxCatcher(QMessageBox::Yes);
      });
    answerLater.start();

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, actionPoint(dialog, 0, WorldListItemDelegate::Action::Delete));
    // The catcher is made by the timer, so the pointer has to be checked on each poll before its
    // boxes are read.
    QVERIFY(waitUntil([&]() { return catcher && catcher->boxes.size() == 1; }));
    QVERIFY(f.sync());
    const auto calls = f.requests.calls(QStringLiteral("delete"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].stringArgument(0), uuidLayout);
    QVERIFY(catcher->boxes[0].text.contains(QStringLiteral("\"Layout\"")));
    delete catcher;
  }

  void dialogGoneWhileAsking()
  {
    Fixture f;
    QVERIFY(f.openDialog());
    // The fixture gives up ownership because the dialog is destroyed through deleteLater below;
    // keeping it in the unique_ptr would delete it twice. The QPointer turns null when that
    // happens.
    QPointer<WorldListDialog> dialog = f.dialog.release();
    QListView* list = listOf(*dialog);

    // as the main window does when the connection is lost
    QTimer closer;
    closer.setInterval(5);
    connect(&closer, &QTimer::timeout, this,
      [&]()
      {
        // Acting only once the question is up makes the dialog go away with the answer still
        // outstanding. deleteLater leaves the destruction to the event loop, so it does not happen
        // inside this callback.
        if(dialog && shownModal<QMessageBox>())
        {
          dialog->reject();
          dialog->deleteLater();
        }
      });
    closer.start();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, actionPoint(*dialog, 0, WorldListItemDelegate::Action::Delete));
    // A null pointer means destroyed, not just closed. Only then is it certain that the pending
    // question had no dialog to come back to.
    QTRY_VERIFY(!dialog);
    QVERIFY(f.sync());
    QVERIFY(f.requests.calls().isEmpty());
  }

  void withoutMethodsNothingIsAsked()
  {
    // The object is there but does not offer delete or duplicate; the list itself still loads as
    // usual.
    Fixture f(false);
    QVERIFY(f.openDialog());
    WorldListDialog& dialog = *f.dialog;
    QListView* list = listOf(dialog);

    MessageBoxCatcher catcher(QMessageBox::Yes);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, actionPoint(dialog, 0, WorldListItemDelegate::Action::Delete));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, actionPoint(dialog, 0, WorldListItemDelegate::Action::Duplicate));
    // As the absence of boxes and calls is checked, a round trip and a turn of the event loop come
    // first.
    QVERIFY(f.sync());
    QCoreApplication::processEvents();
    QVERIFY(catcher.boxes.isEmpty());
    QVERIFY(f.requests.calls().isEmpty());
  }

  void fetchErrorShowsBanner_data()
  {
    QTest::addColumn<bool>("withObject");
    QTest::addColumn<QString>("text");
    // Without the object the first step fails and the error names the id that was asked for. In
    // the other row the object is found and the request for its table fails.
    QTest::newRow("object") << false << Error(4000003, {QStringLiteral("morvikelund.world_list")}).toString();
    QTest::newRow("table") << true << Error(4000010, {QStringLiteral("no table")}).toString();
  }

  void fetchErrorShowsBanner()
  {
    QFETCH(bool, withObject);
    QFETCH(QString, text);
    // The table is left out in both rows, so f.table() must not be used in this test.
    Fixture f(true, withObject, false);
    QVERIFY(f.openDialog(false, false));
    WorldListDialog& dialog = *f.dialog;
    QTRY_VERIFY(dialog.findChild<AlertWidget*>());

    auto* layout = qobject_cast<QVBoxLayout*>(dialog.layout());
    // The banner has to be the first item of the layout, directly above the search field. The cast
    // gives null if another widget sits there.
    auto* banner = qobject_cast<AlertWidget*>(layout->itemAt(0)->widget());
    QVERIFY(banner);
    QCOMPARE(banner->text(), text);
    QCOMPARE(layout->itemAt(1)->widget(), dialog.findChild<QLineEdit*>());
    // nothing is loading any more: the spinner is gone, only Cancel helps
    QVERIFY(!dialog.findChild<WaitingSpinnerWidget*>());
    QVERIFY(!listOf(dialog)->model());
    QVERIFY(!openButton(dialog)->isEnabled());
    QCOMPARE(f.session.connection->pendingRequestCount(), 0);
  }

  void destroyedWhileFetching()
  {
    Fixture f;
    QVERIFY(f.session.start());
    // The hold goes between the start and the dialog's constructor, a gap that openDialog does not
    // offer, so the dialog's own request is the one left unanswered.
    f.session.server.holdReplies(Message::Command::GetObject);
    auto dialog = std::make_unique<WorldListDialog>(f.session.connection, nullptr);
    // The request must have reached the server first, otherwise there would be no held reply to
    // release later.
    QVERIFY(f.session.server.waitForFrame(Message::Command::GetObject));
    QCOMPARE(f.session.connection->pendingRequestCount(), 1);
    dialog.reset();
    // Destroying the dialog withdraws its request at once, without waiting for the server.
    QCOMPARE(f.session.connection->pendingRequestCount(), 0);
    // the reply comes and finds nobody
    f.session.server.holdReplies(Message::Command::GetObject, false);
    f.session.server.releaseHeld(Message::Command::GetObject);
    QVERIFY(f.sync());
    // A reply that was still acted on would be followed by a request for the table, so zero shows
    // that it was dropped.
    QCOMPARE(f.session.server.count(Message::Command::GetTableModel), 0);
  }

  void releasesTableWithDialog()
  {
    Fixture f;
    QVERIFY(f.openDialog(false));
    QVERIFY(f.session.connection->tableModel(50));
    f.dialog.reset();
    // The connection forgets the table as soon as the dialog is gone, while the message to the
    // server takes its time and is waited for.
    QVERIFY(!f.session.connection->tableModel(50));
    QVERIFY(f.session.server.waitForFrame(Message::Command::ReleaseTableModel));
  }

  void delegateGeometry()
  {
    // A bare list is enough: the rectangles depend on the style option, so no server or dialog is
    // needed.
    QListView list;
    WorldListItemDelegate delegate(&list);
    const QStyleOptionViewItem option = rowOption(QRect(0, 0, 400, 50));
    QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(-1, 50));
    // From the right edge: 400 - 5 - 24 = 371 for delete, then 371 - 5 - 24 = 342 for duplicate.
    // Vertically centred: (50 - 24) / 2 = 13.
    QCOMPARE(delegate.actionIconRect(WorldListItemDelegate::Action::Delete, option), QRect(371, 13, 24, 24));
    QCOMPARE(delegate.actionIconRect(WorldListItemDelegate::Action::Duplicate, option), QRect(342, 13, 24, 24));
    // a row further down keeps the same place within the row
    const QStyleOptionViewItem second = rowOption(QRect(0, 50, 400, 50));
    // The row starts at 50, so the icon's top is 50 + 13 = 63.
    QCOMPARE(delegate.actionIconRect(WorldListItemDelegate::Action::Delete, second), QRect(371, 63, 24, 24));
    QCOMPARE(delegate.actionToolTip(WorldListItemDelegate::Action::Delete), QStringLiteral("Delete world"));
    QCOMPARE(delegate.actionToolTip(WorldListItemDelegate::Action::Duplicate), QStringLiteral("Duplicate world"));
    // A value that belongs to neither action gives an empty text and a null icon.
    QCOMPARE(delegate.actionToolTip(static_cast<WorldListItemDelegate::Action>(3)), QString());
    QVERIFY(delegate.actionIcon(static_cast<WorldListItemDelegate::Action>(3)).isNull());
    QVERIFY(!delegate.actionIcon(WorldListItemDelegate::Action::Delete).isNull());
  }

  void delegateCursorAndToolTips()
  {
    Fixture f;
    QVERIFY(f.openDialog());
    WorldListDialog& dialog = *f.dialog;
    QListView* list = listOf(dialog);
    // Without mouse tracking Qt sends move events only while a button is held, and the cursor
    // could not follow the hovering mouse.
    QVERIFY(list->testAttribute(Qt::WA_MouseTracking));
    QVERIFY(list->viewport()->testAttribute(Qt::WA_MouseTracking));
    auto* delegate = static_cast<WorldListItemDelegate*>(list->itemDelegate());
    const QModelIndex index = list->model()->index(0, 0);
    const QRect rect = list->visualRect(index);

    QTest::mouseMove(list->viewport(), actionPoint(dialog, 0, WorldListItemDelegate::Action::Delete));
    QTRY_COMPARE(list->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(list->viewport(), QPoint(rect.left() + 100, rect.center().y()));
    // The attribute is cleared by unsetting the cursor, so the list must drop its own cursor again
    // and not set an arrow.
    QTRY_VERIFY(!list->testAttribute(Qt::WA_SetCursor));

    // Calls the delegate directly and returns whether it handled the event, which avoids waiting
    // for the tooltip delay.
    const auto help = [&](const QPoint& pos)
    {
      QHelpEvent event(QEvent::ToolTip, pos, list->viewport()->mapToGlobal(pos));
      return delegate->helpEvent(&event, list, rowOption(rect, list), index);
    };
    QVERIFY(help(actionPoint(dialog, 0, WorldListItemDelegate::Action::Duplicate)));
    QCOMPARE(QToolTip::text(), QStringLiteral("Duplicate world"));
    QVERIFY(help(actionPoint(dialog, 0, WorldListItemDelegate::Action::Delete)));
    QCOMPARE(QToolTip::text(), QStringLiteral("Delete world"));
    // Beside the icons the event is left unhandled.
    QVERIFY(!help(QPoint(rect.left() + 100, rect.center().y())));
  }

  void delegatePaintsRows()
  {
    Fixture f;
    QVERIFY(f.openDialog(false));
    WorldListDialog& dialog = *f.dialog;
    QListView* list = listOf(dialog);
    auto* delegate = static_cast<WorldListItemDelegate*>(list->itemDelegate());

    // Paints one row onto a transparent image, so an alpha of 0 later means that the delegate did
    // not touch that pixel.
    const auto paint = [&](bool selected)
    {
      QImage image(400, 50, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      QStyleOptionViewItem option = rowOption(QRect(0, 0, 400, 50), list);
      if(selected)
        option.state |= QStyle::State_Selected;
      delegate->paint(&painter, option, list->model()->index(0, 0));
      return image;
    };
    const QImage plain = paint(false);
    const QImage selected = paint(true);
    // no fill without selection; the highlight with it; the separator on the last line
    QCOMPARE(plain.pixelColor(200, 2).alpha(), 0);
    QCOMPARE(selected.pixelColor(200, 2).rgb(), QGuiApplication::palette().color(QPalette::Highlight).rgb());
    QVERIFY(plain.pixelColor(200, 49).alpha() > 0);
    // icons at their places, nothing between them
    const auto painted = [](const QImage& image, const QRect& rect)
    {
      // The bottom and right of a QRect are inclusive, hence the <= in both loops.
      for(int y = rect.top(); y <= rect.bottom(); ++y)
        for(int x = rect.left(); x <= rect.right(); ++x)
          if(image.pixelColor(x, y).alpha() > 0)
            return true;
      return false;
    };
    QVERIFY(painted(plain, QRect(5, 5, 40, 40)));
    QVERIFY(painted(plain, QRect(371, 13, 24, 24)));
    QVERIFY(painted(plain, QRect(342, 13, 24, 24)));
    // Duplicate covers x 342 to 365 and delete starts at 371, so the five columns from 366 to 370
    // must stay empty.
    QVERIFY(!painted(plain, QRect(366, 13, 5, 24)));
    // the name above the middle, the uuid below it
    QVERIFY(painted(plain, QRect(55, 5, 280, 20)));
    QVERIFY(painted(plain, QRect(55, 25, 280, 20)));

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Row 1 is selected so that the saved picture shows a highlighted row next to plain ones.
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The variable has to name an existing directory; without it the test fails and does not skip
    // the picture.
    const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT");
    QVERIFY(!dir.isEmpty());
    const QString path = dir + QStringLiteral("/worldlistdialog.png");
    QVERIFY(dialog.grab().toImage().save(path));
    QVERIFY(QFileInfo(path).size() > 0);
  }
};

// The class uses Q_OBJECT inside a source file, so the moc output is included after it; without
// that its meta-object would be undefined and the test slots could not be found.
QTEST_MAIN(WorldListTest)
#include "tst_worldlist.moc"
