#pragma once

#include <cstdint>

// Enumerations the server sends as enum values; the track-diagram ones live in board/.

// A choice of automatic, yes or no.
enum class AutoYesNo : uint8_t
{
  Auto = 0,
  Yes = 1,
  No = 2,
};

// How a CBUS interface is attached.
enum class CBUSInterfaceType : uint8_t
{
  Canusb = 0,
  Canether = 1,
  SocketCan = 2,
};

// How a DCC-EX interface is attached.
enum class DCCEXInterfaceType : uint8_t
{
  Serial = 0,
  NetworkTcp = 1,
};

// What a decoder function does.
enum class DecoderFunctionFunction : uint16_t
{
  Generic = 0,
  Light = 1,
  Sound = 2,
  Mute = 3,
  Smoke = 4,
};

// How a decoder function behaves when switched.
enum class DecoderFunctionType : uint8_t
{
  OnOff = 0,
  Momentary = 1,
  Hold = 2,
  AlwaysOff = 3,
  AlwaysOn = 4,
};

// Track protocol of a decoder.
enum class DecoderProtocol : uint8_t
{
  None = 0,
  DccShort = 1,
  Motorola = 2,
  Mfx = 3,
  Selectrix = 4,
  DccLong = 6,
  Analog = 7,
};

// Travel direction of a train or decoder.
enum class Direction : uint8_t
{
  Forward = 0,
  Reverse = 1,
  Unknown = 255,
};

// What happens when an output is changed from outside.
enum class ExternalOutputChangeAction : uint8_t
{
  DoNothing = 0,
  EstopTrain = 1,
  EstopWorld = 2,
  PoweroffWorld = 3,
};

// Channel an input belongs to.
enum class InputChannel : uint16_t
{
  Input = 1,
  Loconet = 2,
  Rbus = 3,
  S88 = 4,
  S88Left = 5,
  S88Middle = 6,
  S88Right = 7,
  EcosDetector = 8,
  LongEvent = 9,
  ShortEvent = 10,
};

// Required state of an input.
enum class InputCondition : uint8_t
{
  DontCare = 0,
  Off = 1,
  On = 2,
};

// Unit of a length value.
enum class LengthUnit : int32_t
{
  M = 0,
  Cm = 1,
  Mm = 2,
  Yd = 3,
  Ft = 4,
  In = 5,
};

// Known LocoNet command stations.
enum class LocoNetCommandStation : uint16_t
{
  Custom = 0,
  UhlenbrockIntellibox = 1,
  DigikeijsDr5000 = 2,
  UhlenbrockIbcom = 3,
  UhlenbrockIntelliboxIr = 4,
  UhlenbrockIntelliboxBasic = 5,
  UhlenbrockIntellibox2 = 6,
};

// How functions F9 to F28 are sent on LocoNet.
enum class LocoNetF9F28 : uint16_t
{
  ImmPacket = 1,
  UhlenbrockExtended = 2,
};

// Fast clock role on LocoNet.
enum class LocoNetFastClock : uint8_t
{
  Off = 0,
  Master = 1,
};

// How a LocoNet interface is attached.
enum class LocoNetInterfaceType : uint16_t
{
  Serial = 0,
  TcpBinary = 1,
  Lbserver = 2,
  Z21 = 3,
};

// Known LocoNet serial interfaces.
enum class LocoNetSerialInterface : uint16_t
{
  Custom = 0,
  DigikeijsDr5000 = 1,
  RosoftLoconetInterface = 2,
};

// How a Märklin CAN interface is attached.
enum class MarklinCANInterfaceType : uint16_t
{
  NetworkTcp = 0,
  NetworkUdp = 1,
  SocketCan = 2,
  Serial = 3,
};

// How a do-it-yourself interface is attached.
enum class MorvikelundDIYInterfaceType : uint8_t
{
  Serial = 0,
  NetworkTcp = 1,
};

// Direction reporting of LocoNet multi-sense messages.
enum class OPCMultiSenseDirection : uint8_t
{
  None = 0,
  InSensorAddress = 1,
  InTransponderAddress = 2,
};

// Channel an output belongs to.
enum class OutputChannel : uint16_t
{
  Output = 1,
  Accessory = 2,
  AccessoryDcc = 3,
  AccessoryMotorola = 4,
  DccExt = 5,
  Turnout = 6,
  EcosObject = 7,
  Oc32 = 8,
  LongEvent = 9,
  ShortEvent = 10,
  Pm32 = 11,
};

// Action on an output that has two states.
enum class PairOutputAction : uint8_t
{
  None = 0,
  First = 1,
  Second = 2,
};

// Where a packet capture goes.
enum class PCAPOutput : uint8_t
{
  File = 1,
  Pipe = 2,
};

// Unit of a power value.
enum class PowerUnit : int32_t
{
  W = 0,
  Kw = 1,
  Mw = 2,
  Hp = 3,
};

// Unit of a ratio value.
enum class RatioUnit : int32_t
{
  Ratio = 0,
  Percent = 1,
};

// Kind of a sensor.
enum class SensorType : uint8_t
{
  OccupancyDetector = 0,
  ReedSwitch = 1,
};

// Flow control of a serial port.
enum class SerialFlowControl : uint8_t
{
  None = 0,
  Hardware = 1,
};

// Action on an output that has one state.
enum class SingleOutputAction : uint8_t
{
  None = 0,
  Off = 1,
  On = 2,
  Pulse = 3,
};

// Unit of a speed value.
enum class SpeedUnit : int32_t
{
  Mps = 0,
  Kmph = 1,
  Mph = 2,
};

// Unit of a volume value.
enum class VolumeUnit : int32_t
{
  L = 0,
  M3 = 1,
  GallonUs = 2,
  GallonUk = 3,
};

// Unit of a weight value.
enum class WeightUnit : int32_t
{
  Kg = 0,
  Ton = 1,
  ShortTons = 2,
  LongTons = 3,
};

// Model scale of a world.
enum class WorldScale : uint8_t
{
  H0 = 0,
  N = 1,
  Tt = 2,
  Z = 3,
  Custom = 255,
};

// Known XpressNet command stations.
enum class XpressNetCommandStation : uint16_t
{
  Custom = 0,
  Roco10764 = 1,
  DigikeijsDr5000 = 2,
};

// How an XpressNet interface is attached.
enum class XpressNetInterfaceType : uint8_t
{
  Serial = 0,
  Network = 1,
};

// Known XpressNet serial interfaces.
enum class XpressNetSerialInterfaceType : uint16_t
{
  LenzLi100 = 0,
  LenzLi100f = 1,
  LenzLi101f = 2,
  LenzLiusb = 3,
  RosoftS88xpressnetli = 4,
  DigikeijsDr5000 = 5,
};
