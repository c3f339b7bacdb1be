/*
 * Fills a served world with a few objects whose texts and vectors are very long, linked to each
 * other by id. One call to add spreads them over three places: descriptions go into the TestWorld,
 * the vehicle list's entries into the RequestServer and the board's tiles into the MirrorServer.
 * Handles and ids are fixed constants, so a test can address an object directly, and a world can
 * take this set once without clashes. The handles used here must be free in the world that
 * receives them.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>

#include "mirrorserver.hpp"
#include "objectdescription.hpp"
#include "requestserver.hpp"
#include "testworld.hpp"

// Objects whose sizes a server decides, far beyond what a window can show:
// a train, a board, a label tile and a block named with 16 MiB of
// characters, a decoder of 100,000 functions and an output map whose
// addresses vector has 100,000 entries. The sizes are parameters, so a test
// can run the same world small first.
namespace LargeWorld
{
using I = ItemDescription;

// The first factor is a qsizetype, so the product is computed in that type; it comes to 16,777,216
// characters.
constexpr qsizetype defaultTextLength = qsizetype{16} * 1024 * 1024;
constexpr int defaultCount = 100000;

constexpr uint32_t trainHandle = 500;
constexpr uint32_t vehicleListHandle = 501;
constexpr uint32_t vehicleHandle = 502;
constexpr uint32_t decoderHandle = 503;
constexpr uint32_t functionsHandle = 504;
constexpr uint32_t boardHandle = 505;
constexpr uint32_t labelHandle = 506;
constexpr uint32_t blockHandle = 507;
constexpr uint32_t outputMapHandle = 508;
// Function i gets this handle plus i, so the default count takes 1000000 to 1099999. The range
// starts far above the single handles so that a large count cannot run into them.
constexpr uint32_t firstFunctionHandle = 1000000;

inline const QString trainId = QStringLiteral("big_train");
inline const QString vehicleId = QStringLiteral("big_loco");
inline const QString decoderId = QStringLiteral("big_decoder");
inline const QString functionsId = QStringLiteral("big_decoder.functions");
inline const QString boardId = QStringLiteral("big_board");
inline const QString outputMapId = QStringLiteral("big_output_map");

//! Where the tiles sit on the board.
constexpr int16_t labelX = 0;
constexpr int16_t labelY = 0;
constexpr int16_t blockX = 0;
// Row 1 stays empty between the label in row 0 and the block in row 2.
constexpr int16_t blockY = 2;

//! A text of length characters, not all the same so nothing folds it.
inline QString longText(qsizetype length, char16_t first)
{
  // Every seventh character becomes the last digit of its index: with 'T' the text starts
  // "0TTTTTT7TTTTTT4". A length of 0 gives an empty text, as the loop does not run.
  QString text(length, QChar(first));
  for(qsizetype i = 0; i < length; i += 7)
    text[i] = QChar(u'0' + static_cast<char16_t>(i % 10));
  return text;
}

// Describes the items that the label and the block share; add appends what is particular to each.
// Height is fixed at 1 and rotate at 2, which must agree with what objectTile packs for the same
// tile.
inline ObjectDescription tileObject(uint32_t handle, const QString& classId, const QString& id, const QString& name, int16_t x, int16_t y, uint16_t tileId,
                                    uint8_t width)
{
  return ObjectDescription(handle, classId,
    {
      I::property(QStringLiteral("id"), ValueType::String, id, PropertyFlags::AccessRead),
      I::property(QStringLiteral("name"), ValueType::String, name),
      I::enumProperty(QStringLiteral("tile_id"), QStringLiteral("tile_id"), tileId, PropertyFlags::AccessRead),
      I::enumProperty(QStringLiteral("rotate"), QStringLiteral("tile_rotate"), 2, PropertyFlags::AccessRead),
      I::property(QStringLiteral("x"), ValueType::Integer, x, PropertyFlags::AccessRead),
      I::property(QStringLiteral("y"), ValueType::Integer, y, PropertyFlags::AccessRead),
      I::property(QStringLiteral("width"), ValueType::Integer, width, PropertyFlags::AccessRead),
      I::property(QStringLiteral("height"), ValueType::Integer, 1, PropertyFlags::AccessRead),
    });
}

//! Packs a tile with its object as the wire carries it (rotated 90 degrees).
constexpr uint32_t objectTile(uint16_t tileId, uint8_t width)
{
  // Bit 0 says that an object follows, the rotation starts at bit 1, the tile id at bit 4 and the
  // width less one at bit 16. Tile id 31 with width 5 gives 1 + 4 + 0x1F0 + 0x40000 = 0x401F5. The
  // width must be at least 1, since 0 would wrap and set all the upper bits, and the id must stay
  // below 4096 to keep out of the width's bits.
  return 1u | (uint32_t{2} << 1) | (uint32_t{tileId} << 4) | (uint32_t(width - 1) << 16);
}

//! Adds every object to the world, the vehicle list to the request server
//! and the tiles to the mirror server. The train carries the items of
//! trainItems besides its name and vehicles.
inline void add(TestWorld& world, RequestServer& requests, MirrorServer& mirror, const QList<ItemDescription>& trainItems,
                qsizetype textLength = defaultTextLength, int count = defaultCount)
{
  ObjectDescription train(trainHandle, QStringLiteral("train"),
    {
      I::property(QStringLiteral("id"), ValueType::String, trainId),
      I::property(QStringLiteral("name"), ValueType::String, longText(textLength, u'T')),
      I::objectProperty(QStringLiteral("vehicles"), trainId + QStringLiteral(".vehicles")),
    });
  // A name among the caller's items is skipped, so the long name set above stays the train's name.
  for(const auto& item : trainItems)
    if(item.name != QLatin1String("name"))
      train.add(item);
  world.add(train);

  world.add(ObjectDescription(vehicleListHandle, QStringLiteral("list.train_vehicle"),
    {
      I::property(QStringLiteral("id"), ValueType::String, trainId + QStringLiteral(".vehicles")),
      I::property(QStringLiteral("length"), ValueType::Integer, 1),
    }));
  // The list object states only its length; its entries are looked up here by the list's handle.
  // The length of 1 above has to match the number of handles.
  requests.lists[vehicleListHandle] = {vehicleHandle};
  world.add(ObjectDescription(vehicleHandle, QStringLiteral("vehicle.rail.locomotive"),
    {
      I::property(QStringLiteral("id"), ValueType::String, vehicleId),
      I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Loco")),
      I::objectProperty(QStringLiteral("decoder"), decoderId),
    }));
  world.add(ObjectDescription(decoderHandle, QStringLiteral("decoder"),
    {
      I::property(QStringLiteral("id"), ValueType::String, decoderId),
      I::property(QStringLiteral("address"), ValueType::Integer, 3),
      I::objectProperty(QStringLiteral("functions"), functionsId),
    }));

  QStringList ids;
  ids.reserve(count);
  // The ids are collected in the same order as the handles: i = 3 gives handle 1000003, id "bf3"
  // and number 3. A count of 0 leaves the decoder with an empty function vector.
  for(int i = 0; i < count; ++i)
  {
    const QString id = QStringLiteral("bf%1").arg(i);
    ids.append(id);
    world.add(ObjectDescription(firstFunctionHandle + static_cast<uint32_t>(i), QStringLiteral("decoder_function"),
      {
        I::property(QStringLiteral("id"), ValueType::String, id),
        I::property(QStringLiteral("number"), ValueType::Integer, i),
        I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Function %1").arg(i)),
        I::enumProperty(QStringLiteral("type"), QStringLiteral("decoder_function_type"), 0),
        I::enumProperty(QStringLiteral("function"), QStringLiteral("decoder_function_function"), 0),
        I::property(QStringLiteral("value"), ValueType::Boolean, false),
      }));
  }
  // The vector names the functions by id, not by handle, so these strings must equal the "id"
  // values given in the loop.
  world.add(ObjectDescription(functionsHandle, QStringLiteral("decoder_functions"),
    {
      I::property(QStringLiteral("id"), ValueType::String, functionsId),
      I::objectVectorProperty(QStringLiteral("items"), ids),
      I::method(QStringLiteral("create"), ValueType::Invalid),
      I::method(QStringLiteral("delete"), ValueType::Invalid, {ValueType::Object}),
    }));

  // The extent matches the tiles placed below: both are 5 wide from column 0, so they end in
  // column 4, and the lower one lies in row 2.
  world.add(ObjectDescription(boardHandle, QStringLiteral("board"),
    {
      I::property(QStringLiteral("id"), ValueType::String, boardId),
      I::property(QStringLiteral("name"), ValueType::String, longText(textLength, u'B')),
      I::property(QStringLiteral("left"), ValueType::Integer, 0, PropertyFlags::AccessRead),
      I::property(QStringLiteral("top"), ValueType::Integer, 0, PropertyFlags::AccessRead),
      I::property(QStringLiteral("right"), ValueType::Integer, 4, PropertyFlags::AccessRead),
      I::property(QStringLiteral("bottom"), ValueType::Integer, 2, PropertyFlags::AccessRead),
    }));
  constexpr uint16_t label = 31;
  constexpr uint16_t block = 16;
  ObjectDescription labelTile = tileObject(labelHandle, QStringLiteral("board_tile.misc.label"), QStringLiteral("big_label"), QStringLiteral("Label"), labelX, labelY, label, 5);
  labelTile.add(I::property(QStringLiteral("text"), ValueType::String, longText(textLength, u'L')));
  world.add(labelTile);
  ObjectDescription blockTile = tileObject(blockHandle, QStringLiteral("board_tile.rail.block"), QStringLiteral("big_block"), longText(textLength, u'K'), blockX, blockY, block, 5);
  blockTile.add(I::enumProperty(QStringLiteral("state"), QStringLiteral("block_state"), 1, PropertyFlags::AccessRead));
  blockTile.add(I::objectVectorProperty(QStringLiteral("trains"), {}, PropertyFlags::AccessRead));
  world.add(blockTile);
  // Position, packed data and handle repeat what the tile objects say, so a change of width or
  // place has to be made in both. The objects must be in the world, because the tile reply writes
  // them by these handles.
  mirror.tiles[boardHandle] = {{labelX, labelY, objectTile(label, 5), labelHandle}, {blockX, blockY, objectTile(block, 5), blockHandle}};

  QVariantList addresses;
  addresses.reserve(count);
  for(int i = 0; i < count; ++i)
    addresses.append(qint64{i % 2048 + 1});
  world.add(ObjectDescription(outputMapHandle, QStringLiteral("output_map.signal"),
    {
      I::property(QStringLiteral("id"), ValueType::String, outputMapId),
      I::vectorProperty(QStringLiteral("addresses"), ValueType::Integer, addresses),
      I::objectVectorProperty(QStringLiteral("items"), {}),
    }));
}

}
