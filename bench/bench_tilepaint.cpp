// Frame time of painting a whole 100 x 100 board of mixed tiles, as the board
// canvas does at its default zoom, into an offscreen image. The baseline fills
// the same tile rectangles with plain rectangles in the same run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "framestats.hpp"
#include "board/blocktiletext.hpp"
#include "board/tileimagecache.hpp"
#include "board/tilerenderer.hpp"

namespace
{
constexpr int boardSize = 100;
constexpr int cellSize = 24;  // the canvas' grid size at zoom level 0
constexpr int warmUpFrames = 3;
constexpr int frames = 60;

// Position and size count board cells, not pixels; tileRect() turns them into pixels.
struct BoardTile
{
  int x;
  int y;
  int width;
  int height;
  TileId id;
  TileRotate rotate;
  TilePaintState state;
};

// A plausible layout mix: mostly plain track, with turnouts, signals, sensors,
// blocks carrying trains and a few control tiles and labels.
std::vector<BoardTile> makeBoard()
{
  // The fixed seed and the plain modulo in pick() give the same board on each run, so figures from
  // different runs compare. Each branch below draws a different number of values, so adding or
  // removing one pick() changes the tiles after it.
  std::mt19937 random(20240611);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // RailStraight is listed three times to weight it: 3 of the 13 entries.
  const TileId plain[] = {TileId::RailStraight, TileId::RailStraight, TileId::RailStraight, TileId::RailCurve45, TileId::RailCurve90,
                          TileId::RailCross45, TileId::RailCross90, TileId::RailBridge45Left, TileId::RailBridge90, TileId::RailBufferStop,
                          TileId::RailTunnel, TileId::RailOneWay, TileId::RailLink};
  const TileId turnouts[] = {TileId::RailTurnoutLeft45, TileId::RailTurnoutRight45, TileId::RailTurnoutWye, TileId::RailTurnout3Way,
                             TileId::RailTurnoutSingleSlip, TileId::RailTurnoutDoubleSlip, TileId::RailTurnoutLeft90,
                             TileId::RailTurnoutRight90, TileId::RailTurnoutLeftCurved, TileId::RailTurnoutRightCurved};
  const TileId controls[] = {TileId::RailDirectionControl, TileId::PushButton, TileId::RailDecoupler, TileId::RailNXButton, TileId::Label, TileId::Switch};

  std::vector<BoardTile> tiles;
  for(int y = 0; y < boardSize; ++y)
  {
    int x = 0;
    while(x < boardSize)
    {
      // x moves on by the tile's width, so a row fills without gaps or overlaps.
      BoardTile tile{x, y, 1, 1, TileId::RailStraight, static_cast<TileRotate>(pick(8)), {}};
      // The thresholds are cumulative percentages: rolls 0 to 54 give plain track (55 %), 55 to 74
      // turnouts (20 %), 75 to 82 signals (8 %), 83 to 87 sensors (5 %), 88 to 94 blocks (7 %) and
      // the rest controls (5 %).
      const int roll = pick(100);
      if(roll < 55)
        tile.id = plain[pick(std::size(plain))];
      else if(roll < 75)
      {
        tile.id = turnouts[pick(std::size(turnouts))];
        tile.state.position = static_cast<TurnoutPosition>(pick(8));
        tile.state.stateByte = pick(4) == 0 ? static_cast<uint8_t>(tile.state.position) : 0;
      }
      else if(roll < 83)
      {
        tile.id = pick(2) ? TileId::RailSignal2Aspect : TileId::RailSignal3Aspect;
        tile.state.aspect = static_cast<SignalAspect>(pick(4));
      }
      else if(roll < 88)
      {
        tile.id = TileId::RailSensor;
        tile.state.sensorState = static_cast<SensorState>(pick(5));
      }
      else if(roll < 95 && x + 3 <= boardSize)
      {
        // A block needs three free cells: at x = 97 it just fits, while at x = 98 the same roll
        // falls through to the control tiles.
        tile.id = TileId::RailBlock;
        tile.width = 3;
        // Replaces the random rotation to suit the wide shape, and has to come before
        // blockTileText(), which is given the rotation.
        tile.rotate = TileRotate::Deg90;
        tile.state.block.state = static_cast<BlockState>(pick(4));
        tile.state.block.sensorStates = {static_cast<SensorState>(pick(5)), static_cast<SensorState>(pick(5))};
        std::vector<BlockTrainLabel> trains;
        if(pick(2))
          trains.push_back({true, QStringLiteral("RE %1").arg(pick(100)), {}, static_cast<BlockTrainDirection>(pick(3))});
        // tiles.size() is the index this tile is about to get, so no two blocks share a name.
        tile.state.block.text = blockTileText(tile.rotate, QStringLiteral("B%1").arg(tiles.size()), trains);
      }
      else
      {
        tile.id = controls[pick(std::size(controls))];
        tile.state.text = pick(2) ? QStringLiteral("L%1").arg(pick(10)) : QString();
        tile.state.color = static_cast<Color>(pick(17));
        tile.state.switchValue = pick(2);
        tile.state.nxEnabled = pick(2);
      }
      // Overwrites the byte a turnout may have got above. The draw comes first in the condition,
      // so blocks use one up too.
      if(pick(10) == 0 && tile.id != TileId::RailBlock)
        tile.state.stateByte = static_cast<uint8_t>(1 + pick(3));
      tiles.push_back(tile);
      x += tile.width;
    }
  }
  return tiles;
}

// The extra pixel makes neighbours share an edge: the tile at x = 0 covers pixels 0 to 24 and the
// next starts at 24. A block is 3 * 24 + 1 = 73 pixels wide.
QRectF tileRect(const BoardTile& tile)
{
  return QRectF(tile.x * cellSize, tile.y * cellSize, tile.width * cellSize + 1, tile.height * cellSize + 1);
}

// Each frame gets a new painter, whose construction and end belong to the measured work. No
// painter state survives from the frame before, so paintFrame has to set its render hints itself.
template<class PaintFrame>
std::vector<double> measure(QImage& image, PaintFrame&& paintFrame)
{
  return bench::measureFrames(warmUpFrames, frames, [&] {
    QPainter painter(&image);
    paintFrame(painter);
  });
}

}

int main(int argc, char** argv)
{
  // The platform is chosen while QGuiApplication is constructed, so the default must be set before
  // that; a value already in the environment wins.
  if(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const auto board = makeBoard();
  const BoardColorScheme& scheme = BoardColorScheme::dark;
  // 100 * 24 + 1 = 2401 pixels a side, where the last tile's shared edge ends.
  QImage image(boardSize * cellSize + 1, boardSize * cellSize + 1, QImage::Format_ARGB32_Premultiplied);

  const auto baseline = measure(image, [&](QPainter& painter) {
    painter.fillRect(image.rect(), scheme.background);
    painter.setRenderHint(QPainter::Antialiasing);
    for(const auto& tile : board)
      painter.fillRect(tileRect(tile), static_cast<uint16_t>(tile.id) % 2 ? scheme.track : scheme.blockFree);
  });

  const auto tiles = measure(image, [&](QPainter& painter) {
    painter.fillRect(image.rect(), scheme.background);
    painter.setRenderHint(QPainter::Antialiasing);
    TilePainter tilePainter(painter, cellSize + 1, scheme, TilePainter::Settings{});
    for(const auto& tile : board)
    {
      // One painter serves the whole frame, so a brush set for one tile would otherwise carry over
      // to the next.
      painter.setBrush(Qt::NoBrush);
      paintTile(tilePainter, tile.id, tileRect(tile), tile.rotate, tile.state);
    }
  });

  // The same frames through the tile picture cache: the first frame fills it.
  TileImageCache cache;
  auto cachedFrame = [&](QPainter& painter) {
    painter.fillRect(image.rect(), scheme.background);
    painter.setRenderHint(QPainter::Antialiasing);
    for(const auto& tile : board)
      cache.paint(painter, tile.id, tileRect(tile), tile.rotate, tile.state, cellSize + 1, scheme, TilePainter::Settings{});
  };
  // Timed by hand and before measure(), whose first frame would otherwise fill the cache. The
  // inner scope ends the painter before the clock is read again.
  const auto coldStart = std::chrono::steady_clock::now();
  {
    QPainter painter(&image);
    cachedFrame(painter);
  }
  const std::chrono::duration<double, std::milli> cold = std::chrono::steady_clock::now() - coldStart;
  const auto cached = measure(image, cachedFrame);

  // Below 10,000, as each block takes three cells.
  std::printf("tiles_per_frame: %d tiles\n", static_cast<int>(board.size()));
  std::printf("frames_measured: %d frames\n", frames);
  bench::reportFrames("baseline_rects", baseline);
  bench::reportFrames("tile_paint", tiles);
  std::printf("tile_paint_vs_baseline_median: %.2f x\n", bench::percentile(tiles, 0.5) / bench::percentile(baseline, 0.5));
  std::printf("cached_first_frame: %.2f ms\n", cold.count());
  std::printf("cached_pictures: %d pictures\n", static_cast<int>(cache.count()));
  bench::reportFrames("cached_tile_paint", cached);
  std::printf("cached_tile_paint_vs_baseline_median: %.2f x\n", bench::percentile(cached, 0.5) / bench::percentile(baseline, 0.5));
  // The passes share one image and each frame starts by filling it, so what is saved is the last
  // frame painted through the cache.
  if(qEnvironmentVariableIsSet("MORV_BENCH_IMAGE"))
    image.save(qEnvironmentVariable("MORV_BENCH_IMAGE"));
  return 0;
}
