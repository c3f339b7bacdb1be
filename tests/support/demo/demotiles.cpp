/*
 * Sorts the items of a board tile into the categories a client shows them under, and gives
 * turnouts an output map. groupTileItems first adds the map's objects to the world and links the
 * map into the tile, then puts a category on the tile's items, using categoryOf to choose by name.
 * The link has to be inserted before that last pass to get its category with the rest.
 */
#include "demoworld.hpp"

#include "demoitems.hpp"

using namespace DemoItems;

namespace
{
const QString general = QStringLiteral("category:general");
const QString status = QStringLiteral("category:status");
const QString display = QStringLiteral("category:display");

//! The category of a tile item; empty: shown beside the tile's picture.
QString categoryOf(const QString& name)
{
  static const QStringList beside{QStringLiteral("id"), QStringLiteral("name")};
  static const QStringList states{QStringLiteral("position"), QStringLiteral("aspect"), QStringLiteral("state"), QStringLiteral("sensor_states"),
    QStringLiteral("powered"), QStringLiteral("enabled"), QStringLiteral("value"), QStringLiteral("trains")};
  static const QStringList looks{QStringLiteral("text"), QStringLiteral("text_align"), QStringLiteral("text_color"), QStringLiteral("background_color"),
    QStringLiteral("color"), QStringLiteral("color_on"), QStringLiteral("color_off"), QStringLiteral("text_color_on"), QStringLiteral("text_color_off")};
  if(beside.contains(name))
    return {};
  // The exact names are tested along with two patterns: "set_value" counts as status by its start,
  // "assign_train" by its end. A name that fits no list, such as "width", falls through to
  // general.
  if(states.contains(name) || name.startsWith(QLatin1String("set_")) || name.endsWith(QLatin1String("_train")))
    return status;
  if(looks.contains(name))
    return display;
  return general;
}
}

void DemoWorld::groupTileItems(ObjectDescription& object, const QVariantList& positions)
{
  // No positions means the tile gets no output map and goes straight to the categories.
  if(!positions.isEmpty())
  {
    // a turnout's outputs: one entry per position, on the interface's address of the turnout's number
    const QString id = object.id();
    const QString mapId = id + QStringLiteral(".output_map");
    const QList<uint32_t>& interfaces = list(QStringLiteral("interfaces")).entries;
    // The map points to the first interface in the list, or holds an empty id when there is none.
    const QString interfaceId = interfaces.isEmpty() ? QString() : value(interfaces.first(), QStringLiteral("id")).toString();
    QStringList itemIds;
    for(const auto& position : positions)
    {
      // For "turnout_3" and position 2 the id is "turnout_3.output_map.2"; positions must differ,
      // or two items would share an id.
      const QString itemId = QStringLiteral("%1.%2").arg(mapId).arg(position.toLongLong());
      m_world.add(ObjectDescription(newHandle(), QStringLiteral("output_map_item.turnout"),
        {readOnly(QStringLiteral("id"), ValueType::String, itemId),
          Item::enumProperty(QStringLiteral("key"), QStringLiteral("turnout_position"), position.toLongLong(), PropertyFlags::AccessRead)}));
      itemIds.append(itemId);
    }
    // The address is the number after the last underscore of the tile's id, so "turnout_3" gets
    // address 3. A tail that is not a number gives 0.
    m_world.add(ObjectDescription(newHandle(), QStringLiteral("output_map.turnout"),
      {
        readOnly(QStringLiteral("id"), ValueType::String, mapId),
        Item::objectProperty(QStringLiteral("parent"), id, PropertyFlags::AccessRead).attribute(AttributeName::ObjectEditor, ValueType::Boolean, false),
        Item::objectProperty(QStringLiteral("interface"), interfaceId).attribute(AttributeName::ObjectList, ValueType::String, QStringLiteral("world.interfaces")),
        Item::vectorProperty(QStringLiteral("addresses"), ValueType::Integer, {id.section(QLatin1Char('_'), -1).toLongLong()}),
        Item::objectVectorProperty(QStringLiteral("items"), itemIds, PropertyFlags::AccessRead),
      }));
    // the first of the general items, so that its tab comes first
    ItemDescription map = Item::objectProperty(QStringLiteral("output_map"), mapId, PropertyFlags::AccessRead | PropertyFlags::SubObject)
                            .attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("board_tile.rail.turnout:output_map"));
    // Steps over the leading items without a category: with id, name, position the map goes in at
    // 2, ahead of position. If there is nothing else, it goes at the end.
    qsizetype at = 0;
    while(at < object.items.size() && categoryOf(object.items[at].name).isEmpty())
      ++at;
    object.items.insert(at, map);
  }

  // An item that already has a category keeps it, so a tile can set its own beforehand. Items
  // shown beside the picture get no attribute at all, not an empty one.
  for(auto& item : object.items)
    if(!std::any_of(item.attributes.cbegin(), item.attributes.cend(), [](const AttributeDescription& a) { return a.name == AttributeName::Category; }))
      if(const QString category = item.name == QLatin1String("output_map") ? general : categoryOf(item.name); !category.isEmpty())
        item.attribute(AttributeName::Category, ValueType::String, category);
}
