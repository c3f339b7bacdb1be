/*
 * Ties each enum that can be shown as text to its name and the names of its values, all at compile
 * time. A specialisation of EnumValues carries both; translateEnum picks one by enum name and
 * joins the two names into a translation key such as "auto_yes_no:yes", and enumValues lists the
 * numbers of the unit enums. The strings here are therefore parts of keys, not text for the
 * screen. An enum added here also needs an entry in the translators map of enum.cpp, or its name
 * is treated as unknown at run time.
 */
#pragma once

#include <string_view>

#include <QList>
#include <QString>

#include "board/blockstate.hpp"
#include "board/boardareagrid.hpp"
#include "board/color.hpp"
#include "board/decouplerstate.hpp"
#include "board/directioncontrolstate.hpp"
#include "board/sensorstate.hpp"
#include "board/signalindication.hpp"
#include "board/textalign.hpp"
#include "board/turnoutposition.hpp"
#include "foundation/boardsettings.hpp"
#include "foundation/serverenums.hpp"
#include "foundation/sortedmap.hpp"

// Used below only as a reference parameter, so a declaration is enough and its header need not be
// included.
class AbstractProperty;

// Value-name table of enum type T: name is the enum name of translation keys,
// value maps each value to its value name, in ascending value order.
template<class T>
struct EnumValues;

// The tables with literal entries follow this pattern: the last template argument is the number of
// entries. A fourth entry without raising the 3 does not compile.
template<>
struct EnumValues<AutoYesNo>
{
  static constexpr std::string_view name = "auto_yes_no";
  static constexpr SortedMap<AutoYesNo, const char*, 3> value{{{
    {AutoYesNo::Auto, "auto"},
    {AutoYesNo::Yes, "yes"},
    {AutoYesNo::No, "no"},
  }}};
  // Strict order rules out duplicates as well as misplaced entries, and a violation stops the
  // build. The ascending result of enumValues rests on this order, since valuesOf copies the keys
  // as they stand.
  static_assert(value.isStrictlySorted());
};

// Name and entries come from shared constants instead of literals. The size follows the array, so
// a value added there needs no change here as long as the array stays in ascending order.
template<>
struct EnumValues<BlockState>
{
  static constexpr std::string_view name = blockStateEnumName;
  static constexpr SortedMap<BlockState, const char*, blockStateValueNames.size()> value{blockStateValueNames};
  static_assert(value.isStrictlySorted());
};

// Entries run by the enumerators' numbers, not by the alphabet, which is why "canusb" comes before
// "canether".
template<>
struct EnumValues<CBUSInterfaceType>
{
  static constexpr std::string_view name = "cbus_interface_type";
  static constexpr SortedMap<CBUSInterfaceType, const char*, 3> value{{{
    {CBUSInterfaceType::Canusb, "canusb"},
    {CBUSInterfaceType::Canether, "canether"},
    {CBUSInterfaceType::SocketCan, "socket_can"},
  }}};
  static_assert(value.isStrictlySorted());
};

// The entries of colorValueNames must stand in ascending Color order where that array is defined;
// the assertion below reports a wrong order when this header is compiled.
template<>
struct EnumValues<Color>
{
  static constexpr std::string_view name = colorEnumName;
  static constexpr SortedMap<Color, const char*, colorValueNames.size()> value{colorValueNames};
  static_assert(value.isStrictlySorted());
};

// The same value names occur in other interface tables. They don't clash, because the enum name is
// part of the key: "dccex_interface_type:serial" and "marklin_can_interface_type:serial" are
// translated separately.
template<>
struct EnumValues<DCCEXInterfaceType>
{
  static constexpr std::string_view name = "dccex_interface_type";
  static constexpr SortedMap<DCCEXInterfaceType, const char*, 2> value{{{
    {DCCEXInterfaceType::Serial, "serial"},
    {DCCEXInterfaceType::NetworkTcp, "network_tcp"},
  }}};
  static_assert(value.isStrictlySorted());
};

// The repeated word is part of the enum name. Only the last word of the string tells this table
// from "decoder_function_type", so mixing them up would look the number up among the wrong values.
template<>
struct EnumValues<DecoderFunctionFunction>
{
  static constexpr std::string_view name = "decoder_function_function";
  static constexpr SortedMap<DecoderFunctionFunction, const char*, 5> value{{{
    {DecoderFunctionFunction::Generic, "generic"},
    {DecoderFunctionFunction::Light, "light"},
    {DecoderFunctionFunction::Sound, "sound"},
    {DecoderFunctionFunction::Mute, "mute"},
    {DecoderFunctionFunction::Smoke, "smoke"},
  }}};
  static_assert(value.isStrictlySorted());
};

template<>
struct EnumValues<DecoderFunctionType>
{
  static constexpr std::string_view name = "decoder_function_type";
  static constexpr SortedMap<DecoderFunctionType, const char*, 5> value{{{
    {DecoderFunctionType::OnOff, "on_off"},
    {DecoderFunctionType::Momentary, "momentary"},
    {DecoderFunctionType::Hold, "hold"},
    {DecoderFunctionType::AlwaysOff, "always_off"},
    {DecoderFunctionType::AlwaysOn, "always_on"},
  }}};
  static_assert(value.isStrictlySorted());
};

// The two dcc entries stand apart, second and sixth, because the table follows the numbers. Moving
// them together would fail the assertion.
template<>
struct EnumValues<DecoderProtocol>
{
  static constexpr std::string_view name = "decoder_protocol";
  static constexpr SortedMap<DecoderProtocol, const char*, 7> value{{{
    {DecoderProtocol::None, "none"},
    {DecoderProtocol::DccShort, "dcc_short"},
    {DecoderProtocol::Motorola, "motorola"},
    {DecoderProtocol::Mfx, "mfx"},
    {DecoderProtocol::Selectrix, "selectrix"},
    {DecoderProtocol::DccLong, "dcc_long"},
    {DecoderProtocol::Analog, "analog"},
  }}};
  static_assert(value.isStrictlySorted());
};

template<>
struct EnumValues<DecouplerState>
{
  static constexpr std::string_view name = decouplerStateEnumName;
  static constexpr SortedMap<DecouplerState, const char*, decouplerStateValueNames.size()> value{decouplerStateValueNames};
  static_assert(value.isStrictlySorted());
};

// Unknown is an entry like the others and gets the translated text of "direction:unknown". The
// "value#N" form is left for numbers that have no entry at all.
template<>
struct EnumValues<Direction>
{
  static constexpr std::string_view name = "direction";
  static constexpr SortedMap<Direction, const char*, 3> value{{{
    {Direction::Forward, "forward"},
    {Direction::Reverse, "reverse"},
    {Direction::Unknown, "unknown"},
  }}};
  static_assert(value.isStrictlySorted());
};

template<>
struct EnumValues<DirectionControlState>
{
  static constexpr std::string_view name = directionControlStateEnumName;
  static constexpr SortedMap<DirectionControlState, const char*, directionControlStateValueNames.size()> value{directionControlStateValueNames};
  static_assert(value.isStrictlySorted());
};

// The enum name is shorter than the type's: it starts with "ext", not "external". Lookup goes by
// this string, so the longer spelling would end in the "name@N" form.
template<>
struct EnumValues<ExternalOutputChangeAction>
{
  static constexpr std::string_view name = "ext_output_change_action";
  static constexpr SortedMap<ExternalOutputChangeAction, const char*, 4> value{{{
    {ExternalOutputChangeAction::DoNothing, "do_nothing"},
    {ExternalOutputChangeAction::EstopTrain, "estop_train"},
    {ExternalOutputChangeAction::EstopWorld, "estop_world"},
    {ExternalOutputChangeAction::PoweroffWorld, "poweroff_world"},
  }}};
  static_assert(value.isStrictlySorted());
};

// "off" and "on" also occur in the table of SingleOutputAction; the prefix "input_condition:" lets
// the translations differ.
template<>
struct EnumValues<InputCondition>
{
  static constexpr std::string_view name = "input_condition";
  static constexpr SortedMap<InputCondition, const char*, 3> value{{{
    {InputCondition::DontCare, "dont_care"},
    {InputCondition::Off, "off"},
    {InputCondition::On, "on"},
  }}};
  static_assert(value.isStrictlySorted());
};

// The plain s88 entry and its left, middle and right variants are four separate values with a key
// each. A missing translation for one is not covered by another, since the lookup here goes by
// exact value.
template<>
struct EnumValues<InputChannel>
{
  static constexpr std::string_view name = "input_channel";
  static constexpr SortedMap<InputChannel, const char*, 10> value{{{
    {InputChannel::Input, "input"},
    {InputChannel::Loconet, "loconet"},
    {InputChannel::Rbus, "rbus"},
    {InputChannel::S88, "s88"},
    {InputChannel::S88Left, "s88_left"},
    {InputChannel::S88Middle, "s88_middle"},
    {InputChannel::S88Right, "s88_right"},
    {InputChannel::EcosDetector, "ecos_detector"},
    {InputChannel::LongEvent, "long_event"},
    {InputChannel::ShortEvent, "short_event"},
  }}};
  static_assert(value.isStrictlySorted());
};

// One of the six tables that enumValues can list. For "length_unit" it returns the numbers of M,
// Cm, Mm, Yd, Ft and In in that order. The table names units only and holds no conversion factors.
template<>
struct EnumValues<LengthUnit>
{
  static constexpr std::string_view name = "length_unit";
  static constexpr SortedMap<LengthUnit, const char*, 6> value{{{
    {LengthUnit::M, "m"},
    {LengthUnit::Cm, "cm"},
    {LengthUnit::Mm, "mm"},
    {LengthUnit::Yd, "yd"},
    {LengthUnit::Ft, "ft"},
    {LengthUnit::In, "in"},
  }}};
  static_assert(value.isStrictlySorted());
};

template<>
struct EnumValues<LocoNetF9F28>
{
  static constexpr std::string_view name = "loconet_f9_f28";
  static constexpr SortedMap<LocoNetF9F28, const char*, 2> value{{{
    {LocoNetF9F28::ImmPacket, "imm_packet"},
    {LocoNetF9F28::UhlenbrockExtended, "uhlenbrock_extended"},
  }}};
  static_assert(value.isStrictlySorted());
};

// The enum name has "fastclock" as one word, although the type's spelling suggests two; an added
// underscore would make it a different, unknown name.
template<>
struct EnumValues<LocoNetFastClock>
{
  static constexpr std::string_view name = "loconet_fastclock";
  static constexpr SortedMap<LocoNetFastClock, const char*, 2> value{{{
    {LocoNetFastClock::Off, "off"},
    {LocoNetFastClock::Master, "master"},
  }}};
  static_assert(value.isStrictlySorted());
};

// Entries with a common prefix are not all neighbours, because position follows the enumerator's
// number. A new value goes where its number belongs, not next to its relatives.
template<>
struct EnumValues<LocoNetCommandStation>
{
  static constexpr std::string_view name = "loconet_command_station";
  static constexpr SortedMap<LocoNetCommandStation, const char*, 7> value{{{
    {LocoNetCommandStation::Custom, "custom"},
    {LocoNetCommandStation::UhlenbrockIntellibox, "uhlenbrock_intellibox"},
    {LocoNetCommandStation::DigikeijsDr5000, "digikeijs_dr5000"},
    {LocoNetCommandStation::UhlenbrockIbcom, "uhlenbrock_ibcom"},
    {LocoNetCommandStation::UhlenbrockIntelliboxIr, "uhlenbrock_intellibox_ir"},
    {LocoNetCommandStation::UhlenbrockIntelliboxBasic, "uhlenbrock_intellibox_basic"},
    {LocoNetCommandStation::UhlenbrockIntellibox2, "uhlenbrock_intellibox_2"},
  }}};
  static_assert(value.isStrictlySorted());
};

template<>
struct EnumValues<LocoNetInterfaceType>
{
  static constexpr std::string_view name = "loconet_interface_type";
  static constexpr SortedMap<LocoNetInterfaceType, const char*, 4> value{{{
    {LocoNetInterfaceType::Serial, "serial"},
    {LocoNetInterfaceType::TcpBinary, "tcp_binary"},
    {LocoNetInterfaceType::Lbserver, "lbserver"},
    {LocoNetInterfaceType::Z21, "z21"},
  }}};
  static_assert(value.isStrictlySorted());
};

// Two of these value names are also found in LocoNetCommandStation. The enums are distinct types
// with their own numbers, so a number must be translated together with the enum name it belongs
// to.
template<>
struct EnumValues<LocoNetSerialInterface>
{
  static constexpr std::string_view name = "loconet_serial_interface";
  static constexpr SortedMap<LocoNetSerialInterface, const char*, 3> value{{{
    {LocoNetSerialInterface::Custom, "custom"},
    {LocoNetSerialInterface::DigikeijsDr5000, "digikeijs_dr5000"},
    {LocoNetSerialInterface::RosoftLoconetInterface, "rosoft_loconet_interface"},
  }}};
  static_assert(value.isStrictlySorted());
};

// Serial comes last here but first in the table of DCCEXInterfaceType. Each enum numbers its
// values on its own, so a number can't be carried over from one interface type to another.
template<>
struct EnumValues<MarklinCANInterfaceType>
{
  static constexpr std::string_view name = "marklin_can_interface_type";
  static constexpr SortedMap<MarklinCANInterfaceType, const char*, 4> value{{{
    {MarklinCANInterfaceType::NetworkTcp, "network_tcp"},
    {MarklinCANInterfaceType::NetworkUdp, "network_udp"},
    {MarklinCANInterfaceType::SocketCan, "socket_can"},
    {MarklinCANInterfaceType::Serial, "serial"},
  }}};
  static_assert(value.isStrictlySorted());
};

template<>
struct EnumValues<OPCMultiSenseDirection>
{
  static constexpr std::string_view name = "opc_multi_sense_direction";
  static constexpr SortedMap<OPCMultiSenseDirection, const char*, 3> value{{{
    {OPCMultiSenseDirection::None, "none"},
    {OPCMultiSenseDirection::InSensorAddress, "in_sensor_address"},
    {OPCMultiSenseDirection::InTransponderAddress, "in_transponder_address"},
  }}};
  static_assert(value.isStrictlySorted());
};

// Pm32 stands at the end, away from Oc32, because its number is the highest. The long and short
// event entries have namesakes in InputChannel, yet those belong to another enum and another key
// prefix.
template<>
struct EnumValues<OutputChannel>
{
  static constexpr std::string_view name = "output_channel";
  static constexpr SortedMap<OutputChannel, const char*, 11> value{{{
    {OutputChannel::Output, "output"},
    {OutputChannel::Accessory, "accessory"},
    {OutputChannel::AccessoryDcc, "accessory_dcc"},
    {OutputChannel::AccessoryMotorola, "accessory_motorola"},
    {OutputChannel::DccExt, "dcc_ext"},
    {OutputChannel::Turnout, "turnout"},
    {OutputChannel::EcosObject, "ecos_object"},
    {OutputChannel::Oc32, "oc32"},
    {OutputChannel::LongEvent, "long_event"},
    {OutputChannel::ShortEvent, "short_event"},
    {OutputChannel::Pm32, "pm32"},
  }}};
  static_assert(value.isStrictlySorted());
};

// None is a regular value with its own key, "pair_output_action:none", and not a sign that the
// value is absent.
template<>
struct EnumValues<PairOutputAction>
{
  static constexpr std::string_view name = "pair_output_action";
  static constexpr SortedMap<PairOutputAction, const char*, 3> value{{{
    {PairOutputAction::None, "none"},
    {PairOutputAction::First, "first"},
    {PairOutputAction::Second, "second"},
  }}};
  static_assert(value.isStrictlySorted());
};

// The name is written in lower case, unlike the type. Names are compared as they are, without
// folding case, so the string has to match exactly.
template<>
struct EnumValues<PCAPOutput>
{
  static constexpr std::string_view name = "pcap_output";
  static constexpr SortedMap<PCAPOutput, const char*, 2> value{{{
    {PCAPOutput::File, "file"},
    {PCAPOutput::Pipe, "pipe"},
  }}};
  static_assert(value.isStrictlySorted());
};

// Value names are all lower case, so they can't carry the capital letters of a unit symbol. What
// the user reads is whatever Locale::tr returns for a key such as "power_unit:kw".
template<>
struct EnumValues<PowerUnit>
{
  static constexpr std::string_view name = "power_unit";
  static constexpr SortedMap<PowerUnit, const char*, 4> value{{{
    {PowerUnit::W, "w"},
    {PowerUnit::Kw, "kw"},
    {PowerUnit::Mw, "mw"},
    {PowerUnit::Hp, "hp"},
  }}};
  static_assert(value.isStrictlySorted());
};

// Only the choice of unit is named here; scaling a ratio such as 0.5 to 50 percent is no part of
// this table.
template<>
struct EnumValues<RatioUnit>
{
  static constexpr std::string_view name = "ratio_unit";
  static constexpr SortedMap<RatioUnit, const char*, 2> value{{{
    {RatioUnit::Ratio, "ratio"},
    {RatioUnit::Percent, "percent"},
  }}};
  static_assert(value.isStrictlySorted());
};

// The enum name is a shared constant too, so a change to sensorStateEnumName also changes the
// translation keys and may move the entry's place in the translators map, which is sorted by name.
template<>
struct EnumValues<SensorState>
{
  static constexpr std::string_view name = sensorStateEnumName;
  static constexpr SortedMap<SensorState, const char*, sensorStateValueNames.size()> value{sensorStateValueNames};
  static_assert(value.isStrictlySorted());
};

template<>
struct EnumValues<SensorType>
{
  static constexpr std::string_view name = "sensor_type";
  static constexpr SortedMap<SensorType, const char*, 2> value{{{
    {SensorType::OccupancyDetector, "occupancy_detector"},
    {SensorType::ReedSwitch, "reed_switch"},
  }}};
  static_assert(value.isStrictlySorted());
};

template<>
struct EnumValues<SerialFlowControl>
{
  static constexpr std::string_view name = "serial_flow_control";
  static constexpr SortedMap<SerialFlowControl, const char*, 2> value{{{
    {SerialFlowControl::None, "none"},
    {SerialFlowControl::Hardware, "hardware"},
  }}};
  static_assert(value.isStrictlySorted());
};

// None and Off are different values with different keys, so their texts can tell the two apart.
template<>
struct EnumValues<SingleOutputAction>
{
  static constexpr std::string_view name = "single_output_action";
  static constexpr SortedMap<SingleOutputAction, const char*, 4> value{{{
    {SingleOutputAction::None, "none"},
    {SingleOutputAction::Off, "off"},
    {SingleOutputAction::On, "on"},
    {SingleOutputAction::Pulse, "pulse"},
  }}};
  static_assert(value.isStrictlySorted());
};

template<>
struct EnumValues<SignalAspect>
{
  static constexpr std::string_view name = signalAspectEnumName;
  static constexpr SortedMap<SignalAspect, const char*, signalAspectValueNames.size()> value{signalAspectValueNames};
  static_assert(value.isStrictlySorted());
};

// enumValues("speed_unit") gives three numbers, those of Mps, Kmph and Mph, and translateEnum
// turns each back into text through the same table.
template<>
struct EnumValues<SpeedUnit>
{
  static constexpr std::string_view name = "speed_unit";
  static constexpr SortedMap<SpeedUnit, const char*, 3> value{{{
    {SpeedUnit::Mps, "mps"},
    {SpeedUnit::Kmph, "kmph"},
    {SpeedUnit::Mph, "mph"},
  }}};
  static_assert(value.isStrictlySorted());
};

template<>
struct EnumValues<TextAlign>
{
  static constexpr std::string_view name = textAlignEnumName;
  static constexpr SortedMap<TextAlign, const char*, textAlignValueNames.size()> value{textAlignValueNames};
  static_assert(value.isStrictlySorted());
};

// The specialisations in this header may stand in any sequence, as the compiler picks them by
// type. Only the entries within a table and those of the translators map are bound to an order.
template<>
struct EnumValues<MorvikelundDIYInterfaceType>
{
  static constexpr std::string_view name = "morvikelund_diy_interface_type";
  static constexpr SortedMap<MorvikelundDIYInterfaceType, const char*, 2> value{{{
    {MorvikelundDIYInterfaceType::Serial, "serial"},
    {MorvikelundDIYInterfaceType::NetworkTcp, "network_tcp"},
  }}};
  static_assert(value.isStrictlySorted());
};

template<>
struct EnumValues<TurnoutPosition>
{
  static constexpr std::string_view name = turnoutPositionEnumName;
  static constexpr SortedMap<TurnoutPosition, const char*, turnoutPositionValueNames.size()> value{turnoutPositionValueNames};
  static_assert(value.isStrictlySorted());
};

// The two gallons need value names of their own. With a common one they would share a translation
// key and look alike to the user, and the assertion, which is about order, would not notice.
template<>
struct EnumValues<VolumeUnit>
{
  static constexpr std::string_view name = "volume_unit";
  static constexpr SortedMap<VolumeUnit, const char*, 4> value{{{
    {VolumeUnit::L, "l"},
    {VolumeUnit::M3, "m3"},
    {VolumeUnit::GallonUs, "gallon_us"},
    {VolumeUnit::GallonUk, "gallon_uk"},
  }}};
  static_assert(value.isStrictlySorted());
};

// Singular "ton" and plural "short_tons" and "long_tons" are parts of the keys. Making them
// uniform here alone would ask Locale::tr for other keys than before.
template<>
struct EnumValues<WeightUnit>
{
  static constexpr std::string_view name = "weight_unit";
  static constexpr SortedMap<WeightUnit, const char*, 4> value{{{
    {WeightUnit::Kg, "kg"},
    {WeightUnit::Ton, "ton"},
    {WeightUnit::ShortTons, "short_tons"},
    {WeightUnit::LongTons, "long_tons"},
  }}};
  static_assert(value.isStrictlySorted());
};

// "h0" is written with the digit zero, as in the enumerator. Custom has the highest number here
// and so comes last, while in the command station tables it comes first.
template<>
struct EnumValues<WorldScale>
{
  static constexpr std::string_view name = "world_scale";
  static constexpr SortedMap<WorldScale, const char*, 5> value{{{
    {WorldScale::H0, "h0"},
    {WorldScale::N, "n"},
    {WorldScale::Tt, "tt"},
    {WorldScale::Z, "z"},
    {WorldScale::Custom, "custom"},
  }}};
  static_assert(value.isStrictlySorted());
};

template<>
struct EnumValues<XpressNetCommandStation>
{
  static constexpr std::string_view name = "xpressnet_command_station";
  static constexpr SortedMap<XpressNetCommandStation, const char*, 3> value{{{
    {XpressNetCommandStation::Custom, "custom"},
    {XpressNetCommandStation::Roco10764, "roco_10764"},
    {XpressNetCommandStation::DigikeijsDr5000, "digikeijs_dr5000"},
  }}};
  static_assert(value.isStrictlySorted());
};

// The value name is plain "network", without the protocol suffix that DCCEXInterfaceType has in
// "network_tcp".
template<>
struct EnumValues<XpressNetInterfaceType>
{
  static constexpr std::string_view name = "xpressnet_interface_type";
  static constexpr SortedMap<XpressNetInterfaceType, const char*, 2> value{{{
    {XpressNetInterfaceType::Serial, "serial"},
    {XpressNetInterfaceType::Network, "network"},
  }}};
  static_assert(value.isStrictlySorted());
};

// The first two value names differ by one final letter. Swapping the strings would still compile,
// since the assertion guards the order of the values and not their pairing with names.
template<>
struct EnumValues<XpressNetSerialInterfaceType>
{
  static constexpr std::string_view name = "xpressnet_serial_interface_type";
  static constexpr SortedMap<XpressNetSerialInterfaceType, const char*, 6> value{{{
    {XpressNetSerialInterfaceType::LenzLi100, "lenz_li100"},
    {XpressNetSerialInterfaceType::LenzLi100f, "lenz_li100f"},
    {XpressNetSerialInterfaceType::LenzLi101f, "lenz_li101f"},
    {XpressNetSerialInterfaceType::LenzLiusb, "lenz_liusb"},
    {XpressNetSerialInterfaceType::RosoftS88xpressnetli, "rosoft_s88xpressnetli"},
    {XpressNetSerialInterfaceType::DigikeijsDr5000, "digikeijs_dr5000"},
  }}};
  static_assert(value.isStrictlySorted());
};

// This enum is nested in BoardSettings, and its name has a dot between the two parts. Dark is 0
// and Light is 1, so the entries follow the numbers given there.
template<>
struct EnumValues<BoardSettings::ColorScheme>
{
  static constexpr std::string_view name = "board_settings.color_scheme";
  static constexpr SortedMap<BoardSettings::ColorScheme, const char*, 2> value{{{
    {BoardSettings::ColorScheme::Dark, "dark"},
    {BoardSettings::ColorScheme::Light, "light"},
  }}};
  static_assert(value.isStrictlySorted());
};

// Line comes before Dot here, the reverse of SettingEnum<BoardAreaGrid>. The two lists must be
// matched by value; a position in one is no index into the other.
template<>
struct EnumValues<BoardAreaGrid>
{
  static constexpr std::string_view name = "board_area_grid";
  static constexpr SortedMap<BoardAreaGrid, const char*, 3> value{{{
    {BoardAreaGrid::None, "none"},
    {BoardAreaGrid::Line, "line"},
    {BoardAreaGrid::Dot, "dot"},
  }}};
  static_assert(value.isStrictlySorted());
};

// Display text of value of the enum named enumName: the translated value name,
// "value#N" for a value the enum lacks, "name@N" for an unknown enum name.
QString translateEnum(const QString& enumName, qint64 value);
// The same for the current value of an enum property.
QString translateEnum(const AbstractProperty& property);
// All values of a unit enum, ascending; empty for other names.
QList<qint64> enumValues(const QString& enumName);
