// Feeds the decoders of the specialised mirrors and models: board tile
// downloads and tile events, input and output snapshots, table-model blocks
// and table events, and server-log entries.
//
// Input: a sequence of chunks, each a u16 length followed by that many bytes.
// The low three bits of a chunk's first byte choose what the rest is, bit 3
// sets the reply's error flag:
//   0  the reply to a tile download of the board (handle 1); with bit 4 set,
//      the rest is a u16 count and one tile entry, and the reply holds that
//      many copies of it at successive locations (with bit 5 set and an
//      object in the entry, successive object handles too), so that large
//      downloads are reached from short inputs
//   1  the snapshot reply of a new input monitor
//   2  the snapshot reply of a new output keyboard; bits 4-5 of the first
//      byte give its "output_type" (3: no such property)
//   3  the reply to a table-model request
//   4  the payload of a TileDataChanged event for the board
//   5  the payload of a ServerLog event
//   6, 7  a whole frame, header included (table events, fired events, ...)
// Table models and mirrors stay alive for the whole input, so later events
// reach them. Frames go through the socket's path and are freed right after.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzharness.hpp"
#include "mirror/board.hpp"
#include "mirror/inputmonitor.hpp"
#include "mirror/outputkeyboard.hpp"
#include "mirror/serverlogtablemodel.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/connection.hpp"
#include "protocol/interfaceitemtype.hpp"
#include "protocol/message.hpp"

namespace
{
using Fuzz::frame;

//! The payload of a download of count copies of one tile entry (location,
//! tile data, object block when the data says so): each copy one column
//! further to the right, its object handle one higher when numbered.
QByteArray repeatedTiles(const uint8_t* entry, size_t size, uint16_t count, bool numbered)
{
  QByteArray payload;
  if(size < 8)
    return payload;
  // as many tiles as a large layout holds
  count = std::min<uint16_t>(count, 8192);
  payload.reserve(static_cast<qsizetype>(size * count));
  QByteArray copy(reinterpret_cast<const char*>(entry), static_cast<qsizetype>(size));
  // the location's x is its low 16 bits; an object block's handle follows its length
  uint16_t x;
  std::memcpy(&x, entry, sizeof(x));
  uint32_t handle = 0;
  numbered = numbered && size >= 16;
  if(numbered)
    std::memcpy(&handle, entry + 12, sizeof(handle));
  for(uint16_t i = 0; i < count; ++i)
  {
    const uint16_t column = static_cast<uint16_t>(x + i);
    std::memcpy(copy.data(), &column, sizeof(column));
    if(numbered)
    {
      const uint32_t numberedHandle = handle + i;
      std::memcpy(copy.data() + 12, &numberedHandle, sizeof(numberedHandle));
    }
    payload.append(copy);
  }
  return payload;
}

void writeEvent(Message& block, const char* name)
{
  block.beginBlock();
  block.write(QByteArray(name));
  block.write(InterfaceItemType::Event);
  block.write<uint8_t>(2);
  block.write(ValueType::Integer);
  block.write(ValueType::Integer);
  block.beginBlock(); // attributes
  block.endBlock();
  block.endBlock();
}

//! An object block: handle, class id, the two events of a monitor or
//! keyboard, and an "output_type" enum property unless outputType is negative.
QByteArray objectBlock(uint32_t handle, const char* classId, const char* usedEvent, const char* valueEvent, int outputType)
{
  Message block(Message::Command::GetObject, Message::Type::Response, 0);
  block.beginBlock();
  block.write<uint32_t>(handle);
  block.write(QByteArray(classId));
  block.beginBlock();
  if(usedEvent)
    writeEvent(block, usedEvent);
  if(valueEvent)
    writeEvent(block, valueEvent);
  if(outputType >= 0)
  {
    block.beginBlock();
    block.write(QByteArray("output_type"));
    block.write(InterfaceItemType::Property);
    block.write<uint16_t>(0x0001);
    block.write(ValueType::Enum);
    block.write(QByteArray("output_type"));
    block.write<int64_t>(outputType);
    block.beginBlock();
    block.endBlock();
    block.endBlock();
  }
  block.endBlock();
  block.endBlock();
  return block.toByteArray().mid(Message::headerSize);
}

//! The next handle no mirror holds: objects read from tile downloads and
//! frames may have taken any handle.
uint32_t unusedHandle(const Connection& connection, uint32_t& next)
{
  while(connection.liveObject(next) || connection.isParked(next))
    ++next;
  return next++;
}

//! Decodes the block as the reply to an object request.
ObjectPtr fetch(Connection& connection, const QByteArray& block)
{
  ObjectPtr result;
  const int id = connection.getObject(QStringLiteral("fuzz"), [&result](const ObjectPtr& object, std::optional<const Error>) { result = object; });
  Fuzz::deliver(connection, frame(Message::Command::GetObject, Message::Type::Response, static_cast<uint16_t>(id), false, block.constData(), static_cast<size_t>(block.size())));
  return result;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  (void)Fuzz::application("mirror_fuzzer");
  auto connection = std::make_shared<Connection>();
  auto board = std::dynamic_pointer_cast<Board>(fetch(*connection, objectBlock(1, "board", nullptr, nullptr, -1)));
  if(!board)
    __builtin_trap();
  std::vector<ObjectPtr> mirrors;
  std::vector<std::shared_ptr<TableModel>> tables;
  auto log = std::make_unique<ServerLogTableModel>(connection);
  uint32_t nextHandle = 100;

  Fuzz::Chunks chunks(data, size);
  const uint8_t* bytes = nullptr;
  size_t chunk = 0;
  while(chunks.next(bytes, chunk))
  {
    const uint8_t selector = bytes[0];
    const bool error = (selector & 0x08) != 0;
    const uint8_t* payload = bytes + 1;
    size_t payloadSize = chunk - 1;
    QByteArray expanded;
    int requestId = -1;
    Message::Command command = Message::Command::Invalid;
    switch(selector & 0x07)
    {
      case 0:
        if((selector & 0x10) && payloadSize >= 2)
        {
          uint16_t count;
          std::memcpy(&count, payload, sizeof(count));
          expanded = repeatedTiles(payload + 2, payloadSize - 2, count, (selector & 0x20) != 0);
          payload = reinterpret_cast<const uint8_t*>(expanded.constData());
          payloadSize = static_cast<size_t>(expanded.size());
        }
        board->getTileData();
        requestId = board->tileDataRequestId();
        command = Message::Command::GetTileData;
        break;
      case 1:
      {
        auto monitor = std::dynamic_pointer_cast<InputMonitor>(
          fetch(*connection, objectBlock(unusedHandle(*connection, nextHandle), "input_monitor", "input_used_changed", "input_value_changed", -1)));
        if(!monitor)
          __builtin_trap();
        requestId = monitor->requestId();
        command = Message::Command::InputMonitorGetInputInfo;
        mirrors.push_back(monitor);
        break;
      }
      case 2:
      {
        const int outputType = (selector >> 4) & 0x03;
        auto keyboard = std::dynamic_pointer_cast<OutputKeyboard>(
          fetch(*connection, objectBlock(unusedHandle(*connection, nextHandle), "output_keyboard.fuzz", "output_used_changed", "output_value_changed", outputType == 3 ? -1 : outputType)));
        if(!keyboard)
          __builtin_trap();
        requestId = keyboard->requestId();
        command = Message::Command::OutputKeyboardGetOutputInfo;
        mirrors.push_back(keyboard);
        break;
      }
      case 3:
        requestId = connection->getTableModel(board,
          [&tables](const std::shared_ptr<TableModel>& model, std::optional<const Error>)
          {
            if(model)
            {
              model->setRegionAll(true);
              tables.push_back(model);
            }
          });
        command = Message::Command::GetTableModel;
        break;
      case 4:
      {
        QByteArray event(reinterpret_cast<const char*>(payload), static_cast<qsizetype>(payloadSize));
        const uint32_t handle = board->handle();
        event.prepend(reinterpret_cast<const char*>(&handle), sizeof(handle));
        Fuzz::deliver(*connection, frame(Message::Command::TileDataChanged, Message::Type::Event, 0, false, event.constData(), static_cast<size_t>(event.size())));
        continue;
      }
      case 5:
        Fuzz::deliver(*connection, frame(Message::Command::ServerLog, Message::Type::Event, 0, false, payload, payloadSize));
        continue;
      default:
        Fuzz::deliver(*connection, payload, payloadSize);
        continue;
    }
    Fuzz::deliver(*connection, frame(command, Message::Type::Response, static_cast<uint16_t>(requestId), error, payload, payloadSize));
    connection->cancelRequest(requestId);
  }

  // the log model and the table models go before the session ends
  log.reset();
  tables.clear();
  mirrors.clear();
  board.reset();
  connection->socketDisconnected();
  return 0;
}
