#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>

#include "testworld.hpp"
#include "mirrorserver.hpp"
#include "requestserver.hpp"
#include "testserver.hpp"

// The world of the demo server: a root object naming the world; the world
// with its name, uuid, state bits, mode properties, clock, statuses and
// lists; a board with track, turnouts, signals, sensors and a block holding
// a train; trains with vehicles, a decoder and its functions; an interface
// with an input monitor and an output keyboard; a Lua script and the server
// log. A new world is empty and of its own; the layout waits aside until it
// is loaded again. It describes the objects into the served TestWorld and
// gives them their behaviour through the handlers of the TestServer,
// RequestServer and MirrorServer, so the demo server and the tests run on
// one server.
class DemoWorld : public QObject
{
  Q_OBJECT

public:
  //! The bits of the world's "state".
  enum StateBit : int64_t
  {
    Edit = 1,
    Online = 2,
    PowerOn = 4,
    Run = 8,
    Mute = 16,
    NoSmoke = 32,
    Simulation = 64,
    Automatic = 128,
  };

  static constexpr uint32_t rootHandle = 1;
  static constexpr uint32_t worldHandle = 2;
  static constexpr uint32_t clockHandle = 3;
  static constexpr const char* worldName = "Morvikelund demo layout";
  //! Entries the server log keeps; older ones are dropped.
  static constexpr int logLimit = 200;

  //! Fills the world and installs the behaviour; server must serve world.
  DemoWorld(TestServer& server, TestWorld& world, RequestServer& requests, MirrorServer& mirror, QObject* parent = nullptr);

  //! Wall-clock milliseconds per model minute; 0 stops the model clock
  //! (the tests drive it through tickClock()).
  void setClockInterval(int ms);
  //! Advances the model clock by one minute unless it is frozen.
  void tickClock();
  //! Milliseconds between two speed steps of a train running up to its
  //! throttle's speed; 0 makes trains take their new speed at once.
  void setMotionInterval(int ms) { m_motionInterval = ms; }
  //! Milliseconds an interface stays initializing on the way online.
  void setInterfaceStartup(int ms) { m_interfaceStartup = ms; }

  int64_t state() const;
  //! The handle of the object with that id, 0 when there is none.
  uint32_t handleOf(const QString& id) const;
  //! The ids of a list's entries, in order.
  QStringList listEntries(const QString& listId) const;
  //! Appends to the server log and sends the entry to every client that
  //! follows the log. The client shows an entry by the translation of its
  //! code, filling in the arguments.
  void log(uint32_t code, const QString& objectId, const QStringList& arguments = {});
  const QList<MirrorServer::LogEntry>& logEntries() const { return m_log; }

private:
  struct List
  {
    uint32_t handle = 0;
    QString id;
    QString classId;
    //! Class of a new entry when "create" takes no class id.
    QString entryClassId;
    //! Prefix of the ids of new entries.
    QString entryPrefix;
    QStringList entryClasses;
    QList<uint32_t> entries;
    //! Table columns: header key and the property shown (or "class_id").
    QList<QPair<QString, QString>> columns;
  };

  struct DecoderFunction
  {
    QString name;
    int function = 0; // DecoderFunctionFunction
    int type = 0;     // DecoderFunctionType
  };

  struct Throttle
  {
    uint32_t handle = 0;
    int client = 0;
    QString name;
    QString train;
  };

  uint32_t newHandle() { return m_requests.nextHandle++; }
  void setValue(uint32_t handle, const QString& name, const QVariant& value);
  QVariant value(uint32_t handle, const QString& name) const;

  //! What belongs to one world: stashed while another world is served.
  struct WorldContent
  {
    uint32_t worldHandle = 0;
    QList<ObjectDescription> objects;
    QMap<QString, List> lists;
    QMap<QString, int> created;
  };

  // world, lists, clock, statuses, log (demoworld.cpp)
  void addRoot();
  //! Serves the demo layout (layout) or a new empty world under the world's
  //! id and makes the root point at it.
  void serveWorld(bool layout);
  //! Takes the served world's objects, lists and id counters out of the
  //! server; its throttles end, their trains stopped.
  WorldContent takeWorld();
  void restoreWorld(WorldContent content);
  void addWorld();
  //! A world as a new one starts: named by its wizard, with empty lists.
  void addNewWorld();
  //! The world object's common items: id, uuid, name, state and mode properties.
  ObjectDescription worldObject(uint32_t handle, const QString& uuid, const QString& name) const;
  //! online, offline, power, run, stop and save of the world of that handle.
  void addWorldMethods(uint32_t handle);
  //! The lists of the served world, from interfaces to Lua scripts.
  void addWorldLists();
  void addClock();
  void addWorldList();
  void addStatuses();
  //! A list object with its table; its entries come with addEntry.
  List& makeList(const QString& id, const QString& classId, QList<ItemDescription> items = {});
  //! A list of the world, under the world's property of that name, with
  //! "create" and "delete".
  List& addList(const QString& property, const QString& classId, const QString& entryClassId, const QString& entryPrefix, const QStringList& entryClasses = {});
  List& list(const QString& property) { return m_lists[QStringLiteral("world.") + property]; }
  //! Adds an object to a list and returns its handle.
  uint32_t addEntry(List& list, const QString& classId, const QString& id, QList<ItemDescription> items);
  uint32_t createEntry(List& list, const QString& classId);
  bool deleteEntry(List& list, const QString& id);
  QString newId(const QString& prefix);
  //! Brings each list's table in line with its entries and sends what changed.
  void updateTables();
  //! Sends a table event to every client that has the table open.
  void sendTableEvent(uint32_t table, const Message& event);
  void setStateBits(int64_t bits, bool on);
  //! Puts the mode properties (edit, mute, ...) into the state bits.
  void syncState();
  void stateChanged(int64_t before);
  void sendLog(int client, int32_t dropCount, const QList<MirrorServer::LogEntry>& entries);
  void addLuaScripts();
  //! A script with its state, start and stop, as the script editor needs them.
  uint32_t addScript(List& scripts, const QString& id, const QString& name, const QString& code);

  // tools of the list windows and the server settings (demolists.cpp)
  void addListTools();
  //! Start all, stop all and clear persistent variables on the script list.
  void addScriptListTools();
  void addZones();
  void addServerSettings();

  // a second interface and keyboard, interface states (demointerfaces.cpp)
  void addMoreHardware();
  void addCanInterface();
  //! Interfaces start up on the way online, and one of them fails.
  void setInterfacesOnline(bool online);
  void setInterfaceState(const QString& id, qint64 state);

  // the board (demoboard.cpp)
  void addBoard();
  //! A board that the board window edits, empty.
  uint32_t addEditableBoard(List& boards, const QString& id, const QString& name);
  uint32_t addTile(uint32_t board, int16_t x, int16_t y, uint16_t tileId, uint8_t rotate, uint8_t width = 1, uint8_t height = 1, uint32_t object = 0);
  uint32_t tileObject(uint16_t tileId, const QString& classId);
  //! Sorts a tile object's items into the categories of its editor's tabs
  //! and gives a turnout (positions not empty) its output map (demotiles.cpp).
  void groupTileItems(ObjectDescription& object, const QVariantList& positions);
  //! The tile of the board whose area covers the cell, or null.
  MirrorServer::Tile* tileAt(uint32_t board, int16_t x, int16_t y, int skip = -1);
  bool areaFree(uint32_t board, int16_t x, int16_t y, int width, int height, int skip = -1);
  //! Keeps "left", "top", "right" and "bottom" of the board to its used cells.
  void updateBoardExtent(uint32_t board);
  //! A second board with every tile kind in its states.
  void addShowcaseBoard(List& boards);
  //! Sensors can be triggered by hand while the world simulates.
  void simulationChanged(bool on);
  //! Sends a tile change to every client that holds the board, each with
  //! the tile object's block as that client needs it.
  void pushTile(uint32_t board, int16_t x, int16_t y, uint32_t data, uint32_t object);
  void addTrainToBlock(uint32_t block, const QString& train, int direction);

  // trains and throttles (demotrains.cpp)
  void addTrains();
  uint32_t addTrain(const QString& name, const QStringList& vehicles);
  uint32_t addDecoder(const QString& name, qint64 address, const QList<DecoderFunction>& functions);
  //! A rail vehicle of the list, with a decoder when it is a locomotive.
  uint32_t addVehicle(const QString& classId, const QString& id, const QString& name, uint32_t decoder);
  //! A vehicle created from the list; a locomotive gets a decoder of its own.
  uint32_t addNewVehicle(const QString& classId, const QString& id, const QString& name);
  //! Stops the trains whose emergency stop was switched on.
  void checkEmergencyStops();
  uint32_t createThrottle();
  void releaseThrottle(Throttle& throttle, bool stop);
  void setTrainSpeed(const QString& train, double speed, bool immediate);
  void moveTrains();
  void dropGoneThrottles();

  // the server's diagnostic report and the LNCV programmer (demotools.cpp)
  void addDiagnosticReport();
  void addLNCVProgramming();

  // the interface and its monitors (demohardware.cpp)
  void addInterface();
  //! The settings of a new interface of the class, as the add-interface
  //! wizard writes them; sub-objects are added to the world.
  QList<ItemDescription> interfaceItems(const QString& classId, const QString& id);
  void setInput(uint32_t address, uint8_t value);

  TestServer& m_server;
  TestWorld& m_world;
  RequestServer& m_requests;
  MirrorServer& m_mirror;
  QMap<QString, List> m_lists;
  //! The demo layout while another world is served.
  std::optional<WorldContent> m_layout;
  QMap<QString, int> m_created;
  //! The world served now: the layout's, or a new one's.
  uint32_t m_worldHandle = worldHandle;
  //! Objects of the server itself, kept whichever world is served.
  QSet<uint32_t> m_serverObjects;
  QTimer m_clock;
  QTimer m_motion;
  int m_motionInterval = 100;
  //! Milliseconds an interface takes to start.
  int m_interfaceStartup = 1500;

  uint32_t m_boardHandle = 0;
  uint32_t m_inputMonitorHandle = 0;
  uint32_t m_outputKeyboardHandle = 0;
  uint32_t m_singleOutputKeyboardHandle = 0;
  uint32_t m_luaStatusHandle = 0;
  uint32_t m_simulationStatusHandle = 0;
  //! Sensor tile objects by the input address that drives them.
  QMap<uint32_t, uint32_t> m_inputSensors;
  QMap<uint32_t, Throttle> m_throttles;

  //! The simulated LocoNet modules of the LNCV programmer.
  std::shared_ptr<struct DemoLNCVModules> m_lncvModules;

  QList<MirrorServer::LogEntry> m_log;
  QSet<int> m_logClients;
  //! The clients that opened each table, by its handle.
  QMap<uint32_t, QSet<int>> m_tableClients;
};
