/*
 * Turns an enum name and a number, both known only at run time, into display text or a list of
 * values. translateEnum finds the name in translators, whose entry points to the translateValue
 * instance for that enum; this finds the value's name and passes the joined key to Locale::tr.
 * enumValues serves only the six unit enums, through valuesOf.
 */
#include "foundation/enum.hpp"

#include <type_traits>

#include "foundation/locale.hpp"

namespace
{
using Translator = QString (*)(const QString& enumName, qint64 value);

// For "board_settings.color_scheme" and 1 the key is "board_settings.color_scheme:light". As that
// enum is 32 bits wide, 4294967297 also becomes 1 and gives the same key, while 7 has no entry and
// gives "value#7".
template<class T>
QString translateValue(const QString& enumName, qint64 value)
{
  // Only the type's own width takes part, as a cast does.
  const auto converted = static_cast<T>(static_cast<std::underlying_type_t<T>>(value));
  const auto it = EnumValues<T>::value.find(converted);
  if(it == EnumValues<T>::value.end())
    return QStringLiteral("value#%1").arg(value);
  return Locale::tr(enumName + QLatin1Char(':') + QLatin1String(it->second));
}

template<class T>
constexpr std::pair<std::string_view, Translator> entry()
{
  return {EnumValues<T>::name, &translateValue<T>};
}

// Sorted by enum name.
constexpr SortedMap<std::string_view, Translator, 44> translators{{{
  entry<AutoYesNo>(),
  entry<BlockState>(),
  entry<BoardAreaGrid>(),
  entry<BoardSettings::ColorScheme>(),
  entry<CBUSInterfaceType>(),
  entry<Color>(),
  entry<DCCEXInterfaceType>(),
  entry<DecoderFunctionFunction>(),
  entry<DecoderFunctionType>(),
  entry<DecoderProtocol>(),
  entry<DecouplerState>(),
  entry<Direction>(),
  entry<DirectionControlState>(),
  entry<ExternalOutputChangeAction>(),
  entry<InputChannel>(),
  entry<InputCondition>(),
  entry<LengthUnit>(),
  entry<LocoNetCommandStation>(),
  entry<LocoNetF9F28>(),
  entry<LocoNetFastClock>(),
  entry<LocoNetInterfaceType>(),
  entry<LocoNetSerialInterface>(),
  entry<MarklinCANInterfaceType>(),
  entry<MorvikelundDIYInterfaceType>(),
  entry<OPCMultiSenseDirection>(),
  entry<OutputChannel>(),
  entry<PairOutputAction>(),
  entry<PCAPOutput>(),
  entry<PowerUnit>(),
  entry<RatioUnit>(),
  entry<SensorState>(),
  entry<SensorType>(),
  entry<SerialFlowControl>(),
  entry<SignalAspect>(),
  entry<SingleOutputAction>(),
  entry<SpeedUnit>(),
  entry<TextAlign>(),
  entry<TurnoutPosition>(),
  entry<VolumeUnit>(),
  entry<WeightUnit>(),
  entry<WorldScale>(),
  entry<XpressNetCommandStation>(),
  entry<XpressNetInterfaceType>(),
  entry<XpressNetSerialInterfaceType>(),
}}};
// The order is that of the name strings, not of the C++ types: "loconet_f9_f28" comes before
// "loconet_fastclock" because '9' sorts before 'a'.
static_assert(translators.isStrictlySorted());

template<class T>
QList<qint64> valuesOf()
{
  QList<qint64> values;
  values.reserve(static_cast<qsizetype>(EnumValues<T>::value.size()));
  for(const auto& item : EnumValues<T>::value)
    values.append(static_cast<qint64>(item.first));
  return values;
}

// The view owns nothing, so callers keep the QByteArray in a local variable for as long as they
// use it.
std::string_view view(const QByteArray& bytes)
{
  return {bytes.constData(), static_cast<size_t>(bytes.size())};
}
}

QString translateEnum(const QString& enumName, qint64 value)
{
  const QByteArray name = enumName.toLatin1();
  if(const auto it = translators.find(view(name)); it != translators.end())
    return it->second(enumName, value);
  return enumName + QLatin1Char('@') + QString::number(value);
}

// An enum that translateEnum knows can still give an empty list here, as "direction" does.
QList<qint64> enumValues(const QString& enumName)
{
  const QByteArray name = enumName.toLatin1();
  const std::string_view n = view(name);
  if(n == EnumValues<LengthUnit>::name)
    return valuesOf<LengthUnit>();
  if(n == EnumValues<PowerUnit>::name)
    return valuesOf<PowerUnit>();
  if(n == EnumValues<RatioUnit>::name)
    return valuesOf<RatioUnit>();
  if(n == EnumValues<SpeedUnit>::name)
    return valuesOf<SpeedUnit>();
  if(n == EnumValues<VolumeUnit>::name)
    return valuesOf<VolumeUnit>();
  if(n == EnumValues<WeightUnit>::name)
    return valuesOf<WeightUnit>();
  return {};
}
