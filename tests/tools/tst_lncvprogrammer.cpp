/*
 * Drives LNCVProgrammer against an in-process server, from the interface list through Start,
 * reads, writes and Stop to refused starts, lost connections and closed windows. ProgrammerSession
 * sets up the objects the server offers, opens the window and supplies helpers to press buttons,
 * fire module answers and list the calls received. A click becomes a call that RequestServer
 * records; the test then fires on_read_response, and the window updates its state and table.
 * Server replies and the module folder are prepared before open(), and followAnswers() has to run
 * once the window holds its programmer object and before answer() is used. Two tests at the end
 * use the main window and the demo server instead.
 */
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <limits>
#include <memory>

#include "democlient.hpp"
#include "demoserver.hpp"
#include "lncvfixture.hpp"
#include "foundation/locale.hpp"
#include "mirror/event.hpp"
#include "shell/mdiarea.hpp"
#include "shell/startup.hpp"
#include "protocol/error.hpp"
#include "mirror/object.hpp"
#include "mirror/tablemodel.hpp"
#include "mirrorserver.hpp"
#include "modeltester.hpp"
#include "requestserver.hpp"
#include "testsession.hpp"
#include "requestserverwindow.hpp"

namespace
{
using Item = ItemDescription;
using Result = RequestServer::Result;

// Expected texts go through the same translation lookup as the window's. This relies on
// initTestCase(), which QtTest runs before the data functions, so they may call it as well.
QString trText(const char* key)
{
  return Locale::tr(QString::fromLatin1(key));
}

// A handle ties an object's description to its table, its method replies and its events, so the
// four must differ from one another.
constexpr uint32_t rootHandle = 1;
constexpr uint32_t worldHandle = 2;
constexpr uint32_t controllersHandle = 3;
constexpr uint32_t programmerHandle = 4;
constexpr int moduleId = 100;
//! The failure time-out the tests run with.
constexpr int shortFailureTimeout = 200;

// Row index and LNCV number agree only at the start: rows 0 to 3 hold LNCVs 0 to 3, row 4 holds
// the second LNCV 3 and row 5 holds LNCV 7. Tests that use a row index depend on this order.
const QByteArray lncvRows =
  "<lncv lncv=\"0\"><name>Address</name><value min=\"1\" max=\"4095\"/></lncv>"
  "<lncv lncv=\"1\"><name>Mode</name><value default=\"1\"><option value=\"0\"><name>Off</name></option><option value=\"1\"><name>On</name></option></value></lncv>"
  "<lncv lncv=\"2\"><name>Delay</name><value gain=\"0.5\" max=\"100\" unit=\"s\"/></lncv>"
  "<lncv lncv=\"3\"><name>First three</name></lncv>"
  "<lncv lncv=\"3\"><name>Second three</name></lncv>"
  "<lncv lncv=\"7\"><name>Version</name><value readonly=\"true\"/></lncv>";

// A session with a world that has one LNCV-capable interface and hands out
// one programmer object, and a programmer window on it.
struct ProgrammerSession
{
  // requests and mirror are built from this member's server and world, so it has to be declared
  // before them; it is then also destroyed after them.
  TestSession session;
  RequestServer requests{session.server, session.world};
  MirrorServer mirror{session.server, session.world};
  LNCVFolder folder;
  std::unique_ptr<LNCVProgrammer> programmer;
  // Read by the reply to "start" at the time of the call, so a test can change the outcome after
  // construction and even between two starts.
  bool startAccepted = true;
  //! Each status text as it came, with " | start page" while the start page is usable.
  QStringList messages;

  // Each flag leaves one method out of an object's description, which gives the window a server
  // that does not offer it. The window itself is not built here, so a test can still change the
  // world, the replies or the database folder before open().
  explicit ProgrammerSession(bool withGetProgrammer = true, bool programmerStarts = true)
  {
    // The only file in the folder, so in the module box it is index 1 and the other-module entry
    // is index 2.
    folder.write(QStringLiteral("module.xml"), moduleFile(lncvRows, moduleId));
    TestWorld& world = session.world;
    world.rootHandle = rootHandle;
    world.add(ObjectDescription(rootHandle, QStringLiteral("root"), {Item::objectProperty(QStringLiteral("world"), QStringLiteral("world"), PropertyFlags::AccessRead)}));
    ObjectDescription layout(worldHandle, QStringLiteral("world"), {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world"), PropertyFlags::AccessRead)});
    if(withGetProgrammer)
      layout.add(Item::method(QStringLiteral("get_lncv_programmer"), ValueType::Object, {ValueType::String}));
    world.add(layout);
    world.add(ObjectDescription(controllersHandle, QStringLiteral("list.lncv_programming_controller"),
      {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world.lncv_programming_controllers"), PropertyFlags::AccessRead)}));
    // Cells are keyed by column, then row: {1, 0} is the name of the first interface and {0, 1}
    // the id of the second. The interface box shows the ids.
    mirror.tables.insert(controllersHandle, MirrorServer::Table{controllersHandle, QStringLiteral("lncv_programming_controller_table"),
      {QStringLiteral("object:id"), QStringLiteral("object:name")}, 2, {{{0, 0}, QStringLiteral("loconet_1")}, {{1, 0}, QStringLiteral("LocoNet")},
        {{0, 1}, QStringLiteral("loconet_2")}, {{1, 1}, QStringLiteral("Second")}}, true});

    // "start" is missing from this list because it is added separately below. The event carries
    // success, LNCV number and raw value, in that order.
    ObjectDescription object(programmerHandle, QStringLiteral("lncv_programmer"),
      {
        Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("loconet_1.lncv_programmer"), PropertyFlags::AccessRead),
        Item::method(QStringLiteral("read"), ValueType::Invalid, {ValueType::Integer}),
        Item::method(QStringLiteral("write"), ValueType::Invalid, {ValueType::Integer, ValueType::Integer}),
        Item::method(QStringLiteral("stop"), ValueType::Invalid),
        Item::event(QStringLiteral("on_read_response"), {ValueType::Boolean, ValueType::Integer, ValueType::Integer}),
      });
    if(programmerStarts)
      object.add(Item::method(QStringLiteral("start"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer}));
    world.add(object);

    // The same handle is returned for each request, which answersConnectedOnce() needs to get one
    // object for two sessions.
    requests.setMethod(worldHandle, QStringLiteral("get_lncv_programmer"), [](const RequestServer::Call&) { return Result::object(programmerHandle); });
    requests.setMethod(programmerHandle, QStringLiteral("start"), [this](const RequestServer::Call&) { return Result::boolean(startAccepted); });
  }

  //! Connects and opens the window; true once the interfaces are listed.
  bool open()
  {
    if(!session.start())
      return false;
    programmer = std::make_unique<LNCVProgrammer>(session.connection);
    // The suffix records whether the start page was usable when the text appeared. A text shown
    // too late, with the page already on, reads "text | start page" and no longer matches the
    // plain text a test looks for.
    QObject::connect(programmer->findChild<QStatusBar*>(), &QStatusBar::messageChanged, programmer.get(),
      [this](const QString& text) { messages.append(text + (pages()->widget(0)->isEnabled() ? QStringLiteral(" | start page") : QString())); });
    programmer->resize(600, 400);
    programmer->show();
    // Three entries are the blank one and two interfaces. The count alone would not do, as rows
    // can be there before their texts; the last text is therefore awaited too.
    if(!waitUntil([this]() { return interfaceBox()->count() == 3 && !interfaceBox()->itemText(2).isEmpty(); }))
      return false;
    // From here on both the box's model and the table model behind it are watched, which covers
    // the changes that interfaceList() pushes later.
    attachModelTester(interfaceBox()->model());
    attachModelTester(session.connection->tableModel(controllersHandle));
    return true;
  }

  QComboBox* interfaceBox() const { return child<QComboBox>(*programmer, "interface"); }
  QComboBox* moduleBox() const { return child<QComboBox>(*programmer, "module"); }
  QTableWidget* table() const { return child<QTableWidget>(*programmer, "lncvs"); }
  QPushButton* button(const char* name) const { return child<QPushButton>(*programmer, name); }
  // Page 0 is the start page with the choices, page 1 the session with the table.
  QStackedWidget* pages() const { return programmer->findChild<QStackedWidget*>(); }
  QString status() const { return programmer->findChild<QStatusBar*>()->currentMessage(); }

  //! Chooses the first interface and the module, then presses Start.
  void start(int module = 1)
  {
    // Both choices come before the click, because Start is disabled without them and a click on a
    // disabled button does nothing.
    interfaceBox()->setCurrentIndex(1);
    moduleBox()->setCurrentIndex(module);
    QTest::mouseClick(button("start"), Qt::LeftButton);
  }

  bool waitForState(LNCVProgrammer::State state) const
  {
    return waitUntil([this, state]() { return programmer->state() == state; });
  }

  //! The module answers; waits until the window has it.
  bool answer(bool ok, int lncv, int value)
  {
    // Each answer gets a number. m_answered is cleared, and the slot from followAnswers() sets it
    // to the current number once the event arrives: for the third answer it goes to 0 and then to
    // 3. That slot is connected after the window's own, and Qt calls slots in the order of
    // connection, so the window has already handled the answer when the wait ends. Without
    // followAnswers() the wait runs out and this returns false.
    const int answered = ++m_answers;
    m_answered = 0;
    mirror.pushEventFired(programmerHandle, QStringLiteral("on_read_response"),
      {{ValueType::Boolean, ok}, {ValueType::Integer, qint64(lncv)}, {ValueType::Integer, qint64(value)}});
    return waitUntil([this, answered]() { return m_answered == answered; });
  }

  //! Counts the answers that reached the window's connection.
  void followAnswers()
  {
    // Before a start has delivered the programmer object there is no event to follow, and nothing
    // is connected. Calling this again for a second session does no harm, since the slot only
    // copies a counter.
    Event* event = programmer->programmer() ? programmer->programmer()->getEvent(QStringLiteral("on_read_response")) : nullptr;
    if(event)
      QObject::connect(event, &Event::fired, programmer.get(), [this]() { m_answered = m_answers; });
  }

  //! Selects the row whose column 0 reads lncv (the last such row).
  void select(const QString& lncv)
  {
    // Searching from the end makes "3" select row 4 rather than row 3, the same row that receives
    // an answer for LNCV 3.
    for(int row = table()->rowCount() - 1; row >= 0; --row)
      if(table()->item(row, 0)->text() == lncv)
      {
        table()->setCurrentCell(row, 0);
        return;
      }
    // QFAIL records the failure and leaves only this helper; the calling test runs on.
    QFAIL("no such row");
  }

  //! The method calls of that name, as "name(arg, arg)" with their form.
  QStringList calls(const QString& name) const
  {
    QStringList result;
    // A question mark after the name marks a call that wants a reply, so "start?(i:100,i:5)" is a
    // request and "stop()" an event call. The letters show the type sent, so a number sent as a
    // string would not match.
    for(const auto& call : requests.calls(name))
    {
      QStringList args;
      for(const auto& [type, value] : call.arguments)
        args.append((type == ValueType::Integer ? QStringLiteral("i:") : type == ValueType::String ? QStringLiteral("s:") : QStringLiteral("?:")) + value.toString());
      result.append(QStringLiteral("%1%2(%3)").arg(name, call.isRequest() ? QStringLiteral("?") : QString(), args.join(QLatin1Char(','))));
    }
    return result;
  }

  ~ProgrammerSession()
  {
    // Members are destroyed in reverse order, so messages would go before the window, whose status
    // bar still reports to a lambda that appends to it. Dropping the window first avoids this, and
    // it also goes while the connection still exists.
    programmer.reset();
  }

private:
  // The number of answers fired, and the number in force when the last one was seen; answer()
  // compares the two.
  int m_answers = 0;
  int m_answered = 0;
};
}

// The LNCV programmer against the test double: the interface list, the
// enabling rules, a session's frames and the module's answers.
class LNCVProgrammerTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, false);
    QVERIFY(Locale::instance);
    // A missing translation would not give this text, so a wrong language folder is noticed here
    // and not in every later comparison.
    QCOMPARE(trText("lncv_programmer:start"), QStringLiteral("Start"));
  }

  void cleanupTestCase()
  {
    Locale::instance.reset();
  }

  void interfaceList()
  {
    ProgrammerSession s;
    QVERIFY(s.open());
    QComboBox* box = s.interfaceBox();
    QCOMPARE(box->itemText(0), QString());
    QCOMPARE(box->itemText(1), QStringLiteral("loconet_1"));
    QCOMPARE(box->itemText(2), QStringLiteral("loconet_2"));
    // the whole table is asked for
    constexpr uint32_t all = std::numeric_limits<int32_t>::max();
    QVERIFY(!s.mirror.regions().isEmpty());
    QCOMPARE(s.mirror.regions().first(), (MirrorServer::Region{controllersHandle, 0, all, 0, all}));

    // a change of the table keeps the interface chosen
    box->setCurrentIndex(2);
    // Columns 0 to 1 of row 0, so two texts. Table row 0 is box entry 1, because the blank entry
    // comes first.
    s.mirror.pushRegion(controllersHandle, 0, 1, 0, 0, {QStringLiteral("loconet_9"), QStringLiteral("Renamed")});
    QTRY_COMPARE(box->itemText(1), QStringLiteral("loconet_9"));
    QCOMPARE(box->currentText(), QStringLiteral("loconet_2"));
    // a region cut off after its first text is no interface
    s.mirror.pushRegion(controllersHandle, 0, 0, 0, std::numeric_limits<uint32_t>::max(), {QStringLiteral("x")});
    // Nothing visible should happen, so there is nothing to wait for. The round trip makes sure
    // the pushed region has arrived before the unchanged list is checked.
    QVERIFY(TestSession::roundTrip(*s.session.connection));
    QCOMPARE(box->itemText(1), QStringLiteral("loconet_9"));
    QCOMPARE(box->currentText(), QStringLiteral("loconet_2"));
    // One row left means that loconet_2, the interface chosen above, disappears.
    s.mirror.pushRowCount(controllersHandle, 1);
    QTRY_COMPARE(box->count(), 2);
    // the one chosen is gone: back to the blank row
    QCOMPARE(box->currentIndex(), 0);
    QVERIFY(!s.button("start")->isEnabled());
  }

  void startEnabling_data()
  {
    QTest::addColumn<int>("interface");
    QTest::addColumn<int>("module");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("nothing chosen") << 0 << 0 << false;
    QTest::newRow("interface only") << 1 << 0 << false;
    QTest::newRow("module only") << 0 << 1 << false;
    QTest::newRow("interface and module") << 1 << 1 << true;
    // Index 2 of the module box is the other-module entry here, which counts as a module although
    // it has no file.
    QTest::newRow("interface and other module") << 2 << 2 << true;
  }

  void startEnabling()
  {
    QFETCH(int, interface);
    QFETCH(int, module);
    ProgrammerSession s;
    QVERIFY(s.open());
    s.interfaceBox()->setCurrentIndex(interface);
    s.moduleBox()->setCurrentIndex(module);
    QTEST(s.button("start")->isEnabled(), "enabled");
  }

  void noInterfaces()
  {
    ProgrammerSession s;
    // Without this object the window's request for the interface list cannot succeed. The window
    // is built by hand, because open() waits for two interfaces.
    s.session.world.remove(controllersHandle);
    QVERIFY(s.session.start());
    LNCVProgrammer programmer(s.session.connection);
    QTRY_COMPARE(s.session.count(Message::Command::GetObject), 1);
    // One GetObject sent and no request left pending means the reply has been handled, so the box
    // is checked in its final state.
    QVERIFY(waitUntil([&]() { return s.session.connection->pendingRequestCount() == 0; }));
    auto* box = child<QComboBox>(programmer, "interface");
    QVERIFY(box->count() <= 1);
    child<QComboBox>(programmer, "module")->setCurrentIndex(1);
    QVERIFY(!child<QPushButton>(programmer, "start")->isEnabled());
  }

  void broadcastAddress()
  {
    LNCVFolder folder;
    LNCVProgrammer programmer(nullptr);
    auto* address = child<QSpinBox>(programmer, "address");
    auto* broadcast = child<QCheckBox>(programmer, "broadcast_address");
    QCOMPARE(address->value(), 1);
    QCOMPARE(address->minimum(), 1);
    QCOMPARE(address->maximum(), 65535);
    // A value other than the default of 1, so that getting 42 back proves the address was
    // remembered and not reset.
    address->setValue(42);
    broadcast->setChecked(true);
    QCOMPARE(address->value(), 65535);
    QVERIFY(!address->isEnabled());
    broadcast->setChecked(false);
    QCOMPARE(address->value(), 42);
    QVERIFY(address->isEnabled());
  }

  void session()
  {
    ProgrammerSession s;
    QVERIFY(s.open());
    s.programmer->findChild<QSpinBox*>(QStringLiteral("address"))->setValue(5);
    s.start();
    // The page goes off with the click itself, before a reply can arrive, which rules out a second
    // start.
    QVERIFY(!s.pages()->widget(0)->isEnabled());
    QTRY_COMPARE(s.calls(QStringLiteral("start")), QStringList{QStringLiteral("start?(i:100,i:5)")});
    // The text of the chosen interface, its object id, is the argument.
    QCOMPARE(s.calls(QStringLiteral("get_lncv_programmer")), QStringList{QStringLiteral("get_lncv_programmer?(s:loconet_1)")});
    QCOMPARE(s.pages()->currentIndex(), 1);
    QCOMPARE(s.programmer->state(), LNCVProgrammer::State::Starting);
    QTRY_COMPARE(s.status(), trText("lncv_programmer:waiting_for_module_to_respond"));
    QCOMPARE(s.table()->rowCount(), 6);
    // Possible only now: the status checked above shows that the window has its programmer object.
    s.followAnswers();

    // editors and Write wait for the module
    s.select(QStringLiteral("0"));
    QVERIFY(!s.button("read")->isEnabled());
    QVERIFY(!s.table()->cellWidget(0, 1)->isEnabled());
    // The first answer ends Starting. It counts as a read of LNCV 0 as well, so the value goes
    // into row 0 and Write becomes available there.
    QVERIFY(s.answer(true, 0, 5));
    QCOMPARE(s.programmer->state(), LNCVProgrammer::State::Idle);
    QCOMPARE(s.status(), QString());
    QVERIFY(s.table()->cellWidget(0, 1)->isEnabled());
    QCOMPARE(describeValue(*s.table(), 0), QStringLiteral("integer 1..4095 value 5"));
    QVERIFY(s.button("read")->isEnabled());
    QVERIFY(s.button("write")->isEnabled());

    // Read: an event call, then the answer
    s.select(QStringLiteral("2"));
    QVERIFY(s.button("read")->isEnabled());
    // The session is idle, but this row has no value from the module yet, and sending the editor's
    // preset by accident has to be impossible.
    QVERIFY(!s.button("write")->isEnabled());
    QTest::mouseClick(s.button("read"), Qt::LeftButton);
    QCOMPARE(s.status(), trText("lncv_programmer:reading_lncv_x").arg(2));
    QCOMPARE(s.programmer->state(), LNCVProgrammer::State::Reading);
    // Only one operation runs at a time; Read stays off until the answer comes.
    QVERIFY(!s.button("read")->isEnabled());
    QTRY_COMPARE(s.calls(QStringLiteral("read")), QStringList{QStringLiteral("read(i:2)")});
    QVERIFY(s.answer(true, 2, 7));
    // Raw 7 * 0.5 = 3.5 is what the editor shows, while getSelectedLNCVValue() gives the raw 7.
    QCOMPARE(describeValue(*s.table(), 2), QStringLiteral("decimal 0..50 step 0.5 decimals 1 value 3.5 s gain 0.5 offset 0"));
    QCOMPARE(s.programmer->getSelectedLNCVValue(), 7);

    // Write sends the raw value of what is shown
    qobject_cast<QDoubleSpinBox*>(s.table()->cellWidget(2, 1))->setValue(12.5);
    QTest::mouseClick(s.button("write"), Qt::LeftButton);
    QCOMPARE(s.programmer->state(), LNCVProgrammer::State::Writing);
    QTRY_COMPARE(s.calls(QStringLiteral("write")), QStringList{QStringLiteral("write(i:2,i:25)")});
    // A write is confirmed by the same event as a read, and this ends the Writing state.
    QVERIFY(s.answer(true, 2, 25));
    QCOMPARE(s.programmer->state(), LNCVProgrammer::State::Idle);

    // Stop: an event call and the start page, without the programmer object
    QTest::mouseClick(s.button("stop"), Qt::LeftButton);
    QTRY_COMPARE(s.calls(QStringLiteral("stop")), QStringList{QStringLiteral("stop()")});
    QCOMPARE(s.pages()->currentIndex(), 0);
    QVERIFY(s.pages()->widget(0)->isEnabled());
    QVERIFY(!s.programmer->programmer());
    QCOMPARE(s.status(), QString());
  }

  void answers_data()
  {
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("lncv");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("status");

    QTest::newRow("option") << "1" << true << 1 << 0 << "options Off=0,On=1 current 0" << "";
    // 9 is not among the options, so an entry "9=9" is added at index 2 and made current, which
    // lets the value be shown and written back.
    QTest::newRow("unknown option appended") << "1" << true << 1 << 9 << "options Off=0,On=1,9=9 current 2" << "";
    QTest::newRow("decimal") << "2" << true << 2 << 33 << "decimal 0..50 step 0.5 decimals 1 value 16.5 s gain 0.5 offset 0" << "";
    QTest::newRow("read-only shows text") << "7" << true << 7 << 1234 << "text 1234" << "";
    // select() takes the later of the two rows, and the value has to arrive there.
    QTest::newRow("duplicate number goes to the later row") << "3" << true << 3 << 77 << "integer 0..65535 value 77" << "";
    // The raw 99 sent along with the failure would show as 49.5. The editor must stay at 0, and
    // the status names the LNCV.
    QTest::newRow("failed read keeps the value") << "2" << false << 2 << 99 << "decimal 0..50 step 0.5 decimals 1 value 0 s gain 0.5 offset 0"
                                                 << trText("lncv_programmer:reading_lncv_x_failed").arg(2);
    // The answer finds no row, so row 1 keeps its default, option "On" at index 1. The window has
    // to return to Idle all the same.
    QTest::newRow("number without a row") << "1" << true << 500 << 1 << "options Off=0,On=1 current 1" << "";
  }

  void answers()
  {
    QFETCH(QString, row);
    QFETCH(bool, ok);
    QFETCH(int, lncv);
    QFETCH(int, value);
    QFETCH(QString, status);
    ProgrammerSession s;
    QVERIFY(s.open());
    s.start();
    QTRY_COMPARE(s.status(), trText("lncv_programmer:waiting_for_module_to_respond"));
    s.followAnswers();
    s.select(row);
    QTest::mouseClick(s.button("read"), Qt::LeftButton);
    QVERIFY(s.answer(ok, lncv, value));
    QCOMPARE(s.programmer->state(), LNCVProgrammer::State::Idle);
    QCOMPARE(s.status(), status);
    QTEST(describeValue(*s.table(), s.table()->currentRow()), "expected");
    // a value read counts as the row's value
    const bool known = ok && lncv == row.toInt();
    QCOMPARE(s.button("write")->isEnabled(), known);
    if(known)
    {
      QCOMPARE(s.programmer->getSelectedLNCVValue(), value);
      QTest::mouseClick(s.button("write"), Qt::LeftButton);
      QTRY_COMPARE(s.calls(QStringLiteral("write")), QStringList{QStringLiteral("write(i:%1,i:%2)").arg(lncv).arg(value)});
    }
  }

  void rawValuesReadBackUnchanged()
  {
    // every gain and offset of the sample database
    ProgrammerSession s;
    // Set after the session object exists and before open() builds the window, so the sample
    // modules are listed instead of module.xml. Any later would be too late for the list.
    qputenv("MORVIKELUND_LNCVXML_PATH", MORV_LNCV_SAMPLE_DIR);
    QVERIFY(s.open());
    int totalWrites = 0;
    for(int module = 1; module < s.moduleBox()->count() - 1; ++module)
    {
      const int id = s.moduleBox()->itemData(module, Qt::UserRole + 1).toInt();
      s.startAccepted = true;
      s.start(module);
      QTRY_COMPARE(s.status(), trText("lncv_programmer:waiting_for_module_to_respond"));
      s.followAnswers();
      int writes = 0;
      for(int row = 0; row < s.table()->rowCount(); ++row)
      {
        QWidget* editor = s.table()->cellWidget(row, 1);
        auto* integer = qobject_cast<QSpinBox*>(editor);
        auto* decimal = qobject_cast<QDoubleSpinBox*>(editor);
        // Options and read-only values have no number editor and are left out.
        if(!integer && !decimal)
          continue;
        const int lncv = s.table()->item(row, 0)->text().toInt();
        // getSelectedLNCVValue() and Write work on the current row, so it is selected before the
        // answers are sent.
        s.table()->setCurrentCell(row, 0);
        // raw values inside the editor's range, ends included
        QList<int> raws;
        // Raw values are dense at first, 0 to 300 one by one, and then go in steps of 997 (1297,
        // 2294 and so on), which keeps the number of answers small.
        for(int raw = 0; raw <= 65535; raw += raw < 300 ? 1 : 997)
        {
          // The same conversion as in the window, raw * gain + offset. With gain 0.5 and offset 0,
          // raw 33 is shown as 16.5.
          const double shown = decimal ? raw * decimal->property("lncv_gain").toDouble() + decimal->property("lncv_offset").toDouble() : raw;
          const double min = decimal ? decimal->minimum() : integer->minimum();
          const double max = decimal ? decimal->maximum() : integer->maximum();
          // The small margin absorbs binary rounding, so a raw value that lands exactly on a limit
          // is not lost. Integer editors convert nothing, so every seventh value is enough, plus
          // the maximum where the loop meets it.
          if(shown >= min - 1e-9 && shown <= max + 1e-9 && (decimal || raw % 7 == 0 || raw == integer->maximum()))
            raws.append(raw);
        }
        // An empty list would let the row pass untested, and raws.last() below needs at least one
        // element.
        QVERIFY(!raws.isEmpty());
        for(int raw : raws)
        {
          QVERIFY(s.answer(true, lncv, raw));
          QVERIFY2(s.programmer->getSelectedLNCVValue() == raw,
            qPrintable(QStringLiteral("module %1 LNCV %2 raw %3 reads back as %4 (%5)").arg(id).arg(lncv).arg(raw)
                         .arg(s.programmer->getSelectedLNCVValue()).arg(describeValue(*s.table(), row))));
        }
        QTest::mouseClick(s.button("write"), Qt::LeftButton);
        ++writes;
        ++totalWrites;
        // The server's record of calls runs on across both modules, so it is compared with the
        // total and not with this module's count.
        QTRY_COMPARE(s.requests.calls(QStringLiteral("write")).size(), totalWrites);
        QCOMPARE(s.calls(QStringLiteral("write")).last(), QStringLiteral("write(i:%1,i:%2)").arg(lncv).arg(raws.last()));
        // The window stays in Writing until the answer comes, and the next row's answers are meant
        // to find it idle.
        QVERIFY(s.answer(true, lncv, raws.last()));
      }
      // Guards against a module whose rows were all skipped, which would otherwise pass.
      QVERIFY(writes >= 3);
      QTest::mouseClick(s.button("stop"), Qt::LeftButton);
      QCOMPARE(s.pages()->currentIndex(), 0);
    }
    qunsetenv("MORVIKELUND_LNCVXML_PATH");
  }

  void otherModule()
  {
    ProgrammerSession s;
    QVERIFY(s.open());
    auto* id = child<QSpinBox>(*s.programmer, "module_id");
    // isVisibleTo() tells whether the field itself is hidden, whatever page or window state
    // surrounds it.
    QVERIFY(!id->isVisibleTo(s.programmer.get()));
    const int other = s.moduleBox()->count() - 1;
    s.moduleBox()->setCurrentIndex(other);
    QVERIFY(id->isVisibleTo(s.programmer.get()));
    QCOMPARE(id->minimum(), 0);
    QCOMPARE(id->maximum(), 65535);
    // With no file there is no id to take from the box, so this number becomes the first argument
    // of start. The second is the untouched default address 1.
    id->setValue(6341);
    s.start(other);
    QTRY_COMPARE(s.calls(QStringLiteral("start")), QStringList{QStringLiteral("start?(i:6341,i:1)")});
    // no module file: nothing to read or write, only Stop
    QCOMPARE(s.table()->rowCount(), 0);
    QVERIFY(!s.button("read")->isEnabled());
    QVERIFY(!s.button("write")->isEnabled());
    QTest::mouseClick(s.button("stop"), Qt::LeftButton);
    QCOMPARE(s.pages()->currentIndex(), 0);
    s.moduleBox()->setCurrentIndex(1);
    // The field goes again as soon as an entry with its own id is chosen.
    QVERIFY(!id->isVisibleTo(s.programmer.get()));
  }

  void startFailures_data()
  {
    QTest::addColumn<bool>("withGetProgrammer");
    QTest::addColumn<bool>("programmerStarts");
    QTest::addColumn<int>("getProgrammerError");
    QTest::addColumn<int>("startError");
    QTest::addColumn<QString>("status");

    // A zero in an error column keeps the usual reply. A plain refusal shows just the failure
    // text; an error reply adds the error's own text after a blank. A method that is not offered
    // reads like a refusal, since there is no reply to quote.
    const QString failed = trText("lncv_programmer:sending_start_failed");
    QTest::newRow("refused") << true << true << 0 << 0 << failed;
    QTest::newRow("start error") << true << true << 0 << 4000022 << failed + QLatin1Char(' ') + Error(4000022, {QStringLiteral("x")}).toString();
    QTest::newRow("no programmer") << true << true << 4000020 << 0 << failed + QLatin1Char(' ') + Error(4000020, {QStringLiteral("x")}).toString();
    QTest::newRow("no get_lncv_programmer") << false << true << 0 << 0 << failed;
    QTest::newRow("programmer without start") << true << false << 0 << 0 << failed;
  }

  void startFailures()
  {
    QFETCH(bool, withGetProgrammer);
    QFETCH(bool, programmerStarts);
    QFETCH(int, getProgrammerError);
    QFETCH(int, startError);
    QFETCH(QString, status);
    ProgrammerSession s(withGetProgrammer, programmerStarts);
    s.startAccepted = false;
    // Replaces the reply set by the constructor for the same object and method, before the window
    // exists.
    if(getProgrammerError)
      s.requests.setMethod(worldHandle, QStringLiteral("get_lncv_programmer"),
        [getProgrammerError](const RequestServer::Call&) { return Result::error(static_cast<uint32_t>(getProgrammerError), {QStringLiteral("x")}); });
    if(startError)
      s.requests.setMethod(programmerHandle, QStringLiteral("start"),
        [startError](const RequestServer::Call&) { return Result::error(static_cast<uint32_t>(startError), {QStringLiteral("x")}); });
    QVERIFY(s.open());
    // The default is checked before it is shortened, so that the test need not wait it out.
    QCOMPARE(s.programmer->failureTimeout(), LNCVProgrammer::defaultFailureTimeoutMs);
    s.programmer->setFailureTimeout(shortFailureTimeout);
    s.start();
    // the failure stays, then the start page comes back
    QTRY_VERIFY_WITH_TIMEOUT(s.pages()->widget(0)->isEnabled(), 10000);
    // The recorded texts are searched because the status bar may be cleared again by now.
    // indexOf() wants an exact match, so "sending" must also have come while the start page was
    // off; the failure has to be the very next text.
    const qsizetype sending = s.messages.indexOf(trText("lncv_programmer:sending_start"));
    QVERIFY2(sending >= 0, qPrintable(s.messages.join(QLatin1Char('/'))));
    // shown with the start page off
    QCOMPARE(s.messages.value(sending + 1), status);
    QCOMPARE(s.pages()->currentIndex(), 0);
    QVERIFY(!s.programmer->programmer());
    // the status bar's own timer clears the text
    QTRY_COMPARE(s.status(), QString());
  }

  //! The one run through the failure time-out as a user meets it.
  void failureStaysThreeSeconds()
  {
    ProgrammerSession s;
    s.startAccepted = false;
    QVERIFY(s.open());
    QCOMPARE(s.programmer->failureTimeout(), 3000);
    QElapsedTimer clock;
    // Started before the click, so the measured time includes the exchange with the server and
    // cannot come out shorter than the time-out itself.
    clock.start();
    s.start();
    QTRY_COMPARE(s.status(), trText("lncv_programmer:sending_start_failed"));
    QTRY_VERIFY_WITH_TIMEOUT(s.pages()->widget(0)->isEnabled(), 15000);
    // The 10 ms below 3000 allow for a timer that fires slightly early.
    QVERIFY2(clock.elapsed() >= 2990, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(s.status(), QString());
  }

  //! The session ends while the programmer waits for the server: the window
  //! says so, stays on its start page with Start off, and sends nothing more.
  void sessionEndsWhilePending_data()
  {
    QTest::addColumn<QString>("method");
    QTest::newRow("get_lncv_programmer") << "get_lncv_programmer";
    QTest::newRow("start") << "start";
    QTest::newRow("started") << "";
  }

  void sessionEndsWhilePending()
  {
    QFETCH(QString, method);
    ProgrammerSession s;
    // Result::none() leaves the call unanswered, so the window is still waiting when the
    // connection ends. With an empty name the usual replies stay, and the window gets as far as
    // waiting for the module.
    if(!method.isEmpty())
      s.requests.setMethod(method == QLatin1String("start") ? programmerHandle : worldHandle, method, [](const RequestServer::Call&) { return Result::none(); });
    QVERIFY(s.open());
    s.programmer->setFailureTimeout(shortFailureTimeout);
    s.start();
    if(method.isEmpty())
      QTRY_COMPARE(s.status(), trText("lncv_programmer:waiting_for_module_to_respond"));
    else
      QTRY_COMPARE(s.requests.calls(method).size(), 1);
    // Taken before the connection closes; the same number at the end shows that the window sent
    // neither a stop nor a new request.
    const qsizetype sent = s.session.server.frames().size();

    s.session.server.closeClient();
    QTRY_COMPARE_WITH_TIMEOUT(s.session.connection->state(), Connection::State::Disconnected, 10000);
    QCOMPARE(s.status(), trText("qtapp.error:connection_lost"));
    QCOMPARE(s.pages()->currentIndex(), 0);
    QVERIFY(!s.pages()->widget(0)->isEnabled());
    QVERIFY(!s.programmer->programmer());
    QCOMPARE(s.programmer->state(), LNCVProgrammer::State::Idle);
    // past the failure time-out: nothing brings Start back
    QTest::qWait(2 * shortFailureTimeout);
    QVERIFY(!s.pages()->widget(0)->isEnabled());
    QCOMPARE(s.status(), trText("qtapp.error:connection_lost"));
    QCOMPARE(s.session.server.frames().size(), sent);
    // Closing the window after the connection is gone must work too; the session's destructor then
    // finds nothing left to reset.
    s.programmer.reset();
  }

  void newStartOutlivesAnEarlierFailure()
  {
    ProgrammerSession s;
    s.startAccepted = false;
    QVERIFY(s.open());
    // long enough to be still running when Start is pressed again
    s.programmer->setFailureTimeout(400);
    s.start();
    QTRY_VERIFY(s.messages.contains(trText("lncv_programmer:sending_start_failed")));
    QElapsedTimer clock;
    clock.start();
    s.startAccepted = true;
    // Brings the start page back at once, while the failure's 400 ms are still running. If that
    // timer survived, it would throw the new session back to the start page.
    s.programmer->reset();
    QTest::mouseClick(s.button("start"), Qt::LeftButton);
    QTRY_COMPARE(s.status(), trText("lncv_programmer:waiting_for_module_to_respond"));
    // past the time the failure would have reset the window
    QTest::qWait(std::max<int>(0, 500 - static_cast<int>(clock.elapsed())));
    QCOMPARE(s.pages()->currentIndex(), 1);
    QVERIFY(s.programmer->programmer());
  }

  void answersConnectedOnce()
  {
    ProgrammerSession s;
    QVERIFY(s.open());
    s.start();
    QTRY_COMPARE(s.status(), trText("lncv_programmer:waiting_for_module_to_respond"));
    // the same programmer object for a second session
    const ObjectPtr object = s.programmer->programmer();
    QTest::mouseClick(s.button("stop"), Qt::LeftButton);
    s.start();
    QTRY_COMPARE(s.calls(QStringLiteral("start")).size(), 2);
    QTRY_COMPARE(s.status(), trText("lncv_programmer:waiting_for_module_to_respond"));
    QCOMPARE(s.programmer->programmer(), object);
    s.followAnswers();

    // a read-only row takes a new cell at each handling of an answer
    s.select(QStringLiteral("7"));
    // Created after the selection, so only changes made by the answer count. An event connected
    // twice would set the cell twice and give two signals.
    QSignalSpy cells(s.table()->model(), &QAbstractItemModel::dataChanged);
    QVERIFY(s.answer(true, 7, 5));
    // Lets a second, queued handling arrive before the signals are counted.
    QCoreApplication::processEvents();
    QCOMPARE(cells.size(), 1);
  }

  void requestsCancelledWithTheWindow_data()
  {
    QTest::addColumn<QString>("method");
    QTest::newRow("get_lncv_programmer") << "get_lncv_programmer";
    QTest::newRow("start") << "start";
  }

  void requestsCancelledWithTheWindow()
  {
    QFETCH(QString, method);
    ProgrammerSession s;
    const uint32_t handle = method == QLatin1String("start") ? programmerHandle : worldHandle;
    // The request stays open, so it is still pending when the window is destroyed.
    s.requests.setMethod(handle, method, [](const RequestServer::Call&) { return Result::none(); });
    QVERIFY(s.open());
    s.start();
    QTRY_COMPARE(s.requests.calls(method).size(), 1);
    const int pending = s.session.connection->pendingRequestCount();
    QVERIFY(pending >= 1);
    s.programmer.reset();
    // Exactly one less: the window withdraws its own request and leaves other requests on the
    // shared connection alone. A reply coming later then finds no destroyed window to call.
    QCOMPARE(s.session.connection->pendingRequestCount(), pending - 1);
  }

  void closingDuringASessionSendsNothing()
  {
    ProgrammerSession s;
    QVERIFY(s.open());
    s.start();
    QTRY_COMPARE(s.status(), trText("lncv_programmer:waiting_for_module_to_respond"));
    const int frames = static_cast<int>(s.session.server.frames().size());
    s.programmer.reset();
    // the answer after the window went reaches nobody
    s.mirror.pushEventFired(programmerHandle, QStringLiteral("on_read_response"),
      {{ValueType::Boolean, true}, {ValueType::Integer, qint64(0)}, {ValueType::Integer, qint64(3)}});
    // A full request and reply after the event show that the event has been received and that the
    // connection still works without the window.
    QVERIFY(s.session.getObject(QStringLiteral("world")));
    QCOMPARE(s.requests.calls(QStringLiteral("stop")).size(), 0);
    // The two calls are get_lncv_programmer and start; a stop sent on closing would make three.
    QCOMPARE(static_cast<int>(s.session.server.frames(Message::Command::CallMethod).size()), 2);
    // getObject() above has added frames, which shows that the server was still recording when the
    // calls were counted.
    QVERIFY(s.session.server.frames().size() > frames);
  }

  void pictureAfterReads()
  {
    ProgrammerSession s;
    // Set between constructing the session and opening the window, so that the picture shows a
    // sample module.
    qputenv("MORVIKELUND_LNCVXML_PATH", MORV_LNCV_SAMPLE_DIR);
    QVERIFY(s.open());
    s.programmer->resize(640, 420);
    s.start(1);
    QTRY_COMPARE(s.status(), trText("lncv_programmer:waiting_for_module_to_respond"));
    s.followAnswers();
    // Pairs of LNCV number and raw value. Number 6 is not answered, so its row keeps what it had.
    const QList<QPair<int, int>> values{{0, 3}, {1, 1}, {2, 15}, {3, 20}, {4, 40}, {5, 8}, {7, 112}, {8, 40213}};
    for(const auto& [lncv, value] : values)
    {
      s.select(QString::number(lncv));
      QTest::mouseClick(s.button("read"), Qt::LeftButton);
      QVERIFY(s.answer(true, lncv, value));
    }
    s.select(QStringLiteral("2"));
    // Row 6 holds LNCV 7, a read-only value, so its answer is text in the cell and not in an
    // editor.
    QCOMPARE(s.table()->item(6, 1)->text(), QStringLiteral("112"));
    const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(QStringLiteral("lncv_programmer.png"));
    // Only the saving is checked. The picture is meant to be looked at and is not compared with
    // another one.
    QVERIFY(s.programmer->grab().save(file));
    qunsetenv("MORVIKELUND_LNCVXML_PATH");
  }

  void programmingMenuOpensANewProgrammerEachTime()
  {
    ConnectDialog::setBroadcastAddressProvider([]() { return QList<QHostAddress>{}; });
    LNCVFolder folder;
    RequestServerWindow session;
    session.window.show();
    QVERIFY(session.connect());
    auto* action = session.window.findChild<QAction*>(QStringLiteral("lncv_programmer"));
    QVERIFY(action);
    // The action and the menu that holds it are enabled separately, and a user needs both.
    QTRY_VERIFY(action->isEnabled() && session.window.findChild<QMenu*>(QStringLiteral("menu_programming"))->isEnabled());
    QCOMPARE(action->text(), trText("lncv_programmer:lncv_programmer") + QStringLiteral("..."));

    action->trigger();
    action->trigger();
    // A QPointer turns null when its window is deleted, which is how the deletion is seen further
    // down.
    QList<QPointer<QMdiSubWindow>> windows;
    for(QMdiSubWindow* window : session.window.mdiArea()->subWindowList())
      if(qobject_cast<LNCVProgrammer*>(window->widget()))
        windows.append(window);
    QCOMPARE(windows.size(), 2);
    // Two triggers must give two independent windows and not bring the first one forward again.
    QVERIFY(windows[0]->widget() != windows[1]->widget());
    QVERIFY(windows[0]->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(windows[0]->widget()->windowTitle(), trText("lncv_programmer:lncv_programmer"));
    QVERIFY(windows[0]->isVisible());
    windows[0]->close();
    // Closing a window with WA_DeleteOnClose deletes it through the event loop, so the test has to
    // wait. The other programmer must survive.
    QTRY_VERIFY(!windows[0]);
    QVERIFY(windows[1]);
  }

  void demoModuleAnswers()
  {
    // the demo server's interface and simulated module, with the sample database
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    LNCVFolder folder;
    // Has to come after the folder object and before the window is built, so that the sample
    // modules are the ones listed.
    qputenv("MORVIKELUND_LNCVXML_PATH", MORV_LNCV_SAMPLE_DIR);
    auto connection = std::make_shared<Connection>();
    connection->connectToHost(demo.url(), QStringLiteral("demo"), QString());
    QVERIFY(waitUntil([&]() { return connection->state() == Connection::State::Connected && connection->world(); }));
    {
      LNCVProgrammer programmer(connection);
      programmer.show();
      auto* interfaces = child<QComboBox>(programmer, "interface");
      // The demo server has one interface, so the box holds the blank entry and that one.
      QTRY_VERIFY(interfaces->count() == 2 && !interfaces->itemText(1).isEmpty());
      interfaces->setCurrentIndex(1);
      child<QComboBox>(programmer, "module")->setCurrentIndex(1);
      // The simulated module reports its address as LNCV 0, so this 3 is expected in row 0 later.
      child<QSpinBox>(programmer, "address")->setValue(3);
      QVERIFY(child<QPushButton>(programmer, "start")->isEnabled());
      QTest::mouseClick(child<QPushButton>(programmer, "start"), Qt::LeftButton);
      auto* table = child<QTableWidget>(programmer, "lncvs");
      // The click has only sent a request, and Starting follows once a reply has come in. Waiting
      // for Starting first matters, because a wait for Idle would succeed at once here.
      QCOMPARE(programmer.state(), LNCVProgrammer::State::Idle);
      QTRY_COMPARE(programmer.state(), LNCVProgrammer::State::Starting);
      // the module's first answer: its address
      QTRY_COMPARE(programmer.state(), LNCVProgrammer::State::Idle);
      QCOMPARE(describeValue(*table, 0), QStringLiteral("integer 1..4095 value 3"));
      table->setCurrentCell(2, 0);
      QTest::mouseClick(child<QPushButton>(programmer, "read"), Qt::LeftButton);
      QCOMPARE(programmer.state(), LNCVProgrammer::State::Reading);
      QTRY_COMPARE(programmer.state(), LNCVProgrammer::State::Idle);
      // The answer enables the editor of the row that was read; 15 is the raw value the simulated
      // module holds for it.
      QVERIFY(table->cellWidget(2, 1)->isEnabled());
      QCOMPARE(programmer.getSelectedLNCVValue(), 15);
      QTest::mouseClick(child<QPushButton>(programmer, "stop"), Qt::LeftButton);
    }
    qunsetenv("MORVIKELUND_LNCVXML_PATH");
    connection->disconnectFromHost();
    QVERIFY(waitUntil([&]() { return connection->state() == Connection::State::Disconnected; }));
  }
};

QTEST_MAIN(LNCVProgrammerTest)
#include "tst_lncvprogrammer.moc"
