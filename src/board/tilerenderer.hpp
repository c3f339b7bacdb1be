#pragma once

#include <cstdint>
#include <optional>

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include "board/tilepainter.hpp"

// Everything a tile shows, as plain values: the state byte of its tile data and
// what its object says. Unset optionals take the kind's defaults for a tile without object.
struct TilePaintState
{
  uint8_t stateByte = 0;
  TurnoutPosition position = TurnoutPosition::Unknown;
  SignalAspect aspect = SignalAspect::Unknown;
  SensorState sensorState = SensorState::Unknown;
  DirectionControlState directionControlState = DirectionControlState::Both;
  DecouplerState decouplerState = DecouplerState::Deactivated;
  bool nxEnabled = false;
  bool nxPressed = false;
  BlockTileState block;
  // Switch: on or off; picks the default colours.
  bool switchValue = false;
  // Push button, switch and label.
  std::optional<Color> color;
  std::optional<Color> textColor;
  std::optional<Color> backgroundColor;
  std::optional<QString> text;
  std::optional<TextAlign> textAlign;

  bool operator==(const TilePaintState&) const = default;
};

// Paints one tile of any kind with its state through the painter entry point of its kind.
// Kinds 0 and above 32 paint nothing. The caller sets the brush to none before each tile.
void paintTile(TilePainter& painter, TileId id, const QRectF& rect, TileRotate rotate, const TilePaintState& state);

// Picture of one tile filling an image of the given size (grid size: the shorter side).
QImage renderTile(TileId id, TileRotate rotate, const TilePaintState& state, const QSize& size, const BoardColorScheme& scheme,
                  const TilePainter::Settings& settings = {}, const QColor& background = Qt::transparent);
