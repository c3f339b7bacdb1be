/*
 * Checks how client-side properties, vector properties and methods turn calls into protocol frames
 * and how they take over the values a server sends back. A test typically fills a session's world
 * from SampleWorld, starts the session, then either runs a write and compares the frames the test
 * server got, or sends a hand-built echo and looks at the local value and its signals. Frames are
 * built byte by byte from small helpers, so the expected layout does not come from the message
 * code under test. A write alone leaves the local value as it is; the echo changes it. A round
 * trip to the server marks the point up to which everything sent before has been handled, so
 * "nothing happened" can be checked without a fixed delay.
 */
#include <QSignalSpy>
#include <QTest>

#include "sampleworld.hpp"
#include "testsession.hpp"

namespace
{
// Spaces only set the type byte apart from the value for the reader: "03 ffffffffffffffff" gives
// nine bytes, one for the type and eight for the value.
QByteArray hex(const char* text)
{
  return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Copies the value as it lies in memory, so the bytes come out in the host's order. The other
// number helpers do the same, and header() does so for the request id.
QByteArray u32(uint32_t value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 4);
}

QByteArray i32(int32_t value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 4);
}

QByteArray i64(int64_t value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 8);
}

QByteArray f64(double value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 8);
}

// A string travels as a 32-bit count of bytes and then the bytes, with no terminator. The count is
// of UTF-8 bytes, not characters: "speed" takes 4 + 5 = 9 bytes, and a single a-umlaut takes 4 + 2
// = 6.
QByteArray byteString(const QByteArray& bytes)
{
  return u32(static_cast<uint32_t>(bytes.size())) + bytes;
}

// Lays out the eight bytes before every payload: command, type, a 16-bit request id and a 32-bit
// size that counts the payload alone. In these tests type 0xc0 goes with request id 0, for writes
// without a callback and for echoes, while 0x40 marks a write or call that waits for an answer
// under its own id.
QByteArray header(uint8_t command, uint8_t type, uint16_t requestId, qsizetype size)
{
  QByteArray bytes;
  bytes.append(static_cast<char>(command));
  bytes.append(static_cast<char>(type));
  bytes.append(reinterpret_cast<const char*>(&requestId), 2);
  bytes.append(u32(static_cast<uint32_t>(size)));
  return bytes;
}

//! PropertyChanged for the world object.
QByteArray echo(const QByteArray& name, const QByteArray& typeAndValue)
{
  // The type byte is left to the caller, as part of typeAndValue, so that a test can send a type
  // that does not suit the property, an unknown one, or a value cut short.
  const QByteArray payload = u32(SampleWorld::worldHandle) + byteString(name) + typeAndValue;
  return header(17, 0xc0, 0, payload.size()) + payload;
}

// Requests the object behind "world" and waits for the answer. Frames keep their order in both
// directions, so once the answer is here the server has seen what the client sent earlier, and the
// client has handled what the server sent earlier. It adds one GetObjectPropertyObject request to
// the server's list of frames, which callers that count frames must allow for.
void roundTrip(TestSession& session)
{
  bool done = false;
  session.connection->rootObject()->getObjectProperty(QStringLiteral("world"))->getObject([&](const ObjectPtr&, std::optional<const Error>) { done = true; });
  QVERIFY(waitUntil([&] { return done; }));
}

// Records the change signals of a property in order, with what a slot
// reads from the property at that moment.
struct SignalRecorder
{
  QStringList signalsSeen;

  // The lambdas hold this and append to signalsSeen, so a recorder must stay where it was built
  // and outlive the echoes it listens to. Connecting it also changes what is tested: from then on
  // the property has receivers for its value signals, which is why echoesWithoutReceivers builds
  // its recorder late.
  explicit SignalRecorder(AbstractProperty& p)
  {
    // Reads the property inside the slot rather than afterwards. That shows the new value is
    // already in place when valueChanged is emitted; a signal sent too early would be recorded
    // with the old value.
    QObject::connect(&p, &BaseProperty::valueChanged, [this, &p]() { signalsSeen.append(QStringLiteral("value=") + p.toVariant().toString()); });
    QObject::connect(&p, &AbstractProperty::valueChangedBool, [this](bool v) { signalsSeen.append(QStringLiteral("bool:%1").arg(v)); });
    QObject::connect(&p, &AbstractProperty::valueChangedInt, [this](int v) { signalsSeen.append(QStringLiteral("int:%1").arg(v)); });
    QObject::connect(&p, &AbstractProperty::valueChangedInt64, [this](int64_t v) { signalsSeen.append(QStringLiteral("int64:%1").arg(v)); });
    QObject::connect(&p, &AbstractProperty::valueChangedDouble, [this](double v) { signalsSeen.append(QStringLiteral("double:%1").arg(v)); });
    QObject::connect(&p, &AbstractProperty::valueChangedString, [this](const QString& v) { signalsSeen.append(QStringLiteral("string:") + v); });
    // Only a UnitProperty has unitChanged, so for other properties no "unit=" entry can appear.
    // The slot reads the unit back from the property for the same reason as the value above.
    if(auto* unit = dynamic_cast<UnitProperty*>(&p))
      QObject::connect(unit, &UnitProperty::unitChanged, [this, unit]() { signalsSeen.append(QStringLiteral("unit=%1").arg(unit->unitValue())); });
  }
};

//! The frames of one write operation: runs op and returns what reached the
//! server afterwards, in order.
QList<TestServer::Frame> framesOf(TestSession& session, const std::function<void(Object&)>& op)
{
  // Frames from the start of the session are already in the list, so the count taken here marks
  // where those of op begin.
  const auto before = session.server.frames().size();
  op(*session.connection->world());
  roundTrip(session);
  QList<TestServer::Frame> result;
  // Leaves out the request made by roundTrip. An op that itself asks for the object of an object
  // property would be left out as well, so such an op cannot be tested through this helper.
  for(qsizetype i = before; i < session.server.frames().size(); ++i)
    if(session.server.frames()[i].command != Message::Command::GetObjectPropertyObject)
      result.append(session.server.frames()[i]);
  return result;
}

using Op = std::function<void(Object&)>;
}

// Op is a column type in writesAsEvents_data, and QtTest carries column values by their metatype.
// The macro specialises a Qt template and so has to stand in the global namespace, after the
// unnamed one is closed.
Q_DECLARE_METATYPE(Op)

class PropertiesTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // Each row pairs a write with the whole frame it must produce, header included. An empty byte
  // array means the write must send nothing at all. QtTest runs this function before
  // writesAsEvents and then calls that once for each row.
  void writesAsEvents_data()
  {
    QTest::addColumn<Op>("op");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray w = u32(SampleWorld::worldHandle);
    // The ops run after this function has returned, so they capture these two helpers by value.
    // The setProperty and setVector helpers may refer to w by reference because they are called
    // only while the table is being built.
    auto property = [](Object& o, const char* name) { return o.getProperty(QString::fromLatin1(name)); };
    auto vector = [](Object& o, const char* name) { return o.getVectorProperty(QString::fromLatin1(name)); };
    auto setProperty = [&](const char* name, const QByteArray& typeAndValue)
    {
      const QByteArray payload = w + byteString(name) + typeAndValue;
      return header(16, 0xc0, 0, payload.size()) + payload;
    };
    // Differs from setProperty in the command and in the 32-bit index between the name and the
    // type byte.
    auto setVector = [&](const char* name, uint32_t index, const QByteArray& typeAndValue)
    {
      const QByteArray payload = w + byteString(name) + u32(index) + typeAndValue;
      return header(46, 0xc0, 0, payload.size()) + payload;
    };

    // An int is widened to the eight bytes of an integer value with its sign kept, so -1 becomes
    // eight bytes of ff and not four.
    QTest::newRow("int -1") << Op([=](Object& o) { property(o, "counter")->setValueInt(-1); }) << setProperty("counter", hex("03 ffffffffffffffff"));
    QTest::newRow("bool") << Op([=](Object& o) { property(o, "edit")->setValueBool(true); }) << setProperty("edit", hex("01 01"));
    // The type byte follows the setter that was called, not the property: an enum property set by
    // an integer goes out as 03, although an enum value is echoed as 02. The row "string on
    // integer" shows the same with 05 on an integer property. Converting or refusing the value is
    // left to the server.
    QTest::newRow("int64 on enum") << Op([=](Object& o) { property(o, "mode")->setValueInt64(5); }) << setProperty("mode", hex("03") + i64(5));
    // 4294967296 is 2 to the power of 32, the first value whose low four bytes are all zero, so a
    // cut to 32 bits would show up as 0.
    QTest::newRow("int64 large") << Op([=](Object& o) { property(o, "counter")->setValueInt64(4294967296); }) << setProperty("counter", hex("03") + i64(4294967296));
    QTest::newRow("double") << Op([=](Object& o) { property(o, "scale")->setValueDouble(0.5); }) << setProperty("scale", hex("04") + f64(0.5));
    QTest::newRow("string") << Op([=](Object& o) { property(o, "name")->setValueString(QString::fromUtf8("Z\xc3\xbcrich")); })
                            << setProperty("name", hex("05") + byteString("Z\xc3\xbcrich"));
    // A null QString is still sent, as a string of length 0, and is not taken for "no value".
    QTest::newRow("empty string") << Op([=](Object& o) { property(o, "name")->setValueString(QString()); }) << setProperty("name", hex("05 00000000"));
    QTest::newRow("string on integer") << Op([=](Object& o) { property(o, "counter")->setValueString(QStringLiteral("7")); }) << setProperty("counter", hex("05") + byteString("7"));
    QTest::newRow("read-only still sent") << Op([=](Object& o) { property(o, "state")->setValueInt(1); }) << setProperty("state", hex("03") + i64(1));
    QTest::newRow("unit value without unit") << Op([=](Object& o) { property(o, "speed")->setValueDouble(3.0); }) << setProperty("speed", hex("04") + f64(3.0));
    // The variant's own type picks the type byte: signed and unsigned integers go out as 03, a
    // double as 04, a string as 05 and a bool as 01. A float and a list are not among the types
    // taken, so those rows expect no frame, even though a float could be converted to a double.
    QTest::newRow("variant quint64") << Op([=](Object& o) { property(o, "counter")->setValueVariant(QVariant(quint64(5))); }) << setProperty("counter", hex("03") + i64(5));
    QTest::newRow("variant uint") << Op([=](Object& o) { property(o, "counter")->setValueVariant(QVariant(5u)); }) << setProperty("counter", hex("03") + i64(5));
    QTest::newRow("variant int") << Op([=](Object& o) { property(o, "counter")->setValueVariant(QVariant(-2)); }) << setProperty("counter", hex("03") + i64(-2));
    QTest::newRow("variant double") << Op([=](Object& o) { property(o, "scale")->setValueVariant(QVariant(1.5)); }) << setProperty("scale", hex("04") + f64(1.5));
    QTest::newRow("variant string") << Op([=](Object& o) { property(o, "name")->setValueVariant(QVariant(QStringLiteral("a"))); }) << setProperty("name", hex("05") + byteString("a"));
    QTest::newRow("variant bool") << Op([=](Object& o) { property(o, "edit")->setValueVariant(QVariant(false)); }) << setProperty("edit", hex("01 00"));
    QTest::newRow("variant float") << Op([=](Object& o) { property(o, "scale")->setValueVariant(QVariant(3.5f)); }) << QByteArray();
    QTest::newRow("variant list") << Op([=](Object& o) { property(o, "scale")->setValueVariant(QVariant(QVariantList{1})); }) << QByteArray();
    // The property "clock" refers to an object and takes no plain value, so these writes end on
    // the client. Its object is chosen by id instead, as in the row "object by id".
    QTest::newRow("object property int") << Op([=](Object& o) { property(o, "clock")->setValueInt(1); }) << QByteArray();
    QTest::newRow("object property string") << Op([=](Object& o) { property(o, "clock")->setValueString(QStringLiteral("x")); }) << QByteArray();

    // The size is written out as a sum to show the parts: 4 for the handle, 9 for "speed" with its
    // length and 8 for the unit, 21 in all. The unit has no type byte before it.
    QTest::newRow("unit") << Op([](Object& o) { o.getUnitProperty(QStringLiteral("speed"))->setUnitValue(2); })
                          << header(26, 0xc0, 0, 4 + 9 + 8) + w + byteString("speed") + i64(2);
    // Neither the unit nor the id carries a type byte, since the command already says what
    // follows. The size is 4 + 9 for the handle and "clock", plus 4 + 6 for "clock2", which makes
    // 23.
    QTest::newRow("object by id") << Op([](Object& o) { o.getObjectProperty(QStringLiteral("clock"))->setByObjectId(QStringLiteral("clock2")); })
                                  << header(27, 0xc0, 0, 4 + 9 + 10) + w + byteString("clock") + byteString("clock2");

    QTest::newRow("vector int") << Op([=](Object& o) { vector(o, "addresses")->setInt(2, -1); }) << setVector("addresses", 2, hex("03") + i64(-1));
    QTest::newRow("vector int64") << Op([=](Object& o) { vector(o, "addresses")->setInt64(0, 1LL << 40); }) << setVector("addresses", 0, hex("03") + i64(1LL << 40));
    QTest::newRow("vector bool") << Op([=](Object& o) { vector(o, "addresses")->setBool(1, true); }) << setVector("addresses", 1, hex("01 01"));
    QTest::newRow("vector double") << Op([=](Object& o) { vector(o, "addresses")->setDouble(0, 1.5); }) << setVector("addresses", 0, hex("04") + f64(1.5));
    QTest::newRow("vector empty string") << Op([=](Object& o) { vector(o, "addresses")->setString(0, QString()); }) << setVector("addresses", 0, hex("05 00000000"));
    // Setters leave the index to the server, so -1 goes out as 0xFFFFFFFF. The getters do check
    // it, see vectorGettersCheckTheIndex.
    QTest::newRow("vector index unchecked") << Op([=](Object& o) { vector(o, "addresses")->setInt(-1, 4); }) << setVector("addresses", 0xFFFFFFFF, hex("03") + i64(4));
    QTest::newRow("object vector") << Op([=](Object& o) { vector(o, "trains")->setInt(0, 4); }) << QByteArray();

    // The two bytes after the name are the kind of result wanted, 00 for none, and the number of
    // arguments. Each argument then follows as a type byte and a value, as in the next row: 01 for
    // one argument, 05 for a string, then the text in UTF-8.
    QTest::newRow("call") << Op([](Object& o) { o.getMethod(QStringLiteral("stop"))->call(); })
                          << header(25, 0xc0, 0, 4 + 8 + 2) + w + byteString("stop") + hex("00 00");
    QTest::newRow("call with text") << Op([](Object& o) { o.getMethod(QStringLiteral("stop"))->call(QString::fromUtf8("\xc3\xa4")); })
                                    << header(25, 0xc0, 0, 4 + 8 + 2 + 1 + 6) + w + byteString("stop") + hex("00 01 05") + byteString("\xc3\xa4");
  }

  void writesAsEvents()
  {
    QFETCH(Op, op);
    QFETCH(QByteArray, bytes);

    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    const ObjectPtr world = session.connection->world();
    // nothing is echoed: the local values must stay as they are
    for(auto command : {Message::Command::SetProperty, Message::Command::SetVectorProperty, Message::Command::SetUnitPropertyUnit, Message::Command::SetObjectPropertyById})
      session.server.clearHandler(command);
    // The pointers are fetched before the write, so that the checks at the end look at the very
    // properties the write went through.
    auto* counter = world->getProperty(QStringLiteral("counter"));
    auto* speed = world->getUnitProperty(QStringLiteral("speed"));
    auto* clock = world->getObjectProperty(QStringLiteral("clock"));
    auto* addresses = world->getVectorProperty(QStringLiteral("addresses"));
    QSignalSpy counterChanged(counter, &BaseProperty::valueChanged);

    const auto frames = framesOf(session, op);
    // A refused write must leave no frame; any other must leave exactly one. Both sides are
    // compared as spaced hex text so that a failure shows the bytes in readable form.
    if(bytes.isEmpty())
      QCOMPARE(frames.size(), 0);
    else
    {
      QCOMPARE(frames.size(), 1);
      QCOMPARE(frames.first().bytes.toHex(' '), bytes.toHex(' '));
    }
    // These are the values SampleWorld::fill gives. They must hold whichever row ran, since a
    // write changes only what the server is told. The spy also rules out a change that was made
    // and then taken back.
    QCOMPARE(counter->toInt(), 12);
    QCOMPARE(speed->unitValue(), 1);
    QCOMPARE(speed->toDouble(), 12.5);
    QCOMPARE(clock->objectId(), QStringLiteral("clock"));
    QCOMPARE(addresses->getInt(2), 3);
    QCOMPARE(counterChanged.count(), 0);
  }

  void writesAsRequests()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    const ObjectPtr world = session.connection->world();
    auto* state = world->getProperty(QStringLiteral("state")); // read-only: still sent
    // Holding the replies keeps both requests open at once, which gives time to look at the frames
    // and at the unchanged local value before an answer can arrive.
    session.server.holdReplies(Message::Command::SetProperty);

    QList<std::optional<Error>> answers;
    auto callback = [&](std::optional<Error> error) { answers.append(error); };
    const int first = state->setValueBool(true, callback);
    const int second = state->setValueInt(3, callback);
    // A request id has 16 bits in the header, while the setter returns an int so that -1 can stand
    // for "nothing was sent".
    QVERIFY(first >= 0 && first <= 0xFFFF);
    QTRY_COMPARE(session.server.heldCount(Message::Command::SetProperty), 2);
    const auto frames = session.server.frames(Message::Command::SetProperty);
    QCOMPARE(frames[0].requestId, first);
    QCOMPARE(frames[1].requestId, second);
    // The second byte of a frame is its type: with a callback the write goes out as a request,
    // 0x40, instead of the 0xc0 that writesAsEvents expects. The payload is laid out the same in
    // both cases.
    QCOMPARE(static_cast<uint8_t>(frames[0].bytes[1]), 0x40);
    QCOMPARE(frames[0].payload().toHex(), (u32(SampleWorld::worldHandle) + byteString("state") + hex("01 01")).toHex());
    QCOMPARE(frames[1].payload().toHex(), (u32(SampleWorld::worldHandle) + byteString("state") + hex("03") + i64(3)).toHex());
    // Still the value from the sample world. The write has reached the server, but its reply is
    // held, so nothing may have changed here.
    QCOMPARE(state->toInt64(), 5);

    // both are accepted; their echoes change the value in order
    session.server.releaseHeld(Message::Command::SetProperty);
    QTRY_COMPARE(answers.size(), 2);
    session.server.holdReplies(Message::Command::SetProperty, false);
    QVERIFY(!answers[0].has_value());
    QVERIFY(!answers[1].has_value());
    // The answer to a write and the echo of its value are separate messages, so having both
    // answers does not yet mean that both echoes are here. The wait ends at 3, the value of the
    // second write.
    QTRY_COMPARE(state->toInt64(), 3);

    // From here the server refuses each write of a property. The error code and its arguments must
    // reach the callback as they were sent, and the value must stay at the 3 echoed before.
    session.server.setHandler(Message::Command::SetProperty, [&](const TestServer::Frame& f) { session.server.replyError(f, 3000007, {QStringLiteral("state")}); });
    state->setValueString(QStringLiteral("x"), callback);
    QTRY_COMPARE(answers.size(), 3);
    QVERIFY(answers[2].has_value());
    QCOMPARE(answers[2]->code, 3000007u);
    QCOMPARE(answers[2]->args, std::vector<QString>{QStringLiteral("state")});
    QCOMPARE(state->toInt64(), 3);

    // kinds that cannot take a value send nothing and never call back
    const auto before = session.server.frames().size();
    // Returning -1 tells the caller that there is no request to wait for. The callback is dropped,
    // so code that counts on being called back has to look at the returned id first.
    QCOMPARE(world->getProperty(QStringLiteral("clock"))->setValueInt(1, callback), -1);
    QCOMPARE(world->getProperty(QStringLiteral("clock"))->setValueString(QStringLiteral("a"), callback), -1);
    roundTrip(session);
    QCOMPARE(session.server.frames().size(), before + 1); // the round trip only
    QCOMPARE(answers.size(), 3);
  }

  void echoes_data()
  {
    // Each row sends one echo and lists the signals it must cause, in order, with the value held
    // afterwards. An empty list means the echo is dropped and the value from the sample world,
    // here 12, stays.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QByteArray>("typeAndValue");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QVariant>("value");

    // valueChangedInt is emitted only if the value fits an int: 4294967296 does not, so just the
    // int64 signal follows valueChanged. The next row, -2147483648, is the lowest int and still
    // causes both.
    QTest::newRow("integer beyond int") << "counter" << hex("03") + i64(4294967296) << QStringList{"value=4294967296", "int64:4294967296"} << QVariant(qint64(4294967296));
    QTest::newRow("integer int min") << "counter" << hex("03") + i64(-2147483648LL) << QStringList{"value=-2147483648", "int64:-2147483648", "int:-2147483648"} << QVariant(qint64(-2147483648LL));
    // An echo of the value already held emits all the same; the value is not compared first. Only
    // the unit is, as the rows for "speed" show.
    QTest::newRow("integer same value") << "counter" << hex("03") + i64(12) << QStringList{"value=12", "int64:12", "int:12"} << QVariant(qint64(12));
    // Any byte other than 0 reads as true, here 07.
    QTest::newRow("bool") << "edit" << hex("01 07") << QStringList{"value=true", "bool:1"} << QVariant(true);
    QTest::newRow("double") << "scale" << hex("04") + f64(0.25) << QStringList{"value=0.25", "double:0.25"} << QVariant(0.25);
    QTest::newRow("string") << "name" << hex("05") + byteString("K\xc3\xb6ln") << QStringList{QString::fromUtf8("value=K\xc3\xb6ln"), QString::fromUtf8("string:K\xc3\xb6ln")}
                            << QVariant(QString::fromUtf8("K\xc3\xb6ln"));
    QTest::newRow("enum") << "mode" << hex("02") + i64(3) << QStringList{"value=3", "int64:3", "int:3"} << QVariant(qint64(3));
    QTest::newRow("set") << "state" << hex("07") + i64(9) << QStringList{"value=9", "int64:9", "int:9"} << QVariant(qint64(9));
    // The echo's type decides how the value is held, so a float property holds an integer after
    // this and emits the integer signals, not the double one.
    QTest::newRow("integer echo of a float") << "scale" << hex("03") + i64(7) << QStringList{"value=7", "int64:7", "int:7"} << QVariant(qint64(7));
    // An integer or double echoed to a unit property is followed by eight bytes of unit. The unit
    // is announced before the value, and only if it differs from the one held: 1 to 2 here, while
    // the next row sends 1 again and has no "unit=" entry.
    QTest::newRow("new unit") << "speed" << hex("04") + f64(3.0) + i64(2) << QStringList{"unit=2", "value=3", "double:3"} << QVariant(3.0);
    QTest::newRow("same unit") << "speed" << hex("04") + f64(3.0) + i64(1) << QStringList{"value=3", "double:3"} << QVariant(3.0);
    QTest::newRow("integer of a unit property") << "speed" << hex("03") + i64(4) + i64(3) << QStringList{"unit=3", "value=4", "int64:4", "int:4"} << QVariant(qint64(4));
    QTest::newRow("bool of a unit property carries no unit") << "speed" << hex("01 01") << QStringList{"value=true", "bool:1"} << QVariant(true);
    // Type 06 is an object id, which a value property cannot hold; 00 and 08 are not types of a
    // value. All three are dropped without a signal.
    QTest::newRow("object id to a value") << "counter" << hex("06") + byteString("clock") << QStringList{} << QVariant(qint64(12));
    QTest::newRow("invalid type") << "counter" << hex("00") + i64(1) << QStringList{} << QVariant(qint64(12));
    QTest::newRow("unknown type") << "counter" << hex("08") + i64(1) << QStringList{} << QVariant(qint64(12));
  }

  void echoes()
  {
    QFETCH(QString, property);
    QFETCH(QByteArray, typeAndValue);
    QFETCH(QStringList, expected);
    QFETCH(QVariant, value);

    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto* p = session.connection->world()->getProperty(property);
    // Kept for comparison after the echo: the declared type of a property does not follow the type
    // of the value it holds, so a float property holding an integer still reports its own type.
    const ValueType type = p->type();
    SignalRecorder recorder(*p);
    session.server.sendRaw(echo(property.toLatin1(), typeAndValue));
    roundTrip(session);
    QCOMPARE(recorder.signalsSeen, expected);
    QCOMPARE(p->toVariant(), value);
    // Comparing variants alone is not enough, as QVariant treats numbers of different types as
    // equal when their values match: a double 7 would pass for the integer 7.
    QCOMPARE(p->toVariant().typeId(), value.typeId());
    QCOMPARE(p->type(), type);

    // a repeated echo emits again, the unit only when it changed
    session.server.sendRaw(echo(property.toLatin1(), typeAndValue));
    // With the unit already taken over by the first echo, the second adds every signal but
    // "unit=". For the row "new unit" that makes 3 + 2 = 5 entries, and for "same unit" 2 + 2 = 4.
    roundTrip(session);
    QCOMPARE(recorder.signalsSeen.size(), 2 * expected.size() - (expected.contains("unit=2") || expected.contains("unit=3") ? 1 : 0));
  }

  // each signal connected alone: the signals nobody is connected to are not
  // emitted, so each must still reach its own receiver
  void echoesReachALoneReceiver_data()
  {
    // An invalid QVariant in the last column means that the signal's argument is not looked at,
    // only that it was emitted once.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QByteArray>("typeAndValue");
    QTest::addColumn<QVariant>("argument");

    QTest::newRow("valueChanged") << "counter" << QByteArray("valueChanged") << hex("03") + i64(5) << QVariant();
    QTest::newRow("bool") << "edit" << QByteArray("valueChangedBool") << hex("01 01") << QVariant(true);
    QTest::newRow("int") << "counter" << QByteArray("valueChangedInt") << hex("03") + i64(-7) << QVariant(-7);
    QTest::newRow("int64") << "counter" << QByteArray("valueChangedInt64") << hex("03") + i64(4294967296) << QVariant(qint64(4294967296));
    QTest::newRow("double") << "scale" << QByteArray("valueChangedDouble") << hex("04") + f64(0.5) << QVariant(0.5);
    QTest::newRow("string") << "name" << QByteArray("valueChangedString") << hex("05") + byteString("Yard") << QVariant(QStringLiteral("Yard"));
    QTest::newRow("unit") << "speed" << QByteArray("unitChanged") << hex("04") + f64(1.0) + i64(2) << QVariant();
  }

  void echoesReachALoneReceiver()
  {
    QFETCH(QString, property);
    QFETCH(QByteArray, signal);
    QFETCH(QByteArray, typeAndValue);
    QFETCH(QVariant, argument);

    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto* p = session.connection->world()->getProperty(property);
    // The signal is looked up by name because the rows name signals of different classes. The meta
    // object also lists the methods of base classes, so valueChanged is found on every property.
    // Having the spy connect by QMetaMethod leaves all other signals of the property without a
    // receiver, which is the case under test.
    QMetaMethod method;
    for(int i = 0; i < p->metaObject()->methodCount(); ++i)
      if(p->metaObject()->method(i).methodType() == QMetaMethod::Signal && p->metaObject()->method(i).name() == signal)
        method = p->metaObject()->method(i);
    QVERIFY(method.isValid());
    QSignalSpy spy(p, method);
    session.server.sendRaw(echo(property.toLatin1(), typeAndValue));
    roundTrip(session);
    QCOMPARE(spy.count(), 1);
    if(argument.isValid())
      QCOMPARE(spy.at(0).at(0), argument);
  }

  // an echoed value is written over the one held where it can be: a copy
  // taken before keeps what it was, whatever the length and the text
  void echoedTextsLeaveCopiesAlone()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto* name = session.connection->world()->getProperty(QStringLiteral("name"));
    auto* counter = session.connection->world()->getProperty(QStringLiteral("counter"));
    // The order of the texts moves between shorter and longer, plain and non-ASCII, and through an
    // empty text, so a value is written over one of another length or content each time.
    const QStringList texts{"first", "other", "ab", "a much longer text than before", QString::fromUtf8("K\xc3\xb6ln"), "plain", QString(), "again"};
    QString previous = name->toString();
    qint64 previousCount = counter->toInt64();
    for(const QString& text : texts)
    {
      // Copies of a QString share one buffer until one of them is written to. Text written
      // straight into a shared buffer would therefore change these copies too, and that is what
      // the comparisons after the echoes would catch.
      const QString copy = name->toString();
      const QVariant variant = name->toVariant();
      const QVariant count = counter->toVariant();
      session.server.sendRaw(echo("name", hex("05") + byteString(text.toUtf8())));
      // The counter gets the length of the text simply as a number that changes along with it, so
      // numbers are checked for the same effect as texts. It is QString's length, 4 for
      // "K\xc3\xb6ln", whereas the echoed string counts 5 bytes.
      session.server.sendRaw(echo("counter", hex("03") + i64(text.size())));
      roundTrip(session);
      QCOMPARE(name->toString(), text);
      QCOMPARE(name->toVariant().typeId(), QMetaType::QString);
      QCOMPARE(copy, previous);
      QCOMPARE(variant.toString(), previous);
      QCOMPARE(count, QVariant(previousCount));
      QCOMPARE(counter->toInt64(), text.size());
      previous = text;
      previousCount = text.size();
    }
  }

  void objectPropertyEchoes()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto* clock = session.connection->world()->getObjectProperty(QStringLiteral("clock"));
    QSignalSpy changed(clock, &BaseProperty::valueChanged);
    QSignalSpy typed(clock, &AbstractProperty::valueChangedString);

    // An object property accepts only type 06, so an integer and a string are both dropped, even
    // though the string could pass for an id.
    session.server.sendRaw(echo("clock", hex("03") + i64(5)));
    session.server.sendRaw(echo("clock", hex("05") + byteString("other")));
    roundTrip(session);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(clock->objectId(), QStringLiteral("clock"));

    // The first of these repeats the id already held and still emits, like the values in
    // echoes_data. The second has an empty id, which leaves the property without an object.
    // Neither emits valueChangedString, although an id is text.
    session.server.sendRaw(echo("clock", hex("06") + byteString("clock")));
    session.server.sendRaw(echo("clock", hex("06") + byteString("")));
    roundTrip(session);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(typed.count(), 0);
    QCOMPARE(clock->objectId(), QString());
  }

  void vectorEchoes_data()
  {
    // A body is the type byte of the elements, a signed 32-bit count and then the elements without
    // a type of their own. An echo replaces the whole list. Where applies is false, the values
    // column holds the list of the sample world, which must survive.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("applies");
    QTest::addColumn<QVariantList>("values");

    QTest::newRow("replaces the list") << "addresses" << hex("03") + i32(2) + i64(7) + i64(8) << true << QVariantList{qint64(7), qint64(8)};
    QTest::newRow("same list") << "addresses" << hex("03") + i32(3) + i64(1) + i64(2) + i64(3) << true << QVariantList{qint64(1), qint64(2), qint64(3)};
    QTest::newRow("count 0") << "addresses" << hex("03") + i32(0) << true << QVariantList{};
    // A negative count is taken as an empty list: it still applies and emits, just as a count of 0
    // does.
    QTest::newRow("negative count") << "addresses" << hex("03") + i32(-4) << true << QVariantList{};
    QTest::newRow("strings") << "addresses" << hex("05") + i32(1) + byteString("a") << true << QVariantList{QStringLiteral("a")};
    // Ids and values do not mix. A vector of values refuses elements of type 06 and a vector of
    // objects refuses any other, as the row "values to ids" shows, whereas a vector of integers
    // does take strings.
    QTest::newRow("ids to values") << "addresses" << hex("06") + i32(1) + byteString("a") << false << QVariantList{qint64(1), qint64(2), qint64(3)};
    QTest::newRow("ids") << "trains" << hex("06") + i32(2) + byteString("train_3") + byteString("train_1") << true << QVariantList{"train_3", "train_1"};
    QTest::newRow("no ids") << "trains" << hex("06") + i32(0) << true << QVariantList{};
    QTest::newRow("values to ids") << "trains" << hex("03") + i32(1) + i64(1) << false << QVariantList{"train_1", "train_2", "train_3"};
  }

  void vectorEchoes()
  {
    QFETCH(QString, property);
    QFETCH(QByteArray, body);
    QFETCH(bool, applies);
    QFETCH(QVariantList, values);

    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto* vector = session.connection->world()->getVectorProperty(property);
    QSignalSpy changed(vector, &BaseProperty::valueChanged);
    session.server.sendRaw(echo(property.toLatin1(), body));
    roundTrip(session);
    QCOMPARE(changed.count(), applies ? 1 : 0);
    QVariantList actual;
    // The two kinds of vector keep their elements in different forms, ids or variants, so both are
    // brought into one QVariantList before comparing. The size is checked separately because it
    // comes from the common interface.
    if(auto* ids = dynamic_cast<ObjectVectorProperty*>(vector))
      for(const auto& id : ids->objectIds())
        actual.append(id);
    else
      actual = dynamic_cast<VectorProperty*>(vector)->values();
    QCOMPARE(actual, values);
    QCOMPARE(vector->size(), static_cast<int>(values.size()));
  }

  void vectorWriteWaitsForTheEcho()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto* addresses = session.connection->world()->getVectorProperty(QStringLiteral("addresses"));
    QSignalSpy changed(addresses, &BaseProperty::valueChanged);
    // Without the hold the echo could arrive before the check of the old value and make it fail
    // now and then.
    session.server.holdReplies(Message::Command::SetVectorProperty);
    addresses->setInt(2, -1);
    QVERIFY(session.server.waitForFrame(Message::Command::SetVectorProperty));
    // The server has the write by now, so a 3 here shows that the client did not set the element
    // ahead of the answer.
    QCOMPARE(addresses->getInt(2), 3);
    session.server.releaseHeld(Message::Command::SetVectorProperty);
    // Waits for the signal rather than for the value, so the spy's count of 1 afterwards also
    // proves that one write causes one change. Element 0 is read to see that its neighbours kept
    // their values.
    QVERIFY(changed.wait(10000));
    QCOMPARE(addresses->getInt(2), -1);
    QCOMPARE(addresses->getInt(0), 1);
    QCOMPARE(changed.count(), 1);
  }

  void vectorGettersCheckTheIndex()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto* addresses = session.connection->world()->getVectorProperty(QStringLiteral("addresses"));
    auto* trains = session.connection->world()->getVectorProperty(QStringLiteral("trains"));
    QCOMPARE(addresses->getInt(0), 1);
    QCOMPARE(addresses->getInt64(2), 3);
    // The elements are integers, and each getter converts: the 2 at index 1 reads as "2", 2.0 and
    // true.
    QCOMPARE(addresses->getString(1), QStringLiteral("2"));
    QCOMPARE(addresses->getDouble(1), 2.0);
    QCOMPARE(addresses->getBool(1), true);
    // The list has three elements, so 3 is the first index past its end. The extremes of int catch
    // a check that overflows or that looks at one end only. Outside the list each getter gives the
    // empty value of its type, and the variant is invalid rather than 0.
    for(int index : {-1, 3, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
    {
      QCOMPARE(addresses->getInt(index), 0);
      QCOMPARE(addresses->getInt64(index), 0);
      QCOMPARE(addresses->getBool(index), false);
      QCOMPARE(addresses->getDouble(index), 0.0);
      QCOMPARE(addresses->getString(index), QString());
      QVERIFY(!addresses->getVariant(index).isValid());
    }
    // A vector of objects knows its size but has no plain values, so even a valid index gives the
    // same empty results as one out of range. Its ids and objects are reached through
    // ObjectVectorProperty.
    QCOMPARE(trains->size(), 3);
    QCOMPARE(trains->getString(0), QString());
    QVERIFY(!trains->getVariant(0).isValid());
    QCOMPARE(trains->getInt(0), 0);
  }

  void resolvesReferences()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    const ObjectPtr world = session.connection->world();

    ObjectPtr clock;
    world->getObjectProperty(QStringLiteral("clock"))->getObject([&](const ObjectPtr& o, std::optional<const Error>) { clock = o; });
    QTRY_VERIFY(clock);
    QCOMPARE(clock->classId(), QStringLiteral("clock"));

    ObjectPtr train;
    auto* trains = world->getObjectVectorProperty(QStringLiteral("trains"));
    // The returned id is the one in the frame, which lets a caller match a request to its answer.
    // For index 1 the payload ends in two 32-bit numbers, both 1.
    const int id = trains->getObject(1, [&](const ObjectPtr& o, std::optional<const Error>) { train = o; });
    QTRY_VERIFY(train);
    QCOMPARE(train->getPropertyValueString(QStringLiteral("id"), {}), QStringLiteral("train_2"));
    const auto request = session.server.frames(Message::Command::GetVectorPropertyObjects).last();
    QCOMPARE(request.requestId, id);
    QCOMPARE(request.payload().toHex(), (u32(SampleWorld::worldHandle) + byteString("trains") + u32(1) + u32(1)).toHex());

    std::optional<Error> error;
    bool done = false;
    // Reaches beyond the three trains, so the server answers with error 4000005 and the callback
    // gets an empty list instead of the part that exists.
    trains->getObjects(1, 5,
      [&](const std::vector<ObjectPtr>& objects, std::optional<const Error> e)
      {
        QVERIFY(objects.empty());
        if(e)
          error.emplace(*e);
        // Set last: a failing check in the lambda only leaves the lambda, and done then stays
        // false, so the wait below fails too.
        done = true;
      });
    QTRY_VERIFY(done);
    QVERIFY(error);
    QCOMPARE(error->code, 4000005u);
  }

  void methodCallsWithObjectResults()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto* create = session.connection->world()->getMethod(QStringLiteral("create_train"));
    // Replaces the server's own handling of calls. The handler must send an answer on every path,
    // as the client's callback waits for one.
    session.server.setHandler(Message::Command::CallMethod,
      [&](const TestServer::Frame& f)
      {
        auto request = f.message();
        // The reads follow the layout of a call and must keep its order: handle, method name, kind
        // of result, number of arguments. The first three are read only to get past them; the last
        // tells the two calls of this test apart.
        request->read<uint32_t>();
        request->read<QByteArray>();
        request->read<uint8_t>();
        if(request->read<uint8_t>() == 0)
        {
          session.server.replyError(f, 4000020);
          return;
        }
        // The train has to be in the world before writeObject, which finds the object to write by
        // its handle, 20.
        session.world.add(SampleWorld::train(20, QStringLiteral("new_train")));
        Message reply(f.command, Message::Type::Response, f.requestId);
        session.world.writeObject(reply, 20);
        session.server.send(reply);
      });

    ObjectPtr created;
    const int id = create->call(QStringLiteral("new_train"), [&](const ObjectPtr& o, std::optional<const Error>) { created = o; });
    QTRY_VERIFY(created);
    QCOMPARE(created->handle(), 20u);
    const auto call = session.server.frames(Message::Command::CallMethod).last();
    QCOMPARE(call.requestId, id);
    // 06 asks for an object as the result, where a plain call has 00. The payload size is 4 for
    // the handle, 4 + 12 for "create_train", 2 for result and count, 1 for the argument's type and
    // 4 + 9 for "new_train", together 36.
    QCOMPARE(call.bytes.toHex(' '), (header(25, 0x40, static_cast<uint16_t>(id), 4 + 16 + 2 + 1 + 13) + u32(SampleWorld::worldHandle) + byteString("create_train") + hex("06 01 05") + byteString("new_train")).toHex(' '));

    std::optional<Error> error;
    // Without an argument the payload ends after the count of 0. The handler refuses that, and the
    // callback must then get a null object along with the error.
    create->call([&](const ObjectPtr& o, std::optional<const Error> e)
      {
        QVERIFY(!o);
        error.emplace(*e);
      });
    QTRY_VERIFY(error);
    QCOMPARE(error->code, 4000020u);
    QCOMPARE(session.server.frames(Message::Command::CallMethod).last().payload().toHex(), (u32(SampleWorld::worldHandle) + byteString("create_train") + hex("06 00")).toHex());
  }

  // Names are told apart by a key of up to 15 characters, or of a hash and
  // the length beyond that. Long names of one length whose characters weigh
  // the same (a pair "Aa" in place of "BB": 65 * 31 + 97 == 66 * 31 + 66)
  // have equal keys; each echo and each look-up must still reach its own.
  void namesWhoseKeysMatch_data()
  {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("withReceivers");

    // Both names have 21 characters, past the 15 that a key can hold directly, and differ only in
    // the last two. The three names below have 23 characters each and swap one or both of their
    // pairs, so all three share a single key.
    const QStringList colliding{"long_property_name_Aa", "long_property_name_BB"};
    const QStringList threeWays{"long_property_AaAa_name", "long_property_BBBB_name", "long_property_AaBB_name"};
    // one name within the key, one a character longer, one beyond the key
    const QStringList atTheBound{"fifteen_letters", "fifteen_letters_", "fifteen_letter"};
    // Each set of names runs with and without receivers, since an echo takes a different way to
    // the property in each case and both have to find the right one. The names in atTheBound have
    // 15, 16 and 14 characters.
    QTest::newRow("two, no receivers") << colliding << false;
    QTest::newRow("two, receivers") << colliding << true;
    QTest::newRow("three, no receivers") << threeWays << false;
    QTest::newRow("three, receivers") << threeWays << true;
    QTest::newRow("about the key's length, no receivers") << atTheBound << false;
    QTest::newRow("about the key's length, receivers") << atTheBound << true;
  }

  void namesWhoseKeysMatch()
  {
    QFETCH(QStringList, names);
    QFETCH(bool, withReceivers);

    TestSession session;
    SampleWorld::fill(session.world);
    // The properties are added before start(), so they belong to the world object from the moment
    // the client gets it. Starting at 100 and echoing from 1000 gives every property its own value
    // before and after, so a mix-up shows which one was hit.
    for(qsizetype i = 0; i < names.size(); ++i)
      session.world.object(SampleWorld::worldHandle)->add(ItemDescription::property(names[i], ValueType::Integer, qint64(100 + i)));
    QVERIFY(session.start());
    const ObjectPtr world = session.connection->world();
    std::vector<AbstractProperty*> properties;
    // Sized once and not resized later, as the slots write into it by reference and index.
    std::vector<int> echoes(static_cast<size_t>(names.size()), 0);
    for(qsizetype i = 0; i < names.size(); ++i)
    {
      AbstractProperty* p = world->getProperty(names[i]);
      QVERIFY(p);
      QCOMPARE(p->name(), names[i]);
      QCOMPARE(p->toInt64(), 100 + i);
      properties.push_back(p);
      if(withReceivers)
        QObject::connect(p, &BaseProperty::valueChanged, p, [&echoes, i]() { ++echoes[static_cast<size_t>(i)]; });
    }

    // the last first, so that an echo stopping at an earlier equal key shows
    for(qsizetype i = names.size() - 1; i >= 0; --i)
    {
      session.server.sendRaw(echo(names[i].toLatin1(), hex("03") + i64(1000 + i)));
      // After the echo for i, every property from i on holds its new value and those before it
      // their first one. With two names the values go from 100, 101 to 100, 1001 and then to 1000,
      // 1001.
      roundTrip(session);
      for(qsizetype j = 0; j < names.size(); ++j)
        QCOMPARE(properties[static_cast<size_t>(j)]->toInt64(), j >= i ? 1000 + j : 100 + j);
    }
    if(withReceivers)
      QCOMPARE(echoes, std::vector<int>(static_cast<size_t>(names.size()), 1));
  }

  // Without a receiver an echo of a number or a bool is written straight
  // over the value held (and over the unit held, for a unit property); every
  // type change in between must still leave the value and its type as the
  // echoes make them, and a receiver connected later hears the next echo.
  void echoesWithoutReceivers_data()
  {
    // typesAndValues are echoed while nobody listens, and value is what the property must hold
    // after them. Then a recorder is connected, next is echoed, and heard lists the signals it
    // must cause.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QList<QByteArray>>("typesAndValues");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("next");
    QTest::addColumn<QStringList>("heard");
    // the unit held after the echoes, for a unit property
    QTest::addColumn<qint64>("unit");

    QTest::newRow("integer") << "counter" << QList<QByteArray>{hex("03") + i64(5), hex("03") + i64(4294967296)} << QVariant(qint64(4294967296)) << hex("03") + i64(6)
                             << QStringList{"value=6", "int64:6", "int:6"} << qint64(0);
    QTest::newRow("bool") << "edit" << QList<QByteArray>{hex("01 00"), hex("01 01")} << QVariant(true) << hex("01 00") << QStringList{"value=false", "bool:0"} << qint64(0);
    QTest::newRow("double") << "scale" << QList<QByteArray>{hex("04") + f64(0.5), hex("04") + f64(1.5)} << QVariant(1.5) << hex("04") + f64(2.5) << QStringList{"value=2.5", "double:2.5"} << qint64(0);
    QTest::newRow("enum") << "mode" << QList<QByteArray>{hex("02") + i64(2)} << QVariant(qint64(2)) << hex("02") + i64(1) << QStringList{"value=1", "int64:1", "int:1"} << qint64(0);
    // Changes the kind of value held in both directions, number to text and back. A write straight
    // over the old value is possible only while the type stays the same, so each change has to
    // leave that path and return to it.
    QTest::newRow("integer, then a text, then an integer")
      << "counter" << QList<QByteArray>{hex("03") + i64(5), hex("05") + byteString("five"), hex("03") + i64(7)} << QVariant(qint64(7)) << hex("05") + byteString("six")
      << QStringList{"value=six", "string:six"} << qint64(0);
    QTest::newRow("integer, then a text") << "counter" << QList<QByteArray>{hex("03") + i64(5), hex("05") + byteString("five")} << QVariant(QStringLiteral("five"))
                                          << hex("03") + i64(8) << QStringList{"value=8", "int64:8", "int:8"} << qint64(0);
    QTest::newRow("bool, then a double, then an integer") << "edit" << QList<QByteArray>{hex("01 01"), hex("04") + f64(0.25), hex("03") + i64(-3)} << QVariant(qint64(-3))
                                                          << hex("01 01") << QStringList{"value=true", "bool:1"} << qint64(0);
    QTest::newRow("a text, then a bool") << "name" << QList<QByteArray>{hex("05") + byteString("Yard"), hex("01 01")} << QVariant(true) << hex("05") + byteString("Depot")
                                         << QStringList{"value=Depot", "string:Depot"} << qint64(0);
    // The second echo has two of the eight bytes of an integer. It must be dropped as a whole,
    // leaving the 5, with no partly written value.
    QTest::newRow("truncated value leaves it") << "counter" << QList<QByteArray>{hex("03") + i64(5), hex("03 01 02")} << QVariant(qint64(5)) << hex("03") + i64(9)
                                               << QStringList{"value=9", "int64:9", "int:9"} << qint64(0);
    QTest::newRow("unit property, doubles with their units")
      << "speed" << QList<QByteArray>{hex("04") + f64(0.5) + i64(2), hex("04") + f64(1.5) + i64(3)} << QVariant(1.5) << hex("04") + f64(2.5) + i64(1)
      << QStringList{"unit=1", "value=2.5", "double:2.5"} << qint64(3);
    // Here the value 5 is complete and only its unit is cut short. Value and unit are taken
    // together or not at all, so 4 and unit 2 stay. That the next echo, again with unit 2, causes
    // no "unit=" confirms which unit is held.
    QTest::newRow("unit property, truncated unit leaves value and unit")
      << "speed" << QList<QByteArray>{hex("03") + i64(4) + i64(2), hex("03") + i64(5) + hex("01 02")} << QVariant(qint64(4)) << hex("03") + i64(6) + i64(2)
      << QStringList{"value=6", "int64:6", "int:6"} << qint64(2);
    // A bool brings no unit, so the unit from the last double, 3, must outlast it. The next echo
    // has unit 3 as well and is therefore heard without a change of unit.
    QTest::newRow("unit property, a bool without a unit in between")
      << "speed" << QList<QByteArray>{hex("04") + f64(0.5) + i64(2), hex("01 01"), hex("04") + f64(1.5) + i64(3), hex("01 00")} << QVariant(false) << hex("03") + i64(7) + i64(3)
      << QStringList{"value=7", "int64:7", "int:7"} << qint64(3);
  }

  void echoesWithoutReceivers()
  {
    QFETCH(QString, property);
    QFETCH(QList<QByteArray>, typesAndValues);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, next);
    QFETCH(QStringList, heard);
    QFETCH(qint64, unit);

    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto* p = session.connection->world()->getProperty(property);
    const ValueType type = p->type();
    // All echoes go out before the client is waited for, so they are handled one after another
    // with no look at the property in between.
    for(const QByteArray& typeAndValue : typesAndValues)
      session.server.sendRaw(echo(property.toLatin1(), typeAndValue));
    roundTrip(session);
    QCOMPARE(p->toVariant(), value);
    QCOMPARE(p->toVariant().typeId(), value.typeId());
    QCOMPARE(p->type(), type);
    // The unit column is read only for a unit property; the other rows fill it with 0.
    if(auto* unitProperty = qobject_cast<UnitProperty*>(p))
      QCOMPARE(unitProperty->unitValue(), unit);

    // Connected only now, because a recorder present earlier would have sent the echoes above
    // along the way with receivers.
    SignalRecorder recorder(*p);
    session.server.sendRaw(echo(property.toLatin1(), next));
    roundTrip(session);
    QCOMPARE(recorder.signalsSeen, heard);
  }

  // a receiver of the unit alone, connected once echoes are written straight
  // over a unit property, hears the next change of unit
  void unitReceiverAfterPlainEchoes()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto* speed = session.connection->world()->getUnitProperty(QStringLiteral("speed"));
    // Both echoes keep unit 1, the one from the sample world, and nobody is connected to any
    // signal. The value has no receiver later either, so the spy checks that a listener to the
    // unit alone is enough for the change from 1 to 2 to be noticed.
    session.server.sendRaw(echo("speed", hex("04") + f64(1.0) + i64(1)));
    session.server.sendRaw(echo("speed", hex("04") + f64(2.0) + i64(1)));
    roundTrip(session);
    QSignalSpy spy(speed, &UnitProperty::unitChanged);
    session.server.sendRaw(echo("speed", hex("04") + f64(3.0) + i64(2)));
    roundTrip(session);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(speed->unitValue(), 2);
    QCOMPARE(speed->toDouble(), 3.0);
  }

  // An echo fetches ahead where the property's first connection put what its
  // emission reads; the receivers change in between (destroyed, disconnected,
  // connected from inside a slot), so those places go stale, and each echo
  // must still reach exactly those connected.
  void receiversComingAndGoing()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto* p = session.connection->world()->getProperty(QStringLiteral("counter"));
    int value = 0;
    // Counts value up with each echo, so the last comparison of the test also shows that no echo
    // was lost, whether or not anyone was listening.
    const auto send = [&]()
    {
      session.server.sendRaw(echo("counter", hex("03") + i64(++value)));
      roundTrip(session);
    };

    QStringList heard;
    auto first = std::make_unique<QObject>();
    QObject::connect(p, &BaseProperty::valueChanged, first.get(), [&]() { heard.append(QStringLiteral("first")); });
    send();
    // Destroying the receiver ends its connection, and the echo that follows finds no receiver at
    // all. The list must still hold the single entry from before.
    first.reset();
    send();
    QCOMPARE(heard, QStringList{"first"});

    QObject second;
    QObject third;
    // Declared ahead of the connect call because the slot refers to it to disconnect itself, and
    // by the time it runs the variable has been assigned.
    QMetaObject::Connection secondConnection;
    secondConnection = QObject::connect(p, &BaseProperty::valueChanged, &second,
      [&]()
      {
        heard.append(QStringLiteral("second"));
        // leaves from inside its slot and brings in another
        QObject::disconnect(secondConnection);
        // A connection made during an emission is not served by that same emission, so "third" is
        // first heard with the next echo.
        QObject::connect(p, &BaseProperty::valueChanged, &third, [&]() { heard.append(QStringLiteral("third")); });
      });
    QObject::connect(p, &BaseProperty::valueChanged, [&]() { heard.append(QStringLiteral("lambda")); });
    send();
    send();
    // The third echo gives "second" and "lambda". By the fourth, second is gone and third has been
    // connected after the lambda, so the order is "lambda", "third".
    QCOMPARE(heard, (QStringList{"first", "second", "lambda", "lambda", "third"}));

    // The null slot removes every connection of this signal to third, leaving the lambda as the
    // only receiver. The fifth echo thus adds one entry and brings the list to six.
    QObject::disconnect(p, &BaseProperty::valueChanged, &third, nullptr);
    send();
    QCOMPARE(heard.size(), 6);
    QCOMPARE(heard.last(), QStringLiteral("lambda"));
    QCOMPARE(p->toInt64(), value);
  }

  void enumAndSetNames()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    session.world.object(SampleWorld::worldHandle)->add(ItemDescription::vectorProperty(QStringLiteral("modes"), ValueType::Enum, {1, 2}));
    // Acts on the last item, so it must directly follow the add above; another item added in
    // between would get the name instead.
    session.world.object(SampleWorld::worldHandle)->items.last().enumOrSetName = QStringLiteral("world_mode");
    QVERIFY(session.start());
    const ObjectPtr world = session.connection->world();
    auto* modes = world->getVectorProperty(QStringLiteral("modes"));
    QCOMPARE(modes->enumName(), QStringLiteral("world_mode"));
    // Compares addresses, not texts: both getters return a reference to one stored name, whether
    // the vector is of an enum or a set.
    QCOMPARE(&modes->enumName(), &modes->setName());
    QCOMPARE(modes->getInt64(1), 2);
    // A property without such a name refers to the one shared empty string instead of a temporary,
    // so the returned reference stays valid.
    QCOMPARE(&world->getVectorProperty(QStringLiteral("trains"))->enumName(), &BaseProperty::enumOrSetNameEmpty);
    QCOMPARE(world->getProperty(QStringLiteral("counter"))->enumName(), QString());
  }
};

// Supplies main() and runs the private slots as tests. The class is defined in this source file,
// so the moc output has to be included after it.
QTEST_MAIN(PropertiesTest)
#include "tst_properties.moc"
