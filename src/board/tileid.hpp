#pragma once

#include <cstdint>

// Kind of a board tile; 0 means no tile.
enum class TileId : uint16_t
{
  None = 0,
  RailStraight = 1,
  RailCurve45 = 2,
  RailCurve90 = 3,
  RailCross45 = 4,
  RailCross90 = 5,
  RailTurnoutLeft45 = 6,
  RailTurnoutRight45 = 7,
  RailTurnoutWye = 8,
  RailTurnout3Way = 9,
  RailTurnoutSingleSlip = 10,
  RailTurnoutDoubleSlip = 11,
  RailSignal2Aspect = 12,
  RailSignal3Aspect = 13,
  RailBufferStop = 14,
  RailSensor = 15,
  RailBlock = 16,
  RailTurnoutLeft90 = 17,
  RailTurnoutRight90 = 18,
  RailTurnoutLeftCurved = 19,
  RailTurnoutRightCurved = 20,
  RailBridge45Left = 21,
  RailBridge45Right = 22,
  RailBridge90 = 23,
  RailTunnel = 24,
  RailOneWay = 25,
  RailDirectionControl = 26,
  PushButton = 27,
  RailLink = 28,
  RailDecoupler = 29,
  RailNXButton = 30,
  Label = 31,
  Switch = 32,
};
