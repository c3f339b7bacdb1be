/*
 * Drives the object picker dialog against a scripted server and checks what is sent when a choice
 * is confirmed, refused or abandoned. The tests start a ListFixture, build a dialog on one of its
 * items, wait for the candidate rows and then select and click. Results are read back from the
 * fixture: method calls from its request log, reference changes as raw frames compared with bytes
 * built by EditorPayloads. Sending is asynchronous, so f.sync() has to come between an action and
 * a look at what the server received.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "editorpayloads.hpp"
#include "editors/alertwidget.hpp"
#include "editors/propertyobjectedit.hpp"
#include "listfixture.hpp"
#include "objectfetches.hpp"
#include "lists/objectselectlistdialog.hpp"
#include "lists/tablewidget.hpp"
#include "mirror/tablemodel.hpp"
#include "modalboxes.hpp"
#include "protocol/connection.hpp"

namespace
{
using I = ItemDescription;
using S = ValueType;

// The list object offers the items the picker is tried on; its own table
// is the candidate list.
QList<ItemDescription> items()
{
  // "add" and "target" draw on the list itself, while "lost" names an id that no served object
  // has, so its fetch fails.
  return {
    I::method("add", S::Invalid, {S::Object}).attribute(AttributeName::ObjectList, S::String, "list_a"),
    I::objectProperty("target", "").attribute(AttributeName::ObjectList, S::String, "list_a"),
    I::method("lost", S::Invalid, {S::Object}).attribute(AttributeName::ObjectList, S::String, "no_such_list"),
  };
}

struct Picker
{
  // The multi flag counts only for the method; with property set it is ignored, because a
  // reference holds one object.
  Picker(ListFixture& f, bool multi, bool property = false)
  {
    if(property)
      dialog = std::make_unique<ObjectSelectListDialog>(*f.list->getObjectProperty("target"));
    else
      dialog = std::make_unique<ObjectSelectListDialog>(*f.list->getMethod("add"), multi);
    dialog->resize(360, 260);
    dialog->show();
  }
  bool loaded(int row = 0)
  {
    // The end of loading is not enough: a row's id comes with its cells, which arrive after the
    // table model.
    return waitUntil([this, row] { return !dialog->isLoading() && !dialog->tableWidget()->getRowObjectId(row).isEmpty(); });
  }
  void select(const QList<int>& rows)
  {
    // Going through the selection model bypasses the view's selection mode, so two rows can be
    // selected in a single picker too. Rows are added one at a time because their order matters to
    // okAppliesTheChoice.
    auto* selection = dialog->tableWidget()->selectionModel();
    selection->clearSelection();
    for(int row : rows)
      selection->select(dialog->tableWidget()->tableModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  QPushButton* ok() const { return dialog->buttons()->button(QDialogButtonBox::Ok); }
  std::unique_ptr<ObjectSelectListDialog> dialog;
};

QByteArray setTarget(const QString& id)
{
  return EditorPayloads::setObjectById(ListFixture::listHandle, QStringLiteral("target"), id);
}

QList<QByteArray> referenceWrites(const ListFixture& f)
{
  QList<QByteArray> result;
  // Frames are kept in the order the server received them; the list is empty when no reference was
  // written.
  for(const auto& frame : f.session.server.frames(Message::Command::SetObjectPropertyById))
    result.append(frame.payload());
  return result;
}
}

class ObjectSelectTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void init()
  {
    // Runs before every data row as well, so column widths saved by one dialog cannot change the
    // next.
    QSettings().clear();
  }

  void okFollowsTheSelection_data()
  {
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("ok");
    QTest::newRow("single, none") << false << QList<int>{} << false;
    QTest::newRow("single, one") << false << QList<int>{1} << true;
    // Two rows are one too many without multi, so OK goes back to disabled instead of picking one
    // of them.
    QTest::newRow("single, two") << false << QList<int>{1, 2} << false;
    QTest::newRow("multi, none") << true << QList<int>{} << false;
    QTest::newRow("multi, one") << true << QList<int>{0} << true;
    QTest::newRow("multi, three") << true << QList<int>{0, 1, 2} << true;
  }

  void okFollowsTheSelection()
  {
    QFETCH(bool, multi);
    QFETCH(QList<int>, rows);
    QFETCH(bool, ok);
    ListFixture f;
    QVERIFY(f.start("list.thing", items(), ListFixture::table(4)));
    Picker p(f, multi);
    // Has to be checked before loaded(), which runs the event loop and would let the replies end
    // the loading state.
    QVERIFY(!p.ok()->isEnabled());
    QVERIFY(p.dialog->spinner());
    QVERIFY(p.loaded());
    QVERIFY(!p.dialog->spinner());
    QVERIFY(!p.ok()->isEnabled());
    p.select(rows);
    QCOMPARE(p.ok()->isEnabled(), ok);
    QCOMPARE(p.dialog->windowTitle(), QStringLiteral("qtapp.object_select_list_dialog:select_object"));
  }

  void okAppliesTheChoice_data()
  {
    QTest::addColumn<bool>("multi");
    QTest::addColumn<bool>("property");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("withheld");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("method, one") << false << false << QList<int>{2} << QList<int>{} << QStringList{"obj_2"} << true;
    // Calls follow the order of selection, not of the table: selecting 3, 0, 1 sends obj_3, obj_0,
    // obj_1.
    QTest::newRow("method, three in selection order") << true << false << QList<int>{3, 0, 1} << QList<int>{} << QStringList{"obj_3", "obj_0", "obj_1"} << true;
    QTest::newRow("property") << false << true << QList<int>{1} << QList<int>{} << QStringList{"obj_1"} << true;
    // an id not loaded yet would clear the reference or add nothing
    QTest::newRow("property, row not loaded") << false << true << QList<int>{1} << QList<int>{1} << QStringList{} << false;
    QTest::newRow("method, row not loaded") << false << false << QList<int>{1} << QList<int>{1} << QStringList{} << false;
    // Row 1 has no id and is skipped; obj_2 and obj_0 still go out, and that is enough for the
    // dialog to accept.
    QTest::newRow("several, one not loaded") << true << false << QList<int>{2, 1, 0} << QList<int>{1} << QStringList{"obj_2", "obj_0"} << true;
  }

  void okAppliesTheChoice()
  {
    QFETCH(bool, multi);
    QFETCH(bool, property);
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, withheld);
    QFETCH(QStringList, sent);
    QFETCH(bool, accepted);
    ListFixture f;
    auto table = ListFixture::table(4, 3);
    // Set before start, which hands the table to the server.
    table.withheldRows = withheld;
    QVERIFY(f.start("list.thing", items(), table));
    Picker p(f, multi, property);
    // Row 3 is withheld in none of the data rows; waiting for a withheld row would only time out.
    QVERIFY(p.loaded(3));
    p.select(rows);
    // OK depends on the number of selected rows alone; a missing id is noticed only on the click.
    QVERIFY(p.ok()->isEnabled());
    p.ok()->click();
    QVERIFY(f.sync());
    // Rejected is also the result of a dialog that was never finished, so the visibility check is
    // what shows that it stayed open.
    QCOMPARE(p.dialog->result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(p.dialog->isVisible(), !accepted);
    if(property)
    {
      QList<QByteArray> expected;
      for(const QString& id : sent)
        expected.append(setTarget(id));
      QCOMPARE(referenceWrites(f), expected);
      QVERIFY(f.requests.calls().isEmpty());
      return;
    }
    // Each id is a call of its own with one argument: obj_2 and obj_0 make two calls, not one call
    // with two.
    QList<QStringList> expected;
    for(const QString& id : sent)
      expected.append({id});
    QCOMPARE(f.callArguments("add"), expected);
    for(const auto& call : f.requests.calls("add"))
    {
      // The call asks for no reply, and the object travels as its id string although the parameter
      // is declared as Object.
      QVERIFY(!call.isRequest());
      QCOMPARE(call.arguments.first().first, S::String);
    }
    QVERIFY(referenceWrites(f).isEmpty());
  }

  void doubleClickAppliesThatRowOnly()
  {
    ListFixture f;
    QVERIFY(f.start("list.thing", items(), ListFixture::table(4)));
    Picker p(f, true);
    QVERIFY(p.loaded(3));
    p.select({0, 1});
    // Emitting the signal directly leaves rows 0 and 1 selected, as no mouse press changes the
    // selection first. Only obj_3 may be sent.
    Q_EMIT p.dialog->tableWidget()->doubleClicked(p.dialog->tableWidget()->tableModel()->index(3, 1));
    QVERIFY(f.sync());
    QCOMPARE(f.callArguments("add"), QList<QStringList>{{"obj_3"}});
    QCOMPARE(p.dialog->result(), int(QDialog::Accepted));
  }

  void failedFetchShowsTheError()
  {
    ListFixture f;
    QVERIFY(f.start("list.thing", items(), ListFixture::table(2)));
    ObjectSelectListDialog dialog(*f.list->getMethod("lost"), false);
    QTRY_VERIFY(dialog.findChild<AlertWidget*>());
    QVERIFY(!dialog.isLoading());
    // Unlike after a successful load, the spinner is still there after a failure, next to the
    // alert.
    QVERIFY(dialog.spinner());
    QVERIFY(!dialog.buttons()->button(QDialogButtonBox::Ok)->isEnabled());
    QVERIFY(dialog.buttons()->button(QDialogButtonBox::Cancel)->isEnabled());

    // a candidate list without a table
    f.session.world.add({11, "list.thing", {I::property("id", S::String, "list_b")}});
    // Here the list object itself is found, and the failure comes one step later, when its table
    // is requested.
    f.session.world.add({12, "thing", {I::property("id", S::String, "holder"),
      I::objectProperty("ref", "").attribute(AttributeName::ObjectList, S::String, "list_b")}});
    ObjectPtr holder = f.session.getObject("holder");
    QVERIFY(holder);
    ObjectSelectListDialog second(*holder->getObjectProperty("ref"));
    QTRY_VERIFY(second.findChild<AlertWidget*>());
    QCOMPARE(second.findChild<AlertWidget*>()->text(), Error(4000010, {QStringLiteral("no table")}).toString());
    QVERIFY(second.findChild<AlertWidget*>() != dialog.findChild<AlertWidget*>());
  }

  //! An item that names no list: nothing to ask for, nothing to choose.
  void noListNamedAsksNothing()
  {
    ListFixture f;
    QList<ItemDescription> withUnlisted = items();
    withUnlisted.append(I::method("unlisted", S::Invalid, {S::Object}));
    QVERIFY(f.start("list.thing", withUnlisted, ListFixture::table(2)));
    ObjectSelectListDialog dialog(*f.list->getMethod("unlisted"), false);
    QVERIFY(!dialog.isLoading());
    // By now any request made by the constructor would have reached the server, so the absence
    // checks below mean something.
    QVERIFY(f.sync());
    QVERIFY(!requestedObjectIds(f.session.server).contains(QString()));
    QCOMPARE(f.session.server.count(Message::Command::GetTableModel), 0);
    QVERIFY(!dialog.buttons()->button(QDialogButtonBox::Ok)->isEnabled());
  }

  void closingBeforeTheListArrivedAppliesNothing()
  {
    ListFixture f;
    QVERIFY(f.start("list.thing", items(), ListFixture::table(2)));
    // Held only after start, which needs object replies itself. The dialog is then closed while
    // its request for the list is still open.
    f.session.server.holdReplies(Message::Command::GetObject);
    {
      Picker p(f, false, true);
      QTRY_COMPARE(f.session.server.heldCount(Message::Command::GetObject), 1);
      p.dialog->reject();
    }
    QCOMPARE(f.session.connection->pendingRequestCount(), 0);
    f.session.server.holdReplies(Message::Command::GetObject, false);
    // The late reply is let through to show that nobody acts on it: no table is requested and no
    // reference written.
    f.session.server.releaseHeld(Message::Command::GetObject);
    QVERIFY(f.sync());
    QCOMPARE(f.session.server.count(Message::Command::GetTableModel), 0);
    QVERIFY(referenceWrites(f).isEmpty());
  }

  void referenceEditorRunsThePicker()
  {
    ListFixture f;
    QVERIFY(f.start("list.thing", items(), ListFixture::table(3)));
    PropertyObjectEdit edit(*f.list->getObjectProperty("target"));
    edit.show();
    QVERIFY(edit.selectButton());
    bool picked = false;
    // answers the modal picker once its candidates are there
    ModalCloser<ObjectSelectListDialog> answer(
      [&picked](ObjectSelectListDialog& dialog)
      {
        // On a timeout the dialog is rejected, so the click below returns and the test fails on
        // picked instead of hanging in the modal loop.
        if(!waitUntil([&] { return !dialog.tableWidget()->getRowObjectId(2).isEmpty(); }))
          return dialog.reject();
        picked = true;
        dialog.tableWidget()->selectRow(2);
        dialog.buttons()->button(QDialogButtonBox::Ok)->click();
      });
    // Blocks until the picker closes, which is why the closer is set up first and picked can be
    // checked right after.
    edit.selectButton()->click();
    QVERIFY(picked);
    QVERIFY(f.sync());
    QCOMPARE(referenceWrites(f), QList<QByteArray>{setTarget("obj_2")});
    QVERIFY(!edit.findChild<ObjectSelectListDialog*>());
  }

  void picture()
  {
    EnglishTexts texts;
    ListFixture f;
    auto table = ListFixture::table(5);
    table.headers = {"Id", "Name"};
    QVERIFY(f.start("list.thing", items(), table));
    Picker p(f, false);
    QVERIFY(p.loaded(4));
    p.select({1});
    // The image is not compared with anything; the test fails only if the rows do not load or the
    // file cannot be saved.
    QVERIFY(p.dialog->grab().save(ListFixture::outputPath("object-picker.png")));
  }
};

QTEST_MAIN(ObjectSelectTest)
#include "tst_objectselect.moc"
