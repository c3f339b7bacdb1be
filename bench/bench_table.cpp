// Server tables: a 100,000-row, 6-column TableModel scrolled from top to
// bottom as a table view does, 50 rows at a time: the model asks for the
// region, the server's TableModelUpdateRegion frame is handed to the
// Connection's frame path (no socket), and the view reads every cell it
// shows through data(). Measures the time per region update applied and per
// data() call; a last pass reads cells spread over the whole table, which by
// then holds every cell received.
//
// Beside it, in the same run: a baseline that copies the same frames and
// steps over their texts, and one that reads the same cells from a flat
// array of texts through a QVariant, in order and in the same spread, with
// the ratios of the model to it.

#include <QCoreApplication>
#include <memory>
#include <vector>

#include "benchsupport.hpp"
#include "mirror/object.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/connection.hpp"

namespace
{
constexpr uint32_t rowCount = 100000;
constexpr uint32_t columnCount = 6;
constexpr uint32_t rowsPerUpdate = 50;
constexpr uint32_t listHandle = 10;
constexpr uint32_t tableHandle = 500;
constexpr int rounds = 3;
constexpr double goalSpreadNs = 100.0;

QString cellText(uint32_t column, uint32_t row)
{
  switch(column)
  {
    case 0:
      return QStringLiteral("sensor_%1").arg(row);
    case 1:
      return QStringLiteral("Sensor %1").arg(row);
    case 2:
      return QString::number(row % 2048 + 1);
    case 3:
      return row % 3 ? QStringLiteral("Free") : QStringLiteral("Occupied");
    case 4:
      return QStringLiteral("loconet_%1").arg(row % 4 + 1);
    default:
      return QStringLiteral("%1 ms").arg(row % 500);
  }
}

//! The TableModelUpdateRegion the server sends for rows first..first+49.
QByteArray regionFrame(uint32_t first)
{
  Message message(Message::Command::TableModelUpdateRegion, Message::Type::Event, 0);
  message.write<uint32_t>(tableHandle);
  message.write<uint32_t>(0);
  message.write<uint32_t>(columnCount - 1);
  message.write<uint32_t>(first);
  message.write<uint32_t>(first + rowsPerUpdate - 1);
  for(uint32_t row = first; row < first + rowsPerUpdate; ++row)
    for(uint32_t column = 0; column < columnCount; ++column)
      message.write(cellText(column, row).toUtf8());
  return message.toByteArray();
}

std::shared_ptr<TableModel> openTable(Connection& connection, const ObjectPtr& list)
{
  std::shared_ptr<TableModel> model;
  // the request goes nowhere, the socket is closed; its reply comes below
  const int requestId = connection.getTableModel(list, [&model](const std::shared_ptr<TableModel>& m, std::optional<const Error>) { model = m; });
  Message reply(Message::Command::GetTableModel, Message::Type::Response, static_cast<uint16_t>(requestId));
  reply.beginBlock();
  reply.write<uint32_t>(tableHandle);
  reply.write(QByteArray("table_model"));
  reply.write<int32_t>(columnCount);
  for(const char* header : {"id", "name", "address", "state", "interface", "delay"})
    reply.write(QByteArray(header));
  reply.write<int32_t>(rowCount);
  reply.endBlock();
  connection.processMessage(Message::fromFrame(reply.toByteArray()));
  return model;
}

//! The row of the i-th spread read: a step of 7919 rows, prime to the row count.
uint32_t spreadRow(uint32_t i)
{
  return (i * 7919u) % rowCount;
}

//! Reads cells spread over the whole table as a view does, through data().
//! Kept out of line, so that a profile can collect this pass alone.
[[gnu::noinline]] uint64_t readSpread(const QAbstractItemModel& model)
{
  uint64_t characters = 0;
  for(uint32_t i = 0; i < rowCount; ++i)
    characters += static_cast<uint64_t>(model.data(model.index(static_cast<int>(spreadRow(i)), static_cast<int>(i % columnCount))).toString().size());
  return characters;
}

struct Round
{
  double updateSeconds = 0;
  double readSeconds = 0;
  double spreadSeconds = 0;
  uint64_t reads = 0;
  uint64_t resets = 0;
  bool complete = false;
};

Round scroll(const std::vector<QByteArray>& frames)
{
  Round round;
  auto connection = std::make_shared<Connection>();
  {
    Message block(Message::Command::GetObject, Message::Type::Response, 0);
    writeObjectBlock(block, ObjectDescription(listHandle, QStringLiteral("list.sensor")));
    ObjectPtr list = connection->readObject(*Message::fromFrame(block.toByteArray()));
    std::shared_ptr<TableModel> model = openTable(*connection, list);
    if(!model)
      return round;
    QObject::connect(model.get(), &QAbstractItemModel::modelReset, [&round]() { ++round.resets; });

    uint64_t characters = 0;
    for(uint32_t update = 0; update < frames.size(); ++update)
    {
      const uint32_t first = update * rowsPerUpdate;
      // the view asks for what it shows plus one row; the server answers
      bench::Stopwatch applied;
      model->setRegion(0, columnCount - 1, first, first + rowsPerUpdate);
      connection->processMessage(Message::fromFrame(frames[update]));
      round.updateSeconds += applied.seconds();

      bench::Stopwatch read;
      for(uint32_t row = first; row < first + rowsPerUpdate; ++row)
        for(uint32_t column = 0; column < columnCount; ++column)
          characters += static_cast<uint64_t>(model->data(model->index(static_cast<int>(row), static_cast<int>(column))).toString().size());
      round.readSeconds += read.seconds();
      round.reads += rowsPerUpdate * columnCount;
    }

    // every cell is stored now: reads jump about the whole table
    bench::Stopwatch jumps;
    const uint64_t spread = readSpread(*model);
    round.spreadSeconds = jumps.seconds();

    round.complete = round.resets == frames.size() && model->getValue(1, rowCount - 1) == cellText(1, rowCount - 1) && characters > 0 && spread > 0;
    model.reset();
    connection->socketDisconnected();
  }
  return round;
}

//! Copies each frame and steps over its texts.
double walkFrames(const std::vector<QByteArray>& frames, uint64_t& bytes)
{
  bench::Stopwatch clock;
  for(const auto& frame : frames)
  {
    auto message = Message::fromFrame(frame);
    for(int i = 0; i < 5; ++i)
      (void)message->read<uint32_t>();
    while(!message->atBlockEnd())
      bytes += static_cast<uint64_t>(message->read<QByteArrayView>().size());
  }
  return clock.seconds();
}

//! Reads the cells of the scroll from a flat array of texts, as data() returns them.
double readFlat(const std::vector<QString>& cells, uint64_t& characters)
{
  bench::Stopwatch clock;
  for(uint32_t row = 0; row < rowCount; ++row)
    for(uint32_t column = 0; column < columnCount; ++column)
      characters += static_cast<uint64_t>(QVariant(cells[row * columnCount + column]).toString().size());
  return clock.seconds();
}

//! Reads the cells of the spread pass from the flat array, right after the
//! pass in order, as the model's spread pass follows its scroll.
[[gnu::noinline]] double readFlatSpread(const std::vector<QString>& cells, uint64_t& characters)
{
  bench::Stopwatch clock;
  for(uint32_t i = 0; i < rowCount; ++i)
    characters += static_cast<uint64_t>(QVariant(cells[spreadRow(i) * columnCount + i % columnCount]).toString().size());
  return clock.seconds();
}
}

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);

  std::vector<QByteArray> frames;
  for(uint32_t first = 0; first < rowCount; first += rowsPerUpdate)
    frames.push_back(regionFrame(first));
  std::vector<QString> cells;
  cells.reserve(rowCount * columnCount);
  for(uint32_t row = 0; row < rowCount; ++row)
    for(uint32_t column = 0; column < columnCount; ++column)
      cells.push_back(cellText(column, row));

  std::vector<double> update;
  std::vector<double> read;
  std::vector<double> spread;
  std::vector<double> walk;
  std::vector<double> flat;
  std::vector<double> flatSpread;
  uint64_t sink = 0;
  bool complete = true;
  Round last;
  for(int i = 0; i < rounds && complete; ++i)
  {
    walk.push_back(walkFrames(frames, sink));
    flat.push_back(readFlat(cells, sink));
    flatSpread.push_back(readFlatSpread(cells, sink));
    last = scroll(frames);
    complete = last.complete;
    update.push_back(last.updateSeconds);
    read.push_back(last.readSeconds);
    spread.push_back(last.spreadSeconds);
  }
  if(!complete)
  {
    std::fprintf(stderr, "table: %llu of %zu updates reset the model, or a cell is missing\n", static_cast<unsigned long long>(last.resets), frames.size());
    return 1;
  }

  const double updates = static_cast<double>(frames.size());
  const double reads = static_cast<double>(last.reads);
  bench::figure("table.rows", rowCount, "rows");
  bench::figure("table.columns", columnCount, "columns");
  bench::figure("table.rows_per_update", rowsPerUpdate, "rows");
  bench::figure("table.updates", updates, "updates");
  bench::figure("table.baseline_copy_walk.us_per_update", bench::best(walk) * 1e6 / updates, "us");
  bench::figure("table.update_applied.us_per_update", bench::best(update) * 1e6 / updates, "us");
  bench::figure("table.update_applied.ns_per_cell", bench::best(update) * 1e9 / (updates * rowsPerUpdate * columnCount), "ns");
  const double flatNs = bench::best(flat) * 1e9 / (rowCount * columnCount);
  const double flatSpreadNs = bench::best(flatSpread) * 1e9 / rowCount;
  const double readNs = bench::best(read) * 1e9 / reads;
  const double spreadNs = bench::best(spread) * 1e9 / rowCount;
  bench::figure("table.baseline_flat_array.ns_per_read", flatNs, "ns");
  bench::figure("table.data_scrolling.ns_per_call", readNs, "ns");
  bench::figure("table.data_scrolling.ratio_to_flat_array", readNs / flatNs, "x");
  bench::figure("table.baseline_flat_array_spread.ns_per_read", flatSpreadNs, "ns");
  bench::figure("table.data_full_table_spread.ns_per_call", spreadNs, "ns");
  bench::figure("table.data_full_table_spread.ratio_to_flat_array", spreadNs / flatSpreadNs, "x");
  bench::figure("table.goal.spread_ns_per_call", goalSpreadNs, "ns");
  bench::verdict("table.goal", spreadNs <= goalSpreadNs);
  if(sink == 42)
    std::puts("");
  return 0;
}
