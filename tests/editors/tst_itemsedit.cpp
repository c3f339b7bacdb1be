/*
 * Drives ItemsEditWidget against a server double: a list of ids, a stack with an editor per id,
 * and a toolbar that calls the object's list methods. Data runs in a loop: a triggered action
 * sends a CallMethod frame, the handler from serveItemMethods changes "items" and pushes it back,
 * and the widget follows the mirrored property. Tests therefore wait for the property's
 * valueChanged, or sync, before they compare. The item editor factory is static, so init installs
 * one that logs ids in "made" and cleanup takes it out again.
 */
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "connectwindow.hpp"
#include "editorfixture.hpp"
#include "editorpayloads.hpp"
#include "editors/itemseditwidget.hpp"
#include "editors/methodaction.hpp"
#include "editors/objecteditwidget.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "shell/connectdialog.hpp"
#include "shell/mainwindow.hpp"
#include "shell/startup.hpp"

namespace
{
using I = ItemDescription;

// The object under test. The signatures matter: "create" takes nothing and returns nothing, the
// other three take one string, the item's id.
QList<ItemDescription> items()
{
  return {
    I::property("name", ValueType::String, "Block inputs"),
    I::objectVectorProperty("items", {"item_1", "item_2", "item_3"}),
    I::method("create", ValueType::Invalid),
    I::method("delete", ValueType::Invalid, {ValueType::String}),
    I::method("move_up", ValueType::Invalid, {ValueType::String}),
    I::method("move_down", ValueType::Invalid, {ValueType::String}),
  };
}

// Extra objects that each lack something the editor looks for. Tests fetch them through the value
// of their "id" property, not through the handle or the class name.
void addWorld(TestWorld& world)
{
  using S = ValueType;
  world.add({40, "bare", {I::property("id", S::String, "bare")}});
  // "items" exists here but holds integers, so there are no object ids to list and the widget
  // builds nothing.
  world.add({41, "bare", {I::property("id", S::String, "numbers"), I::vectorProperty("items", S::Integer, {1, 2})}});
  world.add({42, "bare", {I::property("id", S::String, "no_methods"), I::objectVectorProperty("items", {"x"})}});
  // This "create" returns an object and the next one wants an argument. Either signature must
  // leave the create action without effect, see inertCreate.
  world.add({43, "bare",
    {I::property("id", S::String, "odd_create"), I::objectVectorProperty("items", {}),
      I::method("create", S::Object)}});
  world.add({44, "bare",
    {I::property("id", S::String, "arg_create"), I::objectVectorProperty("items", {}),
      I::method("create", S::Invalid, {S::String})}});
}

//! The served object's list methods change "items" as the server does.
void serveItemMethods(TestServer& server)
{
  server.setHandler(Message::Command::CallMethod,
    [&server](const TestServer::Frame& frame)
    {
      // The reads must keep the payload's order: handle, method name, result type, argument count,
      // then type and value of the argument. The result type is read only to move on to the count.
      auto message = frame.message();
      const auto handle = message->read<uint32_t>();
      const QByteArray method = message->read<QByteArray>();
      message->read<ValueType>();
      const auto count = message->read<uint8_t>();
      QString argument;
      // The argument's type is read only if the count is 1. For "create" the count is 0, nothing
      // more is read and the argument stays empty.
      if(count == 1 && message->read<ValueType>() == ValueType::String)
        argument = QString::fromUtf8(message->read<QByteArray>());
      auto* item = server.world()->object(handle)->item(QStringLiteral("items"));
      QVariantList ids = item->value.toList();
      // Gives -1 for an id that is not in the list. The branches below test for that, so an
      // unknown id changes nothing.
      const qsizetype at = ids.indexOf(argument);
      // The new id comes from the list's length: three items give 3 + 10, so "item_13", which
      // createAddsItemAndEditor expects.
      if(method == "create")
        ids.append(QStringLiteral("item_%1").arg(ids.size() + 10));
      else if(method == "delete" && at >= 0)
        ids.removeAt(at);
      else if(method == "move_up" && at > 0)
        ids.swapItemsAt(at, at - 1);
      else if(method == "move_down" && at >= 0 && at + 1 < ids.size())
        ids.swapItemsAt(at, at + 1);
      else
        return;
      // Reached only when the list has changed. Moving the first item up or the last one down
      // returns earlier, and a test waiting for the echo would then time out.
      server.pushChange(handle, QStringLiteral("items"), ids);
    });
}

// Texts of the list in order. A row whose user data is not the same id adds an extra entry, so a
// comparison with the plain ids fails and shows where.
QStringList rows(const QListWidget& list)
{
  QStringList result;
  for(int i = 0; i < list.count(); ++i)
  {
    result.append(list.item(i)->text());
    if(list.item(i)->data(Qt::UserRole).toString() != list.item(i)->text())
      result.append(QStringLiteral("(data differs)"));
  }
  return result;
}

// An empty string means that no row is current.
QString currentId(const ItemsEditWidget& widget)
{
  const QListWidgetItem* current = widget.list()->currentItem();
  return current ? current->text() : QString();
}

// Payloads of the calls the server got. A call sent as a request appears as "request", which
// equals no real payload, so comparing the list also checks that the calls went out as events.
QList<QByteArray> calls(EditorFixture& f)
{
  QList<QByteArray> result;
  for(const auto& frame : f.session.server.frames(Message::Command::CallMethod))
    result.append(frame.type == Message::Type::Event ? frame.payload() : QByteArray("request"));
  return result;
}

QByteArray call(const QString& method, const QString& id)
{
  return EditorPayloads::callMethodWithString(EditorFixture::objectHandle, method, id);
}
}

// The items editor against the test double: the list follows the server's
// order, editors are made once per item, and the toolbar calls the list
// methods with the selected item's id.
class ItemsEditTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<EditorFixture> f;
  //! Item editors made so far, by id, in order.
  QStringList made;

  //! Pushes new items and waits for the echo.
  bool pushItems(const QStringList& ids)
  {
    // The spy is made before the push so that the echo cannot slip past it. The result is false if
    // the push fails or no change arrives within 5000 ms.
    QSignalSpy echoed(f->object->getObjectVectorProperty("items"), &BaseProperty::valueChanged);
    return f->session.server.pushChange(EditorFixture::objectHandle, "items", QVariant(ids)) && echoed.wait(5000);
  }

private Q_SLOTS:
  void initTestCase()
  {
    Startup::setApplicationIdentity();
    // With an empty address list the connect dialog is given nowhere to broadcast to.
    ConnectDialog::setBroadcastAddressProvider([]() { return QList<QHostAddress>(); });
  }

  void init()
  {
    f = std::make_unique<EditorFixture>();
    addWorld(f->session.world);
    QVERIFY(f->start(items()));
    serveItemMethods(f->session.server);
    // Qt Test runs all functions and data rows on one object, so ids logged by the row before
    // would otherwise still be here.
    made.clear();
    // The factory captures this test object and uses the given parent, so the label belongs to
    // whatever the widget passes in; buildsListToolbarAndEditors checks that this is the stack.
    ItemsEditWidget::setItemEditorFactory(
      [this](const QString& id, QWidget* parent)
      {
        made.append(id);
        return new QLabel(id, parent);
      });
  }

  void cleanup()
  {
    // An empty function brings back the default object editors and drops the lambda that refers to
    // this test.
    ItemsEditWidget::setItemEditorFactory({});
    f.reset();
  }

  void buildsListToolbarAndEditors()
  {
    // The widget is a local here and in the other tests, so it is destroyed before cleanup takes
    // away the fixture and the object it shows.
    ItemsEditWidget widget(f->object);
    QCOMPARE(widget.windowTitle(), "Block inputs");
    QVERIFY(widget.toolBar());
    const QList<QAction*> actions = widget.toolBar()->actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions[0], widget.createAction());
    QCOMPARE(actions[1], widget.deleteAction());
    QCOMPARE(actions[2], widget.moveUpAction());
    QCOMPARE(actions[3], widget.moveDownAction());
    // Compares addresses: the action must be bound to the object's own method, not to a copy.
    QCOMPARE(&widget.moveDownAction()->method(), f->object->getMethod("move_down"));
    for(auto* action : actions)
      QVERIFY(!action->icon().isNull());

    QCOMPARE(rows(*widget.list()), (QStringList{"item_1", "item_2", "item_3"}));
    QCOMPARE(made, (QStringList{"item_1", "item_2", "item_3"}));
    QCOMPARE(widget.stack()->count(), 3);
    QCOMPARE(widget.itemEditor("item_2")->parent(), widget.stack());
    // the first item is shown and selected; it cannot move up
    QCOMPARE(widget.stack()->currentWidget(), widget.itemEditor("item_1"));
    QCOMPARE(currentId(widget), "item_1");
    QVERIFY(!widget.moveUpAction()->isEnabled());
    QVERIFY(widget.moveDownAction()->isEnabled());
    QVERIFY(widget.deleteAction()->isEnabled());

    // the title follows the name
    QVERIFY(f->pushValue("name", "Renamed"));
    QCOMPARE(widget.windowTitle(), "Renamed");
    // Syncing first makes the empty call log mean something: building the widget and renaming the
    // object must send no call.
    QVERIFY(f->sync());
    QCOMPARE(calls(*f), QList<QByteArray>{});
  }

  // Up needs a row above and down a row below. With three rows, row 0 can only go down, row 2 only
  // up, and row 1 both ways.
  void selectionDrivesStackAndMoveActions_data()
  {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::newRow("first") << 0 << false << true;
    QTest::newRow("middle") << 1 << true << true;
    QTest::newRow("last") << 2 << true << false;
  }

  void selectionDrivesStackAndMoveActions()
  {
    QFETCH(int, row);
    QFETCH(bool, up);
    QFETCH(bool, down);

    ItemsEditWidget widget(f->object);
    // For row 0 this changes nothing, as the first item is already current; that case checks the
    // state right after building.
    widget.list()->setCurrentRow(row);
    // Rows count from 0 and ids from 1, so row 1 is "item_2".
    QCOMPARE(widget.stack()->currentWidget(), widget.itemEditor(QStringLiteral("item_%1").arg(row + 1)));
    QCOMPARE(widget.moveUpAction()->isEnabled(), up);
    QCOMPARE(widget.moveDownAction()->isEnabled(), down);
  }

  // "selected" is the id expected to be current afterwards. Deleting a middle item selects the one
  // that followed it, deleting the last selects the one before, and a moved item stays selected at
  // its new row.
  void toolbarCallsMethodsWithSelectedId_data()
  {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("selected");
    QTest::newRow("delete middle") << 1 << "delete" << QStringList{"item_1", "item_3"} << "item_3";
    QTest::newRow("delete last") << 2 << "delete" << QStringList{"item_1", "item_2"} << "item_2";
    QTest::newRow("move up") << 2 << "move_up" << QStringList{"item_1", "item_3", "item_2"} << "item_3";
    QTest::newRow("move down") << 0 << "move_down" << QStringList{"item_2", "item_1", "item_3"} << "item_1";
  }

  void toolbarCallsMethodsWithSelectedId()
  {
    QFETCH(int, row);
    QFETCH(QString, method);
    QFETCH(QStringList, after);
    QFETCH(QString, selected);

    ItemsEditWidget widget(f->object);
    const QString id = QStringLiteral("item_%1").arg(row + 1);
    // Taken before the call, so that it turns null if the editor is destroyed and still names the
    // old editor if it is kept.
    const QPointer<QWidget> editor = widget.itemEditor(id);
    widget.list()->setCurrentRow(row);
    QAction* action = method == "delete" ? widget.deleteAction() : method == "move_up" ? widget.moveUpAction() : widget.moveDownAction();
    QSignalSpy echoed(f->object->getObjectVectorProperty("items"), &BaseProperty::valueChanged);
    action->trigger();
    QVERIFY(echoed.wait(5000));
    // Exactly one call, carrying the id of the selected item and not its row.
    QCOMPARE(calls(*f), QList<QByteArray>{call(method, id)});

    QCOMPARE(rows(*widget.list()), after);
    QCOMPARE(currentId(widget), selected);
    QCOMPARE(widget.stack()->currentWidget(), widget.itemEditor(selected));
    // The editor of a deleted item must really be destroyed, not just taken out of the stack. A
    // move must keep the very same editor.
    if(method == "delete")
      QVERIFY(editor.isNull());
    else
      QCOMPARE(widget.itemEditor(id), editor.data());
    // reordering makes no new editors
    QCOMPARE(made.size(), 3);
    // Two pages are left after a delete, three after a move.
    QCOMPARE(widget.stack()->count(), after.size());
  }

  void withoutSelectionNothingIsCalled()
  {
    ItemsEditWidget widget(f->object);
    // Clears the current item while the list still has rows, which differs from the empty list in
    // deletingEveryItemDisablesDelete. The delete action's enabled state is not checked here, only
    // that triggering it sends nothing.
    widget.list()->setCurrentItem(nullptr);
    QVERIFY(!widget.moveUpAction()->isEnabled());
    QVERIFY(!widget.moveDownAction()->isEnabled());
    widget.deleteAction()->trigger();
    widget.moveUpAction()->trigger();
    widget.moveDownAction()->trigger();
    QVERIFY(f->sync());
    QCOMPARE(calls(*f), QList<QByteArray>{});
  }

  void createAddsItemAndEditor()
  {
    ItemsEditWidget widget(f->object);
    QSignalSpy echoed(f->object->getObjectVectorProperty("items"), &BaseProperty::valueChanged);
    widget.createAction()->trigger();
    QVERIFY(echoed.wait(5000));
    // The call has no arguments and asks for no result. The new row and its editor come from the
    // server's echo.
    QCOMPARE(calls(*f), QList<QByteArray>{ItemEvents::callMethodPayload(EditorFixture::objectHandle, "create", ValueType::Invalid)});
    QCOMPARE(rows(*widget.list()), (QStringList{"item_1", "item_2", "item_3", "item_13"}));
    QCOMPARE(made.last(), "item_13");
    // the shown item stays selected
    QCOMPARE(currentId(widget), "item_1");
  }

  void inertCreate_data()
  {
    QTest::addColumn<QString>("id");
    QTest::newRow("returns an object") << "odd_create";
    QTest::newRow("takes an argument") << "arg_create";
  }

  void inertCreate()
  {
    QFETCH(QString, id);

    ItemsEditWidget widget(f->session.getObject(id));
    // The action exists because the object has a "create" method, although triggering it must send
    // nothing. The missing "delete" method gives a null action instead.
    QVERIFY(widget.createAction());
    QCOMPARE(widget.deleteAction(), nullptr);
    widget.createAction()->trigger();
    QVERIFY(f->sync());
    QCOMPARE(calls(*f), QList<QByteArray>{});
  }

  void deletingEveryItemDisablesDelete()
  {
    ItemsEditWidget widget(f->object);
    // The server empties the list by itself, so the widget has to cope with changes its own
    // toolbar did not cause.
    QVERIFY(pushItems({}));
    QCOMPARE(widget.list()->count(), 0);
    QCOMPARE(widget.stack()->count(), 0);
    QVERIFY(!widget.deleteAction()->isEnabled());
    QVERIFY(!widget.moveUpAction()->isEnabled());
    QVERIFY(!widget.moveDownAction()->isEnabled());

    // an item that comes back gets a fresh editor
    QVERIFY(pushItems({"item_2"}));
    // The fourth entry shows that the first editor of "item_2" was dropped with its item and not
    // kept for later.
    QCOMPARE(made, (QStringList{"item_1", "item_2", "item_3", "item_2"}));
    QVERIFY(widget.deleteAction()->isEnabled());
    // The first item to arrive in an empty list becomes current without a click.
    QCOMPARE(currentId(widget), "item_2");
    QCOMPARE(widget.stack()->currentWidget(), widget.itemEditor("item_2"));
  }

  void byIdWithoutMainWindowStaysEmpty()
  {
    // editors by id are made while connected only; without a main window
    // the editor stays empty under the id
    ItemsEditWidget widget(QStringLiteral("editors"));
    QCOMPARE(widget.windowTitle(), "editors");
    QCOMPARE(widget.object(), nullptr);
    QCOMPARE(widget.list(), nullptr);
    // The fixture's connection is up, yet the widget must not make editors through it.
    QVERIFY(f->sync());
    QVERIFY(made.isEmpty());
  }

  void byIdWithObjectEditorsThroughMainWindow()
  {
    // the default item editors: object editors that fetch their item by id
    ItemsEditWidget::setItemEditorFactory({});
    // Uses its own world and server, because the widget finds its object through the connection of
    // a main window and not through the fixture.
    TestWorld world;
    world.rootHandle = 1;
    world.add({1, "root", {I::objectProperty("world", QString())}});
    world.add({5, "input_map.block", {I::property("id", ValueType::String, "blocks"), I::objectVectorProperty("items", {"in_1", "in_2"})}});
    world.add({6, "input_map_item", {I::property("id", ValueType::String, "in_1"), I::property("name", ValueType::String, "First input")}});
    world.add({7, "input_map_item", {I::property("id", ValueType::String, "in_2"), I::property("name", ValueType::String, "Second input")}});
    TestServer server;
    server.serve(world);
    QVERIFY(server.listen());
    MainWindow window;
    QVERIFY(connectWindow(window, server));

    {
      ItemsEditWidget widget(QStringLiteral("blocks"));
      QCOMPARE(widget.windowTitle(), "blocks");
      // The list is null until the object has arrived; until then the widget shows only the id as
      // its title.
      QTRY_VERIFY_WITH_TIMEOUT(widget.list() != nullptr, 10000);
      QCOMPARE(rows(*widget.list()), (QStringList{"in_1", "in_2"}));
      auto* first = qobject_cast<ObjectEditWidget*>(widget.itemEditor("in_1"));
      auto* second = qobject_cast<ObjectEditWidget*>(widget.itemEditor("in_2"));
      QVERIFY(first && second);
      QCOMPARE(widget.stack()->currentWidget(), first);
      // The title becomes the name once the item's own object has been fetched by id.
      QTRY_COMPARE_WITH_TIMEOUT(first->windowTitle(), "First input", 10000);
      QTRY_COMPARE_WITH_TIMEOUT(second->windowTitle(), "Second input", 10000);
    }

    // The copied pointer keeps the connection alive while its state is awaited. The widget is gone
    // by now, as the inner scope has ended, and the server stays until the disconnect is complete.
    std::shared_ptr<Connection> connection = window.connection();
    connection->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(connection->state(), Connection::State::Disconnected, 10000);
  }

  // Only a vector of objects gets the editor built. Methods are optional: without them the list
  // and stack are there and the toolbar is empty.
  void objectsWithoutUsableItems_data()
  {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("built");
    QTest::newRow("no items") << "bare" << false;
    QTest::newRow("items not objects") << "numbers" << false;
    QTest::newRow("no methods") << "no_methods" << true;
  }

  void objectsWithoutUsableItems()
  {
    QFETCH(QString, id);
    QFETCH(bool, built);

    ItemsEditWidget widget(f->session.getObject(id));
    // These objects have no "name" property, so the title falls back to the id.
    QCOMPARE(widget.windowTitle(), id);
    QCOMPARE(widget.layout() != nullptr, built);
    QCOMPARE(widget.list() != nullptr, built);
    if(built)
    {
      QVERIFY(widget.toolBar()->actions().isEmpty());
      QCOMPARE(rows(*widget.list()), QStringList{"x"});
      QCOMPARE(widget.stack()->count(), 1);
    }
  }
};

QTEST_MAIN(ItemsEditTest)
#include "tst_itemsedit.moc"
