/*
 * Gives the demo world's lists their actions: starting and stopping scripts together, reordering a
 * train's vehicles, and taking blocks out of a zone. addListTools is the way in for these and
 * works on what is there already, so trains, scripts and the board have to exist before it runs. A
 * handler that changes a list edits its entries in m_lists, hands them to m_requests.lists and
 * then refreshes the tables; leaving out the second step would let requests see the old order.
 * addServerSettings stands apart and adds a single settings object.
 */
#include "demoworld.hpp"

#include <algorithm>

#include "demoitems.hpp"

using namespace DemoItems;

void DemoWorld::addScriptListTools()
{
  // Scripts start and stop all at once, as each does on its own.
  List& scripts = list(QStringLiteral("lua_scripts"));
  if(auto* object = m_world.object(scripts.handle))
  {
    object->add(Item::method(QStringLiteral("start_all"), ValueType::Invalid));
    object->add(Item::method(QStringLiteral("stop_all"), ValueType::Invalid));
    object->add(Item::method(QStringLiteral("clear_persistent_variables"), ValueType::Invalid));
  }
  // One lambda serves both methods; start is captured by value, so each handler keeps its own
  // direction.
  for(const bool start : {true, false})
    m_requests.setMethod(scripts.handle, start ? QStringLiteral("start_all") : QStringLiteral("stop_all"),
      [this, start](const RequestServer::Call& call)
      {
        // The list is read when the call comes, so scripts added after setup are included. Each
        // script's own handler gets the call made to the list; a script without one is skipped.
        // The single results are dropped, and an empty list counts as success.
        for(uint32_t script : m_lists[QStringLiteral("world.lua_scripts")].entries)
          if(const auto run = m_requests.method(script, start ? QStringLiteral("start") : QStringLiteral("stop")))
            run(call);
        return Result::success();
      });
  // the demo runs no Lua, so there is nothing kept between runs
  m_requests.setMethod(scripts.handle, QStringLiteral("clear_persistent_variables"), [](const RequestServer::Call&) { return Result::success(); });
}

void DemoWorld::addListTools()
{
  // Both run ahead of the loop below, since addZones makes a list of its own and the loop walks
  // m_lists by iterator.
  addZones();
  addScriptListTools();

  // A train's vehicles are chosen from all vehicles, and can be reordered.
  for(auto it = m_lists.begin(); it != m_lists.end(); ++it)
  {
    if(it->classId != QLatin1String("list.train_vehicle"))
      continue;
    auto* object = m_world.object(it->handle);
    if(!object)
      continue;
    if(auto* add = object->item(QStringLiteral("add")))
      add->attribute(AttributeName::ObjectList, ValueType::String, QStringLiteral("world.rail_vehicles"));
    object->add(Item::method(QStringLiteral("move"), ValueType::Invalid, {ValueType::Integer, ValueType::Integer}));
    object->add(Item::method(QStringLiteral("reverse"), ValueType::Invalid));

    // Copied for the handlers, which run long after the iterator is gone and find the list again
    // by this id.
    const QString id = it->id;
    // The common end of move and reverse: passes the new order on to the request server, then to
    // the open tables.
    const auto changed = [this, id]()
    {
      List& list = m_lists[id];
      m_requests.lists[list.handle] = list.entries;
      updateTables();
    };
    m_requests.setMethod(it->handle, QStringLiteral("move"),
      [this, id, changed](const RequestServer::Call& call)
      {
        QList<uint32_t>& entries = m_lists[id].entries;
        const qint64 from = call.arguments.value(0).second.toLongLong();
        const qint64 to = call.arguments.value(1).second.toLongLong();
        // Both positions count from 0 and must lie inside the list, as QList::move requires. With
        // vehicles A, B, C, moving 2 to 0 gives C, A, B, while 3 is refused; an empty list refuses
        // every move.
        if(!call.complete || from < 0 || to < 0 || from >= entries.size() || to >= entries.size())
          return Result::error(ErrorCode::badArgument, {call.name});
        entries.move(from, to);
        changed();
        return Result::success();
      });
    m_requests.setMethod(it->handle, QStringLiteral("reverse"),
      [this, id, changed](const RequestServer::Call&)
      {
        QList<uint32_t>& entries = m_lists[id].entries;
        // A list of one vehicle or none comes out unchanged and still reports success.
        std::reverse(entries.begin(), entries.end());
        changed();
        return Result::success();
      });

    // the train names its lead vehicle among its own
    const QString trainId = id.section(QLatin1Char('.'), 0, 0);
    // The train's id is the part before the first dot: "train_1.vehicles" belongs to "train_1". A
    // list whose train is not found gets its methods but no lead vehicle.
    if(auto* train = m_world.object(handleOf(trainId)))
    {
      // The first vehicle leads. On an empty train value(0) gives handle 0, and if no object is
      // found the property starts with an empty id.
      const auto* lead = m_world.object(it->entries.value(0));
      train->add(Item::objectProperty(QStringLiteral("lead_vehicle"), lead ? lead->id() : QString())
        .attribute(AttributeName::ObjectList, ValueType::String, id));
    }
  }
}

void DemoWorld::addZones()
{
  // the station: its zone holds every block of the board
  List& zones = list(QStringLiteral("zones"));
  const QString id = newId(zones.entryPrefix);
  const QString blocksId = id + QStringLiteral(".blocks");
  List& blocks = makeList(blocksId, QStringLiteral("list.zone_block"),
    {Item::method(QStringLiteral("remove"), ValueType::Invalid, {ValueType::String})});
  // Reads the board's tiles from the mirror, so the board must be filled by now; a block placed
  // later does not join the zone. Tiles without an object or of another class are passed over.
  for(const auto& tile : m_mirror.tiles.value(m_boardHandle))
    if(const auto* object = m_world.object(tile.objectHandle); object && object->classId == QLatin1String("board_tile.rail.block"))
      blocks.entries.append(tile.objectHandle);
  m_requests.lists[blocks.handle] = blocks.entries;
  m_requests.setMethod(blocks.handle, QStringLiteral("remove"),
    [this, blocksId](const RequestServer::Call& call)
    {
      List& list = m_lists[blocksId];
      // The test for a complete call has to stay first: removeOne already changes the list while
      // the condition is evaluated. It returns false when the block is not in the zone, which
      // gives the same error as an incomplete call.
      if(!call.complete || !list.entries.removeOne(handleOf(call.stringArgument(0))))
        return Result::error(ErrorCode::unknownObject, {call.stringArgument(0)});
      m_requests.lists[list.handle] = list.entries;
      updateTables();
      return Result::success();
    });
  // Added once the block list exists, because the zone refers to it by id.
  addEntry(zones, QStringLiteral("zone"), id,
    {
      named(QStringLiteral("Station")),
      Item::objectProperty(QStringLiteral("blocks"), blocksId, PropertyFlags::AccessRead | PropertyFlags::SubObject),
    });
}

void DemoWorld::addServerSettings()
{
  const uint32_t handle = newHandle();
  m_serverObjects.insert(handle);
  // The restart and shutdown flags get AccessRead alone, where the other settings keep the default
  // access. The logger size starts at 1000, within its limits of 100 and 100000.
  m_world.add(ObjectDescription(handle, QStringLiteral("settings"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, QStringLiteral("morvikelund.settings")),
      Item::property(QStringLiteral("auto_save_world_on_exit"), ValueType::Boolean, false),
      Item::property(QStringLiteral("allow_client_server_restart"), ValueType::Boolean, false, PropertyFlags::AccessRead),
      Item::property(QStringLiteral("allow_client_server_shutdown"), ValueType::Boolean, false, PropertyFlags::AccessRead),
      ranged(QStringLiteral("memory_logger_size"), 1000, 100, 100000),
      Item::property(QStringLiteral("enable_file_logger"), ValueType::Boolean, false),
    }));
}
