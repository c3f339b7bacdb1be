#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>

#include "mirror/attributename.hpp"
#include "mirror/propertyflags.hpp"
#include "protocol/attributetype.hpp"
#include "protocol/interfaceitemtype.hpp"
#include "protocol/message.hpp"
#include "protocol/valuetype.hpp"

// Compact descriptions of server objects and the writers that turn them into
// object blocks of the wire format. Knows nothing of sockets, so a demo
// server can describe its world with the same code.

//! One attribute of an item: a single value, or an array of values.
struct AttributeDescription
{
  AttributeName name = AttributeName::Visible;
  ValueType type = ValueType::Invalid;
  AttributeType shape = AttributeType::Single;
  //! Single: the value; Array: a QVariantList.
  QVariant value;
  //! Array only: the count written instead of the number of values.
  std::optional<int32_t> count;
};

//! One interface item. Build it with the static helpers, then chain attributes.
struct ItemDescription
{
  QString name;
  //! Item kind byte; values outside 1..5 make an unknown kind.
  uint8_t itemType = 0;
  PropertyFlags flags = PropertyFlags::ReadWrite;
  ValueType type = ValueType::Invalid;
  QString enumOrSetName;
  //! Scalar: the value (an object id as QString); vector: a QVariantList
  //! (object ids as strings).
  QVariant value;
  QString unitName;
  qint64 unitValue = 0;
  //! Method: result and argument types; Event: argument types.
  ValueType resultType = ValueType::Invalid;
  QList<ValueType> argumentTypes;
  //! Event: names of Enum and Set argument types, by position.
  QStringList argumentTypeNames;
  //! Unknown kinds: the bytes written after the kind byte.
  QByteArray rawDeclaration;
  //! Vector only: the count written instead of the number of values.
  std::optional<int32_t> count;
  QList<AttributeDescription> attributes;

  static ItemDescription property(const QString& name, ValueType type, const QVariant& value, PropertyFlags flags = PropertyFlags::ReadWrite);
  static ItemDescription enumProperty(const QString& name, const QString& enumName, qint64 value, PropertyFlags flags = PropertyFlags::ReadWrite);
  static ItemDescription setProperty(const QString& name, const QString& setName, qint64 value, PropertyFlags flags = PropertyFlags::ReadWrite);
  static ItemDescription objectProperty(const QString& name, const QString& id, PropertyFlags flags = PropertyFlags::ReadWrite);
  static ItemDescription unitProperty(const QString& name, ValueType type, const QVariant& value, const QString& unitName, qint64 unitValue, PropertyFlags flags = PropertyFlags::ReadWrite);
  static ItemDescription vectorProperty(const QString& name, ValueType type, const QVariantList& values, PropertyFlags flags = PropertyFlags::ReadWrite);
  static ItemDescription objectVectorProperty(const QString& name, const QStringList& ids, PropertyFlags flags = PropertyFlags::ReadWrite);
  static ItemDescription method(const QString& name, ValueType resultType, const QList<ValueType>& argumentTypes = {});
  static ItemDescription event(const QString& name, const QList<ValueType>& argumentTypes = {}, const QStringList& typeNames = {});
  static ItemDescription unknown(const QString& name, uint8_t itemType, const QByteArray& declaration = {});

  ItemDescription& attribute(AttributeName name, ValueType type, const QVariant& value);
  ItemDescription& arrayAttribute(AttributeName name, ValueType type, const QVariantList& values, std::optional<int32_t> count = {});

  bool isProperty() const;
  bool isVector() const { return itemType == static_cast<uint8_t>(InterfaceItemType::VectorProperty); }
};

//! One server object: its handle, class id and items.
struct ObjectDescription
{
  uint32_t handle = 0;
  QString classId;
  QList<ItemDescription> items;

  ObjectDescription() = default;
  ObjectDescription(uint32_t handle, const QString& classId, QList<ItemDescription> items = {});

  ObjectDescription& add(const ItemDescription& item);
  ItemDescription* item(const QString& name);
  const ItemDescription* item(const QString& name) const;
  //! The text of the "id" property, empty when there is none.
  QString id() const;
};

//! A value of the type: Boolean u8, Enum/Integer/Set i64, Float double,
//! String UTF-8, Object Latin-1; nothing for other types.
void writeValue(Message& message, ValueType type, const QVariant& value);
void writeAttribute(Message& message, const AttributeDescription& attribute);
//! One item block: name, kind, declaration, attributes.
void writeItem(Message& message, const ItemDescription& item);
//! An object block with class id and items, as for a handle the client does not hold.
void writeObjectBlock(Message& message, const ObjectDescription& object);
//! An object block carrying only the handle, as for a handle the client holds.
void writeHeldObjectBlock(Message& message, uint32_t handle);
