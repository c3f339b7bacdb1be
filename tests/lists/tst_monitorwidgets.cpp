/*
 * Checks the two paged lamp windows, one showing inputs and one showing and setting outputs,
 * against a server run by the test. Monitors describes both objects to the server, starts the
 * session and fetches the client-side objects that the widgets are built on. Initial lamp states
 * are placed in session.mirror before start(), later changes are pushed as events, and what the
 * widgets send is read back through calls(). The data tables fix how an address maps to page, lamp
 * and caption: a page has 128 lamps, so it covers 128 addresses, or 64 when an address takes a
 * pair of lamps.
 */
#include <QAction>
#include <QTest>
#include <QToolBar>

#include "listfixture.hpp"
#include "lists/inputmonitorwidget.hpp"
#include "lists/outputkeyboardwidget.hpp"
#include "mirror/inputmonitor.hpp"
#include "mirror/outputkeyboard.hpp"
#include "mirrorserver.hpp"
#include "requestserver.hpp"

namespace
{
using Item = ItemDescription;
using Io = MirrorServer::IoState;
using Arguments = QList<QPair<ValueType, QVariant>>;
using State = LEDWidget::State;

// The handles link each description to its seeded states and pushed events, so the two must differ
// from each other and from the other objects in the session.
constexpr uint32_t monitorHandle = 40;
constexpr uint32_t keyboardHandle = 41;

// A session with an input monitor and an output keyboard over an address range.
struct Monitors
{
  MirrorSession session;
  // Constructed from session's server and world, so it has to stay declared after session: members
  // are built in declaration order and destroyed in reverse.
  RequestServer requests{session.server, session.world};

  //! Without range the objects lack "address_min" and "address_max".
  bool start(qint64 min, qint64 max, int outputType = 1, bool range = true, bool setMethod = true)
  {
    // Added before the session starts, with simulation off; the click test relies on that starting
    // value and switches it on itself.
    session.world.object(SampleWorld::worldHandle)->add(Item::property("simulation", ValueType::Boolean, false));
    ObjectDescription monitor(monitorHandle, "input_monitor",
      {
        Item::property("id", ValueType::String, "monitor"),
        Item::method("simulate_input_change", ValueType::Invalid, {ValueType::Integer}),
        Item::event("input_used_changed", {ValueType::Integer, ValueType::Boolean}),
        Item::event("input_value_changed", {ValueType::Integer, ValueType::Enum}, {QString(), "tristate"}),
      });
    ObjectDescription keyboard(keyboardHandle, "output_keyboard.test",
      {
        Item::property("id", ValueType::String, "keyboard"),
        Item::enumProperty("output_type", "output_type", outputType),
        Item::event("output_used_changed", {ValueType::Integer, ValueType::Boolean}),
        Item::event("output_value_changed", {ValueType::Integer, ValueType::Enum}, {QString(), "output_value"}),
      });
    // Left out on request, to give a keyboard that can show states but has no method for setting
    // them.
    if(setMethod)
      keyboard.add(Item::method("set_output_value", ValueType::Boolean, {ValueType::Integer, ValueType::Enum}));
    // Both descriptions are completed here, before they are handed to the world below. The
    // pointers refer to the two locals, so one loop can extend either object.
    if(range)
      for(ObjectDescription* object : {&monitor, &keyboard})
      {
        object->add(Item::property("address_min", ValueType::Integer, min, PropertyFlags::AccessRead));
        object->add(Item::property("address_max", ValueType::Integer, max, PropertyFlags::AccessRead));
      }
    session.world.add(monitor);
    session.world.add(keyboard);
    // On this early return input and output stay null, which is why tests wrap start() in QVERIFY
    // before building a widget.
    if(!session.start())
      return false;
    input = session.fetch<InputMonitor>("monitor");
    output = session.fetch<OutputKeyboard>("keyboard");
    return input && output && session.roundTrip();
  }

  // A call that asked for a reply is replaced by a marker entry, so it can't equal an expected
  // argument list. Tests comparing real arguments thereby also demand that the widget sent the
  // call without waiting for a result.
  QList<Arguments> calls(const QString& name) const
  {
    QList<Arguments> result;
    for(const auto& call : requests.calls(name))
    {
      if(call.isRequest())
        result.append({{ValueType::Invalid, QStringLiteral("request")}});
      else
        result.append(call.arguments);
    }
    return result;
  }

  // Declared after session, so both objects are released before the session goes away.
  std::shared_ptr<InputMonitor> input;
  std::shared_ptr<OutputKeyboard> output;
};

// Uses isHidden() and not isVisible(), because a child of a window that was never shown is not
// visible even if nobody hid it. Lamps that were not created are null and count as not visible.
int visibleLamps(const LampPagesWidget& widget)
{
  int visible = 0;
  for(int i = 0; i < static_cast<int>(LampPagesWidget::lampCount); ++i)
    if(widget.lamp(i) && !widget.lamp(i)->isHidden())
      ++visible;
  return visible;
}

// QVERIFY leaves only this helper, so for a null lamp the failure is recorded here while the
// calling test runs on.
void click(LEDWidget* led)
{
  QVERIFY(led);
  QTest::mouseClick(led, Qt::LeftButton, {}, led->rect().center());
}
}

class MonitorWidgetsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void inputPagesAndCaptions_data()
  {
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<uint32_t>("groupBy");
    QTest::addColumn<uint32_t>("page");
    QTest::addColumn<uint32_t>("pages");
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("lamp");
    QTest::addColumn<QString>("caption");
    // 128 addresses fill exactly one page, and lamp 127 stands for 1 + 127 = 128. The next row
    // adds one address, which gives a second page with a single visible lamp.
    QTest::newRow("one full page") << qint64(1) << qint64(128) << 1u << 0u << 1u << 128 << 127 << "128";
    QTest::newRow("one more address") << qint64(1) << qint64(129) << 1u << 1u << 2u << 1 << 0 << "129";
    // Captions read group.position. Lamp 5 is offset 5: 5 / 4 + 1 gives group 2, and the remainder
    // 1 counted from the first address 1 gives 2, so "2.2".
    QTest::newRow("group by 4") << qint64(1) << qint64(4096) << 4u << 0u << 32u << 128 << 5 << "2.2";
    // With a range starting at 0 the positions start at 0 too, while groups still start at 1:
    // offset 8 in groups of 8 opens group 2 at position 0.
    QTest::newRow("group by 8 from 0") << qint64(0) << qint64(63) << 8u << 0u << 1u << 64 << 8 << "2.0";
    // 300 addresses need three pages. Page 1 starts at offset 128, and 128 / 16 + 1 = 9, so its
    // first lamp is "9.1".
    QTest::newRow("group by 16, second page") << qint64(1) << qint64(300) << 16u << 1u << 3u << 128 << 0 << "9.1";
  }

  void inputPagesAndCaptions()
  {
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(uint32_t, groupBy);
    QFETCH(uint32_t, page);
    QFETCH(uint32_t, pages);
    QFETCH(int, visible);
    QFETCH(int, lamp);
    QFETCH(QString, caption);
    Monitors m;
    QVERIFY(m.start(min, max));
    InputMonitorWidget widget(m.input);
    QCOMPARE(widget.pageCount(), pages);
    QCOMPARE(widget.windowTitle(), QStringLiteral("hardware:input_monitor"));
    QVERIFY(!widget.previousPageAction()->isEnabled());
    QCOMPARE(widget.nextPageAction()->isEnabled(), pages > 1);
    // the grouping tools are the ones after the separator
    const QList<QAction*> tools = widget.toolbar()->actions();
    QStringList groupings;
    for(qsizetype i = 3; i < tools.size(); ++i)
      groupings.append(tools[i]->text());
    QCOMPARE(groupings, (QStringList{"1", "4", "8", "16"}));
    // The tool is found by its text and triggered like a user's click, so the link from toolbar to
    // groupBy() is covered as well.
    for(QAction* tool : tools)
      if(tool->text() == QString::number(groupBy))
        tool->trigger();
    QCOMPARE(widget.groupBy(), groupBy);
    widget.setPage(page);
    QCOMPARE(widget.page(), page);
    QCOMPARE(widget.previousPageAction()->isEnabled(), page > 0);
    QCOMPARE(widget.nextPageAction()->isEnabled(), page + 1 < pages);
    QCOMPARE(visibleLamps(widget), visible);
    QCOMPARE(widget.lamp(lamp)->text(), caption);
    // The address is the range's start plus 128 per page plus the lamp index; in the second row
    // that is 1 + 128 + 0 = 129.
    QCOMPARE(widget.getLED(static_cast<uint32_t>(min) + page * 128 + static_cast<uint32_t>(lamp)), widget.lamp(lamp));
    // a page beyond the last is refused
    widget.setPage(pages);
    QCOMPARE(widget.page(), page);
  }

  void inputLampsFollowTheStates()
  {
    Monitors m;
    // Each entry holds address, used flag and value. Value 2 lights an input and 1 turns it off;
    // address 4 is unused, so its lamp must stay disabled and undefined whatever its value.
    // Address 3 is not listed at all and has to look the same.
    m.session.mirror.inputs[monitorHandle] = {Io{1, true, 2}, Io{2, true, 1}, Io{4, false, 7}, Io{130, true, 2}};
    QVERIFY(m.start(1, 256));
    // 130 is the last seeded entry, so once it has arrived the earlier ones are expected to be
    // there too.
    QTRY_VERIFY(m.input->getInputState(130).used);
    InputMonitorWidget widget(m.input);
    const auto check = [&widget](int lamp, bool enabled, State state)
    {
      QCOMPARE(widget.lamp(lamp)->enabled(), enabled);
      QCOMPARE(widget.lamp(lamp)->state(), state);
    };
    check(0, true, State::On);
    check(1, true, State::Off);
    check(2, false, State::Undefined);
    check(3, false, State::Undefined);

    // an event of another page leaves this page alone
    m.session.mirror.pushEventFired(monitorHandle, "input_value_changed", Arguments{{ValueType::Integer, 131}, {ValueType::Enum, 2}});
    // Pushed after the event for 131, so when lamp 2 changes, the other event has been handled as
    // well. Only then does the loop below prove that it left this page untouched.
    m.session.mirror.pushEventFired(monitorHandle, "input_value_changed", Arguments{{ValueType::Integer, 3}, {ValueType::Enum, 1}});
    QTRY_COMPARE(widget.lamp(2)->state(), State::Off);
    for(int i = 4; i < 128; ++i)
      QCOMPARE(widget.lamp(i)->state(), State::Undefined);
    widget.setPage(1);
    // Page 1 starts at address 129. Lamp 1 is 130, lit from the seeded state, and lamp 2 is 131,
    // lit by the event that arrived while page 0 was showing.
    QCOMPARE(widget.lamp(1)->state(), State::On);
    QCOMPARE(widget.lamp(2)->state(), State::On);
    QCOMPARE(widget.lamp(0)->text(), QStringLiteral("129"));
  }

  void inputClicksOnlyInSimulation()
  {
    Monitors m;
    QVERIFY(m.start(1, 300));
    InputMonitorWidget widget(m.input);
    widget.show();
    click(widget.lamp(3));
    // An empty call list proves something only after a sent call has had time to reach the server.
    QVERIFY(m.session.roundTrip());
    QVERIFY(m.calls("simulate_input_change").isEmpty());

    QVERIFY(m.session.server.pushChange(SampleWorld::worldHandle, "simulation", true));
    // The widget sees the client's copy of the property, so the click must wait until the pushed
    // change has arrived there.
    QTRY_VERIFY(m.session.connection->world()->getPropertyValueBool("simulation", false));
    widget.setPage(2);
    click(widget.lamp(3));
    QVERIFY(m.session.roundTrip());
    // Lamp 3 on page 2 is 1 + 3 + 2 * 128 = 260.
    QCOMPARE(m.calls("simulate_input_change"), (QList<Arguments>{{{ValueType::Integer, qint64(1 + 3 + 256)}}}));
  }

  void keysTurnThePages_data()
  {
    QTest::addColumn<int>("outputType");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<uint32_t>("last");
    // 1000 addresses at 128 per page make 8 pages, so the last index is 7. Paired outputs fit 64
    // per page, which makes 16 pages and a last index of 15.
    QTest::newRow("inputs") << 0 << qint64(1000) << 7u;
    QTest::newRow("single outputs") << 1 << qint64(1000) << 7u;
    QTest::newRow("paired outputs") << 2 << qint64(1000) << 15u;
    QTest::newRow("one page") << 0 << qint64(20) << 0u;
  }

  void keysTurnThePages()
  {
    QFETCH(int, outputType);
    QFETCH(qint64, max);
    QFETCH(uint32_t, last);
    Monitors m;
    // Type 0 is this table's mark for the input monitor. The keyboard object is still created in
    // that case and gets type 1.
    QVERIFY(m.start(1, max, outputType == 0 ? 1 : outputType));
    std::unique_ptr<LampPagesWidget> widget;
    if(outputType == 0)
      widget = std::make_unique<InputMonitorWidget>(m.input);
    else
      widget = std::make_unique<OutputKeyboardWidget>(m.output);
    QCOMPARE(widget->pageCount(), last + 1);
    QTest::keyClick(widget.get(), Qt::Key_End);
    QCOMPARE(widget->page(), last);
    // From here the keys test both ends: Right on the last page and Left on the first must not
    // wrap around. For last = 7 the pages run 7, 7, 6, 0, 0, 1.
    QTest::keyClick(widget.get(), Qt::Key_Right);
    QCOMPARE(widget->page(), last);
    QTest::keyClick(widget.get(), Qt::Key_Left);
    // With a single page, last - 1 would wrap around in unsigned arithmetic, so that case expects
    // page 0 explicitly.
    QCOMPARE(widget->page(), last == 0 ? 0u : last - 1);
    QTest::keyClick(widget.get(), Qt::Key_Home);
    QCOMPARE(widget->page(), 0u);
    QTest::keyClick(widget.get(), Qt::Key_Left);
    QCOMPARE(widget->page(), 0u);
    QTest::keyClick(widget.get(), Qt::Key_Right);
    QCOMPARE(widget->page(), last == 0 ? 0u : 1u);
  }

  void outputPagesAndCaptions_data()
  {
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<uint32_t>("groupBy");
    QTest::addColumn<uint32_t>("page");
    QTest::addColumn<uint32_t>("pages");
    QTest::addColumn<int>("visible");
    QTest::addColumn<QStringList>("captions");
    // Each address takes two neighbouring lamps with the same caption. 100 addresses need 200
    // lamps: 128 on the first page and 72 on the second, which starts at address 65.
    QTest::newRow("paired 1 to 100, first page") << 2 << qint64(1) << qint64(100) << 1u << 0u << 2u << 128 << QStringList{"1", "1", "2", "2"};
    QTest::newRow("paired 1 to 100, second page") << 2 << qint64(1) << qint64(100) << 1u << 1u << 2u << 72 << QStringList{"65", "65", "66", "66"};
    QTest::newRow("single, group by 2 from 0") << 1 << qint64(0) << qint64(127) << 2u << 0u << 1u << 128 << QStringList{"1.0", "1.1", "2.0", "2.1"};
    // Only the lamp for 129 is visible, yet the hidden lamps after it carry captions too, running
    // on past the end of the range.
    QTest::newRow("single, 129 addresses") << 1 << qint64(1) << qint64(129) << 1u << 1u << 2u << 1 << QStringList{"129", "130", "131", "132"};
    // A type the widget has no layout for still counts pages at 128 addresses each, but shows no
    // lamps. The empty caption list keeps the test from touching a lamp that may not exist.
    QTest::newRow("unknown type") << 3 << qint64(1) << qint64(300) << 1u << 2u << 3u << 0 << QStringList{};
  }

  void outputPagesAndCaptions()
  {
    QFETCH(int, type);
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(uint32_t, groupBy);
    QFETCH(uint32_t, page);
    QFETCH(uint32_t, pages);
    QFETCH(int, visible);
    QFETCH(QStringList, captions);
    Monitors m;
    QVERIFY(m.start(min, max, type));
    OutputKeyboardWidget widget(m.output);
    QCOMPARE(widget.pageCount(), pages);
    QStringList groupings;
    const QList<QAction*> tools = widget.toolbar()->actions();
    for(qsizetype i = 3; i < tools.size(); ++i)
      groupings.append(tools[i]->text());
    // The choices differ from the input monitor's: 2 takes the place of 4.
    QCOMPARE(groupings, (QStringList{"1", "2", "8", "16"}));
    widget.setGroupBy(groupBy);
    widget.setPage(page);
    QCOMPARE(widget.page(), page);
    QCOMPARE(widget.nextPageAction()->isEnabled(), page + 1 < pages);
    QCOMPARE(visibleLamps(widget), visible);
    QStringList shown;
    for(int i = 0; i < captions.size(); ++i)
      shown.append(widget.lamp(i)->text());
    QCOMPARE(shown, captions);
  }

  void outputLampsFollowTheStates()
  {
    Monitors m;
    // In the paired layout address a owns lamps 2(a - 1) and 2(a - 1) + 1. Value 1 lights the
    // first of the pair and value 2 the second; address 3 is unused, so lamps 4 and 5 stay
    // undefined.
    m.session.mirror.outputs[keyboardHandle] = {Io{1, true, 1}, Io{2, true, 2}, Io{3, false, 0}};
    QVERIFY(m.start(1, 100, 2));
    QTRY_VERIFY(m.output->getOutputState(2).used);
    OutputKeyboardWidget widget(m.output);
    const QList<State> first{widget.lamp(0)->state(), widget.lamp(1)->state(), widget.lamp(2)->state(), widget.lamp(3)->state(),
      widget.lamp(4)->state(), widget.lamp(5)->state()};
    QCOMPARE(first, (QList<State>{State::On, State::Off, State::Off, State::On, State::Undefined, State::Undefined}));
    QCOMPARE(widget.getLEDs(2), std::make_pair(widget.lamp(2), widget.lamp(3)));
    // Lookups cover the current page only, so address 65 gives a null pair here. The single lookup
    // below returns null even for address 2, since in this layout an address has no single lamp.
    QCOMPARE(widget.getLEDs(65).first, nullptr);
    QCOMPARE(widget.getLED(2), nullptr);

    // the 65th address belongs to the next page
    m.session.mirror.pushEventFired(keyboardHandle, "output_value_changed", Arguments{{ValueType::Integer, 65}, {ValueType::Enum, 1}});
    // Sent last, so its effect on lamps 4 and 5 shows that the event for 65 has been handled
    // before the remaining lamps are checked.
    m.session.mirror.pushEventFired(keyboardHandle, "output_value_changed", Arguments{{ValueType::Integer, 3}, {ValueType::Enum, 2}});
    QTRY_COMPARE(widget.lamp(5)->state(), State::On);
    QCOMPARE(widget.lamp(4)->state(), State::Off);
    for(int i = 6; i < 128; ++i)
      QCOMPARE(widget.lamp(i)->state(), State::Undefined);
    widget.setPage(1);
    // The value for 65 was kept although its page was hidden, and is drawn when the page opens.
    QCOMPARE(widget.lamp(0)->state(), State::On);
    QCOMPARE(widget.lamp(1)->state(), State::Off);
  }

  void outputClicksSetTheValue_data()
  {
    QTest::addColumn<int>("type");
    QTest::addColumn<uint32_t>("page");
    QTest::addColumn<int>("lamp");
    QTest::addColumn<qint64>("address");
    QTest::addColumn<qint64>("value");
    // For single outputs 2 means on and 1 means off. A click sends the opposite of the lamp's
    // state, and an undefined state counts as not on, so it sends 2.
    QTest::newRow("single, unknown state turns on") << 1 << 0u << 4 << qint64(5) << qint64(2);
    QTest::newRow("single, off turns on") << 1 << 0u << 1 << qint64(2) << qint64(2);
    QTest::newRow("single, on turns off") << 1 << 0u << 0 << qint64(1) << qint64(1);
    QTest::newRow("single, second page") << 1 << 1u << 2 << qint64(131) << qint64(2);
    // In a pair the lamp decides the value, whatever the state: even lamps send 1, odd lamps send
    // 2. Lamp 8 belongs to address 8 / 2 + 1 = 5.
    QTest::newRow("paired, red of 5") << 2 << 0u << 8 << qint64(5) << qint64(1);
    QTest::newRow("paired, green of 5") << 2 << 0u << 9 << qint64(5) << qint64(2);
    // Page 1 begins at address 1 + 64 = 65, and lamp 1 is the second of that pair.
    QTest::newRow("paired, green on the second page") << 2 << 1u << 1 << qint64(65) << qint64(2);
  }

  void outputClicksSetTheValue()
  {
    QFETCH(int, type);
    QFETCH(uint32_t, page);
    QFETCH(int, lamp);
    QFETCH(qint64, address);
    QFETCH(qint64, value);
    Monitors m;
    m.session.mirror.outputs[keyboardHandle] = {Io{1, true, 2}, Io{2, true, 1}};
    QVERIFY(m.start(1, 300, type));
    QTRY_VERIFY(m.output->getOutputState(2).used);
    OutputKeyboardWidget widget(m.output);
    widget.show();
    widget.setPage(page);
    // Kept to show that a click alone doesn't change the lamp; a display that switched early would
    // disagree with the server if the call failed.
    const State before = widget.lamp(lamp)->state();
    click(widget.lamp(lamp));
    QVERIFY(m.session.roundTrip());
    QCOMPARE(m.calls("set_output_value"), (QList<Arguments>{{{ValueType::Integer, address}, {ValueType::Enum, value}}}));
    // the lamp waits for the server's event
    QCOMPARE(widget.lamp(lamp)->state(), before);
  }

  void withoutTheirItemsNothingIsShownOrSent_data()
  {
    QTest::addColumn<bool>("range");
    QTest::addColumn<bool>("setMethod");
    QTest::addColumn<int>("type");
    QTest::newRow("no address range") << false << true << 1;
    QTest::newRow("no set_output_value") << true << false << 1;
    QTest::newRow("no set_output_value, paired") << true << false << 2;
  }

  void withoutTheirItemsNothingIsShownOrSent()
  {
    QFETCH(bool, range);
    QFETCH(bool, setMethod);
    QFETCH(int, type);
    Monitors m;
    QVERIFY(m.start(1, 300, type, range, setMethod));
    QVERIFY(m.session.server.pushChange(SampleWorld::worldHandle, "simulation", true));
    QTRY_VERIFY(m.session.connection->world()->getPropertyValueBool("simulation", false));
    OutputKeyboardWidget keyboard(m.output);
    InputMonitorWidget monitor(m.input);
    // The casts give both pointers the common base type that the braced list needs.
    for(LampPagesWidget* widget : {static_cast<LampPagesWidget*>(&keyboard), static_cast<LampPagesWidget*>(&monitor)})
    {
      // The missing method concerns the keyboard only, so a monitor that has its range is complete
      // and doesn't belong in these checks.
      if(widget == &monitor && range)
        continue;
      QCOMPARE(visibleLamps(*widget), 0);
      // The lamps are not merely hidden but were never created, so code that uses lamp() has to
      // cope with null.
      QVERIFY(!widget->lamp(0));
      // with a range the pages still turn, as for a keyboard of an unknown type
      QCOMPARE(widget->nextPageAction()->isEnabled(), range);
      QTest::keyClick(widget, Qt::Key_End);
      QTest::keyClick(widget, Qt::Key_Right);
      QCOMPARE(widget->page(), range ? widget->pageCount() - 1 : 0u);
    }
    QCOMPARE(keyboard.getLED(1), nullptr);
    QCOMPARE(keyboard.getLEDs(1).first, nullptr);
    // events still arrive and change nothing
    m.session.mirror.pushEventFired(keyboardHandle, "output_value_changed", Arguments{{ValueType::Integer, 1}, {ValueType::Enum, 2}});
    m.session.mirror.pushEventFired(monitorHandle, "input_value_changed", Arguments{{ValueType::Integer, 1}, {ValueType::Enum, 2}});
    // Ensures the two events were delivered while the widgets are alive, so a handler that assumed
    // existing lamps would fail here.
    QVERIFY(m.session.roundTrip());
    QVERIFY(m.calls("set_output_value").isEmpty());
    QVERIFY(m.calls("simulate_input_change").isEmpty());
  }

  void pictures()
  {
    EnglishTexts texts;
    Monitors m;
    QList<Io> inputs;
    // Every third address gets value 2 and the others 1, so the picture mixes lit and unlit lamps.
    for(uint32_t a = 1; a <= 40; ++a)
      inputs.append(Io{a, true, static_cast<uint8_t>(a % 3 == 0 ? 2 : 1)});
    m.session.mirror.inputs[monitorHandle] = inputs;
    QList<Io> outputs;
    for(uint32_t a = 1; a <= 24; ++a)
      outputs.append(Io{a, true, static_cast<uint8_t>(a % 2 + 1)});
    m.session.mirror.outputs[keyboardHandle] = outputs;
    QVERIFY(m.start(1, 2048, 2));
    // The highest seeded address of each object stands for all of them; drawing earlier could show
    // undefined lamps.
    QTRY_VERIFY(m.input->getInputState(40).used && m.output->getOutputState(24).used);
    InputMonitorWidget monitor(m.input);
    monitor.setGroupBy(8);
    monitor.resize(760, 360);
    // grab() renders the widget without showing it. The test only checks that the file could be
    // written, not what it looks like.
    QVERIFY(monitor.grab().save(ListFixture::outputPath("input-monitor.png")));
    OutputKeyboardWidget keyboard(m.output);
    keyboard.resize(760, 360);
    QVERIFY(keyboard.grab().save(ListFixture::outputPath("output-keyboard.png")));
  }
};

QTEST_MAIN(MonitorWidgetsTest)
#include "tst_monitorwidgets.moc"
