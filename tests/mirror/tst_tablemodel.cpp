/*
 * Tests the client's TableModel against a server that each test fills with a known table and can
 * make push events. The usual path is describeList, session.start, then openTable, which sends the
 * request and waits for the model; from then on the test sets regions or pushes row counts,
 * headers and cells, and looks at the model, its signals and the frames the server recorded.
 * Events cross a connection, so checks wait with QTRY_COMPARE_WITH_TIMEOUT or put a round trip
 * before asserting that something did not happen. Sessions are local to a test; Locale::instance
 * is global and is reset after each one.
 */
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/locale.hpp"
#include "mirror/tablemodel.hpp"
#include "mirrorserver.hpp"
#include "modeltester.hpp"

using Item = ItemDescription;
using Region = MirrorServer::Region;

Q_DECLARE_METATYPE(MirrorServer::Region)

namespace
{
// The two handles differ on purpose in use: the request for a table carries the list's 90, while
// the model, its region and release events and the server's pushes carry the table's 500.
constexpr uint32_t listHandle = 90;
constexpr uint32_t tableHandle = 500;

// Copies the value as it lies in memory, so the byte order is the host's. T has to be a plain
// number or another trivially copyable type.
template<class T>
QByteArray le(T value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), sizeof(T));
}

// A 32-bit size and then the bytes, without padding: "t" becomes five bytes, 1 as four bytes and
// the letter. The fields of langFile differ from this by being padded.
QByteArray byteString(const QByteArray& bytes)
{
  return le(static_cast<uint32_t>(bytes.size())) + bytes;
}

//! A .lang file: key and value records, each field length-prefixed and padded to four bytes.
QByteArray langFile(const QList<std::pair<QByteArray, QByteArray>>& records)
{
  QByteArray out;
  auto field = [&out](const QByteArray& bytes)
  {
    out.append(le(static_cast<uint32_t>(bytes.size())));
    out.append(bytes);
    // Padding on the total size works because the output starts empty and each field leaves it a
    // multiple of four. "train:name" takes 4 + 10 = 14 bytes and gets two zeros to reach 16;
    // "Name" then ends at 24 and needs none. The stored size counts the text without its padding.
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

//! A train list (handle 90, id "trains") whose table has 2 columns and 3 rows.
void describeList(MirrorSession& session, const QString& classId = QStringLiteral("train_list_table_model"), int32_t rows = 3)
{
  session.world.add(ObjectDescription(listHandle, QStringLiteral("list.train"), {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("trains"))}));
  MirrorServer::Table table;
  table.handle = tableHandle;
  table.classId = classId;
  table.headers = {QStringLiteral("train:id"), QStringLiteral("train:name")};
  table.rowCount = rows;
  // Texts exist for three rows whatever the row count says. With 20 rows the server has nothing to
  // send for rows 3 to 19, and with 0 or -5 the cells are still described but lie outside the
  // table.
  for(uint32_t row = 0; row < 3; ++row)
  {
    table.cells[{0, row}] = QStringLiteral("train_%1").arg(row + 1);
    table.cells[{1, row}] = QStringLiteral("Train %1").arg(row + 1);
  }
  // The entry is keyed by the list's handle, not the table's, which is why tests that adjust the
  // table afterwards go through tables[listHandle].
  session.mirror.tables[listHandle] = table;
}

// Finds the list by its id, asks for its table and returns the model, or null if the list is
// missing or the request fails. Pass error to tell these two apart. Pass answered when the reply
// itself is in question: the function then makes one round trip and reports whether the callback
// ran, instead of waiting for it.
std::shared_ptr<TableModel> openTable(MirrorSession& session, std::optional<Error>* error = nullptr, bool* answered = nullptr)
{
  const ObjectPtr list = session.getObject(QStringLiteral("trains"));
  if(!list)
    return {};
  // A separate flag is needed because a failed request also runs the callback with a null model,
  // so result alone cannot show that the answer has come.
  bool done = false;
  std::shared_ptr<TableModel> result;
  session.connection->getTableModel(list,
    [&](const std::shared_ptr<TableModel>& model, std::optional<const Error> e)
    {
      done = true;
      result = model;
      if(error && e)
        error->emplace(*e);
    });
  if(answered)
  {
    // a reply that never reaches the callback is seen through a round trip
    if(!session.roundTrip())
      QTest::qFail("no round trip", __FILE__, __LINE__);
    *answered = done;
  }
  else
    waitUntil([&] { return done; });
  // the checker reads every cell on each reset: not on a table of a million rows
  if(result && result->rowCount() <= 10000)
    attachModelTester(result.get());
  return result;
}

//! Counts resets and fails on any per-cell or per-row signal.
struct ResetCounter
{
  // The spies record from construction on, so create the counter after openTable and before the
  // first push or region whose resets are to be counted.
  explicit ResetCounter(QAbstractItemModel& model)
    : resets(&model, &QAbstractItemModel::modelReset)
    , dataChanged(&model, &QAbstractItemModel::dataChanged)
    , rowsInserted(&model, &QAbstractItemModel::rowsInserted)
    , headerChanged(&model, &QAbstractItemModel::headerDataChanged)
  {
  }
  int count() const { return resets.count(); }
  // The spies merely record; a test has to check this itself, at a point where the events it cares
  // about have been handled.
  bool onlyResets() const { return dataChanged.isEmpty() && rowsInserted.isEmpty() && headerChanged.isEmpty(); }

  QSignalSpy resets;
  QSignalSpy dataChanged;
  QSignalSpy rowsInserted;
  QSignalSpy headerChanged;
};
}

// Qt Test runs each private slot as a test, once for each row where a slot of the same name ending
// in _data supplies rows. Tests build their own session and model, so they do not depend on the
// order in which they run.
class TableModelTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void cleanup()
  {
    // Runs after each test and data row, also when a check has made the test return early, so a
    // translation loaded by one test cannot change the headers or texts seen by the next.
    Locale::instance.reset();
  }

  void opensTheTable()
  {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.lang"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Only "train:name" gets a record. The other header, "train:id", has none, so the test sees
    // both a translated header and one that stays a key.
    file.write(langFile({{"train:name", "Name"}}));
    file.close();
    // The file is closed first so that its bytes are written out before Locale reads it, and the
    // locale is in place before the table is opened because the headers are expected to be
    // translated from it.
    Locale::instance = std::make_unique<Locale>(path.toStdString());

    MirrorSession session;
    describeList(session);
    QVERIFY(session.start());
    auto model = openTable(session);
    QVERIFY(model);
    const auto request = session.server.frames(Message::Command::GetTableModel).value(0);
    QCOMPARE(request.type, Message::Type::Request);
    // The payload is the bare list handle, with no size in front.
    QCOMPARE(request.payload(), le<uint32_t>(listHandle));

    QCOMPARE(model->handle(), tableHandle);
    QCOMPARE(model->classId(), QStringLiteral("train_list_table_model"));
    // headers of the block are identifiers: translated, or kept as the key
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("train:id"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(session.connection->tableModel(tableHandle), model.get());
    // nothing is asked until a region is set
    QVERIFY(session.roundTrip());
    // An empty list proves something only after the round trip: a region event sent while opening
    // would have reached the server by now.
    QVERIFY(session.mirror.regions().isEmpty());

    // cells not received show as null strings, not as invalid values
    const QVariant cell = model->data(model->index(0, 0));
    QVERIFY(cell.isValid());
    QCOMPARE(cell.metaType(), QMetaType::fromType<QString>());
    QVERIFY(cell.toString().isNull());
    QVERIFY(!model->data(model->index(0, 0), Qt::EditRole).isValid());
    QVERIFY(model->getRowObjectId(0).isNull());
    // Vertical headers count from one, so row 0 is labelled "1".
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    // indexes exist for the cells only: none outside, none below a cell
    QVERIFY(model->index(2, 1).isValid());
    QVERIFY(!model->index(3, 0).isValid());
    QVERIFY(!model->index(0, 2).isValid());
    QVERIFY(!model->index(-1, 0).isValid());
    QVERIFY(!model->index(0, 0, model->index(0, 0)).isValid());
    // Called through the base type, where hasChildren is public; being virtual, it still reaches
    // the model's own version.
    QVERIFY(!static_cast<const QAbstractItemModel&>(*model).hasChildren(model->index(0, 0)));
  }

  void tableBlocks_data()
  {
    // Each row gives the raw reply, whether a model comes out of it, what that model shows, and
    // whether the client gives the table handle back to the server when none does.
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("released");
    // Lays out handle, class id, column count, headers and then the tail, which normally starts
    // with the row count. The column count is independent of the headers given, so a row can
    // announce more columns than it carries.
    auto body = [](int32_t columns, const QList<QByteArray>& headers, const QByteArray& tail)
    {
      QByteArray b = le<uint32_t>(tableHandle) + byteString("t") + le<int32_t>(columns);
      for(const auto& header : headers)
        b += byteString(header);
      return b + tail;
    };
    // Puts the size of the body in front, not counting the size field itself. The body of the "no
    // columns" row is 4 + 5 + 4 + 4 = 17 bytes, so the block starts with 17.
    auto block = [](const QByteArray& b) { return le<uint32_t>(static_cast<uint32_t>(b.size())) + b; };
    QTest::newRow("no columns") << block(body(0, {}, le<int32_t>(4))) << true << QStringList{} << 4 << false;
    // A negative count is taken as no columns, and the row count is then read directly after it.
    QTest::newRow("negative column count") << block(body(-3, {}, le<int32_t>(1))) << true << QStringList{} << 1 << false;
    // The three extra bytes are counted in the block's size but follow the row count, so the model
    // is made from what comes before them.
    QTest::newRow("extra bytes skipped") << block(body(1, {"a"}, le<int32_t>(2) + QByteArray("xyz"))) << true << QStringList{"a"} << 2 << false;
        // a block cut short after its handle made a model, which is released again
    QTest::newRow("column count beyond the block") << block(body(100000, {"a"}, le<int32_t>(2))) << false << QStringList{} << 0 << true;
    QTest::newRow("no row count") << block(body(1, {"a"}, {})) << false << QStringList{} << 0 << true;
    // The size claims 100 bytes while 17 follow. The block is refused as a whole, so no model
    // exists and no handle is released, unlike the two rows above.
    QTest::newRow("block longer than the payload") << QByteArray(le<uint32_t>(100) + body(0, {}, le<int32_t>(1))) << false << QStringList{} << 0 << false;
    QTest::newRow("empty payload") << QByteArray() << false << QStringList{} << 0 << false;
  }

  void tableBlocks()
  {
    QFETCH(QByteArray, block);
    QFETCH(bool, made);
    QFETCH(QStringList, headers);
    QFETCH(int, rows);
    QFETCH(bool, released);
    MirrorSession session;
    describeList(session);
    QVERIFY(session.start());
    // Replaces the mirror's own answer with the bytes of the data row. The handler refers to
    // block, which is declared before the session and so outlives it.
    session.server.setHandler(Message::Command::GetTableModel,
      [&](const TestServer::Frame& frame) { session.server.reply(frame, [&block](Message& m) { m.writeRaw(block.constData(), block.size()); }); });
    bool answered = false;
    std::optional<Error> error;
    auto model = openTable(session, &error, &answered);
    // a block that cannot be read ends the request with the client's own error
    QVERIFY(answered);
    QCOMPARE(model != nullptr, made);
    QCOMPARE(error ? error->code : 0u, made ? 0u : Error::malformedReplyCode);
    if(made)
    {
      // With no headers both sides are empty strings: the model's invalid variant turns into one,
      // and value(0) of an empty list returns one.
      QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), headers.value(0));
      QCOMPARE(model->columnCount(), headers.size());
      QCOMPARE(model->rowCount(), rows);
    }
    else
    {
      // The release is an event without a reply, so the round trip gives it time to reach the
      // server before the list is compared.
      QVERIFY(session.roundTrip());
      QCOMPARE(session.mirror.releasedTables(), released ? QList<uint32_t>{tableHandle} : QList<uint32_t>{});
      QVERIFY(!session.connection->tableModel(tableHandle));
    }
  }

  void errorReply()
  {
    MirrorSession session;
    describeList(session);
    session.mirror.tableError = true;
    QVERIFY(session.start());
    std::optional<Error> error;
    // A null model could also mean that the list was not found; the error checked next shows that
    // the request was sent and refused.
    QVERIFY(!openTable(session, &error));
    QVERIFY(error);
    QCOMPARE(error->code, 4000013u);
  }

  void regionsAreSentOncePerChange()
  {
    MirrorSession session;
    describeList(session);
    // The server then records the regions without answering them with cells.
    session.mirror.tables[listHandle].answerRegions = false;
    QVERIFY(session.start());
    auto model = openTable(session);

    model->setRegion(0, 1, 0, 2);
    model->setRegion(0, 1, 0, 2);
    model->setRegion(0, 1, 0, 3);
    model->setRegion(1, 1, 0, 3);
    model->setRegion(0, 2147483647, 0, 2147483647);
    // the empty region again asks for nothing
    model->setRegion(1, 0, 1, 0);
    QVERIFY(session.roundTrip());
    // Six calls give five events: the second equals the one before it and is dropped. The empty
    // region, with minima above maxima, is a change as well and is sent once as 1, 0, 1, 0. Bounds
    // are inclusive, columns before rows.
    QCOMPARE(session.mirror.regions(),
      (QList<Region>{{tableHandle, 0, 1, 0, 2}, {tableHandle, 0, 1, 0, 3}, {tableHandle, 1, 1, 0, 3}, {tableHandle, 0, 2147483647, 0, 2147483647}, {tableHandle, 1, 0, 1, 0}}));
    const auto frame = session.server.frames(Message::Command::TableModelSetRegion).value(0);
    // An event, so the client waits for no reply; cells arrive later as events of their own.
    QCOMPARE(frame.type, Message::Type::Event);
    QCOMPARE(frame.payload(), le<uint32_t>(tableHandle) + le<uint32_t>(0) + le<uint32_t>(1) + le<uint32_t>(0) + le<uint32_t>(2));
  }

  void regionAll()
  {
    MirrorSession session;
    describeList(session, QStringLiteral("train_list_table_model"), 10);
    // A third header makes the table three columns wide, so losing one later changes the region.
    session.mirror.tables[listHandle].headers.append(QStringLiteral("train:speed"));
    session.mirror.tables[listHandle].answerRegions = false;
    QVERIFY(session.start());
    auto model = openTable(session);
    ResetCounter resets(*model);

    model->setRegionAll(true);
    QVERIFY(model->regionAll());
    session.mirror.pushRowCount(tableHandle, 12);
    QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 1, 10000);
    QCOMPARE(model->rowCount(), 12);
    // the same count again: no reset, no request
    session.mirror.pushRowCount(tableHandle, 12);
    session.mirror.pushColumnHeaders(tableHandle, {QStringLiteral("Id"), QStringLiteral("Name")});
    QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 2, 10000);
    session.mirror.pushColumnHeaders(tableHandle, {QStringLiteral("Id"), QStringLiteral("Name")});
    session.mirror.pushRowCount(tableHandle, 0);
    QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 3, 10000);
    QVERIFY(session.roundTrip());
    // Five pushes, three resets. The repeated row count and the repeated headers are both covered
    // by this last check, since either could otherwise have been mistaken for the change that
    // followed it.
    QCOMPARE(resets.count(), 3);
    QVERIFY(resets.onlyResets());

    // Follows the size of the table, with the last index being the count less one: 3 columns and
    // 10 rows give 0 to 2 and 0 to 9, then 12 rows end at 11, then two headers end at column 1.
    // Zero rows turn into the empty region 1, 0, 1, 0.
    QCOMPARE(session.mirror.regions(),
      (QList<Region>{{tableHandle, 0, 2, 0, 9}, {tableHandle, 0, 2, 0, 11}, {tableHandle, 0, 1, 0, 11}, {tableHandle, 1, 0, 1, 0}}));

    // switched off, the last region stays and changes ask for nothing
    model->setRegionAll(false);
    session.mirror.pushRowCount(tableHandle, 5);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 5, 10000);
    QVERIFY(session.roundTrip());
    // Still the four regions from above, although the row count went from 0 to 5.
    QCOMPARE(session.mirror.regions().size(), 4);
  }

  void regionAllOnAnEmptyTableSendsNothing_data()
  {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("columns");
    QTest::newRow("no rows") << 0 << true;
    QTest::newRow("negative row count") << -5 << true;
    QTest::newRow("no columns") << 3 << false;
  }

  void regionAllOnAnEmptyTableSendsNothing()
  {
    QFETCH(int, rows);
    QFETCH(bool, columns);
    MirrorSession session;
    describeList(session, QStringLiteral("train_list_table_model"), rows);
    if(!columns)
      session.mirror.tables[listHandle].headers.clear();
    QVERIFY(session.start());
    auto model = openTable(session);
    // a negative count from the server counts as no rows
    QCOMPARE(model->rowCount(), std::max(rows, 0));
    model->setRegionAll(true);
    QVERIFY(session.roundTrip());
    // A new model has asked for nothing yet, so an empty region is no change and is not sent. In
    // regionAll the same empty region is sent, because there it replaces a real one.
    QVERIFY(session.mirror.regions().isEmpty());
  }

  void regionUpdates()
  {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.lang"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(langFile({{"state:free", "free"}}));
    file.close();
    Locale::instance = std::make_unique<Locale>(path.toStdString());

    MirrorSession session;
    describeList(session, QStringLiteral("train_list_table_model"), 20);
    QVERIFY(session.start());
    auto model = openTable(session);
    ResetCounter resets(*model);

    // the server answers the region with the cells that exist
    model->setRegion(0, 1, 0, 2);
    QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 1, 10000);
    // getValue takes column then row, while index takes row then column: getValue(1, 5) and
    // index(5, 1) name the same cell.
    QCOMPARE(model->getValue(0, 2), QStringLiteral("train_3"));
    QCOMPARE(model->getValue(1, 0), QStringLiteral("Train 1"));
    QCOMPARE(model->data(model->index(1, 1)).toString(), QStringLiteral("Train 2"));
    // The row's object id is the text of its first column, so it is known once that cell has
    // arrived.
    QCOMPARE(model->getRowObjectId(1), QStringLiteral("train_2"));

    // a region the client did not ask for is stored too, keys parsed
    session.mirror.pushRegion(tableHandle, 1, 1, 5, 6, {QStringLiteral("is $state:free$"), QStringLiteral("$state:gone$")});
    QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 2, 10000);
    QCOMPARE(model->getValue(1, 5), QStringLiteral("is free"));
    // A key without a record loses its dollar signs and shows as the bare key.
    QCOMPARE(model->getValue(1, 6), QStringLiteral("state:gone"));
    // A region update replaces the cells it covers and leaves the others as they were.
    QCOMPARE(model->getValue(0, 2), QStringLiteral("train_3"));

    // shrinking keeps the texts; growing back shows them again
    session.mirror.pushRowCount(tableHandle, 2);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 2, 10000);
    // Row 5 is outside the two rows left, yet getValue still finds the text: it looks cells up
    // without regard to the current row count.
    QCOMPARE(model->getValue(1, 5), QStringLiteral("is free"));
    session.mirror.pushRowCount(tableHandle, 20);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 20, 10000);
    QCOMPARE(model->data(model->index(5, 1)).toString(), QStringLiteral("is free"));
    QVERIFY(resets.onlyResets());
  }

  void cellsBeyondTheTable()
  {
    MirrorSession session;
    describeList(session, QStringLiteral("train_list_table_model"), 4);
    QVERIFY(session.start());
    auto model = openTable(session);
    ResetCounter resets(*model);

    // cells past the row count, and far out, are kept apart and read back
    session.mirror.pushRegion(tableHandle, 0, 0, 6, 7, {QStringLiteral("past"), QString()});
    session.mirror.pushRegion(tableHandle, 4000, 4000, 4000000000u, 4000000000u, {QStringLiteral("far")});
    session.mirror.pushRegion(tableHandle, 1, 1, 1, 1, {QStringLiteral("inside")});
    QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 3, 10000);
    QCOMPARE(model->getValue(0, 6), QStringLiteral("past"));
    // A cell received with an empty text reads as empty; row 8 below was not sent and reads as a
    // null string.
    QVERIFY(model->getValue(0, 7).isEmpty());
    QVERIFY(model->getValue(0, 8).isNull());
    // As an int, row 4000000000 becomes -294967296. The cell has to be found all the same, so a
    // negative row cannot simply be turned away.
    QCOMPARE(model->getValue(4000, static_cast<int>(4000000000u)), QStringLiteral("far"));
    QCOMPARE(model->getValue(1, 1), QStringLiteral("inside"));
    QVERIFY(model->getValue(0, 1).isNull());
    QVERIFY(model->getValue(-1, 1).isNull());

    // once the table has grown, a new text replaces the one kept apart
    session.mirror.pushRowCount(tableHandle, 10);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 10, 10000);
    QCOMPARE(model->getValue(0, 6), QStringLiteral("past"));
    session.mirror.pushRegion(tableHandle, 0, 0, 6, 6, {QStringLiteral("now")});
    // Waits on the text, not on the row count: the table already has ten rows, and the old text
    // "past" stays visible until the new region is handled.
    QTRY_COMPARE_WITH_TIMEOUT(model->getValue(0, 6), QStringLiteral("now"), 10000);
    QCOMPARE(model->data(model->index(6, 0)).toString(), QStringLiteral("now"));
    QVERIFY(resets.onlyResets());
  }

  void textsOfAnyLength_data()
  {
    // Lengths are counted in UTF-16 units and lie on both sides of the step from fifteen to
    // sixteen. Since the test swaps the two texts, a row with one short and one long text covers
    // replacement in both directions.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("empty and long") << QStringLiteral("") << QString(200, u'x');
    QTest::newRow("fifteen and sixteen units") << QString(15, u'a') << QString(16, u'b');
    QTest::newRow("two long") << QString(16, u'b') << QString(40, u'y');
    // fourteen units and a character outside the basic plane make sixteen
    QTest::newRow("surrogate pair at the end") << QString(14, u'c') + QString::fromUcs4(U"\U0001F682") << QStringLiteral("Ä");
    QTest::newRow("two short") << QStringLiteral("Free") << QStringLiteral("Occupied");
  }

  void textsOfAnyLength()
  {
    QFETCH(QString, first);
    QFETCH(QString, second);
    MirrorSession session;
    describeList(session);
    QVERIFY(session.start());
    auto model = openTable(session);
    ResetCounter resets(*model);
    // two cells, then each overwritten with the other's text
    session.mirror.pushRegion(tableHandle, 0, 1, 1, 1, {first, second});
    QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 1, 10000);
    QCOMPARE(model->getValue(0, 1), first);
    QCOMPARE(model->data(model->index(1, 1)).toString(), second);
    // Each cell already holds a text, so this checks replacement: in the first row an empty text
    // gives way to 200 units and the 200 units to an empty text.
    session.mirror.pushRegion(tableHandle, 0, 1, 1, 1, {second, first});
    QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 2, 10000);
    QCOMPARE(model->data(model->index(1, 0)).toString(), second);
    QCOMPARE(model->getValue(1, 1), first);
    QCOMPARE(model->getValue(1, 1).size(), first.size());
    // The neighbouring row was not sent, so writing and overwriting row 1 must leave it null.
    QVERIFY(model->getValue(0, 0).isNull());
  }

  void cellsKeptWhileTheTableGrows_data()
  {
    // cells in the order they arrive as (column, row); (-1, n) is a new row count
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<QPoint>>("cells");
    QTest::newRow("rows far apart") << 3000 << QList<QPoint>{{0, 0}, {1, 2000}, {0, 2999}, {1, 1}};
    // The model has two columns, yet cells arrive for columns 7 and 3. They have to be kept
    // without moving or losing the texts that came before.
    QTest::newRow("wider after rows arrived") << 100 << QList<QPoint>{{0, 0}, {0, 50}, {1, 99}, {7, 1}, {3, 99}, {0, 51}};
    QTest::newRow("more rows after cells arrived") << 10 << QList<QPoint>{{0, 0}, {1, 9}, {-1, 11}, {1, 10}, {-1, 5000}, {0, 4999}, {5, 3}};
    // a million rows a thousand columns wide are more than the cells kept in
    // the array: the rest is kept apart
    QTest::newRow("beyond the stored cells") << 1000000 << QList<QPoint>{{1000, 0}, {1000, 999999}, {2, 500000}, {0, 1}, {1023, 4000}};
  }

  void cellsKeptWhileTheTableGrows()
  {
    QFETCH(int, rows);
    QFETCH(QList<QPoint>, cells);
    MirrorSession session;
    describeList(session, QStringLiteral("train_list_table_model"), rows);
    QVERIFY(session.start());
    auto model = openTable(session);
    ResetCounter resets(*model);
    // long and short texts in turn
    auto text = [](const QPoint& cell) { return (cell.x() + cell.y()) % 2 ? QStringLiteral("%1.%2").arg(cell.x()).arg(cell.y()) : QStringLiteral("column %1 of row %2").arg(cell.x()).arg(cell.y()); };
    // Texts alternate with the sum of column and row: (1, 2000) gives the short "1.2000", (0, 0)
    // the longer "column 0 of row 0".
    for(const QPoint& cell : cells)
    {
      if(cell.x() < 0)
        session.mirror.pushRowCount(tableHandle, cell.y());
      else
        session.mirror.pushRegion(tableHandle, cell.x(), cell.x(), cell.y(), cell.y(), {text(cell)});
    }
    // Each push is expected to cause exactly one reset, so a new data row must give row counts
    // that differ from the current one, as 10, 11 and 5000 do; an equal count causes no reset and
    // this would time out.
    QTRY_COMPARE_WITH_TIMEOUT(resets.count(), cells.size(), 10000);
    // Read back after the last push, so that a text lost or moved when later cells arrived is
    // noticed.
    for(const QPoint& cell : cells)
      if(cell.x() >= 0)
        QCOMPARE(model->getValue(cell.x(), cell.y()), text(cell));
    // No data row sends column 1 of row 0, so it must still show as empty.
    QCOMPARE(model->data(model->index(0, 1)).toString(), QString());
    QVERIFY(resets.onlyResets());
  }

  void regionUpdatesAreBounded_data()
  {
    // bounds: column min, column max, row min, row max
    QTest::addColumn<QList<uint32_t>>("bounds");
    QTest::addColumn<QStringList>("texts");
    // True when the texts are enough for the region, which includes a region without cells; stored
    // is then the number of covered cells expected to hold their text.
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("stored");
    const uint32_t max = 4294967295u;
    QTest::newRow("every cell") << QList<uint32_t>{0, 1, 0, 1} << QStringList{"a", "b", "c", "d"} << true << 4;
    QTest::newRow("rows reversed") << QList<uint32_t>{0, 1, 5, 4} << QStringList{} << true << 0;
    // The rows span the full 32-bit range but the columns are reversed, so there is no cell to
    // store and the update has to end without needing any text.
    QTest::newRow("columns reversed, every row") << QList<uint32_t>{3, 2, 0, max} << QStringList{} << true << 0;
    // Two cells at the very end of the range, where a 32-bit counter stepping past the maximum
    // would wrap to 0.
    QTest::newRow("largest maxima") << QList<uint32_t>{max - 1, max, max, max} << QStringList{"a", "b"} << true << 2;
    // texts that end before the region: a cut-off frame changes nothing
    QTest::newRow("texts run out") << QList<uint32_t>{0, 1, 0, 1} << QStringList{"a", "b", "c"} << false << 0;
    QTest::newRow("no text") << QList<uint32_t>{0, 0, 0, 0} << QStringList{} << false << 0;
    QTest::newRow("one text for every row") << QList<uint32_t>{0, 0, 0, max} << QStringList{"a"} << false << 0;
    QTest::newRow("whole range, two texts") << QList<uint32_t>{0, max, 0, max} << QStringList{"a", "b"} << false << 0;
    QTest::newRow("every column of a row, one text short") << QList<uint32_t>{0, max, 1, 1} << QStringList{"a"} << false << 0;
  }

  void regionUpdatesAreBounded()
  {
    QFETCH(QList<uint32_t>, bounds);
    QFETCH(QStringList, texts);
    QFETCH(bool, whole);
    QFETCH(int, stored);
    MirrorSession session;
    describeList(session);
    QVERIFY(session.start());
    auto model = openTable(session);
    model->setRegionAll(true);
    // Waits for the last cell of the table, so that the values recorded before the push are real
    // texts and a partly applied update would show as a difference.
    QTRY_COMPARE_WITH_TIMEOUT(model->getValue(1, 2), QStringLiteral("Train 3"), 10000);
    QVERIFY(session.roundTrip());

    // the cells the frame covers (its first two rows and columns) and those of the table
    QList<std::pair<uint32_t, uint32_t>> cells;
    // Counts in 64 bits: in 32 bits 4294967295 + 2 would be 1, and the loop would stop before its
    // first row. The limit of two rows and two columns keeps regions over the whole range
    // readable.
    for(uint64_t row = bounds[2]; row <= bounds[3] && row < uint64_t(bounds[2]) + 2; ++row)
      for(uint64_t column = bounds[0]; column <= bounds[1] && column < uint64_t(bounds[0]) + 2; ++column)
        cells.append({static_cast<uint32_t>(column), static_cast<uint32_t>(row)});
    // Adds the table's own six cells last; the count at the end leaves them out again by stopping
    // six short.
    for(uint32_t row = 0; row < 3; ++row)
      for(uint32_t column = 0; column < 2; ++column)
        cells.append({column, row});
    auto values = [&]()
    {
      QStringList result;
      for(const auto& [column, row] : cells)
        result.append(model->getValue(static_cast<int>(column), static_cast<int>(row)));
      return result;
    };
    const QStringList before = values();

    ResetCounter resets(*model);
    QSignalSpy aboutToReset(model.get(), &QAbstractItemModel::modelAboutToBeReset);
    session.mirror.pushRegion(tableHandle, bounds[0], bounds[1], bounds[2], bounds[3], texts);
    QVERIFY(session.roundTrip());
    // any reset begun is ended
    QCOMPARE(aboutToReset.count(), resets.count());
    QVERIFY(resets.onlyResets());
    if(!whole)
    {
      QCOMPARE(resets.count(), 0);
      // For "texts run out" this means that not even "a" was written to the first cell, although
      // three of the four texts were there.
      QCOMPARE(values(), before);
      // the next whole frame is stored as ever
      session.mirror.pushRegion(tableHandle, 0, 1, 1, 1, {QStringLiteral("after"), QStringLiteral("cut")});
      QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 1, 10000);
      QCOMPARE(model->getValue(0, 1), QStringLiteral("after"));
      QCOMPARE(model->getValue(1, 1), QStringLiteral("cut"));
      QCOMPARE(model->getValue(0, 0), QStringLiteral("train_1"));
      return;
    }
    // A region without cells still causes its one reset when the frame is whole.
    QCOMPARE(resets.count(), 1);
    int found = 0;
    // Relies on the texts arriving row by row, columns first within a row, which is also the order
    // of this list. Reversed bounds add no cells, so the loop does not run and found stays 0.
    for(qsizetype i = 0; i < cells.size() - 6; ++i)
      if(model->getValue(static_cast<int>(cells[i].first), static_cast<int>(cells[i].second)) == texts.value(i))
        ++found;
    QCOMPARE(found, stored);
  }

  void rowObjectIdOfTheWorldList_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("id");
    // For the world list the id comes from column 1, "Train 3", for other classes from column 0,
    // "train_3". The class id is compared with regard to case, so the second row counts as another
    // class.
    QTest::newRow("world list") << "world_list_table_model" << "Train 3";
    QTest::newRow("other case") << "World_List_Table_Model" << "train_3";
    QTest::newRow("train list") << "train_list_table_model" << "train_3";
  }

  void rowObjectIdOfTheWorldList()
  {
    QFETCH(QString, classId);
    QFETCH(QString, id);
    MirrorSession session;
    describeList(session, classId);
    QVERIFY(session.start());
    auto model = openTable(session);
    model->setRegionAll(true);
    QTRY_COMPARE_WITH_TIMEOUT(model->getRowObjectId(2), id, 10000);
  }

  void headerData()
  {
    MirrorSession session;
    describeList(session);
    QVERIFY(session.start());
    auto model = openTable(session);
    // views ask only below columnCount; other sections have no header
    QVERIFY(!model->headerData(2, Qt::Horizontal).isValid());
    QVERIFY(!model->headerData(-1, Qt::Horizontal).isValid());
    QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QCOMPARE(model->headerData(9, Qt::Vertical).toString(), QStringLiteral("10"));
    // The label is the section plus one, which no longer fits an int here, so the sum has to be
    // made in a wider type.
    QCOMPARE(model->headerData(2147483647, Qt::Vertical).toString(), QStringLiteral("2147483648"));

    // headers of the event are texts, not translated; count 0 clears them
    ResetCounter resets(*model);
    session.mirror.pushColumnHeaders(tableHandle, {QStringLiteral("train:id"), QStringLiteral("Näme")});
    QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 1, 10000);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Näme"));
    session.mirror.pushColumnHeaders(tableHandle, {});
    QTRY_COMPARE_WITH_TIMEOUT(model->columnCount(), 0, 10000);
    QCOMPARE(resets.count(), 2);
  }

  void releasedOnDestruction()
  {
    MirrorSession session;
    describeList(session);
    QVERIFY(session.start());
    auto model = openTable(session);
    // Becomes null when the model is destroyed, which shows that resetting the one shared pointer
    // held here is enough: nothing else keeps the model alive.
    QPointer<TableModel> watch(model.get());
    model.reset();
    QVERIFY(watch.isNull());
    // The client forgets the model at once, while the release has to travel to the server, hence
    // the waiting check that follows.
    QVERIFY(!session.connection->tableModel(tableHandle));
    QTRY_COMPARE_WITH_TIMEOUT(session.mirror.releasedTables(), QList<uint32_t>{tableHandle}, 10000);
    const auto frame = session.server.frames(Message::Command::ReleaseTableModel).value(0);
    QCOMPARE(frame.type, Message::Type::Event);
    QCOMPARE(frame.payload(), le<uint32_t>(tableHandle));
    // events for the handle find no model
    session.mirror.pushRowCount(tableHandle, 7);
    session.mirror.pushRegion(tableHandle, 0, 0, 0, 0, {QStringLiteral("x")});
    QVERIFY(session.roundTrip());
  }

  void releaseForgetsTheHandle()
  {
    MirrorSession session;
    describeList(session);
    QVERIFY(session.start());
    auto model = openTable(session);
    ResetCounter resets(*model);
    // Releases the table while the model lives on. It drops to handle 0 and keeps its three rows,
    // and a later push for the old handle no longer finds it.
    session.connection->releaseTableModel(model.get());
    QCOMPARE(model->handle(), 0u);
    QVERIFY(!session.connection->tableModel(tableHandle));
    session.mirror.pushRowCount(tableHandle, 7);
    QVERIFY(session.roundTrip());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(model->rowCount(), 3);
  }

  void aNewerModelOfTheHandleStaysRegistered()
  {
    // a model destroyed after another one took its handle leaves that one registered
    MirrorSession session;
    describeList(session);
    QVERIFY(session.start());
    auto first = openTable(session);
    auto second = openTable(session);
    QVERIFY(first && second && first != second);
    // Both models carry handle 500 and the connection keeps one for each handle, so opening the
    // table again replaces the first.
    QCOMPARE(session.connection->tableModel(tableHandle), second.get());
    first.reset();
    QCOMPARE(session.connection->tableModel(tableHandle), second.get());
    // Shows that the entry still works for events and not just for the lookup.
    session.mirror.pushRowCount(tableHandle, 8);
    QTRY_COMPARE_WITH_TIMEOUT(second->rowCount(), 8, 10000);
  }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc source has to be
// included after it; otherwise its meta-object would be undefined when linking.
QTEST_MAIN(TableModelTest)
#include "tst_tablemodel.moc"
