/*
 * Checks how an Error gets its code and arguments, directly or by decoding an error reply, and how
 * it turns them into a short code, a message box kind and a readable text. Replies are built in
 * memory by errorReply, so no connection is involved. The translation test writes a small table
 * with langFile and loads it into the global Locale::instance, which cleanup clears between runs.
 */
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/locale.hpp"
#include "protocol/error.hpp"
#include "protocol/message.hpp"

Q_DECLARE_METATYPE(Error::Box)

namespace
{
//! A ".lang" file: records of u32 length + bytes, each padded to four bytes.
QByteArray langFile(const QList<std::pair<QByteArray, QByteArray>>& records)
{
  QByteArray out;
  auto field = [&out](const QByteArray& bytes)
  {
    const auto length = static_cast<uint32_t>(bytes.size());
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(bytes);
    // Padding is measured on the whole output, which works because every field starts at a
    // multiple of four. "message:E0001" has 13 bytes: 4 + 13 = 17, so three zero bytes bring it to
    // 20. The stored length stays 13.
    while(out.size() % 4)
      out.append('\0');
  };
  for(const auto& [key, value] : records)
  {
    field(key);
    field(value);
  }
  return out;
}

std::shared_ptr<Message> errorReply(const std::function<void(Message&)>& fill)
{
  // An ordinary response is filled and serialised first, then its second byte is replaced and the
  // frame is parsed again, so Error reads a message that came through fromFrame.
  Message message(Message::Command::GetObject, Message::Type::Response, 1);
  fill(message);
  QByteArray bytes = message.toByteArray();
  bytes[1] = static_cast<char>(0xA0);
  return Message::fromFrame(bytes);
}
}

class ErrorTest : public QObject
{
  Q_OBJECT

  QTemporaryDir m_dir;

private Q_SLOTS:
  void cleanup()
  {
    // Qt Test calls this after each data row, even a failed one. A table left behind would
    // translate "message:E0001" and break codeText, which expects the bare key.
    Locale::instance.reset();
  }

  void codeText_data()
  {
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Error::Box>("box");

    // A code splits into severity = code / 1000000 and number = code % 1000000, padded to at least
    // four digits: 3123456 gives 3 and 123456, so "W123456". Number 0 means no box, whatever the
    // severity.
    QTest::newRow("E0001") << 4000001u << "E0001" << Error::Box::Critical;
    QTest::newRow("E0007") << 4000007u << "E0007" << Error::Box::Critical;
    QTest::newRow("W123456") << 3123456u << "W123456" << Error::Box::Warning;
    QTest::newRow("N0000") << 2000000u << "N0000" << Error::Box::None;
    QTest::newRow("D0000") << 0u << "D0000" << Error::Box::None;
    QTest::newRow("D0001") << 1u << "D0001" << Error::Box::Information;
    QTest::newRow("I0005") << 1000005u << "I0005" << Error::Box::Information;
    QTest::newRow("N0042") << 2000042u << "N0042" << Error::Box::Information;
    QTest::newRow("W0003") << 3000003u << "W0003" << Error::Box::Warning;
    QTest::newRow("C12345") << 5012345u << "C12345" << Error::Box::Critical;
    QTest::newRow("F999999") << 6999999u << "F999999" << Error::Box::Critical;
    QTest::newRow("F0000") << 6000000u << "F0000" << Error::Box::None;
    QTest::newRow("severity 7") << 7000001u << "?0001" << Error::Box::None;
    // 4294967295 splits into 4294 and 967295; a severity without a letter shows as "?" and gets no
    // box.
    QTest::newRow("largest code") << 4294967295u << "?967295" << Error::Box::None;
  }

  void codeText()
  {
    QFETCH(uint, code);
    QFETCH(QString, text);
    QFETCH(Error::Box, box);

    const Error error(code);
    QCOMPARE(error.codeText(), text);
    QCOMPARE(error.box(), box);
    // without a table the text is the key
    QCOMPARE(error.toString(), QStringLiteral("message:") + text);
  }

  void decodesTheBody()
  {
    auto reply = errorReply(
      [](Message& m)
      {
        m.write<uint32_t>(3000003);
        // The body is the code, the argument count, then that many length-prefixed UTF-8 strings.
        m.write<uint32_t>(2);
        m.write(QByteArray("K\xc3\xb6ln"));
        m.write(QByteArray("b"));
      });
    const Error error(*reply);
    QCOMPARE(error.code, 3000003u);
    QCOMPARE(error.args, (std::vector<QString>{QString::fromUtf8("K\xc3\xb6ln"), QStringLiteral("b")}));
    QVERIFY(!reply->failed());
  }

  void malformedBodies_data()
  {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("args");

    auto u32 = [](uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    QTest::newRow("empty") << QByteArray() << 0u << 0;
    QTest::newRow("code cut") << QByteArray("\x01\x02", 2) << 0u << 0;
    QTest::newRow("no count") << u32(4000001) << 4000001u << 0;
    // An impossible count drops the arguments altogether, even the one that could be read; the
    // code is still kept.
    QTest::newRow("huge count") << u32(4000001) + u32(0xFFFFFFFF) + u32(1) + "a" << 4000001u << 0;
    // Here the count is plausible, so reading goes on until the data runs out: "a" is complete and
    // kept, while the second string claims nine bytes and has one.
    QTest::newRow("second argument cut") << u32(4000001) + u32(2) + u32(1) + "a" + u32(9) + "b" << 4000001u << 1;
  }

  void malformedBodies()
  {
    QFETCH(QByteArray, payload);
    QFETCH(uint, code);
    QFETCH(int, args);

    auto reply = errorReply([&](Message& m) { m.writeRaw(payload.constData(), static_cast<size_t>(payload.size())); });
    const Error error(*reply);
    QCOMPARE(error.code, code);
    QCOMPARE(static_cast<int>(error.args.size()), args);
  }

  void toStringTranslatesAndFillsArguments_data()
  {
    QTest::addColumn<uint>("code");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("text");

    QTest::newRow("translated") << 4000001u << QStringList{"train_1", "world"} << "Object train_1 not in world";
    QTest::newRow("markers out of order") << 3000003u << QStringList{"first", "second"} << "second before first";
    QTest::newRow("marker without argument") << 4000001u << QStringList{"train_1"} << "Object train_1 not in %2";
    QTest::newRow("missing translation keeps the key") << 4000002u << QStringList{} << "message:E0002";
    // all arguments go in at once: a marker inside one is text, not filled again
    QTest::newRow("marker inside an argument") << 4000001u << QStringList{"%2", "world"} << "Object %2 not in world";
    QTest::newRow("marker inside the last argument") << 3000003u << QStringList{"%1 100%", "b"} << "b before %1 100%";
    QTest::newRow("repeated marker") << 4000005u << QStringList{"x", "y"} << "x, y and x";
    QTest::newRow("more arguments than markers") << 4000001u << QStringList{"a", "b", "c"} << "Object a not in b";
    // Markers are ranked by number, not used as an index: %10 is the second lowest after %1 and
    // takes the second argument. "%L" and "%" without digits stay as text.
    QTest::newRow("two-digit marker") << 4000006u << QStringList{"one", "ten"} << "one %L ten 50%";
  }

  void toStringTranslatesAndFillsArguments()
  {
    QFETCH(uint, code);
    QFETCH(QStringList, args);
    QFETCH(QString, text);

    const QString path = m_dir.filePath(QStringLiteral("test.lang"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // E0002 is left out on purpose, for the row that expects the key back.
    file.write(langFile({{"message:E0001", "Object %1 not in %2"}, {"message:W0003", "%2 before %1"}, {"message:E0005", "%1, %2 and %1"}, {"message:E0006", "%1 %L %10 50%"}}));
    // Closing flushes the table to disk before Locale opens it by path.
    file.close();
    Locale::instance = std::make_unique<Locale>(path.toStdString());

    const Error error(code, std::vector<QString>(args.begin(), args.end()));
    QCOMPARE(error.toString(), text);
  }
};

QTEST_MAIN(ErrorTest)
#include "tst_error.moc"
