#pragma once

#include <QCache>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/blocktraindirection.hpp"
#include "board/boardareagrid.hpp"
#include "board/color.hpp"
#include "board/decouplerstate.hpp"
#include "board/directioncontrolstate.hpp"
#include "board/sensorstate.hpp"
#include "board/signalindication.hpp"
#include "board/tilerenderer.hpp"
#include "board/tileid.hpp"
#include "board/tilerotate.hpp"
#include "board/turnoutposition.hpp"
#include "mirror/board.hpp"

class AbstractProperty;
class BlockHighlight;
class Object;
struct BoardColorScheme;
struct TilePaintState;

// The widened viewport of a paint event: r grown to whole cells of size g.
QRect rectToViewport(const QRect& r, int g);

// The zoomable canvas of one board: paints its tiles with their live state,
// block highlights, the grid and the preview of a tile being edited, and turns
// mouse input into signals for the board window.
class BoardAreaWidget : public QWidget
{
  Q_OBJECT

public:
  //! One tile as a chunk picture shows it: where, what and its live state.
  struct ChunkTile
  {
    TileLocation location;
    TileId id = TileId::None;
    TileRotate rotate = TileRotate::Deg0;
    int width = 1;
    int height = 1;
    TilePaintState state;
    QList<Color> highlight;

    bool operator==(const ChunkTile&) const = default;
  };

  //! Everything a chunk picture depends on; the picture is kept while it stays equal.
  struct ChunkKey
  {
    int gridSize = 0;
    int left = 0;
    int top = 0;
    BoardAreaGrid grid = BoardAreaGrid::None;
    const BoardColorScheme* scheme = nullptr;
    TilePainter::Settings settings;
    qreal devicePixelRatio = 1;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    QPainter::RenderHints renderHints;
    QString font;
    //! In paint order: every tile whose rectangle reaches into the chunk.
    std::vector<ChunkTile> tiles;

    bool operator==(const ChunkKey& other) const;
  };

  enum class MouseMoveAction : int
  {
    None = 0,
    AddTile = 1,
    MoveTile = 2,
    ResizeTile = 3,
  };

  static constexpr int zoomLevelMin = -2;
  static constexpr int zoomLevelMax = 15;

  //! Takes the block highlights of the main window.
  explicit BoardAreaWidget(std::shared_ptr<Board> board, QWidget* parent = nullptr);
  //! With highlights of the caller's own (none: no block is highlighted).
  BoardAreaWidget(std::shared_ptr<Board> board, BlockHighlight* blockHighlight, QWidget* parent);

  const std::shared_ptr<Board>& board() const { return m_board; }
  int zoomLevel() const { return m_zoomLevel; }
  //! Cell size in pixels at the current zoom level.
  int gridSize() const { return 24 + 5 * m_zoomLevel; }
  //! One empty cell around the used extent while the world is in edit mode.
  int boardMargin() const;
  BoardAreaGrid grid() const { return m_grid; }
  const BoardColorScheme& colorScheme() const { return *m_colorScheme; }

  MouseMoveAction mouseMoveAction() const { return m_mouseMoveAction; }
  TileRotate mouseMoveTileRotate() const { return m_mouseMoveTileRotate; }
  uint8_t mouseMoveTileWidth() const { return m_mouseMoveTileWidth; }
  uint8_t mouseMoveTileHeight() const { return m_mouseMoveTileHeight; }
  TileLocation mouseMoveTileLocation() const { return m_mouseMoveTileLocation; }

  //! Picks the grid of the world's mode; repaints when it changes.
  void updateGrid();

  QRect tileRect(int x, int y, int w, int h) const;
  QRect tileRect(const Object& tile) const;
  TileLocation pointToTileLocation(const QPoint& point) const;

  TurnoutPosition getTurnoutPosition(const TileLocation& location) const;
  SensorState getSensorState(const TileLocation& location) const;
  DirectionControlState getDirectionControlState(const TileLocation& location) const;
  SignalAspect getSignalAspect(const TileLocation& location) const;
  DecouplerState getDecouplerState(const TileLocation& location) const;
  bool getNXButtonEnabled(const TileLocation& location) const;
  bool getNXButtonPressed(const TileLocation& location) const;

  //! Side of a square chunk of cells, whose picture a repaint keeps, at the current zoom.
  int chunkCells() const;
  //! The tiles of the chunk holding the pixel, read now from the mirror as a repaint reads them.
  std::vector<ChunkTile> chunkTiles(const QPoint& pixel) const;

  //! Rich text of the tile at the cell; empty for kinds without a tooltip.
  QString getTileToolTip(const TileLocation& location) const;
  //! The half of the block under the point; Unknown outside it.
  BlockTrainDirection getBlockTrainDirection(const Object& block, const QPoint& point) const;

  // Preview of the tile being added, moved or resized; each repaints only on a change.
  void setMouseMoveAction(MouseMoveAction action);
  void setMouseMoveTileId(TileId id);
  void setMouseMoveTileRotate(TileRotate rotate);
  void setMouseMoveTileSize(uint8_t width, uint8_t height);
  void setMouseMoveHideTileLocation(TileLocation location);
  void setMouseMoveTileSizeMax(uint8_t width, uint8_t height);

Q_SIGNALS:
  void zoomLevelChanged(int level);
  void tileClicked(int16_t x, int16_t y);
  void rightClicked();
  void mouseTileLocationChanged(int16_t x, int16_t y);

public Q_SLOTS:
  void settingsChanged();
  void updateMinimumSize();
  void tileObjectAdded(int16_t x, int16_t y, const ObjectPtr& object);
  void setZoomLevel(int value);
  void zoomIn() { setZoomLevel(m_zoomLevel + 1); }
  void zoomOut() { setZoomLevel(m_zoomLevel - 1); }

protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  //! left' and top': the first column and row shown.
  int originX() const;
  int originY() const;
  //! The cells (w x h from (x, y)) grown by one pixel on every side.
  QRect cellsUpdateRect(int x, int y, int w, int h) const;
  //! Repaints the tile whose origin is (x, y), if it is still there.
  void updateTile(int16_t x, int16_t y);
  //! The live state of a tile as its object and data give it now.
  void readTileState(TileId id, const TileData& data, const Object* object, TilePaintState& state) const;
  //! The tile as a chunk shows it, read now; false for a hidden tile or an unknown kind.
  bool readChunkTile(const TileLocation& location, const TileData& data, ChunkTile& tile) const;
  //! Appends the tile to the keys of the chunks (first chunk (cx0, cy0), columns wide) its rectangle reaches.
  void addToChunks(const TileLocation& location, const TileData& data, int cx0, int cy0, int columns, int rows,
                   std::vector<std::vector<ChunkTile>>& chunks) const;
  //! Background, grid and tiles of the area, as the key's tiles give them.
  void paintArea(QPainter& painter, const QRect& area, BoardAreaGrid grid, const BoardColorScheme& scheme, const TilePainter::Settings& settings,
                 const std::vector<ChunkTile>& tiles) const;
  //! Repaints the preview's area at the old and the new cell of the mouse.
  void updatePreviewArea(TileLocation old, TileLocation cell);

  const BoardColorScheme* m_colorScheme;
  std::shared_ptr<Board> m_board;
  AbstractProperty* m_boardLeft = nullptr;
  AbstractProperty* m_boardTop = nullptr;
  AbstractProperty* m_boardRight = nullptr;
  AbstractProperty* m_boardBottom = nullptr;
  //! Held, so that m_worldEdit stays valid while the canvas lives.
  ObjectPtr m_world;
  AbstractProperty* m_worldEdit = nullptr;
  BoardAreaGrid m_grid = BoardAreaGrid::None;
  int m_zoomLevel = 0;
  //! Owned by the main window, which may delete it before its board windows.
  QPointer<BlockHighlight> m_blockHighlight;
  bool m_mouseLeftButtonPressed = false;
  TileLocation m_mouseLeftButtonPressedTile;
  bool m_mouseRightButtonPressed = false;
  QPoint m_mouseRightButtonPressedPos;
  QPoint m_mouseLeftButtonPressedPos;
  bool m_dragging = false;
  MouseMoveAction m_mouseMoveAction = MouseMoveAction::None;
  TileId m_mouseMoveTileId = TileId::None;
  TileLocation m_mouseMoveTileLocation = TileLocation::invalid;
  TileRotate m_mouseMoveTileRotate = TileRotate::Deg0;
  uint8_t m_mouseMoveTileWidth = 1;
  uint8_t m_mouseMoveTileHeight = 1;
  TileLocation m_mouseMoveHideTileLocation = TileLocation::invalid;
  uint8_t m_mouseMoveTileWidthMax = 1;
  uint8_t m_mouseMoveTileHeightMax = 1;
  TileLocation m_dragMoveTileLocation = TileLocation::invalid;
  struct Chunk
  {
    ChunkKey key;
    QImage image;
  };
  //! Chunk pictures by chunk column and row, bounded in bytes.
  QCache<QPoint, Chunk> m_chunks{64 * 1024 * 1024};
};
