// Frame time of the board canvas repainting a whole board of 10,000 tiles that the
// test double serves, at the default zoom, offscreen: every tile's state read
// from its mirrored object and painted through the tile picture cache. The
// baseline fills the same tile rectangles with plain rectangles in the same run.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "framestats.hpp"
#include "board/blockhighlight.hpp"
#include "board/boardareawidget.hpp"
#include "board/boardcolorscheme.hpp"
#include "foundation/boardsettings.hpp"
#include "mirrorserver.hpp"

namespace
{
constexpr int boardWidth = 100;
constexpr int tileCount = 10000;
constexpr int warmUpFrames = 3;
constexpr int frames = 60;
constexpr uint32_t boardHandle = 20;

using Item = ItemDescription;

// Packs one tile's record into 32 bits: object flag in bit 0, rotation from bit 1, id from bit 4,
// width less one from bit 16 and state from bit 24. Nothing is masked, so a rotation above 7 would
// run into the id, and width must be at least 1. A block with id 16, rotation 2, width 3, state 1
// and an object gives 0x01020105.
uint32_t tileData(uint16_t id, uint8_t rotate, uint8_t width, uint8_t state, bool object)
{
  return (object ? 1u : 0u) | (uint32_t{rotate} << 1) | (uint32_t{id} << 4) | (uint32_t(width - 1) << 16) | (uint32_t{state} << 24);
}

// A plausible layout mix: mostly plain track, with turnouts, signals, sensors,
// blocks carrying names and a few control tiles and labels, each with its object.
void makeBoard(MirrorSession& session)
{
  // The fixed seed gives the same board on every run, which keeps frame times comparable. Every
  // draw comes from this one sequence, so adding or moving a pick changes all the tiles after it.
  std::mt19937 random(20240611);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Repeats act as weights: id 1 fills 3 of the 13 places.
  const uint16_t plain[] = {1, 1, 1, 2, 3, 4, 5, 21, 23, 14, 24, 25, 28};
  const uint16_t turnouts[] = {6, 7, 8, 9, 10, 11, 17, 18, 19, 20};
  const uint16_t controls[] = {26, 27, 29, 30, 31, 32};

  session.world.add(ObjectDescription(boardHandle, QStringLiteral("board"),
    {
      Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("board")),
      Item::property(QStringLiteral("left"), ValueType::Integer, 0),
      Item::property(QStringLiteral("top"), ValueType::Integer, 0),
      Item::property(QStringLiteral("right"), ValueType::Integer, boardWidth - 1),
      Item::property(QStringLiteral("bottom"), ValueType::Integer, 0),
    }));
  auto& tiles = session.mirror.tiles[boardHandle];
  uint32_t handle = 1000;
  // Adds an object to the served world and returns its handle for the tile record. Handles are
  // raised before use, so the first is 1001, well clear of the board's own 20.
  const auto object = [&](const char* classId, std::initializer_list<ItemDescription> items)
  {
    ObjectDescription description(++handle, QString::fromLatin1(classId), {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("tile_%1").arg(handle))});
    for(const auto& item : items)
      description.add(item);
    session.world.add(description);
    return handle;
  };

  int16_t rows = 0;
  for(int16_t y = 0; tiles.size() < tileCount; ++y, ++rows)
  {
    int16_t x = 0;
    // Both loops test the tile count, so the last row may end short of the full width.
    while(x < boardWidth && tiles.size() < tileCount)
    {
      const auto rotate = static_cast<uint8_t>(pick(8));
      const int roll = pick(100);
      uint8_t width = 1;
      uint16_t id = 1;
      uint32_t objectHandle = 0;
      // One tile in ten draws a state from 1 to 3. It reaches the record only for tiles without an
      // object.
      uint8_t state = pick(10) == 0 ? static_cast<uint8_t>(1 + pick(3)) : 0;
      if(roll < 55)
        id = plain[pick(std::size(plain))];
      else if(roll < 75)
      {
        id = turnouts[pick(std::size(turnouts))];
        objectHandle = object("board_tile.rail.turnout", {Item::enumProperty(QStringLiteral("position"), QStringLiteral("turnout_position"), pick(8))});
      }
      else if(roll < 83)
      {
        id = pick(2) ? 12 : 13;
        objectHandle = object("board_tile.rail.signal", {Item::enumProperty(QStringLiteral("aspect"), QStringLiteral("signal_aspect"), pick(4))});
      }
      else if(roll < 88)
      {
        id = 15;
        objectHandle = object("board_tile.rail.sensor", {Item::enumProperty(QStringLiteral("state"), QStringLiteral("sensor_state"), pick(5))});
      }
      else if(roll < 95 && x + 3 <= boardWidth)
      {
        id = 16;
        width = 3;
        // Replaces the state drawn above, so a block's record carries 0 to 3 with equal chance.
        state = static_cast<uint8_t>(pick(4));
        ItemDescription sensors = Item::vectorProperty(QStringLiteral("sensor_states"), ValueType::Enum, {qint64(pick(5)), qint64(pick(5))});
        sensors.enumOrSetName = QStringLiteral("sensor_state");
        objectHandle = object("board_tile.rail.block",
          {Item::property(QStringLiteral("name"), ValueType::String, QStringLiteral("B%1").arg(tiles.size())),
           Item::enumProperty(QStringLiteral("state"), QStringLiteral("block_state"), pick(4)), sensors,
           Item::objectVectorProperty(QStringLiteral("trains"), {})});
      }
      else
      {
        id = controls[pick(std::size(controls))];
        const QString text = pick(2) ? QStringLiteral("L%1").arg(pick(10)) : QString();
        objectHandle = object("board_tile.misc",
          {Item::property(QStringLiteral("text"), ValueType::String, text), Item::enumProperty(QStringLiteral("color"), QStringLiteral("color"), pick(17)),
           Item::property(QStringLiteral("value"), ValueType::Boolean, pick(2) == 1), Item::property(QStringLiteral("enabled"), ValueType::Boolean, pick(2) == 1),
           Item::enumProperty(QStringLiteral("state"), QStringLiteral("state"), 1 + pick(2))});
      }
      // Blocks ignore the drawn rotation and all use 2.
      const uint8_t tileRotate = id == 16 ? 2 : rotate;
      // Blocks keep their state in the record, other tiles with an object get 0 there, and plain
      // track keeps what it drew.
      tiles.append({x, y, tileData(id, tileRotate, width, id == 16 ? state : (objectHandle ? 0 : state), objectHandle != 0), objectHandle});
      x = static_cast<int16_t>(x + width);
    }
  }
  // The row count is known only now. Tiles one cell wide would fill 100 rows and give 99; each
  // three-cell block pushes the bottom further down.
  session.world.object(boardHandle)->item(QStringLiteral("bottom"))->value = rows - 1;
}

}

int main(int argc, char** argv)
{
  // Must run before the application object is built, since that is when Qt picks its platform
  // plugin. A value already set in the environment wins.
  if(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  BoardSettings::instance().colorScheme.setValue(BoardSettings::ColorScheme::Dark);
  // The baseline draws no grid lines, so the canvas is set to draw none either.
  BoardSettings::instance().gridOperateMode.setValue(BoardAreaGrid::None);

  MirrorSession session;
  makeBoard(session);
  if(!session.start())
  {
    std::fprintf(stderr, "no session\n");
    return 1;
  }
  auto board = session.fetch<Board>(QStringLiteral("board"));
  if(!board)
  {
    std::fprintf(stderr, "no board\n");
    return 1;
  }
  board->getTileData();
  // The tiles arrive through the event loop. Asking for a non-empty result as well keeps a request
  // that ended without tiles from counting as success.
  if(!waitUntil([&] { return board->tileDataRequestId() == -1 && !board->tileData().empty(); }, 60000))
  {
    std::fprintf(stderr, "no tiles\n");
    return 1;
  }

  // Declared before the canvas, which holds a pointer to it, so it is destroyed after the canvas.
  BlockHighlight highlight;
  BoardAreaWidget canvas(board, &highlight, nullptr);
  canvas.resize(canvas.minimumSize());
  const BoardColorScheme& scheme = BoardColorScheme::dark;
  QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);

  const int g = canvas.gridSize();
  // Runs before the canvas is first rendered and uses only plain fills, so the first canvas frame
  // below still starts with a cold picture cache.
  const auto baseline = bench::measureFrames(warmUpFrames, frames, [&] {
    QPainter painter(&image);
    painter.fillRect(image.rect(), scheme.background);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each rectangle is one pixel larger than its cells, so neighbours overlap by a pixel: a block
    // at x 4 reaches the first pixel column of the tile at x 7. Odd and even ids take different
    // colours.
    for(const auto& [location, data] : board->tileData())
      painter.fillRect(QRectF(location.x * g, location.y * g, data.width() * g + 1, data.height() * g + 1),
                       static_cast<uint16_t>(data.id()) % 2 ? scheme.track : scheme.blockFree);
  });

  // the first frame fills the picture cache
  const auto coldStart = std::chrono::steady_clock::now();
  canvas.render(&image);
  const std::chrono::duration<double, std::milli> cold = std::chrono::steady_clock::now() - coldStart;
  // The cold frame was timed on its own above and is not among these samples.
  const auto painted = bench::measureFrames(warmUpFrames, frames, [&] { canvas.render(&image); });

  std::printf("canvas_tiles: %d tiles\n", static_cast<int>(board->tileData().size()));
  std::printf("canvas_tile_objects: %d objects\n", static_cast<int>(board->tileObjects().size()));
  std::printf("frames_measured: %d frames\n", frames);
  bench::reportFrames("canvas_baseline_rects", baseline);
  std::printf("canvas_first_frame: %.2f ms\n", cold.count());
  const int over = bench::reportFrames("canvas", painted);
  // Compares the 95th percentiles: 12 ms against a baseline of 8 ms gives 1.5, which still meets
  // the goal.
  const double ratio = bench::percentile(painted, 0.95) / bench::percentile(baseline, 0.95);
  std::printf("canvas_vs_baseline_p95: %.2f x\n", ratio);
  // A missed goal is only printed. The exit code is 1 only when the session, board or tiles fail
  // to arrive.
  std::printf("canvas_goal_p95_16ms: %s\n", bench::percentile(painted, 0.95) <= 16.0 ? "met" : "missed");
  std::printf("canvas_goal_ratio_1_5: %s\n", ratio <= 1.5 ? "met" : "missed");
  std::printf("canvas_goal_no_frame_over_16ms: %s\n", over == 0 ? "met" : "missed");
  // The canvas painted last into the shared image, so the saved picture shows the board and not
  // the baseline.
  if(qEnvironmentVariableIsSet("MORV_BENCH_IMAGE"))
    image.save(qEnvironmentVariable("MORV_BENCH_IMAGE"));
  return 0;
}
