/*
 * Drives the wizards and the windows that open them through Qt Test, comparing page titles,
 * property values and the writes a test server receives. Cases that need a small fixed world call
 * describe() before the server starts, then fetch objects over the connection, push changes from
 * the server side and accept or reject a wizard. writes() turns the recorded frames into text, so
 * a case can tell a cancel that restores values from a finish that sends none. Stored settings are
 * emptied before each case and the locale is dropped after it. Results that arrive through the
 * event loop are polled with QTRY macros, while immediate effects are checked with plain QVERIFY
 * or QCOMPARE.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "demowindow.hpp"
#include "windowtests.hpp"
#include "demoitems.hpp"
#include "demoserver.hpp"
#include "foundation/boardsettings.hpp"
#include "foundation/generalsettings.hpp"
#include "foundation/locale.hpp"
#include "mirror/abstractproperty.hpp"
#include "modalboxes.hpp"
#include "protocol/connection.hpp"
#include "shell/connectdialog.hpp"
#include "shell/mainwindow.hpp"
#include "shell/startup.hpp"
#include "testsession.hpp"
#include "wizard/introductionwizard.hpp"
#include "wizard/listpage.hpp"
#include "wizard/newboardwizard.hpp"
#include "wizard/newworldwizard.hpp"
#include "wizard/propertypage.hpp"
#include "wizard/radiopage.hpp"
#include "wizard/textpage.hpp"
#include "wizard/wizard.hpp"

namespace
{
// The handles reappear as literal text in the expected writes: "2:name=Harbour" is a write to the
// world and "3:name=Station" one to the first board. Renumbering them means changing those strings
// too.
constexpr uint32_t rootHandle = 1;
constexpr uint32_t worldHandle = 2;
constexpr uint32_t boardHandle = 3;
constexpr uint32_t otherBoardHandle = 4;
// Milliseconds, an upper bound for waits on the server. The waits return as soon as their
// condition holds, so a large value costs time only when a case fails.
constexpr int timeout = 10000;

using Item = ItemDescription;

//! A world with the properties named (of "name", "scale", "scale_ratio")
//! and two boards.
void describe(TestSession& session, const QStringList& worldProperties)
{
  // Callers run this before the server starts or listens, so the world is complete when a client
  // asks for it. The root refers to the world by its id, "world", and pushing an empty id for that
  // property later closes the world.
  session.world.rootHandle = rootHandle;
  session.world.add({rootHandle, QStringLiteral("morvikelund"), {Item::objectProperty(QStringLiteral("world"), QStringLiteral("world"))}});
  ObjectDescription world(worldHandle, QStringLiteral("world"), {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world"), PropertyFlags::AccessRead)});
  // A property that is not named is left out altogether rather than added empty. The new-world
  // wizard answers to that absence by dropping a page or a form row.
  if(worldProperties.contains(QStringLiteral("name")))
    world.add(Item::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Harbour")));
  // The starting value 1 is what a cancelled wizard is expected to write back. The Values
  // attribute lists what the enum may take, including the 3 that a case pushes as an edit.
  if(worldProperties.contains(QStringLiteral("scale")))
    world.add(Item::enumProperty(QStringLiteral("scale"), QStringLiteral("world_scale"), 1)
        .arrayAttribute(AttributeName::Values, ValueType::Enum, DemoItems::enumValues({0, 1, 2, 3, 255})));
  if(worldProperties.contains(QStringLiteral("scale_ratio")))
    world.add(Item::property(QStringLiteral("scale_ratio"), ValueType::Float, 160.0));
  session.world.add(world);
  // Both boards start with the name "Station", so in a recorded write the handle is what tells
  // them apart.
  for(const auto& [handle, id] : {std::pair{boardHandle, "board_1"}, std::pair{otherBoardHandle, "board_2"}})
    session.world.add(ObjectDescription(handle, QStringLiteral("board"),
      {
        Item::property(QStringLiteral("id"), ValueType::String, QString::fromLatin1(id), PropertyFlags::AccessRead),
        Item::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Station")),
      }));
}

//! "handle:name=value" of each property write the server received.
QStringList writes(const TestServer& server)
{
  // Stays empty when no SetProperty frame has arrived. That proves nothing was sent only after a
  // round trip or the end of the session, since a write may still be on its way.
  QStringList result;
  for(const auto& frame : server.frames(Message::Command::SetProperty))
  {
    auto message = frame.message();
    // The reads consume the message, so they must follow its field order: handle, name, value
    // type, value. A frame for handle 2, "scale", Enum and 1 becomes "2:scale=1".
    const auto handle = message->read<uint32_t>();
    const QString name = QString::fromLatin1(message->read<QByteArray>());
    const auto type = message->read<ValueType>();
    // Strings are read as UTF-8 bytes, and integers and enums share one 64-bit form. Other types,
    // such as the float scale_ratio, give "?" and their bytes stay unread, which does no harm
    // because nothing is read from the message afterwards.
    QString value;
    if(type == ValueType::String)
      value = QString::fromUtf8(message->read<QByteArray>());
    else if(type == ValueType::Integer || type == ValueType::Enum)
      value = QString::number(message->read<int64_t>());
    else
      value = QStringLiteral("?");
    // The name and value go into one arg() call, which fills both places in a single pass. With
    // chained calls, a "%3" inside a name would be taken for a placeholder.
    result.append(QStringLiteral("%1:%2=%3").arg(handle).arg(name, value));
  }
  return result;
}

// Lists the titles in page id order, without showing the wizard or walking through it, so it
// covers pages the user has not reached.
QStringList pageTitles(const QWizard& wizard)
{
  QStringList titles;
  for(int id : wizard.pageIds())
    titles.append(wizard.page(id)->title());
  return titles;
}

QString outputPath(const QString& fileName)
{
  // The temporary directory is used only when the variable is unset. The result of mkpath() is not
  // checked here, so a directory that cannot be made shows up as a failed save in the caller.
  const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(dir);
  return QDir(dir).filePath(fileName);
}
}

// The wizard base and its page kinds; the introduction, new-world and
// new-board wizards; how the main window and start-up open them.
class TestWizards : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    prepareWindowTests();
  }

  void init()
  {
    // Runs before each test function and each data row. Without it, an introduction flag switched
    // off by one case would still be off in the next, and the cases that expect a first run would
    // fail.
    QSettings().clear();
  }

  void cleanup()
  {
    // Most cases compare message ids such as "wizard.button:next", so a locale set up by one case
    // must not outlive it and translate the texts of the next.
    Locale::instance.reset();
  }

  void listPageFilters_data()
  {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("pick"); // visible row chosen
    QTest::addColumn<int>("index"); // its index in the full list
    QTest::newRow("everything") << "" << QStringList{"DCC-EX", "ESU ECoS", "LocoNet", "ESU ECoS 2", "Z21"} << 3 << 3;
    // Shows why the two index columns differ: "ecos" keeps items 1 and 3 of the full list, so
    // visible row 1 must be reported as index 3. The search also ignores case.
    QTest::newRow("ecos") << "ecos" << QStringList{"ESU ECoS", "ESU ECoS 2"} << 1 << 3;
    QTest::newRow("upper case") << "LOCO" << QStringList{"LocoNet"} << 0 << 2;
    // With no match there is no row to choose, so a pick of -1 skips the selection and the page
    // must go on reporting -1.
    QTest::newRow("nothing") << "xyz" << QStringList{} << -1 << -1;
  }

  void listPageFilters()
  {
    QFETCH(QString, search);
    QFETCH(QStringList, shown);
    QFETCH(int, pick);
    QFETCH(int, index);
    ListPage page;
    page.setItems({"DCC-EX", "ESU ECoS", "LocoNet", "ESU ECoS 2", "Z21"});
    auto* field = page.findChild<QLineEdit*>();
    auto* list = page.findChild<QListWidget*>();
    QVERIFY(field && list);
    QCOMPARE(field->placeholderText(), QStringLiteral("wizard.page.list:search"));
    field->setText(search);
    QStringList texts;
    for(int row = 0; row < list->count(); ++row)
      texts.append(list->item(row)->text());
    QCOMPARE(texts, shown);
    // Filtering alone selects nothing, even when a single item is left, as in the "LOCO" row.
    QCOMPARE(page.selectedItemIndex(), -1);
    if(pick >= 0)
      list->setCurrentRow(pick);
    QCOMPARE(page.selectedItemIndex(), index);
    // a new search rebuilds the list: nothing is current any more
    field->setText(search + QStringLiteral("x"));
    // The search passes through a different text first because QLineEdit emits no textChanged when
    // it is set to the text it already holds, and the list would then keep its current row.
    field->setText(search);
    QCOMPARE(page.selectedItemIndex(), -1);
  }

  void radioPage()
  {
    RadioPage page;
    // Taken while the page has no items, relying on the bottom label being the last QLabel child.
    auto* bottom = page.findChildren<QLabel*>().last();
    // The page is never shown, so isVisible() would be false whatever the label's own state.
    // isHidden() tells whether the label itself was hidden.
    QVERIFY(bottom->isHidden());
    QCOMPARE(page.currentIndex(), -1);
    // The two flags are checked, then disabled. This item has neither, so the page still has no
    // current index.
    page.addItem(QStringLiteral("A"), false, false);
    page.addItem(QStringLiteral("B"), true, true); // disabled wins: not checked
    page.addItem(QStringLiteral("C"), false, false);
    const auto buttons = page.findChildren<QRadioButton*>();
    QCOMPARE(buttons.size(), 3);
    QVERIFY(!buttons[1]->isEnabled());
    QVERIFY(!buttons[1]->isChecked());
    QCOMPARE(page.currentIndex(), -1);
    buttons[2]->setChecked(true);
    // The index counts disabled buttons as well: "C" is 2 although "B" before it cannot be chosen.
    QCOMPARE(page.currentIndex(), 2);

    // the buttons stand in the order of the calls, above the bottom text
    auto* layout = static_cast<QBoxLayout*>(page.layout());
    // Buttons 0 and 2 stand at layout positions 1 and 3, because one layout item comes before the
    // first button. Anything added above the buttons shifts these numbers.
    QCOMPARE(layout->indexOf(buttons[0]), 1);
    QCOMPARE(layout->indexOf(buttons[2]), 3);
    QCOMPARE(layout->indexOf(bottom), layout->count() - 1);

    page.setBottomText(QStringLiteral("Below"));
    QVERIFY(!bottom->isHidden());
    page.setBottomText(QString());
    QVERIFY(bottom->isHidden());

    page.clear();
    // The buttons must be gone as soon as clear() returns. Buttons merely queued with
    // deleteLater() would still be found here as children.
    QVERIFY(page.findChildren<QRadioButton*>().isEmpty());
    QCOMPARE(page.currentIndex(), -1);
    // Numbering starts again at 0 after clear(), and an enabled item added as checked becomes the
    // current one straight away.
    page.addItem(QStringLiteral("D"), true, false);
    QCOMPARE(page.currentIndex(), 0);
  }

  void wizardPages()
  {
    TestSession session;
    // Only the name is described, so asking for "scale" below stands for a property the server
    // does not have.
    describe(session, {QStringLiteral("name")});
    QVERIFY(session.start());
    const ObjectPtr world = session.connection->world();
    QVERIFY(world);

    Wizard wizard;
    QCOMPARE(wizard.buttonText(QWizard::NextButton), QStringLiteral("wizard.button:next"));
    QCOMPARE(wizard.buttonText(QWizard::BackButton), QStringLiteral("wizard.button:back"));
    QCOMPARE(wizard.buttonText(QWizard::FinishButton), QStringLiteral("wizard.button:finish"));
    QCOMPARE(wizard.buttonText(QWizard::CancelButton), QStringLiteral("wizard.button:cancel"));
    TextPage* text = wizard.addTextPage(QStringLiteral("Title"), QStringLiteral("<b>Words</b>"));
    PropertyPage* properties = wizard.addPropertyPage(QStringLiteral("Name"), QStringLiteral("Give it a name"),
      {world->getProperty(QStringLiteral("name")), world->getProperty(QStringLiteral("scale")), nullptr});
    // Page ids follow the order of the add calls, starting at 0. Other cases rely on this order
    // when they pick a page by its position in pageIds().
    QCOMPARE(wizard.pageIds(), (QList<int>{0, 1}));
    QCOMPARE(text->title(), QStringLiteral("Title"));
    QCOMPARE(text->text(), QStringLiteral("<b>Words</b>"));
    // the absent properties give no row
    auto* form = properties->findChild<QFormLayout*>();
    QVERIFY(form);
    QCOMPARE(form->rowCount(), 1);
    auto* editor = qobject_cast<QLineEdit*>(form->itemAt(0, QFormLayout::FieldRole)->widget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Harbour"));
  }

  void newWorldPages_data()
  {
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("scaleRows");
    const QString intro = QStringLiteral("wizard.new_world.introduction:title");
    const QString name = QStringLiteral("wizard.new_world.name:title");
    const QString scale = QStringLiteral("wizard.new_world.scale:title");
    const QString done = QStringLiteral("wizard.new_world.finalization:title");
    QTest::newRow("all") << QStringList{"name", "scale", "scale_ratio"} << QStringList{intro, name, scale, done} << 2;
    QTest::newRow("no ratio") << QStringList{"name", "scale"} << QStringList{intro, name, scale, done} << 1;
    // The scale page hangs on the scale property, and scale_ratio only adds a second row to it. A
    // page with no property to show is dropped, so the world without properties keeps just the
    // first and last pages.
    QTest::newRow("no scale") << QStringList{"name"} << QStringList{intro, name, done} << 0;
    QTest::newRow("neither") << QStringList{} << QStringList{intro, done} << 0;
  }

  void newWorldPages()
  {
    QFETCH(QStringList, properties);
    QFETCH(QStringList, titles);
    QFETCH(int, scaleRows);
    TestSession session;
    describe(session, properties);
    QVERIFY(session.start());
    NewWorldWizard wizard(session.connection->world());
    QCOMPARE(wizard.windowTitle(), QStringLiteral("wizard.new_world:title"));
    QCOMPARE(pageTitles(wizard), titles);
    if(scaleRows > 0)
    {
      // Position 2 is the scale page only because the rows with a scale also have a name:
      // introduction 0, name 1, scale 2.
      auto* page = wizard.page(wizard.pageIds().at(2));
      QCOMPARE(page->findChild<QFormLayout*>()->rowCount(), scaleRows);
    }
  }

  void newWorldCancelWritesTheOldValuesBack_data()
  {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("finished") << false;
  }

  void newWorldCancelWritesTheOldValuesBack()
  {
    QFETCH(bool, cancel);
    TestSession session;
    describe(session, {QStringLiteral("name"), QStringLiteral("scale"), QStringLiteral("scale_ratio")});
    QVERIFY(session.start());
    const ObjectPtr world = session.connection->world();
    // Built before the edits, so the values it has to restore are "Harbour" and 1. Built after
    // them, it would have "Quay" and 3 as its old values.
    NewWorldWizard wizard(world);
    // the user's edits, as the server echoes them
    QSignalSpy renamed(world->getProperty(QStringLiteral("name")), &BaseProperty::valueChanged);
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("name"), QStringLiteral("Quay")));
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("scale"), qint64(3)));
    QVERIFY(renamed.wait(timeout));
    // Both edits must have reached the client before the wizard closes. Otherwise the case would
    // not show that a cancel undoes a value that had really changed.
    QTRY_COMPARE_WITH_TIMEOUT(world->getProperty(QStringLiteral("scale"))->toInt64(), 3, timeout);

    wizard.show();
    if(cancel)
    {
      wizard.reject();
      // The order of the writes is part of the check. No entry for scale_ratio is expected, as
      // that property was not edited; a write to it would appear as "2:scale_ratio=?".
      QTRY_COMPARE_WITH_TIMEOUT(writes(session.server), (QStringList{"2:name=Harbour", "2:scale=1"}), timeout);
    }
    else
    {
      wizard.accept();
      // a round trip: any write would have come before this reply
      QVERIFY(session.getObject(QStringLiteral("board_1")));
      QVERIFY(writes(session.server).isEmpty());
    }
  }

  void newBoardIntroductionLongThenShort()
  {
    TestSession session;
    // The world needs no properties of its own here, since the wizard works on a board and
    // describe() adds both boards in any case.
    describe(session, {});
    QVERIFY(session.start());
    const ObjectPtr board = session.getObject(QStringLiteral("board_1"));
    QVERIFY(board);
    const QStringList longPages{"wizard.new_board.introduction:title", "wizard.new_board.editing:title", "wizard.new_board.adding:title",
      "wizard.new_board.name:title", "wizard.new_board.finalization:title"};
    const QStringList shortPages{"wizard.new_board.introduction:title", "wizard.new_board.name:title", "wizard.new_board.finalization:title"};

    {
      // cancelling leaves the long introduction for the next board
      NewBoardWizard wizard(board);
      // The page list is complete once the wizard is constructed, so the long or short form
      // depends on the stored setting at that moment. That is why each step below builds a new
      // wizard.
      QCOMPARE(pageTitles(wizard), longPages);
      wizard.show();
      wizard.reject();
    }
    QVERIFY(BoardSettings::instance().showIntroductionWizard.value());
    {
      NewBoardWizard wizard(board);
      QCOMPARE(pageTitles(wizard), longPages);
      auto* first = static_cast<TextPage*>(wizard.page(wizard.pageIds().first()));
      QCOMPARE(first->text(), QStringLiteral("wizard.new_board.introduction.long:text"));
      wizard.show();
      wizard.accept();
    }
    // Finishing is what switches the setting off; the cancelled wizard above left it on. The short
    // form drops the editing and adding pages, going from five pages to three.
    QVERIFY(!BoardSettings::instance().showIntroductionWizard.value());
    {
      NewBoardWizard wizard(board);
      QCOMPARE(pageTitles(wizard), shortPages);
      auto* first = static_cast<TextPage*>(wizard.page(wizard.pageIds().first()));
      QCOMPARE(first->text(), QStringLiteral("wizard.new_board.introduction.short:text"));
    }
  }

  void newBoardCancelWritesTheOldNameBack()
  {
    TestSession session;
    describe(session, {});
    QVERIFY(session.start());
    const ObjectPtr board = session.getObject(QStringLiteral("board_1"));
    NewBoardWizard wizard(board);
    // The spy is connected before the change is pushed, so the signal cannot slip past it. The
    // wizard already exists by then and has "Station" to go back to.
    QSignalSpy renamed(board->getProperty(QStringLiteral("name")), &BaseProperty::valueChanged);
    QVERIFY(session.server.pushChange(boardHandle, QStringLiteral("name"), QStringLiteral("Yard")));
    QVERIFY(renamed.wait(timeout));
    wizard.show();
    wizard.reject();
    QTRY_COMPARE_WITH_TIMEOUT(writes(session.server), QStringList{"3:name=Station"}, timeout);
  }

  void mainWindowKeepsNewBoardWizards()
  {
    TestSession session;
    describe(session, {});
    QVERIFY(session.start());
    const ObjectPtr first = session.getObject(QStringLiteral("board_1"));
    const ObjectPtr second = session.getObject(QStringLiteral("board_2"));
    MainWindow window;
    // A null board is accepted and opens nothing, so the list of wizards stays empty.
    window.showNewBoardWizard(nullptr);
    QVERIFY(window.newBoardWizards().empty());

    window.showNewBoardWizard(first);
    window.showNewBoardWizard(second);
    QCOMPARE(window.newBoardWizards().size(), size_t(2));
    // QPointer turns null when the wizard is destroyed, which lets the case watch the deletion
    // without touching a dead object.
    QPointer<NewBoardWizard> a = window.newBoardWizards()[0];
    QPointer<NewBoardWizard> b = window.newBoardWizards()[1];
    QVERIFY(a->isVisible() && b->isVisible());
    QCOMPARE(a->windowModality(), Qt::WindowModal);
    QCOMPARE(a->parentWidget(), &window);

    a->accept();
    // Leaving the list and being destroyed are separate steps: the window forgets the wizard
    // before accept() returns, while the object itself goes later through the event loop.
    QCOMPARE(window.newBoardWizards(), std::vector<NewBoardWizard*>{b.data()});
    QTRY_VERIFY(!a); // deleted later
    b->reject();
    QVERIFY(window.newBoardWizards().empty());
    QTRY_VERIFY(!b);
  }

  //! The new-board wizards hold a board of the world: they close at once
  //! when the world switches or the session ends, and write nothing back.
  void newBoardWizardsCloseWithTheirWorld_data()
  {
    QTest::addColumn<bool>("sessionEnds");
    QTest::newRow("world closed") << false;
    QTest::newRow("session ended") << true;
  }

  void newBoardWizardsCloseWithTheirWorld()
  {
    QFETCH(bool, sessionEnds);
    TestSession session;
    describe(session, {});
    // Only the server side of the session is started. The client is the main window's own
    // connection, because the window has to notice the world or the session going away.
    QVERIFY(session.server.listen());
    MainWindow window;
    QVERIFY(connectWindow(window, session.server));
    QVERIFY(window.world());
    ObjectPtr first;
    ObjectPtr second;
    // The callbacks store into locals by reference, so the case waits for both boards before going
    // on.
    window.connection()->getObject(QStringLiteral("board_1"), [&](const ObjectPtr& board, std::optional<const Error>) { first = board; });
    window.connection()->getObject(QStringLiteral("board_2"), [&](const ObjectPtr& board, std::optional<const Error>) { second = board; });
    QTRY_VERIFY_WITH_TIMEOUT(first && second, timeout);
    window.showNewBoardWizard(first);
    window.showNewBoardWizard(second);
    QPointer<NewBoardWizard> a = window.newBoardWizards()[0];
    QPointer<NewBoardWizard> b = window.newBoardWizards()[1];
    a->next(); // on the name page
    // the user's rename, as the server echoes it: a cancel would write "Station" back
    QVERIFY(session.server.pushChange(boardHandle, QStringLiteral("name"), QStringLiteral("Yard")));
    QTRY_COMPARE_WITH_TIMEOUT(first->getPropertyValueString(QStringLiteral("name"), QString()), QStringLiteral("Yard"), timeout);
    // Counts frames of every kind, not just property writes. Once the session has ended no round
    // trip is possible, so an unchanged count is the proof that closing the wizards sent nothing.
    const qsizetype sent = session.server.frames().size();

    if(sessionEnds)
    {
      session.server.closeClient();
      QTRY_VERIFY_WITH_TIMEOUT(!window.connection(), timeout);
    }
    else
    {
      // An empty id in the root's world property means that no world is loaded. The connection
      // stays up, unlike in the other row.
      QVERIFY(session.server.pushChange(rootHandle, QStringLiteral("world"), QString()));
      QTRY_VERIFY_WITH_TIMEOUT(!window.world(), timeout);
    }
    // at once, with the switch
    QVERIFY(!a && !b);
    QVERIFY(window.newBoardWizards().empty());
    // With the connection still alive, a round trip makes sure that a write sent while the wizards
    // closed would have arrived before the list is checked.
    if(!sessionEnds)
      QVERIFY(TestSession::roundTrip(*window.connection()));
    QVERIFY(writes(session.server).isEmpty());
    if(sessionEnds)
      QCOMPARE(session.server.frames().size(), sent);
    TestSession::endSession(window.connection(), session.server);
  }

  void introductionFromTheHelpMenu()
  {
    MainWindow window;
    auto* action = window.findChild<QAction*>(QStringLiteral("introduction_wizard"));
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    // The second trigger opens another wizard instead of raising the first, so two are expected.
    // No connection or world is needed for this.
    action->trigger();
    const auto wizards = window.findChildren<IntroductionWizard*>();
    QCOMPARE(wizards.size(), 2);
    QPointer<IntroductionWizard> wizard = wizards.first();
    QCOMPARE(wizard->windowTitle(), QStringLiteral("wizard.introduction:title"));
    QCOMPARE(pageTitles(*wizard), (QStringList{"wizard.introduction.welcome:title", "wizard.introduction.world:title",
                                    "wizard.introduction.edit_mode:title", "wizard.introduction.forum:title"}));
    QVERIFY(wizard->isVisible());
    QCOMPARE(wizard->windowModality(), Qt::WindowModal);
    for(auto* w : wizards)
      w->reject();
    QTRY_VERIFY(!wizard); // deletes itself when closed
  }

  void firstRunIntroducesThenConnects()
  {
    // Relies on init() having emptied the settings, which leaves the flag at its default of true.
    QVERIFY(GeneralSettings::instance().showIntroductionWizard.value());
    MainWindow window;
    // Created before anything can open a connect dialog, so that it is already looking when one
    // appears and can close it.
    ModalCloser<ConnectDialog> closer;
    Options options;
    options.connectTo = QStringLiteral("127.0.0.1:1");
    Startup::connectOrIntroduce(window, options);

    auto* wizard = window.findChild<IntroductionWizard*>();
    QVERIFY(wizard);
    QVERIFY(wizard->isVisible());
    // stored at once, before the wizard finishes
    QVERIFY(!GeneralSettings::instance().showIntroductionWizard.value());
    // the closer has looked since, and found no connect dialog
    const int looks = closer.looks();
    QTRY_VERIFY(closer.looks() > looks);
    QCOMPARE(closer.closed(), 0);

    // cancelled or finished, the connect dialog follows
    wizard->reject();
    // The count is already 1 when reject() returns, so the connect dialog was opened and closed
    // within that call. A cancelled introduction therefore leads on to connecting too.
    QCOMPARE(closer.closed(), 1);

    // the next start connects at once
    Startup::connectOrIntroduce(window, options);
    // The flag is off by now, so this call brings up the dialog directly and the count goes from 1
    // to 2.
    QCOMPARE(closer.closed(), 2);
    // Polled because the rejected wizard is deleted later. A second introduction opened by the
    // call above would keep the list from becoming empty.
    QTRY_VERIFY(window.findChildren<IntroductionWizard*>().isEmpty());
  }

  //! File > New world on the demo server: the empty world arrives and its
  //! wizard opens; loading the demo layout takes the wizard away.
  void newWorldFromTheFileMenu()
  {
    // Loads the English texts, since this case compares real wording such as "New world" and
    // "Scale" where the others compare message ids.
    Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, false);
    DemoWindow d;
    MainWindow& window = d.window;
    window.show();
    QVERIFY(d.start());
    // The handle identifies the demo layout for the rest of the case: it must differ once the new
    // world is there and match again after the layout is loaded.
    const uint32_t layout = window.world()->handle();
    QVERIFY(!window.newWorldWizard());

    const QString layoutName = window.world()->getPropertyValueString(QStringLiteral("name"), QString());
    QVERIFY(!layoutName.isEmpty());
    // Must exist before the action is triggered, as the question about closing the loaded world
    // comes up first and needs its Yes for the new world to be requested.
    MessageBoxCatcher yes(QMessageBox::Yes);
    window.findChild<QAction*>(QStringLiteral("new_world"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(window.newWorldWizard(), timeout);
    // asked first: the layout is closed
    QCOMPARE(yes.boxes.size(), 1);
    QCOMPARE(yes.boxes[0].text, QStringLiteral("A new world closes the loaded world \"%1\". Changes that were not saved are lost.\n\nCreate a new world?")
                                  .arg(layoutName));
    QVERIFY(window.world()->handle() != layout);
    // The request is spent once the wizard has opened. If it stayed set, the world loaded further
    // down could be mistaken for a new one.
    QVERIFY(!window.newWorldRequested());
    QPointer<NewWorldWizard> wizard = window.newWorldWizard();
    // Four pages means that the new world has both a name and a scale, which the two steps to the
    // scale page below depend on.
    QCOMPARE(wizard->pageIds().size(), 4);
    QVERIFY(wizard->isVisible());
    QCOMPARE(wizard->windowTitle(), QStringLiteral("New world"));

    // a picture of the scale page
    wizard->next();
    // The first step leads from the introduction to the name page, the second to the scale page.
    wizard->next();
    QCOMPARE(wizard->currentPage()->title(), QStringLiteral("Scale"));
    QVERIFY(wizard->grab().save(outputPath(QStringLiteral("wizard-new-world-scale.png"))));

    // loading the layout switches the world: the wizard goes at once
    window.connection()->rootObject()->getMethod(QStringLiteral("load_world"))->call(QString(DemoItems::worldUuid));
    QTRY_VERIFY_WITH_TIMEOUT(window.world() && window.world()->handle() == layout, timeout);
    // Checked without polling: when the window reports the layout as its world, the wizard of the
    // previous world must already be destroyed, not just queued for deletion.
    QVERIFY(!wizard);
    QVERIFY(!window.newWorldWizard());
  }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it. Without that include the test would not link.
QTEST_MAIN(TestWizards)
#include "tst_wizards.moc"
