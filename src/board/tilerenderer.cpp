#include "board/tilerenderer.hpp"

#include <QPainter>

#include "board/tilestate.hpp"

void paintTile(TilePainter& painter, TileId id, const QRectF& rect, TileRotate rotate, const TilePaintState& state)
{
  const uint8_t byte = state.stateByte;
  const bool reserved = TileStateByte::isReserved(byte);
  switch(id)
  {
    case TileId::RailCross45:
    case TileId::RailCross90:
      painter.drawCross(id, rect, rotate, TileStateByte::crossState(byte));
      break;

    case TileId::RailBridge45Left:
    case TileId::RailBridge45Right:
    case TileId::RailBridge90:
      painter.drawBridge(id, rect, rotate, TileStateByte::bridgeMainReserved(byte), TileStateByte::bridgeSecondReserved(byte));
      break;

    case TileId::RailTurnoutLeft45:
    case TileId::RailTurnoutRight45:
    case TileId::RailTurnoutWye:
    case TileId::RailTurnout3Way:
    case TileId::RailTurnoutSingleSlip:
    case TileId::RailTurnoutDoubleSlip:
    case TileId::RailTurnoutLeft90:
    case TileId::RailTurnoutRight90:
    case TileId::RailTurnoutLeftCurved:
    case TileId::RailTurnoutRightCurved:
      painter.drawTurnout(id, rect, rotate, TileStateByte::reservedPosition(byte), state.position);
      break;

    case TileId::RailSignal2Aspect:
    case TileId::RailSignal3Aspect:
      painter.drawSignal(id, rect, rotate, reserved, state.aspect);
      break;

    case TileId::RailSensor:
      painter.drawSensor(id, rect, rotate, reserved, state.sensorState);
      break;

    case TileId::RailBlock:
      painter.drawBlock(id, rect, rotate, TileStateByte::blockAReserved(byte), TileStateByte::blockBReserved(byte), state.block);
      break;

    case TileId::RailDirectionControl:
      painter.drawDirectionControl(id, rect, rotate, reserved, state.directionControlState);
      break;

    case TileId::PushButton:
      painter.drawPushButton(rect, state.color.value_or(Color::Yellow), state.textColor.value_or(Color::Black), state.text.value_or(QString()));
      break;

    case TileId::RailDecoupler:
      painter.drawRailDecoupler(rect, rotate, reserved, state.decouplerState);
      break;

    case TileId::RailNXButton:
      painter.drawRailNX(rect, rotate, reserved, state.nxEnabled, state.nxPressed);
      break;

    case TileId::Label:
      painter.drawLabel(rect, rotate, state.text.value_or(QStringLiteral("txt")), state.textAlign.value_or(TextAlign::Center),
                        state.textColor.value_or(Color::None), state.backgroundColor.value_or(Color::None));
      break;

    case TileId::Switch:
      if(state.switchValue)
        painter.drawSwitch(rect, state.color.value_or(Color::Yellow), state.textColor.value_or(Color::Black), state.text.value_or(QString()));
      else
        painter.drawSwitch(rect, state.color.value_or(Color::Gray), state.textColor.value_or(Color::White), state.text.value_or(QString()));
      break;

    case TileId::RailStraight:
    case TileId::RailCurve45:
    case TileId::RailCurve90:
    case TileId::RailBufferStop:
    case TileId::RailTunnel:
    case TileId::RailOneWay:
    case TileId::RailLink:
      painter.draw(id, rect, rotate, reserved);
      break;

    case TileId::None:
      break;
  }
}

QImage renderTile(TileId id, TileRotate rotate, const TilePaintState& state, const QSize& size, const BoardColorScheme& scheme,
                  const TilePainter::Settings& settings, const QColor& background)
{
  if(size.isEmpty())
    return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  TilePainter tilePainter(painter, qMin(size.width(), size.height()), scheme, settings);
  paintTile(tilePainter, id, QRectF(QPointF(0, 0), QSizeF(size)), rotate, state);
  return image;
}
