/*
 * Gives the demo world its simulated hardware: a LocoNet interface with its status object, inputs
 * with a monitor, and outputs with a keyboard. Objects in m_world describe what exists, m_mirror
 * holds the current input and output values under the handle of the monitor or keyboard, and
 * m_requests binds method names to handlers. A request changes the mirror's list, fires an event
 * and then passes the change on to a track object through setValue. addInterface has to run first,
 * because setInput and the handlers work through the two handles it stores.
 */
#include "demoworld.hpp"

#include "demoitems.hpp"

using namespace DemoItems;

namespace
{
constexpr qint64 loconetChannel = 2; // input_channel "loconet"
constexpr qint64 accessoryChannel = 2; // output_channel "accessory"
constexpr qint64 pairOutputs = 2; // each output address switches between two states
// Counts of addresses, from 1 up, that the monitor and the keyboard list as used from the start.
// They are independent of the entries in the inputs and outputs lists, which are created for
// addresses 1 to 4 and 1 to 2.
constexpr uint32_t usedInputs = 16;
constexpr uint32_t usedOutputs = 8;

// input values: 1 off, 2 on
constexpr uint8_t inputOff = 1;
constexpr uint8_t inputOn = 2;
}

// Expects the world object and the three lists to be there already. The handlers set here run
// after this method has returned, so they capture only this and read the handles from members,
// never from locals. A second call would overwrite both handles, and setInput would then reach the
// newer monitor only.
void DemoWorld::addInterface()
{
  List& interfaces = list(QStringLiteral("interfaces"));
  // Taken before anything else because the status, monitor and keyboard ids are this id plus a
  // suffix, and every input and output refers back to it.
  const QString interfaceId = newId(QStringLiteral("loconet"));
  addEntry(interfaces, QStringLiteral("interface.loconet"), interfaceId,
    {
      named(QStringLiteral("LocoNet")),
      Item::enumProperty(QStringLiteral("state"), QStringLiteral("interface_state"), InterfaceState::offline, PropertyFlags::AccessRead),
      Item::property(QStringLiteral("device"), ValueType::String, QStringLiteral("/dev/ttyUSB0")),
      ranged(QStringLiteral("baudrate"), 19200, 1200, 115200),
    });
  m_world.add(ObjectDescription(newHandle(), QStringLiteral("status.interface"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, interfaceId + QStringLiteral(".status")),
      readOnly(QStringLiteral("label"), ValueType::String, QStringLiteral("LocoNet")),
      Item::enumProperty(QStringLiteral("state"), QStringLiteral("interface_state"), InterfaceState::offline, PropertyFlags::AccessRead),
    }));
  // Replaces the whole list of statuses, so this interface's status becomes its single entry.
  if(auto* statuses = m_world.object(worldHandle)->item(QStringLiteral("statuses")))
    statuses->value = QVariantList{interfaceId + QStringLiteral(".status")};

  // inputs and their monitor
  List& inputs = list(QStringLiteral("inputs"));
  for(qint64 address = 1; address <= 4; ++address)
    addEntry(inputs, QStringLiteral("input"), newId(inputs.entryPrefix),
      {named(QStringLiteral("Occupancy %1").arg(address)), ranged(QStringLiteral("address"), address, 1, 4096),
        Item::objectProperty(QStringLiteral("interface"), interfaceId, PropertyFlags::AccessRead)});
  // Kept in a member since the same handle keys the list in m_mirror.inputs, addresses the events
  // and is the answer to "input_monitor".
  m_inputMonitorHandle = newHandle();
  m_world.add(ObjectDescription(m_inputMonitorHandle, QStringLiteral("input_monitor"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, interfaceId + QStringLiteral(".input_monitor")),
      readOnly(QStringLiteral("address_min"), ValueType::Integer, 1),
      readOnly(QStringLiteral("address_max"), ValueType::Integer, 4096),
      Item::method(QStringLiteral("simulate_input_change"), ValueType::Invalid, {ValueType::Integer}),
      Item::event(QStringLiteral("input_used_changed"), {ValueType::Integer, ValueType::Boolean}),
      Item::event(QStringLiteral("input_value_changed"), {ValueType::Integer, ValueType::Integer}),
    }));
  QList<MirrorServer::IoState> inputStates;
  for(uint32_t address = 1; address <= usedInputs; ++address)
    inputStates.append({address, true, inputOff});
  m_mirror.inputs.insert(m_inputMonitorHandle, inputStates);

  // The item makes the method part of the object's description, with channel 2 as its one allowed
  // value; setMethod below supplies the behaviour. Both must use the same name and the same
  // channel.
  if(auto* object = m_world.object(inputs.handle))
    object->add(Item::method(QStringLiteral("input_monitor"), ValueType::Object, {ValueType::Enum})
      .arrayAttribute(AttributeName::Values, ValueType::Enum, enumValues({loconetChannel})));
  m_requests.setMethod(inputs.handle, QStringLiteral("input_monitor"),
    [this](const RequestServer::Call& call)
    {
      // The size is tested before arguments[0] is read, so a call without arguments ends in the
      // error instead of an access past the end.
      if(!call.complete || call.arguments.size() != 1 || call.arguments[0].second.toLongLong() != loconetChannel)
        return Result::error(ErrorCode::badArgument, {call.name});
      return Result::object(m_inputMonitorHandle);
    });
  // a click on an input's lamp, while the world simulates
  m_requests.setMethod(m_inputMonitorHandle, QStringLiteral("simulate_input_change"),
    [this](const RequestServer::Call& call)
    {
      // An incomplete call or a wrong argument count becomes address 0, which the range test below
      // turns down along with real out-of-range addresses.
      const qint64 address = call.complete && call.arguments.size() == 1 ? call.arguments[0].second.toLongLong() : 0;
      if(!(state() & Simulation) || address < 1 || address > 4096)
        return Result::error(ErrorCode::notPossible);
      // Works on a copy, as setInput does the writing. An address not in the list counts as off: a
      // first click on 20 finds nothing among 1 to 16, keeps current at 1 and so switches input 20
      // on.
      const auto states = m_mirror.inputs.value(m_inputMonitorHandle);
      uint8_t current = inputOff;
      for(const auto& s : states)
        if(s.address == address)
          current = s.value;
      setInput(static_cast<uint32_t>(address), current == inputOn ? inputOff : inputOn);
      return Result::success();
    });

  // outputs and their keyboard
  List& outputs = list(QStringLiteral("outputs"));
  for(qint64 address = 1; address <= 2; ++address)
    addEntry(outputs, QStringLiteral("output"), newId(outputs.entryPrefix),
      {named(QStringLiteral("Turnout %1").arg(address)), ranged(QStringLiteral("address"), address, 1, 2048),
        Item::objectProperty(QStringLiteral("interface"), interfaceId, PropertyFlags::AccessRead)});
  m_outputKeyboardHandle = newHandle();
  m_world.add(ObjectDescription(m_outputKeyboardHandle, QStringLiteral("output_keyboard.accessory"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, interfaceId + QStringLiteral(".output_keyboard")),
      Item::enumProperty(QStringLiteral("output_type"), QStringLiteral("output_type"), pairOutputs, PropertyFlags::AccessRead),
      readOnly(QStringLiteral("address_min"), ValueType::Integer, 1),
      readOnly(QStringLiteral("address_max"), ValueType::Integer, 2048),
      Item::method(QStringLiteral("set_output_value"), ValueType::Invalid, {ValueType::Integer, ValueType::Enum}),
      Item::event(QStringLiteral("output_used_changed"), {ValueType::Integer, ValueType::Boolean}),
      Item::event(QStringLiteral("output_value_changed"), {ValueType::Integer, ValueType::Integer}),
    }));
  QList<MirrorServer::IoState> outputStates;
  // Every output starts at 1, which for the two turnouts means straight.
  for(uint32_t address = 1; address <= usedOutputs; ++address)
    outputStates.append({address, true, 1});
  m_mirror.outputs.insert(m_outputKeyboardHandle, outputStates);

  if(auto* object = m_world.object(outputs.handle))
    object->add(Item::method(QStringLiteral("output_keyboard"), ValueType::Object, {ValueType::Enum})
      .arrayAttribute(AttributeName::Values, ValueType::Enum, enumValues({accessoryChannel})));
  m_requests.setMethod(outputs.handle, QStringLiteral("output_keyboard"),
    [this](const RequestServer::Call& call)
    {
      if(!call.complete || call.arguments.size() != 1 || call.arguments[0].second.toLongLong() != accessoryChannel)
        return Result::error(ErrorCode::badArgument, {call.name});
      return Result::object(m_outputKeyboardHandle);
    });
  // outputs 1 and 2 drive the station's turnouts: 1 straight, 2 branch
  m_requests.setMethod(m_outputKeyboardHandle, QStringLiteral("set_output_value"),
    [this](const RequestServer::Call& call)
    {
      if(!call.complete || call.arguments.size() != 2)
        return Result::error(ErrorCode::badArgument, {call.name});
      const qint64 address = call.arguments[0].second.toLongLong();
      const qint64 value = call.arguments[1].second.toLongLong();
      // A value that can't be read as a number converts to 0 and is refused here too. The check
      // also guarantees that the narrowing casts below lose nothing.
      if(address < 1 || address > 2048 || (value != 1 && value != 2))
        return Result::error(ErrorCode::badArgument, {call.name});
      // A reference, not a copy, so that the new value stays in the mirror.
      auto& states = m_mirror.outputs[m_outputKeyboardHandle];
      auto it = std::find_if(states.begin(), states.end(), [address](const auto& s) { return s.address == address; });
      // Inserting may move the list's storage, so the iterator is taken anew from insert. The 0 is
      // a placeholder, overwritten right after.
      if(it == states.end())
        it = states.insert(states.end(), {static_cast<uint32_t>(address), true, 0});
      it->value = static_cast<uint8_t>(value);
      m_mirror.pushEventFired(m_outputKeyboardHandle, QStringLiteral("output_value_changed"),
        {{ValueType::Integer, address}, {ValueType::Integer, value}});
      // Addresses from 3 up give an empty name and thus handle 0: their value is stored and
      // announced, but no track object moves.
      const QString turnout = address == 1 ? QStringLiteral("turnout_1") : address == 2 ? QStringLiteral("turnout_2") : QString();
      if(const uint32_t handle = turnout.isEmpty() ? 0 : handleOf(turnout))
      {
        // The branch position depends on the turnout's class. Value 2 sets position 2 on a class
        // ending in "left_45" and position 3 on any other; value 1 gives position 1 on both.
        const bool left = m_world.object(handle)->classId.endsWith(QLatin1String("left_45"));
        setValue(handle, QStringLiteral("position"), value == 1 ? qint64(1) : qint64(left ? 2 : 3));
      }
      return Result::success();
    });
}

// Returns the items for an interface of that class, but is no pure query: for a bus class it also
// adds a settings object to m_world. Each such call adds another one under a new handle, so call
// it once per id.
QList<ItemDescription> DemoWorld::interfaceItems(const QString& classId, const QString& id)
{
  // The text key depends on the name alone: "baudrate" gives "interface:baudrate" whatever the
  // class.
  const auto setting = [](const QString& name, ValueType type, const QVariant& value)
  {
    // one text for the setting in every interface class
    return Item::property(name, type, value).attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("interface:") + name);
  };
  // Serial is decided by exclusion, so a class id unknown here gets the serial settings as well.
  // Both bus classes are therefore serial too.
  const bool serial = classId != QLatin1String("interface.ecos") && classId != QLatin1String("interface.z21") && classId != QLatin1String("interface.marklin_can");
  const bool bus = classId == QLatin1String("interface.loconet") || classId == QLatin1String("interface.xpressnet");

  QList<ItemDescription> items{
    Item::enumProperty(QStringLiteral("state"), QStringLiteral("interface_state"), InterfaceState::offline, PropertyFlags::AccessRead)
      .attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("interface:state")),
  };
  // "type" is the connection kind by its name: "serial", "network_tcp", ...
  if(serial)
    items.append(setting(QStringLiteral("type"), ValueType::String, QStringLiteral("serial")));
  if(serial)
  {
    items.append(setting(QStringLiteral("device"), ValueType::String, QStringLiteral("/dev/ttyUSB0")));
    items.append(setting(QStringLiteral("baudrate"), ValueType::Integer, 19200));
  }
  if(bus)
    items.append(setting(QStringLiteral("flow_control"), ValueType::String, QStringLiteral("none")));
  items.append(setting(QStringLiteral("hostname"), ValueType::String, QStringLiteral("192.168.1.100")));
  if(serial)
    items.append(setting(QStringLiteral("port"), ValueType::Integer, 5550));

  // the bus settings are a sub-object: "loconet.command_station"
  for(const char* busName : {"loconet", "xpressnet"})
  {
    const QString name = QString::fromLatin1(busName);
    // At most one of the two names matches, and a class that is no bus passes through without a
    // sub-object.
    if(classId != QStringLiteral("interface.") + name)
      continue;
    // The settings object and the property that points to it share this id, for example
    // "x.loconet" for an interface "x".
    const QString subId = id + QLatin1Char('.') + name;
    m_world.add(ObjectDescription(newHandle(), name + QStringLiteral("_settings"),
      {
        readOnly(QStringLiteral("id"), ValueType::String, subId),
        setting(QStringLiteral("command_station"), ValueType::String, QStringLiteral("custom")),
      }));
    items.append(Item::objectProperty(name, subId, PropertyFlags::AccessRead | PropertyFlags::SubObject)
      .attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("interface:") + name));
  }
  return items;
}

// Stores an input's value, tells the clients and updates the sensor bound to that address, if
// there is one. The numbers swap on the way: input value 2 (on) becomes sensor state 1, anything
// else state 2. The address is not checked here; the click handler does that before calling.
void DemoWorld::setInput(uint32_t address, uint8_t value)
{
  auto& states = m_mirror.inputs[m_inputMonitorHandle];
  auto it = std::find_if(states.begin(), states.end(), [address](const auto& s) { return s.address == address; });
  if(it == states.end())
  {
    // An address seen for the first time is announced as used before its value is sent; later
    // calls skip this and send the value event alone.
    it = states.insert(states.end(), {address, true, 0});
    m_mirror.pushEventFired(m_inputMonitorHandle, QStringLiteral("input_used_changed"), {{ValueType::Integer, qint64(address)}, {ValueType::Boolean, true}});
  }
  it->value = value;
  // Fired on every call, even when the value is the one already stored.
  m_mirror.pushEventFired(m_inputMonitorHandle, QStringLiteral("input_value_changed"), {{ValueType::Integer, qint64(address)}, {ValueType::Integer, qint64(value)}});
  // the inputs at the platform's ends are its sensors
  if(const uint32_t sensor = m_inputSensors.value(address))
    setValue(sensor, QStringLiteral("state"), value == inputOn ? qint64(1) : qint64(2));
}
