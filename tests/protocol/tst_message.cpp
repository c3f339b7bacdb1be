/*
 * Checks the Message wire format in both directions: bytes built by the write calls are compared
 * with hex literals, and hand-written payloads are wrapped in a frame and read back. A frame is an
 * 8-byte header (command, flags, 16-bit request id, 32-bit data size, multi-byte fields
 * little-endian) followed by the payload. Reading moves a cursor that counts from the start of the
 * payload, so expected positions leave the header out. The later tests feed in wrong lengths and
 * check that a failure stops all further reading.
 */
#include <QTest>

#include "protocol/message.hpp"

namespace
{
// Spaces in the literals only group the bytes into fields; they are removed before decoding.
QByteArray hex(const char* text)
{
  return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray payloadOf(const Message& message)
{
  return message.toByteArray().mid(Message::headerSize);
}

// Prepends an event header with request id 0 and a size field that matches the payload, so
// fromFrame accepts the frame and any failure seen later comes from reading the payload.
std::shared_ptr<Message> frame(const QByteArray& payload)
{
  QByteArray bytes = hex("11c0 0000");
  const auto size = static_cast<uint32_t>(payload.size());
  // Copies the size as it lies in memory, which gives the little-endian field on a little-endian
  // host.
  bytes.append(reinterpret_cast<const char*>(&size), 4);
  bytes.append(payload);
  return Message::fromFrame(bytes);
}
}

// Qt Test finds the private slots through the meta-object and runs each one once per row of its
// _data partner, if it has one. Q_OBJECT in a .cpp file is why the moc output is included at the
// end.
class MessageTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void newMessageIsHeaderOnly()
  {
    Message message(Message::Command::GetObject, Message::Type::Request, 0x1234, 100);
    // Id 0x1234 appears as 34 12, low byte first. The last constructor argument, 100, leaves both
    // the bytes and the data size unchanged.
    QCOMPARE(message.toByteArray(), hex("0e40 3412 00000000"));
    QCOMPARE(message.dataSize(), 0u);
    QCOMPARE(message.command(), Message::Command::GetObject);
    QCOMPARE(message.type(), Message::Type::Request);
    QCOMPARE(message.requestId(), 0x1234);
    QVERIFY(!message.isError());

    Message event(Message::Command::PropertyChanged, Message::Type::Event, 0);
    QCOMPARE(event.toByteArray(), hex("11c0 0000 00000000"));
  }

  // The kind column must match the case numbers in writeEncodings; the written types differ per
  // row, so the calls cannot be table data themselves.
  void writeEncodings_data()
  {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("payload");

    QTest::newRow("u32 then \"abc\"") << 0 << hex("01020304 03000000 616263");
    // An empty byte string still costs its four-byte length, so a reader can tell where the next
    // value starts.
    QTest::newRow("empty byte string") << 1 << hex("00000000");
    QTest::newRow("bool true and false") << 2 << hex("01 00");
    QTest::newRow("u8, u16") << 3 << hex("ff 3412");
    QTest::newRow("i64 -2") << 4 << hex("feffffffffffffff");
    QTest::newRow("double 1.5") << 5 << hex("000000000000f83f");
    QTest::newRow("ValueType::Object") << 6 << hex("06");
    QTest::newRow("i32 -1") << 7 << hex("ffffffff");
  }

  void writeEncodings()
  {
    QFETCH(int, kind);
    QFETCH(QByteArray, payload);

    Message message(Message::Command::CallMethod, Message::Type::Event, 0);
    switch(kind)
    {
      case 0:
        message.write<uint32_t>(0x04030201);
        message.write(QByteArray("abc"));
        break;
      case 1: message.write(QByteArray()); break;
      case 2:
        message.write(true);
        message.write(false);
        break;
      case 3:
        message.write<uint8_t>(255);
        message.write<uint16_t>(0x1234);
        break;
      case 4: message.write<int64_t>(-2); break;
      case 5: message.write<double>(1.5); break;
      case 6: message.write(ValueType::Object); break;
      case 7: message.write<int32_t>(-1); break;
    }
    QCOMPARE(payloadOf(message), payload);
    // The size in the header has to grow with each write, while the read cursor stays at the start
    // of the payload.
    QCOMPARE(message.dataSize(), static_cast<uint32_t>(payload.size()));
    QCOMPARE(message.readPosition(), 0u);
  }

  void readPrimitives()
  {
    // The values lie back to back without type tags or padding, so the reads below must follow
    // exactly this order and these widths.
    auto message = frame(hex("02 3412 ffffffff feffffffffffffff 000000000000f83f 03000000 616263 00000000 05"));
    QVERIFY(message);
    QCOMPARE(message->read<bool>(), true); // any non-zero byte
    QCOMPARE(message->read<uint16_t>(), 0x1234);
    QCOMPARE(message->read<int32_t>(), -1);
    // Where int64_t is long, long long is a distinct type of the same width, so this read covers
    // it separately.
    QCOMPARE(message->read<long long>(), -2LL);
    double d = 0;
    message->read(d);
    QCOMPARE(d, 1.5);
    QCOMPARE(message->read<QByteArray>(), QByteArray("abc"));
    const QByteArray empty = message->read<QByteArray>();
    QVERIFY(empty.isEmpty());
    QCOMPARE(message->read<ValueType>(), ValueType::String);
    QVERIFY(!message->failed());
    // With no block open, the end of the payload counts as the block end.
    QVERIFY(message->atBlockEnd());
  }

  void blocks()
  {
    // outer { u8, inner { u16, unknown u32 }, unknown u8 }, then u8 after the outer block
    auto message = frame(hex("0c000000 aa 06000000 bbbb cccccccc dd ee"));
    // A block is a four-byte length and then that many bytes. Here the outer content starts at 4
    // and ends at 4 + 12 = 16; the inner one starts at 9 and ends at 9 + 6 = 15.
    message->readBlock();
    QCOMPARE(message->read<uint8_t>(), 0xaa);
    message->readBlock();
    QCOMPARE(message->read<uint16_t>(), 0xbbbb);
    QVERIFY(!message->atBlockEnd());
    message->readBlockEnd(); // skips the unknown u32
    QCOMPARE(message->readPosition(), 15u);
    message->readBlockEnd(); // skips the unknown u8
    QCOMPARE(message->readPosition(), 16u);
    QCOMPARE(message->read<uint8_t>(), 0xee);
    QVERIFY(!message->failed());
  }

  void blockEntriesLoop()
  {
    // a block holding three inner blocks of one u8 each
    auto message = frame(hex("0f000000 01000000 01 01000000 02 01000000 03"));
    // The outer length is 15: three entries of four length bytes plus one value byte. No entry
    // count is stored, so the loop relies on atBlockEnd alone.
    message->readBlock();
    QList<int> values;
    while(!message->atBlockEnd())
    {
      message->readBlock();
      values.append(message->read<uint8_t>());
      message->readBlockEnd();
    }
    message->readBlockEnd();
    QCOMPARE(values, (QList<int>{1, 2, 3}));
    QVERIFY(!message->failed());
  }

  void requestIdsWrap()
  {
    // The counter is static and shared by all messages, so it is set here to make the ids
    // independent of earlier tests. It holds the last id given out: 0 makes the next one 1.
    Message::s_requestId = 0;
    QCOMPARE(Message::newRequest(Message::Command::GetObject)->requestId(), 1);
    QCOMPARE(Message::newRequest(Message::Command::GetObject)->requestId(), 2);
    Message::s_requestId = 65534;
    QCOMPARE(Message::newRequest(Message::Command::GetObject)->requestId(), 65535);
    // The id has 16 bits, so 65535 is followed by 0, the same id that events carry.
    QCOMPARE(Message::newRequest(Message::Command::GetObject)->requestId(), 0);
    QCOMPARE(Message::newRequest(Message::Command::GetObject)->requestId(), 1);
    auto event = Message::newEvent(Message::Command::ReleaseObject);
    QCOMPARE(event->requestId(), 0);
    QCOMPARE(event->type(), Message::Type::Event);
  }

  // The top two bits of the second byte hold the type and 0x20 marks an error: 0xa0 is 1010 0000,
  // type 2 with the error bit. In 0x9f, 1001 1111, only the five ignored low bits are added to
  // type 2.
  void headerFlags_data()
  {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("error");

    QTest::newRow("request") << hex("0e40 0100 00000000") << 1 << false;
    QTest::newRow("response") << hex("0e80 0100 00000000") << 2 << false;
    QTest::newRow("error response") << hex("0ea0 0100 00000000") << 2 << true;
    QTest::newRow("event") << hex("11c0 0000 00000000") << 3 << false;
    QTest::newRow("low bits ignored") << hex("0e9f 0100 00000000") << 2 << false;
    QTest::newRow("type 0") << hex("0e00 0000 00000000") << 0 << false;
  }

  void headerFlags()
  {
    QFETCH(QByteArray, bytes);
    QFETCH(int, type);
    QFETCH(bool, error);
    auto message = Message::fromFrame(bytes);
    QVERIFY(message);
    QCOMPARE(static_cast<int>(message->type()), type);
    QCOMPARE(message->isError(), error);
    QCOMPARE(message->isPlainResponse(), type == 2 && !error);
  }

  void frames_data()
  {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("size");

    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("7 bytes") << hex("11c0 0000 000000") << false << 0;
    QTest::newRow("data size beyond the frame") << hex("11c0 0000 05000000 0102") << false << 0;
    // Adding the 8 header bytes in 32 bits would wrap to 7, which is less than the 9 bytes
    // present, so the size check must not wrap.
    QTest::newRow("data size 4294967295") << hex("11c0 0000 ffffffff 01") << false << 0;
    QTest::newRow("exact") << hex("11c0 0000 02000000 0102") << true << 10;
    // The expected size is the header plus the declared data, 8 + 1 = 9; the three trailing bytes
    // are dropped.
    QTest::newRow("extra bytes ignored") << hex("11c0 0000 01000000 0102 0304") << true << 9;
  }

  void frames()
  {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(int, size);
    auto message = Message::fromFrame(bytes);
    QCOMPARE(static_cast<bool>(message), accepted);
    // A rejected frame yields a null pointer, so there is no size to compare.
    if(message)
      QCOMPARE(static_cast<int>(message->bytes().size()), size);
  }

  // Each case reads as a decoder would and must stop inside the payload.
  void malformed_data()
  {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("reads");
    // where the failed read began: it moves nothing
    QTest::addColumn<uint32_t>("position");

    QTest::newRow("u32 from 3 bytes") << hex("010203") << 0 << 0u;
    QTest::newRow("i64 from 7 bytes") << hex("01020304050607") << 1 << 0u;
    QTest::newRow("string length past the end") << hex("05000000 6162") << 2 << 0u;
    QTest::newRow("string length 4294967295") << hex("ffffffff 61") << 2 << 0u;
    QTest::newRow("block past the payload") << hex("08000000 0102") << 3 << 0u;
    QTest::newRow("block length 4294967295") << hex("ffffffff") << 3 << 0u;
    // The inner block would end at 8 + 5 = 13, which is still inside the payload but beyond the
    // outer end at 4 + 5 = 9. The limit is therefore the enclosing block, and the cursor stays at
    // 4, before the inner length.
    QTest::newRow("inner block past the outer") << hex("05000000 05000000 01 02030405") << 4 << 4u;
    // The count itself is read successfully, so the cursor is at 4 when checkCount refuses it.
    QTest::newRow("count 4294967295") << hex("ffffffff 01020304") << 5 << 4u;
    QTest::newRow("block end without block") << hex("00") << 6 << 0u;
  }

  void malformed()
  {
    QFETCH(QByteArray, payload);
    QFETCH(int, reads);
    QFETCH(uint32_t, position);
    auto message = frame(payload);
    QVERIFY(message);
    switch(reads)
    {
      case 0: QCOMPARE(message->read<uint32_t>(), 0u); break;
      case 1: QCOMPARE(message->read<int64_t>(), 0LL); break;
      case 2: QVERIFY(message->read<QByteArray>().isEmpty()); break;
      case 3: message->readBlock(); break;
      case 4:
        message->readBlock();
        // Makes sure the outer block was accepted, so that the failure checked below can only come
        // from the inner one.
        QVERIFY(!message->failed());
        message->readBlock();
        break;
      case 5: QVERIFY(!message->checkCount(message->read<uint32_t>(), 1)); break;
      case 6: message->readBlockEnd(); break;
    }
    QVERIFY(message->failed());
    QCOMPARE(message->readPosition(), position);
    // sticky: later reads take nothing and loops end
    const uint32_t pos = message->readPosition();
    QCOMPARE(message->read<uint8_t>(), 0);
    QVERIFY(message->read<QByteArray>().isEmpty());
    QCOMPARE(message->readPosition(), pos);
    // A failed message reports the block end and zero remaining bytes even when the cursor is
    // short of the end; without this, a loop on atBlockEnd would never finish.
    QVERIFY(message->atBlockEnd());
    QCOMPARE(message->bytesRemaining(), 0u);
  }

  void checkCount()
  {
    auto message = frame(hex("0000000000000000"));
    // Eight bytes remain, so 2 × 4 and 8 × 1 just fit and 3 × 4 = 12 does not. A passing check
    // consumes nothing, which is why the second one still sees all eight; a refused one marks the
    // message as failed.
    QVERIFY(message->checkCount(2, 4));
    QVERIFY(message->checkCount(8, 1));
    QVERIFY(!message->checkCount(3, 4));
    QVERIFY(message->failed());
  }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(MessageTest)
#include "tst_message.moc"
