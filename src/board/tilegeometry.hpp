#pragma once

#include <QPointF>
#include <QRectF>

#include "board/tilerotate.hpp"

// The eight ports of a tile: side midpoints and corners, clockwise from the
// bottom middle. The start port of rotation r is the port with value r.
enum class TilePort : uint8_t
{
  S = 0,
  SW = 1,
  W = 2,
  NW = 3,
  N = 4,
  NE = 5,
  E = 6,
  SE = 7,
};

// Point of a port on the rectangle (x, y, w, h).
constexpr QPointF tilePortPoint(const QRectF& rect, TilePort port)
{
  const qreal x = rect.x();
  const qreal y = rect.y();
  const qreal w = rect.width();
  const qreal h = rect.height();
  switch(port)
  {
    case TilePort::S:
      return {x + w / 2, y + h};
    case TilePort::SW:
      return {x, y + h};
    case TilePort::W:
      return {x, y + h / 2};
    case TilePort::NW:
      return {x, y};
    case TilePort::N:
      return {x + w / 2, y};
    case TilePort::NE:
      return {x + w, y};
    case TilePort::E:
      return {x + w, y + h / 2};
    case TilePort::SE:
      return {x + w, y + h};
  }
  return rect.center();
}

// The port a tile at rotation r starts from (its A end); r must be valid.
constexpr TilePort startPort(TileRotate r)
{
  return static_cast<TilePort>(static_cast<uint8_t>(r) & 7);
}

// The port opposite the start port (its B end); r must be valid.
constexpr TilePort endPort(TileRotate r)
{
  return static_cast<TilePort>((static_cast<uint8_t>(r) + 4) & 7);
}
