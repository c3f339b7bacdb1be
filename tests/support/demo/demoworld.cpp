#include "demoworld.hpp"

#include "itemevents.hpp"
#include "objectdescription.hpp"

using Item = ItemDescription;
using Result = RequestServer::Result;

namespace
{
const QString worldId = QStringLiteral("world");
// fixed, so the client finds its saved workspace of the demo world again
const QString worldUuid = QStringLiteral("5d1e7c2a-3b4f-4e8a-9c61-0d2b7f3a9e14");

constexpr uint32_t unknownObjectCode = 4000020;
constexpr uint32_t badArgumentCode = 4000021;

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

Item readOnly(const QString& name, ValueType type, const QVariant& value)
{
  return Item::property(name, type, value, PropertyFlags::AccessRead);
}

Item named(const QString& name)
{
  return Item::property(QStringLiteral("name"), ValueType::String, name)
    .attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("object:name"));
}
}

DemoWorld::DemoWorld(TestServer& server, TestWorld& world, RequestServer& requests, QObject* parent)
  : QObject(parent)
  , m_server{server}
  , m_world{world}
  , m_requests{requests}
{
  addRoot();
  addWorld();
  addClock();
  addTrains();
  addLuaScripts();

  // A write of a mode property also changes the state bit it stands for.
  const TestServer::Handler setProperty = m_server.handler(Message::Command::SetProperty);
  m_server.setHandler(Message::Command::SetProperty,
    [this, setProperty](const TestServer::Frame& frame)
    {
      if(setProperty)
        setProperty(frame);
      syncState();
    });

  connect(&m_clock, &QTimer::timeout, this, &DemoWorld::tickClock);
}

void DemoWorld::setClockInterval(int ms)
{
  if(ms <= 0)
    m_clock.stop();
  else
    m_clock.start(ms);
}

void DemoWorld::tickClock()
{
  const auto* clock = m_world.object(clockHandle);
  if(!clock || clock->item(QStringLiteral("freeze"))->value.toBool())
    return;
  qint64 hour = clock->item(QStringLiteral("hour"))->value.toLongLong();
  qint64 minute = clock->item(QStringLiteral("minute"))->value.toLongLong() + 1;
  if(minute == 60)
  {
    minute = 0;
    hour = (hour + 1) % 24;
    m_server.pushChange(clockHandle, QStringLiteral("hour"), hour);
  }
  m_server.pushChange(clockHandle, QStringLiteral("minute"), minute);
}

int64_t DemoWorld::state() const
{
  const auto* world = m_world.object(worldHandle);
  return world ? world->item(QStringLiteral("state"))->value.toLongLong() : 0;
}

uint32_t DemoWorld::handleOf(const QString& id) const
{
  const auto* object = const_cast<TestWorld&>(m_world).findById(id);
  return object ? object->handle : 0;
}

QStringList DemoWorld::listEntries(const QString& listId) const
{
  QStringList ids;
  for(auto handle : m_lists.value(listId).entries)
    if(const auto* object = m_world.object(handle))
      ids.append(object->id());
  return ids;
}

void DemoWorld::addRoot()
{
  m_world.rootHandle = rootHandle;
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

  // The demo server holds this one world: a new world, and loading it by its
  // uuid, open it again after it was closed.
  const auto open = [this](const RequestServer::Call&)
  {
    setProperty(rootHandle, QStringLiteral("world"), worldId);
    return Result::success();
  };
  m_requests.setMethod(rootHandle, QStringLiteral("new_world"), open);
  m_requests.setMethod(rootHandle, QStringLiteral("load_world"),
    [open](const RequestServer::Call& call)
    {
      if(!call.complete || call.stringArgument(0) != worldUuid)
        return Result::error(unknownObjectCode, {call.stringArgument(0)});
      return open(call);
    });
  m_requests.setMethod(rootHandle, QStringLiteral("close_world"),
    [this](const RequestServer::Call&)
    {
      setProperty(rootHandle, QStringLiteral("world"), QString());
      return Result::success();
    });
}

void DemoWorld::addWorld()
{
  const QString category = QStringLiteral("category:general");
  ObjectDescription world(worldHandle, QStringLiteral("world"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, worldId),
      readOnly(QStringLiteral("uuid"), ValueType::String, worldUuid),
      named(QString::fromLatin1(worldName)),
      Item::setProperty(QStringLiteral("state"), QStringLiteral("world_state"), 0, PropertyFlags::AccessRead)
        .attribute(AttributeName::ObjectEditor, ValueType::Boolean, false),
    });
  for(const auto& mode : modeProperties)
    world.add(Item::property(QString::fromLatin1(mode.name), ValueType::Boolean, false)
      .attribute(AttributeName::ObjectEditor, ValueType::Boolean, false));
  world.add(Item::objectProperty(QStringLiteral("clock"), QStringLiteral("world.clock"), PropertyFlags::AccessRead | PropertyFlags::SubObject));
  for(const char* method : {"online", "offline", "power_on", "power_off", "stop", "run", "save"})
    world.add(Item::method(QString::fromLatin1(method), ValueType::Invalid));
  m_world.add(world);

  const QList<QPair<const char*, int64_t>> setters = {{"online", Online}, {"power_on", PowerOn}, {"run", Run}};
  const QList<QPair<const char*, int64_t>> clearers = {{"offline", Online}, {"power_off", PowerOn}, {"stop", Run}};
  for(const auto& [name, bit] : setters)
    m_requests.setMethod(worldHandle, QString::fromLatin1(name),
      [this, bit = bit](const RequestServer::Call&)
      {
        setStateBits(bit, true);
        return Result::success();
      });
  for(const auto& [name, bit] : clearers)
    m_requests.setMethod(worldHandle, QString::fromLatin1(name),
      [this, bit = bit](const RequestServer::Call&)
      {
        setStateBits(bit, false);
        return Result::success();
      });
  // everything lives in memory: saving has nothing to do
  m_requests.setMethod(worldHandle, QStringLiteral("save"), [](const RequestServer::Call&) { return Result::success(); });

  addList(QStringLiteral("interfaces"), QStringLiteral("list.interface"), QString(), QStringLiteral("interface"),
    {QStringLiteral("interface.dccex"), QStringLiteral("interface.ecos"), QStringLiteral("interface.loconet"),
      QStringLiteral("interface.marklin_can"), QStringLiteral("interface.xpressnet"), QStringLiteral("interface.z21")});
  addList(QStringLiteral("decoders"), QStringLiteral("list.decoder"), QStringLiteral("decoder"), QStringLiteral("decoder"));
  addList(QStringLiteral("inputs"), QStringLiteral("list.input"), QStringLiteral("input"), QStringLiteral("input"));
  addList(QStringLiteral("outputs"), QStringLiteral("list.output"), QStringLiteral("output"), QStringLiteral("output"));
  addList(QStringLiteral("identifications"), QStringLiteral("list.identification"), QStringLiteral("identification"), QStringLiteral("identification"));
  addList(QStringLiteral("boosters"), QStringLiteral("list.booster"), QStringLiteral("booster"), QStringLiteral("booster"));
  addList(QStringLiteral("boards"), QStringLiteral("list.board"), QStringLiteral("board"), QStringLiteral("board"));
  addList(QStringLiteral("zones"), QStringLiteral("list.zone"), QStringLiteral("zone"), QStringLiteral("zone"));
  addList(QStringLiteral("trains"), QStringLiteral("list.train"), QStringLiteral("train"), QStringLiteral("train"));
  addList(QStringLiteral("rail_vehicles"), QStringLiteral("rail_vehicle_list"), QString(), QStringLiteral("vehicle"),
    {QStringLiteral("vehicle.rail.locomotive"), QStringLiteral("vehicle.rail.freight_wagon")});
  addList(QStringLiteral("throttles"), QStringLiteral("list.throttle"), QStringLiteral("throttle"), QStringLiteral("throttle"));
  addList(QStringLiteral("train_routes"), QStringLiteral("list.train_route"), QStringLiteral("train_route"), QStringLiteral("route"));
  addList(QStringLiteral("lua_scripts"), QStringLiteral("lua.script_list"), QStringLiteral("lua.script"), QStringLiteral("script"));
}

void DemoWorld::addClock()
{
  m_world.add(ObjectDescription(clockHandle, QStringLiteral("clock"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, QStringLiteral("world.clock")),
      Item::property(QStringLiteral("freeze"), ValueType::Boolean, false),
      Item::property(QStringLiteral("hour"), ValueType::Integer, 6)
        .attribute(AttributeName::Min, ValueType::Integer, 0)
        .attribute(AttributeName::Max, ValueType::Integer, 23),
      Item::property(QStringLiteral("minute"), ValueType::Integer, 0)
        .attribute(AttributeName::Min, ValueType::Integer, 0)
        .attribute(AttributeName::Max, ValueType::Integer, 59),
      Item::property(QStringLiteral("multiplier"), ValueType::Integer, 60)
        .attribute(AttributeName::Min, ValueType::Integer, 1)
        .attribute(AttributeName::Max, ValueType::Integer, 100),
    }));
}

DemoWorld::List& DemoWorld::addList(const QString& property, const QString& classId, const QString& entryClassId, const QString& entryPrefix, const QStringList& entryClasses)
{
  List list;
  list.handle = newHandle();
  list.id = worldId + QLatin1Char('.') + property;
  list.classId = classId;
  list.entryClassId = entryClassId;
  list.entryPrefix = entryPrefix;
  list.entryClasses = entryClasses;

  ObjectDescription object(list.handle, classId, {readOnly(QStringLiteral("id"), ValueType::String, list.id)});
  if(entryClasses.isEmpty())
    object.add(Item::method(QStringLiteral("create"), ValueType::Object));
  else
  {
    QVariantList classes;
    for(const auto& c : entryClasses)
      classes.append(c);
    object.add(Item::method(QStringLiteral("create"), ValueType::Object, {ValueType::String})
      .arrayAttribute(AttributeName::ClassList, ValueType::String, classes));
  }
  object.add(Item::method(QStringLiteral("delete"), ValueType::Invalid, {ValueType::String}));
  m_world.add(object);

  if(auto* world = m_world.object(worldHandle))
    world->add(Item::objectProperty(property, list.id, PropertyFlags::AccessRead | PropertyFlags::SubObject)
      .attribute(AttributeName::ObjectEditor, ValueType::Boolean, false));

  const QString id = list.id;
  m_requests.setMethod(list.handle, QStringLiteral("create"),
    [this, id](const RequestServer::Call& call)
    {
      List& list = m_lists[id];
      QString classId = list.entryClassId;
      if(!list.entryClasses.isEmpty())
      {
        classId = call.stringArgument(0);
        if(!call.complete || !list.entryClasses.contains(classId))
          return Result::error(badArgumentCode, {classId});
      }
      return Result::object(createEntry(list, classId));
    });
  m_requests.setMethod(list.handle, QStringLiteral("delete"),
    [this, id](const RequestServer::Call& call)
    {
      const QString entry = call.stringArgument(0);
      if(!call.complete || !deleteEntry(m_lists[id], entry))
        return Result::error(unknownObjectCode, {entry});
      return Result::success();
    });
  m_requests.lists.insert(list.handle, {});
  return m_lists.insert(list.id, list).value();
}

uint32_t DemoWorld::addEntry(List& list, const QString& classId, const QString& id, QList<ItemDescription> items)
{
  const uint32_t handle = newHandle();
  items.prepend(readOnly(QStringLiteral("id"), ValueType::String, id));
  m_world.add(ObjectDescription(handle, classId, std::move(items)));
  list.entries.append(handle);
  m_requests.lists[list.handle] = list.entries;
  return handle;
}

uint32_t DemoWorld::createEntry(List& list, const QString& classId)
{
  // ids of new entries count up per prefix and skip ids already taken
  QString id;
  do
    id = QStringLiteral("%1_%2").arg(list.entryPrefix).arg(++m_created[list.entryPrefix]);
  while(handleOf(id) != 0);
  const QString name = id.at(0).toUpper() + id.mid(1).replace(QLatin1Char('_'), QLatin1Char(' '));
  return addEntry(list, classId, id, {named(name)});
}

bool DemoWorld::deleteEntry(List& list, const QString& id)
{
  const uint32_t handle = handleOf(id);
  if(handle == 0 || !list.entries.removeOne(handle))
    return false;
  m_requests.lists[list.handle] = list.entries;
  Message destroyed(Message::Command::ObjectDestroyed, Message::Type::Event, 0);
  destroyed.write<uint32_t>(handle);
  m_server.broadcast(destroyed);
  m_world.remove(handle);
  return true;
}

void DemoWorld::addTrains()
{
  List& trains = m_lists[QStringLiteral("world.trains")];
  for(const char* name : {"Regional express", "Freight"})
    addEntry(trains, QStringLiteral("train"), QStringLiteral("train_%1").arg(++m_created[trains.entryPrefix]), {named(QString::fromLatin1(name))});
}

void DemoWorld::addLuaScripts()
{
  List& scripts = m_lists[QStringLiteral("world.lua_scripts")];
  const QString code = QStringLiteral(
    "-- The demo server keeps this script as text; it runs no Lua.\n"
    "local greeting = \"Good morning\"\n"
    "print(greeting)\n");
  const uint32_t handle = addEntry(scripts, QStringLiteral("lua.script"), QStringLiteral("script_%1").arg(++m_created[scripts.entryPrefix]),
    {
      named(QStringLiteral("Good morning")),
      Item::property(QStringLiteral("disabled"), ValueType::Boolean, false),
      Item::enumProperty(QStringLiteral("state"), QStringLiteral("lua_script_state"), 0, PropertyFlags::AccessRead),
      Item::property(QStringLiteral("code"), ValueType::String, code),
      Item::method(QStringLiteral("start"), ValueType::Invalid),
      Item::method(QStringLiteral("stop"), ValueType::Invalid).attribute(AttributeName::Enabled, ValueType::Boolean, false),
    });
  // a running script can be stopped, a stopped one started
  for(const bool start : {true, false})
    m_requests.setMethod(handle, start ? QStringLiteral("start") : QStringLiteral("stop"),
      [this, handle, start](const RequestServer::Call&)
      {
        if(!m_world.object(handle))
          return Result::error(unknownObjectCode);
        m_server.pushChange(handle, QStringLiteral("state"), start ? 1 : 0);
        ItemEvents::pushAttribute(m_server, handle, QStringLiteral("start"), AttributeName::Enabled, ValueType::Boolean, !start);
        ItemEvents::pushAttribute(m_server, handle, QStringLiteral("stop"), AttributeName::Enabled, ValueType::Boolean, start);
        return Result::success();
      });
}

void DemoWorld::setStateBits(int64_t bits, bool on)
{
  const int64_t current = state();
  const int64_t next = on ? (current | bits) : (current & ~bits);
  if(next != current)
    m_server.pushChange(worldHandle, QStringLiteral("state"), static_cast<qint64>(next));
}

void DemoWorld::syncState()
{
  const auto* world = m_world.object(worldHandle);
  if(!world)
    return;
  int64_t next = state();
  for(const auto& mode : modeProperties)
  {
    const auto* item = world->item(QString::fromLatin1(mode.name));
    next = item && item->value.toBool() ? (next | mode.bit) : (next & ~mode.bit);
  }
  if(next != state())
    m_server.pushChange(worldHandle, QStringLiteral("state"), static_cast<qint64>(next));
}

void DemoWorld::setProperty(uint32_t handle, const QString& name, const QVariant& value)
{
  m_server.pushChange(handle, name, value);
}
