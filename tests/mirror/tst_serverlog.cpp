/*
 * Checks a server log table model from end to end against a mirror server: log events are pushed
 * by the server, cross the connection, and are read back as rows, texts, icons and signals. A test
 * first starts a session, then builds a model on its connection, and where signals matter attaches
 * spies before pushing. Events arrive asynchronously, so the tests wait for a model reset, or for
 * a round trip where no reset is expected. The translation table is global state that is cleared
 * after each test.
 */
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/serverlogtablemodel.hpp"
#include "mirrorserver.hpp"
#include "modeltester.hpp"

using Log = MirrorServer::LogEntry;

namespace
{
// Copies the value's bytes as they lie in memory, so the result is little-endian on a
// little-endian host.
template<class T>
QByteArray le(T value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Builds a translation file: each key and value is a 32-bit length, the bytes, then zeros up to a
// multiple of four. The length excludes the padding. The 13-byte key "message:N0005" takes 4 + 13
// = 17 bytes and is padded to 20.
QByteArray langFile(const QList<std::pair<QByteArray, QByteArray>>& records)
{
  QByteArray out;
  auto field = [&out](const QByteArray& bytes)
  {
    out.append(le(static_cast<uint32_t>(bytes.size())));
    out.append(bytes);
    // Testing the total size is enough, because every field starts on a multiple of four.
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

//! 2021-03-04 05:06:07 UTC plus the microseconds.
int64_t at(int64_t microseconds)
{
  // The 64-bit operand keeps the product, about 1.6e15, from overflowing 32-bit arithmetic.
  return int64_t{1614834367} * 1000000 + microseconds;
}

// QIcon has no equality operator, so icons are compared as rendered pixels. A variant without an
// icon gives a null image, and two null images compare equal.
QImage image(const QVariant& icon)
{
  return icon.value<QIcon>().pixmap(16, 16).toImage();
}

QStringList column(const ServerLogTableModel& model, int column)
{
  QStringList texts;
  for(int row = 0; row < model.rowCount(); ++row)
    texts.append(model.data(model.index(row, column)).toString());
  return texts;
}

//! Counts the resets and row-count signals of one event.
struct LogSpies
{
  explicit LogSpies(ServerLogTableModel& model)
    : aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset)
    , reset(&model, &QAbstractItemModel::modelReset)
    , rowCount(&model, &ServerLogTableModel::rowCountChanged)
  {
  }
  QSignalSpy aboutToReset;
  QSignalSpy reset;
  QSignalSpy rowCount;
};

//! Pushes a log event and waits until the model has applied it.
bool push(MirrorSession& session, LogSpies& spies, int32_t drop, const QList<Log>& entries, std::optional<int32_t> addCount = {})
{
  // The count is taken before the push, so earlier resets need not be cleared. The spies must
  // watch the model that currently receives the log, otherwise the wait fails.
  const int before = spies.reset.count();
  session.mirror.pushLog(drop, entries, addCount);
  return waitUntil([&] { return spies.reset.count() > before; });
}
}

// Within a test the session is declared before the model and the model before its spies.
// Destruction runs in reverse, so a model still has its connection when it switches forwarding
// off.
class ServerLogTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    // the time column shows local time
    qputenv("TZ", "UTC");
  }

  void cleanup()
  {
    // Runs after every test function and data row, even a failed one, so a table installed by one
    // test cannot replace the plain keys that others expect.
    Locale::instance.reset();
  }

  void forwardingFollowsTheModel()
  {
    MirrorSession session;
    QVERIFY(session.start());
    {
      ServerLogTableModel first(session.connection);
      attachModelTester(&first);
      QCOMPARE(session.connection->serverLogReceiver(), &first);
      QTRY_COMPARE_WITH_TIMEOUT(session.mirror.logSwitches(), QList<bool>{true}, 10000);
      // An absent frame yields a default-constructed one here, so a missing message shows up as a
      // failed comparison and not as an access out of range.
      const auto frame = session.server.frames(Message::Command::ServerLog).value(0);
      QCOMPARE(frame.type, Message::Type::Event);
      QCOMPARE(frame.payload(), QByteArray(1, '\x01'));
      {
        // the newest model receives; destroying any switches forwarding off
        ServerLogTableModel second(session.connection);
        attachModelTester(&second);
        QCOMPARE(session.connection->serverLogReceiver(), &second);
        LogSpies firstSpies(first);
        LogSpies secondSpies(second);
        QVERIFY(push(session, secondSpies, 0, {Log{at(0), QString(), 1000001, {}}}));
        QCOMPARE(first.rowCount(), 0);
        QCOMPARE(second.rowCount(), 1);
      }
      // Destroying the newest model does not hand the role back to the older one, which stays
      // alive but receives nothing.
      QVERIFY(!session.connection->serverLogReceiver());
      // the server still forwards, and the event is dropped
      session.mirror.pushLog(0, {Log{at(0), QString(), 1000001, {}}});
      QVERIFY(session.roundTrip());
      QCOMPARE(first.rowCount(), 0);
    }
    QVERIFY(!session.connection->serverLogReceiver());
    // Two models are built and two destroyed, and each step sends its own switch, even when the
    // state does not change.
    QTRY_COMPARE_WITH_TIMEOUT(session.mirror.logSwitches(), (QList<bool>{true, true, false, false}), 10000);
    QCOMPARE(session.server.frames(Message::Command::ServerLog).value(3).payload(), QByteArray(1, '\0'));
  }

  void columns()
  {
    MirrorSession session;
    QVERIFY(session.start());
    ServerLogTableModel model(session.connection);
    attachModelTester(&model);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("server_log:time"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("server_log:object"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("server_log:code"));
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("server_log:message"));
    QVERIFY(!model.headerData(4, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(-1, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // Row headers count from one, so section 0 shows 1.
    QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
  }

  void entries()
  {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.lang"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(langFile({{"message:N0005", "Train %1 entered %2"}}));
    // Closing flushes the buffered bytes to disk before the path is handed to the locale.
    file.close();
    Locale::instance = std::make_unique<Locale>(path.toStdString());

    MirrorSession session;
    QVERIFY(session.start());
    ServerLogTableModel model(session.connection);
    attachModelTester(&model);
    LogSpies spies(model);
    QVERIFY(push(session, spies, 0,
      {
        Log{at(42), QStringLiteral("world"), 2000005, {QStringLiteral("ICE"), QStringLiteral("block 1")}},
        Log{at(999999), QString(), 3001234, {QStringLiteral("ignored")}},
        Log{at(123456), QStringLiteral("train_1"), 1000000, {}},
        Log{0, QStringLiteral("x"), 0, {}},
        Log{-1, QStringLiteral("x"), 2012345, {}},
        Log{at(0), QStringLiteral("x"), 7000001, {}},
      }));
    // Six entries in one event cause one reset and one row-count signal, not one per entry.
    QCOMPARE(spies.reset.count(), 1);
    QCOMPARE(spies.rowCount.count(), 1);
    QCOMPARE(model.rowCount(), 6);

    // The fraction is padded to six digits, so 42 becomes .000042. Times before 1970 round down to
    // the earlier second: -1 is the last microsecond of 1969.
    QCOMPARE(column(model, 0),
      (QStringList{"2021-03-04 05:06:07.000042", "2021-03-04 05:06:07.999999", "2021-03-04 05:06:07.123456", "1970-01-01 00:00:00.000000",
        "1969-12-31 23:59:59.999999", "2021-03-04 05:06:07.000000"}));
    QCOMPARE(column(model, 1), (QStringList{"world", "", "train_1", "x", "x", "x"}));
    // The code divided by 1000000 picks the letter: 0 is D, 1 is I, 2 is N, 3 is W, and 7 has none
    // and shows a question mark. The remainder is padded to at least four digits, so 2000005 gives
    // N0005, while 2012345 keeps all five as N12345.
    QCOMPARE(column(model, 2), (QStringList{"N0005", "W1234", "I0000", "D0000", "N12345", "?0001"}));
    // a missing translation shows its key; it has no placeholder for the argument
    QCOMPARE(column(model, 3), (QStringList{"Train ICE entered block 1", "message:W1234", "message:I0000", "message:D0000", "message:N12345", "message:?0001"}));

    // the level icons, and none for a level without a letter
    QCOMPARE(image(model.data(model.index(2, 2), Qt::DecorationRole)), image(Theme::getIcon(QStringLiteral("log.info"))));
    QCOMPARE(image(model.data(model.index(3, 2), Qt::DecorationRole)), image(Theme::getIcon(QStringLiteral("log.debug"))));
    QCOMPARE(image(model.data(model.index(1, 2), Qt::DecorationRole)), image(Theme::getIcon(QStringLiteral("log.warning"))));
    QVERIFY(image(model.data(model.index(2, 2), Qt::DecorationRole)) != image(model.data(model.index(3, 2), Qt::DecorationRole)));
    // Without this check, the equalities above would also hold if no icon could be loaded at all.
    QVERIFY(!image(model.data(model.index(2, 2), Qt::DecorationRole)).isNull());
    QVERIFY(!model.data(model.index(5, 2), Qt::DecorationRole).isValid());
    QVERIFY(!model.data(model.index(2, 0), Qt::DecorationRole).isValid());
    QVERIFY(!model.data(model.index(2, 3), Qt::ToolTipRole).isValid());

    // the arguments go in at once: a marker inside the first stays text
    QVERIFY(push(session, spies, 0, {Log{at(1), QStringLiteral("y"), 2000005, {QStringLiteral("%2"), QStringLiteral("block 2")}}}));
    // Substituting one argument after the other would turn the inserted marker into "block 2" as
    // well, giving "Train block 2 entered block 2". The row is 6 because the earlier six were
    // kept.
    QCOMPARE(model.data(model.index(6, 3)).toString(), QStringLiteral("Train %2 entered block 2"));
  }

  // Drops take the oldest rows and apply before the new entries are appended. A negative drop
  // counts as zero, and one above the three held rows removes just those, so n0 survives. The last
  // column tells whether the total changes: two for two leaves three rows and expects no signal.
  void dropAndAdd_data()
  {
    QTest::addColumn<int>("drop");
    QTest::addColumn<int>("add");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<bool>("rowCountChanged");
    QTest::newRow("nothing") << 0 << 0 << QStringList{"a", "b", "c"} << false;
    QTest::newRow("two for two") << 2 << 2 << QStringList{"c", "n0", "n1"} << false;
    QTest::newRow("drop only") << 1 << 0 << QStringList{"b", "c"} << true;
    QTest::newRow("negative drop") << -4 << 1 << QStringList{"a", "b", "c", "n0"} << true;
    QTest::newRow("drop all") << 3 << 1 << QStringList{"n0"} << true;
    QTest::newRow("drop more than held") << 2147483647 << 1 << QStringList{"n0"} << true;
  }

  void dropAndAdd()
  {
    QFETCH(int, drop);
    QFETCH(int, add);
    QFETCH(QStringList, objects);
    QFETCH(bool, rowCountChanged);
    MirrorSession session;
    QVERIFY(session.start());
    ServerLogTableModel model(session.connection);
    attachModelTester(&model);
    LogSpies spies(model);
    QVERIFY(push(session, spies, 0, {Log{at(1), QStringLiteral("a"), 1, {}}, Log{at(2), QStringLiteral("b"), 2, {}}, Log{at(3), QStringLiteral("c"), 3, {}}}));
    // The setup push has already caused a reset and a row-count change, which would spoil the
    // exact counts below.
    spies.reset.clear();
    spies.aboutToReset.clear();
    spies.rowCount.clear();

    QList<Log> added;
    for(int i = 0; i < add; ++i)
      added.append(Log{at(10 + i), QStringLiteral("n%1").arg(i), 1000000, {}});
    QVERIFY(push(session, spies, drop, added));
    // Even an event that drops and adds nothing resets the model once.
    QCOMPARE(spies.aboutToReset.count(), 1);
    QCOMPARE(spies.reset.count(), 1);
    QCOMPARE(spies.rowCount.count(), rowCountChanged ? 1 : 0);
    QCOMPARE(column(model, 1), objects);
  }

  void malformedEvents_data()
  {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("objects");
    Message entry(Message::Command::ServerLog, Message::Type::Event, 0);
    MirrorServer::writeLogEntry(entry, Log{at(5), QStringLiteral("e"), 1000002, {QStringLiteral("x")}});
    // Cutting off the header leaves the bare bytes of one entry, to be placed after hand-made drop
    // and add counts.
    const QByteArray one = entry.toByteArray().mid(Message::headerSize);
    QTest::newRow("empty") << QByteArray() << QStringList{"a"};
    // The drop is applied although the add count is missing, so the only row goes.
    QTest::newRow("drop count only") << le<int32_t>(1) << QStringList{};
    // The sum is converted explicitly because it is not a QByteArray when Qt's string builder is
    // enabled, and a cell must match its column's type.
    QTest::newRow("largest add count, no entries") << QByteArray(le<int32_t>(0) + le<int32_t>(2147483647)) << QStringList{"a"};
    // Entries read completely before the cut are kept, so "e" appears once.
    QTest::newRow("second entry cut short") << QByteArray(le<int32_t>(0) + le<int32_t>(2) + one + one.left(one.size() - 1)) << QStringList{"a", "e"};
    // The six bytes removed are the argument count, the 32-bit length and the letter x. The new
    // count claims 255 arguments with none following, and the whole entry is discarded.
    QTest::newRow("argument count beyond the payload") << QByteArray(le<int32_t>(0) + le<int32_t>(1) + one.left(one.size() - 6) + QByteArray(1, '\xFF')) << QStringList{"a"};
    QTest::newRow("object id longer than the payload") << QByteArray(le<int32_t>(0) + le<int32_t>(1) + le<int64_t>(0) + le<uint32_t>(1000)) << QStringList{"a"};
  }

  void malformedEvents()
  {
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, objects);
    MirrorSession session;
    QVERIFY(session.start());
    ServerLogTableModel model(session.connection);
    attachModelTester(&model);
    LogSpies spies(model);
    QVERIFY(push(session, spies, 0, {Log{at(1), QStringLiteral("a"), 1, {}}}));
    spies.reset.clear();
    spies.aboutToReset.clear();

    session.server.pushEvent(Message::Command::ServerLog, [&payload](Message& m) { m.writeRaw(payload.constData(), payload.size()); });
    QVERIFY(waitUntil([&] { return spies.reset.count() == 1; }));
    // The round trip shows that the session still answers after the bad payload, and leaves time
    // for a surplus reset to be counted.
    QVERIFY(session.roundTrip());
    // the reset is always ended
    QCOMPARE(spies.aboutToReset.count(), 1);
    QCOMPARE(spies.reset.count(), 1);
    QCOMPARE(column(model, 1), objects);
  }

  void otherCommandsAreIgnored()
  {
    MirrorSession session;
    QVERIFY(session.start());
    ServerLogTableModel model(session.connection);
    attachModelTester(&model);
    LogSpies spies(model);
    // The payload is a well-formed log event and only the command differs, so the command alone
    // must make the model ignore it. The direct call needs no waiting.
    Message message(Message::Command::PropertyChanged, Message::Type::Event, 0);
    message.write<int32_t>(0);
    message.write<int32_t>(1);
    MirrorServer::writeLogEntry(message, Log{at(1), QStringLiteral("a"), 1, {}});
    const auto received = Message::fromFrame(message.toByteArray());
    model.processMessage(*received);
    QCOMPARE(spies.aboutToReset.count(), 0);
    QCOMPARE(model.rowCount(), 0);
  }
};

// Pixmaps need a GUI application object, which this macro creates when Qt Gui or Widgets is
// linked. The moc include follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ServerLogTest)
#include "tst_serverlog.moc"
