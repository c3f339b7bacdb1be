/*
 * Fills the demo world with interfaces that have no device behind them, and plays their startup.
 * addMoreHardware adds an interface that ends in error and a keyboard of single outputs, then
 * calls addCanInterface for a station with its own locomotive list. The request handlers set here
 * run later, on a client's call: they look up lists and outputs at that moment, change them, and
 * then push events or refresh the tables. setInterfacesOnline walks whatever the interfaces list
 * holds, so entries added here take part without further wiring.
 */
#include "demoworld.hpp"

#include <QTimer>
#include <algorithm>
#include <tuple>

#include "demoitems.hpp"

using namespace DemoItems;

namespace
{
constexpr qint64 outputChannel = 1; // output_channel "output"
constexpr qint64 singleOutputs = 1;
constexpr qint64 singleAddresses = 256;
// set_output_value accepts these two values alone. An entry made on demand holds 0 until its first
// value is written.
constexpr uint8_t outputOff = 1;
constexpr uint8_t outputOn = 2;
}

void DemoWorld::addMoreHardware()
{
  // a DCC-EX station that never gets going
  List& interfaces = list(QStringLiteral("interfaces"));
  addEntry(interfaces, QStringLiteral("interface.dccex"), newId(QStringLiteral("dccex")),
    {
      named(QStringLiteral("DCC-EX on the shelf")),
      Item::enumProperty(QStringLiteral("state"), QStringLiteral("interface_state"), InterfaceState::offline, PropertyFlags::AccessRead),
      Item::property(QStringLiteral("device"), ValueType::String, QStringLiteral("/dev/ttyACM0")),
    });

  // the LocoNet interface's single outputs, on a keyboard of their own
  m_singleOutputKeyboardHandle = newHandle();
  // The member keeps the handle for the output list's handler further down; the local copy lets
  // this keyboard's handler capture the plain number.
  const uint32_t keyboard = m_singleOutputKeyboardHandle;
  m_world.add(ObjectDescription(keyboard, QStringLiteral("output_keyboard.output"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, QStringLiteral("loconet_1.output_keyboard_outputs")),
      Item::enumProperty(QStringLiteral("output_type"), QStringLiteral("output_type"), singleOutputs, PropertyFlags::AccessRead),
      readOnly(QStringLiteral("address_min"), ValueType::Integer, 1),
      readOnly(QStringLiteral("address_max"), ValueType::Integer, singleAddresses),
      Item::method(QStringLiteral("set_output_value"), ValueType::Invalid, {ValueType::Integer, ValueType::Enum}),
      Item::event(QStringLiteral("output_used_changed"), {ValueType::Integer, ValueType::Boolean}),
      Item::event(QStringLiteral("output_value_changed"), {ValueType::Integer, ValueType::Integer}),
    }));
  QList<MirrorServer::IoState> states;
  // Twelve of the 256 addresses start as used: 1, 5 and 9 leave a remainder of 1 and are on, the
  // other nine are off. An address from 13 up has no entry until a client sets it.
  for(uint32_t address = 1; address <= 12; ++address)
    states.append({address, true, address % 4 == 1 ? outputOn : outputOff});
  m_mirror.outputs.insert(keyboard, states);
  m_requests.setMethod(keyboard, QStringLiteral("set_output_value"),
    [this, keyboard](const RequestServer::Call& call)
    {
      // value() gives a default pair for a missing argument, so both reads may come before the
      // size check; a missing address reads as 0, which the range check refuses.
      const qint64 address = call.arguments.value(0).second.toLongLong();
      const qint64 value = call.arguments.value(1).second.toLongLong();
      // The ranges are tested on the 64-bit numbers, before the casts below narrow them: a value
      // of 258 cut to eight bits would be 2 and pass for on.
      if(!call.complete || call.arguments.size() != 2 || address < 1 || address > singleAddresses || (value != outputOff && value != outputOn))
        return Result::error(ErrorCode::badArgument, {call.name});
      auto& outputs = m_mirror.outputs[keyboard];
      auto it = std::find_if(outputs.begin(), outputs.end(), [address](const auto& s) { return s.address == address; });
      if(it == outputs.end())
      {
        // The iterator is taken from insert() because growing the list may move its elements.
        // Setting address 20 for the first time comes through here: the entry starts at 0, clients
        // hear that the output is used, and only then do they get its value.
        it = outputs.insert(outputs.end(), {static_cast<uint32_t>(address), true, 0});
        m_mirror.pushEventFired(keyboard, QStringLiteral("output_used_changed"), {{ValueType::Integer, address}, {ValueType::Boolean, true}});
      }
      // The mirror's entry is written before the event goes out, so the two agree. The event is
      // pushed even when the value is the one already held.
      it->value = static_cast<uint8_t>(value);
      m_mirror.pushEventFired(keyboard, QStringLiteral("output_value_changed"), {{ValueType::Integer, address}, {ValueType::Integer, value}});
      return Result::success();
    });

  // the output list offers both keyboards, by channel
  List& outputs = list(QStringLiteral("outputs"));
  // Channel 1 goes in front of the first channel already listed: a list holding 5 becomes 1, 5.
  // Further old channels would be dropped, as value(0) takes just the first.
  if(auto* object = m_world.object(outputs.handle))
    if(auto* method = object->item(QStringLiteral("output_keyboard")))
      for(auto& attribute : method->attributes)
        if(attribute.name == AttributeName::Values)
          attribute.value = QVariantList{outputChannel, attribute.value.toList().value(0)};
  // The handler in place so far is fetched before setMethod replaces it, and the new one passes on
  // each call that is not for channel 1. With no earlier handler, such a call gets a badArgument
  // error.
  const RequestServer::Handler accessories = m_requests.method(outputs.handle, QStringLiteral("output_keyboard"));
  m_requests.setMethod(outputs.handle, QStringLiteral("output_keyboard"),
    [this, accessories](const RequestServer::Call& call)
    {
      if(call.complete && call.arguments.size() == 1 && call.arguments[0].second.toLongLong() == outputChannel)
        return Result::object(m_singleOutputKeyboardHandle);
      return accessories ? accessories(call) : Result::error(ErrorCode::badArgument, {call.name});
    });

  addCanInterface();
}

// Builds from the inside out: the locomotive list, its objects and handlers come first, the
// interface entry that refers to the list by id comes last. The interface's id is drawn at the top
// because the list's id is derived from it.
void DemoWorld::addCanInterface()
{
  // a Märklin CAN station and the locomotives it knows
  const QString id = newId(QStringLiteral("marklin_can"));
  const QString locomotivesId = id + QStringLiteral(".locomotives");
  // This reference serves the setup only. The handlers capture locomotivesId and look the list up
  // when called, so they don't depend on where it is stored.
  List& locomotives = makeList(locomotivesId, QStringLiteral("marklin_can_locomotive_list"),
    {
      Item::method(QStringLiteral("import_or_sync"), ValueType::Invalid, {ValueType::String}),
      Item::method(QStringLiteral("import_or_sync_all"), ValueType::Invalid),
      Item::method(QStringLiteral("reload"), ValueType::Invalid),
    });
  // The second text of each pair matches the name of an item given to the locomotives below;
  // rename one and the other has to follow.
  locomotives.columns = {{QStringLiteral("marklin_can_locomotive_list:name"), QStringLiteral("name")},
    {QStringLiteral("marklin_can_locomotive_list:address"), QStringLiteral("address")},
    {QStringLiteral("marklin_can_locomotive_list:protocol"), QStringLiteral("protocol")}};
  const QList<std::tuple<const char*, qint64, const char*>> known{{"BR 01 steam", 1, "mfx"}, {"Ae 6/6", 14, "mm"}, {"ICE 3", 80, "dcc"}};
  for(const auto& [name, address, protocol] : known)
  {
    const uint32_t handle = newHandle();
    m_world.add(ObjectDescription(handle, QStringLiteral("marklin_can_locomotive"),
      {
        readOnly(QStringLiteral("id"), ValueType::String, newId(QStringLiteral("can_locomotive"))),
        readOnly(QStringLiteral("name"), ValueType::String, QString::fromUtf8(name)),
        readOnly(QStringLiteral("address"), ValueType::Integer, address),
        readOnly(QStringLiteral("protocol"), ValueType::String, QString::fromLatin1(protocol)),
      }));
    locomotives.entries.append(handle);
  }
  // Handed over after the loop, when all three handles are in the list.
  m_requests.lists[locomotives.handle] = locomotives.entries;

  // a locomotive is imported as a rail vehicle of its name, or found again
  const auto importOrSync = [this](const QString& name)
  {
    List& vehicles = list(QStringLiteral("rail_vehicles"));
    // The name is the only key, so importing twice adds nothing. After "ICE 3" has been imported,
    // import_or_sync_all adds the two others, provided no vehicle bears their names yet.
    for(uint32_t handle : vehicles.entries)
      if(value(handle, QStringLiteral("name")).toString() == name)
        return;
    addEntry(vehicles, QStringLiteral("vehicle.rail.locomotive"), newId(vehicles.entryPrefix),
      {named(name), Item::objectProperty(QStringLiteral("decoder"), QString(), PropertyFlags::AccessRead)});
  };
  m_requests.setMethod(locomotives.handle, QStringLiteral("import_or_sync"),
    [this, locomotivesId, importOrSync](const RequestServer::Call& call)
    {
      const QString name = call.stringArgument(0);
      bool known = false;
      // The name has to be one the station knows, otherwise a client could create vehicles of any
      // name through this method. Once a match is found, the || skips further lookups.
      for(uint32_t handle : m_lists[locomotivesId].entries)
        known = known || value(handle, QStringLiteral("name")).toString() == name;
      if(!call.complete || !known)
        return Result::error(ErrorCode::unknownObject, {name});
      importOrSync(name);
      updateTables();
      return Result::success();
    });
  m_requests.setMethod(locomotives.handle, QStringLiteral("import_or_sync_all"),
    [this, locomotivesId, importOrSync](const RequestServer::Call&)
    {
      for(uint32_t handle : m_lists[locomotivesId].entries)
        importOrSync(value(handle, QStringLiteral("name")).toString());
      // One refresh after the loop covers all vehicles added by it.
      updateTables();
      return Result::success();
    });
  // the station's list does not change in the demo: the table is sent again
  m_requests.setMethod(locomotives.handle, QStringLiteral("reload"),
    [this](const RequestServer::Call&)
    {
      updateTables();
      return Result::success();
    });

  // Starts offline like the DCC-EX entry, but its class is not the one setInterfacesOnline lets
  // fail, so it does reach online.
  addEntry(list(QStringLiteral("interfaces")), QStringLiteral("interface.marklin_can"), id,
    {
      named(QStringLiteral("Märklin CAN")),
      Item::enumProperty(QStringLiteral("state"), QStringLiteral("interface_state"), InterfaceState::offline, PropertyFlags::AccessRead),
      Item::objectProperty(QStringLiteral("locomotives"), locomotivesId, PropertyFlags::AccessRead | PropertyFlags::SubObject),
    });
}

// Going offline takes effect at once; going online passes through initializing and ends in online
// or error after m_interfaceStartup milliseconds. The Online flag must be set before a call with
// true, as a startup of 0 checks it within this call.
void DemoWorld::setInterfacesOnline(bool online)
{
  for(uint32_t handle : list(QStringLiteral("interfaces")).entries)
  {
    const auto* object = m_world.object(handle);
    if(!object)
      continue;
    // The id is copied because the timer's callback runs after this loop, when the object pointer
    // may no longer hold.
    const QString id = object->id();
    if(!online)
    {
      setInterfaceState(id, InterfaceState::offline);
      continue;
    }
    setInterfaceState(id, InterfaceState::initializing);
    const bool fails = object->classId == QLatin1String("interface.dccex");
    const auto started = [this, id, fails]()
    {
      // The world may have gone offline while the interface was starting; without this check the
      // late callback would turn an offline interface back to online.
      if(state() & Online)
        setInterfaceState(id, fails ? InterfaceState::error : InterfaceState::online);
    };
    // A startup of 0 or less finishes here without an event loop. Otherwise the timer has this
    // world as its context, so the callback is dropped if the world is destroyed first.
    if(m_interfaceStartup <= 0)
      started();
    else
      QTimer::singleShot(m_interfaceStartup, this, started);
  }
}

// Writes the state to the interface and to the object with ".status" after its id, so both show
// the same. An id for which handleOf gives 0 is skipped.
void DemoWorld::setInterfaceState(const QString& id, qint64 state)
{
  for(const QString& object : {id, id + QStringLiteral(".status")})
    if(const uint32_t handle = handleOf(object))
      setValue(handle, QStringLiteral("state"), state);
  updateTables();
}
