/*
 * Turns the plain state values of a tile into painter calls: paintTile looks up the picture of the
 * tile's kind and hands the matching TilePainter method what it needs, and renderTile does the
 * same onto an image of its own. Reservations and crossing states come from the state byte, whose
 * meaning depends on the picture; the rest comes from the other fields of TilePaintState. Nothing
 * is kept between calls.
 */
#include "board/tilerenderer.hpp"

#include <QPainter>

#include "board/tilestate.hpp"

void paintTile(TilePainter& painter, TileId id, const QRectF& rect, TileRotate rotate, const TilePaintState& state)
{
  const uint8_t byte = state.stateByte;
  // Serves only the pictures with a single reservation. Bridges and blocks test the bits instead,
  // so a byte of 2 reserves just the second track or just the B half.
  const bool reserved = TileStateByte::isReserved(byte);
  switch(tileKind(id).picture)
  {
    case TilePicture::Track:
      painter.draw(id, rect, rotate, reserved);
      break;

    case TilePicture::Cross:
      painter.drawCross(id, rect, rotate, TileStateByte::crossState(byte));
      break;

    case TilePicture::Bridge:
      painter.drawBridge(id, rect, rotate, TileStateByte::bridgeMainReserved(byte), TileStateByte::bridgeSecondReserved(byte));
      break;

    case TilePicture::Turnout:
      painter.drawTurnout(id, rect, rotate, TileStateByte::reservedPosition(byte), state.position);
      break;

    case TilePicture::Signal:
      painter.drawSignal(id, rect, rotate, reserved, state.aspect);
      break;

    case TilePicture::Sensor:
      painter.drawSensor(id, rect, rotate, reserved, state.sensorState);
      break;

    case TilePicture::Block:
      painter.drawBlock(id, rect, rotate, TileStateByte::blockAReserved(byte), TileStateByte::blockBReserved(byte), state.block);
      break;

    case TilePicture::DirectionControl:
      painter.drawDirectionControl(id, rect, rotate, reserved, state.directionControlState);
      break;

    case TilePicture::PushButton:
      painter.drawPushButton(rect, state.color.value_or(Color::Yellow), state.textColor.value_or(Color::Black), state.text.value_or(QString()));
      break;

    case TilePicture::Decoupler:
      painter.drawRailDecoupler(rect, rotate, reserved, state.decouplerState);
      break;

    case TilePicture::NXButton:
      painter.drawRailNX(rect, rotate, reserved, state.nxEnabled, state.nxPressed);
      break;

    case TilePicture::Label:
      // The defaults replace unset values only: a text that is set but empty reaches the painter
      // empty, not as "txt".
      painter.drawLabel(rect, rotate, state.text.value_or(QStringLiteral("txt")), state.textAlign.value_or(TextAlign::Center),
                        state.textColor.value_or(Color::None), state.backgroundColor.value_or(Color::None));
      break;

    case TilePicture::Switch:
      // The value picks just the fallback colours; a colour that is set applies both on and off.
      if(state.switchValue)
        painter.drawSwitch(rect, state.color.value_or(Color::Yellow), state.textColor.value_or(Color::Black), state.text.value_or(QString()));
      else
        painter.drawSwitch(rect, state.color.value_or(Color::Gray), state.textColor.value_or(Color::White), state.text.value_or(QString()));
      break;

    case TilePicture::None:
      break;
  }
}

QImage renderTile(TileId id, TileRotate rotate, const TilePaintState& state, const QSize& size, const BoardColorScheme& scheme,
                  const TilePainter::Settings& settings, const QColor& background)
{
  // A width or height of zero or less gives a null image, since QPainter cannot paint on one.
  if(size.isEmpty())
    return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  // The shorter side is the grid size, so a 64 x 32 image is painted with 32.
  TilePainter tilePainter(painter, qMin(size.width(), size.height()), scheme, settings);
  paintTile(tilePainter, id, QRectF(QPointF(0, 0), QSizeF(size)), rotate, state);
  return image;
}
