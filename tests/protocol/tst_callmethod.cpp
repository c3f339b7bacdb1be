/*
 * Sends method calls through the callMethod and callMethodR templates to an in-process server and
 * checks both directions of the exchange: the exact bytes that leave, and what the callback gets
 * for each kind of reply. Fixture joins a TestSession, a RequestServer that records calls and one
 * object whose methods accept the calls. Its sent() runs an operation and returns the recorded
 * frame, which the data-driven tests compare with payloads built by callOf() and the WireBytes
 * helpers. Tests that expect something not to happen finish with roundTrip(), so that earlier
 * replies have been dispatched before anything is counted.
 */
#include <QTest>
#include <functional>

#include "board/blocktraindirection.hpp"
#include "board/tilerotate.hpp"
#include "foundation/serverenums.hpp"
#include "protocol/callmethod.hpp"
#include "requestserver.hpp"
#include "sampleworld.hpp"
#include "testsession.hpp"
#include "wirebytes.hpp"

using namespace WireBytes;

namespace
{
// The hand-written bytes in eventExample and the ObjectPtr row of argumentEncodings_data spell
// this value as 07 00 00 00, so changing it means changing them too.
constexpr uint32_t switchHandle = 7;

// A mirror made outside the registry, standing in for the specialised
// mirrors (an NX button, say) that calls pass as shared pointers.
class DerivedObject : public Object
{
public:
  using Object::Object;
};

// These checks fix the tag that is written in front of an argument or as the result type. A wrong
// mapping then fails at compile time, not as a byte mismatch at run time.
static_assert(value_type_v<bool> == ValueType::Boolean);
static_assert(value_type_v<short> == ValueType::Integer);
// Character and short types share the Integer tag with qint64, because integers travel as eight
// bytes whatever their width in C++.
static_assert(value_type_v<unsigned char> == ValueType::Integer);
static_assert(value_type_v<qint64> == ValueType::Integer);
static_assert(value_type_v<double> == ValueType::Float);
static_assert(value_type_v<QString> == ValueType::String);
static_assert(value_type_v<TileRotate> == ValueType::Enum);
static_assert(value_type_v<SpeedUnit> == ValueType::Enum);
static_assert(value_type_v<ObjectPtr> == ValueType::Object);
// A shared pointer to a class derived from Object has to map like ObjectPtr itself, otherwise
// specialised mirrors could not be passed without a cast.
static_assert(value_type_v<std::shared_ptr<DerivedObject>> == ValueType::Object);
// Being a shared pointer is not enough: the pointee must be an Object. Likewise float has no tag
// although double does, so a float argument has to be converted by the caller.
static_assert(value_type_v<std::shared_ptr<int>> == ValueType::Invalid);
static_assert(value_type_v<float> == ValueType::Invalid);

// A session with an object "switch_1" (handle 7) whose methods are declared
// with one Integer argument each: the calls below send whatever they pass.
struct Fixture
{
  // The order of these members matters. RequestServer is built from references to the session's
  // server and world, so the session must be constructed before it and destroyed after it.
  TestSession session;
  RequestServer requests{session.server, session.world};
  ObjectPtr object;

  // Has to return true before anything else in the fixture is used. It gives false when the
  // session does not start or when the switch cannot be fetched, and in both cases object stays
  // null.
  bool start()
  {
    SampleWorld::fill(session.world);
    QList<ItemDescription> items{ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("switch_1"))};
    // The declared signature is the same for the four names and often differs from what a test
    // passes, for instance no argument or a text. The expected bytes therefore come from the C++
    // argument types, not from this declaration.
    for(const char* name : {"set_value", "emergency_stop", "get_child", "call"})
      items.append(ItemDescription::method(QString::fromLatin1(name), ValueType::Boolean, {ValueType::Integer}));
    // The switch joins the world before the session starts, so the lookup by id below can find it.
    session.world.add(ObjectDescription(switchHandle, QStringLiteral("switch"), items));
    if(!session.start())
      return false;
    // Fetching by id yields the client's mirror, and that mirror is where method() looks up the
    // Method objects the calls need.
    object = session.getObject(QStringLiteral("switch_1"));
    return object != nullptr;
  }

  // This accessor and method() dereference without a check. They rely on start() having succeeded
  // and, for method(), on a name that start() declared.
  Connection& connection() { return *session.connection; }
  Method& method(const char* name = "call") { return *object->getMethod(QString::fromLatin1(name)); }

  //! Runs op and returns the CallMethod or CallMethodByPath frame it sent.
  TestServer::Frame sent(const std::function<void()>& op)
  {
    // The count is taken before op runs, so a call recorded earlier in the same test is not
    // mistaken for the new one.
    const int before = static_cast<int>(requests.calls().size());
    op();
    // The frame arrives through the event loop, so the list is polled. On a timeout an empty Frame
    // comes back, which callers notice through empty bytes or a failed comparison.
    if(!waitUntil([&] { return requests.calls().size() > before; }))
      return {};
    // The last entry is returned, so op should send a single call. With two, the first could go
    // unseen.
    return requests.calls().last().frame;
  }

  // Requests an unrelated object and waits for the answer. Replies the server sent earlier on this
  // connection arrive first, so a callback that was going to run has run by then.
  void roundTrip()
  {
    bool done = false;
    connection().getObject(QStringLiteral("world"), [&](const ObjectPtr&, std::optional<const Error>) { done = true; });
    // A failing QVERIFY returns from this helper alone. The test is marked as failed, but the
    // caller continues with its next line.
    QVERIFY(waitUntil([&] { return done; }));
  }
};

using Op = std::function<int(Fixture&)>;

//! The payload of a call of method "call" of the switch, up to the result type.
QByteArray callOf(const char* name = "call")
{
  // With the default name this gives twelve bytes: 07 00 00 00 for the handle, 04 00 00 00 for the
  // length, then the four letters. Callers append the result type, the argument count and the
  // arguments.
  return u32(switchHandle) + byteString(name);
}

// Builds the payload of a reply that carries one train object, for the rows that send it whole or
// damaged.
QByteArray trainReply(uint32_t handle)
{
  Message m(Message::Command::CallMethod, Message::Type::Response, 0);
  writeObjectBlock(m, SampleWorld::train(handle, QStringLiteral("made")));
  // Cutting off the header leaves the object block alone, so the request id 0 given above does not
  // reach the client.
  return m.toByteArray().mid(Message::headerSize);
}

// Lays out an error reply: code, argument count, then each argument with its length. For code
// 4000010 and "abc" that is 4 + 4 + 4 + 3 = 15 bytes.
QByteArray errorBody(uint32_t code, const QList<QByteArray>& args)
{
  // The count comes from the list, so this helper alone makes well-formed bodies. Rows that need a
  // broken one shorten the result or write the count themselves.
  QByteArray body = u32(code) + u32(static_cast<uint32_t>(args.size()));
  for(const auto& arg : args)
    body += byteString(arg);
  return body;
}
}

// QTest keeps column values in QVariant, which needs both types registered. The macro must stand
// at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(RequestServer::Result)

class CallMethodTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // Spells out one complete frame by hand, header included, so the layout is checked once without
  // the helpers that build the expected frames elsewhere.
  void eventExample()
  {
    Fixture f;
    QVERIFY(f.start());
    // A null callback makes the call an event: type byte C0, request id 0 and no reply expected.
    const auto frame = f.sent([&] { callMethod(f.method("set_value"), nullptr, true); });
    // After the eight header bytes come handle 7, length 9 and the name. The last four bytes say:
    // no result type, one argument, tag Boolean, value true.
    const QByteArray expected = hex("19 C0 00 00 15 00 00 00 07 00 00 00 09 00 00 00") + "set_value" + hex("00 01 01 01");
    // Guards the expectation itself. The size field says 15 hex, which is 21 payload bytes (4 + 4
    // + 9 + 4), and the header adds 8.
    QCOMPARE(expected.size(), 29);
    QCOMPARE(frame.bytes.toHex(' '), expected.toHex(' '));
  }

  void forms_data()
  {
    // Each row holds a closure that makes the call, because the argument types are template
    // parameters and cannot be stored as data.
    QTest::addColumn<Op>("op");
    QTest::addColumn<uint8_t>("type");
    QTest::addColumn<QByteArray>("payload");

    // The callback's shape depends on the form: a status callback takes just the optional error, a
    // typed one takes the result first.
    auto status = [](std::optional<const Error>) {};
    auto boolean = [](const bool&, std::optional<const Error>) {};
    auto object = [](const ObjectPtr&, std::optional<const Error>) {};

    // An event has no id to hand back, so the closure returns 0 to fit Op. The two closing zero
    // bytes are the absent result type and the argument count.
    QTest::newRow("event, no argument") << Op([](Fixture& f) { callMethod(f.method(), nullptr); return 0; }) << uint8_t(0xC0) << callOf() + hex("00 00");
    // The payload equals that of the event row. The difference lies in the header, where the type
    // byte 40 marks a request.
    QTest::newRow("status, no argument") << Op([=](Fixture& f) { return callMethod(f.method(), status); }) << uint8_t(0x40) << callOf() + hex("00 00");
    QTest::newRow("status, text") << Op([=](Fixture& f) { return callMethod(f.method(), status, QStringLiteral("a")); }) << uint8_t(0x40) << callOf() + hex("00 01 05") + byteString("a");
    QTest::newRow("typed bool, no argument") << Op([=](Fixture& f) { return callMethodR<bool>(f.method("emergency_stop"), boolean); }) << uint8_t(0x40) << callOf("emergency_stop") + hex("01 00");
    QTest::newRow("typed bool, bool") << Op([=](Fixture& f) { return callMethodR<bool>(f.method(), boolean, true); }) << uint8_t(0x40) << callOf() + hex("01 01 01 01");
    QTest::newRow("typed object, text") << Op([=](Fixture& f) { return callMethodR<ObjectPtr>(f.method("get_child"), object, QStringLiteral("x")); })
                                        << uint8_t(0x40) << callOf("get_child") + hex("06 01 05") + byteString("x");
    // The connection is passed separately here, yet the bytes follow the same layout. After the
    // name come result type 01, count 02, and two Integer arguments, each a tag and eight bytes,
    // with -2 sign-extended.
    QTest::newRow("connection form, two shorts") << Op([=](Fixture& f) { return callMethod<bool>(f.connection(), f.method(), boolean, short(1), short(-2)); })
                                                 << uint8_t(0x40) << callOf() + hex("01 02 03") + i64(1) + hex("03") + i64(-2);
    QTest::newRow("connection form, object result") << Op([=](Fixture& f) { return callMethod<ObjectPtr>(f.connection(), f.method(), object); }) << uint8_t(0x40) << callOf() + hex("06 00");
  }

  void forms()
  {
    QFETCH(Op, op);
    QFETCH(uint8_t, type);
    QFETCH(QByteArray, payload);

    Fixture f;
    QVERIFY(f.start());
    // Starting at -1 makes the range check below fail if op never stored an id.
    int id = -1;
    const auto frame = f.sent([&] { id = op(f); });
    QVERIFY(!frame.bytes.isEmpty());
    // request forms return the id of the header, events carry 0
    const uint16_t headerId = type == 0xC0 ? 0 : static_cast<uint16_t>(id);
    // Zero is inside the range because the 16-bit id counter can wrap. An id of 0 therefore does
    // not mark an event; the type byte does.
    if(type != 0xC0)
      QVERIFY(id >= 0 && id <= 0xFFFF);
    // Command 25 is the 19 hex seen in eventExample. The header is rebuilt with the id the call
    // returned, which proves that id and frame belong together.
    QCOMPARE(frame.bytes.toHex(' '), WireBytes::frame(25, type, headerId, payload).toHex(' '));
  }

  void argumentEncodings_data()
  {
    QTest::addColumn<Op>("op");
    QTest::addColumn<QByteArray>("argument");

    // Integers are widened to eight little-endian bytes with their sign kept, so a short of -1
    // becomes eight ff bytes.
    QTest::newRow("short -1") << Op([](Fixture& f) { callMethod(f.method(), nullptr, short(-1)); return 0; }) << hex("03 ffffffffffffffff");
    QTest::newRow("int -2") << Op([](Fixture& f) { callMethod(f.method(), nullptr, -2); return 0; }) << hex("03 feffffffffffffff");
    QTest::newRow("unsigned char 200") << Op([](Fixture& f) { callMethod(f.method(), nullptr, static_cast<unsigned char>(200)); return 0; }) << hex("03 c800000000000000");
    // An unsigned source is zero-extended: 0xFFFFFFFF gives four ff bytes followed by four zero
    // bytes. Going through a signed 32-bit type would turn it into -1.
    QTest::newRow("unsigned int max") << Op([](Fixture& f) { callMethod(f.method(), nullptr, 0xFFFFFFFFu); return 0; }) << hex("03 ffffffff00000000");
    QTest::newRow("qint64 min") << Op([](Fixture& f) { callMethod(f.method(), nullptr, std::numeric_limits<qint64>::min()); return 0; }) << hex("03 0000000000000080");
    QTest::newRow("bool false") << Op([](Fixture& f) { callMethod(f.method(), nullptr, false); return 0; }) << hex("01 00");
    // 0.5 is 3FE0000000000000 hex as an IEEE 754 double, and the lowest byte goes first.
    QTest::newRow("double 0.5") << Op([](Fixture& f) { callMethod(f.method(), nullptr, 0.5); return 0; }) << hex("04 000000000000e03f");
    // The length counts UTF-8 bytes, not characters: the single letter needs c3 a9, so the length
    // is 2.
    QTest::newRow("QString U+00E9") << Op([](Fixture& f) { callMethod(f.method(), nullptr, QStringLiteral("\u00e9")); return 0; }) << hex("05 02000000 c3a9");
    // A default-constructed QString is still sent as an argument, with its tag and a length of
    // zero.
    QTest::newRow("empty QString") << Op([](Fixture& f) { callMethod(f.method(), nullptr, QString()); return 0; }) << hex("05 00000000");
    // The mirror is made on the spot with handle 5. Nothing but the handle travels, so neither the
    // class id nor a lookup in the registry plays a part.
    QTest::newRow("object, handle 5") << Op([](Fixture& f) { callMethod(f.method(), nullptr, std::make_shared<DerivedObject>(f.session.connection, 5, QStringLiteral("x"))); return 0; })
                                      << hex("06 05000000");
    QTest::newRow("ObjectPtr sends the handle, not the id") << Op([](Fixture& f) { callMethod(f.method(), nullptr, f.object); return 0; }) << hex("06 07000000");
    QTest::newRow("enum value 2") << Op([](Fixture& f) { callMethod(f.method(), nullptr, BlockTrainDirection::TowardsB); return 0; }) << hex("02 0200000000000000");
    // Enums carry tag 02 and their numeric value widened to eight bytes. Deg315 has the value 7,
    // matching steps of 45 degrees.
    QTest::newRow("TileRotate 315") << Op([](Fixture& f) { callMethod(f.method(), nullptr, TileRotate::Deg315); return 0; }) << hex("02 0700000000000000");
    // Widening follows the underlying type of the enum. 0xFFFF in an unsigned 16-bit enum stays
    // 65535, while -1 in the signed 32-bit enum of the next row fills all eight bytes with ff.
    QTest::newRow("unsigned 16-bit enum zero-extended") << Op([](Fixture& f) { callMethod(f.method(), nullptr, static_cast<InputChannel>(0xFFFF)); return 0; }) << hex("02 ffff000000000000");
    QTest::newRow("signed 32-bit enum sign-extended") << Op([](Fixture& f) { callMethod(f.method(), nullptr, static_cast<SpeedUnit>(-1)); return 0; }) << hex("02 ffffffffffffffff");
    // The cast picks the tag: the value goes out as Integer, 03, whereas Direction::Reverse passed
    // directly is tagged Enum, as the set_direction row of listedInstances_data shows.
    QTest::newRow("enum as integer") << Op([](Fixture& f) { callMethod(f.method(), nullptr, static_cast<qint64>(Direction::Reverse)); return 0; }) << hex("03 0100000000000000");
  }

  void argumentEncodings()
  {
    QFETCH(Op, op);
    QFETCH(QByteArray, argument);

    Fixture f;
    QVERIFY(f.start());
    const auto frame = f.sent([&] { op(f); });
    // Between the name and the argument stand 00 for no result type and 01 for one argument, since
    // each row is an event with a single argument.
    QCOMPARE(frame.payload().toHex(' '), (callOf() + hex("00 01") + argument).toHex(' '));
  }

  void listedInstances_data()
  {
    // the argument and result types of the client's calls, as tags
    QTest::addColumn<Op>("op");
    // Zero stands for a call that names no result type, which covers events and status calls
    // alike.
    QTest::addColumn<int>("resultType");
    QTest::addColumn<QList<int>>("tags");

    auto status = [](std::optional<const Error>) {};
    auto boolean = [](const bool&, std::optional<const Error>) {};
    auto object = [](const ObjectPtr&, std::optional<const Error>) {};
    // Makes a mirror with a chosen handle that the server's world need not know, since the row
    // looks at nothing beyond the argument tag.
    auto nx = [](Fixture& f, uint32_t handle) { return std::make_shared<DerivedObject>(f.session.connection, handle, QStringLiteral("board_tile.rail.nx_button")); };
    using L = QList<int>;

    QTest::newRow("assign_train") << Op([](Fixture& f) { callMethod(f.method(), nullptr, QStringLiteral("train_1")); return 0; }) << 0 << L{5};
    QTest::newRow("set_value") << Op([](Fixture& f) { callMethod(f.method(), nullptr, true); return 0; }) << 0 << L{1};
    QTest::newRow("set_position") << Op([](Fixture& f) { callMethod(f.method(), nullptr, 2); return 0; }) << 0 << L{3};
    QTest::newRow("move") << Op([](Fixture& f) { callMethod(f.method(), nullptr, 3, 2); return 0; }) << 0 << L{3, 3};
    QTest::newRow("simulate_input_change") << Op([](Fixture& f) { callMethod(f.method(), nullptr, 12u); return 0; }) << 0 << L{3};
    QTest::newRow("test, integer key") << Op([](Fixture& f) { callMethod(f.method(), nullptr, qint64(4)); return 0; }) << 0 << L{3};
    // An unsigned int and an enum side by side must keep separate tags, 3 and 2, in the order of
    // the C++ arguments.
    QTest::newRow("set_output_value") << Op([](Fixture& f) { callMethod(f.method(), nullptr, 17u, static_cast<OutputChannel>(2)); return 0; }) << 0 << L{3, 2};
    QTest::newRow("remove entry") << Op([](Fixture& f) { callMethod(f.method(), nullptr, f.object); return 0; }) << 0 << L{6};
    QTest::newRow("nx select") << Op([=](Fixture& f) { callMethod(f.method(), nullptr, nx(f, 30), nx(f, 31)); return 0; }) << 0 << L{6, 6};
    QTest::newRow("stop") << Op([](Fixture& f) { callMethod(f.method(), nullptr); return 0; }) << 0 << L{};
    QTest::newRow("new_world") << Op([=](Fixture& f) { return callMethod(f.method(), status); }) << 0 << L{};
    QTest::newRow("delete id") << Op([=](Fixture& f) { return callMethod(f.method(), status, QStringLiteral("a")); }) << 0 << L{5};
    QTest::newRow("remove_train") << Op([=](Fixture& f) { return callMethod(f.method(), status, f.object); }) << 0 << L{6};
    QTest::newRow("emergency_stop") << Op([=](Fixture& f) { return callMethodR<bool>(f.method(), boolean); }) << 1 << L{};
    QTest::newRow("faster") << Op([=](Fixture& f) { return callMethodR<bool>(f.method(), boolean, true); }) << 1 << L{1};
    QTest::newRow("set_direction") << Op([=](Fixture& f) { return callMethodR<bool>(f.method(), boolean, Direction::Reverse); }) << 1 << L{2};
    // Three different kinds in one call show that each argument gets its own tag: double 4, unit
    // enum 2, bool 1.
    QTest::newRow("set_speed") << Op([=](Fixture& f) { return callMethodR<bool>(f.method(), boolean, 12.5, SpeedUnit::Kmph, false); }) << 1 << L{4, 2, 1};
    QTest::newRow("acquire") << Op([=](Fixture& f) { return callMethodR<bool>(f.method(), boolean, f.object, true); }) << 1 << L{6, 1};
    QTest::newRow("duplicate") << Op([=](Fixture& f) { return callMethodR<bool>(f.method(), boolean, QStringLiteral("u"), QStringLiteral("n")); }) << 1 << L{5, 5};
    QTest::newRow("start") << Op([=](Fixture& f) { return callMethodR<bool>(f.method(), boolean, 1, 2); }) << 1 << L{3, 3};
    QTest::newRow("get_lncv_programmer") << Op([=](Fixture& f) { return callMethodR<ObjectPtr>(f.method(), object, QStringLiteral("if")); }) << 6 << L{5};
    QTest::newRow("input_monitor") << Op([=](Fixture& f) { return callMethodR<ObjectPtr>(f.method(), object, InputChannel::Loconet); }) << 6 << L{2};
    QTest::newRow("output_keyboard") << Op([=](Fixture& f) { return callMethodR<ObjectPtr>(f.method(), object, OutputChannel::Accessory); }) << 6 << L{2};
    QTest::newRow("add_tile") << Op([=](Fixture& f) { return callMethod<bool>(f.connection(), f.method(), boolean, short(1), short(2), TileRotate::Deg90, QStringLiteral("board_tile.rail.straight"), false); })
                              << 1 << L{3, 3, 2, 5, 1};
    // The unsigned char arguments must come out as Integer like the shorts before them, which
    // gives four tags of 3.
    QTest::newRow("resize_tile") << Op([=](Fixture& f) { return callMethod<bool>(f.connection(), f.method(), boolean, short(1), short(2), static_cast<unsigned char>(3), static_cast<unsigned char>(1)); })
                                 << 1 << L{3, 3, 3, 3};
    QTest::newRow("move_tile") << Op([=](Fixture& f) { return callMethod<bool>(f.connection(), f.method(), boolean, short(1), short(2), short(3), short(4), TileRotate::Deg0, true); })
                               << 1 << L{3, 3, 3, 3, 2, 1};
    // The target is a path string, not a Method, and the call goes out under another command.
    // RequestServer records both kinds in the same list, so the check below works unchanged.
    QTest::newRow("goto") << Op([=](Fixture& f) { return callMethodR<bool>(f.connection(), "train_1.goto", boolean, QStringLiteral("block_1"), BlockTrainDirection::TowardsA); }) << 1 << L{5, 2};
  }

  void listedInstances()
  {
    QFETCH(Op, op);
    QFETCH(int, resultType);
    QFETCH(QList<int>, tags);

    Fixture f;
    QVERIFY(f.start());
    // Does the same before-and-after count as Fixture::sent(), because the decoded call is needed
    // here and not merely its frame.
    const int before = static_cast<int>(f.requests.calls().size());
    op(f);
    QVERIFY(waitUntil([&] { return f.requests.calls().size() > before; }));
    const auto call = f.requests.calls().last();
    QVERIFY(call.complete);
    QCOMPARE(static_cast<int>(call.resultType), resultType);
    QList<int> sent;
    // Compares tags and their order alone; the encoded values are the business of
    // argumentEncodings.
    for(const auto& argument : call.arguments)
      sent.append(static_cast<int>(argument.first));
    QCOMPARE(sent, tags);
  }

  void pathForm()
  {
    Fixture f;
    QVERIFY(f.start());
    // The path gets its own handler, so the typed result can be checked after the bytes have been.
    f.requests.setPath(QStringLiteral("train_1.goto"), [](const RequestServer::Call&) { return RequestServer::Result::boolean(true); });
    std::optional<bool> result;
    int id = -1;
    const auto frame = f.sent(
      [&]
      {
        id = callMethodR<bool>(f.connection(), "train_1.goto", [&](const bool& r, std::optional<const Error>) { result = r; }, QStringLiteral("block_2"), BlockTrainDirection::TowardsB);
      });
    // The path is 12 bytes long, hence 0c. Then follow result type 01, two arguments, a text with
    // tag 05 and an enum with tag 02 and the value 2.
    const QByteArray payload = hex("0c000000") + "train_1.goto" + hex("01 02 05") + byteString("block_2") + hex("02") + i64(2);
    QCOMPARE(frame.bytes.toHex(' '), WireBytes::frame(48, 0x40, static_cast<uint16_t>(id), payload).toHex(' '));
    // sent() returns once the server has the request, so the reply may still be on its way and has
    // to be waited for.
    QTRY_VERIFY(result);
    QVERIFY(*result);

    // the path travels as the caller's bytes
    const auto utf8 = f.sent([&] { callMethodR<bool>(f.connection(), "zug_\xc3\xa4.goto", [](const bool&, std::optional<const Error>) {}); });
    // The two bytes c3 a4 pass through unchanged and count as two in the length, which is 11 for
    // this path.
    QCOMPARE(utf8.payload().toHex(' '), (byteString("zug_\xc3\xa4.goto") + hex("01 00")).toHex(' '));
  }

  void replies_data()
  {
    // Names the call shape that replies() uses, so one table can cover typed, object, status and
    // connection calls.
    QTest::addColumn<QString>("form");
    QTest::addColumn<RequestServer::Result>("reply");
    QTest::addColumn<bool>("value"); // bool result, or: object not empty
    QTest::addColumn<uint>("code");  // 0: no Error
    // every reply ends its call once; one that cannot be read (an error
    // body cut short included) with the client's own error
    const uint unreadable = Error::malformedReplyCode;

    using R = RequestServer::Result;
    const QByteArray block = trainReply(600);
    // Any non-zero byte counts as true, not just 01; the connection row further down uses 05 for
    // the same reason.
    QTest::newRow("bool 02") << "bool" << R::rawPayload(hex("02")) << true << 0u;
    QTest::newRow("bool 00") << "bool" << R::rawPayload(hex("00")) << false << 0u;
    // Bytes after the expected value are ignored, so a longer reply is still a success.
    QTest::newRow("bool with trailing bytes") << "bool" << R::rawPayload(hex("01 00 00")) << true << 0u;
    QTest::newRow("bool without byte") << "bool" << R::rawPayload({}) << false << unreadable;
    QTest::newRow("bool error") << "bool" << R::error(4000010, {"x"}) << false << 4000010u;
    // Dropping the last byte leaves an argument that declares three bytes and has two. The code
    // 4000010 is readable, but the callback must get the malformed-reply error in its place.
    QTest::newRow("bool error cut short") << "bool" << R::rawError(errorBody(4000010, {"abc"}).chopped(1)) << false << unreadable;
    QTest::newRow("bool error without body") << "bool" << R::rawError({}) << false << unreadable;
    QTest::newRow("object") << "object" << R::rawPayload(block) << true << 0u;
    QTest::newRow("object cut short") << "object" << R::rawPayload(block.chopped(1)) << false << unreadable;
    // Replaces the first four bytes of the block with 0x7fffffff, a length far beyond the payload,
    // and keeps the rest intact.
    QTest::newRow("object oversized length") << "object" << R::rawPayload(hex("ffffff7f") + block.mid(4)) << false << unreadable;
    QTest::newRow("object without block") << "object" << R::rawPayload({}) << false << unreadable;
    QTest::newRow("object error") << "object" << R::error(4000011) << false << 4000011u;
    // The code is followed by a count of 4294967295 and no arguments. Reading has to stop at the
    // end of the payload, and reserving room for the declared count would exhaust memory.
    QTest::newRow("object error, huge argument count") << "object" << R::rawError(u32(4000011) + u32(0xFFFFFFFF)) << false << unreadable;
    // A status call asked for no result, so whatever a successful reply carries is left unread and
    // is not an error.
    QTest::newRow("status success, payload unread") << "status" << R::rawPayload(hex("ff ff")) << false << 0u;
    QTest::newRow("status success, empty") << "status" << R::success() << false << 0u;
    QTest::newRow("status error") << "status" << R::error(3000012, {"a", "b"}) << false << 3000012u;
    QTest::newRow("status error cut short") << "status" << R::rawError(hex("0102")) << false << unreadable;
    QTest::newRow("connection form, bool") << "connection" << R::rawPayload(hex("05")) << true << 0u;
    QTest::newRow("connection form, error") << "connection" << R::error(4000013) << false << 4000013u;
  }

  void replies()
  {
    QFETCH(QString, form);
    QFETCH(RequestServer::Result, reply);
    QFETCH(bool, value);
    QFETCH(uint, code);

    Fixture f;
    QVERIFY(f.start());
    // The handler refers to reply, which was declared before the fixture and so outlives the
    // server that calls it.
    f.requests.setMethod(switchHandle, QStringLiteral("call"), [&](const RequestServer::Call&) { return reply; });

    int calls = 0;
    bool gotValue = false;
    std::optional<Error> error;
    // Brings the different callback shapes down to one record: how often a callback ran, a bool
    // and a copy of the error.
    auto note = [&](bool v, std::optional<const Error> e)
    {
      ++calls;
      gotValue = v;
      // The error is copied because the optional is just the callback's parameter and is gone once
      // the callback returns.
      if(e)
        error.emplace(*e);
    };
    if(form == QLatin1String("bool"))
      callMethodR<bool>(f.method(), [&](const bool& r, std::optional<const Error> e) { note(r, e); });
    else if(form == QLatin1String("connection"))
      callMethod<bool>(f.connection(), f.method(), [&](const bool& r, std::optional<const Error> e) { note(r, e); });
    else if(form == QLatin1String("object"))
      callMethodR<ObjectPtr>(f.method(), [&](const ObjectPtr& o, std::optional<const Error> e) { note(o != nullptr, e); });
    else
      callMethod(f.method(), [&](std::optional<const Error> e) { note(false, e); });

    // First the call must have reached the server. Then the round trip brings in its reply, and
    // also a second callback if there were one.
    QVERIFY(f.session.server.waitForFrame(Message::Command::CallMethod));
    f.roundTrip();
    // Exactly one: zero would leave the caller waiting for ever, and two would repeat its side
    // effects.
    QCOMPARE(calls, 1);
    QCOMPARE(gotValue, value);
    QCOMPARE(error.has_value(), code != 0);
    if(error)
      QCOMPARE(error->code, code);
    // An unreadable reply ends its own call but must not bring the connection down.
    QCOMPARE(f.connection().state(), Connection::State::Connected);
  }

  void objectResultIsTheRegisteredMirror()
  {
    Fixture f;
    QVERIFY(f.start());
    f.requests.setMethod(switchHandle, QStringLiteral("get_child"), [](const RequestServer::Call&) { return RequestServer::Result::object(SampleWorld::clockHandle); });
    ObjectPtr child;
    callMethodR<ObjectPtr>(f.method("get_child"), [&](const ObjectPtr& o, std::optional<const Error>) { child = o; });
    QTRY_VERIFY(child);
    QCOMPARE(child->classId(), QStringLiteral("clock"));
    // The result has to be the very pointer the connection has registered for that handle, not a
    // second mirror with the same content.
    QCOMPARE(f.connection().liveObject(SampleWorld::clockHandle), child);
  }

  void connectionFormUsesTheGivenConnection()
  {
    // the method's mirror belongs to one session, the call goes on another
    Fixture a;
    QVERIFY(a.start());
    Fixture b;
    QVERIFY(b.start());
    // Both fixtures give the switch the same handle, so a call made with the method from a finds
    // this handler on b's server.
    b.requests.setMethod(switchHandle, QStringLiteral("get_child"), [](const RequestServer::Call&) { return RequestServer::Result::object(SampleWorld::clockHandle); });
    ObjectPtr child;
    const int beforeA = static_cast<int>(a.requests.calls().size());
    callMethod<ObjectPtr>(b.connection(), a.method("get_child"), [&](const ObjectPtr& o, std::optional<const Error>) { child = o; });
    QTRY_VERIFY(child);
    QCOMPARE(child->connection(), b.session.connection);
    QCOMPARE(b.connection().liveObject(SampleWorld::clockHandle), child);
    // Lets anything sent on a's connection by mistake arrive before its calls are counted.
    a.roundTrip();
    QCOMPARE(static_cast<int>(a.requests.calls().size()), beforeA);
  }

  void cancelledCallNeverAnswers()
  {
    Fixture f;
    QVERIFY(f.start());
    f.requests.setMethod(switchHandle, QStringLiteral("call"), [](const RequestServer::Call&) { return RequestServer::Result::boolean(true); });
    // Holding the replies keeps both calls pending until they are cancelled; otherwise an answer
    // could come first.
    f.requests.hold(Message::Command::CallMethod);
    int calls = 0;
    const int typed = callMethodR<bool>(f.method(), [&](const bool&, std::optional<const Error>) { ++calls; });
    const int status = callMethod(f.method(), [&](std::optional<const Error>) { ++calls; });
    // Both requests must be at the server before the cancel, so that real replies to cancelled ids
    // come back later.
    QTRY_COMPARE(f.requests.heldCount(Message::Command::CallMethod), 2);
    QCOMPARE(f.requests.calls().at(0).frame.requestId, typed);
    QCOMPARE(f.requests.calls().at(1).frame.requestId, status);
    f.connection().cancelRequest(typed);
    f.connection().cancelRequest(status);
    QCOMPARE(f.connection().pendingRequestCount(), 0);
    // Holding ends before the held replies go out, so the call at the end of the test is answered
    // directly.
    f.requests.hold(Message::Command::CallMethod, false);
    f.requests.releaseHeld(Message::Command::CallMethod);
    // By now the two late replies have been dispatched, so a count of 0 shows that they found no
    // callback.
    f.roundTrip();
    QCOMPARE(calls, 0);

    // and the next call is answered
    bool answered = false;
    callMethodR<bool>(f.method(), [&](const bool& r, std::optional<const Error>) { answered = r; });
    QTRY_VERIFY(answered);
  }
};

// Needs no GUI, so a plain QCoreApplication runs the event loop. The moc output is included below
// because the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(CallMethodTest)
#include "tst_callmethod.moc"
