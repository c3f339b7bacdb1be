/*
 * Drives the label, object edit and combo box for object references through user input and server
 * pushes, then checks what they show and which frames the test server recorded. init() gives a
 * test its own server world, a table for one list and an object whose items stand for one
 * situation apiece, such as an empty reference or an unknown list. Tests that need control over
 * timing hold replies back and release them later. Checks that something did not happen come after
 * sync(), which lets outstanding traffic settle first. referenceWrites() and setById() form the
 * shared check that only a user's choice is written.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <limits>

#include "editorfixture.hpp"
#include "objectfetches.hpp"
#include "editorpayloads.hpp"
#include "editors/objectnamelabel.hpp"
#include "editors/objectpropertycombobox.hpp"
#include "editors/propertyobjectedit.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/tablemodel.hpp"
#include "modeltester.hpp"
#include "modalboxes.hpp"
#include "tableserving.hpp"

namespace
{
using I = ItemDescription;

// Handle of the list object "list_a", shared by addWorld() and by the table that init() registers,
// so both must use this constant.
constexpr uint32_t listHandle = 20;

// One item per situation: "target" resolves and names a list, "plain" is read-only without a list,
// "none" holds an empty id, "ghost" an id that addWorld() does not add. "badlist" names a list
// that does not exist, "notable" one that exists but has no table, and "interface" is read-only
// with a list. The data tables pick items by these names, so changing a flag or attribute here
// changes what several rows expect.
QList<ItemDescription> items()
{
  return {
    I::objectProperty("target", "obj_a").attribute(AttributeName::ObjectList, ValueType::String, "list_a"),
    I::objectProperty("plain", "obj_b", PropertyFlags::AccessRead),
    I::objectProperty("none", "").attribute(AttributeName::ObjectList, ValueType::String, "list_a"),
    I::objectProperty("ghost", "no_such_object"),
    I::objectProperty("badlist", "obj_a").attribute(AttributeName::ObjectList, ValueType::String, "no_such_list"),
    I::objectProperty("notable", "obj_a").attribute(AttributeName::ObjectList, ValueType::String, "list_b"),
    I::objectProperty("interface", "obj_c", PropertyFlags::AccessRead).attribute(AttributeName::ObjectList, ValueType::String, "list_a"),
  };
}

// The objects behind the ids in items(). The handles matter too, since tests push changes to 10,
// 11 and 12 directly. obj_b has no "name" property, which is what makes the label fall back to its
// id.
void addWorld(TestWorld& world)
{
  using S = ValueType;
  world.add({10, "thing", {I::property("id", S::String, "obj_a"), I::property("name", S::String, "Alpha")}});
  world.add({11, "thing", {I::property("id", S::String, "obj_b")}});
  world.add({12, "thing", {I::property("id", S::String, "obj_c"), I::property("name", S::String, "Gamma")}});
  world.add({listHandle, "list.thing", {I::property("id", S::String, "list_a")}});
  world.add({21, "list.thing", {I::property("id", S::String, "list_b")}});
}

// Each row is an id followed by the text to show. The combo box puts an empty entry in front, so
// obj_a is entry 1, obj_b entry 2 and obj_c entry 3; the expected indexes below rest on this
// order. Handle 300 reappears in the expected region frame.
TableServing::Table candidates()
{
  TableServing::Table table;
  table.handle = 300;
  table.rows = {{"obj_a", "Alpha"}, {"obj_b", "obj_b"}, {"obj_c", "Gamma"}};
  return table;
}

// The name must be one from items(); the assertion checks this in debug builds only. The property
// stays owned by the fixture's object.
ObjectProperty& reference(EditorFixture& f, const QString& name)
{
  auto* p = f.object->getObjectProperty(name);
  Q_ASSERT(p);
  return *p;
}

// Texts in row order with the leading empty entry included, so one comparison covers count, order
// and content.
QStringList entries(const QComboBox& box)
{
  QStringList result;
  for(int i = 0; i < box.count(); ++i)
    result.append(box.itemText(i));
  return result;
}

// Reference writes in the order the server recorded them. Only events yield their payload; a frame
// of another type becomes the word "request", so a write sent the wrong way fails the comparison
// with setById() instead of passing on equal content.
QList<QByteArray> referenceWrites(EditorFixture& f)
{
  QList<QByteArray> result;
  for(const auto& frame : f.session.server.frames(Message::Command::SetObjectPropertyById))
    result.append(frame.type == Message::Type::Event ? frame.payload() : QByteArray("request"));
  return result;
}

// The payload expected when the named item is set to the given id. An empty id is the form a
// cleared reference takes.
QByteArray setById(const QString& name, const QString& id)
{
  return EditorPayloads::setObjectById(EditorFixture::objectHandle, name, id);
}
}

// The three reference editors against the test double: fetches and their
// cancelling, what they show, the reference writes of each user action, and
// that echoes and table resets write nothing.
class ReferenceEditorsTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<EditorFixture> f;
  // Built on the server inside f, so it is created after f and reset before it.
  std::unique_ptr<TableServing> tables;

  //! A combo box whose candidates have arrived.
  std::unique_ptr<ObjectPropertyComboBox> loadedComboBox(const QString& name)
  {
    auto box = std::make_unique<ObjectPropertyComboBox>(reference(*f, name));
    // Four entries are the empty one plus three table rows. The count alone is not enough, because
    // a row can exist before its text has arrived, so the last text is awaited too. On a timeout
    // the result is null, and callers must check it.
    if(!waitUntil([&] { return box->candidates() && box->count() == 4 && !box->itemText(3).isEmpty(); }))
      return {};
    // The combo box's own model and the table beneath it are both watched from here on, so later
    // resets and updates in a test are covered as well.
    attachModelTester(box->candidates());
    attachModelTester(box->candidates()->table().get());
    return box;
  }

private Q_SLOTS:
  // Objects and the table are in place before start(), so the first fetch of an editor can already
  // be answered. Only list_a gets a table, which leaves list_b as the list without one.
  void init()
  {
    f = std::make_unique<EditorFixture>();
    addWorld(f->session.world);
    tables = std::make_unique<TableServing>(f->session.server);
    tables->add(listHandle, candidates());
    QVERIFY(f->start(items()));
  }

  void cleanup()
  {
    tables.reset();
    f.reset();
    // The two hooks are static and outlive a test, while the functions set by the tests capture
    // local variables by reference. Clearing them keeps a later click from calling into a finished
    // test.
    PropertyObjectEdit::setOpenObject({});
    PropertyObjectEdit::setSelectObject({});
  }

  // The handle and nameProperty columns say where the server change is pushed. For obj_b that is
  // the id, because the label shows the id when there is no name.
  void labelShowsAndFollowsName_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint32_t>("handle");
    QTest::addColumn<QString>("nameProperty");
    QTest::addColumn<QString>("shown");
    QTest::newRow("name") << "target" << uint32_t(10) << "name" << "Alpha";
    QTest::newRow("id without name") << "plain" << uint32_t(11) << "id" << "obj_b";
  }

  void labelShowsAndFollowsName()
  {
    QFETCH(QString, name);
    QFETCH(uint32_t, handle);
    QFETCH(QString, nameProperty);
    QFETCH(QString, shown);

    ObjectNameLabel label(reference(*f, name));
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QTRY_COMPARE(label.text(), shown);
    // server text is shown as it is, never as markup
    QVERIFY(f->session.server.pushChange(handle, nameProperty, "<b>Renamed</b>"));
    QTRY_COMPARE(label.text(), "<b>Renamed</b>");
    QVERIFY(f->sync());
    QCOMPARE(f->session.connection->pendingRequestCount(), 0);
  }

  void labelOfNoOrUnknownObjectStaysEmpty()
  {
    ObjectNameLabel none(reference(*f, "none"));
    ObjectNameLabel ghost(reference(*f, "ghost"));
    QVERIFY(f->sync());
    // An empty text is also what a label starts with, so it proves something only once the answer
    // about the unknown object has been handled.
    QTRY_COMPARE(f->session.connection->pendingRequestCount(), 0);
    QCOMPARE(none.text(), QString());
    QCOMPARE(ghost.text(), QString());
    // only the unknown object was asked for
    QCOMPARE(f->session.count(Message::Command::GetObjectPropertyObject), 1);
  }

  void labelRestartsOnReferenceChange()
  {
    // Mirrors the client already holds: a reply it drops then carries no
    // object block that the test double would count as received.
    const ObjectPtr alpha = f->session.getObject("obj_a");
    const ObjectPtr gamma = f->session.getObject("obj_c");
    f->session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    ObjectNameLabel label(reference(*f, "target"));
    // The first fetch has to reach the server before the reference changes; otherwise there might
    // be no fetch to drop.
    QVERIFY(f->session.server.waitForFrame(Message::Command::GetObjectPropertyObject));

    // the first fetch is dropped, the second one shows the new name
    QVERIFY(f->pushValue("target", "obj_c"));
    QTRY_COMPARE(f->session.server.heldCount(Message::Command::GetObjectPropertyObject), 2);
    // Two replies are held but the client waits for one: the label gave up the request for obj_a
    // when it started the one for obj_c. Releasing both must therefore end at "Gamma".
    QCOMPARE(f->session.connection->pendingRequestCount(), 1);
    f->session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    QTRY_COMPARE(label.text(), "Gamma");

    QVERIFY(f->session.server.pushChange(12, "name", "Gamma 2"));
    QTRY_COMPARE(label.text(), "Gamma 2");

    // a cleared reference empties the label at once, and the object it
    // showed no longer reaches it
    QVERIFY(f->pushValue("target", ""));
    // Compared without waiting, since the text must be gone as soon as the new reference has
    // arrived, with no fetch in between.
    QCOMPARE(label.text(), QString());
    QVERIFY(f->session.server.pushChange(12, "name", "Gamma 3"));
    // The pushed name needs time to arrive; without this step the empty text would say nothing
    // about the dropped connection to obj_c.
    QVERIFY(f->sync());
    QCOMPARE(label.text(), QString());
    QCOMPARE(referenceWrites(*f), QList<QByteArray>{});
  }

  void editorsCancelPendingFetchWhenDestroyed_data()
  {
    QTest::addColumn<int>("kind");
    QTest::newRow("label") << 0;
    QTest::newRow("object edit") << 1;
    QTest::newRow("combo box") << 2;
  }

  void editorsCancelPendingFetchWhenDestroyed()
  {
    QFETCH(int, kind);

    // The combo box starts by fetching its list object with GetObject, while the label and the
    // object edit fetch the referenced object through the property.
    const auto command = kind == 2 ? Message::Command::GetObject : Message::Command::GetObjectPropertyObject;
    f->session.server.holdReplies(command);
    std::unique_ptr<QWidget> editor;
    if(kind == 0)
      editor = std::make_unique<ObjectNameLabel>(reference(*f, "target"));
    else if(kind == 1)
    {
      auto* edit = new PropertyObjectEdit(reference(*f, "target"));
      editor.reset(edit);
      // Unlike the other two, the object edit fetches only when its open button is clicked.
      edit->openButton()->click();
    }
    else
      editor = std::make_unique<ObjectPropertyComboBox>(reference(*f, "target"));
    QVERIFY(f->session.server.waitForFrame(command));
    QCOMPARE(f->session.connection->pendingRequestCount(), 1);

    editor.reset();
    // Destruction itself must withdraw the request, so the count is checked before any reply is
    // let go.
    QCOMPARE(f->session.connection->pendingRequestCount(), 0);
    f->session.server.holdReplies(command, false);
    // The reply now arrives after its editor is gone. The sync() that follows shows that the
    // client copes with it and the connection still works.
    f->session.server.releaseHeld(command);
    QVERIFY(f->sync());
  }

  // The select button exists only for an editable item that names a list. The open button depends
  // on the id alone: "none" has a select button but nothing to open, while "ghost" can be clicked
  // although its object cannot be found, which shows only when it is fetched.
  void objectEditParts_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("selectButton");
    QTest::addColumn<bool>("openEnabled");
    QTest::newRow("editable with list") << "target" << true << true;
    QTest::newRow("read-only") << "plain" << false << true;
    QTest::newRow("read-only with list") << "interface" << false << true;
    QTest::newRow("empty") << "none" << true << false;
    QTest::newRow("editable without list") << "ghost" << false << true;
  }

  void objectEditParts()
  {
    QFETCH(QString, name);
    QFETCH(bool, selectButton);
    QFETCH(bool, openEnabled);

    PropertyObjectEdit edit(reference(*f, name));
    QCOMPARE(edit.idField()->text(), reference(*f, name).objectId());
    // Read-only holds for editable items too; the id changes through the picker, not by typing.
    QVERIFY(edit.idField()->isReadOnly());
    QCOMPARE(edit.selectButton() != nullptr, selectButton);
    if(selectButton)
      QCOMPARE(edit.selectButton()->text(), "...");
    QCOMPARE(edit.openButton()->isEnabled(), openEnabled);
    QVERIFY(!edit.openButton()->icon().isNull());
  }

  void objectEditOpensReferencedObject()
  {
    // held by the client already, as in labelRestartsOnReferenceChange
    const ObjectPtr held = f->session.getObject("obj_b");
    QList<ObjectPtr> opened;
    PropertyObjectEdit::setOpenObject([&opened](const ObjectPtr& object) { opened.append(object); });
    f->session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    PropertyObjectEdit edit(reference(*f, "plain"));
    // a second click while fetching replaces the first request
    edit.openButton()->click();
    edit.openButton()->click();
    // Both requests reached the server, yet only the second is still pending at the client. If the
    // first were kept, releasing the replies would open the object twice.
    QTRY_COMPARE(f->session.server.heldCount(Message::Command::GetObjectPropertyObject), 2);
    QCOMPARE(f->session.connection->pendingRequestCount(), 1);
    f->session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    QTRY_COMPARE(opened.size(), 1);
    // The object handed over is the very mirror the client already held, not a second one for the
    // same id.
    QCOMPARE(opened[0], held);
    QVERIFY(f->sync());
    // Checked again after sync(), because a late second opening would not show in the first
    // comparison.
    QCOMPARE(opened.size(), 1);

    // an unresolvable reference opens nothing
    PropertyObjectEdit ghost(reference(*f, "ghost"));
    // Replies flow again, so the failed lookup of the unknown object comes back without a release.
    f->session.server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    ghost.openButton()->click();
    QVERIFY(f->sync());
    QTRY_COMPARE(f->session.connection->pendingRequestCount(), 0);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(referenceWrites(*f), QList<QByteArray>{});
  }

  void objectEditRunsPicker()
  {
    ObjectProperty* picked = nullptr;
    QWidget* pickerParent = nullptr;
    PropertyObjectEdit edit(reference(*f, "target"));
    // The hook receives the property and the edit as parent for a dialog. It does the writing
    // itself, so the single write expected below comes from setByObjectId() and not from the edit.
    PropertyObjectEdit::setSelectObject(
      [&](ObjectProperty& property, QWidget* parent)
      {
        picked = &property;
        pickerParent = parent;
        property.setByObjectId(QStringLiteral("obj_c"));
      });
    edit.selectButton()->click();
    QCOMPARE(picked, &reference(*f, "target"));
    QCOMPARE(pickerParent, &edit);
    // the field follows the echo of what the picker set
    QTRY_COMPARE(edit.idField()->text(), "obj_c");
    QCOMPARE(referenceWrites(*f), QList<QByteArray>{setById("target", "obj_c")});
    // the default is the object picker; cancelled, it sets nothing
    PropertyObjectEdit::setSelectObject({});
    // Must exist before the click: the click returns only when the modal dialog has been closed,
    // and closed() is read straight afterwards.
    ModalCloser<QDialog> cancel;
    edit.selectButton()->click();
    QVERIFY(cancel.closed() > 0);
    QVERIFY(f->sync());
    QCOMPARE(referenceWrites(*f).size(), 1);
  }

  void objectEditFollowsReferenceAndAttributes()
  {
    // Created with new because show() takes the widget over. It has to be shown here, since
    // isVisible() is false for a child of a hidden window.
    auto* edit = new PropertyObjectEdit(reference(*f, "target"));
    QVERIFY(f->show(edit));
    QVERIFY(f->pushValue("target", ""));
    QCOMPARE(edit->idField()->text(), QString());
    QVERIFY(!edit->openButton()->isEnabled());
    QVERIFY(f->pushValue("target", "obj_b"));
    QCOMPARE(edit->idField()->text(), "obj_b");
    QVERIFY(edit->openButton()->isEnabled());

    // pushAttribute() does not wait for the change to arrive, so the spy does, for up to five
    // seconds each time.
    QSignalSpy attributes(&reference(*f, "target"), &InterfaceItem::attributeChanged);
    f->pushAttribute("target", AttributeName::Enabled, ValueType::Boolean, false);
    QVERIFY(attributes.wait(5000));
    QVERIFY(!edit->idField()->isEnabled());
    QVERIFY(!edit->selectButton()->isEnabled());
    // Disabling the item locks the field and the select button, but the referenced object can
    // still be opened. Hiding the item below follows the same split and leaves the edit itself
    // visible.
    QVERIFY(edit->openButton()->isEnabled());
    f->pushAttribute("target", AttributeName::Visible, ValueType::Boolean, false);
    QVERIFY(attributes.wait(5000));
    QVERIFY(!edit->idField()->isVisible());
    QVERIFY(!edit->selectButton()->isVisible());
    QVERIFY(edit->openButton()->isVisible());
    QVERIFY(edit->isVisible());
    QVERIFY(f->sync());
    QCOMPARE(referenceWrites(*f), QList<QByteArray>{});
  }

  void comboBoxLoadsCandidatesWithoutWriting()
  {
    auto box = loadedComboBox("interface");
    QVERIFY(box);
    QCOMPARE(entries(*box), (QStringList{"", "Alpha", "obj_b", "Gamma"}));
    // the third table row, after the empty entry
    QCOMPARE(box->currentIndex(), 3);
    // the list object by the item's attribute, its table, every row of two columns
    const auto gets = f->session.server.frames(Message::Command::GetObject);
    QVERIFY(std::any_of(gets.begin(), gets.end(), [](const TestServer::Frame& frame) { return frame.message()->read<QByteArray>() == "list_a"; }));
    const auto regions = f->session.server.frames(Message::Command::TableModelSetRegion);
    // A single region is asked for, not one per row or a second one after the table has loaded.
    QCOMPARE(regions.size(), 1);
    Message expected(Message::Command::TableModelSetRegion, Message::Type::Event, 0);
    // The fields are the table handle 300, the columns 0 to 1 and the rows 0 to the largest signed
    // 32-bit number, so the request need not know the row count.
    expected.write<uint32_t>(300);
    expected.write<uint32_t>(0);
    expected.write<uint32_t>(1);
    expected.write<uint32_t>(0);
    expected.write<uint32_t>(static_cast<uint32_t>(std::numeric_limits<int32_t>::max()));
    QCOMPARE(regions[0].payload(), EditorPayloads::payloadOf(expected));
    QVERIFY(f->sync());
    QCOMPARE(referenceWrites(*f), QList<QByteArray>{});
  }

  // The expected index follows from the start entry and one key press: "target" starts at 1, so
  // Down gives 2 and Up gives 0, the empty entry. "interface" starts at 3 and goes up to 2; "none"
  // starts at 0 and goes down to 1.
  void comboBoxChoiceWritesReference_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("index");
    QTest::newRow("next object") << "target" << int(Qt::Key_Down) << "obj_b" << 2;
    QTest::newRow("empty entry clears") << "target" << int(Qt::Key_Up) << "" << 0;
    QTest::newRow("read-only reference still writes") << "interface" << int(Qt::Key_Up) << "obj_b" << 2;
    QTest::newRow("from no object") << "none" << int(Qt::Key_Down) << "obj_a" << 1;
  }

  void comboBoxChoiceWritesReference()
  {
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(QString, id);
    QFETCH(int, index);

    auto box = loadedComboBox(name);
    QVERIFY(box);
    // The unique pointer gives the box up because show() takes it over; keeping both owners would
    // delete it twice.
    ObjectPropertyComboBox* widget = box.release();
    QVERIFY(f->show(widget));
    QVERIFY(f->focus(widget));
    QTest::keyClick(widget, static_cast<Qt::Key>(key));
    QVERIFY(f->sync());
    QCOMPARE(referenceWrites(*f), QList<QByteArray>{setById(name, id)});
    // the echo selects the written row again and writes nothing
    QTRY_COMPARE(reference(*f, name).objectId(), id);
    QCOMPARE(widget->currentIndex(), index);
    QVERIFY(f->sync());
    QCOMPARE(referenceWrites(*f).size(), 1);
  }

  void comboBoxFollowsReferenceAndTableResets()
  {
    auto box = loadedComboBox("target");
    QVERIFY(box);
    QCOMPARE(box->currentIndex(), 1);

    QVERIFY(f->pushValue("target", "obj_c"));
    QCOMPARE(box->currentIndex(), 3);
    QVERIFY(f->pushValue("target", "no_such_row"));
    // An id without a row selects nothing. Entry 0 would be wrong here, since it stands for a
    // reference that is empty.
    QCOMPARE(box->currentIndex(), -1);
    QVERIFY(f->pushValue("target", "obj_c"));

    // a new row in front: the chosen object moves down with its row
    TableServing::Table& table = *tables->table(listHandle);
    table.rows.prepend({"obj_n", "New"});
    tables->pushRows(table);
    QTRY_COMPARE(entries(*box), (QStringList{"", "New", "Alpha", "obj_b", "Gamma"}));
    // Gamma moves from entry 3 to 4. A box that kept its old index would now show obj_b at 3, and
    // one that took the move for a choice would write it.
    QCOMPARE(box->currentIndex(), 4);
    QVERIFY(f->sync());
    QCOMPARE(referenceWrites(*f), QList<QByteArray>{});
  }

  void comboBoxNeverClearsForUnloadedRow()
  {
    TableServing::Table& table = *tables->table(listHandle);
    // Row 1 of the table is obj_b, which is entry 2 of the box. The row counts, so the box has
    // four entries, but its texts are held back.
    table.withheldRows = {1};
    auto* box = new ObjectPropertyComboBox(reference(*f, "target"));
    QVERIFY(waitUntil([&] { return box->count() == 4 && box->itemText(3) == "Gamma"; }));
    attachModelTester(box->candidates());
    attachModelTester(box->candidates()->table().get());
    QCOMPARE(box->itemText(2), QString());
    QCOMPARE(box->currentIndex(), 1);
    QVERIFY(f->show(box));
    QVERIFY(f->focus(box));

    // the row of obj_b has not arrived: choosing it names no object
    QTest::keyClick(box, Qt::Key_Down);
    // The selection ends on obj_a again. Taking the missing id for an empty one would write a
    // cleared reference, which the check for no writes rules out.
    QCOMPARE(box->currentIndex(), 1);
    QVERIFY(f->sync());
    QCOMPARE(referenceWrites(*f), QList<QByteArray>{});

    // once it is there it can be chosen
    table.withheldRows.clear();
    tables->pushRegion(table);
    QTRY_COMPARE(box->itemText(2), "obj_b");
    QTest::keyClick(box, Qt::Key_Down);
    QVERIFY(f->sync());
    QCOMPARE(referenceWrites(*f), QList<QByteArray>{setById("target", "obj_b")});
  }

  //! A list named later by the attribute brings the candidates then.
  void comboBoxFetchesOnceItsListIsNamed()
  {
    auto* box = new ObjectPropertyComboBox(reference(*f, "ghost"));
    QVERIFY(f->show(box));
    QVERIFY(f->sync());
    // Without a list name there is no candidate model at all, rather than an empty one.
    QCOMPARE(box->candidates(), nullptr);
    f->pushAttribute("ghost", AttributeName::ObjectList, ValueType::String, "list_a");
    QTRY_VERIFY(box->candidates() && box->count() == 4 && box->itemText(3) == "Gamma");
    QVERIFY(!requestedObjectIds(f->session.server).contains(QString()));
    QVERIFY(f->sync());
    QCOMPARE(referenceWrites(*f), QList<QByteArray>{});
  }

  // The counts show how far loading gets: "badlist" fails at the list object, "notable" finds the
  // object and asks once for its table, and "ghost" has no list to ask for.
  void comboBoxWithoutCandidatesStaysEmpty_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tableRequests");
    QTest::newRow("unknown list object") << "badlist" << 0;
    QTest::newRow("list without table") << "notable" << 1;
    QTest::newRow("no list named") << "ghost" << 0;
  }

  void comboBoxWithoutCandidatesStaysEmpty()
  {
    QFETCH(QString, name);
    QFETCH(int, tableRequests);

    auto* box = new ObjectPropertyComboBox(reference(*f, name));
    QVERIFY(f->show(box));
    QTRY_COMPARE(f->session.connection->pendingRequestCount(), 0);
    QVERIFY(f->sync());
    QCOMPARE(f->session.count(Message::Command::GetTableModel), tableRequests);
    QCOMPARE(box->count(), 0);
    QCOMPARE(box->candidates(), nullptr);
    // an item naming no list asks for no object
    QVERIFY(!requestedObjectIds(f->session.server).contains(QString()));
    QVERIFY(f->focus(box));
    // With no entries the key has nothing to choose, and the reference must survive it unchanged.
    QTest::keyClick(box, Qt::Key_Down);
    QVERIFY(f->sync());
    QCOMPARE(referenceWrites(*f), QList<QByteArray>{});
  }
};

// Creates the application object and runs the private slots as tests. The generated moc source is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ReferenceEditorsTest)
#include "tst_referenceeditors.moc"
