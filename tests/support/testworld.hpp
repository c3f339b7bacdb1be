#pragma once

#include <QHash>
#include <QMap>
#include <QUuid>
#include <cstdint>
#include <optional>

#include "objectdescription.hpp"

// The server side of a session without the socket: the objects it serves,
// which handles the client holds and how often each was sent, the tile
// kinds, and the answers to property writes and releases. A TestServer
// serves it over a socket; a demo server can serve the same world.
class TestWorld
{
public:
  struct TileInfo
  {
    QString classId;
    uint16_t id = 0;
    uint8_t rotates = 0;
    QStringList menu;
  };

  TestWorld();

  QUuid sessionUUID;
  //! Handle of the object NewSession sends as root.
  uint32_t rootHandle = 0;
  QList<TileInfo> tileInfo;

  //! Adds or replaces the object of that handle.
  ObjectDescription& add(const ObjectDescription& object);
  ObjectDescription* object(uint32_t handle);
  const ObjectDescription* object(uint32_t handle) const;
  //! Every object's handle, ascending.
  QList<uint32_t> handles() const { return m_objects.keys(); }
  //! The object whose "id" property is id, or null.
  ObjectDescription* findById(const QString& id);
  //! The object an object property (or an element of an object vector
  //! property) of handle refers to, or null.
  ObjectDescription* resolve(uint32_t handle, const QString& property, int index = -1);
  //! Handles of the elements first to last of an object vector property;
  //! none when one of them does not resolve.
  std::optional<QList<uint32_t>> resolveRange(uint32_t handle, const QString& property, uint32_t first, uint32_t last);

  //! Writes the object's block: class id and items unless the client
  //! holds the handle, then only the handle. Counts the handle as sent.
  void writeObject(Message& message, uint32_t handle);
  //! Counts an event addressed to a handle the client holds (EventFired, TileDataChanged).
  void countEvent(uint32_t handle);
  bool clientHolds(uint32_t handle) const { return m_sent.contains(handle); }
  //! Times the handle was sent since the client got it.
  uint32_t sentCount(uint32_t handle) const { return m_sent.value(handle, 0); }

  //! The client released handle having received it count times: true when
  //! that is every send, so the release may be confirmed; otherwise a block
  //! is still on its way and the client will hold the handle again.
  bool release(uint32_t handle, uint32_t count) const;
  //! The release was confirmed: the client no longer knows the handle.
  void forget(uint32_t handle) { m_sent.remove(handle); }

  //! Chooses the client whose handles the calls above count. A server with
  //! several clients selects the sender of each frame; every client knows
  //! only the handles it was sent.
  void selectClient(int client);
  int selectedClient() const { return m_client; }
  //! Forgets every handle the client was sent.
  void dropClient(int client);
  bool clientHolds(int client, uint32_t handle) const;

  //! Removes the object; clients that hold it keep their counts.
  bool remove(uint32_t handle) { return m_objects.remove(handle) > 0; }

  //! Applies a SetProperty message from the client and returns the echo;
  //! nothing for an unknown object or property.
  std::optional<Message> setProperty(const Message& request);
  std::optional<Message> setVectorProperty(const Message& request);
  std::optional<Message> setObjectPropertyById(const Message& request);
  std::optional<Message> setUnitPropertyUnit(const Message& request);

  //! PropertyChanged carrying the property's current value (and unit).
  std::optional<Message> propertyChanged(uint32_t handle, const QString& name) const;
  //! Changes a property's value in the description and returns its echo.
  std::optional<Message> change(uint32_t handle, const QString& name, const QVariant& value);

  void writeTileInfo(Message& message) const;

private:
  QMap<uint32_t, ObjectDescription> m_objects;
  //! Handle by id as added; findById checks it before it trusts it.
  QHash<QString, uint32_t> m_byId;
  //! Handles sent to the selected client, and to the others by client.
  QMap<uint32_t, uint32_t> m_sent;
  int m_client = 0;
  QMap<int, QMap<uint32_t, uint32_t>> m_otherClients;
};

//! Converts a value to the variant type of a ValueType (bool, qint64, double, QString).
QVariant convertValue(ValueType type, const QVariant& value);
