#pragma once

#include <vector>

#include <QColor>
#include <QPen>
#include <QRectF>
#include <QString>

#include "board/blockstate.hpp"
#include "board/boardcolorscheme.hpp"
#include "board/color.hpp"
#include "board/crossstate.hpp"
#include "board/decouplerstate.hpp"
#include "board/directioncontrolstate.hpp"
#include "board/sensorstate.hpp"
#include "board/signalindication.hpp"
#include "board/textalign.hpp"
#include "board/tileid.hpp"
#include "board/tilerotate.hpp"
#include "board/turnoutposition.hpp"

class QPainter;

// What a block tile shows of its block object, read by the caller from the mirror.
// A default value is the picture of a block tile without object.
struct BlockTileState
{
  BlockState state = BlockState::Unknown;
  // Element 0 lies at the A end; values outside the enumeration paint an invalid colour.
  std::vector<SensorState> sensorStates;
  // The train label or the block's name (see blockTileText).
  QString text;
  bool powered = true;
  bool shortCircuit = false;

  bool operator==(const BlockTileState&) const = default;
};

// Paints single tiles onto a QPainter for one paint pass; owns nothing.
class TilePainter
{
public:
  // The two board settings the painter follows, taken once at construction.
  struct Settings
  {
    bool showBlockSensorStates = true;
    bool turnoutDrawState = true;
  };

  // The current values of "show_block_sensor_states" and "turnout_draw_state".
  static Settings boardSettings();

  static constexpr QColor signalRed{0xc0, 0x00, 0x00};
  static constexpr QColor signalGreen{0x00, 0xc0, 0x00};
  static constexpr QColor signalYellow{0xc0, 0xc0, 0x20};

  // Reads "show_block_sensor_states" and "turnout_draw_state" from the board settings.
  TilePainter(QPainter& painter, int gridSize, const BoardColorScheme& scheme);
  TilePainter(QPainter& painter, int gridSize, const BoardColorScheme& scheme, const Settings& settings);

  TilePainter(const TilePainter&) = delete;
  TilePainter& operator=(const TilePainter&) = delete;

  // A tile kind without its object, with fixed default states.
  void draw(TileId id, const QRectF& rect, TileRotate rotate, bool reserved);

  void drawCross(TileId id, const QRectF& rect, TileRotate rotate, CrossState state);
  void drawBridge(TileId id, const QRectF& rect, TileRotate rotate, bool reservedMain, bool reservedSecond);
  void drawTurnout(TileId id, const QRectF& rect, TileRotate rotate, TurnoutPosition reservedPosition, TurnoutPosition position);
  void drawSignal(TileId id, const QRectF& rect, TileRotate rotate, bool reserved, SignalAspect aspect);
  void drawSensor(TileId id, const QRectF& rect, TileRotate rotate, bool reserved, SensorState state);
  void drawBlock(TileId id, const QRectF& rect, TileRotate rotate, bool reservedA, bool reservedB, const BlockTileState& block = {});
  void drawDirectionControl(TileId id, const QRectF& rect, TileRotate rotate, bool reserved, DirectionControlState state);
  void drawRailDecoupler(const QRectF& rect, TileRotate rotate, bool reserved, DecouplerState state);
  void drawRailNX(const QRectF& rect, TileRotate rotate, bool reserved, bool enabled, bool pressed);
  void drawPushButton(const QRectF& rect, Color color, Color textColor, const QString& text);
  void drawSwitch(const QRectF& rect, Color color, Color textColor, const QString& text);
  void drawLabel(const QRectF& rect, TileRotate rotate, const QString& text, TextAlign align, Color textColor, Color backgroundColor);

  // Scheme colour of a sensor state; invalid for values outside the enumeration.
  QColor sensorStateToColor(SensorState state) const;
  // Solid brush of the block state's colour; other values leave the brush as it is.
  void setBlockStateBrush(BlockState state);

  int trackWidth() const { return m_trackWidth; }
  int turnoutMargin() const { return m_turnoutMargin; }

private:
  const BoardColorScheme& m_colorScheme;
  const bool m_showBlockSensorStates;
  const bool m_turnoutDrawState;
  const int m_trackWidth;
  const int m_turnoutMargin;
  const QPen m_blockPen;
  const QPen m_trackPen;
  const QPen m_trackDisabledPen;
  const QPen m_trackReservedPen;
  const QPen m_trackReservedDisabledPen;
  const QPen m_trackErasePen;
  const QPen m_turnoutStatePen;
  QPainter& m_painter;

  const QPen& trackPen(bool reserved) const { return reserved ? m_trackReservedPen : m_trackPen; }

  void drawStraight(const QRectF& rect, TileRotate rotate);
  void drawCurve45(const QRectF& rect, TileRotate rotate);
  void drawCurve90(QRectF rect, TileRotate rotate);
  void drawBufferStop(const QRectF& rect, TileRotate rotate);
  void drawLink(const QRectF& rect, TileRotate rotate);
  void drawTriangle(const QRectF& rect);
  void drawLED(const QRectF& rect, const QColor& fill, const QColor& outline);

  void drawTunnel(const QRectF& rect, TileRotate rotate, bool reserved);
  void drawOneWay(const QRectF& rect, TileRotate rotate, bool reserved);
  void drawTurnoutStandard(TileId id, const QRectF& rect, TileRotate rotate, TurnoutPosition reservedPosition, TurnoutPosition position);
  void drawTurnoutSlip(TileId id, const QRectF& rect, TileRotate rotate, TurnoutPosition reservedPosition, TurnoutPosition position);
  // Paints the legs of a leg set of a turnout (standard or slip) in their drawing order.
  void drawTurnoutLegs(TileId id, const QRectF& rect, TileRotate rotate, unsigned legs, const QPen& pen);
  void drawTurnoutLeg(TileId id, const QRectF& rect, TileRotate rotate, unsigned leg);
  void drawRailBlock(const QRectF& rect, TileRotate rotate, bool reservedA, bool reservedB, const BlockTileState& block);
  void drawButton(const QRectF& rect, Color color, Color textColor, const QString& text, bool circle, qreal radius);
};
