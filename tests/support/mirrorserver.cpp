/*
 * Answers the client's requests for board tiles, input and output states, tables and the log
 * switch from data that tests set, and pushes the matching change events. The constructor installs
 * one handler per command on the TestServer. The handlers that send a reply pass it through
 * respond, which runs it at once or queues it while the command is held, until releaseHeld sends
 * it. Table regions, table releases and log switches are recorded instead, and a region may be
 * answered with a pushed event. The destructor removes the handlers, so the server must still
 * exist then.
 */
#include "mirrorserver.hpp"

#include "testworld.hpp"

MirrorServer::MirrorServer(TestServer& server, TestWorld& world)
  : m_server{server}
  , m_world{world}
{
  server.setHandler(Message::Command::GetTileData,
    [this](const TestServer::Frame& frame)
    {
      // The frame is captured by value because the closure may run long after the handler
      // returned. The error flag and the tiles are read only when it runs, so a test can still
      // change them while the answer is held.
      respond(frame,
        [this, frame]()
        {
          if(tileDataError)
          {
            m_server.replyError(frame, 4000010);
            return;
          }
          const auto board = frame.message()->read<uint32_t>();
          m_server.reply(frame,
            [this, board](Message& m)
            {
              // No tile count is written; an unknown board gives an empty reply. Coordinates
              // travel as unsigned 16-bit values, so -1 is sent as 65535.
              for(const Tile& tile : tiles.value(board))
              {
                m.write<uint16_t>(static_cast<uint16_t>(tile.x));
                m.write<uint16_t>(static_cast<uint16_t>(tile.y));
                m.write<uint32_t>(tile.data);
                // Bit 0 of the data announces an object block after the tile. Without the bit the
                // handle is ignored and the next tile follows directly.
                if(tile.data & 1)
                  m_world.writeObject(m, tile.objectHandle);
              }
            });
        });
    });

  server.setHandler(Message::Command::InputMonitorGetInputInfo,
    [this](const TestServer::Frame& frame)
    {
      respond(frame,
        [this, frame]()
        {
          if(snapshotError)
          {
            m_server.replyError(frame, 4000011);
            return;
          }
          // A handle without inputs yields an empty list, so the reply is a count of 0 and not an
          // error.
          const auto handle = frame.message()->read<uint32_t>();
          const auto states = inputs.value(handle);
          m_server.reply(frame,
            [&states](Message& m)
            {
              m.write<uint32_t>(static_cast<uint32_t>(states.size()));
              for(const auto& state : states)
              {
                m.write<uint32_t>(state.address);
                m.write<uint8_t>(state.used ? 1 : 0);
                m.write<uint8_t>(state.value);
              }
            });
        });
    });

  server.setHandler(Message::Command::OutputKeyboardGetOutputInfo,
    [this](const TestServer::Frame& frame)
    {
      respond(frame,
        [this, frame]()
        {
          if(snapshotError)
          {
            m_server.replyError(frame, 4000012);
            return;
          }
          const auto handle = frame.message()->read<uint32_t>();
          const auto states = outputs.value(handle);
          // The keyboard's output type decides the entry size: 6 bytes with a value, 5 without.
          // The reply carries no mark for this, so the reader has to know the type as well.
          const bool values = keyboardHasValues(handle);
          m_server.reply(frame,
            [&states, values](Message& m)
            {
              m.write<uint32_t>(static_cast<uint32_t>(states.size()));
              for(const auto& state : states)
              {
                m.write<uint32_t>(state.address);
                m.write<uint8_t>(state.used ? 1 : 0);
                if(values)
                  m.write<uint8_t>(state.value);
              }
            });
        });
    });

  server.setHandler(Message::Command::GetTableModel,
    [this](const TestServer::Frame& frame)
    {
      respond(frame,
        [this, frame]()
        {
          // The request carries the key into tables, while the reply returns the table's own
          // handle, which region requests and pushed events use from then on.
          const auto handle = frame.message()->read<uint32_t>();
          if(tableError || !tables.contains(handle))
          {
            m_server.replyError(frame, 4000013);
            return;
          }
          const Table& t = tables[handle];
          m_server.reply(frame,
            [&t](Message& m)
            {
              m.beginBlock();
              m.write<uint32_t>(t.handle);
              m.write(t.classId.toLatin1());
              m.write<int32_t>(static_cast<int32_t>(t.headers.size()));
              for(const auto& header : t.headers)
                m.write(header.toLatin1());
              m.write<int32_t>(t.rowCount);
              m.endBlock();
            });
        });
    });

  server.setHandler(Message::Command::TableModelSetRegion,
    [this](const TestServer::Frame& frame)
    {
      auto request = frame.message();
      Region region;
      region.table = request->read<uint32_t>();
      region.columnMin = request->read<uint32_t>();
      region.columnMax = request->read<uint32_t>();
      region.rowMin = request->read<uint32_t>();
      region.rowMax = request->read<uint32_t>();
      // A truncated request is dropped before it is recorded.
      if(request->failed())
        return;
      // The region is recorded as requested, before any limit is applied, so tests see what the
      // client asked for even when no answer follows.
      m_regions.append(region);

      const Table* t = table(region.table);
      // Leaving on empty headers or no rows also keeps the subtractions below from turning -1 into
      // a huge unsigned limit.
      if(!t || !t->answerRegions || t->headers.isEmpty() || t->rowCount <= 0)
        return;
      // a server sends only the cells that exist
      const uint32_t columnMax = std::min<uint32_t>(region.columnMax, static_cast<uint32_t>(t->headers.size() - 1));
      // With 3 columns and 10 rows, a request for columns 0 to 7 and rows 8 to 20 is answered for
      // columns 0 to 2 and rows 8 to 9.
      const uint32_t rowMax = std::min<uint32_t>(region.rowMax, static_cast<uint32_t>(t->rowCount - 1));
      if(region.columnMin > columnMax || region.rowMin > rowMax)
        return;
      // Texts are gathered row by row, and a cell without a value adds an empty text, so their
      // number always fits the region.
      QStringList texts;
      for(uint32_t row = region.rowMin; row <= rowMax; ++row)
        for(uint32_t column = region.columnMin; column <= columnMax; ++column)
          texts.append(t->cells.value({column, row}));
      pushRegion(region.table, region.columnMin, columnMax, region.rowMin, rowMax, texts);
    });

  server.setHandler(Message::Command::ReleaseTableModel,
    [this](const TestServer::Frame& frame)
    {
      // The release is only noted; the table stays in tables and can be opened again.
      const auto handle = frame.message()->read<uint32_t>();
      m_releasedTables.append(handle);
    });

  server.setHandler(Message::Command::ServerLog,
    [this](const TestServer::Frame& frame)
    {
      // Switching the log on sends no entries by itself; they go out through pushLog.
      auto request = frame.message();
      const auto on = request->read<uint8_t>();
      if(!request->failed())
        m_logSwitches.append(on != 0);
    });
}

MirrorServer::~MirrorServer()
{
  // The handlers capture this object, so a command given a handler in the constructor must be
  // listed here too, or the server would call into a destroyed object.
  for(auto command : {Message::Command::GetTileData, Message::Command::InputMonitorGetInputInfo, Message::Command::OutputKeyboardGetOutputInfo,
        Message::Command::GetTableModel, Message::Command::TableModelSetRegion, Message::Command::ReleaseTableModel, Message::Command::ServerLog})
    m_server.clearHandler(command);
}

bool MirrorServer::keyboardHasValues(uint32_t handle) const
{
  const auto* keyboard = m_world.object(handle);
  const auto* type = keyboard ? keyboard->item(QStringLiteral("output_type")) : nullptr;
  // A missing object or item counts as 0 and so as a keyboard without values.
  const qint64 value = type ? type->value.toLongLong() : 0;
  return value == 1 || value == 2;
}

void MirrorServer::sendObjectEvent(const Message& event, uint32_t)
{
  // counted as a receipt for each client it reaches
  m_server.broadcast(event);
}

void MirrorServer::pushTileChanged(uint32_t board, int16_t x, int16_t y, uint32_t data, uint32_t objectHandle)
{
  Message message(Message::Command::TileDataChanged, Message::Type::Event, 0);
  message.write<uint32_t>(board);
  message.write<uint16_t>(static_cast<uint16_t>(x));
  message.write<uint16_t>(static_cast<uint16_t>(y));
  message.write<uint32_t>(data);
  // The same bit as in the tile reply decides whether the object is written.
  if(data & 1)
    m_world.writeObject(message, objectHandle);
  sendObjectEvent(message, board);
}

void MirrorServer::pushEventFired(uint32_t handle, const QString& event, const QList<QPair<ValueType, QVariant>>& arguments)
{
  Message message(Message::Command::EventFired, Message::Type::Event, 0);
  message.write<uint32_t>(handle);
  message.write(event.toLatin1());
  message.write<uint32_t>(static_cast<uint32_t>(arguments.size()));
  for(const auto& [type, value] : arguments)
  {
    // object ids of events travel as UTF-8
    if(type == ValueType::Object)
      message.write(value.toString().toUtf8());
    else
      writeValue(message, type, value);
  }
  sendObjectEvent(message, handle);
}

// Searches by the table's own handle, which is not the key of tables. The pointer leads into the
// stored table, so changes made through it last; an unknown handle gives null.
MirrorServer::Table* MirrorServer::table(uint32_t tableHandle)
{
  for(auto& t : tables)
    if(t.handle == tableHandle)
      return &t;
  return nullptr;
}

void MirrorServer::pushRowCount(uint32_t tableHandle, int32_t rows)
{
  // The count is stored before the event, so later replies and region limits use it. An unknown
  // table still gets its event.
  if(Table* t = table(tableHandle))
    t->rowCount = rows;
  m_server.pushEvent(Message::Command::TableModelRowCountChanged,
    [tableHandle, rows](Message& m)
    {
      m.write<uint32_t>(tableHandle);
      m.write<int32_t>(rows);
    });
}

void MirrorServer::pushColumnHeaders(uint32_t tableHandle, const QStringList& headers)
{
  if(Table* t = table(tableHandle))
    t->headers = headers;
  m_server.pushEvent(Message::Command::TableModelColumnHeadersChanged,
    [tableHandle, &headers](Message& m)
    {
      m.write<uint32_t>(tableHandle);
      m.write<int32_t>(static_cast<int32_t>(headers.size()));
      // Headers travel as UTF-8 here but as Latin-1 in the reply that opens the table.
      for(const auto& header : headers)
        m.write(header.toUtf8());
    });
}

// No text count is sent, so the caller must pass one text per cell, row by row: columns 0 to 2 and
// rows 8 to 9 need 6. The stored cells are not changed.
void MirrorServer::pushRegion(uint32_t tableHandle, uint32_t columnMin, uint32_t columnMax, uint32_t rowMin, uint32_t rowMax, const QStringList& texts)
{
  m_server.pushEvent(Message::Command::TableModelUpdateRegion,
    [&](Message& m)
    {
      m.write<uint32_t>(tableHandle);
      m.write<uint32_t>(columnMin);
      m.write<uint32_t>(columnMax);
      m.write<uint32_t>(rowMin);
      m.write<uint32_t>(rowMax);
      for(const auto& text : texts)
        m.write(text.toUtf8());
    });
}

void MirrorServer::writeLogEntry(Message& message, const LogEntry& entry)
{
  message.write<int64_t>(entry.time);
  message.write(entry.object.toLatin1());
  message.write<uint32_t>(entry.code);
  // The count takes one byte, so an entry can carry at most 255 arguments.
  message.write<uint8_t>(static_cast<uint8_t>(entry.arguments.size()));
  for(const auto& argument : entry.arguments)
    message.write(argument.toUtf8());
}

void MirrorServer::pushLog(int32_t dropCount, const QList<LogEntry>& entries, std::optional<int32_t> addCount)
{
  m_server.pushEvent(Message::Command::ServerLog,
    [&](Message& m)
    {
      m.write<int32_t>(dropCount);
      // A given addCount replaces the real number of entries, which lets a test announce a count
      // that differs from what follows.
      m.write<int32_t>(addCount.value_or(static_cast<int32_t>(entries.size())));
      for(const auto& entry : entries)
        writeLogEntry(m, entry);
    });
}

void MirrorServer::respond(const TestServer::Frame& frame, std::function<void()> send)
{
  const auto command = static_cast<uint8_t>(frame.command);
  if(m_holding.contains(command))
    m_held[command].append(std::move(send));
  else
    send();
}

// Switching a hold off does not send what already waits; releaseHeld does that. New requests are
// then answered at once, ahead of those still queued.
void MirrorServer::hold(Message::Command command, bool on)
{
  if(on)
    m_holding.insert(static_cast<uint8_t>(command));
  else
    m_holding.remove(static_cast<uint8_t>(command));
}

int MirrorServer::heldCount(Message::Command command) const
{
  return static_cast<int>(m_held.value(static_cast<uint8_t>(command)).size());
}

void MirrorServer::releaseHeld(Message::Command command)
{
  // The queue is emptied before its answers run, in the order the requests came. A hold that is on
  // stays on, so later requests queue up again.
  const auto held = m_held.take(static_cast<uint8_t>(command));
  for(const auto& send : held)
    send();
}
