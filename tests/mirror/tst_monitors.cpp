/*
 * Exercises two mirrors that cache state by address, one for inputs and one for outputs. On
 * creation each asks the server for a snapshot, and afterwards events change single addresses,
 * with a signal for each address touched. To observe the snapshot itself a test has to hold the
 * reply until its spy is connected; to observe events it waits until the request id is back at -1.
 * For outputs the keyboard's output type decides how snapshot entries are read and whether a value
 * is stored.
 */
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "mirror/inputmonitor.hpp"
#include "mirror/outputkeyboard.hpp"
#include "mirrorserver.hpp"

using Item = ItemDescription;
using Io = MirrorServer::IoState;
using Arguments = QList<QPair<ValueType, QVariant>>;

namespace
{
constexpr uint32_t monitorHandle = 40;
constexpr uint32_t keyboardHandle = 41;

// Takes the value's bytes from memory, which gives the wire's little-endian order on a
// little-endian host. The type argument fixes the width, so it is spelled out where a literal
// would deduce another one.
template<class T>
QByteArray le(T value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), sizeof(T));
}

// A 32-bit length in bytes followed by the bytes themselves, as method names appear in a call's
// payload.
QByteArray byteString(const QByteArray& bytes)
{
  return le(static_cast<uint32_t>(bytes.size())) + bytes;
}

ObjectDescription inputMonitor(bool withMethod = true)
{
  ObjectDescription monitor(monitorHandle, QStringLiteral("input_monitor"),
    {
      Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("input_monitor")),
      Item::event(QStringLiteral("input_used_changed"), {ValueType::Integer, ValueType::Boolean}),
      Item::event(QStringLiteral("input_value_changed"), {ValueType::Integer, ValueType::Enum}, {QString(), QStringLiteral("tristate")}),
    });
  // Leaving the method out gives a monitor that otherwise behaves normally, for the test that
  // nothing is sent when the server does not offer it.
  if(withMethod)
    monitor.add(Item::method(QStringLiteral("simulate_input_change"), ValueType::Invalid, {ValueType::Integer}));
  return monitor;
}

//! An output keyboard with an "output_type" of type, or without one when type is negative.
ObjectDescription outputKeyboard(int type)
{
  ObjectDescription keyboard(keyboardHandle, QStringLiteral("output_keyboard.loconet"),
    {
      Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("keyboard")),
      Item::event(QStringLiteral("output_used_changed"), {ValueType::Integer, ValueType::Boolean}),
      Item::event(QStringLiteral("output_value_changed"), {ValueType::Integer, ValueType::Enum}, {QString(), QStringLiteral("output_value")}),
    });
  // A type of 0 still adds the property, so "present with value 0" and "not present" stay two
  // separate cases for the tests.
  if(type >= 0)
    keyboard.add(Item::enumProperty(QStringLiteral("output_type"), QStringLiteral("output_type"), type));
  return keyboard;
}

// Takes the first argument of each recorded signal in order of emission, so one comparison checks
// count, order and addresses.
QList<uint32_t> addresses(const QSignalSpy& spy)
{
  QList<uint32_t> result;
  for(const auto& arguments : spy)
    result.append(arguments[0].value<uint32_t>());
  return result;
}

//! Fetches an object whose snapshot reply is held, so a spy sees all of it.
template<class T>
std::shared_ptr<T> fetchHeld(MirrorSession& session, const QString& id, Message::Command snapshot)
{
  // Holding has to start before the fetch, because the object sends its snapshot request by itself
  // as soon as it exists.
  session.mirror.hold(snapshot);
  auto object = session.fetch<T>(id);
  // Waits until the server really keeps one reply back. Otherwise a later releaseHeld could run
  // before the request arrived and release nothing. A timeout gives a null pointer, which the
  // callers check.
  if(object && !waitUntil([&] { return session.mirror.heldCount(snapshot) == 1; }))
    return {};
  // Ends holding for later requests. The reply already held stays with the server until the test
  // calls releaseHeld.
  session.mirror.hold(snapshot, false);
  return object;
}
}

class MonitorsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void factoryPicksByClassId_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("kind");
    QTest::newRow("input monitor") << "input_monitor" << "input";
    QTest::newRow("keyboard of an interface") << "output_keyboard.loconet" << "output";
    // Outputs are recognised by the prefix including its dot, so nothing needs to follow it, while
    // the same text without the dot gives a plain object. The input monitor's class id has to
    // match completely, and case counts.
    QTest::newRow("bare prefix") << "output_keyboard." << "output";
    QTest::newRow("prefix without dot") << "output_keyboard" << "object";
    QTest::newRow("monitor with suffix") << "input_monitor.x" << "object";
    QTest::newRow("other case") << "Input_Monitor" << "object";
  }

  void factoryPicksByClassId()
  {
    QFETCH(QString, classId);
    QFETCH(QString, kind);
    MirrorSession session;
    // The object has no events, methods or output type, which shows that the class id alone
    // selects the mirror.
    session.world.add(ObjectDescription(50, classId, {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("x"))}));
    QVERIFY(session.start());
    const ObjectPtr object = session.getObject(QStringLiteral("x"));
    QVERIFY(object);
    QCOMPARE(object->classId(), classId);
    const QString made = dynamic_cast<InputMonitor*>(object.get()) ? "input" : dynamic_cast<OutputKeyboard*>(object.get()) ? "output" : "object";
    QCOMPARE(made, kind);
    // only the two monitors ask for a snapshot
    QVERIFY(session.roundTrip());
    // A plain object must not ask for a snapshot, and each monitor asks once and with its own
    // command.
    QCOMPARE(session.count(Message::Command::InputMonitorGetInputInfo), kind == QLatin1String("input") ? 1 : 0);
    QCOMPARE(session.count(Message::Command::OutputKeyboardGetOutputInfo), kind == QLatin1String("output") ? 1 : 0);
  }

  void inputSnapshot()
  {
    MirrorSession session;
    session.world.add(inputMonitor());
    // Each entry is address, used flag and value. The largest 32-bit address is included because
    // it would turn into -1 if it passed through a signed 32-bit integer.
    session.mirror.inputs[monitorHandle] = {Io{1, true, 2}, Io{7, false, 0}, Io{4294967295u, true, 9}};
    QVERIFY(session.start());
    auto monitor = fetchHeld<InputMonitor>(session, QStringLiteral("input_monitor"), Message::Command::InputMonitorGetInputInfo);
    QVERIFY(monitor);
    // The reply is still held, so the request must be open here; the id drops to -1 once the reply
    // is applied.
    QVERIFY(monitor->requestId() >= 0);
    const auto frames = session.server.frames(Message::Command::InputMonitorGetInputInfo);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].type, Message::Type::Request);
    QCOMPARE(frames[0].payload(), le<uint32_t>(monitorHandle));
    QCOMPARE(int(frames[0].requestId), monitor->requestId());

    QSignalSpy changed(monitor.get(), &InputMonitor::inputStateChanged);
    session.mirror.releaseHeld(Message::Command::InputMonitorGetInputInfo);
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, 10000);
    QCOMPARE(addresses(changed), (QList<uint32_t>{1, 7, 4294967295u}));
    QCOMPARE(monitor->requestId(), -1);
    QCOMPARE(monitor->getInputState(1).used, true);
    QCOMPARE(monitor->getInputState(1).value, uint8_t(2));
    QCOMPARE(monitor->getInputState(7).used, false);
    QCOMPARE(monitor->getInputState(7).value, uint8_t(0));
    QCOMPARE(monitor->getInputState(4294967295u).value, uint8_t(9));
    // an address never named
    QCOMPARE(monitor->getInputState(2).used, false);
    QCOMPARE(monitor->getInputState(2).value, uint8_t(0));
    // Compares addresses, not contents: two unknown inputs give a reference to the same default
    // state. Such a reference therefore says nothing about which input was asked for.
    QCOMPARE(&monitor->getInputState(2), &monitor->getInputState(3));
  }

  void snapshotRepliesThatCarryNothing_data()
  {
    QTest::addColumn<bool>("error");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QList<uint32_t>>("applied");
    // Six bytes: address 5, used, value 2. The length is passed explicitly, so the two bytes are
    // taken as they are, without relying on a terminator.
    const QByteArray entry = le<uint32_t>(5) + QByteArray("\x01\x02", 2);
    QTest::newRow("count 0") << false << le<uint32_t>(0) << QList<uint32_t>{};
    QTest::newRow("error reply") << true << QByteArray() << QList<uint32_t>{};
    QTest::newRow("empty payload") << false << QByteArray() << QList<uint32_t>{};
    // The count is far larger than the payload, so reading has to stop where the data ends and
    // must not rely on the number, neither for looping nor for reserving memory.
    QTest::newRow("largest count, no entries") << false << le<uint32_t>(0xFFFFFFFF) << QList<uint32_t>{};
    // The count says 1000, but one whole entry and five of six bytes follow. The whole one is
    // applied; the rest lacks its value byte and must neither change anything nor emit a signal.
    QTest::newRow("count beyond the payload") << false << QByteArray(le<uint32_t>(1000) + entry + entry.left(5)) << QList<uint32_t>{5};
  }

  void snapshotRepliesThatCarryNothing()
  {
    QFETCH(bool, error);
    QFETCH(QByteArray, payload);
    QFETCH(QList<uint32_t>, applied);
    MirrorSession session;
    session.world.add(inputMonitor());
    QVERIFY(session.start());
    // answered by hand once the spy listens
    session.server.setHandler(Message::Command::InputMonitorGetInputInfo, [](const TestServer::Frame&) {});
    auto monitor = session.fetch<InputMonitor>(QStringLiteral("input_monitor"));
    QVERIFY(monitor);
    QVERIFY(session.server.waitForFrame(Message::Command::InputMonitorGetInputInfo));
    const auto request = session.server.frames(Message::Command::InputMonitorGetInputInfo).value(0);
    QSignalSpy changed(monitor.get(), &InputMonitor::inputStateChanged);
    if(error)
      session.server.replyError(request, 4000011);
    else
      session.server.reply(request, [&payload](Message& m) { m.writeRaw(payload.constData(), payload.size()); });
    // However the snapshot ends, by an error, an empty payload or a cut one, the request id
    // returns to -1.
    QTRY_COMPARE_WITH_TIMEOUT(monitor->requestId(), -1, 10000);
    QVERIFY(session.roundTrip());
    QCOMPARE(addresses(changed), applied);
    for(uint32_t address : applied)
      QCOMPARE(monitor->getInputState(address).value, uint8_t(2));
    QCOMPARE(monitor->getInputState(0).used, false);
  }

  void outputSnapshotByType_data()
  {
    // the server writes a value byte only for types 1 and 2, so a keyboard
    // reading the wrong entry size garbles the second address
    QTest::addColumn<int>("outputType");
    QTest::addColumn<int>("cachedType");
    QTest::newRow("single outputs, 6 bytes") << 1 << 1;
    QTest::newRow("pair outputs, 6 bytes") << 2 << 2;
    // The keyboard reports type 5, but the cached entries have type 0, since only types 1 and 2
    // carry a value. With entries of five bytes, a reader expecting six would take 09, the low
    // byte of the second address, as the first output's value.
    QTest::newRow("other type, 5 bytes") << 5 << 0;
    QTest::newRow("no value type, 5 bytes") << 0 << 0;
    QTest::newRow("no output_type property, 5 bytes") << -1 << 0;
  }

  void outputSnapshotByType()
  {
    QFETCH(int, outputType);
    QFETCH(int, cachedType);
    MirrorSession session;
    session.world.add(outputKeyboard(outputType));
    session.mirror.outputs[keyboardHandle] = {Io{3, true, 2}, Io{9, false, 1}};
    QVERIFY(session.start());
    auto keyboard = fetchHeld<OutputKeyboard>(session, QStringLiteral("keyboard"), Message::Command::OutputKeyboardGetOutputInfo);
    QVERIFY(keyboard);
    // Without the property the type reads as 0, so the rows for 0 and for no property have the
    // same outcome.
    QCOMPARE(int(keyboard->outputType()), std::max(outputType, 0));
    QCOMPARE(session.server.frames(Message::Command::OutputKeyboardGetOutputInfo).value(0).payload(), le<uint32_t>(keyboardHandle));

    QSignalSpy changed(keyboard.get(), &OutputKeyboard::outputStateChanged);
    session.mirror.releaseHeld(Message::Command::OutputKeyboardGetOutputInfo);
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 10000);
    QVERIFY(session.roundTrip());
    QCOMPARE(addresses(changed), (QList<uint32_t>{3, 9}));
    QCOMPARE(keyboard->requestId(), -1);
    const auto& first = keyboard->getOutputState(3);
    QCOMPARE(first.used, true);
    QCOMPARE(int(first.type), cachedType);
    // Without a value byte on the wire the cached value stays 0 even though the server's table
    // holds 2, while the used flag is taken over for every type.
    QCOMPARE(int(first.value), cachedType ? 2 : 0);
    QCOMPARE(keyboard->getOutputState(9).used, false);
    QCOMPARE(int(keyboard->getOutputState(9).value), cachedType ? 1 : 0);
  }

  void inputEvents()
  {
    MirrorSession session;
    session.world.add(inputMonitor());
    session.mirror.inputs[monitorHandle] = {Io{1, true, 2}};
    QVERIFY(session.start());
    auto monitor = session.fetch<InputMonitor>(QStringLiteral("input_monitor"));
    // The snapshot must be finished before the spy starts, or its signal for address 1 would be
    // counted with those of the events.
    QTRY_COMPARE_WITH_TIMEOUT(monitor->requestId(), -1, 10000);

    QSignalSpy changed(monitor.get(), &InputMonitor::inputStateChanged);
    // an address the cache lacks is created with used false
    session.mirror.pushEventFired(monitorHandle, QStringLiteral("input_value_changed"), Arguments{{ValueType::Integer, 12}, {ValueType::Enum, 2}});
    QVERIFY(changed.wait(10000));
    QCOMPARE(monitor->getInputState(12).used, false);
    QCOMPARE(monitor->getInputState(12).value, uint8_t(2));

    session.mirror.pushEventFired(monitorHandle, QStringLiteral("input_used_changed"), Arguments{{ValueType::Integer, 1}, {ValueType::Boolean, false}});
    // The enum value travels wider than the cache stores it. 257 is 0x101, and its low byte leaves
    // 1, which also differs from the 2 in the snapshot, so the change is visible.
    session.mirror.pushEventFired(monitorHandle, QStringLiteral("input_value_changed"), Arguments{{ValueType::Integer, 1}, {ValueType::Enum, 257}});
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, 10000);
    // Each event emits one signal for its own address, in the order of arrival; the two events for
    // address 1 are not merged.
    QCOMPARE(addresses(changed), (QList<uint32_t>{12, 1, 1}));
    QCOMPARE(monitor->getInputState(1).used, false);
    // converted to u8
    QCOMPARE(monitor->getInputState(1).value, uint8_t(1));
  }

  void shortEventsAreIgnored_data()
  {
    QTest::addColumn<QString>("event");
    QTest::addColumn<Arguments>("arguments");
    QTest::newRow("used, no arguments") << "input_used_changed" << Arguments{};
    // Both kinds of event need two arguments, the address and the new state. With the address
    // alone there is nothing to store, so no signal may be emitted.
    QTest::newRow("used, address only") << "input_used_changed" << Arguments{{ValueType::Integer, 1}};
    QTest::newRow("value, address only") << "input_value_changed" << Arguments{{ValueType::Integer, 1}};
    QTest::newRow("keyboard used, no arguments") << "output_used_changed" << Arguments{};
    QTest::newRow("keyboard value, address only") << "output_value_changed" << Arguments{{ValueType::Integer, 3}};
  }

  void shortEventsAreIgnored()
  {
    QFETCH(QString, event);
    QFETCH(Arguments, arguments);
    MirrorSession session;
    session.world.add(inputMonitor());
    // Type 2 matters here: an accepted value event would store that type, so the type 0 checked at
    // the end shows that no value was stored.
    session.world.add(outputKeyboard(2));
    QVERIFY(session.start());
    auto monitor = session.fetch<InputMonitor>(QStringLiteral("input_monitor"));
    auto keyboard = session.fetch<OutputKeyboard>(QStringLiteral("keyboard"));
    QVERIFY(session.roundTrip());
    QSignalSpy inputs(monitor.get(), &InputMonitor::inputStateChanged);
    QSignalSpy outputs(keyboard.get(), &OutputKeyboard::outputStateChanged);
    // The event's name tells which object it belongs to, and it is fired on that object's handle.
    const bool input = event.startsWith(QLatin1String("input"));
    session.mirror.pushEventFired(input ? monitorHandle : keyboardHandle, event, arguments);
    QVERIFY(session.roundTrip());
    QCOMPARE(inputs.count(), 0);
    QCOMPARE(outputs.count(), 0);
    QCOMPARE(monitor->getInputState(1).used, false);
    QCOMPARE(keyboard->getOutputState(3).type, uint8_t(0));
  }

  void outputEvents_data()
  {
    QTest::addColumn<int>("outputType");
    QTest::addColumn<bool>("stored");
    QTest::newRow("pair outputs") << 2 << true;
    QTest::newRow("single outputs") << 1 << true;
    // The signal is still emitted for a keyboard without a value type, but type and value both
    // stay 0. A listener therefore cannot take the signal as proof that a value is there.
    QTest::newRow("no value type") << 0 << false;
    QTest::newRow("no output_type property") << -1 << false;
  }

  void outputEvents()
  {
    QFETCH(int, outputType);
    QFETCH(bool, stored);
    MirrorSession session;
    session.world.add(outputKeyboard(outputType));
    QVERIFY(session.start());
    auto keyboard = session.fetch<OutputKeyboard>(QStringLiteral("keyboard"));
    QTRY_COMPARE_WITH_TIMEOUT(keyboard->requestId(), -1, 10000);

    QSignalSpy changed(keyboard.get(), &OutputKeyboard::outputStateChanged);
    session.mirror.pushEventFired(keyboardHandle, QStringLiteral("output_value_changed"), Arguments{{ValueType::Integer, 8}, {ValueType::Enum, 2}});
    QVERIFY(changed.wait(10000));
    QCOMPARE(addresses(changed), QList<uint32_t>{8});
    const auto& state = keyboard->getOutputState(8);
    QCOMPARE(int(state.type), stored ? outputType : 0);
    QCOMPARE(int(state.value), stored ? 2 : 0);
    // The value event creates the entry for address 8, and used stays false until an event of its
    // own sets it.
    QCOMPARE(state.used, false);

    session.mirror.pushEventFired(keyboardHandle, QStringLiteral("output_used_changed"), Arguments{{ValueType::Integer, 8}, {ValueType::Boolean, true}});
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 10000);
    QCOMPARE(keyboard->getOutputState(8).used, true);
    // The used event must leave the value alone, as the two parts of a state arrive separately.
    QCOMPARE(int(keyboard->getOutputState(8).value), stored ? 2 : 0);
  }

  void destroyedMonitorsDropTheirReplies()
  {
    MirrorSession session;
    session.world.add(inputMonitor());
    session.world.add(outputKeyboard(2));
    session.mirror.inputs[monitorHandle] = {Io{1, true, 2}};
    session.mirror.outputs[keyboardHandle] = {Io{3, true, 1}};
    QVERIFY(session.start());
    session.mirror.hold(Message::Command::InputMonitorGetInputInfo);
    session.mirror.hold(Message::Command::OutputKeyboardGetOutputInfo);
    auto monitor = session.fetch<InputMonitor>(QStringLiteral("input_monitor"));
    auto keyboard = session.fetch<OutputKeyboard>(QStringLiteral("keyboard"));
    QVERIFY(monitor && keyboard);
    // Waiting for the keyboard's reply is enough, because the monitor was fetched first and its
    // request was sent earlier.
    QTRY_COMPARE_WITH_TIMEOUT(session.mirror.heldCount(Message::Command::OutputKeyboardGetOutputInfo), 1, 10000);
    QPointer<InputMonitor> watchMonitor(monitor.get());
    QPointer<OutputKeyboard> watchKeyboard(keyboard.get());
    // Taken while both snapshots are open, so the difference of 2 below is exactly the two
    // requests the destroyed objects withdraw.
    const int pending = session.connection->pendingRequestCount();

    monitor.reset();
    keyboard.reset();
    QTRY_VERIFY_WITH_TIMEOUT(watchMonitor.isNull() && watchKeyboard.isNull(), 10000);
    QCOMPARE(session.connection->pendingRequestCount(), pending - 2);

    // The replies now arrive for requests nobody waits for. The round trip afterwards shows that
    // the connection drops them and carries on working.
    session.mirror.releaseHeld(Message::Command::InputMonitorGetInputInfo);
    session.mirror.releaseHeld(Message::Command::OutputKeyboardGetOutputInfo);
    QVERIFY(session.roundTrip());
  }

  void simulateInputChange()
  {
    MirrorSession session;
    session.world.add(inputMonitor());
    QVERIFY(session.start());
    auto monitor = session.fetch<InputMonitor>(QStringLiteral("input_monitor"));
    monitor->simulateInputChange(4294967295u);
    QVERIFY(session.server.waitForFrame(Message::Command::CallMethod));
    const auto frame = session.server.frames(Message::Command::CallMethod).value(0);
    // Sent as an event with request id 0, since the method returns nothing and no reply is
    // expected. The edit calls of a board, which report a result, go out as requests.
    QCOMPARE(frame.type, Message::Type::Event);
    // Fixes the missing id as 0, so the frame cannot be taken for one of the open requests.
    QCOMPARE(frame.requestId, uint16_t(0));
    // the address is zero-extended, not -1
    QCOMPARE(frame.payload(), le<uint32_t>(monitorHandle) + byteString("simulate_input_change") + QByteArray("\x00\x01\x03", 3) + le<int64_t>(4294967295));
  }

  void simulateWithoutTheMethodSendsNothing()
  {
    MirrorSession session;
    session.world.add(inputMonitor(false));
    QVERIFY(session.start());
    auto monitor = session.fetch<InputMonitor>(QStringLiteral("input_monitor"));
    // The call returns without a result to check, so the absence of a frame after the round trip
    // is the only evidence that it did nothing.
    monitor->simulateInputChange(1);
    QVERIFY(session.roundTrip());
    QCOMPARE(session.count(Message::Command::CallMethod), 0);
  }
};

QTEST_MAIN(MonitorsTest)
#include "tst_monitors.moc"
