/*
 * Checks the board's tile painting in two ways: it writes sheets of pictures for a person to look
 * at, and it compares pixels, recorded paint operations and cache counts for a program to judge.
 * The helpers in the anonymous namespace build the inputs and the images, and the test slots call
 * them and assert on the results. The sheets come from renderTile, which returns one image per
 * tile. The cache tests instead paint one list of samples onto a board-sized image, once directly
 * and once through a TileImageCache, and compare the two images. The slots share no members, so
 * they can run in any order or singly.
 */
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "board/blocktiletext.hpp"
#include "board/tileimagecache.hpp"
#include "board/tilerenderer.hpp"
#include "paintrecording.hpp"

// Lets TileId be the type of a test data column, which stateByteReachesThePainter_data adds and
// QFETCH reads back.
Q_DECLARE_METATYPE(TileId)

namespace
{
// Rotations each kind takes, as a bit mask (bit r: TileRotate r), as the server's tile info gives them.
struct SheetRow
{
  TileId id;
  // A mask of zero would leave the row without pictures, so contactSheet rejects it.
  uint8_t rotations;
};

constexpr uint8_t all = 0xff;
constexpr uint8_t half = 0x0f;  // r and r + 4 look alike

// One row per kind, 32 in all; contactSheet fails when a kind is missing or listed twice. The
// masks written as numbers pick single angles: 0x03 is 0 and 45 degrees, 0x05 is 0 and 90, and
// 0x45 (bits 0, 2 and 6) is 0, 90 and 270.
const SheetRow sheetRows[] = {
  {TileId::RailStraight, half},
  {TileId::RailCurve45, all},
  {TileId::RailCurve90, all},
  {TileId::RailCross45, half},
  {TileId::RailCross90, 0x03},
  {TileId::RailBridge45Left, half},
  {TileId::RailBridge45Right, half},
  {TileId::RailBridge90, half},
  {TileId::RailTurnoutLeft45, all},
  {TileId::RailTurnoutRight45, all},
  {TileId::RailTurnoutLeft90, all},
  {TileId::RailTurnoutRight90, all},
  {TileId::RailTurnoutLeftCurved, all},
  {TileId::RailTurnoutRightCurved, all},
  {TileId::RailTurnoutWye, all},
  {TileId::RailTurnout3Way, all},
  {TileId::RailTurnoutSingleSlip, all},
  {TileId::RailTurnoutDoubleSlip, half},
  {TileId::RailSignal2Aspect, all},
  {TileId::RailSignal3Aspect, all},
  {TileId::RailBufferStop, all},
  {TileId::RailSensor, half},
  {TileId::RailBlock, 0x05},
  {TileId::RailTunnel, all},
  {TileId::RailOneWay, all},
  {TileId::RailDirectionControl, all},
  {TileId::RailLink, all},
  {TileId::RailDecoupler, half},
  {TileId::RailNXButton, half},
  {TileId::PushButton, 0x01},
  {TileId::Switch, 0x01},
  {TileId::Label, 0x45},
};

constexpr int tileSide = 40;
// The 8 pixels beyond the tile side leave a margin of 4 on each side of a tile, which holds its
// one-pixel frame.
constexpr int cell = 48;
constexpr int nameWidth = 230;

// An unset and an empty variable both fall back to the temporary directory. The directory is not
// created here, so a path that does not exist shows up as a failed save in contactSheet.
QString outputDirectory()
{
  const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT");
  return dir.isEmpty() ? QDir::tempPath() : dir;
}

QString shortName(TileId id)
{
  // The id is converted with its explicit length, so it need not end in a null character. The
  // prefix is cut by length alone, without a check that the id starts with it.
  const auto classId = tileClassId(id);
  return QString::fromLatin1(classId.data(), qsizetype(classId.size())).mid(int(tileClassIdPrefix.size()));
}

// Size of a tile image: blocks cover three cells along their rotation.
QSize tileSize(TileId id, TileRotate r)
{
  // Any rotation other than Deg0 gives the lying shape. That is enough here because the block's
  // mask on the sheet holds only 0 and 90 degrees.
  if(id == TileId::RailBlock)
    return r == TileRotate::Deg0 ? QSize(tileSide, 3 * tileSide) : QSize(3 * tileSide, tileSide);
  return {tileSide, tileSide};
}

// Works in two passes that must use the same row heights: the first adds them up to size the
// image, the second draws. With 31 rows of 48 pixels, one block row of 144 and the title row of
// 48, the panel is 1680 high and 230 + 8 * 48 = 614 wide.
QImage sheetPanel(const BoardColorScheme& scheme, const QString& title)
{
  int height = cell;
  for(const auto& row : sheetRows)
    height += row.id == TileId::RailBlock ? 3 * cell : cell;
  QImage panel(nameWidth + 8 * cell, height, QImage::Format_ARGB32_Premultiplied);
  // A QImage made from a size and a format starts with undefined pixels, so the fill has to come
  // before any drawing.
  panel.fill(scheme.background);
  QPainter painter(&panel);
  painter.setPen(scheme.foreground);
  painter.drawText(QRect(4, 0, nameWidth, cell), Qt::AlignVCenter, title);
  for(int r = 0; r < 8; ++r)
    painter.drawText(QRect(nameWidth + r * cell, 0, cell, cell), Qt::AlignCenter, QString::number(r * 45));

  int y = cell;
  for(const auto& row : sheetRows)
  {
    const int rowHeight = row.id == TileId::RailBlock ? 3 * cell : cell;
    // The frames of the previous row left the pen in the grid colour, so the text colour is set
    // again for each row.
    painter.setPen(scheme.foreground);
    painter.drawText(QRect(4, y, nameWidth, cell), Qt::AlignVCenter, QStringLiteral("%1 %2").arg(static_cast<int>(row.id)).arg(shortName(row.id)));
    for(int r = 0; r < 8; ++r)
    {
      // Skipped rotations keep their column empty, so a tile stays under its angle in the title
      // row. The lying block at 90 degrees relies on this: it starts in column 2 and reaches
      // across columns 3 and 4, which its mask leaves free.
      if(!(row.rotations & (1 << r)))
        continue;
      const auto rotate = static_cast<TileRotate>(r);
      TilePaintState state;
      // Other kinds are drawn from a default state; only the block gets a text, so that the sheet
      // shows where it lands.
      if(row.id == TileId::RailBlock)
        state.block.text = QStringLiteral("block");
      const QImage tile = renderTile(row.id, rotate, state, tileSize(row.id, rotate), scheme);
      const QPoint at(nameWidth + r * cell + (cell - tileSide) / 2, y + (cell - tileSide) / 2);
      painter.setPen(scheme.grid);
      // Drawn with a one-pixel pen, the rectangle covers one pixel more than its size. Starting at
      // -1 with size 41, it strokes pixels -1 and 40 and so surrounds a 40-pixel tile without
      // covering its edge.
      painter.drawRect(QRect(at - QPoint(1, 1), tile.size() + QSize(1, 1)));
      painter.drawImage(at, tile);
    }
    y += rowHeight;
  }
  return panel;
}

// One row of state pictures: a caption and tiles side by side.
struct StateTile
{
  TileId id;
  TileRotate rotate;
  TilePaintState state;
  // Blocks and the wide buttons, switches and labels override this; the other tiles take the
  // square default.
  QSize size = {tileSide, tileSide};
};

struct StateRow
{
  QString caption;
  std::vector<StateTile> tiles;
  // Applies to the whole row, so pictures that need different settings go into different rows.
  TilePainter::Settings settings;
};

// Builds the rows as plain data, without drawing. That lets statePanel walk them twice, once to
// measure and once to paint, and repeat the same states for each colour scheme.
std::vector<StateRow> stateRows()
{
  std::vector<StateRow> rows;
  using P = TurnoutPosition;

  // Each turnout and slip row appears twice with the same states, once per value of
  // turnoutDrawState, so the two ways of showing a position can be compared.
  for(const bool drawState : {true, false})
  {
    const QString mode = drawState ? QStringLiteral("state line") : QStringLiteral("dimming");
    for(const TileId id : {TileId::RailTurnoutLeft45, TileId::RailTurnout3Way, TileId::RailTurnoutLeftCurved, TileId::RailTurnoutRightCurved})
    {
      StateRow row{QStringLiteral("%1, %2: res/act").arg(shortName(id), mode), {}, {}};
      row.settings.turnoutDrawState = drawState;
      // In each pair the first value goes into the state byte as the reserved position and the
      // second is the actual one. The first four pairs have no known reservation, {Straight, Left}
      // is a turnout lying against its reservation, and the last three agree.
      for(const auto& [reserved, actual] : std::vector<std::pair<P, P>>{{P::Unknown, P::Unknown}, {P::Unknown, P::Left}, {P::Unknown, P::Straight}, {P::Unknown, P::Right},
                                                                        {P::Straight, P::Left}, {P::Left, P::Left}, {P::Straight, P::Straight}, {P::Right, P::Right}})
      {
        TilePaintState state;
        state.stateByte = static_cast<uint8_t>(reserved);
        state.position = actual;
        row.tiles.push_back({id, TileRotate::Deg0, state});
      }
      rows.push_back(row);
    }
    for(const TileId id : {TileId::RailTurnoutSingleSlip, TileId::RailTurnoutDoubleSlip})
    {
      StateRow row{QStringLiteral("%1, %2").arg(shortName(id), mode), {}, {}};
      row.settings.turnoutDrawState = drawState;
      // Slips use Crossed and Diverged where turnouts use Straight. The last three pairs hold a
      // reservation: two name a different position than the actual one, and {Crossed, Crossed}
      // names the same.
      for(const auto& [reserved, actual] : std::vector<std::pair<P, P>>{{P::Unknown, P::Unknown}, {P::Unknown, P::Left}, {P::Unknown, P::Right}, {P::Unknown, P::Crossed},
                                                                        {P::Unknown, P::Diverged}, {P::DoubleSlipStraightA, P::Crossed}, {P::Left, P::Diverged}, {P::Crossed, P::Crossed}})
      {
        TilePaintState state;
        state.stateByte = static_cast<uint8_t>(reserved);
        state.position = actual;
        row.tiles.push_back({id, TileRotate::Deg0, state});
      }
      rows.push_back(row);
    }
  }

  {
    StateRow row{QStringLiteral("signals: unknown stop go slow"), {}, {}};
    // The aspects are listed in the order the caption names them, first for the two-aspect signal
    // and then for the three-aspect one, giving eight tiles.
    for(const TileId id : {TileId::RailSignal2Aspect, TileId::RailSignal3Aspect})
      for(const SignalAspect aspect : {SignalAspect::Unknown, SignalAspect::Stop, SignalAspect::Proceed, SignalAspect::ProceedReducedSpeed})
      {
        TilePaintState state;
        state.aspect = aspect;
        row.tiles.push_back({id, TileRotate::Deg0, state});
      }
    rows.push_back(row);
  }
  {
    StateRow row{QStringLiteral("sensor 0-4, reserved; dir. ctl"), {}, {}};
    for(int s = 0; s <= 4; ++s)
    {
      TilePaintState state;
      state.sensorState = static_cast<SensorState>(s);
      row.tiles.push_back({TileId::RailSensor, TileRotate::Deg0, state});
    }
    // Stands apart from the loop above because it combines a sensor state with a nonzero state
    // byte, and it is turned to 90 degrees.
    TilePaintState reserved;
    reserved.stateByte = 1;
    reserved.sensorState = SensorState::Occupied;
    row.tiles.push_back({TileId::RailSensor, TileRotate::Deg90, reserved});
    for(int s = 0; s <= 3; ++s)
    {
      TilePaintState state;
      state.directionControlState = static_cast<DirectionControlState>(s);
      row.tiles.push_back({TileId::RailDirectionControl, TileRotate::Deg90, state});
    }
    rows.push_back(row);
  }
  {
    StateRow row{QStringLiteral("cross/bridge states; decoupler; nx"), {}, {}};
    // The same four bytes go to a crossing and a bridge because the two read them differently:
    // stateByteReachesThePainter expects 3 to reserve both tracks of a bridge but neither of a
    // crossing, there for the 90 degree kinds.
    for(const TileId id : {TileId::RailCross45, TileId::RailBridge45Left})
      for(uint8_t byte : {0, 1, 2, 3})
      {
        TilePaintState state;
        state.stateByte = byte;
        row.tiles.push_back({id, TileRotate::Deg0, state});
      }
    for(const DecouplerState s : {DecouplerState::Deactivated, DecouplerState::Activated})
    {
      TilePaintState state;
      state.decouplerState = s;
      row.tiles.push_back({TileId::RailDecoupler, TileRotate::Deg90, state});
    }
    // The combination of pressed but not enabled is left out here; variant 2 of boardSamples
    // covers it.
    for(const auto& [enabled, pressed] : std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {true, true}})
    {
      TilePaintState state;
      state.nxEnabled = enabled;
      state.nxPressed = pressed;
      row.tiles.push_back({TileId::RailNXButton, TileRotate::Deg0, state});
    }
    rows.push_back(row);
  }
  {
    StateRow row{QStringLiteral("buttons, switches, labels"), {}, {}};
    TilePaintState button;
    button.color = Color::Red;
    button.textColor = Color::White;
    button.text = QStringLiteral("Go");
    row.tiles.push_back({TileId::PushButton, TileRotate::Deg0, button});
    // The same button state at double width, to show how the shape and text follow the size.
    row.tiles.push_back({TileId::PushButton, TileRotate::Deg0, button, QSize(2 * tileSide, tileSide)});
    TilePaintState on;
    on.switchValue = true;
    on.text = QStringLiteral("On");
    row.tiles.push_back({TileId::Switch, TileRotate::Deg0, on, QSize(2 * tileSide, tileSide)});
    TilePaintState off;
    off.text = QStringLiteral("Off");
    row.tiles.push_back({TileId::Switch, TileRotate::Deg0, off, QSize(2 * tileSide, tileSide)});
    for(const TextAlign align : {TextAlign::TopLeft, TextAlign::Center, TextAlign::BottomRight})
    {
      TilePaintState label;
      label.text = QStringLiteral("Txt");
      label.textAlign = align;
      label.backgroundColor = Color::Navy;
      label.textColor = Color::Yellow;
      row.tiles.push_back({TileId::Label, TileRotate::Deg0, label, QSize(2 * tileSide, tileSide)});
    }
    rows.push_back(row);
  }
  {
    StateRow row{QStringLiteral("blocks: states, halves, trains"), {}, {}};
    // One counter drives both the block state and the state byte. In the byte, 1 reserves the A
    // half, 2 the B half and 3 both, so the four tiles also step through the reserved halves.
    for(int s = 0; s <= 3; ++s)
    {
      TilePaintState state;
      state.block.state = static_cast<BlockState>(s);
      state.block.text = blockTileText(TileRotate::Deg90, QStringLiteral("B%1").arg(s), {});
      state.stateByte = static_cast<uint8_t>(s);
      row.tiles.push_back({TileId::RailBlock, TileRotate::Deg90, state, QSize(3 * tileSide, tileSide)});
    }
    rows.push_back(row);
    StateRow more{QStringLiteral("blocks: sensors, power, vertical"), {}, {}};
    TilePaintState sensors;
    sensors.block.state = BlockState::Occupied;
    sensors.block.sensorStates = {SensorState::Occupied, SensorState::Free, SensorState::Triggered};
    sensors.block.text = blockTileText(TileRotate::Deg90, QStringLiteral("B"), {{true, QStringLiteral("ICE"), {}, BlockTrainDirection::TowardsB}});
    more.tiles.push_back({TileId::RailBlock, TileRotate::Deg90, sensors, QSize(3 * tileSide, tileSide)});
    // Copied from the tile before it, so the two pictures differ only by the short circuit.
    TilePaintState power = sensors;
    power.block.shortCircuit = true;
    more.tiles.push_back({TileId::RailBlock, TileRotate::Deg90, power, QSize(3 * tileSide, tileSide)});
    TilePaintState vertical = sensors;
    // The text is built for a given rotation, so the copy needs its own text for Deg0 instead of
    // the one made for Deg90.
    vertical.block.text = blockTileText(TileRotate::Deg0, QStringLiteral("B"), {{true, QStringLiteral("ICE"), {}, BlockTrainDirection::TowardsB}});
    more.tiles.push_back({TileId::RailBlock, TileRotate::Deg0, vertical, QSize(tileSide, 3 * tileSide)});
    rows.push_back(more);
  }
  return rows;
}

// Measures the rows first, then paints them with the same step of tile size plus 8 pixels. A
// 120-pixel block therefore advances x by 128, and the upright block makes its row 128 high. The
// widest row is the one with crossings, bridges, decouplers and buttons: 13 tiles of 48 plus the
// caption column, 854 pixels. A change to one pass has to be made in the other, or tiles fall
// outside the image.
QImage statePanel(const BoardColorScheme& scheme)
{
  const auto rows = stateRows();
  int height = 0;
  int width = 0;
  for(const auto& row : rows)
  {
    // Starting from one cell keeps room for the caption and puts a floor under the row height.
    int rowHeight = cell;
    int x = nameWidth;
    for(const auto& tile : row.tiles)
    {
      rowHeight = std::max(rowHeight, tile.size.height() + cell - tileSide);
      x += tile.size.width() + cell - tileSide;
    }
    height += rowHeight;
    width = std::max(width, x);
  }
  QImage panel(width, height, QImage::Format_ARGB32_Premultiplied);
  panel.fill(scheme.background);
  QPainter painter(&panel);
  int y = 0;
  for(const auto& row : rows)
  {
    painter.setPen(scheme.foreground);
    painter.drawText(QRect(4, y, nameWidth, cell), Qt::AlignVCenter, row.caption);
    int x = nameWidth;
    int rowHeight = cell;
    for(const auto& tile : row.tiles)
    {
      const QImage image = renderTile(tile.id, tile.rotate, tile.state, tile.size, scheme, row.settings);
      const QPoint at(x + (cell - tileSide) / 2, y + (cell - tileSide) / 2);
      painter.setPen(scheme.grid);
      painter.drawRect(QRect(at - QPoint(1, 1), image.size() + QSize(1, 1)));
      painter.drawImage(at, image);
      x += tile.size.width() + cell - tileSide;
      rowHeight = std::max(rowHeight, tile.size.height() + cell - tileSide);
    }
    y += rowHeight;
  }
  return panel;
}

QImage sideBySide(const QImage& left, const QImage& right)
{
  QImage sheet(left.width() + right.width(), std::max(left.height(), right.height()), QImage::Format_ARGB32_Premultiplied);
  // Shows only below the shorter image when the heights differ.
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  painter.drawImage(0, 0, left);
  painter.drawImage(left.width(), 0, right);
  return sheet;
}

// Pixels of which any channel differs by more than 2.
int differingPixels(const QImage& a, const QImage& b)
{
  int count = 0;
  for(int y = 0; y < a.height(); ++y)
    for(int x = 0; x < a.width(); ++x)
    {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if(std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) > 2)
        ++count;
    }
  return count;
}

// Tiles of every kind in a spread of states, laid out on a board of 24-pixel cells.
struct BoardSample
{
  TileId id;
  TileRotate rotate;
  TilePaintState state;
  QRectF rect;
};

// Gives 32 kinds with 4 variants each, 128 samples. Each sample has its own slot of 3 by 3 cells,
// 10 slots to a row, so that a block of three cells fits either way. Sample 127 lands in column 7
// of slot row 12, that is at cell (21, 36), which is inside the 30 by 42 cells that paintSamples
// allocates.
std::vector<BoardSample> boardSamples()
{
  std::vector<BoardSample> samples;
  int n = 0;
  for(int id = 1; id <= 32; ++id)
    for(int variant = 0; variant < 4; ++variant, ++n)
    {
      // The step of 3 gives rotations 0, 3, 6 and 1 for the four variants, a mix of straight and
      // diagonal directions.
      BoardSample sample{static_cast<TileId>(id), static_cast<TileRotate>((variant * 3) % 8), {}, {}};
      TilePaintState& s = sample.state;
      // Fields are filled for every kind, including those a kind does not use.
      s.stateByte = static_cast<uint8_t>(variant);
      s.position = static_cast<TurnoutPosition>((variant + 1) % 8);
      s.aspect = static_cast<SignalAspect>(variant);
      s.sensorState = static_cast<SensorState>(variant + 1);
      s.directionControlState = static_cast<DirectionControlState>(variant);
      s.decouplerState = variant % 2 ? DecouplerState::Activated : DecouplerState::Deactivated;
      // The two flags come from separate bits, so the four variants run through the four
      // combinations.
      s.nxEnabled = variant & 1;
      s.nxPressed = variant & 2;
      s.switchValue = variant & 1;
      s.text = variant ? QStringLiteral("T%1").arg(variant) : QString();
      s.color = static_cast<Color>(variant * 4);
      s.textAlign = TextAlign::BottomRight;
      s.block.state = static_cast<BlockState>(variant);
      s.block.sensorStates = {SensorState::Free, static_cast<SensorState>(variant)};
      s.block.text = QStringLiteral("Block %1").arg(variant);
      s.block.shortCircuit = variant == 3;
      int width = 1;
      int height = 1;
      if(sample.id == TileId::RailBlock)
      {
        // Replaces the rotation chosen above, so that the shape fits it: odd variants lie at 90
        // degrees and are three cells wide, even ones stand at 0 degrees and are three cells high.
        sample.rotate = variant % 2 ? TileRotate::Deg90 : TileRotate::Deg0;
        (variant % 2 ? width : height) = 3;
      }
      const int x = (n % 10) * 3;
      const int y = (n / 10) * 3;
      // The extra pixel makes neighbouring cells share their border line: a cell at 0 covers
      // pixels 0 to 24, and the next starts at 24. One cell is 25 pixels, the size that
      // paintSamples passes on.
      sample.rect = QRectF(x * 24, y * 24, width * 24 + 1, height * 24 + 1);
      samples.push_back(sample);
    }
  return samples;
}

// Paints the samples through the cache, or directly when the pointer is null. Both branches get
// the same cell size, scheme, settings and render hint, so a difference between two results comes
// from the cache. The offset moves each sample alike and is used to place them between pixels.
QImage paintSamples(const std::vector<BoardSample>& samples, TileImageCache* cache, const QPointF& offset = {})
{
  QImage image(30 * 24 + 1, 42 * 24 + 1, QImage::Format_ARGB32_Premultiplied);
  image.fill(BoardColorScheme::dark.background);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  for(const auto& sample : samples)
  {
    // One painter serves all the samples, so the brush is reset to keep one tile from filling the
    // next.
    painter.setBrush(Qt::NoBrush);
    const QRectF rect = sample.rect.translated(offset);
    if(cache)
      cache->paint(painter, sample.id, rect, sample.rotate, sample.state, 25, BoardColorScheme::dark, {});
    else
    {
      TilePainter tilePainter(painter, 25, BoardColorScheme::dark, {});
      paintTile(tilePainter, sample.id, rect, sample.rotate, sample.state);
    }
  }
  return image;
}

// Compares exactly, without tolerance. An image without pixels gives true, so a caller that needs
// a real picture has to check the size as well.
bool allPixels(const QImage& image, QRgb value)
{
  for(int y = 0; y < image.height(); ++y)
    for(int x = 0; x < image.width(); ++x)
      if(image.pixel(x, y) != value)
        return false;
  return true;
}
}

class TileRendererTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void contactSheet()
  {
    // Every kind appears once, at the rotations in its row.
    QSet<int> kinds;
    // The set folds duplicates together, so the count of 32 below fails if a row is repeated in
    // place of another kind.
    for(const auto& row : sheetRows)
    {
      QVERIFY(row.rotations != 0);
      kinds.insert(static_cast<int>(row.id));
    }
    QCOMPARE(kinds.size(), 32);

    const QImage sheet = sideBySide(sheetPanel(BoardColorScheme::dark, QStringLiteral("dark")), sheetPanel(BoardColorScheme::light, QStringLiteral("light")));
    const QString path = QDir(outputDirectory()).filePath(QStringLiteral("board_tiles.png"));
    // The pictures are not compared with anything; this slot fails only if a row is wrong or a
    // file cannot be written.
    QVERIFY2(sheet.save(path), qPrintable(path));
    qInfo("contact sheet: %s", qPrintable(path));

    const QImage states = sideBySide(statePanel(BoardColorScheme::dark), statePanel(BoardColorScheme::light));
    const QString statesPath = QDir(outputDirectory()).filePath(QStringLiteral("board_tile_states.png"));
    QVERIFY2(states.save(statesPath), qPrintable(statesPath));
    qInfo("state sheet: %s", qPrintable(statesPath));
  }

  void unknownKindsPaintNothing_data()
  {
    QTest::addColumn<int>("id");
    // 0 and 33 lie just outside the known kinds 1 to 32; the rest are far beyond them.
    for(int id : {0, 33, 34, 100, 4095, 65535})
      QTest::addRow("%d", id) << id;
  }

  void unknownKindsPaintNothing()
  {
    QFETCH(int, id);
    // The unusual background colour proves that the image was filled and then left alone: a stray
    // stroke or an unfilled pixel would differ from it.
    const QImage image = renderTile(static_cast<TileId>(id), TileRotate::Deg0, {}, QSize(24, 24), BoardColorScheme::dark, {}, QColor(1, 2, 3));
    QCOMPARE(image.size(), QSize(24, 24));
    QVERIFY(allPixels(image, qRgb(1, 2, 3)));
  }

  void renderedPixels()
  {
    const auto& dark = BoardColorScheme::dark;
    const QImage straight = renderTile(TileId::RailStraight, TileRotate::Deg0, {}, QSize(40, 40), dark);
    // At 0 degrees the track runs up the middle, so (20, 10) lies on it and (5, 10) beside it. No
    // background was passed, so the pixel beside the track stays transparent.
    QCOMPARE(straight.pixel(20, 10), dark.track.rgba());
    QCOMPARE(qAlpha(straight.pixel(5, 10)), 0);

    TilePaintState reserved;
    // For a plain track any nonzero byte means reserved, not just 1.
    reserved.stateByte = 9;
    const QImage across = renderTile(TileId::RailStraight, TileRotate::Deg90, reserved, QSize(40, 40), dark);
    QCOMPARE(across.pixel(10, 20), dark.trackReserved.rgba());
    QCOMPARE(qAlpha(across.pixel(20, 5)), 0);

    const QImage block = renderTile(TileId::RailBlock, TileRotate::Deg90, {}, QSize(120, 40), dark, {}, dark.background);
    // (30, 12) lies in the body of the lying block and shows its state colour, while (1, 20) lies
    // on the piece of track that sticks out at its left end.
    QCOMPARE(block.pixel(30, 12), dark.blockUnknown.rgba());
    QCOMPARE(block.pixel(1, 20), dark.track.rgba());
  }

  void stateByteReachesThePainter_data()
  {
    // The columns must keep the order in which the rows stream their values, and QFETCH must use
    // the same names and types.
    QTest::addColumn<TileId>("id");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<int>("stateByte");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::addColumn<bool>("firstReserved");
    QTest::addColumn<bool>("secondReserved");

    // Two track pixels per tile: on the main track (or A half) and on the second track (or B half).
    QTest::newRow("bridge 3: both reserved") << TileId::RailBridge90 << 0 << 3 << QSize(40, 40) << QPoint(20, 36) << QPoint(36, 20) << true << true;
    QTest::newRow("bridge 2: second only") << TileId::RailBridge90 << 0 << 2 << QSize(40, 40) << QPoint(20, 36) << QPoint(36, 20) << false << true;
    // Paired with the bridge row above that has the same byte: a bridge reads 3 as two bits, one
    // per track, while a crossing does not take 3 as a reservation of either.
    QTest::newRow("crossing 3: neither") << TileId::RailCross90 << 0 << 3 << QSize(40, 40) << QPoint(20, 36) << QPoint(36, 20) << false << false;
    QTest::newRow("crossing 1: main") << TileId::RailCross90 << 0 << 1 << QSize(40, 40) << QPoint(20, 36) << QPoint(36, 20) << true << false;
    QTest::newRow("block 3: both halves") << TileId::RailBlock << 0 << 3 << QSize(40, 120) << QPoint(20, 118) << QPoint(20, 2) << true << true;
    QTest::newRow("block 1: A half (bottom)") << TileId::RailBlock << 0 << 1 << QSize(40, 120) << QPoint(20, 118) << QPoint(20, 2) << true << false;
    QTest::newRow("horizontal block 2: B half (right)") << TileId::RailBlock << 2 << 2 << QSize(120, 40) << QPoint(2, 20) << QPoint(118, 20) << false << true;
  }

  void stateByteReachesThePainter()
  {
    QFETCH(TileId, id);
    QFETCH(int, rotate);
    QFETCH(int, stateByte);
    QFETCH(QSize, size);
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    QFETCH(bool, firstReserved);
    QFETCH(bool, secondReserved);

    const auto& dark = BoardColorScheme::dark;
    TilePaintState state;
    state.stateByte = static_cast<uint8_t>(stateByte);
    const QImage image = renderTile(id, static_cast<TileRotate>(rotate), state, size, dark);
    // Both points lie near the ends of their tracks, away from the middle where the tracks cross
    // or the block body covers them, so each shows the colour of one track only.
    QCOMPARE(image.pixel(first), (firstReserved ? dark.trackReserved : dark.track).rgba());
    QCOMPARE(image.pixel(second), (secondReserved ? dark.trackReserved : dark.track).rgba());
  }

  void objectDefaults()
  {
    // Unset colours take the kind's defaults of a tile without object.
    const auto ops = recordTile(40, [](TilePainter& p, QPainter&) {
      const QRectF r(0, 0, 40, 40);
      paintTile(p, TileId::PushButton, r, TileRotate::Deg0, {});
      paintTile(p, TileId::Switch, r, TileRotate::Deg0, {});
      TilePaintState on;
      on.switchValue = true;
      paintTile(p, TileId::Switch, r, TileRotate::Deg0, on);
      on.color = Color::Lime;
      paintTile(p, TileId::Switch, r, TileRotate::Deg0, on);
      paintTile(p, TileId::Label, r, TileRotate::Deg0, {});
      TilePaintState empty;
      empty.text = QString();
      paintTile(p, TileId::Label, r, TileRotate::Deg0, empty);
    });
    // The terms are the operations of the six paintTile calls in order. The first label gives two,
    // so its text is ops[5], and the second gives only its rectangle at ops[6]. A text that was
    // never set shows the default, while one set to an empty string draws none.
    QCOMPARE(ops.size(), size_t(1 + 1 + 1 + 1 + 2 + 1));
    QCOMPARE(ops[0].brush.color(), QColor(0xff, 0xff, 0));
    QCOMPARE(ops[1].brush.color(), QColor(0x80, 0x80, 0x80));
    QCOMPARE(ops[2].brush.color(), QColor(0xff, 0xff, 0));
    QCOMPARE(ops[3].brush.color(), QColor(0, 0xff, 0));
    QCOMPARE(ops[5].text, QStringLiteral("txt"));
    QCOMPARE(ops[6].kind, PaintOp::Kind::Rect);
  }

  void emptySizeGivesNullImage()
  {
    // One side of zero is enough to get a null image; the second call covers negative sizes.
    QVERIFY(renderTile(TileId::RailStraight, TileRotate::Deg0, {}, QSize(0, 24), BoardColorScheme::dark).isNull());
    QVERIFY(renderTile(TileId::RailStraight, TileRotate::Deg0, {}, QSize(-5, -5), BoardColorScheme::dark).isNull());
  }

  void cachedPicturesMatchDirectPainting()
  {
    const auto samples = boardSamples();
    const QImage direct = paintSamples(samples, nullptr);
    TileImageCache cache;
    const QImage cold = paintSamples(samples, &cache);
    const auto pictures = cache.count();
    // Without this, a cache that stored nothing and painted directly would pass the comparisons
    // below.
    QVERIFY(pictures > 0);
    const QImage warm = paintSamples(samples, &cache);
    // An unchanged count shows that the second pass found its pictures under the keys of the first
    // and added no more.
    QCOMPARE(cache.count(), pictures);
    // Only the rounding of blending through a transparent picture may differ, and
    // turned text, whose glyphs the raster engine places by absolute position.
    for(const auto& sample : samples)
    {
      const QRect r = sample.rect.toAlignedRect();
      const int off = differingPixels(direct.copy(r), cold.copy(r));
      const bool turnedText = (sample.id == TileId::RailBlock && sample.rotate == TileRotate::Deg0) || (sample.id == TileId::Label && sample.rotate != TileRotate::Deg0);
      // One percent of the area, rounded down: an upright block of 25 by 73 pixels may differ in
      // 18 pixels, a turned label of 25 by 25 in 6. Other samples may not differ at all beyond the
      // tolerance of differingPixels.
      const int allowed = turnedText ? r.width() * r.height() / 100 : 0;
      QVERIFY2(off <= allowed, qPrintable(QStringLiteral("kind %1 rotation %2: %3 pixels").arg(int(sample.id)).arg(int(sample.rotate)).arg(off)));
    }
    // Exact equality holds here because both passes draw the same stored pictures.
    QCOMPARE(warm, cold);
  }

  // Changes one input at a time and follows the picture count. A count that rises too little means
  // two different looks share a picture; one that rises too much means pictures are stored twice.
  void cacheKeysOnWhatThePictureShows()
  {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    TileImageCache cache;
    const QRectF r(0, 0, 25, 25);
    TilePaintState state;
    state.position = TurnoutPosition::Left;
    cache.paint(painter, TileId::RailTurnoutLeft45, r, TileRotate::Deg0, state, 25, BoardColorScheme::dark, {});
    // Moving by whole pixels must reuse the picture, since the position is not part of what it
    // shows.
    cache.paint(painter, TileId::RailTurnoutLeft45, r.translated(25, 0), TileRotate::Deg0, state, 25, BoardColorScheme::dark, {});
    QCOMPARE(cache.count(), 1);
    state.position = TurnoutPosition::Straight;
    cache.paint(painter, TileId::RailTurnoutLeft45, r, TileRotate::Deg0, state, 25, BoardColorScheme::dark, {});
    QCOMPARE(cache.count(), 2);
    cache.paint(painter, TileId::RailTurnoutLeft45, r, TileRotate::Deg0, state, 25, BoardColorScheme::light, {});
    QCOMPARE(cache.count(), 3);
    cache.paint(painter, TileId::RailTurnoutLeft45, r, TileRotate::Deg0, state, 25, BoardColorScheme::light, {true, false});
    QCOMPARE(cache.count(), 4);
    cache.paint(painter, TileId::RailTurnoutLeft45, r, TileRotate::Deg45, state, 25, BoardColorScheme::light, {true, false});
    QCOMPARE(cache.count(), 5);

    // What a kind does not show does not split its pictures.
    TilePaintState plain;
    cache.paint(painter, TileId::RailStraight, r, TileRotate::Deg0, plain, 25, BoardColorScheme::dark, {});
    plain.aspect = SignalAspect::Stop;
    plain.stateByte = 5;
    cache.paint(painter, TileId::RailStraight, r, TileRotate::Deg0, plain, 25, BoardColorScheme::dark, {});
    plain.stateByte = 1;
    cache.paint(painter, TileId::RailStraight, r, TileRotate::Deg0, plain, 25, BoardColorScheme::dark, {});
    // Three paints add two pictures, from 5 to 7: one free and one reserved. Bytes 5 and 1 both
    // mean reserved and share the second.
    QCOMPARE(cache.count(), 7);

    TilePaintState label;
    label.text = QStringLiteral("a");
    cache.paint(painter, TileId::Label, r, TileRotate::Deg0, label, 25, BoardColorScheme::dark, {});
    label.text = QStringLiteral("b");
    cache.paint(painter, TileId::Label, r, TileRotate::Deg0, label, 25, BoardColorScheme::dark, {});
    // The font comes from the painter and not from the state, so it has to count as part of the
    // key. Otherwise the label would be drawn from the picture with the old text size.
    QFont font = painter.font();
    font.setPixelSize(20);
    painter.setFont(font);
    cache.paint(painter, TileId::Label, r, TileRotate::Deg0, label, 25, BoardColorScheme::dark, {});
    QCOMPARE(cache.count(), 10);

    // An unknown kind paints nothing and must not take up an entry either.
    cache.paint(painter, static_cast<TileId>(33), r, TileRotate::Deg0, label, 25, BoardColorScheme::dark, {});
    QCOMPARE(cache.count(), 10);
    cache.clear();
    QCOMPARE(cache.count(), 0);
  }

  void uncachedPlacementsPaintDirectly_data()
  {
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<qsizetype>("maxBytes");
    // The first row has ample room, 64 MiB, so only the fractional position can keep pictures out.
    // The second has whole positions but room for 100 bytes, while 25 by 25 pixels at four bytes
    // each need 2500.
    QTest::newRow("half-pixel offset") << QPointF(0.5, 0) << qsizetype(64 << 20);
    QTest::newRow("pictures larger than the cache") << QPointF() << qsizetype(100);
  }

  void uncachedPlacementsPaintDirectly()
  {
    QFETCH(QPointF, offset);
    QFETCH(qsizetype, maxBytes);
    const auto samples = boardSamples();
    TileImageCache cache(maxBytes);
    // No tolerance is needed, unlike in cachedPicturesMatchDirectPainting, because nothing is
    // blended through a stored picture.
    QCOMPARE(paintSamples(samples, &cache, offset), paintSamples(samples, nullptr, offset));
    QCOMPARE(cache.count(), 0);
  }

  void faultyInputsNeverCrash()
  {
    // Every kind, rotations and state values outside their ranges, odd sizes: the
    // sanitizer build turns any read past a table into a failure.
    TilePaintState wild;
    wild.position = static_cast<TurnoutPosition>(200);
    wild.aspect = static_cast<SignalAspect>(200);
    wild.sensorState = static_cast<SensorState>(200);
    wild.directionControlState = static_cast<DirectionControlState>(200);
    wild.decouplerState = static_cast<DecouplerState>(0);
    wild.block.state = static_cast<BlockState>(200);
    wild.block.sensorStates = {static_cast<SensorState>(200), SensorState::Free};
    wild.block.text = QStringLiteral("x");
    wild.block.powered = false;
    wild.color = static_cast<Color>(200);
    wild.textColor = static_cast<Color>(17);
    wild.backgroundColor = static_cast<Color>(255);
    wild.text = QStringLiteral("t");
    wild.textAlign = static_cast<TextAlign>(200);

    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // 0 to 7 are the valid rotations; the others lie just past the end, around powers of two and
    // at the top of the byte.
    const int rotations[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 127, 128, 254, 255};
    const int stateBytes[] = {0, 1, 2, 3, 4, 7, 8, 128, 255};
    // A plain square, an empty rectangle, a three-cell block and one with negative width.
    const QRectF rects[] = {QRectF(0, 0, 16, 16), QRectF(0, 0, 0, 0), QRectF(0, 0, 16, 48), QRectF(4, 4, -8, 3)};
    int painted = 0;
    for(int id = 0; id <= 40; ++id)
      for(const TilePaintState* base : std::initializer_list<const TilePaintState*>{nullptr, &wild})
        for(int r : rotations)
          for(int byte : stateBytes)
          {
            TilePaintState state = base ? *base : TilePaintState{};
            state.stateByte = static_cast<uint8_t>(byte);
            // Spreads the four rectangles over the combinations without a fifth loop; a single
            // combination of kind, rotation and byte meets only one of them.
            const QRectF& rect = rects[(id + r + byte) % 4];
            image.fill(Qt::transparent);
            // A new painter for each round starts from default settings, and it ends before the
            // next round fills the image again.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(Qt::NoBrush);
            TilePainter tilePainter(painter, static_cast<int>(rect.height()), BoardColorScheme::light);
            paintTile(tilePainter, static_cast<TileId>(id), rect, static_cast<TileRotate>(r), state);
            // Calls the track drawing directly as well, so bad kinds and rotations reach it even
            // where paintTile would not pass them on.
            tilePainter.draw(static_cast<TileId>(id), rect, static_cast<TileRotate>(r), byte != 0);
            ++painted;
          }
    // 41 kinds, 2 base states, 16 rotations and 9 bytes make 11808 rounds. The pixels are not
    // checked; reaching this count is the result.
    QCOMPARE(painted, 41 * 2 * 16 * 9);

    for(int id : {4095, 65535})
      QVERIFY(renderTile(static_cast<TileId>(id), static_cast<TileRotate>(255), wild, QSize(8, 8), BoardColorScheme::dark).pixel(4, 4) == 0);
  }

  void invalidRotationPaintsNoTrack()
  {
    // The default state is not reserved, so checking for the plain track colour is enough. The
    // four rotations lie above 7, the last valid one.
    for(int id = 1; id <= 32; ++id)
      for(int r : {8, 9, 12, 255})
      {
        const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { paintTile(p, static_cast<TileId>(id), QRectF(0, 0, 40, 40), static_cast<TileRotate>(r), {}); });
        for(const auto& op : ops)
        {
          // Track pens only ever stroke along a valid rotation.
          const bool trackStroke = (op.kind == PaintOp::Kind::Line || op.kind == PaintOp::Kind::Path) && op.pen.color() == BoardColorScheme::dark.track &&
                                   op.pen.width() == 8 && op.brush.style() == Qt::NoBrush;
          // Other operations are allowed, since a kind may still paint parts that are not track;
          // only a stroke with the colour and the 8-pixel width of track in a 40-pixel tile fails.
          QVERIFY2(!trackStroke, qPrintable(QStringLiteral("kind %1 rotation %2: %3").arg(id).arg(r).arg(describeStroke(op))));
        }
      }
  }
};

// Creates the application object that drawing text needs, then runs the slots. The moc include
// after it is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TileRendererTest)
#include "tst_tilerenderer.moc"
