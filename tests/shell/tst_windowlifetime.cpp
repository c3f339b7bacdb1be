/*
 * Takes windows of a real MainWindow to their end, either because the server drops the session or
 * because the window is closed first. Each data row says how to open a window, which replies to
 * park and what to do in it; prepare() carries this out through open() and use() and returns the
 * widget that has to disappear. A QPointer watches that widget and a weak_ptr the connection, so a
 * survivor shows up as a timeout. When the holds are set matters: too early and the opening itself
 * stalls, too late and the reply is already through.
 */
#include <QAction>
#include <QListWidget>
#include <QMessageBox>
#include <QWizard>
#include <QApplication>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "testserverwindow.hpp"
#include "decoderworld.hpp"
#include "editors/methodaction.hpp"
#include "editors/propertylineedit.hpp"
#include "editors/propertyobjectedit.hpp"
#include "editors/propertyspinbox.hpp"
#include "lists/objectlistwidget.hpp"
#include "lists/objectselectlistdialog.hpp"
#include "lists/tablewidget.hpp"
#include "mirror/tablemodel.hpp"
#include "tools/lncvprogrammer.hpp"
#include "wizard/addinterfacewizard.hpp"
#include "wizard/introductionwizard.hpp"
#include "wizard/newboardwizard.hpp"
#include "wizard/newworldwizard.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/connectdialog.hpp"
#include "shell/mainwindow.hpp"
#include "shell/serverlogwidget.hpp"
#include "shell/startup.hpp"
#include "shell/subwindow.hpp"
#include "shell/workspace.hpp"
#include "shell/worldlistdialog.hpp"
#include "modalboxes.hpp"
#include "objectfetches.hpp"
#include "requestserver.hpp"
#include "tableserving.hpp"
#include "testserver.hpp"
#include "testworld.hpp"
#include "windowtests.hpp"

namespace
{
using I = ItemDescription;
using Command = Message::Command;

constexpr uint32_t rootHandle = 1;
constexpr uint32_t worldHandle = 2;
constexpr uint32_t clockHandle = 3;

// One object of each kind the factory and the main window build a window
// for. The decoder pages use the decoders of DecoderWorld (handles 10 to 33).
void fill(TestWorld& world)
{
  world.rootHandle = rootHandle;
  // "new_world" has no reply prepared here. Open::NewWorldWizard installs a handler for the time
  // it needs one.
  world.add({rootHandle, "root",
    {I::objectProperty("world", "world", PropertyFlags::AccessRead), I::method("load_world", ValueType::Invalid, {ValueType::String}),
      I::method("new_world", ValueType::Invalid)}});
  world.add({worldHandle, "world",
    {I::property("id", ValueType::String, "world", PropertyFlags::AccessRead),
      I::property("uuid", ValueType::String, "5d1c3c8e-5a52-4a1e-9c1e-2f7a0d2c9b11", PropertyFlags::AccessRead),
      I::property("name", ValueType::String, "Yard"),
      I::property("state", ValueType::Integer, 0, PropertyFlags::AccessRead),
      I::objectProperty("lua_scripts", "world.lua_scripts", PropertyFlags::AccessRead),
      I::objectProperty("interfaces", "world.interfaces", PropertyFlags::AccessRead)}});
  // the world a "new_world" call makes
  world.add({8, "world", {I::property("id", ValueType::String, "world_2", PropertyFlags::AccessRead), I::property("name", ValueType::String, "Fresh")}});
  // The clock row waits until the main window has this object before it opens the clock window.
  world.add({clockHandle, "clock",
    {I::property("id", ValueType::String, "world.clock", PropertyFlags::AccessRead), I::property("freeze", ValueType::Boolean, false),
      I::property("time", ValueType::Integer, 600, PropertyFlags::AccessRead)}});

  // One object with many kinds of property, so a single window builds many kinds of editor: text,
  // bounded number, float, boolean, enum, unit, references and a sub-object. The count of 3 within
  // 0 to 100 leaves room for the one step up. "interface" names a list to choose from, while
  // "train" is read-only.
  world.add({5, "lifetime_editor",
    {I::property("id", ValueType::String, "editor", PropertyFlags::AccessRead),
      I::property("name", ValueType::String, "Editor"),
      I::property("count", ValueType::Integer, 3).attribute(AttributeName::Min, ValueType::Integer, 0).attribute(AttributeName::Max, ValueType::Integer, 100),
      I::property("voltage", ValueType::Float, 12.0),
      I::property("active", ValueType::Boolean, true),
      I::enumProperty("mode", "world_mode", 1),
      I::enumProperty("direction", "direction", 1),
      I::property("reading", ValueType::Integer, 7, PropertyFlags::AccessRead),
      I::property("notes", ValueType::String, "Some notes"),
      I::unitProperty("speed", ValueType::Float, 40.0, "speed_unit", 1),
      I::objectProperty("interface", "", PropertyFlags::ReadWrite).attribute(AttributeName::ObjectList, ValueType::String, "world.interfaces"),
      I::objectProperty("train", "train_1", PropertyFlags::AccessRead),
      I::objectProperty("decoder", "dec1"),
      I::objectProperty("settings", "editor.settings", PropertyFlags::ReadWrite | PropertyFlags::SubObject),
      I::method("stop", ValueType::Invalid)}});
  world.add({6, "lifetime_settings",
    {I::property("id", ValueType::String, "editor.settings", PropertyFlags::AccessRead), I::property("label", ValueType::String, "Settings")}});
  // its "create" is never answered
  world.add({7, "list.interface",
    {I::property("id", ValueType::String, "world.interfaces", PropertyFlags::AccessRead), I::method("create", ValueType::Object, {ValueType::String})}});
  // The other handles in this world lie in 1 to 8 and 40 to 55, which leaves the decoders' range
  // free. A new object has to stay clear of it too.
  DecoderWorld::add(world);

  world.add({40, "train",
    {I::property("id", ValueType::String, "train_1", PropertyFlags::AccessRead), I::property("name", ValueType::String, "Express"),
      I::property("speed", ValueType::Integer, 0).attribute(AttributeName::Min, ValueType::Integer, 0).attribute(AttributeName::Max, ValueType::Integer, 200)}});
  world.add({41, "board", {I::property("id", ValueType::String, "board_1", PropertyFlags::AccessRead), I::property("name", ValueType::String, "Station")}});
  world.add({42, "lua.script",
    {I::property("id", ValueType::String, "script_1"), I::property("name", ValueType::String, "Lights"),
      I::property("disabled", ValueType::Boolean, false), I::enumProperty("state", "lua_script_state", 0, PropertyFlags::AccessRead),
      I::property("code", ValueType::String, "print(1)"), I::method("start", ValueType::Invalid), I::method("stop", ValueType::Invalid)}});
  // The list for the pending "create": doUse() triggers its create action and needs the call to
  // reach the server, not an answer.
  world.add({43, "lua.script_list",
    {I::property("id", ValueType::String, "world.lua_scripts", PropertyFlags::AccessRead), I::objectVectorProperty("items", {"script_1"}, PropertyFlags::AccessRead),
      I::method("create", ValueType::Object)}});

  // The map leads to an item and the item to an action, each through an object vector. With those
  // replies parked the window stops at the first level; answered, it gets down to the action.
  world.add({44, "output_map.turnout",
    {I::property("id", ValueType::String, "map_1", PropertyFlags::AccessRead), I::vectorProperty("addresses", ValueType::Integer, {1}),
      I::objectVectorProperty("items", {"map_1.item"}, PropertyFlags::AccessRead)}});
  world.add({45, "output_map_item",
    {I::property("id", ValueType::String, "map_1.item", PropertyFlags::AccessRead),
      I::enumProperty("key", "turnout_position", 1, PropertyFlags::AccessRead),
      I::objectVectorProperty("output_actions", {"map_1.action"}, PropertyFlags::AccessRead)}});
  world.add({46, "output_map_action",
    {I::property("id", ValueType::String, "map_1.action", PropertyFlags::AccessRead), I::enumProperty("action", "pair_output_action", 1)}});

  world.add({47, "input_map.block",
    {I::property("id", ValueType::String, "block_map", PropertyFlags::AccessRead), I::objectVectorProperty("items", {"block_map.item"}, PropertyFlags::AccessRead),
      I::method("create", ValueType::Invalid)}});
  world.add({48, "input_map_item",
    {I::property("id", ValueType::String, "block_map.item", PropertyFlags::AccessRead), I::property("name", ValueType::String, "Sensor")}});

  // refusedDeleteBoxLeavesTheSessionGoing() refers to this list by its handle, 51, for both the
  // table it serves and the "delete" it refuses.
  world.add({51, "list.train",
    {I::property("id", ValueType::String, "world.trains", PropertyFlags::AccessRead), I::objectVectorProperty("items", {"train_1"}, PropertyFlags::AccessRead),
      I::method("create", ValueType::Object), I::method("delete", ValueType::Invalid, {ValueType::String})}});
  world.add({52, "cbus_node_list", {I::property("id", ValueType::String, "cbus_nodes", PropertyFlags::AccessRead)}});

  world.add({53, "input_monitor",
    {I::property("id", ValueType::String, "monitor", PropertyFlags::AccessRead), I::property("address_min", ValueType::Integer, 1, PropertyFlags::AccessRead),
      I::property("address_max", ValueType::Integer, 16, PropertyFlags::AccessRead),
      I::event("input_used_changed", {ValueType::Integer, ValueType::Boolean}),
      I::event("input_value_changed", {ValueType::Integer, ValueType::Enum}, {QString(), "tristate"})}});
  world.add({54, "output_keyboard.test",
    {I::property("id", ValueType::String, "keyboard", PropertyFlags::AccessRead), I::enumProperty("output_type", "output_type", 1),
      I::property("address_min", ValueType::Integer, 1, PropertyFlags::AccessRead), I::property("address_max", ValueType::Integer, 16, PropertyFlags::AccessRead),
      I::event("output_used_changed", {ValueType::Integer, ValueType::Boolean}),
      I::event("output_value_changed", {ValueType::Integer, ValueType::Enum}, {QString(), "output_value"}),
      I::method("set_output_value", ValueType::Boolean, {ValueType::Integer, ValueType::Enum})}});

  // The host has one reference, empty and with a list to choose from. That is the editor whose
  // select button Use::PickReference presses.
  world.add({55, "lifetime_picker_host",
    {I::property("id", ValueType::String, "picker_host", PropertyFlags::AccessRead),
      I::objectProperty("target", "", PropertyFlags::ReadWrite).attribute(AttributeName::ObjectList, ValueType::String, "world.interfaces")}});

  world.add({49, "train_route",
    {I::property("id", ValueType::String, "route_1", PropertyFlags::AccessRead), I::property("name", ValueType::String, "Out"),
      I::objectVectorProperty("entries_resolved", {"route_1.entry"}, PropertyFlags::AccessRead)}});
  world.add({50, "route_entry",
    {I::property("id", ValueType::String, "route_1.entry", PropertyFlags::AccessRead), I::objectProperty("block", "", PropertyFlags::AccessRead)}});
}

//! The first descendant of that class; the editors have no meta object of
//! their own, so findChild cannot tell them apart.
template<class T>
T* descendant(const QWidget& widget)
{
  // Searches all levels below the widget, but not the widget itself. Null means the editor has not
  // been built yet, so callers poll this until it appears.
  for(QWidget* child : widget.findChildren<QWidget*>())
    if(auto* found = dynamic_cast<T*>(child))
      return found;
  return nullptr;
}

//! What a row does to its window before the session ends.
enum class Use
{
  // The window stays as it opened; whatever it waits for comes from the row's held replies or from
  // requests the server leaves unanswered.
  Nothing,
  // Types one letter into the first line edit found, with the reply to the property change held.
  TypeInLineEdit,
  // Steps the first spin box up by one, with the reply to the property change held.
  StepSpinBox,
  // Clicks the open button of the first reference found, with the reply carrying the object held.
  OpenReference,
  //! The reference's picker, its candidates held.
  PickReference,
  //! The list's create action, whose call the test double never answers.
  CreateInList,
  //! The add-interface wizard's first choice, whose "create" is never answered.
  ChooseInterface,
};

//! How a row opens its window.
enum class Open
{
  // The window fetches its object itself, so even that first request can be held.
  ById,
  //! The object is fetched first and handed over.
  ByObject,
  ClockWindow,
  WorldList,
  // A panel of the main window and not a window of its own, which is why closedFirst() skips it.
  ServerLog,
  IntroductionWizard,
  //! Through Ctrl+N, its reply and the switch to the world it made.
  NewWorldWizard,
  //! For the board of the row's id.
  NewBoardWizard,
  AddInterfaceWizard,
  //! Its interface list held.
  LNCVProgrammer,
};

// The rows fill this by position, so a new field belongs at the end and the order of the existing
// ones must stay.
struct Row
{
  Open open = Open::ById;
  QString id;
  SubWindowType type = SubWindowType::Object;
  //! Replies withheld once the window has been built (ById: before it is asked for).
  QList<Command> hold;
  Use use = Use::Nothing;
  //! It holds nothing of the session, and stays for the user.
  bool staysOpen = false;
};
}

// Lets a Row travel through QTest's data table as a column type. It has to stand at global scope,
// outside the unnamed namespace, and before the first use as a column.
Q_DECLARE_METATYPE(Row)

// Every window and editor goes cleanly when its session ends or it is
// closed first, whatever it had asked of the server: nothing reaches a
// destroyed widget and every mirror is freed.
class WindowLifetimeTest : public QObject
{
  Q_OBJECT

  struct Session : TestServerWindow
  {
    // The world is filled on construction, so it is complete before a test calls connect().
    Session() { fill(world); }

    //! Disconnects; false when the session did not end in time.
    bool end()
    {
      // This local pointer keeps the connection alive through the wait. What is waited for is
      // therefore the main window letting go of it, not its destruction. Without a connection
      // there is nothing to end and the result is true.
      if(auto connection = window.connection())
      {
        connection->disconnectFromHost();
        return QTest::qWaitFor([&]() { return !window.connection(); }, 10000);
      }
      return true;
    }

  };

  //! Opens the row's window; null when it did not open.
  static QWidget* open(Session& session, const Row& row)
  {
    MainWindow& window = session.window;
    // There is no default case, so a new way to open falls through to the null at the end, which
    // prepare() reports as a failure.
    switch(row.open)
    {
      case Open::ById:
        window.showObject(row.id, row.type);
        // The window is looked up right after the request, under the key built from type and id. A
        // missing key gives null.
        return window.subWindows().value(Workspace::subWindowKey(row.type, row.id));
      case Open::ByObject:
      {
        ObjectPtr object;
        // The error is not looked at: a failed fetch leaves the pointer empty and ends in the
        // timeout below.
        window.connection()->getObject(row.id, [&object](const ObjectPtr& o, std::optional<const Error>) { object = o; });
        if(!QTest::qWaitFor([&]() { return object != nullptr; }, 5000))
          return nullptr;
        window.showObject(object, row.type);
        return window.subWindows().value(Workspace::subWindowKey(row.type, row.id));
      }
      case Open::ClockWindow:
        // The clock comes from the server some time after connecting, so it may not be there yet.
        if(!QTest::qWaitFor([&]() { return window.clock() != nullptr; }, 5000))
          return nullptr;
        window.viewClockWindow(true);
        return window.clockWindow();
      case Open::WorldList:
        window.loadWorld();
        return window.findChild<WorldListDialog*>();
      case Open::ServerLog:
        window.toggleServerLog();
        return window.serverLogWidget();
      case Open::IntroductionWizard:
        return window.showIntroductionWizard();
      case Open::NewWorldWizard:
      {
        // An empty reply to the call is enough to count the new world as requested. The world
        // itself does not change until the push below.
        session.server.setHandler(Command::CallMethod, [&session](const TestServer::Frame& frame) { session.server.reply(frame); });
        // Has to exist before the action is triggered, because it answers the question that comes
        // up with Yes.
        MessageBoxCatcher yes(QMessageBox::Yes);
        window.newWorldAction()->trigger();
        if(!QTest::qWaitFor([&]() { return window.newWorldRequested(); }, 5000))
          return nullptr;
        // Taken away again, so that method calls made later in this row go unanswered as in the
        // other rows.
        session.server.clearHandler(Command::CallMethod);
        // Plays the server's part after "new_world": the root now names the second world from
        // fill(), and that switch is what brings up the wizard.
        session.server.pushChange(rootHandle, QStringLiteral("world"), QStringLiteral("world_2"));
        if(!QTest::qWaitFor([&]() { return window.newWorldWizard() != nullptr; }, 5000))
          return nullptr;
        return window.newWorldWizard();
      }
      case Open::NewBoardWizard:
      {
        ObjectPtr board;
        window.connection()->getObject(row.id, [&board](const ObjectPtr& o, std::optional<const Error>) { board = o; });
        if(!QTest::qWaitFor([&]() { return board != nullptr; }, 5000))
          return nullptr;
        window.showNewBoardWizard(board);
        // The main window can have several of these wizards; the newest one is at the back.
        return window.newBoardWizards().empty() ? nullptr : window.newBoardWizards().back();
      }
      case Open::AddInterfaceWizard:
        window.showAddInterfaceWizard();
        return window.addInterfaceWizard();
      case Open::LNCVProgrammer:
      {
        // held from the start: the programmer asks as it is made
        session.server.holdReplies(Command::GetObject);
        window.findChild<QAction*>(QStringLiteral("lncv_programmer"))->trigger();
        auto* programmer = window.findChild<::LNCVProgrammer*>();
        // Besides the programmer itself, this waits for its request to be parked, so the row
        // really starts with an answer outstanding.
        if(!programmer || !QTest::qWaitFor([&]() { return session.server.heldCount(Command::GetObject) > 0; }, 5000))
          return nullptr;
        // The programmer is the content of a window. The window around it is what gets closed and
        // has to go.
        return programmer->parentWidget();
      }
    }
    return nullptr;
  }

  //! Does what the row does to its open window; the widget that must then
  //! go with the session (the window, or a dialog it opened), null when that failed.
  static QWidget* use(Session& session, QWidget& widget, const Row& row)
  {
    // The lookup comes after the action, since the picker does not exist before it. If the picker
    // is not found the result is null as well, and prepare() treats that as a failure.
    return doUse(session, widget, row) ? usedWidget(widget, row) : nullptr;
  }

  static QWidget* usedWidget(QWidget& widget, const Row& row)
  {
    if(row.use != Use::PickReference)
      return &widget;
    // Searches windows of any modality, because the picker is opened with open() and does not run
    // an event loop of its own.
    return shownWindow<ObjectSelectListDialog>(Modality::Any);
  }

  // The branches share a pattern: wait until the control exists, as the window may still be
  // loading, act on it, then wait until the server has the request. True means the request is on
  // the server's side, so the test can go on to break things.
  static bool doUse(Session& session, QWidget& widget, const Row& row)
  {
    TestServer& server = session.server;
    switch(row.use)
    {
      case Use::Nothing:
        return true;
      case Use::TypeInLineEdit:
      {
        if(!QTest::qWaitFor([&]() { return descendant<PropertyLineEdit>(widget) != nullptr; }, 5000))
          return false;
        // Held before the key is pressed, so the reply cannot get out between the typing and the
        // check.
        server.holdReplies(Command::SetProperty);
        QTest::keyClicks(descendant<PropertyLineEdit>(widget), QStringLiteral("x"));
        return QTest::qWaitFor([&]() { return server.heldCount(Command::SetProperty) > 0; }, 5000);
      }
      case Use::StepSpinBox:
      {
        if(!QTest::qWaitFor([&]() { return descendant<PropertySpinBox>(widget) != nullptr; }, 5000))
          return false;
        server.holdReplies(Command::SetProperty);
        descendant<PropertySpinBox>(widget)->stepBy(1);
        return QTest::qWaitFor([&]() { return server.heldCount(Command::SetProperty) > 0; }, 5000);
      }
      case Use::CreateInList:
      {
        ObjectListWidget* list = nullptr;
        // The list is assigned inside the condition, so the last successful poll leaves it set.
        // The create action is checked too, since the list widget can be there before it.
        if(!QTest::qWaitFor([&]() { return (list = widget.findChild<ObjectListWidget*>()) && list->actionCreate(); }, 5000))
          return false;
        // Counted before the trigger, so that a call made while the window was being built does
        // not pass for this one.
        const int calls = server.count(Command::CallMethod);
        list->actionCreate()->trigger();
        return server.waitForFrame(Command::CallMethod) && server.count(Command::CallMethod) > calls;
      }
      case Use::OpenReference:
      {
        if(!QTest::qWaitFor([&]() { return descendant<PropertyObjectEdit>(widget) != nullptr; }, 5000))
          return false;
        server.holdReplies(Command::GetObjectPropertyObject);
        descendant<PropertyObjectEdit>(widget)->openButton()->click();
        return QTest::qWaitFor([&]() { return server.heldCount(Command::GetObjectPropertyObject) > 0; }, 5000);
      }
      case Use::PickReference:
      {
        PropertyObjectEdit* edit = nullptr;
        const auto findSelectable = [&]()
        {
          // Not every reference editor has a select button, so the first one found will not do.
          // The loop does not stop at a match, so with several the last one counts.
          for(QWidget* child : widget.findChildren<QWidget*>())
            if(auto* candidate = dynamic_cast<PropertyObjectEdit*>(child); candidate && candidate->selectButton())
              edit = candidate;
          return edit != nullptr;
        };
        if(!QTest::qWaitFor(findSelectable, 5000))
          return false;
        // the picker on the editor, opened without a loop of its own, which
        // would hold up this test until it closed
        PropertyObjectEdit::setSelectObject(
          [](ObjectProperty& property, QWidget* parent)
          {
            // Deletes itself on closing; otherwise it would live on as a child of its parent and
            // closedFirst() would wait for it in vain.
            auto* picker = new ObjectSelectListDialog(property, parent);
            picker->setAttribute(Qt::WA_DeleteOnClose);
            picker->open();
          });
        edit->selectButton()->click();
        // The hook is shared by all reference editors and would stay for the rows that follow.
        // click() has already run it by now, so it can be cleared right away.
        PropertyObjectEdit::setSelectObject({});
        return QTest::qWaitFor(
          [&]()
          {
            // All three must hold: the picker is on screen, it is still loading and its request is
            // parked. The row sets the hold on GetObject before this runs, because prepare()
            // applies the holds ahead of use().
            auto* picker = qobject_cast<ObjectSelectListDialog*>(usedWidget(widget, row));
            return picker && picker->isLoading() && server.heldCount(Command::GetObject) > 0;
          },
          5000);
      }
      case Use::ChooseInterface:
      {
        auto* wizard = qobject_cast<QWizard*>(&widget);
        if(!wizard)
          return false;
        wizard->next();
        auto* list = wizard->currentPage()->findChild<QListWidget*>();
        // The third entry is chosen below, so there must be at least three. A shorter list fails
        // here instead of selecting nothing.
        if(!list || list->count() < 3)
          return false;
        const int calls = server.count(Command::CallMethod);
        list->setCurrentRow(2); // creates at once
        wizard->next();
        // The wait is for the "create" to go out. fill() leaves it without an answer, so the
        // wizard stays on its pending step.
        return QTest::qWaitFor([&]() { return server.count(Command::CallMethod) > calls; }, 5000);
      }
    }
    return false;
  }

  //! Opens the row's window and gets it to the point where it waits for the
  //! server; null when that failed.
  static QWidget* prepare(Session& session, const Row& row)
  {
    // Opened by id, the window sends its fetch at once, so the holds must already be in place.
    if(row.open == Open::ById)
      for(Command command : row.hold)
        session.server.holdReplies(command);
    QWidget* widget = open(session, row);
    if(!widget)
      return nullptr;
    // For the other ways the holds come after opening. Set earlier, a hold on GetObject would also
    // park the fetch that open() makes for Open::ByObject, and that would run into its 5 second
    // timeout.
    if(row.open != Open::ById)
    {
      // let the window build and ask for what it needs, then hold what follows
      for(Command command : row.hold)
        session.server.holdReplies(command);
    }
    QWidget* used = use(session, *widget, row);
    if(!used)
      return nullptr;
    // Shows that each hold has caught something, so the row cannot pass with nothing outstanding.
    // This is checked for windows opened by id alone; the others have their own waits in open() or
    // doUse(), or none.
    for(Command command : row.hold)
      if(row.open == Open::ById && !QTest::qWaitFor([&]() { return session.server.heldCount(command) > 0; }, 5000))
        return nullptr;
    return used;
  }

private Q_SLOTS:
  void initTestCase()
  {
    prepareWindowTests();
  }

  void init()
  {
    // Rows share one persistent store, so stored geometry and window lists of one row would
    // otherwise carry over into the next.
    QSettings().clear();
  }

  // closedFirst() uses this table too, so a new row is tested both ways. The same held command
  // means different things by the way of opening: with Open::ById it can stop the window's first
  // fetch, with Open::ByObject it parks what the finished window asks for afterwards.
  void windows_data()
  {
    QTest::addColumn<Row>("row");
    const QList<Command> references{Command::GetObjectPropertyObject};
    const QList<Command> lists{Command::GetVectorPropertyObjects};
    const QList<Command> objects{Command::GetObject};

    QTest::newRow("object editor, line edit typed in") << Row{Open::ById, "editor", SubWindowType::Object, {}, Use::TypeInLineEdit};
    QTest::newRow("object editor, spin box stepped") << Row{Open::ById, "editor", SubWindowType::Object, {}, Use::StepSpinBox};
    // The window never gets its object here, so it ends while still without content. Compare the
    // candidates row, which holds the same command but has its editors built.
    QTest::newRow("object editor, its own fetch held") << Row{Open::ById, "editor", SubWindowType::Object, objects, Use::Nothing};
    QTest::newRow("object editor, sub-object and decoder held") << Row{Open::ById, "editor", SubWindowType::Object, references, Use::Nothing};
    QTest::newRow("object editor, candidates and functions held") << Row{Open::ByObject, "editor", SubWindowType::Object, objects, Use::Nothing};
    QTest::newRow("object editor, reference being opened") << Row{Open::ByObject, "editor", SubWindowType::Object, {}, Use::OpenReference};
    QTest::newRow("object editor, everything answered") << Row{Open::ById, "editor", SubWindowType::Object, {}, Use::Nothing};
    QTest::newRow("lua script, name typed in") << Row{Open::ById, "script_1", SubWindowType::Object, {}, Use::TypeInLineEdit};
    QTest::newRow("lua script list, create pending") << Row{Open::ById, "world.lua_scripts", SubWindowType::Object, {}, Use::CreateInList};
    QTest::newRow("train list, table pending") << Row{Open::ById, "world.trains", SubWindowType::Object, {}, Use::Nothing};
    QTest::newRow("interface list, table pending") << Row{Open::ById, "world.interfaces", SubWindowType::Object, {}, Use::Nothing};
    QTest::newRow("input monitor, states pending") << Row{Open::ById, "monitor", SubWindowType::Object, {}, Use::Nothing};
    QTest::newRow("output keyboard, states pending") << Row{Open::ById, "keyboard", SubWindowType::Object, {}, Use::Nothing};
    QTest::newRow("node list, table pending") << Row{Open::ById, "cbus_nodes", SubWindowType::Object, {}, Use::Nothing};
    QTest::newRow("output map, items held") << Row{Open::ById, "map_1", SubWindowType::Object, lists, Use::Nothing};
    // Nothing is held, so this covers the map with its items and actions filled in, where the row
    // before stops at the request for the items.
    QTest::newRow("output map, answered") << Row{Open::ById, "map_1", SubWindowType::Object, {}, Use::Nothing};
    QTest::newRow("items editor, item fetches held") << Row{Open::ByObject, "block_map", SubWindowType::Object, objects, Use::Nothing};
    QTest::newRow("route, entries held") << Row{Open::ById, "route_1", SubWindowType::Object, lists, Use::Nothing};
    QTest::newRow("board window") << Row{Open::ById, "board_1", SubWindowType::Board, {}, Use::Nothing};
    // this server never answers the window's request for its throttle object
    QTest::newRow("throttle window, its throttle awaited") << Row{Open::ById, "train_1", SubWindowType::Throttle, {}, Use::Nothing};
    QTest::newRow("clock window") << Row{Open::ClockWindow, "", SubWindowType::Object, {}, Use::Nothing};
    QTest::newRow("world list, list held") << Row{Open::WorldList, "", SubWindowType::Object, objects, Use::Nothing};
    QTest::newRow("server log") << Row{Open::ServerLog, "", SubWindowType::Object, {}, Use::Nothing};
    QTest::newRow("reference picker, candidates held") << Row{Open::ByObject, "picker_host", SubWindowType::Object, objects, Use::PickReference};
    // The trailing true sets staysOpen: windows() then expects the wizard to outlive the session
    // and to close normally afterwards.
    QTest::newRow("introduction wizard") << Row{Open::IntroductionWizard, "", SubWindowType::Object, {}, Use::Nothing, true};
    QTest::newRow("new-world wizard") << Row{Open::NewWorldWizard, "", SubWindowType::Object, {}, Use::Nothing};
    QTest::newRow("new-board wizard") << Row{Open::NewBoardWizard, "board_1", SubWindowType::Object, {}, Use::Nothing};
    QTest::newRow("add-interface wizard, create pending") << Row{Open::AddInterfaceWizard, "", SubWindowType::Object, {}, Use::ChooseInterface};
    QTest::newRow("LNCV programmer, interfaces held") << Row{Open::LNCVProgrammer, "", SubWindowType::Object, objects, Use::Nothing};
  }

  //! The server ends the session while the window waits for it.
  void windows()
  {
    QFETCH(Row, row);
    Session session;
    QVERIFY(session.connect());
    QPointer<QWidget> widget = prepare(session, row);
    QVERIFY(widget);
    // no window asks for an object without an id (the round trip asks for one)
    if(!row.hold.contains(Command::GetObject))
      QVERIFY(session.sync());
    // An empty reference, such as the one in the picker host, must not lead to a request with an
    // empty id.
    QVERIFY(!requestedObjectIds(session.server).contains(QString()));

    // A weak pointer does not keep the connection alive, so its expiry shows that windows, editors
    // and mirrors have all released theirs.
    std::weak_ptr<Connection> connection = session.window.connection();
    // Taken just before the drop and compared at the end: a window that tries to unsubscribe or
    // save through the ended session would add a frame.
    const qsizetype sent = session.server.frames().size();
    session.server.closeClient();
    QTRY_VERIFY_WITH_TIMEOUT(!session.window.connection(), 10000);
    // the world switch closed the window, the session's mirrors are freed
    if(row.staysOpen)
      QTRY_VERIFY_WITH_TIMEOUT(connection.expired(), 10000);
    else
      QTRY_VERIFY_WITH_TIMEOUT(widget.isNull(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(connection.expired(), 10000);
    // nothing went out for the ended session on its way
    QCOMPARE(session.server.frames().size(), sent);
    // Reached with a live widget for staysOpen rows alone, since the others have already been
    // required to be gone. The widget must still be visible and must close in the usual way.
    if(widget)
    {
      QVERIFY(widget->isVisible());
      widget->close();
      QTRY_VERIFY(widget.isNull());
    }
  }

  //! A refused delete's error box is up while events go on reaching the
  //! mirror, and the session ends under it: the list's window goes with its
  //! box, and nothing reaches either after.
  void refusedDeleteBoxLeavesTheSessionGoing()
  {
    Session session;
    // Both helpers are set up before connect(), so their answers are ready when the first request
    // comes. Being declared after the session, they are also destroyed before it.
    RequestServer requests{session.server, session.world};
    TableServing tables{session.server};
    TableServing::Table table;
    // A handle that no object in fill() has, so the table cannot be mistaken for one of them.
    table.handle = 300;
    table.rows = {{QStringLiteral("train_1"), QStringLiteral("Express")}};
    tables.add(51, table);
    // The refusal carries the train's id as its argument. Its code 4000006 has to turn up as the
    // title "E0006" of the box further down.
    requests.setMethod(51, QStringLiteral("delete"),
      [](const RequestServer::Call& call) { return RequestServer::Result::error(4000006, {call.stringArgument(0)}); });
    // a box that blocks would hold the test here: close any box late, so it fails instead
    QTimer unblock;
    unblock.setSingleShot(true);
    connect(&unblock, &QTimer::timeout, this,
      []()
      {
        // Closing the box would let a blocked trigger() return. The search for the box that
        // follows would then fail instead of the test hanging.
        if(auto* box = shownModal<QMessageBox>())
          box->done(QMessageBox::Ok);
      });
    QVERIFY(session.connect());

    // The test keeps its own mirror of the train, to see a pushed change arrive while the box is
    // open.
    ObjectPtr train;
    session.window.connection()->getObject(QStringLiteral("train_1"), [&train](const ObjectPtr& object, std::optional<const Error>) { train = object; });
    QTRY_VERIFY_WITH_TIMEOUT(train, 10000);
    session.window.showObject(QStringLiteral("world.trains"), SubWindowType::Object);
    QPointer<QWidget> window = session.window.subWindows().value(Workspace::subWindowKey(SubWindowType::Object, QStringLiteral("world.trains")));
    QVERIFY(window);
    ObjectListWidget* list = nullptr;
    // Three things become ready one after another: the list widget, its delete action and the
    // first table row. The row must show train_1, because it is the one selected and deleted next.
    QTRY_VERIFY_WITH_TIMEOUT((list = descendant<ObjectListWidget>(*window)) && list->actionDelete()
        && list->tableWidget()->tableModel() && list->tableWidget()->getRowObjectId(0) == QStringLiteral("train_1"), 10000);
    list->tableWidget()->selectRow(0);

    // At 20 seconds this is longer than any single wait below, so it does not close the box while
    // one of them is still succeeding.
    unblock.start(20000);
    list->actionDelete()->trigger();
    QPointer<QMessageBox> box;
    // This line is reached while the box is open, which shows that trigger() came back without
    // waiting for an answer.
    QTRY_VERIFY_WITH_TIMEOUT((box = shownModal<QMessageBox>()), 10000);
    QCOMPARE(box->windowTitle(), QStringLiteral("E0006"));

    QVERIFY(session.server.pushChange(40, QStringLiteral("name"), QStringLiteral("Renamed")));
    // The new name in the mirror shows that events are still handled while the box is up, and the
    // box must have survived that.
    QTRY_COMPARE_WITH_TIMEOUT(train->getPropertyValueString(QStringLiteral("name"), QString()), QStringLiteral("Renamed"), 10000);
    QVERIFY(box);
    QVERIFY(box->isVisible());

    // Dropped before the session ends, so that the test does not hold on to a mirror of a closed
    // connection.
    train.reset();
    session.server.closeClient();
    QTRY_VERIFY_WITH_TIMEOUT(!session.window.connection(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    // Checked without waiting: once the list's window is gone, its box must be gone too.
    QVERIFY(box.isNull());
    unblock.stop();
  }

  void closedFirst_data()
  {
    // The same rows as in windows(), so the two ways to end are tested on the same windows.
    windows_data();
  }

  //! The window is closed while the server holds its replies; they arrive
  //! after it is gone.
  void closedFirst()
  {
    QFETCH(Row, row);
    if(row.open == Open::ServerLog)
      QSKIP("the server log is a panel, not a window");
    Session session;
    QVERIFY(session.connect());
    QPointer<QWidget> widget = prepare(session, row);
    QVERIFY(widget);

    widget->close();
    QTRY_VERIFY_WITH_TIMEOUT(widget.isNull(), 10000);
    // These are the four commands that the rows and doUse() hold between them. Each hold is lifted
    // before its parked replies are sent, whichever of them the row used. A new command used in a
    // row has to be added here.
    for(Command command : {Command::SetProperty, Command::GetObject, Command::GetObjectPropertyObject, Command::GetVectorPropertyObjects})
    {
      session.server.holdReplies(command, false);
      session.server.releaseHeld(command);
    }
    // a late reply reached the client and went nowhere
    std::optional<Error> error;
    // Asking for an unknown object makes a round trip whose answer follows the released replies.
    // It can be answered because the hold on GetObject has been lifted above.
    bool answered = false;
    session.window.connection()->getObject(QStringLiteral("no such object"),
      [&](const ObjectPtr&, std::optional<const Error> e)
      {
        answered = true;
        error = e;
      });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    QVERIFY(error);
    // The session must still end normally after the early close, with the main window letting go
    // of the connection in time.
    QVERIFY(session.end());
  }
};

// Supplies a main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in
// this source, so its generated moc code is included right after it.
QTEST_MAIN(WindowLifetimeTest)
#include "tst_windowlifetime.moc"
