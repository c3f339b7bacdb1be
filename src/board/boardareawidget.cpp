/*
 * Draws a board's tiles on a zoomable canvas and turns mouse, wheel, key and drag input into
 * signals, menus and method calls. Painting first reads tile data and mirrored properties into
 * ChunkTile values, which paintArea then draws either straight to the widget or into square
 * pictures kept in m_chunks. A kept picture is reused while its whole key compares equal, so a
 * change on the board needs an update() call but no clearing of pictures. Pixels and cells are
 * tied together by gridSize() and the origin, which painting, hit testing and update rectangles
 * must use alike.
 */
#include "board/boardareawidget.hpp"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>
#include <QPainter>

#include "board/assigntrainmimedata.hpp"
#include "board/blockhighlight.hpp"
#include "board/blocktilestate.hpp"
#include "board/boardcolorscheme.hpp"
#include "board/tilefollow.hpp"
#include "board/tileimagecache.hpp"
#include "board/tilemenu.hpp"
#include "board/tilerenderer.hpp"
#include "board/traingotomimedata.hpp"
#include "foundation/boundedtext.hpp"
#include "foundation/enum.hpp"
#include "foundation/locale.hpp"
#include "foundation/boardsettings.hpp"
#include "mirror/blockrailtile.hpp"
#include "mirror/nxbuttonrailtile.hpp"
#include "mirror/trainblockstatus.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"
#include "shell/mainwindow.hpp"

namespace
{
//! The quotient rounded towards negative infinity.
int floorDiv(int a, int b)
{
  // Plain division rounds towards zero, which would put pixel -1 in chunk 0. Here floorDiv(-1,
  // 375) is 0 - 1 = -1, while the exact floorDiv(-375, 375) stays -1.
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Pictures are shared by every canvas: most boards show the same few kinds.
TileImageCache& tileImageCache()
{
  static TileImageCache cache;
  return cache;
}

//! The property's value as the enum, or the fallback without the property.
template<class T>
T enumValue(const Object* object, const QString& name, T fallback)
{
  // A null object gives the fallback as well, so callers can pass the result of a lookup that
  // found nothing.
  if(const AbstractProperty* property = object ? object->getProperty(name) : nullptr)
    return static_cast<T>(property->toInt64());
  return fallback;
}

//! An enum property's value as a colour; only properties of type Enum count.
std::optional<Color> colorValue(const Object& object, const QString& name)
{
  // An empty result lets each caller choose its own default, such as yellow for a push button and
  // Color::None for a label.
  if(const AbstractProperty* property = object.getProperty(name); property && property->type() == ValueType::Enum)
    return static_cast<Color>(property->toInt64());
  return std::nullopt;
}
}

// Widens r to grid lines, because paintArea draws its lines and dots in steps of g from the area's
// corner. With g = 25, left 30 becomes 25 and right 60 becomes (60 + 24) / 25 * 25 = 75.
QRect rectToViewport(const QRect& r, int g)
{
  const int left = r.left() - r.left() % g;
  const int top = (r.top() / g) * g;
  const int right = ((r.right() + g - 1) / g) * g;
  const int bottom = ((r.bottom() + g - 1) / g) * g;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Takes the register of the main window. Without a main window it is null and blocks are drawn
// without highlights.
BoardAreaWidget::BoardAreaWidget(std::shared_ptr<Board> board, QWidget* parent)
  : BoardAreaWidget(std::move(board), MainWindow::instance ? MainWindow::instance->blockHighlight() : nullptr, parent)
{
}

BoardAreaWidget::BoardAreaWidget(std::shared_ptr<Board> board, BlockHighlight* blockHighlight, QWidget* parent)
  : QWidget(parent)
  , m_colorScheme{&BoardColorScheme::dark}
  , m_board{std::move(board)}
  , m_blockHighlight{blockHighlight}
{
  Q_ASSERT(m_board);
  // The four edges are looked up once and may each be null; the code that reads them tests for
  // that and uses a default.
  m_boardLeft = m_board->getProperty(QStringLiteral("left"));
  m_boardTop = m_board->getProperty(QStringLiteral("top"));
  m_boardRight = m_board->getProperty(QStringLiteral("right"));
  m_boardBottom = m_board->getProperty(QStringLiteral("bottom"));
  m_world = m_board->connection()->world();
  if(m_world)
    m_worldEdit = m_world->getProperty(QStringLiteral("edit"));

  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  setFocusPolicy(Qt::WheelFocus);
  setAcceptDrops(true);

  for(AbstractProperty* property : {m_boardLeft, m_boardTop, m_boardRight, m_boardBottom})
    if(property)
      connect(property, &BaseProperty::valueChanged, this, &BoardAreaWidget::updateMinimumSize);
  // the edit margin moves every cell and needs room of its own
  if(m_worldEdit)
    connect(m_worldEdit, &BaseProperty::valueChanged, this, &BoardAreaWidget::updateMinimumSize);
  connect(&BoardSettings::instance(), &SettingsBase::changed, this, &BoardAreaWidget::settingsChanged);
  if(m_blockHighlight)
    connect(m_blockHighlight, &BlockHighlight::colorsChanged, this, [this]() { update(); });

  // Objects the board already holds are followed from here on, so a change in one of them repaints
  // its tile.
  for(const auto& [location, object] : m_board->tileObjects())
    tileObjectAdded(location.x, location.y, object);

  // Runs after m_world is set, because updateGrid asks the world for edit mode; it also replaces
  // the dark scheme chosen above.
  settingsChanged();
  updateMinimumSize();
}

int BoardAreaWidget::boardMargin() const
{
  // In edit mode one empty cell surrounds the board on each side: the origins move by one and
  // updateMinimumSize adds two columns and two rows.
  return m_worldEdit && m_worldEdit->toBool() ? 1 : 0;
}

int BoardAreaWidget::originX() const
{
  // The board column drawn at pixel 0. With a left edge of -3 and edit mode on it is -4, so column
  // -3 starts at (-3 + 4) * g, one cell in.
  return m_boardLeft ? m_boardLeft->toInt() - boardMargin() : 0;
}

int BoardAreaWidget::originY() const
{
  return m_boardTop ? m_boardTop->toInt() - boardMargin() : 0;
}

void BoardAreaWidget::settingsChanged()
{
  const BoardSettings& settings = BoardSettings::instance();
  m_colorScheme = &getBoardColorScheme(settings.colorScheme.value());
  updateGrid();
  // Needed even though updateGrid can repaint: that happens only when the grid style changes, not
  // for a new colour scheme.
  update();
}

void BoardAreaWidget::updateGrid()
{
  const bool edit = m_world && m_world->getPropertyValueBool(QStringLiteral("edit"), false);
  const BoardSettings& settings = BoardSettings::instance();
  // Edit mode and operation each have a grid setting of their own; without a world the one for
  // operation applies.
  const BoardAreaGrid grid = edit ? settings.gridEditMode.value() : settings.gridOperateMode.value();
  if(grid != m_grid)
  {
    m_grid = grid;
    update();
  }
}

void BoardAreaWidget::updateMinimumSize()
{
  const int g = gridSize();
  const int m = boardMargin();
  const int left = m_boardLeft ? m_boardLeft->toInt() : 0;
  const int top = m_boardTop ? m_boardTop->toInt() : 0;
  // int64: an extent of 65536 cells at 99 px would overflow an int
  const qint64 columns = m_boardRight ? qint64{m_boardRight->toInt()} - left + 1 + 2 * m : 1;
  const qint64 rows = m_boardBottom ? qint64{m_boardBottom->toInt()} - top + 1 + 2 * m : 1;
  // Keeps the size within what Qt allows for a widget. A right edge left of the left edge gives a
  // negative extent, which becomes 0: left 5 and right 0 count as -4 columns.
  const auto clamp = [](qint64 pixels) { return static_cast<int>(std::clamp<qint64>(pixels, 0, QWIDGETSIZE_MAX)); };
  // The extra pixel is for the closing line at the right and bottom: ten columns at 25 px need 251
  // px.
  setMinimumSize(clamp(g * columns + 1), clamp(g * rows + 1));
  // The minimum size can stay the same while the origin moves, for example when the left and right
  // edges shift together, so the repaint is requested here.
  update();
}

void BoardAreaWidget::setZoomLevel(int value)
{
  // Clamped before the comparison, so a further step at either limit returns without a signal.
  value = std::clamp(value, zoomLevelMin, zoomLevelMax);
  if(value == m_zoomLevel)
    return;
  m_zoomLevel = value;
  updateMinimumSize();
  update();
  // Emitted last, so receivers already find the new level and minimum size in place.
  Q_EMIT zoomLevelChanged(m_zoomLevel);
}

// The callback keeps the cell and not the object: updateTile looks the tile up again and does
// nothing if it has gone.
void BoardAreaWidget::tileObjectAdded(int16_t x, int16_t y, const ObjectPtr& object)
{
  if(!object)
    return;
  // the canvas is the context: a tile object outliving it never calls into it
  followTilePicture(*object, m_board->getTileId({x, y}), this, [this, x, y]() { updateTile(x, y); });
}

QRect BoardAreaWidget::cellsUpdateRect(int x, int y, int w, int h) const
{
  const int g = gridSize();
  const int px = (x - originX()) * g;
  const int py = (y - originY()) * g;
  // Covers the tile, its shared border line and the preview outline around it. At g = 25 a single
  // cell at the origin gives pixels -1 to 26, which is what an outline half a pixel outside a 26
  // px square touches.
  return QRect(QPoint(px - 1, py - 1), QPoint(px + w * g + 1, py + h * g + 1));
}

void BoardAreaWidget::updateTile(int16_t x, int16_t y)
{
  // The size comes from the tile data, so a change repaints all the cells of a larger tile and not
  // just its first.
  const auto it = m_board->tileData().find({x, y});
  if(it == m_board->tileData().end())
    return;
  update(cellsUpdateRect(x, y, it->second.width(), it->second.height()));
}

QRect BoardAreaWidget::tileRect(int x, int y, int w, int h) const
{
  const int g = gridSize();
  const int px = (x - originX()) * g;
  const int py = (y - originY()) * g;
  // Leaves out the border line that painting shares between neighbours, so adjacent tiles do not
  // overlap in hit tests. At g = 25 a tile two cells wide spans 50 px here but is painted 51 px
  // wide.
  return QRect(QPoint(px, py), QPoint(px + w * g - 1, py + h * g - 1));
}

QRect BoardAreaWidget::tileRect(const Object& tile) const
{
  // A missing position counts as 0 and a missing size as one cell.
  return tileRect(tile.getPropertyValueInt(QStringLiteral("x"), 0), tile.getPropertyValueInt(QStringLiteral("y"), 0),
                  tile.getPropertyValueInt(QStringLiteral("width"), 1), tile.getPropertyValueInt(QStringLiteral("height"), 1));
}

TileLocation BoardAreaWidget::pointToTileLocation(const QPoint& point) const
{
  const int g = gridSize();
  // The reverse of the painting offset: at g = 25 with origin -4, pixel 60 is 60 / 25 - 4 = column
  // -2.
  const int x = point.x() / g + (m_boardLeft ? originX() : 0);
  const int y = point.y() / g + (m_boardTop ? originY() : 0);
  // Limited before the cast, since a value outside int16_t would otherwise wrap round to a cell on
  // the far side of the board.
  return {static_cast<int16_t>(std::clamp(x, -32768, 32767)), static_cast<int16_t>(std::clamp(y, -32768, 32767))};
}

TurnoutPosition BoardAreaWidget::getTurnoutPosition(const TileLocation& location) const
{
  // A cell without an object, or an object without the property, reads as Unknown; the getters
  // below work the same way with their own fallbacks.
  return enumValue(m_board->getTileObject(location).get(), QStringLiteral("position"), TurnoutPosition::Unknown);
}

SensorState BoardAreaWidget::getSensorState(const TileLocation& location) const
{
  return enumValue(m_board->getTileObject(location).get(), QStringLiteral("state"), SensorState::Unknown);
}

DirectionControlState BoardAreaWidget::getDirectionControlState(const TileLocation& location) const
{
  return enumValue(m_board->getTileObject(location).get(), QStringLiteral("state"), DirectionControlState::Both);
}

SignalAspect BoardAreaWidget::getSignalAspect(const TileLocation& location) const
{
  return enumValue(m_board->getTileObject(location).get(), QStringLiteral("aspect"), SignalAspect::Unknown);
}

DecouplerState BoardAreaWidget::getDecouplerState(const TileLocation& location) const
{
  return enumValue(m_board->getTileObject(location).get(), QStringLiteral("state"), DecouplerState::Deactivated);
}

bool BoardAreaWidget::getNXButtonEnabled(const TileLocation& location) const
{
  const auto object = m_board->getTileObject(location);
  // The class is checked first, so an "enabled" property on another kind of object does not count
  // as an enabled button.
  return dynamic_cast<const NXButtonRailTile*>(object.get()) && object->getPropertyValueBool(QStringLiteral("enabled"), false);
}

bool BoardAreaWidget::getNXButtonPressed(const TileLocation& location) const
{
  const auto* button = dynamic_cast<const NXButtonRailTile*>(m_board->getTileObject(location).get());
  return button && button->isPressed();
}

// Reads the values the tile's kind of picture depends on and leaves the other fields as the caller
// set them. These values are part of the chunk key, so a property that affects a picture must be
// read here; otherwise its change would leave the old picture on screen.
void BoardAreaWidget::readTileState(TileId id, const TileData& data, const Object* object, TilePaintState& state) const
{
  state.stateByte = data.state();
  switch(tileKind(id).picture)
  {
    case TilePicture::Turnout:
      state.position = enumValue(object, QStringLiteral("position"), TurnoutPosition::Unknown);
      break;
    case TilePicture::Signal:
      state.aspect = enumValue(object, QStringLiteral("aspect"), SignalAspect::Unknown);
      break;
    case TilePicture::Sensor:
      state.sensorState = enumValue(object, QStringLiteral("state"), SensorState::Unknown);
      break;
    case TilePicture::DirectionControl:
      state.directionControlState = enumValue(object, QStringLiteral("state"), DirectionControlState::Both);
      break;
    case TilePicture::Decoupler:
      state.decouplerState = enumValue(object, QStringLiteral("state"), DecouplerState::Deactivated);
      break;
    case TilePicture::NXButton:
      // A null object also fails this cast, and the button then keeps the defaults of the state.
      if(const auto* button = dynamic_cast<const NXButtonRailTile*>(object))
      {
        state.nxEnabled = button->getPropertyValueBool(QStringLiteral("enabled"), false);
        state.nxPressed = button->isPressed();
      }
      break;
    case TilePicture::Block:
      if(object)
        readBlockState(*object, data.rotate(), state.block);
      break;
    case TilePicture::PushButton:
      if(object)
      {
        state.text = BoundedText::line(object->getPropertyValueString(QStringLiteral("text"), {}));
        state.textColor = colorValue(*object, QStringLiteral("text_color")).value_or(Color::Black);
        state.color = colorValue(*object, QStringLiteral("color")).value_or(Color::Yellow);
      }
      break;
    case TilePicture::Switch:
      if(object)
      {
        state.switchValue = object->getPropertyValueBool(QStringLiteral("value"), false);
        state.text = BoundedText::line(object->getPropertyValueString(QStringLiteral("text"), {}));
        // Only the colours of the current position are read, so changing the other pair leaves the
        // key equal and the picture in use.
        if(state.switchValue)
        {
          state.textColor = colorValue(*object, QStringLiteral("text_color_on")).value_or(Color::Black);
          state.color = colorValue(*object, QStringLiteral("color_on")).value_or(Color::Yellow);
        }
        else
        {
          state.textColor = object->getPropertyValueEnum(QStringLiteral("text_color_off"), Color::White);
          state.color = object->getPropertyValueEnum(QStringLiteral("color_off"), Color::Gray);
        }
      }
      break;
    case TilePicture::Label:
      if(object)
      {
        state.backgroundColor = colorValue(*object, QStringLiteral("background_color")).value_or(Color::None);
        state.textColor = colorValue(*object, QStringLiteral("text_color")).value_or(Color::None);
        state.textAlign = object->getPropertyValueEnum(QStringLiteral("text_align"), TextAlign::Center);
        state.text = BoundedText::line(object->getPropertyValueString(QStringLiteral("text"), {}));
      }
      break;
    default:
      break;
  }
}

// Decides whether a kept picture can be shown again. Anything new that influences paintArea must
// be compared here, including further painter settings, which are listed one by one. The scheme is
// compared by address, and the tile list comes last because it is the longest comparison.
bool BoardAreaWidget::ChunkKey::operator==(const ChunkKey& other) const
{
  return gridSize == other.gridSize && left == other.left && top == other.top && grid == other.grid && scheme == other.scheme &&
         settings.showBlockSensorStates == other.settings.showBlockSensorStates && settings.turnoutDrawState == other.settings.turnoutDrawState &&
         devicePixelRatio == other.devicePixelRatio && dotsPerMeterX == other.dotsPerMeterX && dotsPerMeterY == other.dotsPerMeterY &&
         renderHints == other.renderHints && font == other.font && tiles == other.tiles;
}

// At 25 px this gives 384 / 25 = 15 cells, or 375 px a side; above 192 px the minimum of two cells
// applies.
int BoardAreaWidget::chunkCells() const
{
  // about 384 px a side: few pictures to copy, little to redo for one tile
  return std::max(2, 384 / gridSize());
}

bool BoardAreaWidget::readChunkTile(const TileLocation& location, const TileData& data, ChunkTile& tile) const
{
  // The tile being moved or resized is left out while its preview stands in for it. On false the
  // output tile is untouched.
  if(location == m_mouseMoveHideTileLocation || !isKnownTileId(data.id()))
    return false;
  // Replaces every field, because callers reuse one ChunkTile in a loop and may have moved its
  // contents away.
  tile = ChunkTile{location, data.id(), data.rotate(), data.width(), data.height(), {}, {}};
  const Object* object = nullptr;
  // Spares the map lookup for tiles that have no object; a tile whose object is not found is drawn
  // from its default state.
  if(data.hasObject())
  {
    const auto it = m_board->tileObjects().find(location);
    if(it != m_board->tileObjects().end())
      object = it->second.get();
  }
  readTileState(tile.id, data, object, tile.state);
  // Testing for an empty register first avoids reading the id of each block. A block that is not
  // registered gets an empty list and no stripes.
  if(tile.id == TileId::RailBlock && object && m_blockHighlight && !m_blockHighlight->blockColors().isEmpty())
    tile.highlight = m_blockHighlight->blockColors().value(object->getPropertyValueString(QStringLiteral("id"), {}));
  return true;
}

// Puts one tile into each requested chunk it touches. The window starts at chunk cx0, cy0 and
// chunks must hold columns * rows lists.
void BoardAreaWidget::addToChunks(const TileLocation& location, const TileData& data, int cx0, int cy0, int columns, int rows,
                                  std::vector<std::vector<ChunkTile>>& chunks) const
{
  const int g = gridSize();
  const int span = chunkCells() * g;
  // the tile's rectangle reaches one pixel past its cells to the right and bottom
  const int px = (location.x - originX()) * g;
  const int py = (location.y - originY()) * g;
  const int firstX = std::max(cx0, floorDiv(px, span));
  // With g = 25 and chunks of 375 px, a tile in column 14 at origin 0 ends at 350 + 25 = 375, so
  // it also goes into chunk 1, where its border line lies.
  const int lastX = std::min(cx0 + columns - 1, floorDiv(px + data.width() * g, span));
  const int firstY = std::max(cy0, floorDiv(py, span));
  const int lastY = std::min(cy0 + rows - 1, floorDiv(py + data.height() * g, span));
  ChunkTile tile;
  // The state is read last and once, after tiles outside the window are dropped, because it
  // involves property lookups.
  if(firstX > lastX || firstY > lastY || !readChunkTile(location, data, tile))
    return;
  // Lists are stored row by row, the order in which paintEvent takes them out again.
  for(int cy = firstY; cy <= lastY; ++cy)
    for(int cx = firstX; cx <= lastX; ++cx)
      chunks[static_cast<size_t>((cy - cy0) * columns + (cx - cx0))].push_back(tile);
}

// Collects the tiles of the one chunk that contains the pixel, by the same selection that
// paintEvent uses.
std::vector<BoardAreaWidget::ChunkTile> BoardAreaWidget::chunkTiles(const QPoint& pixel) const
{
  const int span = chunkCells() * gridSize();
  std::vector<std::vector<ChunkTile>> chunks(1);
  for(const auto& [location, data] : m_board->tileData())
    addToChunks(location, data, floorDiv(pixel.x(), span), floorDiv(pixel.y(), span), 1, 1, chunks);
  return std::move(chunks.front());
}

// Paints background, grid, tiles and highlights in widget coordinates. The area must start on a
// multiple of the grid size, and painter settings are restored at the end, so the same code serves
// the widget and a chunk picture.
void BoardAreaWidget::paintArea(QPainter& painter, const QRect& area, BoardAreaGrid grid, const BoardColorScheme& scheme,
                                const TilePainter::Settings& settings, const std::vector<ChunkTile>& tiles) const
{
  const int g = gridSize();
  const int left = originX();
  const int top = originY();
  painter.save();
  painter.fillRect(area, scheme.background);
  if(grid == BoardAreaGrid::Line || grid == BoardAreaGrid::Dot)
  {
    // Lines one pixel wide stay sharp without antialiasing, which is switched on again for the
    // tiles.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(scheme.grid);
    if(grid == BoardAreaGrid::Line)
    {
      for(int y = area.top(); y <= area.bottom(); y += g)
        painter.drawLine(area.left(), y, area.right(), y);
      for(int x = area.left(); x <= area.right(); x += g)
        painter.drawLine(x, area.top(), x, area.bottom());
    }
    else
    {
      // Dots are gathered first so that the whole area needs a single draw call.
      QList<QPoint> points;
      for(int y = area.top(); y <= area.bottom(); y += g)
        for(int x = area.left(); x <= area.right(); x += g)
          points.append(QPoint(x, y));
      painter.drawPoints(points.constData(), static_cast<int>(points.size()));
    }
  }

  painter.setRenderHint(QPainter::Antialiasing, true);
  TileImageCache& cache = tileImageCache();
  for(const ChunkTile& tile : tiles)
  {
    painter.setBrush(Qt::NoBrush);
    // One pixel more than the cells in each direction, so neighbouring tiles share their border
    // line.
    const QRectF r((tile.location.x - left) * g, (tile.location.y - top) * g, tile.width * g + 1, tile.height * g + 1);
    cache.paint(painter, tile.id, r, tile.rotate, tile.state, g + 1, scheme, settings);

    // Highlights go over the finished tile as translucent stripes, one per colour in the order of
    // the list.
    if(!tile.highlight.isEmpty())
    {
      const qsizetype n = tile.highlight.size();
      const bool alongX = tile.rotate != TileRotate::Deg0;
      // The stripes divide the block along its length. Two colours on a horizontal block 51 px
      // wide give 25.5 each, which truncates to stripes of 25 px starting at 0 and 25.
      const qreal length = (alongX ? r.width() : r.height()) / n;
      painter.setPen(Qt::NoPen);
      for(qsizetype i = 0; i < n; ++i)
      {
        QColor color = toQColor(tile.highlight.at(i));
        color.setAlphaF(scheme.blockHighlightAlpha);
        const QRect stripe = alongX ? QRect(static_cast<int>(r.x() + i * length), static_cast<int>(r.y()), static_cast<int>(length), static_cast<int>(r.height()))
                                    : QRect(static_cast<int>(r.x()), static_cast<int>(r.y() + i * length), static_cast<int>(r.width()), static_cast<int>(length));
        painter.fillRect(stripe, color);
      }
    }
  }
  painter.restore();
}

// Brings the visible chunks up to date and copies them to the widget, then draws the preview on
// top. The preview is not part of a chunk, so moving it leaves the kept pictures valid.
void BoardAreaWidget::paintEvent(QPaintEvent* event)
{
  const QColor previewFill(16, 16, 16, 128);
  const QColor refusedFill(255, 0, 0, 128);
  const QColor previewOutline(Qt::white);
  const QColor refusedOutline(Qt::red);

  const int g = gridSize();
  const int left = originX();
  const int top = originY();
  const BoardColorScheme& scheme = *m_colorScheme;
  const TilePainter::Settings settings = TilePainter::boardSettings();
  const bool previewShown = m_mouseMoveAction != MouseMoveAction::None && m_mouseMoveTileId != TileId::None;

  QPainter painter(this);
  const QRect viewport = rectToViewport(event->rect(), g);

  // Chunk pictures replace painting only where a copy lands on whole device pixels.
  const QTransform& transform = painter.worldTransform();
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  // Scaling, rotation, a fractional offset or a ratio such as 1.5 would resample the pictures, so
  // in those cases the tiles are painted directly.
  const bool chunked = transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
                       transform.dy() == std::floor(transform.dy()) && dpr == std::floor(dpr) && dpr >= 1 &&
                       painter.compositionMode() == QPainter::CompositionMode_SourceOver;
  if(!chunked)
  {
    // Both end values are exclusive: pixels 50 to 125 at 25 px with origin 0 give firstColumn 2
    // and endColumn 76 / 25 + 2 = 5.
    const int firstColumn = viewport.left() / g + left;
    const int endColumn = (viewport.right() - viewport.left() + 1) / g + firstColumn;
    const int firstRow = viewport.top() / g + top;
    const int endRow = (viewport.bottom() - viewport.top() + 1) / g + firstRow;
    std::vector<ChunkTile> tiles;
    ChunkTile tile;
    for(const auto& [location, data] : m_board->tileData())
    {
      // The whole extent is tested, so a wide tile that starts left of the area but reaches into
      // it is still painted.
      if(location.x + data.width() <= firstColumn || location.x >= endColumn || location.y + data.height() <= firstRow || location.y >= endRow)
        continue;
      if(readChunkTile(location, data, tile))
        tiles.push_back(std::move(tile));
    }
    paintArea(painter, viewport, m_grid, scheme, settings, tiles);
  }
  else
  {
    const int span = chunkCells() * g;
    // Chunks are numbered from the widget's corner. Pixels 350 to 400 with a span of 375 touch
    // chunks 0 and 1, so columns is 1 - 0 + 1 = 2.
    const int cx0 = floorDiv(viewport.left(), span);
    const int cy0 = floorDiv(viewport.top(), span);
    const int columns = floorDiv(viewport.right(), span) - cx0 + 1;
    const int rows = floorDiv(viewport.bottom(), span) - cy0 + 1;
    std::vector<std::vector<ChunkTile>> tiles(static_cast<size_t>(columns * rows));
    // A single pass over the board fills the lists of all visible chunks, instead of one pass for
    // each chunk.
    for(const auto& [location, data] : m_board->tileData())
      addToChunks(location, data, cx0, cy0, columns, rows, tiles);

    // Everything but the tile list is the same for all chunks of this paint, so the loop below
    // replaces that one field.
    ChunkKey key{g, left, top, m_grid, &scheme, settings, dpr, 0, 0, painter.renderHints(), painter.font().key(), {}};
    if(const QPaintDevice* device = painter.device())
    {
      // Converts dots per inch to dots per metre: 96 / 0.0254 rounds to 3780. The picture takes
      // over the device's resolution so that fonts sized in points come out equally large.
      key.dotsPerMeterX = qRound(device->logicalDpiX() / 0.0254);
      key.dotsPerMeterY = qRound(device->logicalDpiY() / 0.0254);
    }
    // an opaque background makes every chunk opaque: it replaces what lies below
    const bool opaque = scheme.background.alpha() == 255;
    for(int row = 0; row < rows; ++row)
      for(int column = 0; column < columns; ++column)
      {
        const QPoint index(cx0 + column, cy0 + row);
        const QPoint origin(index.x() * span, index.y() * span);
        // Each list is used for one chunk, so it can be moved instead of copied.
        key.tiles = std::move(tiles[static_cast<size_t>(row * columns + column)]);
        const QImage* image = nullptr;
        std::unique_ptr<Chunk> made;
        // The position finds the kept picture and the key decides whether it still fits; a stale
        // one is replaced by the insert below.
        if(const Chunk* kept = m_chunks.object(index); kept && kept->key == key)
          image = &kept->image;
        else
        {
          // The picture is created in device pixels, 750 a side for a span of 375 at ratio 2; with
          // the ratio set on it, painting continues in logical pixels.
          made = std::make_unique<Chunk>(Chunk{key, QImage(QSize(span, span) * dpr, QImage::Format_ARGB32_Premultiplied)});
          made->image.setDevicePixelRatio(dpr);
          made->image.setDotsPerMeterX(key.dotsPerMeterX);
          made->image.setDotsPerMeterY(key.dotsPerMeterY);
          // A new QImage has undefined contents, which would show through a translucent
          // background.
          made->image.fill(Qt::transparent);
          // This painter ends with the enclosing block, before the picture is drawn on the widget.
          QPainter chunkPainter(&made->image);
          chunkPainter.setRenderHints(painter.renderHints());
          chunkPainter.setFont(painter.font());
          // Shifts the chunk's corner to the picture's origin, so paintArea can keep using widget
          // coordinates.
          chunkPainter.translate(-origin);
          paintArea(chunkPainter, QRect(origin, QSize(span, span)), m_grid, scheme, settings, made->key.tiles);
          image = &made->image;
        }
        if(opaque)
          painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(origin, *image);
        // Back to the mode the chunked path requires at its start, for the next chunk and for the
        // preview.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if(made)
        {
          // Read into a variable first, because the order in which arguments are evaluated is not
          // fixed and release() empties the pointer. The insert comes after drawing, since the
          // cache deletes an entry at once when its cost exceeds the limit.
          const auto cost = made->image.sizeInBytes();
          m_chunks.insert(index, made.release(), cost);
        }
      }
  }
  painter.setRenderHint(QPainter::Antialiasing, true);

  if(previewShown && m_mouseMoveTileLocation != TileLocation::invalid)
  {
    const auto drawPreview = [&](const QRectF& p, bool refused)
    {
      painter.fillRect(p, refused ? refusedFill : previewFill);
      painter.setPen(refused ? refusedOutline : previewOutline);
      painter.setBrush(Qt::NoBrush);
      // Half a pixel outwards puts the line on the pixels just outside the tile; cellsUpdateRect
      // includes them, so a moved preview leaves no trace.
      painter.drawRect(p.adjusted(-0.5, -0.5, 0.5, 0.5));
      if(!refused)
      {
        painter.save();
        // Keeps the tile picture inside its rectangle and so off the outline just drawn.
        painter.setClipRect(p);
        TilePainter tilePainter(painter, g + 1, scheme, settings);
        tilePainter.draw(m_mouseMoveTileId, p, m_mouseMoveTileRotate, false);
        painter.restore();
      }
    };
    if(m_mouseMoveAction == MouseMoveAction::ResizeTile)
    {
      // While resizing, the hidden tile's cell is the fixed top left corner and the pointer gives
      // the opposite one.
      const TileLocation origin = m_mouseMoveHideTileLocation;
      // A pointer left of or above the corner still gives one cell: from column 4, pointer column
      // 6 gives width 3 and column 2 gives width 1.
      const int width = std::max(0, m_mouseMoveTileLocation.x - origin.x) + 1;
      const int height = std::max(0, m_mouseMoveTileLocation.y - origin.y) + 1;
      // The size follows the pointer as part of painting. The field holds at most 255, while the
      // uncut width is used for the preview and the limit check.
      m_mouseMoveTileWidth = static_cast<uint8_t>(std::min(width, 255));
      m_mouseMoveTileHeight = static_cast<uint8_t>(std::min(height, 255));
      const QRectF p((origin.x - left) * g, (origin.y - top) * g, width * g + 1, height * g + 1);
      // Beyond the limit the area is shown in red and without the tile picture.
      drawPreview(p, width > m_mouseMoveTileWidthMax || height > m_mouseMoveTileHeightMax);
    }
    else
    {
      const QRectF p((m_mouseMoveTileLocation.x - left) * g, (m_mouseMoveTileLocation.y - top) * g, m_mouseMoveTileWidth * g + 1, m_mouseMoveTileHeight * g + 1);
      drawPreview(p, false);
    }
  }
}

// A new action starts with a blank preview, so tile, rotation, size and hidden cell must be set
// after this call. The maximum size is kept, and repeating the current action resets nothing.
void BoardAreaWidget::setMouseMoveAction(MouseMoveAction action)
{
  if(action == m_mouseMoveAction)
    return;
  m_mouseMoveAction = action;
  m_mouseMoveTileId = TileId::None;
  m_mouseMoveTileRotate = TileRotate::Deg0;
  m_mouseMoveTileWidth = 1;
  m_mouseMoveTileHeight = 1;
  m_mouseMoveHideTileLocation = TileLocation::invalid;
  update();
}

void BoardAreaWidget::setMouseMoveTileId(TileId id)
{
  if(id == m_mouseMoveTileId)
    return;
  m_mouseMoveTileId = id;
  update();
}

void BoardAreaWidget::setMouseMoveTileRotate(TileRotate rotate)
{
  if(rotate == m_mouseMoveTileRotate)
    return;
  m_mouseMoveTileRotate = rotate;
  update();
}

void BoardAreaWidget::setMouseMoveTileSize(uint8_t width, uint8_t height)
{
  if(width == m_mouseMoveTileWidth && height == m_mouseMoveTileHeight)
    return;
  m_mouseMoveTileWidth = width;
  m_mouseMoveTileHeight = height;
  // The whole canvas is repainted, since a smaller preview must also clear the cells it no longer
  // covers.
  update();
}

// A hidden tile drops out of its chunks' tile lists, so their keys differ and they are redrawn
// without it; showing it again works the same way.
void BoardAreaWidget::setMouseMoveHideTileLocation(TileLocation location)
{
  if(location == m_mouseMoveHideTileLocation)
    return;
  m_mouseMoveHideTileLocation = location;
  update();
}

void BoardAreaWidget::setMouseMoveTileSizeMax(uint8_t width, uint8_t height)
{
  if(width == m_mouseMoveTileWidthMax && height == m_mouseMoveTileHeightMax)
    return;
  m_mouseMoveTileWidthMax = width;
  m_mouseMoveTileHeightMax = height;
  update();
}

bool BoardAreaWidget::event(QEvent* event)
{
  if(event->type() != QEvent::ToolTip)
    return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  // Tooltip text is looked up on request, so it shows the state at that moment.
  const QString text = getTileToolTip(pointToTileLocation(help->pos()));
  if(!text.isEmpty())
    QToolTip::showText(help->globalPos(), text, this);
  else
  {
    // Removes a tip still open from another tile. Ignoring the event lets a parent widget offer
    // its own.
    QToolTip::hideText();
    event->ignore();
  }
  return true;
}

void BoardAreaWidget::mousePressEvent(QMouseEvent* event)
{
  const QPoint pos = event->position().toPoint();
  if(event->button() == Qt::LeftButton)
  {
    m_mouseLeftButtonPressed = true;
    m_mouseLeftButtonPressedPos = pos;
    // The release compares its cell with this one; nothing is emitted yet because the press may
    // turn into a drag.
    m_mouseLeftButtonPressedTile = pointToTileLocation(pos);
  }
  else if(event->button() == Qt::RightButton)
  {
    m_mouseRightButtonPressed = true;
    m_mouseRightButtonPressedPos = pos;
  }
}

void BoardAreaWidget::mouseReleaseEvent(QMouseEvent* event)
{
  const QPoint pos = event->position().toPoint();
  if(event->button() == Qt::LeftButton && m_mouseLeftButtonPressed)
  {
    m_mouseLeftButtonPressed = false;
    // The release that ends a drag must not count as a click on the tile.
    if(m_dragging)
    {
      m_dragging = false;
      return;
    }
    const TileLocation cell = pointToTileLocation(pos);
    // Pressing on one tile and letting go over another is not a click.
    if(cell == m_mouseLeftButtonPressedTile)
      Q_EMIT tileClicked(cell.x, cell.y);
  }
  else if(event->button() == Qt::RightButton && m_mouseRightButtonPressed)
  {
    m_mouseRightButtonPressed = false;
    // Read before the signal: a receiver that ends the action clears the tile id, and the same
    // click would then open a menu as well.
    const bool previewShown = m_mouseMoveTileId != TileId::None;
    const int distance = (pos - m_mouseRightButtonPressedPos).manhattanLength();
    // Up to 4 px of movement still counts as a click. With a preview shown a longer movement is
    // accepted too, but no menu follows.
    if(distance <= 4 || previewShown)
      Q_EMIT rightClicked();
    if(distance <= 4 && !previewShown)
    {
      // The menu belongs to the tile under the press, even if the pointer has slipped into the
      // next cell.
      if(QMenu* menu = getTileMenu(m_board->getTileObject(pointToTileLocation(m_mouseRightButtonPressedPos)), this))
      {
        // deleted with the canvas too, should it go while the menu is open
        QPointer<QMenu> guard(menu);
        menu->exec(QCursor::pos());
        // The guard is null when the menu is already gone, and deleting null does nothing.
        delete guard.data();
      }
    }
  }
}

void BoardAreaWidget::mouseMoveEvent(QMouseEvent* event)
{
  if(m_dragging)
    return;
  const QPoint pos = event->position().toPoint();

  // The held button is checked besides the recorded press, in case the release went to another
  // widget.
  if(m_mouseLeftButtonPressed && (event->buttons() & Qt::LeftButton) &&
     (pos - m_mouseLeftButtonPressedPos).manhattanLength() >= QApplication::startDragDistance())
  {
    // Uses the press position, because the pointer may have left the block by the time the drag
    // distance is reached.
    const ObjectPtr object = m_board->getTileObject(pointToTileLocation(m_mouseLeftButtonPressedPos));
    const auto* block = dynamic_cast<const BlockRailTile*>(object.get());
    if(block && !block->trains().empty())
    {
      // The half of the block that was grabbed sets the direction carried by the drag.
      const BlockTrainDirection direction = getBlockTrainDirection(*block, m_mouseLeftButtonPressedPos);
      // Takes the first train of the block; an empty entry or one without a train id starts no
      // drag.
      const ObjectProperty* train = block->trains().front() ? block->trains().front()->getObjectProperty(QStringLiteral("train")) : nullptr;
      if(direction != BlockTrainDirection::Unknown && train && !train->objectId().isEmpty())
      {
        // Set before exec, whose nested event loop can deliver further mouse events to this
        // canvas. It is cleared by the drop or by the left release.
        m_dragging = true;
        auto* drag = new QDrag(this);
        // The drag takes ownership of the mime data, and Qt deletes the drag object itself.
        drag->setMimeData(new TrainGotoMimeData(train->objectId(), direction));
        drag->exec(Qt::MoveAction);
        // the canvas may be gone when the nested loop of the drag returns
        return;
      }
    }
  }

  if(hasMouseTracking())
  {
    const TileLocation cell = pointToTileLocation(pos);
    // Movement within a cell is dropped here, so the signal and the preview repaint happen once
    // per cell.
    if(cell != m_mouseMoveTileLocation)
    {
      const TileLocation old = m_mouseMoveTileLocation;
      // Stored before the signal, so receivers that ask for the current cell get the new one.
      m_mouseMoveTileLocation = cell;
      Q_EMIT mouseTileLocationChanged(cell.x, cell.y);
      if(m_mouseMoveTileId != TileId::None)
        updatePreviewArea(old, cell);
    }
  }
  QWidget::mouseMoveEvent(event);
}

void BoardAreaWidget::updatePreviewArea(TileLocation old, TileLocation cell)
{
  switch(m_mouseMoveAction)
  {
    case MouseMoveAction::AddTile:
    case MouseMoveAction::MoveTile:
      // No old cell is known after the pointer has entered the canvas, so there is no earlier
      // preview to clear.
      if(old != TileLocation::invalid)
        update(cellsUpdateRect(old.x, old.y, m_mouseMoveTileWidth, m_mouseMoveTileHeight));
      update(cellsUpdateRect(cell.x, cell.y, m_mouseMoveTileWidth, m_mouseMoveTileHeight));
      break;
    case MouseMoveAction::ResizeTile:
    {
      const TileLocation origin = m_mouseMoveHideTileLocation;
      // The farther of both positions covers growing and shrinking alike: from column 4, moving
      // from 8 back to 6 repaints up to 8, five columns.
      const int farX = old == TileLocation::invalid ? cell.x : std::max(old.x, cell.x);
      const int farY = old == TileLocation::invalid ? cell.y : std::max(old.y, cell.y);
      update(cellsUpdateRect(origin.x, origin.y, std::max(1, farX - origin.x + 1), std::max(1, farY - origin.y + 1)));
      break;
    }
    case MouseMoveAction::None:
      break;
  }
}

void BoardAreaWidget::wheelEvent(QWheelEvent* event)
{
  // Control must be the sole modifier. Other wheel events go to the base class, which leaves them
  // to a surrounding scroll area.
  if(event->modifiers() == Qt::ControlModifier && event->angleDelta().y() != 0)
  {
    // One level per event however far the wheel turned; setZoomLevel handles the limits.
    setZoomLevel(m_zoomLevel + (event->angleDelta().y() > 0 ? 1 : -1));
    event->accept();
    return;
  }
  QWidget::wheelEvent(event);
}

void BoardAreaWidget::keyPressEvent(QKeyEvent* event)
{
  if(event->matches(QKeySequence::ZoomIn))
    setZoomLevel(m_zoomLevel + 1);
  else if(event->matches(QKeySequence::ZoomOut))
    setZoomLevel(m_zoomLevel - 1);
  else
    QWidget::keyPressEvent(event);
}

void BoardAreaWidget::leaveEvent(QEvent* event)
{
  // Forgetting the cell makes a return to the same one count as a change, so the signal and the
  // preview come back.
  m_mouseMoveTileLocation = TileLocation::invalid;
  Q_EMIT mouseTileLocationChanged(TileLocation::invalid.x, TileLocation::invalid.y);
  // The whole canvas is repainted because the cell of the old preview has just been overwritten.
  if(m_mouseMoveTileId != TileId::None)
    update();
  QWidget::leaveEvent(event);
}

// Builds the tip as rich text: a bold name or text, then a line for the state if there is one. An
// empty result makes event() hide the tip.
QString BoardAreaWidget::getTileToolTip(const TileLocation& location) const
{
  const ObjectPtr object = m_board->getTileObject(location);
  if(!object)
    return {};
  // names and texts come from the server: escaped for the rich text
  const QString name = BoundedText::line(object->getPropertyValueString(QStringLiteral("name"), {})).toHtmlEscaped();
  const auto stateLine = [&object](const char* propertyName)
  {
    // Without the property the line is left out and the tip consists of the name alone.
    const AbstractProperty* property = object->getProperty(QString::fromLatin1(propertyName));
    if(!property)
      return QString();
    return QStringLiteral("<br>") + (property->displayName() + QStringLiteral(": ") + translateEnum(*property)).toHtmlEscaped();
  };
  const TileId id = m_board->getTileId(location);
  if(isRailTurnout(id))
    return QStringLiteral("<b>") + name + QStringLiteral("</b>") + stateLine("position");
  switch(id)
  {
    case TileId::RailSignal2Aspect:
    case TileId::RailSignal3Aspect:
      return QStringLiteral("<b>") + name + QStringLiteral("</b>") + stateLine("aspect");
    case TileId::RailSensor:
    case TileId::RailBlock:
    case TileId::RailDirectionControl:
      return QStringLiteral("<b>") + name + QStringLiteral("</b>") + stateLine("state");
    case TileId::RailNXButton:
      return QStringLiteral("<b>") + name + QStringLiteral("</b>");
    case TileId::Switch:
    {
      // A switch is headed by its own text and not by its name.
      QString text = QStringLiteral("<b>") + BoundedText::line(object->getPropertyValueString(QStringLiteral("text"), {})).toHtmlEscaped() + QStringLiteral("</b>");
      const AbstractProperty* value = object->getProperty(QStringLiteral("value"));
      if(value && value->hasAttribute(AttributeName::AliasKeys))
      {
        const QVariantList keys = value->getAttribute(AttributeName::AliasKeys, {}).toList();
        const QVariantList texts = value->getAttribute(AttributeName::AliasValues, {}).toList();
        // The two lists belong together by index, so they are used only when equally long. With
        // keys false, true and texts "Off", "On", a true value has index 1 and shows "On".
        if(keys.size() == texts.size())
        {
          const qsizetype index = keys.indexOf(QVariant(value->toBool()));
          if(index >= 0)
            text += QStringLiteral("<br>") + (value->displayName() + QStringLiteral(": ") + (Locale::instance ? Locale::instance->parse(texts[index].toString()) : texts[index].toString())).toHtmlEscaped();
        }
      }
      return text;
    }
    default:
      return {};
  }
}

// Tells which half of a block a point lies in; dragging a train out and dropping one in both
// depend on it. The sides agree with the arrows of blockTileText: A is left or bottom, B is right
// or top.
BlockTrainDirection BoardAreaWidget::getBlockTrainDirection(const Object& block, const QPoint& point) const
{
  const QRect r = tileRect(block);
  if(!r.contains(point))
    return BlockTrainDirection::Unknown;
  // A block without a usable rotation is treated like Deg0, as a vertical one.
  const AbstractProperty* rotate = block.getProperty(QStringLiteral("rotate"));
  if(rotate && rotate->type() == ValueType::Enum)
  {
    const auto value = static_cast<TileRotate>(rotate->toInt64());
    // For a block 50 px wide, offsets 0 to 24 are the A half and 25 to 49 the B half.
    if(value == TileRotate::Deg90)
      return point.x() - r.left() < r.width() / 2 ? BlockTrainDirection::TowardsA : BlockTrainDirection::TowardsB;
    // Other rotations have no halves defined here, so neither a drag nor a drop goes ahead.
    if(value != TileRotate::Deg0)
      return BlockTrainDirection::Unknown;
  }
  return point.y() - r.top() < r.height() / 2 ? BlockTrainDirection::TowardsB : BlockTrainDirection::TowardsA;
}

namespace
{
bool hasTrainFormat(const QMimeData* data)
{
  return data && (data->hasFormat(TrainGotoMimeData::mimeType) || data->hasFormat(AssignTrainMimeData::mimeType));
}
}

void BoardAreaWidget::dragEnterEvent(QDragEnterEvent* event)
{
  if(!hasTrainFormat(event->mimeData()))
    return;
  // Cleared so that the first move of a new drag is judged, even in the cell where the last drag
  // ended.
  m_dragMoveTileLocation = TileLocation::invalid;
  event->acceptProposedAction();
}

void BoardAreaWidget::dragMoveEvent(QDragMoveEvent* event)
{
  const TileLocation cell = pointToTileLocation(event->position().toPoint());
  // The board is asked once per cell and not for each movement inside it.
  if(cell == m_dragMoveTileLocation)
    return;
  m_dragMoveTileLocation = cell;
  if(hasTrainFormat(event->mimeData()) && m_board->getTileId(cell) == TileId::RailBlock)
    event->accept();
  else
    event->ignore();
}

void BoardAreaWidget::dropEvent(QDropEvent* event)
{
  const QPoint pos = event->position().toPoint();
  const TileLocation cell = pointToTileLocation(pos);
  const QMimeData* data = event->mimeData();
  // Refused from the start, so each early return below rejects the drop; it is accepted once the
  // call has been made.
  event->ignore();
  if(!data || m_board->getTileId(cell) != TileId::RailBlock)
    return;

  if(data->hasFormat(TrainGotoMimeData::mimeType))
  {
    // The drop ends a drag that began on this canvas. Left set, m_dragging would make
    // mouseMoveEvent return early from then on.
    m_mouseLeftButtonPressed = false;
    m_dragging = false;
    // The format name alone is not enough: the cast succeeds for an object of this class and gives
    // null for other data that carries the same format.
    const auto* gotoData = qobject_cast<const TrainGotoMimeData*>(data);
    const ObjectPtr block = m_board->getTileObject(cell);
    if(!gotoData || !block)
      return;
    const BlockTrainDirection half = getBlockTrainDirection(*block, pos);
    const auto payload = gotoData->payload();
    if(half == BlockTrainDirection::Unknown || !payload)
      return;
    // The half is turned round here, unlike at the start of a drag: dropping on the A half asks
    // for TowardsB, and dropping on the B half for TowardsA.
    const BlockTrainDirection target = half == BlockTrainDirection::TowardsA ? BlockTrainDirection::TowardsB : BlockTrainDirection::TowardsA;
    // Kept in a variable because the string_view below points into it. A train id of "train_1"
    // gives the path "train_1.goto".
    const QByteArray path = (payload->trainId + QStringLiteral(".goto")).toUtf8();
    // the reply is not looked at: the train's move shows through the server's events
    callMethodR<bool>(*m_board->connection(), std::string_view(path.constData(), static_cast<size_t>(path.size())),
      std::function<void(const bool&, std::optional<const Error>)>([](const bool&, std::optional<const Error>) {}),
      block->getPropertyValueString(QStringLiteral("id"), {}), target);
    event->accept();
  }
  else if(data->hasFormat(AssignTrainMimeData::mimeType))
  {
    const auto* assignData = qobject_cast<const AssignTrainMimeData*>(data);
    const ObjectPtr object = m_board->getTileObject(cell);
    auto* block = dynamic_cast<BlockRailTile*>(object.get());
    // A tile of another class, or a block whose object lacks the method, leaves the drop refused.
    Method* method = block ? block->getMethod(QStringLiteral("assign_train")) : nullptr;
    if(!assignData || !method)
      return;
    // No callback is passed, so the outcome of the call is not reported here.
    callMethod(*method, nullptr, assignData->trainId());
    event->accept();
  }
}
