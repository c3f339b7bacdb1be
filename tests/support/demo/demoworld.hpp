#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>

#include "testworld.hpp"
#include "requestserver.hpp"
#include "testserver.hpp"

// The world of the demo server: a root object naming the world; the world
// with its name, uuid, state bits, mode properties, clock and lists; and the
// objects in the lists. It describes the objects into the served TestWorld
// and gives them their behaviour through the TestServer and RequestServer
// handlers, so the demo server and the tests run on one server.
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

  //! Fills the world and installs the behaviour; server must serve world.
  DemoWorld(TestServer& server, TestWorld& world, RequestServer& requests, QObject* parent = nullptr);

  //! Wall-clock milliseconds per model minute; 0 stops the model clock
  //! (the tests drive it through tickClock()).
  void setClockInterval(int ms);
  //! Advances the model clock by one minute unless it is frozen.
  void tickClock();

  int64_t state() const;
  //! The handle of the object with that id, 0 when there is none.
  uint32_t handleOf(const QString& id) const;
  //! The ids of a list's entries, in order.
  QStringList listEntries(const QString& listId) const;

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
  };

  uint32_t newHandle() { return m_requests.nextHandle++; }
  void addRoot();
  void addWorld();
  void addClock();
  List& addList(const QString& property, const QString& classId, const QString& entryClassId, const QString& entryPrefix, const QStringList& entryClasses = {});
  //! Adds an object to a list and returns its handle.
  uint32_t addEntry(List& list, const QString& classId, const QString& id, QList<ItemDescription> items);
  uint32_t createEntry(List& list, const QString& classId);
  bool deleteEntry(List& list, const QString& id);
  void addTrains();
  void addLuaScripts();

  void setStateBits(int64_t bits, bool on);
  //! Puts the mode properties (edit, mute, ...) into the state bits.
  void syncState();
  void setProperty(uint32_t handle, const QString& name, const QVariant& value);

  TestServer& m_server;
  TestWorld& m_world;
  RequestServer& m_requests;
  QMap<QString, List> m_lists;
  QMap<QString, int> m_created;
  QTimer m_clock;
};
