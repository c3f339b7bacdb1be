/*
 * Checks which pages, tabs and rows the generic object editor builds from an object's items, how
 * it names itself and how it fetches an object it was not given. One session serves the whole
 * class: most tests add an object to its world through serve(), build an ObjectEditWidget on the
 * result and read the form back with rowNames(), field() and editorClass(). As the world is
 * shared, each object needs an id of its own. Two fetching tests hold back the server's replies to
 * see the waiting state, and the one by id runs a second server behind a main window.
 */
#include <QFormLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "connectwindow.hpp"
#include "langfile.hpp"
#include "editors/decoderfunctionswidget.hpp"
#include "editors/decoderwidget.hpp"
#include "editors/interfaceitemnamelabel.hpp"
#include "editors/methodpushbutton.hpp"
#include "editors/objectpropertycombobox.hpp"
#include "editors/objecteditwidget.hpp"
#include "editors/propertycheckbox.hpp"
#include "editors/propertycombobox.hpp"
#include "editors/propertydirectioncontrol.hpp"
#include "editors/propertyobjectedit.hpp"
#include "editors/propertydoublespinbox.hpp"
#include "editors/propertylineedit.hpp"
#include "editors/propertyspinbox.hpp"
#include "editors/propertytextedit.hpp"
#include "editors/propertyvaluelabel.hpp"
#include "editors/unitpropertycombobox.hpp"
#include "editors/unitpropertyedit.hpp"
#include "editors/waitingspinnerwidget.hpp"
#include "foundation/locale.hpp"
#include "shell/connectdialog.hpp"
#include "shell/mainwindow.hpp"
#include "shell/startup.hpp"
#include "testsession.hpp"

Q_DECLARE_METATYPE(ItemDescription)

namespace
{
using I = ItemDescription;

// Also the prefix of the language keys in initTestCase(): an item named first is looked up as
// edit_test:first.
const QString classId = QStringLiteral("edit_test");

I category(I item, const char* key)
{
  // The item is taken by value and returned, so calls can be nested inside an item list. The key
  // is stored untranslated; the editor looks up the tab text.
  item.attribute(AttributeName::Category, ValueType::String, QString::fromLatin1(key));
  return item;
}

I hidden(I item)
{
  // False keeps the item out of the editor altogether, rows and pages alike, as
  // hiddenItemsAreSkipped() checks.
  item.attribute(AttributeName::ObjectEditor, ValueType::Boolean, false);
  return item;
}

//! The id property every test object starts with, kept out of the form.
I hiddenId(const QString& id)
{
  // The id must still be served, since getObject() finds the object by it, but hiding it makes row
  // 0 the first item a test is about.
  return hidden(I::property("id", ValueType::String, id));
}

QTabWidget* tabs(const QWidget& editor)
{
  // Direct children only, so the tabs of a nested editor are not taken for this editor's own. Null
  // means that the editor shows a single page or none.
  return editor.findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

QStringList tabTexts(const QTabWidget* tabWidget)
{
  QStringList texts;
  for(int i = 0; i < tabWidget->count(); ++i)
    texts.append(tabWidget->tabText(i));
  return texts;
}

//! The item names of a form's rows, read from their name labels' items.
QStringList rowNames(const QFormLayout* form)
{
  QStringList names;
  for(int row = 0; row < form->rowCount(); ++row)
  {
    auto* label = qobject_cast<InterfaceItemNameLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
    // The label carries the translated name, so the expected lists say First and not first. A row
    // whose label is of another class shows as "?" and fails the comparison.
    names.append(label ? label->label()->text() : QStringLiteral("?"));
  }
  return names;
}

QWidget* field(const QFormLayout* form, int row)
{
  QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
  return item ? item->widget() : nullptr;
}

QString editorClass(QWidget* widget)
{
  // Classes are told apart by cast, since className() gives the nearest base for a class that
  // lacks its own Q_OBJECT. The first match wins, so a class derived from another in this list has
  // to be tested before its base.
  if(!widget)
    return QStringLiteral("none");
  if(dynamic_cast<PropertyValueLabel*>(widget))
    return QStringLiteral("PropertyValueLabel");
  if(dynamic_cast<PropertyCheckBox*>(widget))
    return QStringLiteral("PropertyCheckBox");
  if(dynamic_cast<PropertySpinBox*>(widget))
    return QStringLiteral("PropertySpinBox");
  if(dynamic_cast<PropertyDoubleSpinBox*>(widget))
    return QStringLiteral("PropertyDoubleSpinBox");
  if(dynamic_cast<PropertyLineEdit*>(widget))
    return QStringLiteral("PropertyLineEdit");
  if(dynamic_cast<MethodPushButton*>(widget))
    return QStringLiteral("MethodPushButton");
  if(dynamic_cast<PropertyComboBox*>(widget))
    return QStringLiteral("PropertyComboBox");
  if(dynamic_cast<PropertyDirectionControl*>(widget))
    return QStringLiteral("PropertyDirectionControl");
  if(dynamic_cast<ObjectPropertyComboBox*>(widget))
    return QStringLiteral("ObjectPropertyComboBox");
  if(dynamic_cast<PropertyObjectEdit*>(widget))
    return QStringLiteral("PropertyObjectEdit");
  if(dynamic_cast<UnitPropertyComboBox*>(widget))
    return QStringLiteral("UnitPropertyComboBox");
  if(dynamic_cast<UnitPropertyEdit*>(widget))
    return QStringLiteral("UnitPropertyEdit");
  return QString::fromLatin1(widget->metaObject()->className());
}

}

// The generic object editor over objects served by the test double: pages,
// tabs, the rule table of its rows, its title and fetching.
class ObjectEditTest : public QObject
{
  Q_OBJECT

  QTemporaryDir m_dir;
  std::unique_ptr<TestSession> m_session;
  // Starts above handles 1 and 2, which initTestCase() gives out. After serve() the newest
  // object's handle is m_nextHandle - 1, which windowTitle() relies on.
  uint32_t m_nextHandle = 100;

  //! Serves an object of the items and fetches it.
  ObjectPtr serve(const QString& id, const QList<ItemDescription>& items, const QString& objectClass = classId)
  {
    // Objects are added while the server is already running. The fetch goes by the value of the id
    // property, so the id argument must equal the one among the items; otherwise the object is not
    // found.
    ObjectDescription description(m_nextHandle++, objectClass, {});
    for(const auto& item : items)
      description.add(item);
    m_session->world.add(description);
    return m_session->getObject(id);
  }

private Q_SLOTS:
  void initTestCase()
  {
    Startup::setApplicationIdentity();
    ConnectDialog::setBroadcastAddressProvider([]() { return QList<QHostAddress>(); });

    const QString path = m_dir.filePath(QStringLiteral("test.lang"));
    // The key category:unknown is left out, and untranslatedCategoryShowsItsKey() depends on that.
    QVERIFY(LangFile::write(path,
      LangFile::bytes({
        {"category:general", "General"},
        {"category:a", "Alpha"},
        {"category:b", "Beta"},
        {"edit_test:notes", "Notes"},
        {"edit_test:code", "Code"},
        {"edit_test:clock", "Clock"},
        {"edit_test:decoder", "Decoder"},
        {"decoder:functions", "Functions"},
        {"edit_test:count", "Count"},
        {"edit_test:first", "First"},
        {"edit_test:second", "Second"},
        {"edit_test:third", "Third"},
      })));
    Locale::instance = std::make_unique<Locale>(path.toStdString());

    m_session = std::make_unique<TestSession>();
    m_session->world.rootHandle = 1;
    m_session->world.add({1, "root", {I::objectProperty("world", QString())}});
    // The object that the sub-object and reference tests point at. Its id is not hidden, so its
    // form has four rows, and its name replaces the title of an editor that has fetched it.
    m_session->world.add(ObjectDescription(2, "clock",
      {
        I::property("id", ValueType::String, "sub_clock"),
        I::property("name", ValueType::String, "Clock object"),
        I::property("running", ValueType::Boolean, true),
        I::property("speed", ValueType::Integer, 1),
      }));
    QVERIFY(m_session->start());
  }

  void cleanupTestCase()
  {
    m_session.reset();
    Locale::instance.reset();
  }

  // No item has a category, so they all share one page. A single category page is the editor's own
  // form and needs no tab widget.
  void oneCategoryNoTabs()
  {
    ObjectPtr object = serve("single",
      {hiddenId("single"), I::property("first", ValueType::Integer, 1), I::property("second", ValueType::Boolean, true),
        I::method("third", ValueType::Invalid)});
    QVERIFY(object);
    ObjectEditWidget editor(object);

    QVERIFY(!tabs(editor));
    auto* form = qobject_cast<QFormLayout*>(editor.layout());
    QVERIFY(form);
    QCOMPARE(rowNames(form), (QStringList{"First", "Second", "Third"}));
    // the rows stand on the editor itself
    QCOMPARE(field(form, 0)->parentWidget(), &editor);
  }

  // Tabs come in the order their categories first appear, and rows in item order: first opens
  // Alpha, second opens Beta, and third joins Alpha behind first.
  void categoryPagesInOrder()
  {
    ObjectPtr object = serve("abc",
      {hiddenId("abc"), category(I::property("first", ValueType::Integer, 1), "category:a"),
        category(I::property("second", ValueType::Integer, 2), "category:b"),
        category(I::property("third", ValueType::Integer, 3), "category:a")});
    QVERIFY(object);
    ObjectEditWidget editor(object);

    QTabWidget* tabWidget = tabs(editor);
    QVERIFY(tabWidget);
    QCOMPARE(tabTexts(tabWidget), (QStringList{"Alpha", "Beta"}));
    QCOMPARE(rowNames(qobject_cast<QFormLayout*>(tabWidget->widget(0)->layout())), (QStringList{"First", "Third"}));
    QCOMPARE(rowNames(qobject_cast<QFormLayout*>(tabWidget->widget(1)->layout())), (QStringList{"Second"}));
    QCOMPARE(editor.layout()->contentsMargins(), QMargins());
  }

  // An item without a category lands under General, which comes second here because its item does.
  void untranslatedCategoryShowsItsKey()
  {
    ObjectPtr object = serve("raw_category",
      {hiddenId("raw_category"), category(I::property("first", ValueType::Integer, 1), "category:unknown"),
        I::property("second", ValueType::Integer, 1)});
    ObjectEditWidget editor(object);
    QCOMPARE(tabTexts(tabs(editor)), (QStringList{"category:unknown", "General"}));
  }

  void textPages_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("textFirst");
    QTest::addColumn<QStringList>("tabs");

    QTest::newRow("notes after rows") << "notes" << false << QStringList{"General", "Notes"};
    QTest::newRow("notes before rows") << "notes" << true << QStringList{"Notes", "General"};
    QTest::newRow("code") << "code" << false << QStringList{"General", "Code"};
  }

  void textPages()
  {
    QFETCH(QString, name);
    QFETCH(bool, textFirst);

    // The flag is part of the id because both notes rows run in the same world, as text_notes_0
    // and text_notes_1.
    const QString id = QStringLiteral("text_%1_%2").arg(name).arg(textFirst);
    QList<I> items{hiddenId(id), I::property("first", ValueType::Integer, 1)};
    // The list holds the id and first, so index 1 puts the text before first and index 2 appends
    // it.
    items.insert(textFirst ? 1 : 2, I::property(name, ValueType::String, "some text"));
    ObjectPtr object = serve(id, items);
    ObjectEditWidget editor(object);

    QTabWidget* tabWidget = tabs(editor);
    QVERIFY(tabWidget);
    QTEST(tabTexts(tabWidget), "tabs");
    auto* text = dynamic_cast<PropertyTextEdit*>(tabWidget->widget(textFirst ? 0 : 1));
    QVERIFY(text);
    QCOMPARE(text->placeholderText(), text->windowTitle());
    QCOMPARE(text->toPlainText(), "some text");
  }

  // Only writable text gets a page of its own. Read-only text is a row with a value label, so both
  // items share the General page and no tabs are made.
  void readOnlyTextIsARow()
  {
    ObjectPtr object = serve("ro_notes",
      {hiddenId("ro_notes"), I::property("notes", ValueType::String, "fixed", PropertyFlags::AccessRead),
        I::property("code", ValueType::String, "fixed", PropertyFlags::AccessRead)});
    ObjectEditWidget editor(object);
    QVERIFY(!tabs(editor));
    auto* form = qobject_cast<QFormLayout*>(editor.layout());
    QVERIFY(form);
    QCOMPARE(editorClass(field(form, 0)), "PropertyValueLabel");
    QCOMPARE(editorClass(field(form, 1)), "PropertyValueLabel");
  }

  void lonePageStillShows()
  {
    // only a text page and no category page: the page fills the editor
    ObjectPtr object = serve("lone_notes", {hiddenId("lone_notes"), I::property("notes", ValueType::String, "alone")});
    ObjectEditWidget editor(object);
    QVERIFY(editor.layout());
    QCOMPARE(editor.layout()->count(), 1);
    auto* text = dynamic_cast<PropertyTextEdit*>(editor.layout()->itemAt(0)->widget());
    QVERIFY(text);
    QCOMPARE(text->toPlainText(), "alone");
  }

  void subObjectPage()
  {
    ObjectPtr object = serve("with_clock",
      {hiddenId("with_clock"), I::property("count", ValueType::Integer, 1),
        I::objectProperty("clock", "sub_clock", PropertyFlags::ReadWrite | PropertyFlags::SubObject)});
    ObjectEditWidget editor(object);

    QTabWidget* tabWidget = tabs(editor);
    QVERIFY(tabWidget);
    QCOMPARE(tabTexts(tabWidget), (QStringList{"General", "Clock"}));
    // The nested editor exists at once but gets its object only when the server has replied, hence
    // the wait before its form is read.
    auto* nested = qobject_cast<ObjectEditWidget*>(tabWidget->widget(1));
    QVERIFY(nested);

    // the nested editor fetches its object and builds its own form
    QTRY_VERIFY_WITH_TIMEOUT(nested->object() != nullptr, 10000);
    QVERIFY(!nested->findChild<WaitingSpinnerWidget*>());
    auto* form = qobject_cast<QFormLayout*>(nested->layout());
    QVERIFY(form);
    QCOMPARE(form->rowCount(), 4);
    QCOMPARE(nested->windowTitle(), "Clock object");
    // the tab text was read once, before the sub-object named the editor
    QCOMPARE(tabWidget->tabText(1), "Clock");
  }

  void decoderPages()
  {
    // the decoder's two pages win over the sub-object flag, in place of its first item
    ObjectPtr object = serve("with_decoder",
      {hiddenId("with_decoder"), I::objectProperty("decoder", "", PropertyFlags::ReadWrite | PropertyFlags::SubObject),
        I::property("count", ValueType::Integer, 1)});
    ObjectEditWidget editor(object);
    QTabWidget* tabWidget = tabs(editor);
    QVERIFY(tabWidget);
    // General comes last because the decoder item stands before count. The reference is empty
    // here, yet both decoder pages are made.
    QCOMPARE(tabTexts(tabWidget), (QStringList{"Decoder", "Functions", "General"}));
    QVERIFY(dynamic_cast<DecoderWidget*>(tabWidget->widget(0)));
    QVERIFY(dynamic_cast<DecoderFunctionsWidget*>(tabWidget->widget(1)));
  }

  // A single sub-object page is put into the layout without tabs, like the lone text page, and
  // still has to fetch its object.
  void loneSubObjectStillShows()
  {
    ObjectPtr object = serve("only_clock",
      {hiddenId("only_clock"), I::objectProperty("clock", "sub_clock", PropertyFlags::ReadWrite | PropertyFlags::SubObject)});
    ObjectEditWidget editor(object);
    QVERIFY(editor.layout());
    auto* nested = qobject_cast<ObjectEditWidget*>(editor.layout()->itemAt(0)->widget());
    QVERIFY(nested);
    QTRY_VERIFY_WITH_TIMEOUT(nested->object() != nullptr, 10000);
  }

  // Gives one item per row and the class expected in its field. The read-only boolean, set and
  // enum become a value label, whereas units and object references keep their own editor. "none"
  // means that the row exists with an empty field.
  void rows_data()
  {
    QTest::addColumn<ItemDescription>("item");
    QTest::addColumn<QString>("editor");

    QTest::newRow("read-only boolean") << I::property("first", ValueType::Boolean, true, PropertyFlags::AccessRead) << "PropertyValueLabel";
    QTest::newRow("boolean") << I::property("first", ValueType::Boolean, true) << "PropertyCheckBox";
    QTest::newRow("integer") << I::property("first", ValueType::Integer, 1) << "PropertySpinBox";
    QTest::newRow("float") << I::property("first", ValueType::Float, 1.5) << "PropertyDoubleSpinBox";
    QTest::newRow("string") << I::property("first", ValueType::String, "x") << "PropertyLineEdit";
    QTest::newRow("read-only set") << I::setProperty("first", "world_state", 1, PropertyFlags::AccessRead) << "PropertyValueLabel";
    QTest::newRow("set") << I::setProperty("first", "world_state", 1) << "none";
    QTest::newRow("method") << I::method("first", ValueType::Invalid) << "MethodPushButton";
    QTest::newRow("event") << I::event("first", {ValueType::Boolean}) << "none";
    QTest::newRow("vector") << I::vectorProperty("first", ValueType::Integer, {1, 2}) << "none";
    QTest::newRow("enum") << I::enumProperty("first", "world_mode", 1) << "PropertyComboBox";
    // The Values attribute decides here: the same integer gets a spin box without it and a combo
    // box with it.
    QTest::newRow("integer with values")
      << I::property("first", ValueType::Integer, 1).arrayAttribute(AttributeName::Values, ValueType::Integer, {1, 2}) << "PropertyComboBox";
    QTest::newRow("direction enum") << I::enumProperty("first", "direction", 1) << "PropertyDirectionControl";
    QTest::newRow("read-only direction enum") << I::enumProperty("first", "direction", 1, PropertyFlags::AccessRead) << "PropertyValueLabel";
    // The direction control is chosen by the enum's type, not by the item's name, while the
    // interface rows further down are chosen by name.
    QTest::newRow("named direction, other enum") << I::enumProperty("direction", "world_mode", 1) << "PropertyComboBox";
    QTest::newRow("unit") << I::unitProperty("first", ValueType::Float, 1.0, "speed_unit", 0) << "UnitPropertyEdit";
    QTest::newRow("read-only unit") << I::unitProperty("first", ValueType::Float, 1.0, "speed_unit", 0, PropertyFlags::AccessRead)
                                    << "UnitPropertyEdit";
    QTest::newRow("unit with values")
      << I::unitProperty("first", ValueType::Integer, 1, "length_unit", 0).arrayAttribute(AttributeName::Values, ValueType::Integer, {1, 2})
      << "UnitPropertyComboBox";
    QTest::newRow("read-only unit with values")
      << I::unitProperty("first", ValueType::Integer, 1, "length_unit", 0, PropertyFlags::AccessRead)
           .arrayAttribute(AttributeName::Values, ValueType::Integer, {1, 2})
      << "UnitPropertyComboBox";
    QTest::newRow("reference") << I::objectProperty("first", "sub_clock") << "PropertyObjectEdit";
    QTest::newRow("read-only reference") << I::objectProperty("first", "sub_clock", PropertyFlags::AccessRead) << "PropertyObjectEdit";
    QTest::newRow("interface") << I::objectProperty("interface", "sub_clock") << "ObjectPropertyComboBox";
    QTest::newRow("read-only interface") << I::objectProperty("interface", "sub_clock", PropertyFlags::AccessRead) << "ObjectPropertyComboBox";
  }

  void rows()
  {
    QFETCH(ItemDescription, item);
    // Counts over the data rows to give row_1, row_2 and so on, because the session and its
    // objects outlive a row.
    static int n = 0;
    const QString id = QStringLiteral("row_%1").arg(++n);
    ObjectPtr object = serve(id, {hiddenId(id), item});
    QVERIFY(object);
    ObjectEditWidget editor(object);
    auto* form = qobject_cast<QFormLayout*>(editor.layout());
    QVERIFY(form);
    QCOMPARE(form->rowCount(), 1);
    QTEST(editorClass(field(form, 0)), "editor");
    if(QWidget* widget = field(form, 0))
      QCOMPARE(widget->parentWidget(), &editor);
  }

  // Unhidden, notes and clock would each bring a page of their own, so the missing tab widget
  // shows that hiding applies to pages as well as rows.
  void hiddenItemsAreSkipped()
  {
    ObjectPtr object = serve("skips",
      {hiddenId("skips"), hidden(I::property("first", ValueType::Integer, 1)), I::property("second", ValueType::Integer, 1),
        hidden(I::property("notes", ValueType::String, "")), hidden(I::objectProperty("clock", "sub_clock", PropertyFlags::ReadWrite | PropertyFlags::SubObject))});
    ObjectEditWidget editor(object);
    QVERIFY(!tabs(editor));
    QCOMPARE(rowNames(qobject_cast<QFormLayout*>(editor.layout())), (QStringList{"Second"}));
  }

  void noItemsNoLayout()
  {
    // every item hidden, and an object of no items at all
    ObjectPtr object = serve("nothing", {hiddenId("nothing")});
    ObjectEditWidget editor(object);
    QVERIFY(!editor.layout());
    ObjectEditWidget bare(std::make_shared<Object>(nullptr, 999, QStringLiteral("bare")));
    QVERIFY(!bare.layout());
  }

  void windowTitle_data()
  {
    QTest::addColumn<bool>("withName");
    QTest::addColumn<QString>("title");
    QTest::newRow("name wins") << true << "Named";
    QTest::newRow("id without name") << false << "title_0";
  }

  void windowTitle()
  {
    QFETCH(bool, withName);
    // The flag becomes 0 or 1 in the id, so the row without a name expects title_0.
    const QString id = QStringLiteral("title_%1").arg(withName);
    QList<I> items{I::property("id", ValueType::String, id)};
    if(withName)
      items.append(I::property("name", ValueType::String, "Named"));
    ObjectPtr object = serve(id, items);
    ObjectEditWidget editor(object);
    QTEST(editor.windowTitle(), "title");
    QVERIFY(!editor.windowIcon().isNull());

    // the title follows the property it came from
    const QString followed = withName ? QStringLiteral("name") : QStringLiteral("id");
    // The spy is made before the push, so the change cannot arrive unheard. The handle
    // m_nextHandle - 1 is the object just served; another serve() in between would send the change
    // to the wrong object.
    QSignalSpy echoed(object->getProperty(followed), &BaseProperty::valueChanged);
    QVERIFY(m_session->server.pushChange(m_nextHandle - 1, followed, "Renamed"));
    QVERIFY(echoed.wait(5000));
    QCOMPARE(editor.windowTitle(), "Renamed");
  }

  void fetchByProperty()
  {
    ObjectPtr object = serve("holder", {hiddenId("holder"), I::objectProperty("clock", "sub_clock")});
    // Holding the reply keeps the editor in its waiting state, so the title taken from the
    // property, the spinner and the missing layout can be checked without a race.
    m_session->server.holdReplies(Message::Command::GetObjectPropertyObject);
    ObjectEditWidget editor(*object->getObjectProperty("clock"));
    QCOMPARE(editor.windowTitle(), "Clock");
    auto* spinner = editor.findChild<WaitingSpinnerWidget*>();
    QVERIFY(spinner);
    QVERIFY(spinner->isSpinning());
    QVERIFY(editor.isEnabled());
    QVERIFY(!editor.layout());

    // The request must have reached the server before holding ends; otherwise there would be no
    // held reply to release.
    QTRY_COMPARE_WITH_TIMEOUT(m_session->server.heldCount(Message::Command::GetObjectPropertyObject), 1, 10000);
    // Holding is switched off first, so later requests in this shared session are answered
    // normally.
    m_session->server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    m_session->server.releaseHeld(Message::Command::GetObjectPropertyObject);
    QTRY_VERIFY_WITH_TIMEOUT(editor.object() != nullptr, 10000);
    QVERIFY(!editor.findChild<WaitingSpinnerWidget*>());
    QCOMPARE(editor.windowTitle(), "Clock object");
    QVERIFY(editor.layout());
  }

  void destroyedWhileFetching()
  {
    ObjectPtr object = serve("holder2", {hiddenId("holder2"), I::objectProperty("clock", "sub_clock")});
    m_session->server.holdReplies(Message::Command::GetObjectPropertyObject);
    // Counted before the editor exists, so the difference is its request alone: one more while it
    // lives, and back to this number once it is destroyed.
    const int pending = m_session->connection->pendingRequestCount();
    {
      ObjectEditWidget editor(*object->getObjectProperty("clock"));
      QCOMPARE(m_session->connection->pendingRequestCount(), pending + 1);
      // Waits inside the scope so that the server already holds the reply when the editor goes.
      // The request is then cancelled after it was sent, which is the case being tested.
      QTRY_COMPARE_WITH_TIMEOUT(m_session->server.heldCount(Message::Command::GetObjectPropertyObject), 1, 10000);
    }
    // the request was cancelled: the late reply reaches nothing
    QCOMPARE(m_session->connection->pendingRequestCount(), pending);
    m_session->server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    m_session->server.releaseHeld(Message::Command::GetObjectPropertyObject);
    // a reply to a later request has come after it: the session went on
    std::optional<Error> error;
    QVERIFY(!m_session->getObject("no_such_object", &error));
    QVERIFY(error);
  }

  void fetchById()
  {
    // by id the editor fetches through the main window's connection, here
    // to a server of its own
    TestWorld world;
    world.rootHandle = 1;
    world.add({1, "root", {I::objectProperty("world", QString())}});
    // Reuses the clock description of the shared world, so the title expected below is Clock
    // object again.
    world.add(*m_session->world.object(2));
    TestServer server;
    server.serve(world);
    QVERIFY(server.listen());
    MainWindow window;
    QVERIFY(connectWindow(window, server));

    {
      // Until the object is there the title is the id itself. The braces end each editor's life
      // before the connection is closed at the end.
      ObjectEditWidget editor(QStringLiteral("sub_clock"));
      QCOMPARE(editor.windowTitle(), "sub_clock");
      QVERIFY(editor.findChild<WaitingSpinnerWidget*>());
      QTRY_VERIFY_WITH_TIMEOUT(editor.object() != nullptr, 10000);
      QCOMPARE(editor.windowTitle(), "Clock object");
      QVERIFY(!editor.findChild<WaitingSpinnerWidget*>());
    }
    {
      // an unknown id: the editor stays empty under the id, without spinner
      ObjectEditWidget editor(QStringLiteral("no_such_object"));
      // For an unknown id object() stays null, so the spinner going away is what tells that the
      // fetch has ended; the checks after it depend on this wait.
      QTRY_VERIFY_WITH_TIMEOUT(!editor.findChild<WaitingSpinnerWidget*>(), 10000);
      QVERIFY(!editor.object());
      QVERIFY(!editor.layout());
      QCOMPARE(editor.windowTitle(), "no_such_object");
    }

    // Holds a share of the connection so that its state can be polled until it is closed, before
    // the window and the server go.
    std::shared_ptr<Connection> connection = window.connection();
    connection->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(connection->state(), Connection::State::Disconnected, 10000);
  }
};

QTEST_MAIN(ObjectEditTest)
#include "tst_objectedit.moc"
