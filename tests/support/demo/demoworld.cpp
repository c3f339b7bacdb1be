/*
 * Sets up the demo world and connects it to the test servers. The constructor builds the objects
 * in a fixed order, fills the tables and then installs handlers, many of them wrapped around the
 * earlier ones, so that the world reacts to a client's request. Objects live in m_world; the
 * lists, id counts and world handle beside them change together when serveWorld swaps one world
 * for another. After set-up the methods here change values through setValue and lists through
 * addEntry and deleteEntry, and updateTables has to run after a list or a shown value changes.
 */
#include "demoworld.hpp"

#include <QDateTime>
#include <QUuid>

#include "demoitems.hpp"
#include "itemevents.hpp"

using namespace DemoItems;

namespace
{
// Ties a bool property of the world to its bit in state. worldObject creates the properties from
// this table and syncState reads them back, so a new mode needs one more row.
struct ModeProperty
{
  const char* name;
  int64_t bit;
};
// the world's bool properties that stand for a state bit
constexpr ModeProperty modeProperties[] = {
  {"edit", DemoWorld::Edit},
  {"mute", DemoWorld::Mute},
  {"no_smoke", DemoWorld::NoSmoke},
  {"simulation", DemoWorld::Simulation},
  {"automatic", DemoWorld::Automatic},
};

// The codes stateChanged logs when the bit goes on or off.
struct StateMessage
{
  int64_t bit;
  uint32_t on;
  uint32_t off;
};
// Mute, NoSmoke and Automatic have no row here, so changing them writes nothing to the log.
constexpr StateMessage stateMessages[] = {
  {DemoWorld::Online, LogCode::online, LogCode::offline},
  {DemoWorld::PowerOn, LogCode::powerOn, LogCode::powerOff},
  {DemoWorld::Run, LogCode::run, LogCode::stop},
  {DemoWorld::Edit, LogCode::editOn, LogCode::editOff},
  {DemoWorld::Simulation, LogCode::simulationOn, LogCode::simulationOff},
};

// Text of a table cell. A property the object lacks arrives as an invalid value and gives an empty
// cell.
QString cellText(const QVariant& value)
{
  switch(value.typeId())
  {
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // QString::number keeps up to six significant digits: 87.0 becomes "87" and 80.46720 becomes
    // "80.4672".
    case QMetaType::Double:
      return QString::number(value.toDouble());
    default:
      return value.toString();
  }
}
}

DemoWorld::DemoWorld(TestServer& server, TestWorld& world, RequestServer& requests, MirrorServer& mirror, QObject* parent)
  : QObject(parent)
  , m_server{server}
  , m_world{world}
  , m_requests{requests}
  , m_mirror{mirror}
{
  // The order counts. addWorld makes the lists that later calls fill, addStatuses writes to the
  // world object, and addLNCVProgramming needs an interface to be there. updateTables comes after
  // them, so the tables start out complete.
  addRoot();
  addWorld();
  addClock();
  addWorldList();
  addLuaScripts();
  addInterface();
  addTrains();
  addBoard();
  addStatuses();
  addDiagnosticReport();
  addListTools();
  addServerSettings();
  addMoreHardware();
  addLNCVProgramming();
  updateTables();
  log(LogCode::started, QStringLiteral("morvikelund"));
  log(LogCode::worldLoaded, worldId);

  // A write of a mode property also changes the state bit it stands for,
  // and a new name shows in the lists.
  const TestServer::Handler setProperty = m_server.handler(Message::Command::SetProperty);
  // The earlier handler runs first, because the three calls after it work on the values it has
  // stored. Each handler below that wraps another one fetched it before setHandler replaced it.
  m_server.setHandler(Message::Command::SetProperty,
    [this, setProperty](const TestServer::Frame& frame)
    {
      if(setProperty)
        setProperty(frame);
      syncState();
      checkEmergencyStops();
      updateTables();
    });

  // The log goes to each client from the moment it asks for it.
  const TestServer::Handler serverLog = m_server.handler(Message::Command::ServerLog);
  m_server.setHandler(Message::Command::ServerLog,
    [this, serverLog](const TestServer::Frame& frame)
    {
      if(serverLog)
        serverLog(frame);
      const auto message = frame.message();
      const bool on = message->read<uint8_t>() != 0;
      // A message too short to hold the flag changes no subscription.
      if(message->failed())
        return;
      const int client = m_server.currentClient();
      // A new subscriber gets the whole log once, with nothing to drop. Asking again while
      // subscribed does not send it a second time; from here on log() sends each new entry.
      if(on && !m_logClients.contains(client))
      {
        m_logClients.insert(client);
        sendLog(client, 0, m_log);
      }
      else if(!on)
        m_logClients.remove(client);
    });

  // A call must bring the arguments the method declares; an Integer and an
  // Enum stand for each other, since a client may widen an enum first.
  const TestServer::Handler callMethod = m_server.handler(Message::Command::CallMethod);
  m_server.setHandler(Message::Command::CallMethod,
    [this, callMethod](const TestServer::Frame& frame)
    {
      // The call is decoded and checked before the earlier handler sees it, so a method's callback
      // does not run from here with a wrong number of arguments.
      const RequestServer::Call call = RequestServer::decode(frame);
      const auto* object = m_world.object(call.handle);
      const auto* method = object ? object->item(call.name) : nullptr;
      // An unknown object, an unknown name or an item that is no method fails here, and so does a
      // different number of arguments.
      bool fits = call.complete && method && method->itemType == static_cast<uint8_t>(InterfaceItemType::Method) &&
        method->argumentTypes.size() == call.arguments.size();
      for(qsizetype i = 0; fits && i < call.arguments.size(); ++i)
      {
        const ValueType sent = call.arguments[i].first;
        const ValueType declared = method->argumentTypes[i];
        // An Enum sent for a declared Integer passes; an Integer sent for a declared Float does
        // not. A String passes for an Object, but not the other way round.
        const auto numeric = [](ValueType t) { return t == ValueType::Integer || t == ValueType::Enum; };
        // an object may also be named by its id, as the object picker does
        fits = sent == declared || (numeric(sent) && numeric(declared)) || (sent == ValueType::String && declared == ValueType::Object);
      }
      if(!fits)
      {
        // Only a request has someone waiting for a reply. Other calls that do not fit are dropped.
        if(call.isRequest())
          m_server.replyError(frame, ErrorCode::badArgument, {call.name});
        return;
      }
      if(callMethod)
        callMethod(frame);
    });

  // The demo world lives in memory and has no world file to give or take.
  for(const auto command : {Message::Command::ImportWorld, Message::Command::ExportWorld})
    m_server.setHandler(command,
      [this](const TestServer::Frame& frame)
      {
        if(frame.type == Message::Type::Request)
          m_server.replyError(frame, ErrorCode::notPossible);
      });

  // A reference names an object that exists, or none.
  const TestServer::Handler setObjectProperty = m_server.handler(Message::Command::SetObjectPropertyById);
  m_server.setHandler(Message::Command::SetObjectPropertyById,
    [this, setObjectProperty](const TestServer::Frame& frame)
    {
      const auto message = frame.message();
      // The object's handle and the property's name are read just to reach the id, which comes
      // third.
      message->read<uint32_t>();
      message->read<QByteArray>();
      const QString id = QString::fromLatin1(message->read<QByteArray>());
      // An empty id clears the reference, so it passes without a lookup.
      if(message->failed() || (!id.isEmpty() && handleOf(id) == 0))
      {
        if(frame.type == Message::Type::Request)
          m_server.replyError(frame, ErrorCode::unknownObject, {id});
        return;
      }
      if(setObjectProperty)
        setObjectProperty(frame);
    });

  // Throttles are the objects a client creates; each drives its own train.
  m_server.setHandler(Message::Command::CreateObject,
    [this](const TestServer::Frame& frame)
    {
      const QString classId = QString::fromLatin1(frame.message()->read<QByteArray>());
      if(classId != QLatin1String("throttle.client"))
      {
        m_server.replyError(frame, ErrorCode::badArgument, {classId});
        return;
      }
      // The object has to exist before the reply is written, since the reply describes it.
      // createThrottle also takes the current client as the owner, so it belongs inside this
      // request.
      const uint32_t handle = createThrottle();
      m_server.reply(frame, [this, handle](Message& m) { m_world.writeObject(m, handle); });
    });

  // A throttle its client let go of, or whose client left, lets go of its train.
  const TestServer::Handler releaseObject = m_server.handler(Message::Command::ReleaseObject);
  m_server.setHandler(Message::Command::ReleaseObject,
    [this, releaseObject](const TestServer::Frame& frame)
    {
      // The earlier handler must let go of the object first: dropGoneThrottles asks clientHolds,
      // which would otherwise still count the throttle as held.
      if(releaseObject)
        releaseObject(frame);
      dropGoneThrottles();
    });
  // Table changes go to the clients that have the table open.
  const TestServer::Handler getTable = m_server.handler(Message::Command::GetTableModel);
  m_server.setHandler(Message::Command::GetTableModel,
    [this, getTable](const TestServer::Frame& frame)
    {
      if(getTable)
        getTable(frame);
      const uint32_t handle = frame.message()->read<uint32_t>();
      // Remembers who has the table open, for sendTableEvent. A handle without a table is not
      // recorded.
      if(m_mirror.tables.contains(handle))
        m_tableClients[handle].insert(m_server.currentClient());
    });
  const TestServer::Handler releaseTable = m_server.handler(Message::Command::ReleaseTableModel);
  m_server.setHandler(Message::Command::ReleaseTableModel,
    [this, releaseTable](const TestServer::Frame& frame)
    {
      if(releaseTable)
        releaseTable(frame);
      const uint32_t handle = frame.message()->read<uint32_t>();
      if(auto it = m_tableClients.find(handle); it != m_tableClients.end())
        it->remove(m_server.currentClient());
    });

  // A client that disconnects sends no releases, so its throttles, its log subscription and its
  // open tables are cleared here by comparing with the clients still connected.
  connect(&m_server, &TestServer::clientDisconnected, this,
    [this]()
    {
      dropGoneThrottles();
      const QList<int> clients = m_server.clientIds();
      const auto gone = [&clients](int client) { return !clients.contains(client); };
      m_logClients.removeIf(gone);
      for(auto& tableClients : m_tableClients)
        tableClients.removeIf(gone);
    });

  connect(&m_clock, &QTimer::timeout, this, &DemoWorld::tickClock);
  connect(&m_motion, &QTimer::timeout, this, &DemoWorld::moveTrains);
}

// Pushes a change to the clients. Callers such as setStateBits read the value back right
// afterwards, so the push has to store it as well.
void DemoWorld::setValue(uint32_t handle, const QString& name, const QVariant& value)
{
  m_server.pushChange(handle, name, value);
}

// An unknown object or property gives an invalid QVariant, which converts to 0, false or an empty
// string. state() is therefore 0 when there is no world object.
QVariant DemoWorld::value(uint32_t handle, const QString& name) const
{
  const auto* object = m_world.object(handle);
  const auto* item = object ? object->item(name) : nullptr;
  return item ? item->value : QVariant();
}

// The real time one clock minute takes, as tickClock adds a minute per timeout. With 0 or less the
// clock stands still.
void DemoWorld::setClockInterval(int ms)
{
  if(ms <= 0)
    m_clock.stop();
  else
    m_clock.start(ms);
}

// Moves the clock on by one minute: 6:59 becomes 7:00 and 23:59 becomes 0:00. While frozen, the
// timer keeps running but the time stays as it is.
void DemoWorld::tickClock()
{
  if(value(clockHandle, QStringLiteral("freeze")).toBool())
    return;
  qint64 hour = value(clockHandle, QStringLiteral("hour")).toLongLong();
  qint64 minute = value(clockHandle, QStringLiteral("minute")).toLongLong() + 1;
  if(minute >= 60)
  {
    minute = 0;
    hour = (hour + 1) % 24;
    // The hour is pushed only when it changes, which is when the minutes wrap round.
    setValue(clockHandle, QStringLiteral("hour"), hour);
  }
  setValue(clockHandle, QStringLiteral("minute"), minute);
}

// The state of the world being served now, which may be a new world instead of the demo layout.
int64_t DemoWorld::state() const
{
  return value(m_worldHandle, QStringLiteral("state")).toLongLong();
}

// Returns 0 when no object has this id, and callers use 0 as "none". The const_cast is there for
// findById, which is used here just to look.
uint32_t DemoWorld::handleOf(const QString& id) const
{
  const auto* object = const_cast<TestWorld&>(m_world).findById(id);
  return object ? object->handle : 0;
}

QStringList DemoWorld::listEntries(const QString& listId) const
{
  QStringList ids;
  // An unknown list gives an empty result, and an entry whose object is gone is left out.
  for(auto handle : m_lists.value(listId).entries)
    if(const auto* object = m_world.object(handle))
      ids.append(object->id());
  return ids;
}

void DemoWorld::addRoot()
{
  m_world.rootHandle = rootHandle;
  // Objects in m_serverObjects stay when takeWorld clears the world. The root must be one of them,
  // as it carries the methods that bring in the next world.
  m_serverObjects.insert(rootHandle);
  m_world.add(ObjectDescription(rootHandle, QStringLiteral("morvikelund"),
    {
      Item::objectProperty(QStringLiteral("world"), worldId, PropertyFlags::AccessRead),
      readOnly(QStringLiteral("about"), ValueType::String, QStringLiteral("Morvikelund demo server: a small layout served from memory for trying out the client.")),
      Item::method(QStringLiteral("new_world"), ValueType::Invalid),
      Item::method(QStringLiteral("load_world"), ValueType::Invalid, {ValueType::String}),
      Item::method(QStringLiteral("close_world"), ValueType::Invalid),
      // a demo is not restarted or shut down from a client
      Item::method(QStringLiteral("restart"), ValueType::Invalid).attribute(AttributeName::Enabled, ValueType::Boolean, false),
      Item::method(QStringLiteral("shutdown"), ValueType::Invalid).attribute(AttributeName::Enabled, ValueType::Boolean, false),
    }));

  // A new world is an empty one of its own; loading the demo layout by its
  // uuid brings the layout back, as it was left.
  m_requests.setMethod(rootHandle, QStringLiteral("new_world"),
    [this](const RequestServer::Call&)
    {
      serveWorld(false);
      return Result::success();
    });
  m_requests.setMethod(rootHandle, QStringLiteral("load_world"),
    [this](const RequestServer::Call& call)
    {
      // The demo layout's uuid is the one uuid accepted; a world made with new_world has another
      // and cannot be loaded again.
      if(!call.complete || call.stringArgument(0) != worldUuid)
        return Result::error(ErrorCode::unknownObject, {call.stringArgument(0)});
      serveWorld(true);
      return Result::success();
    });
  m_requests.setMethod(rootHandle, QStringLiteral("close_world"),
    [this](const RequestServer::Call&)
    {
      // Closing just empties the reference. The objects stay in m_world, so load_world can open
      // the same layout again. Closing a closed world logs nothing.
      if(!value(rootHandle, QStringLiteral("world")).toString().isEmpty())
      {
        setValue(rootHandle, QStringLiteral("world"), QString());
        log(LogCode::worldClosed, worldId);
      }
      return Result::success();
    });
}

// Serves the demo layout or a fresh, empty world. While another world is served the layout waits
// in m_layout; a new world that is replaced is thrown away. With new_world, new_world, load_world
// the layout is parked, then the first new world is dropped, then the layout comes back.
void DemoWorld::serveWorld(bool layout)
{
  const bool open = !value(rootHandle, QStringLiteral("world")).toString().isEmpty();
  // m_worldHandle equals worldHandle only while the layout is served, as each new world gets a
  // handle of its own.
  if(layout && m_worldHandle == worldHandle)
  {
    // the layout is served already: open it if it was closed
    if(!open)
    {
      setValue(rootHandle, QStringLiteral("world"), worldId);
      log(LogCode::worldLoaded, worldId);
    }
    return;
  }

  // Has to come before the next world is added, because it takes out each object that is not in
  // m_serverObjects.
  WorldContent served = takeWorld();
  if(served.worldHandle == worldHandle)
    m_layout = std::move(served);
  if(layout && m_layout)
  {
    restoreWorld(std::move(*m_layout));
    m_layout.reset();
  }
  else
    addNewWorld();
  // The tables are brought up to date before the world is announced, so a client that reacts by
  // opening one finds it filled.
  updateTables();

  // the id stays "world": clients see the change as a close and an open
  if(open)
    setValue(rootHandle, QStringLiteral("world"), QString());
  setValue(rootHandle, QStringLiteral("world"), worldId);
  log(LogCode::worldLoaded, worldId);
}

// Removes the current world from the server and returns it. Callbacks and tables registered by
// handle stay in place, and restoreWorld depends on that.
DemoWorld::WorldContent DemoWorld::takeWorld()
{
  // throttles end with their world, their trains stopped
  for(auto& throttle : m_throttles)
  {
    // Neither call changes m_throttles, so both may be used inside this loop. The map is cleared
    // once the loop is done.
    releaseThrottle(throttle, true);
    deleteEntry(list(QStringLiteral("throttles")), value(throttle.handle, QStringLiteral("id")).toString());
  }
  m_throttles.clear();

  WorldContent content;
  content.worldHandle = m_worldHandle;
  for(const uint32_t handle : m_world.handles())
  {
    if(m_serverObjects.contains(handle))
      continue;
    // The object is copied first, since remove takes it out of m_world.
    content.objects.append(*m_world.object(handle));
    m_world.remove(handle);
  }
  // std::exchange leaves the members empty, so the next world starts with no lists and its ids
  // count from 1 again.
  content.lists = std::exchange(m_lists, {});
  content.created = std::exchange(m_created, {});
  return content;
}

// The objects return under their old handles, so the callbacks, the entry copies in m_requests and
// the tables fit them again without being registered anew.
void DemoWorld::restoreWorld(WorldContent content)
{
  for(const auto& object : std::as_const(content.objects))
    m_world.add(object);
  m_lists = std::move(content.lists);
  m_created = std::move(content.created);
  m_worldHandle = content.worldHandle;
}

// The part the demo layout and a new world have in common; each caller adds its own items. State
// starts at 0 and the mode properties at false, so the two agree from the start.
ObjectDescription DemoWorld::worldObject(uint32_t handle, const QString& uuid, const QString& name) const
{
  ObjectDescription world(handle, QStringLiteral("world"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, worldId),
      readOnly(QStringLiteral("uuid"), ValueType::String, uuid),
      named(name),
      Item::setProperty(QStringLiteral("state"), QStringLiteral("world_state"), 0, PropertyFlags::AccessRead)
        .attribute(AttributeName::ObjectEditor, ValueType::Boolean, false),
    });
  for(const auto& mode : modeProperties)
    world.add(Item::property(QString::fromLatin1(mode.name), ValueType::Boolean, false)
      .attribute(AttributeName::ObjectEditor, ValueType::Boolean, false));
  for(const char* method : {"online", "offline", "power_on", "power_off", "stop", "run", "save"})
    world.add(Item::method(QString::fromLatin1(method), ValueType::Invalid));
  world.add(Item::objectVectorProperty(QStringLiteral("statuses"), {}, PropertyFlags::AccessRead)
    .attribute(AttributeName::ObjectEditor, ValueType::Boolean, false));
  return world;
}

// The clock is named here by its id alone; addClock adds the object later under the same id.
void DemoWorld::addWorld()
{
  ObjectDescription world = worldObject(worldHandle, worldUuid, QString::fromLatin1(worldName));
  world.add(Item::objectProperty(QStringLiteral("clock"), QStringLiteral("world.clock"), PropertyFlags::AccessRead | PropertyFlags::SubObject)
    .attribute(AttributeName::ObjectEditor, ValueType::Boolean, false));
  m_world.add(world);
  addWorldMethods(worldHandle);
  addWorldLists();
}

void DemoWorld::addNewWorld()
{
  // Set before addWorldLists runs, because addList attaches its properties to the object under
  // m_worldHandle. The fresh handle also tells serveWorld that this is not the layout.
  m_worldHandle = newHandle();
  // the new-world wizard names it and chooses its scale
  ObjectDescription world = worldObject(m_worldHandle, QUuid::createUuid().toString(QUuid::WithoutBraces), QString());
  world.add(Item::enumProperty(QStringLiteral("scale"), QStringLiteral("world_scale"), 0)
    .arrayAttribute(AttributeName::Values, ValueType::Enum, enumValues({0, 1, 2, 3, 255})));
  world.add(Item::property(QStringLiteral("scale_ratio"), ValueType::Float, 87.0));
  m_world.add(world);
  addWorldMethods(m_worldHandle);
  addWorldLists();
  addScriptListTools();
}

// Each of these names sets or clears a single bit. stop, for example, clears Run and leaves power
// and connection as they are. The handle is a parameter since each world object needs its own
// callbacks.
void DemoWorld::addWorldMethods(uint32_t handle)
{
  const QList<QPair<const char*, int64_t>> setters = {{"online", Online}, {"power_on", PowerOn}, {"run", Run}};
  const QList<QPair<const char*, int64_t>> clearers = {{"offline", Online}, {"power_off", PowerOn}, {"stop", Run}};
  // C++17 does not let a lambda capture a structured binding by name alone, which is why the
  // capture says bit = bit.
  for(const auto& [name, bit] : setters)
    m_requests.setMethod(handle, QString::fromLatin1(name),
      [this, bit = bit](const RequestServer::Call&)
      {
        setStateBits(bit, true);
        return Result::success();
      });
  for(const auto& [name, bit] : clearers)
    m_requests.setMethod(handle, QString::fromLatin1(name),
      [this, bit = bit](const RequestServer::Call&)
      {
        setStateBits(bit, false);
        return Result::success();
      });
  // everything lives in memory: saving has nothing to do
  m_requests.setMethod(handle, QStringLiteral("save"),
    [this](const RequestServer::Call&)
    {
      log(LogCode::saved, worldId);
      return Result::success();
    });
}

// The third argument is the class that create makes and the fourth the prefix for new ids.
// Interfaces and rail vehicles leave the third empty and name several classes instead. Throttles
// have neither, so that list offers no create.
void DemoWorld::addWorldLists()
{
  // makeList already sets the id and name columns; lists that show more replace the columns
  // through the reference addList returns.
  const QList<QPair<QString, QString>> named = {{QStringLiteral("object:id"), QStringLiteral("id")}, {QStringLiteral("object:name"), QStringLiteral("name")}};
  addList(QStringLiteral("interfaces"), QStringLiteral("list.interface"), QString(), QStringLiteral("interface"),
    {QStringLiteral("interface.cbus"), QStringLiteral("interface.dccex"), QStringLiteral("interface.ecos"), QStringLiteral("interface.hsi88"),
      QStringLiteral("interface.loconet"), QStringLiteral("interface.marklin_can"), QStringLiteral("interface.xpressnet"), QStringLiteral("interface.z21")})
    .columns = {named[0], named[1], {QStringLiteral("interface:state"), QStringLiteral("state")}, {QStringLiteral("object:class_id"), QStringLiteral("class_id")}};
  addList(QStringLiteral("decoders"), QStringLiteral("list.decoder"), QStringLiteral("decoder"), QStringLiteral("decoder"))
    .columns = {named[0], named[1], {QStringLiteral("decoder:address"), QStringLiteral("address")}};
  addList(QStringLiteral("inputs"), QStringLiteral("list.input"), QStringLiteral("input"), QStringLiteral("input"))
    .columns = {named[0], named[1], {QStringLiteral("input:address"), QStringLiteral("address")}};
  addList(QStringLiteral("outputs"), QStringLiteral("list.output"), QStringLiteral("output"), QStringLiteral("output"))
    .columns = {named[0], named[1], {QStringLiteral("output:address"), QStringLiteral("address")}};
  addList(QStringLiteral("identifications"), QStringLiteral("list.identification"), QStringLiteral("identification"), QStringLiteral("identification"));
  addList(QStringLiteral("boosters"), QStringLiteral("list.booster"), QStringLiteral("booster"), QStringLiteral("booster"));
  addList(QStringLiteral("boards"), QStringLiteral("list.board"), QStringLiteral("board"), QStringLiteral("board"));
  addList(QStringLiteral("zones"), QStringLiteral("list.zone"), QStringLiteral("zone"), QStringLiteral("zone"));
  addList(QStringLiteral("trains"), QStringLiteral("list.train"), QStringLiteral("train"), QStringLiteral("train"));
  addList(QStringLiteral("rail_vehicles"), QStringLiteral("rail_vehicle_list"), QString(), QStringLiteral("vehicle"),
    {QStringLiteral("vehicle.rail.locomotive"), QStringLiteral("vehicle.rail.freight_wagon")});
  addList(QStringLiteral("throttles"), QStringLiteral("list.throttle"), QString(), QStringLiteral("throttle"));
  addList(QStringLiteral("train_routes"), QStringLiteral("list.train_route"), QStringLiteral("train_route"), QStringLiteral("route"));
  addList(QStringLiteral("lua_scripts"), QStringLiteral("lua.script_list"), QStringLiteral("lua.script"), QStringLiteral("script"));
}

// The time starts at 6:00, not frozen. The ranges for hour and minute match the limits at which
// tickClock wraps.
void DemoWorld::addClock()
{
  m_world.add(ObjectDescription(clockHandle, QStringLiteral("clock"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, QStringLiteral("world.clock")),
      Item::property(QStringLiteral("freeze"), ValueType::Boolean, false),
      ranged(QStringLiteral("hour"), 6, 0, 23),
      ranged(QStringLiteral("minute"), 0, 0, 59),
      ranged(QStringLiteral("multiplier"), 60, 1, 100),
    }));
}

void DemoWorld::addWorldList()
{
  const uint32_t handle = newHandle();
  // Does not belong to a world, so it stays when worlds are swapped.
  m_serverObjects.insert(handle);
  m_world.add(ObjectDescription(handle, QStringLiteral("world_list"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, QStringLiteral("morvikelund.world_list")),
      Item::method(QStringLiteral("delete"), ValueType::Boolean, {ValueType::String}),
      Item::method(QStringLiteral("duplicate"), ValueType::Boolean, {ValueType::String, ValueType::String}),
    }));
  // the one world of the demo stays
  for(const char* method : {"delete", "duplicate"})
    m_requests.setMethod(handle, QString::fromLatin1(method), [](const RequestServer::Call&) { return Result::boolean(false); });

  // Filled by hand, because this object is not in m_lists and updateTables never reaches it. The
  // row count and the cells must be kept in agreement here.
  MirrorServer::Table table;
  table.handle = handle;
  table.classId = QStringLiteral("world_list_table_model");
  table.headers = {QStringLiteral("qtapp.world_list_dialog:name"), QStringLiteral("qtapp.world_list_dialog:uuid")};
  table.rowCount = 1;
  // A cell's key is the column and then the row: {1, 0} is the second column of the first row.
  table.cells = {{{0, 0}, QString::fromLatin1(worldName)}, {{1, 0}, worldUuid}};
  m_mirror.tables.insert(handle, table);
}

// Creates both indicators but lists only the Lua one in statuses. stateChanged adds and removes
// the simulation one as the Simulation bit changes.
void DemoWorld::addStatuses()
{
  const uint32_t lua = newHandle();
  m_world.add(ObjectDescription(lua, QStringLiteral("status.lua"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, QStringLiteral("world.lua_status")),
      readOnly(QStringLiteral("label"), ValueType::String, QStringLiteral("Lua")),
      readOnly(QStringLiteral("running"), ValueType::Integer, 0),
      readOnly(QStringLiteral("error"), ValueType::Integer, 0),
    }));
  // Kept because the callbacks in addScript count running scripts in this object.
  m_luaStatusHandle = lua;

  // it holds nothing of a world: every world that simulates shows it
  m_simulationStatusHandle = newHandle();
  m_serverObjects.insert(m_simulationStatusHandle);
  m_world.add(ObjectDescription(m_simulationStatusHandle, QStringLiteral("status.simulation"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, QStringLiteral("world.simulation_status")),
      readOnly(QStringLiteral("label"), ValueType::String, QStringLiteral("Simulation")),
    }));

  QVariantList statuses = value(worldHandle, QStringLiteral("statuses")).toList();
  statuses.append(QStringLiteral("world.lua_status"));
  // Written straight into the object without a change event; this runs during construction.
  if(auto* item = m_world.object(worldHandle)->item(QStringLiteral("statuses")))
    item->value = statuses;
}

// Enters a list in the four places that need it: the object in m_world, the copy of its entries in
// m_requests, its table in m_mirror and the List itself in m_lists. The reference returned points
// into m_lists, so callbacks should keep the id and look the list up again.
DemoWorld::List& DemoWorld::makeList(const QString& id, const QString& classId, QList<ItemDescription> items)
{
  List list;
  list.handle = newHandle();
  list.id = id;
  list.classId = classId;
  list.columns = {{QStringLiteral("object:id"), QStringLiteral("id")}, {QStringLiteral("object:name"), QStringLiteral("name")}};
  items.prepend(readOnly(QStringLiteral("id"), ValueType::String, id));
  m_world.add(ObjectDescription(list.handle, classId, std::move(items)));
  m_requests.lists.insert(list.handle, {});
  // the table's handle is the list's, so its events reach whoever holds the list
  m_mirror.tables.insert(list.handle, MirrorServer::Table{list.handle, classId + QStringLiteral(".table"), {}, 0, {}, true});
  return m_lists.insert(list.id, list).value();
}

// Makes a list and links it from the world object by a property of the same name. With
// entryClasses, create expects one of those class ids as its argument; without them it takes none
// and makes entryClassId.
DemoWorld::List& DemoWorld::addList(const QString& property, const QString& classId, const QString& entryClassId, const QString& entryPrefix, const QStringList& entryClasses)
{
  QList<ItemDescription> items;
  if(entryClasses.isEmpty())
  {
    // With no class to make, the list gets no create item, and the CallMethod handler then turns
    // such a call away before the callback below could run.
    if(!entryClassId.isEmpty())
      items.append(Item::method(QStringLiteral("create"), ValueType::Object));
  }
  else
  {
    QVariantList classes;
    for(const auto& c : entryClasses)
      classes.append(c);
    items.append(Item::method(QStringLiteral("create"), ValueType::Object, {ValueType::String})
      .arrayAttribute(AttributeName::ClassList, ValueType::String, classes));
  }
  items.append(Item::method(QStringLiteral("delete"), ValueType::Invalid, {ValueType::String}));
  List& list = makeList(worldId + QLatin1Char('.') + property, classId, items);
  list.entryClassId = entryClassId;
  list.entryPrefix = entryPrefix;
  list.entryClasses = entryClasses;

  // Goes to the world being served or built, so the layout and a new world each get their own
  // links.
  if(auto* world = m_world.object(m_worldHandle))
    world->add(Item::objectProperty(property, list.id, PropertyFlags::AccessRead | PropertyFlags::SubObject)
      .attribute(AttributeName::ObjectEditor, ValueType::Boolean, false));

  // The callbacks capture the id and not the List, since serveWorld moves the lists out of m_lists
  // and back.
  const QString id = list.id;
  m_requests.setMethod(list.handle, QStringLiteral("create"),
    [this, id](const RequestServer::Call& call)
    {
      List& list = m_lists[id];
      QString classId = list.entryClassId;
      if(!list.entryClasses.isEmpty())
      {
        // The class comes from the client, so it must be one of those the list offers.
        classId = call.stringArgument(0);
        if(!call.complete || !list.entryClasses.contains(classId))
          return Result::error(ErrorCode::badArgument, {classId});
      }
      if(classId.isEmpty())
        return Result::error(ErrorCode::badArgument, {call.name});
      // A train needs its own vehicle list and callbacks, so it goes to addTrain and not through
      // createEntry.
      const uint32_t handle = classId == QLatin1String("train") ? addTrain(QString(), {}) : createEntry(list, classId);
      updateTables();
      return Result::object(handle);
    });
  m_requests.setMethod(list.handle, QStringLiteral("delete"),
    [this, id](const RequestServer::Call& call)
    {
      const QString entry = call.stringArgument(0);
      // deleteEntry looks in this list only, so the id of an object from another list gives
      // unknownObject too.
      if(!call.complete || !deleteEntry(m_lists[id], entry))
        return Result::error(ErrorCode::unknownObject, {entry});
      updateTables();
      return Result::success();
    });
  return list;
}

// Creates the object and appends it to the list and to the copy in m_requests. The tables are left
// to the caller, so adding several entries needs just one updateTables.
uint32_t DemoWorld::addEntry(List& list, const QString& classId, const QString& id, QList<ItemDescription> items)
{
  const uint32_t handle = newHandle();
  items.prepend(readOnly(QStringLiteral("id"), ValueType::String, id));
  m_world.add(ObjectDescription(handle, classId, std::move(items)));
  list.entries.append(handle);
  m_requests.lists[list.handle] = list.entries;
  return handle;
}

// The count does not go down on a delete, so ids are not used again within a world: when train_3
// is deleted, the next train is train_4.
QString DemoWorld::newId(const QString& prefix)
{
  // ids count up per prefix and skip ids already taken
  QString id;
  do
    id = QStringLiteral("%1_%2").arg(prefix).arg(++m_created[prefix]);
  while(handleOf(id) != 0);
  return id;
}

// Makes what a client's create call asked for, with an id and a name derived from it. The classes
// that need more than a plain entry go to their own methods.
uint32_t DemoWorld::createEntry(List& list, const QString& classId)
{
  // an interface is named after its class: "loconet_1"
  const bool isInterface = list.id == QLatin1String("world.interfaces");
  // For an interface the prefix is the part after the last dot: "interface.marklin_can" gives the
  // id "marklin_can_1".
  const QString id = newId(isInterface ? classId.section(QLatin1Char('.'), -1) : list.entryPrefix);
  // The first letter is raised and underscores become spaces: "marklin_can_1" is named "Marklin
  // can 1".
  const QString name = id.at(0).toUpper() + id.mid(1).replace(QLatin1Char('_'), QLatin1Char(' '));
  QList<ItemDescription> items{named(name)};
  if(isInterface)
    items.append(interfaceItems(classId, id));
  // scripts, boards and vehicles carry what their editors need
  uint32_t handle = 0;
  if(classId == QLatin1String("lua.script"))
    handle = addScript(list, id, name, QString());
  else if(classId == QLatin1String("board"))
    handle = addEditableBoard(list, id, name);
  else if(list.id == QLatin1String("world.rail_vehicles"))
    handle = addNewVehicle(classId, id, name);
  else
    handle = addEntry(list, classId, id, items);
  log(LogCode::created, id);
  return handle;
}

// Returns false and changes nothing when the id is unknown or not in this list. After a success
// the caller has to run updateTables, as the table still shows the old row.
bool DemoWorld::deleteEntry(List& list, const QString& id)
{
  const uint32_t handle = handleOf(id);
  if(handle == 0 || !list.entries.removeOne(handle))
    return false;
  m_requests.lists[list.handle] = list.entries;
  // Broadcast to the clients, since the handle stops being valid for whoever still uses it.
  Message destroyed(Message::Command::ObjectDestroyed, Message::Type::Event, 0);
  destroyed.write<uint32_t>(handle);
  m_server.broadcast(destroyed);
  m_world.remove(handle);
  log(LogCode::deleted, id);
  return true;
}

// Rebuilds the table of each list from the objects and compares it with the one kept in m_mirror.
// Events go out just for differences, so calling this after each change is cheap for the clients.
// A changed row count is sent before the cells, so the region that follows fits the table.
void DemoWorld::updateTables()
{
  for(const List& list : std::as_const(m_lists))
  {
    auto it = m_mirror.tables.find(list.handle);
    if(it == m_mirror.tables.end())
      continue;
    MirrorServer::Table& table = it.value();
    QStringList headers;
    for(const auto& column : list.columns)
      headers.append(column.first);
    QMap<QPair<uint32_t, uint32_t>, QString> cells;
    uint32_t row = 0;
    for(auto handle : list.entries)
    {
      // An entry without an object takes no row; row is raised only at the end of the loop, so no
      // gap is left.
      const auto* object = m_world.object(handle);
      if(!object)
        continue;
      for(uint32_t column = 0; column < static_cast<uint32_t>(list.columns.size()); ++column)
      {
        const QString& property = list.columns[column].second;
        QString text;
        // The class is part of the object and not one of its items, so value() would not find it.
        // An interface's state is shown by name instead of by number.
        if(property == QLatin1String("class_id"))
          text = object->classId;
        else if(property == QLatin1String("state") && list.classId == QLatin1String("list.interface"))
          text = interfaceStateName(value(handle, property).toLongLong());
        else
          text = cellText(value(handle, property));
        cells.insert({column, row}, text);
      }
      ++row;
    }
    // makeList leaves the headers empty, which marks a table that was never filled. Its first
    // content is stored without events.
    const bool firstTime = table.headers.isEmpty();
    table.headers = headers;
    const int32_t rows = static_cast<int32_t>(row);
    if(firstTime)
    {
      table.rowCount = rows;
      table.cells = cells;
      continue;
    }
    if(rows != table.rowCount)
    {
      table.rowCount = rows;
      Message event(Message::Command::TableModelRowCountChanged, Message::Type::Event, 0);
      event.write<uint32_t>(table.handle);
      event.write<int32_t>(rows);
      sendTableEvent(table.handle, event);
    }
    if(cells != table.cells)
    {
      table.cells = cells;
      // With no rows, row - 1 below would wrap round to 4294967295. The row count event already
      // says that the table is empty.
      if(rows > 0 && !headers.isEmpty())
      {
        // the lists are small: the whole table again
        Message event(Message::Command::TableModelUpdateRegion, Message::Type::Event, 0);
        event.write<uint32_t>(table.handle);
        // First and last column, then first and last row, both ends included. A table of 3 rows
        // and 2 columns sends 0, 1, 0, 2 and then six texts, row by row.
        event.write<uint32_t>(0);
        event.write<uint32_t>(static_cast<uint32_t>(headers.size() - 1));
        event.write<uint32_t>(0);
        event.write<uint32_t>(row - 1);
        for(uint32_t r = 0; r < row; ++r)
          for(uint32_t c = 0; c < static_cast<uint32_t>(headers.size()); ++c)
            event.write(cells.value({c, r}).toUtf8());
        sendTableEvent(table.handle, event);
      }
    }
  }
}

// Sends the event to the clients that have this table open. A client that sendTo cannot reach is
// taken out of the set on the way.
void DemoWorld::sendTableEvent(uint32_t table, const Message& event)
{
  auto it = m_tableClients.find(table);
  if(it == m_tableClients.end())
    return;
  it->removeIf([this, &event](int client) { return !m_server.sendTo(client, event); });
}

// Sets or clears the given bits and leaves the others alone. When nothing changes there is no push
// and no log entry, so calling online twice logs it once.
void DemoWorld::setStateBits(int64_t bits, bool on)
{
  const int64_t current = state();
  const int64_t next = on ? (current | bits) : (current & ~bits);
  if(next == current)
    return;
  // The new state must be stored before stateChanged runs, because that reads it through state()
  // and is given just the old one.
  setValue(m_worldHandle, QStringLiteral("state"), static_cast<qint64>(next));
  stateChanged(current);
}

// Brings the mode bits into line with the bool properties, which lead here. Online, PowerOn and
// Run have no such property and keep their bits.
void DemoWorld::syncState()
{
  const auto* world = m_world.object(m_worldHandle);
  if(!world)
    return;
  const int64_t current = state();
  int64_t next = current;
  for(const auto& mode : modeProperties)
  {
    const auto* item = world->item(QString::fromLatin1(mode.name));
    next = item && item->value.toBool() ? (next | mode.bit) : (next & ~mode.bit);
  }
  if(next == current)
    return;
  setValue(m_worldHandle, QStringLiteral("state"), static_cast<qint64>(next));
  stateChanged(current);
}

// Carries out what follows from a change of state. setStateBits and syncState both end here, after
// storing the new value and with the old one as argument.
void DemoWorld::stateChanged(int64_t before)
{
  const int64_t now = state();
  // Bits that did not change are passed over: going from Online to Online with Run logs the run
  // message alone.
  for(const auto& message : stateMessages)
    if((before & message.bit) != (now & message.bit))
      log((now & message.bit) ? message.on : message.off, worldId);

  // the interface follows the world online and offline
  if((before ^ now) & Online)
    setInterfacesOnline(now & Online);
  // the simulation indicator shows while the world simulates
  if((before ^ now) & Simulation)
  {
    // The bits of before ^ now are those that changed, so this runs once for each switch of the
    // simulation and not for other changes.
    simulationChanged(now & Simulation);
    QVariantList statuses = value(m_worldHandle, QStringLiteral("statuses")).toList();
    const QString id = QStringLiteral("world.simulation_status");
    // Removed in either case and appended only when on, so the id cannot be in the list twice.
    statuses.removeAll(id);
    if(now & Simulation)
      statuses.append(id);
    setValue(m_worldHandle, QStringLiteral("statuses"), statuses);
  }
}

// Adds an entry, cuts the log to logLimit from its old end and sends the entry to the subscribed
// clients. The full log goes out separately, when a client subscribes.
void DemoWorld::log(uint32_t code, const QString& objectId, const QStringList& arguments)
{
  // The clock gives milliseconds and the entry keeps microseconds, so the last three digits are 0.
  // The diagnostic report divides by 1000 to get back.
  const MirrorServer::LogEntry entry{QDateTime::currentMSecsSinceEpoch() * 1000, objectId, code, arguments};
  m_log.append(entry);
  // Tells the clients how many of the oldest entries were dropped, so their logs stay as long as
  // this one. Once the limit is reached it is 1 for each new entry.
  int32_t dropCount = 0;
  while(m_log.size() > logLimit)
  {
    m_log.removeFirst();
    ++dropCount;
  }
  // A copy, because sendLog takes a client out of m_logClients when sending fails, which would
  // disturb a loop over the set itself.
  const QSet<int> clients = m_logClients;
  for(int client : clients)
    sendLog(client, dropCount, {entry});
}

// Writes the drop count, the number of entries and then the entries; the reader needs that number
// to know how many follow. A client that cannot be reached loses its subscription.
void DemoWorld::sendLog(int client, int32_t dropCount, const QList<MirrorServer::LogEntry>& entries)
{
  Message message(Message::Command::ServerLog, Message::Type::Event, 0);
  message.write<int32_t>(dropCount);
  message.write<int32_t>(static_cast<int32_t>(entries.size()));
  for(const auto& entry : entries)
    MirrorServer::writeLogEntry(message, entry);
  if(!m_server.sendTo(client, message))
    m_logClients.remove(client);
}

void DemoWorld::addLuaScripts()
{
  const QString code = QStringLiteral(
    "-- The demo server keeps this script as text; it runs no Lua.\n"
    "local greeting = \"Good morning\"\n"
    "print(greeting)\n");
  List& scripts = list(QStringLiteral("lua_scripts"));
  addScript(scripts, newId(scripts.entryPrefix), QStringLiteral("Good morning"), code);
}

// Adds a stopped script: state 0, with stop disabled. In the callbacks state 1 means running.
// Starting changes the state, the Enabled attributes, the running count and the log, and leaves
// the code alone.
uint32_t DemoWorld::addScript(List& scripts, const QString& scriptId, const QString& name, const QString& code)
{
  const uint32_t handle = addEntry(scripts, QStringLiteral("lua.script"), scriptId,
    {
      named(name),
      Item::property(QStringLiteral("disabled"), ValueType::Boolean, false),
      Item::enumProperty(QStringLiteral("state"), QStringLiteral("lua_script_state"), 0, PropertyFlags::AccessRead),
      Item::property(QStringLiteral("code"), ValueType::String, code),
      Item::method(QStringLiteral("start"), ValueType::Invalid),
      Item::method(QStringLiteral("stop"), ValueType::Invalid).attribute(AttributeName::Enabled, ValueType::Boolean, false),
    });
  // a running script can be stopped, a stopped one started
  for(const bool start : {true, false})
    m_requests.setMethod(handle, start ? QStringLiteral("start") : QStringLiteral("stop"),
      [this, handle, start, scriptId](const RequestServer::Call&)
      {
        // The callback stays registered after the script was deleted or its world put away, so it
        // has to check that the object is still there.
        if(!m_world.object(handle))
          return Result::error(ErrorCode::unknownObject, {scriptId});
        // The script is already in the wanted state. Starting it twice answers success but must
        // not raise the running count again.
        if((value(handle, QStringLiteral("state")).toLongLong() == 1) == start)
          return Result::success();
        setValue(handle, QStringLiteral("state"), start ? 1 : 0);
        // Exactly one of the two methods is enabled at a time; both attributes have to be pushed
        // for clients to see that.
        ItemEvents::pushAttribute(m_server, handle, QStringLiteral("start"), AttributeName::Enabled, ValueType::Boolean, !start);
        ItemEvents::pushAttribute(m_server, handle, QStringLiteral("stop"), AttributeName::Enabled, ValueType::Boolean, start);
        const qint64 running = value(m_luaStatusHandle, QStringLiteral("running")).toLongLong() + (start ? 1 : -1);
        // Kept at 0 or above, so a stop cannot make the count negative.
        setValue(m_luaStatusHandle, QStringLiteral("running"), std::max<qint64>(running, 0));
        log(start ? LogCode::scriptStarted : LogCode::scriptStopped, scriptId);
        return Result::success();
      });
  return handle;
}
