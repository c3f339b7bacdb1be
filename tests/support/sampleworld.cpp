/*
 * Builds the object descriptions of a small fixed world, and fill() puts them into a TestWorld.
 * The objects refer to each other by id text while the world stores them by handle, so the ids in
 * root() and world() have to match those of the objects fill() adds.
 */
#include "sampleworld.hpp"

namespace SampleWorld
{

// Just the reference changes with worldId; world() keeps the id "world". Passing "other" therefore
// makes the root name an object that fill() does not add.
ObjectDescription root(const QString& worldId)
{
  return ObjectDescription(rootHandle, QStringLiteral("root"),
    {
      ItemDescription::objectProperty(QStringLiteral("world"), worldId, PropertyFlags::AccessRead),
      ItemDescription::method(QStringLiteral("load_world"), ValueType::Invalid, {ValueType::String}),
    });
}

ObjectDescription world()
{
  using Item = ItemDescription;
  // The ids under "clock" and "trains" repeat what fill() creates, so renaming or removing an
  // object there means changing this list too. The "counter" value 12 lies within its Min of 0 and
  // Max of 100. The methods are descriptions alone: a call to "stop" gets an answer once a test
  // registers a handler for it.
  return ObjectDescription(worldHandle, QStringLiteral("world"),
    {
      Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world"), PropertyFlags::AccessRead),
      Item::property(QStringLiteral("uuid"), ValueType::String, QStringLiteral("6c0cdb3e-7b3c-4bd8-9c1d-4a1d2b3c4d5e"), PropertyFlags::AccessRead),
      Item::property(QStringLiteral("name"), ValueType::String, QStringLiteral("My layout"))
        .attribute(AttributeName::Category, ValueType::String, QStringLiteral("category:info"))
        .attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("object:name")),
      Item::property(QStringLiteral("edit"), ValueType::Boolean, false),
      Item::property(QStringLiteral("counter"), ValueType::Integer, 12)
        .attribute(AttributeName::Min, ValueType::Integer, 0)
        .attribute(AttributeName::Max, ValueType::Integer, 100),
      Item::property(QStringLiteral("scale"), ValueType::Float, 87.0),
      Item::unitProperty(QStringLiteral("speed"), ValueType::Float, 12.5, QStringLiteral("speed_unit"), 1),
      Item::enumProperty(QStringLiteral("mode"), QStringLiteral("world_mode"), 2),
      Item::setProperty(QStringLiteral("state"), QStringLiteral("world_state"), 5, PropertyFlags::AccessRead),
      Item::objectProperty(QStringLiteral("clock"), QStringLiteral("clock"), PropertyFlags::ReadWrite | PropertyFlags::SubObject),
      Item::vectorProperty(QStringLiteral("addresses"), ValueType::Integer, {1, 2, 3}),
      Item::objectVectorProperty(QStringLiteral("trains"), {QStringLiteral("train_1"), QStringLiteral("train_2"), QStringLiteral("train_3")}),
      Item::method(QStringLiteral("stop"), ValueType::Invalid),
      Item::method(QStringLiteral("create_train"), ValueType::Object, {ValueType::String}),
      Item::event(QStringLiteral("changed"), {ValueType::Integer, ValueType::Boolean}),
    });
}

ObjectDescription train(uint32_t handle, const QString& id)
{
  // The name is the id in upper case, so "train_1" is shown as "TRAIN_1" and the two texts can be
  // told apart.
  return ObjectDescription(handle, QStringLiteral("train"),
    {
      ItemDescription::property(QStringLiteral("id"), ValueType::String, id),
      ItemDescription::property(QStringLiteral("name"), ValueType::String, id.toUpper()),
    });
}

void fill(TestWorld& testWorld, const QString& worldId)
{
  // The session reply writes the object with this handle, so it has to agree with the one root()
  // uses.
  testWorld.rootHandle = rootHandle;
  testWorld.add(root(worldId));
  testWorld.add(world());
  testWorld.add(ObjectDescription(clockHandle, QStringLiteral("clock"),
    {
      ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("clock")),
      ItemDescription::property(QStringLiteral("running"), ValueType::Boolean, true),
    }));
  // Handles count from 10 and ids from 1: i = 0 gives handle 10 with "train_1", i = 2 gives handle
  // 12 with "train_3".
  for(uint32_t i = 0; i < 3; ++i)
    testWorld.add(train(firstTrainHandle + i, QStringLiteral("train_%1").arg(i + 1)));
  // The assignment replaces tile kinds that were set before.
  testWorld.tileInfo = {
    {QStringLiteral("board_tile.rail.straight"), 1, 0x0F, {}},
    {QStringLiteral("board_tile.rail.block"), 16, 0x05, {QStringLiteral("rail"), QStringLiteral("block")}},
  };
}

}
