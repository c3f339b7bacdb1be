/*
 * Builds the demo's decoders, vehicles, trains and throttles and drives the trains. A throttle
 * belongs to the client that created it, acquires a train and sets its speed through
 * setTrainSpeed, which stores a target in throttle_speed; moveTrains, run by the m_motion timer,
 * then brings speed to that target in steps. Who drives what is kept twice, in m_throttles and in
 * properties the clients see, and both must change together. releaseThrottle ends such a link, and
 * dropGoneThrottles does it for throttles whose client has let go or left.
 */
#include "demoworld.hpp"

#include <cmath>

#include "demoitems.hpp"

using namespace DemoItems;

namespace
{
constexpr qint64 kmph = 1; // the speed unit of the demo's trains
// In km/h. It is the upper limit shown to clients and the one setTrainSpeed clamps to.
constexpr double maxSpeed = 160.0;
constexpr double speedStep = 10.0; // faster, slower
constexpr double accelerationStep = 4.0; // per motion step

// decoder function kinds
constexpr int light = 1;
constexpr int sound = 2;
constexpr int mute = 3;
constexpr int smoke = 4;
constexpr int generic = 0;

// decoder function types
constexpr int onOff = 0;
constexpr int momentary = 1;
constexpr int hold = 2;

// Clients can read this property but not write it; speeds change through a throttle's methods.
Item speedProperty(const QString& name)
{
  return Item::unitProperty(name, ValueType::Float, 0.0, QStringLiteral("speed_unit"), kmph, PropertyFlags::AccessRead)
    .attribute(AttributeName::Min, ValueType::Float, 0.0)
    .attribute(AttributeName::Max, ValueType::Float, maxSpeed);
}

//! A speed in km/h from a value in the unit: 0 m/s, 1 km/h, 2 mph.
std::optional<double> toKmph(double value, qint64 unit)
{
  // Infinity and NaN stop here. std::clamp in setTrainSpeed would let a NaN through, and as a NaN
  // equals nothing, moveTrains would never see the target reached and its timer would run on.
  if(!std::isfinite(value))
    return std::nullopt;
  switch(unit)
  {
    case 0:
      // 10 m/s gives 36 km/h.
      return value * 3.6;
    case 1:
      return value;
    case 2:
      // 100 mph gives 160.9344 km/h, which setTrainSpeed then cuts to 160.
      return value * 1.609344;
    default:
      return std::nullopt;
  }
}
}

// Decoders come first, then vehicles, then trains: addVehicle reads the decoder's id through its
// handle, and addTrain looks the vehicles up by id.
void DemoWorld::addTrains()
{
  const uint32_t diesel = addDecoder(QStringLiteral("BR 218"), 218,
    {{QStringLiteral("Lights"), light, onOff}, {QStringLiteral("Engine sound"), sound, onOff}, {QStringLiteral("Horn"), generic, hold},
      {QStringLiteral("Mute"), mute, onOff}, {QStringLiteral("Smoke"), smoke, onOff}});
  const uint32_t shunter = addDecoder(QStringLiteral("V 60"), 60, {{QStringLiteral("Lights"), light, onOff}, {QStringLiteral("Bell"), generic, momentary}});
  const uint32_t heavy = addDecoder(QStringLiteral("BR 294"), 294,
    {{QStringLiteral("Lights"), light, onOff}, {QStringLiteral("Engine sound"), sound, onOff}, {QStringLiteral("Horn"), generic, hold},
      {QStringLiteral("Shunting gear"), generic, onOff}});

  // Returns the id instead of the handle addVehicle gives, because addTrain takes ids.
  const auto vehicle = [this](const QString& classId, const QString& prefix, const QString& name, uint32_t decoder)
  {
    const QString id = newId(prefix);
    addVehicle(classId, id, name, decoder);
    return id;
  };
  const QString loco = vehicle(QStringLiteral("vehicle.rail.locomotive"), QStringLiteral("locomotive"), QStringLiteral("BR 218 diesel"), diesel);
  const QString coach = vehicle(QStringLiteral("vehicle.rail.freight_wagon"), QStringLiteral("wagon"), QStringLiteral("Luggage van"), 0);
  const QString engine = vehicle(QStringLiteral("vehicle.rail.locomotive"), QStringLiteral("locomotive"), QStringLiteral("V 60 shunter"), shunter);
  const QString wagon1 = vehicle(QStringLiteral("vehicle.rail.freight_wagon"), QStringLiteral("wagon"), QStringLiteral("Box car"), 0);
  const QString wagon2 = vehicle(QStringLiteral("vehicle.rail.freight_wagon"), QStringLiteral("wagon"), QStringLiteral("Tank car"), 0);
  const QString second = vehicle(QStringLiteral("vehicle.rail.locomotive"), QStringLiteral("locomotive"), QStringLiteral("BR 294 diesel"), heavy);

  addTrain(QStringLiteral("Regional express"), {loco, coach});
  // double-headed: two grids of functions in its throttle
  addTrain(QStringLiteral("Freight"), {engine, second, wagon1, wagon2});
  // a route a train can be given from the board
  List& routes = list(QStringLiteral("train_routes"));
  addEntry(routes, QStringLiteral("train_route"), newId(routes.entryPrefix), {named(QStringLiteral("Station to siding"))});
}

// Decoder handle 0 means none and leaves the reference empty, as for the wagons.
uint32_t DemoWorld::addVehicle(const QString& classId, const QString& id, const QString& name, uint32_t decoder)
{
  return addEntry(list(QStringLiteral("rail_vehicles")), classId, id,
    {
      named(name),
      Item::objectProperty(QStringLiteral("decoder"), decoder ? value(decoder, QStringLiteral("id")).toString() : QString(), PropertyFlags::AccessRead),
    });
}

uint32_t DemoWorld::addNewVehicle(const QString& classId, const QString& id, const QString& name)
{
  // a new locomotive comes with a decoder on the next free address and its lights
  uint32_t decoder = 0;
  // The address is the number of decoders counted so far plus 3: 3 when none was made yet, 6 after
  // three. The count is read before addDecoder raises it. Other vehicles keep handle 0 and get no
  // decoder.
  if(classId == QLatin1String("vehicle.rail.locomotive"))
    decoder = addDecoder(name, m_created.value(list(QStringLiteral("decoders")).entryPrefix) + 3,
      {{QStringLiteral("Lights"), light, onOff}, {QStringLiteral("Horn"), generic, hold}});
  return addVehicle(classId, id, name, decoder);
}

// Adds one object for each function, then one that lists them, and last the decoder that points to
// that list. The links are ids built from the decoder's id, such as decoder_1.f0 and
// decoder_1.functions, so a change to one of these patterns must be made at both ends.
uint32_t DemoWorld::addDecoder(const QString& name, qint64 address, const QList<DecoderFunction>& functions)
{
  List& decoders = list(QStringLiteral("decoders"));
  const QString id = newId(decoders.entryPrefix);

  QStringList ids;
  for(int number = 0; number < functions.size(); ++number)
  {
    const QString functionId = QStringLiteral("%1.f%2").arg(id).arg(number);
    m_world.add(ObjectDescription(newHandle(), QStringLiteral("decoder_function"),
      {
        readOnly(QStringLiteral("id"), ValueType::String, functionId),
        ranged(QStringLiteral("number"), number, 0, 68),
        Item::property(QStringLiteral("name"), ValueType::String, functions[number].name),
        Item::enumProperty(QStringLiteral("type"), QStringLiteral("decoder_function_type"), functions[number].type),
        Item::enumProperty(QStringLiteral("function"), QStringLiteral("decoder_function_function"), functions[number].function),
        Item::property(QStringLiteral("value"), ValueType::Boolean, false),
      }));
    ids.append(functionId);
  }
  m_world.add(ObjectDescription(newHandle(), QStringLiteral("decoder_functions"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, id + QStringLiteral(".functions")),
      Item::objectVectorProperty(QStringLiteral("items"), ids, PropertyFlags::AccessRead),
    }));

  return addEntry(decoders, QStringLiteral("decoder"), id,
    {
      named(name),
      ranged(QStringLiteral("address"), address, 1, 9999),
      ranged(QStringLiteral("speed_steps"), 128, 14, 128),
      Item::objectProperty(QStringLiteral("functions"), id + QStringLiteral(".functions"), PropertyFlags::AccessRead | PropertyFlags::SubObject),
    });
}

// Makes the vehicle list first and then the train that refers to it. The vehicles must exist
// already, since they are looked up by id. Tables are not refreshed here; that is left to the
// caller.
uint32_t DemoWorld::addTrain(const QString& name, const QStringList& vehicles)
{
  List& trains = list(QStringLiteral("trains"));
  const QString id = newId(trains.entryPrefix);
  const QString vehiclesId = id + QStringLiteral(".vehicles");

  List& train = makeList(vehiclesId, QStringLiteral("list.train_vehicle"),
    {
      readOnly(QStringLiteral("length"), ValueType::Integer, static_cast<qint64>(vehicles.size())),
      Item::method(QStringLiteral("add"), ValueType::Invalid, {ValueType::Object}),
      Item::method(QStringLiteral("remove"), ValueType::Invalid, {ValueType::String}),
    });
  for(const QString& vehicle : vehicles)
    train.entries.append(handleOf(vehicle));
  m_requests.lists[train.handle] = train.entries;
  const uint32_t vehiclesHandle = train.handle;
  // Runs after add and remove and brings the copy in m_requests, the length property and the
  // tables into line with the entries.
  const auto changed = [this, vehiclesId]()
  {
    // Looked up by id at each call: m_lists is moved out and back when serveWorld changes worlds,
    // so a reference kept in the callback would go stale.
    List& list = m_lists[vehiclesId];
    m_requests.lists[list.handle] = list.entries;
    setValue(list.handle, QStringLiteral("length"), static_cast<qint64>(list.entries.size()));
    updateTables();
  };
  m_requests.setMethod(vehiclesHandle, QStringLiteral("add"),
    [this, vehiclesId, changed](const RequestServer::Call& call)
    {
      // the vehicle's handle, or its id as the object picker sends it
      const auto argument = call.complete && !call.arguments.isEmpty() ? call.arguments[0] : QPair<ValueType, QVariant>{};
      const uint32_t vehicle = argument.first == ValueType::String ? handleOf(argument.second.toString()) : static_cast<uint32_t>(argument.second.toLongLong());
      List& list = m_lists[vehiclesId];
      const auto* object = m_world.object(vehicle);
      // The common class prefix lets in locomotives and wagons alike. A vehicle already in this
      // train is refused, so it cannot be listed twice.
      if(!object || !object->classId.startsWith(QLatin1String("vehicle.")) || list.entries.contains(vehicle))
        return Result::error(ErrorCode::badArgument, {call.name});
      list.entries.append(vehicle);
      changed();
      return Result::success();
    });
  m_requests.setMethod(vehiclesHandle, QStringLiteral("remove"),
    [this, vehiclesId, changed](const RequestServer::Call& call)
    {
      const uint32_t vehicle = handleOf(call.stringArgument(0));
      // removeOne both tests and removes. It is false when the vehicle is not in this train, and
      // nothing has changed then.
      if(!call.complete || !m_lists[vehiclesId].entries.removeOne(vehicle))
        return Result::error(ErrorCode::unknownObject, {call.stringArgument(0)});
      changed();
      return Result::success();
    });

  // newId has just raised the count, so an unnamed train carries the number of its id: train_3 is
  // called "Train 3".
  const QString trainName = name.isEmpty() ? QStringLiteral("Train %1").arg(m_created.value(trains.entryPrefix)) : name;
  // The first values have to agree with each other: both speeds are 0 and is_stopped is true.
  const uint32_t handle = addEntry(list(QStringLiteral("trains")), QStringLiteral("train"), id,
    {
      named(trainName),
      Item::objectProperty(QStringLiteral("vehicles"), vehiclesId, PropertyFlags::AccessRead | PropertyFlags::SubObject),
      Item::enumProperty(QStringLiteral("direction"), QStringLiteral("direction"), 0, PropertyFlags::AccessRead),
      speedProperty(QStringLiteral("speed")),
      speedProperty(QStringLiteral("throttle_speed")),
      Item::property(QStringLiteral("is_stopped"), ValueType::Boolean, true, PropertyFlags::AccessRead),
      Item::property(QStringLiteral("emergency_stop"), ValueType::Boolean, false),
      Item::property(QStringLiteral("has_throttle"), ValueType::Boolean, false, PropertyFlags::AccessRead),
      Item::property(QStringLiteral("throttle_name"), ValueType::String, QString(), PropertyFlags::AccessRead),
      Item::property(QStringLiteral("automatic"), ValueType::Boolean, false),
      Item::objectProperty(QStringLiteral("route"), QString(), PropertyFlags::AccessRead),
      Item::method(QStringLiteral("assign_route"), ValueType::Invalid, {ValueType::String})
        .attribute(AttributeName::ObjectList, ValueType::String, QStringLiteral("world.train_routes")),
      Item::method(QStringLiteral("cancel_route"), ValueType::Invalid),
    });
  m_requests.setMethod(handle, QStringLiteral("assign_route"),
    [this, handle](const RequestServer::Call& call)
    {
      // The id can name an object of another kind, so the class is checked as well.
      const auto* route = m_world.findById(call.stringArgument(0));
      if(!call.complete || !route || route->classId != QLatin1String("train_route"))
        return Result::error(ErrorCode::badArgument, {call.stringArgument(0)});
      setValue(handle, QStringLiteral("route"), route->id());
      return Result::success();
    });
  m_requests.setMethod(handle, QStringLiteral("cancel_route"),
    [this, handle](const RequestServer::Call&)
    {
      setValue(handle, QStringLiteral("route"), QString());
      return Result::success();
    });

  // dragged on the board from one block to another
  m_requests.setPath(id + QStringLiteral(".goto"),
    [this, id](const RequestServer::Call& call)
    {
      // The request brings the block's id and a direction. The train is known from the path, for
      // example train_1.goto.
      const uint32_t block = handleOf(call.stringArgument(0));
      const auto* object = m_world.object(block);
      if(!call.complete || call.arguments.size() != 2 || !object || object->classId != QLatin1String("board_tile.rail.block"))
        return Result::boolean(false);
      const qint64 direction = call.arguments[1].second.toLongLong();
      // Directions 1 and 2 pass unchanged; another number, such as 5, becomes 0.
      addTrainToBlock(block, id, direction == 1 || direction == 2 ? static_cast<int>(direction) : 0);
      return Result::boolean(true);
    });
  return handle;
}

// Must run while the client's request is handled, because currentClient() is stored as the owner
// and dropGoneThrottles goes by it later. The new throttle holds no train. Its methods find their
// entry in m_throttles by handle at each call, as it may be gone by then.
uint32_t DemoWorld::createThrottle()
{
  List& throttles = list(QStringLiteral("throttles"));
  const QString id = newId(throttles.entryPrefix);
  const QString name = QStringLiteral("Throttle %1").arg(m_created.value(throttles.entryPrefix));
  const uint32_t handle = addEntry(throttles, QStringLiteral("throttle.client"), id,
    {
      named(name),
      Item::objectProperty(QStringLiteral("train"), QString(), PropertyFlags::AccessRead),
      Item::method(QStringLiteral("acquire"), ValueType::Boolean, {ValueType::Object, ValueType::Boolean}),
      Item::method(QStringLiteral("release"), ValueType::Invalid, {ValueType::Boolean}),
      Item::method(QStringLiteral("set_speed"), ValueType::Boolean, {ValueType::Float, ValueType::Enum, ValueType::Boolean}),
      Item::method(QStringLiteral("set_direction"), ValueType::Boolean, {ValueType::Enum}),
      Item::method(QStringLiteral("faster"), ValueType::Boolean, {ValueType::Boolean}),
      Item::method(QStringLiteral("slower"), ValueType::Boolean, {ValueType::Boolean}),
      Item::method(QStringLiteral("emergency_stop"), ValueType::Boolean),
    });
  m_throttles.insert(handle, Throttle{handle, m_server.currentClient(), name, QString()});
  updateTables();

  // the train this throttle holds, or null
  const auto held = [this, handle]() -> Throttle*
  {
    // An entry with an empty train counts as holding none, so the driving methods answer false
    // until acquire has succeeded.
    auto it = m_throttles.find(handle);
    return it != m_throttles.end() && !it->train.isEmpty() ? &it.value() : nullptr;
  };

  m_requests.setMethod(handle, QStringLiteral("acquire"),
    [this, handle](const RequestServer::Call& call)
    {
      auto it = m_throttles.find(handle);
      const auto* train = call.complete && call.arguments.size() == 2 ? m_world.object(static_cast<uint32_t>(call.arguments[0].second.toLongLong())) : nullptr;
      if(it == m_throttles.end() || !train || train->classId != QLatin1String("train"))
        return Result::error(ErrorCode::badArgument, {call.name});
      const QString trainId = train->id();
      const bool steal = call.arguments[1].second.toBool();
      Throttle* other = nullptr;
      // Looks for another throttle on the same train. There is one at most, because acquire takes
      // the train from its holder before it gives it to a new one.
      for(auto& t : m_throttles)
        if(t.handle != handle && t.train == trainId)
          other = &t;
      // Without steal a train in use is refused with false, before anything has changed.
      if(other && !steal)
        return Result::boolean(false);
      if(other)
      {
        // The other throttle is unlinked here and not passed to releaseThrottle: the train keeps
        // its speed and its has_throttle, and the new holder takes over while it moves.
        other->train.clear();
        setValue(other->handle, QStringLiteral("train"), QString());
      }
      // Changing to another train lets the old one run on. Acquiring the same train again skips
      // this step.
      if(!it->train.isEmpty() && it->train != trainId)
        releaseThrottle(*it, false);
      it->train = trainId;
      // These three properties show the link on the train and on the throttle; releaseThrottle
      // resets the same three.
      setValue(train->handle, QStringLiteral("has_throttle"), true);
      setValue(train->handle, QStringLiteral("throttle_name"), it->name);
      setValue(handle, QStringLiteral("train"), trainId);
      log(LogCode::trainAcquired, trainId);
      return Result::boolean(true);
    });
  m_requests.setMethod(handle, QStringLiteral("release"),
    [this, held](const RequestServer::Call& call)
    {
      // Without a usable argument the train is stopped; it takes an explicit false to leave it
      // running.
      if(Throttle* throttle = held())
        releaseThrottle(*throttle, !call.complete || call.arguments.isEmpty() || call.arguments[0].second.toBool());
      return Result::success();
    });
  m_requests.setMethod(handle, QStringLiteral("set_speed"),
    [this, held](const RequestServer::Call& call)
    {
      Throttle* throttle = held();
      if(!throttle || !call.complete || call.arguments.size() != 3 || call.arguments[0].first != ValueType::Float)
        return Result::boolean(false);
      // The arguments are speed, unit and whether the change is immediate: (50, 2, false) sets a
      // target of 80.4672 km/h that is reached in steps.
      const auto speed = toKmph(call.arguments[0].second.toDouble(), call.arguments[1].second.toLongLong());
      if(!speed)
        return Result::boolean(false);
      setTrainSpeed(throttle->train, *speed, call.arguments[2].second.toBool());
      return Result::boolean(true);
    });
  m_requests.setMethod(handle, QStringLiteral("set_direction"),
    [this, held](const RequestServer::Call& call)
    {
      Throttle* throttle = held();
      const uint32_t train = throttle ? handleOf(throttle->train) : 0;
      // -1 marks a call without exactly one argument; the check below refuses it like other wrong
      // directions.
      const qint64 direction = call.complete && call.arguments.size() == 1 ? call.arguments[0].second.toLongLong() : -1;
      // the direction changes only while the train stands
      if(!train || (direction != 0 && direction != 1) || !value(train, QStringLiteral("is_stopped")).toBool())
        return Result::boolean(false);
      setValue(train, QStringLiteral("direction"), direction);
      return Result::boolean(true);
    });
  for(const bool faster : {true, false})
    m_requests.setMethod(handle, faster ? QStringLiteral("faster") : QStringLiteral("slower"),
      [this, held, faster](const RequestServer::Call& call)
      {
        Throttle* throttle = held();
        if(!throttle)
          return Result::boolean(false);
        // Counts from the target and not from the speed reached: two quick calls of faster from a
        // stand give 20, even if the train does 4 by then. setTrainSpeed clamps the result, so
        // slower at 5 gives 0.
        const double target = value(handleOf(throttle->train), QStringLiteral("throttle_speed")).toDouble() + (faster ? speedStep : -speedStep);
        setTrainSpeed(throttle->train, target, call.complete && !call.arguments.isEmpty() && call.arguments[0].second.toBool());
        return Result::boolean(true);
      });
  m_requests.setMethod(handle, QStringLiteral("emergency_stop"),
    [this, held](const RequestServer::Call&)
    {
      Throttle* throttle = held();
      if(!throttle)
        return Result::boolean(false);
      // The flag alone halts nothing; checkEmergencyStops acts on it. The SetProperty handler runs
      // that check after a write, a method call does not, so it is called here.
      setValue(handleOf(throttle->train), QStringLiteral("emergency_stop"), true);
      checkEmergencyStops();
      return Result::boolean(true);
    });
  return handle;
}

// Ends the link between a throttle and its train. With stop the train's target becomes 0, without
// it the train keeps its target. The argument may be a copy already taken out of m_throttles.
void DemoWorld::releaseThrottle(Throttle& throttle, bool stop)
{
  const uint32_t train = handleOf(throttle.train);
  // Copied before the clear, since the speed change and the log entry still need the id.
  const QString trainId = throttle.train;
  throttle.train.clear();
  // The throttle's object may have left the world before its entry in m_throttles is released.
  if(m_world.object(throttle.handle))
    setValue(throttle.handle, QStringLiteral("train"), QString());
  if(!train)
    return;
  // Not immediate, so the train brakes in steps while a motion interval is set.
  if(stop)
    setTrainSpeed(trainId, 0.0, false);
  setValue(train, QStringLiteral("has_throttle"), false);
  setValue(train, QStringLiteral("throttle_name"), QString());
  log(LogCode::trainReleased, trainId);
}

// Stores the target, in km/h, and either applies it at once or leaves it to moveTrains. An unknown
// train is ignored.
void DemoWorld::setTrainSpeed(const QString& train, double speed, bool immediate)
{
  const uint32_t handle = handleOf(train);
  if(!handle)
    return;
  speed = std::clamp(speed, 0.0, maxSpeed);
  // A new speed, even 0, ends an emergency stop.
  if(value(handle, QStringLiteral("emergency_stop")).toBool())
    setValue(handle, QStringLiteral("emergency_stop"), false);
  setValue(handle, QStringLiteral("throttle_speed"), speed);
  // Without a motion interval no timer would bring the speed to its target, so each change is
  // immediate then. A timer that runs already is not started again, or quick commands would keep
  // putting off its next step.
  if(immediate || m_motionInterval <= 0)
  {
    setValue(handle, QStringLiteral("speed"), speed);
    setValue(handle, QStringLiteral("is_stopped"), speed == 0.0);
  }
  else if(!m_motion.isActive())
    m_motion.start(m_motionInterval);
}

void DemoWorld::moveTrains()
{
  bool moving = false;
  for(auto handle : std::as_const(list(QStringLiteral("trains")).entries))
  {
    const double speed = value(handle, QStringLiteral("speed")).toDouble();
    const double target = value(handle, QStringLiteral("throttle_speed")).toDouble();
    // Comparing doubles with == works here because min and max below end exactly on the target.
    if(speed == target)
      continue;
    // From 0 to 10 the speeds are 4, 8 and 10; from 10 to 0 they are 6, 2 and 0.
    const double next = speed < target ? std::min(speed + accelerationStep, target) : std::max(speed - accelerationStep, target);
    setValue(handle, QStringLiteral("speed"), next);
    // Pushed only when it flips, on leaving 0 and on reaching it.
    if((next == 0.0) != value(handle, QStringLiteral("is_stopped")).toBool())
      setValue(handle, QStringLiteral("is_stopped"), next == 0.0);
    // A train that arrives in this step no longer counts, so the timer stops with the last
    // arrival. setTrainSpeed starts it again.
    moving = moving || next != target;
  }
  if(!moving)
    m_motion.stop();
}

// Halts the flagged trains at once, without the steps of moveTrains. It goes by the property,
// however that was set, and leaves the flag on until setTrainSpeed clears it.
void DemoWorld::checkEmergencyStops()
{
  for(auto handle : std::as_const(list(QStringLiteral("trains")).entries))
  {
    if(!value(handle, QStringLiteral("emergency_stop")).toBool())
      continue;
    // This runs after each property write, so a train that stands already is skipped; otherwise
    // each write would log its stop again. The target counts too: at speed 0 with target 40 the
    // train is about to start.
    if(value(handle, QStringLiteral("speed")).toDouble() == 0.0 && value(handle, QStringLiteral("throttle_speed")).toDouble() == 0.0)
      continue;
    // The target must become 0 as well, or moveTrains would speed the train up again.
    setValue(handle, QStringLiteral("throttle_speed"), 0.0);
    setValue(handle, QStringLiteral("speed"), 0.0);
    setValue(handle, QStringLiteral("is_stopped"), true);
    log(LogCode::emergencyStop, value(handle, QStringLiteral("id")).toString());
  }
}

void DemoWorld::dropGoneThrottles()
{
  const QList<int> clients = m_server.clientIds();
  QList<uint32_t> gone;
  // Collected first, because taking entries out of m_throttles inside this loop would upset the
  // iteration.
  for(const auto& throttle : std::as_const(m_throttles))
    if(!clients.contains(throttle.client) || !m_world.clientHolds(throttle.client, throttle.handle))
      gone.append(throttle.handle);
  if(gone.isEmpty())
    return;
  for(auto handle : gone)
  {
    Throttle throttle = m_throttles.take(handle);
    // a train nobody drives any more stops
    releaseThrottle(throttle, true);
    deleteEntry(list(QStringLiteral("throttles")), value(handle, QStringLiteral("id")).toString());
  }
  updateTables();
}
