/*
 * Builds descriptions of server objects in memory and turns them into nested message blocks. The
 * static helpers fill only the fields their item kind uses, and the writers pick the fields to
 * send by the item's kind byte and value type. writeObjectBlock calls writeItem for each item,
 * which in turn uses writeValue and writeAttribute, so bytes follow the order of the calls. The
 * functions keep no state of their own: everything lives in the descriptions and in the message
 * passed in, and each beginBlock needs its endBlock on the same path.
 */
#include "objectdescription.hpp"

namespace
{
// Item kinds are kept as a plain byte rather than the enum, so that a description can also carry a
// kind the enum lacks.
uint8_t kind(InterfaceItemType type)
{
  return static_cast<uint8_t>(type);
}

// True for the types whose declaration is followed by a type name. Properties, vectors and event
// arguments all ask here, so their layouts stay in step.
bool hasTypeName(ValueType type)
{
  return type == ValueType::Enum || type == ValueType::Set;
}
}

ItemDescription ItemDescription::property(const QString& name, ValueType type, const QVariant& value, PropertyFlags flags)
{
  ItemDescription item;
  item.name = name;
  item.itemType = kind(InterfaceItemType::Property);
  item.flags = flags;
  item.type = type;
  item.value = value;
  return item;
}

ItemDescription ItemDescription::enumProperty(const QString& name, const QString& enumName, qint64 value, PropertyFlags flags)
{
  ItemDescription item = property(name, ValueType::Enum, value, flags);
  item.enumOrSetName = enumName;
  return item;
}

ItemDescription ItemDescription::setProperty(const QString& name, const QString& setName, qint64 value, PropertyFlags flags)
{
  ItemDescription item = property(name, ValueType::Set, value, flags);
  item.enumOrSetName = setName;
  return item;
}

ItemDescription ItemDescription::objectProperty(const QString& name, const QString& id, PropertyFlags flags)
{
  return property(name, ValueType::Object, id, flags);
}

// Starts as a plain property and then changes the kind; without that change writeItem would leave
// out the unit name and value.
ItemDescription ItemDescription::unitProperty(const QString& name, ValueType type, const QVariant& value, const QString& unitName, qint64 unitValue, PropertyFlags flags)
{
  ItemDescription item = property(name, type, value, flags);
  item.itemType = kind(InterfaceItemType::UnitProperty);
  item.unitName = unitName;
  item.unitValue = unitValue;
  return item;
}

ItemDescription ItemDescription::vectorProperty(const QString& name, ValueType type, const QVariantList& values, PropertyFlags flags)
{
  ItemDescription item = property(name, type, values, flags);
  item.itemType = kind(InterfaceItemType::VectorProperty);
  return item;
}

ItemDescription ItemDescription::objectVectorProperty(const QString& name, const QStringList& ids, PropertyFlags flags)
{
  QVariantList values;
  for(const auto& id : ids)
    values.append(id);
  return vectorProperty(name, ValueType::Object, values, flags);
}

ItemDescription ItemDescription::method(const QString& name, ValueType resultType, const QList<ValueType>& argumentTypes)
{
  ItemDescription item;
  item.name = name;
  item.itemType = kind(InterfaceItemType::Method);
  item.resultType = resultType;
  item.argumentTypes = argumentTypes;
  return item;
}

// Names are matched to arguments by index, not by counting Enum and Set arguments: for {Integer,
// Enum} the enum's name belongs at index 1, with a filler at index 0.
ItemDescription ItemDescription::event(const QString& name, const QList<ValueType>& argumentTypes, const QStringList& typeNames)
{
  ItemDescription item;
  item.name = name;
  item.itemType = kind(InterfaceItemType::Event);
  item.argumentTypes = argumentTypes;
  item.argumentTypeNames = typeNames;
  return item;
}

// The declaration bytes are written only if itemType matches no known kind; with a known one,
// writeItem takes that kind's branch and ignores them.
ItemDescription ItemDescription::unknown(const QString& name, uint8_t itemType, const QByteArray& declaration)
{
  ItemDescription item;
  item.name = name;
  item.itemType = itemType;
  item.rawDeclaration = declaration;
  return item;
}

// Returns the item itself for chaining. When the chain starts at a temporary from a static helper,
// copy the result within the same expression, as the reference dies with the temporary.
ItemDescription& ItemDescription::attribute(AttributeName name, ValueType type, const QVariant& value)
{
  attributes.append({name, type, AttributeType::Single, value, std::nullopt});
  return *this;
}

ItemDescription& ItemDescription::arrayAttribute(AttributeName name, ValueType type, const QVariantList& values, std::optional<int32_t> count)
{
  attributes.append({name, type, AttributeType::Array, values, count});
  return *this;
}

// Covers scalar kinds only; a vector property answers false here and is recognised by isVector().
bool ItemDescription::isProperty() const
{
  return itemType == kind(InterfaceItemType::Property) || itemType == kind(InterfaceItemType::UnitProperty);
}

ObjectDescription::ObjectDescription(uint32_t handle_, const QString& classId_, QList<ItemDescription> items_)
  : handle{handle_}
  , classId{classId_}
  , items{std::move(items_)}
{
}

// Stores a copy, so later changes to the argument have no effect here. Appending can move the
// list's storage, which invalidates pointers obtained from item() before.
ObjectDescription& ObjectDescription::add(const ItemDescription& item)
{
  items.append(item);
  return *this;
}

ItemDescription* ObjectDescription::item(const QString& name)
{
  // With duplicate names the first item wins. The pointer refers to the stored item, so a change
  // through it shows up in the next block written.
  for(auto& item : items)
    if(item.name == name)
      return &item;
  return nullptr;
}

const ItemDescription* ObjectDescription::item(const QString& name) const
{
  for(const auto& item : items)
    if(item.name == name)
      return &item;
  return nullptr;
}

QString ObjectDescription::id() const
{
  const auto* idItem = item(QStringLiteral("id"));
  // An item called "id" of another kind, such as a method, counts as no id.
  return idItem && idItem->isProperty() ? idItem->value.toString() : QString();
}

void writeValue(Message& message, ValueType type, const QVariant& value)
{
  switch(type)
  {
    case ValueType::Boolean:
      message.write<uint8_t>(value.toBool() ? 1 : 0);
      break;
    case ValueType::Enum:
    case ValueType::Integer:
    case ValueType::Set:
      message.write<int64_t>(value.toLongLong());
      break;
    case ValueType::Float:
      message.write<double>(value.toDouble());
      break;
    case ValueType::String:
      message.write(value.toString().toUtf8());
      break;
    case ValueType::Object:
      message.write(value.toString().toLatin1());
      break;
    // Nothing is written, not even a placeholder, so an item of such a type ends its value part
    // right after the type.
    default:
      break;
  }
}

void writeAttribute(Message& message, const AttributeDescription& attribute)
{
  message.beginBlock();
  message.write<uint16_t>(static_cast<uint16_t>(attribute.name));
  message.write(attribute.type);
  message.write(attribute.shape);
  if(attribute.shape == AttributeType::Single)
    writeValue(message, attribute.type, attribute.value);
  else if(attribute.shape == AttributeType::Array)
  {
    const QVariantList values = attribute.value.toList();
    // A given count replaces only the number, not the values: three values with a count of 5 send
    // 5 followed by three values.
    message.write<int32_t>(attribute.count.value_or(static_cast<int32_t>(values.size())));
    for(const auto& value : values)
      writeValue(message, attribute.type, value);
  }
  message.endBlock();
}

void writeItem(Message& message, const ItemDescription& item)
{
  message.beginBlock();
  message.write(item.name.toLatin1());
  message.write<uint8_t>(item.itemType);
  switch(static_cast<InterfaceItemType>(item.itemType))
  {
    case InterfaceItemType::Property:
    case InterfaceItemType::UnitProperty:
      message.write<uint16_t>(static_cast<uint16_t>(item.flags));
      message.write(item.type);
      if(hasTypeName(item.type))
        message.write(item.enumOrSetName.toLatin1());
      writeValue(message, item.type, item.value);
      // The unit follows the value, so a plain property is laid out as the front part of a unit
      // property.
      if(item.itemType == kind(InterfaceItemType::UnitProperty))
      {
        message.write(item.unitName.toLatin1());
        message.write<int64_t>(item.unitValue);
      }
      break;

    case InterfaceItemType::VectorProperty:
    {
      const QVariantList values = item.value.toList();
      message.write<uint16_t>(static_cast<uint16_t>(item.flags));
      message.write(item.type);
      if(hasTypeName(item.type))
        message.write(item.enumOrSetName.toLatin1());
      message.write<int32_t>(item.count.value_or(static_cast<int32_t>(values.size())));
      for(const auto& value : values)
        writeValue(message, item.type, value);
      break;
    }
    case InterfaceItemType::Method:
      message.write(item.resultType);
      // The argument count travels as one byte, so it can express at most 255 arguments.
      message.write<uint8_t>(static_cast<uint8_t>(item.argumentTypes.size()));
      for(auto type : item.argumentTypes)
        message.write(type);
      break;

    case InterfaceItemType::Event:
      message.write<uint8_t>(static_cast<uint8_t>(item.argumentTypes.size()));
      for(qsizetype i = 0; i < item.argumentTypes.size(); ++i)
      {
        message.write(item.argumentTypes[i]);
        // value(i) yields an empty string when the name list is too short, so an Enum or Set
        // argument still gets its name field.
        if(hasTypeName(item.argumentTypes[i]))
          message.write(item.argumentTypeNames.value(i).toLatin1());
      }
      break;

    default:
      message.writeRaw(item.rawDeclaration.constData(), static_cast<size_t>(item.rawDeclaration.size()));
      break;
  }
  // The attribute block is written for every kind, even when it is empty, as it closes the item's
  // layout.
  message.beginBlock();
  for(const auto& attribute : item.attributes)
    writeAttribute(message, attribute);
  message.endBlock();
  message.endBlock();
}

void writeObjectBlock(Message& message, const ObjectDescription& object)
{
  message.beginBlock();
  message.write<uint32_t>(object.handle);
  message.write(object.classId.toLatin1());
  // Items sit in a block of their own inside the object's block; an object without items still
  // sends that block, empty.
  message.beginBlock();
  for(const auto& item : object.items)
    writeItem(message, item);
  message.endBlock();
  message.endBlock();
}

void writeHeldObjectBlock(Message& message, uint32_t handle)
{
  message.beginBlock();
  message.write<uint32_t>(handle);
  message.endBlock();
}
