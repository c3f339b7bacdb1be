#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "sampleworld.hpp"
#include "testserver.hpp"
#include "testsession.hpp"

class TestWorld;

// The server side of boards, input monitors, output keyboards, tables and
// the server log for a served world: tile downloads and tile changes, input
// and output snapshots, fired events, table models that answer region
// requests with their cells, and log forwarding with log events. Replies of
// a command can be held back, so a test can destroy the asker first.
class MirrorServer
{
public:
  //! One tile of a board: origin cell, packed tile data and, with bit 0 of
  //! the data set, the handle of its tile object.
  struct Tile
  {
    int16_t x = 0;
    int16_t y = 0;
    uint32_t data = 0;
    uint32_t objectHandle = 0;
  };

  //! One input or output address of a snapshot.
  struct IoState
  {
    uint32_t address = 0;
    bool used = false;
    uint8_t value = 0;
  };

  //! One server table, found by the handle of the list object it belongs to.
  struct Table
  {
    uint32_t handle = 0;
    QString classId;
    QStringList headers;
    int32_t rowCount = 0;
    //! Cell texts by (column, row); cells not given are sent empty.
    QMap<QPair<uint32_t, uint32_t>, QString> cells;
    //! Answer every region request with the cells of the region inside the table.
    bool answerRegions = true;
  };

  //! One region request as received.
  struct Region
  {
    uint32_t table = 0;
    uint32_t columnMin = 0;
    uint32_t columnMax = 0;
    uint32_t rowMin = 0;
    uint32_t rowMax = 0;
    bool operator==(const Region&) const = default;
  };

  struct LogEntry
  {
    int64_t time = 0;
    QString object;
    uint32_t code = 0;
    QStringList arguments;
  };

  //! Installs its handlers on the server, which serves world already.
  MirrorServer(TestServer& server, TestWorld& world);
  //! Removes them: a frame that arrives while the session ends finds none.
  ~MirrorServer();
  MirrorServer(const MirrorServer&) = delete;
  MirrorServer& operator=(const MirrorServer&) = delete;

  // boards
  //! Tiles of each board, by the board's handle.
  QMap<uint32_t, QList<Tile>> tiles;
  //! Answer GetTileData with an error body instead.
  bool tileDataError = false;
  //! A TileDataChanged event, with the tile object's block when bit 0 is set.
  void pushTileChanged(uint32_t board, int16_t x, int16_t y, uint32_t data, uint32_t objectHandle = 0);

  // input monitors and output keyboards, by the monitor's or keyboard's handle
  QMap<uint32_t, QList<IoState>> inputs;
  //! Written with a value byte when the keyboard's "output_type" is 1 or 2.
  QMap<uint32_t, QList<IoState>> outputs;
  //! Answer the snapshots with an error body instead.
  bool snapshotError = false;
  //! An EventFired event: the object's event with (type, value) arguments.
  void pushEventFired(uint32_t handle, const QString& event, const QList<QPair<ValueType, QVariant>>& arguments);

  // tables
  //! Tables by the handle of their list object.
  QMap<uint32_t, Table> tables;
  bool tableError = false;
  //! The table with that table-model handle, or null.
  Table* table(uint32_t tableHandle);
  const QList<Region>& regions() const { return m_regions; }
  //! Table-model handles released by the client, in order.
  const QList<uint32_t>& releasedTables() const { return m_releasedTables; }
  void clearRegions() { m_regions.clear(); }
  void pushRowCount(uint32_t tableHandle, int32_t rows);
  void pushColumnHeaders(uint32_t tableHandle, const QStringList& headers);
  //! The cell texts of the region, row by row.
  void pushRegion(uint32_t tableHandle, uint32_t columnMin, uint32_t columnMax, uint32_t rowMin, uint32_t rowMax, const QStringList& texts);

  // server log
  //! Every forwarding switch received: true on, false off.
  const QList<bool>& logSwitches() const { return m_logSwitches; }
  bool forwarding() const { return !m_logSwitches.isEmpty() && m_logSwitches.last(); }
  //! A ServerLog event; addCount overrides the number of entries written.
  void pushLog(int32_t dropCount, const QList<LogEntry>& entries, std::optional<int32_t> addCount = {});

  //! Withholds this server's replies to a command until releaseHeld().
  void hold(Message::Command command, bool on = true);
  int heldCount(Message::Command command) const;
  void releaseHeld(Message::Command command);

  //! Writes one log entry as the ServerLog event carries it.
  static void writeLogEntry(Message& message, const LogEntry& entry);

private:
  void respond(const TestServer::Frame& frame, std::function<void()> send);
  //! Sends an event about a handle, counting it as a receipt where it is one.
  void sendObjectEvent(const Message& event, uint32_t handle);
  bool keyboardHasValues(uint32_t handle) const;

  TestServer& m_server;
  TestWorld& m_world;
  QList<Region> m_regions;
  QList<uint32_t> m_releasedTables;
  QList<bool> m_logSwitches;
  QHash<uint8_t, QList<std::function<void()>>> m_held;
  QSet<uint8_t> m_holding;
};


// A session on the sample world with the mirror server's handlers installed.
class MirrorSession : public TestSession
{
public:
  MirrorServer mirror{server, world};

  MirrorSession()
  {
    SampleWorld::fill(world);
  }

  ~MirrorSession()
  {
    // ended here, while the mirror server's handlers can still run
    endSession(connection, server);
  }

  //! Fetches an object by id as its mirror class; empty on error, timeout or another class.
  template<class T>
  std::shared_ptr<T> fetch(const QString& id)
  {
    return std::dynamic_pointer_cast<T>(getObject(id));
  }

  //! Returns once every frame the server sent before has been dispatched.
  bool roundTrip() { return TestSession::roundTrip(*connection); }
};
