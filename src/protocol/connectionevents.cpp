// Dispatch of received frames: replies to their requests, events to the mirror.
#include "protocol/connection.hpp"

#include "foundation/locale.hpp"
#include "mirror/interfaceitems.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "mirror/serverlogtablemodel.hpp"
#include "mirror/tablemodel.hpp"
#include "mirror/unitproperty.hpp"
#include "mirror/vectorproperty.hpp"
#include "protocol/attributetype.hpp"
#include "protocol/framereader.hpp"
#include "protocol/message.hpp"
#include "protocol/wirevalues.hpp"

using namespace WireValues;

namespace
{
//! The frame as a message read up to the value of a property change, for
//! the value decoders of lists and references.
Message messageAtValue(const FrameReader& frame)
{
  Message message = Message::view(frame.frame(), frame.size());
  message.read<uint32_t>();
  message.read<QByteArrayView>();
  message.read<ValueType>();
  return message;
}
}

// The echo path's functions (these two and the look-up of a name) are
// marked hot, so the linker puts them side by side: the socket's work
// between two frames evicts the code of the frame slot, which then comes
// back from a few neighbouring lines and pages of the library. Marking the
// property's stores and emissions too made the dispatch slower.
[[gnu::hot]] void Connection::processFrame(const QByteArray& frame)
{
  // Events are read where they lie in the frame, property changes without a
  // Message; a reply is copied into a message of its own, which its callback
  // may keep. Frames shorter than their header or their data size are
  // dropped unread.
  FrameReader reader(frame.constData(), static_cast<size_t>(frame.size()));
  if(!reader.valid())
    return;
  switch(reader.type())
  {
    case Message::Type::Event:
      if(reader.command() == Message::Command::PropertyChanged)
        processPropertyChanged(reader);
      else
        processEvent(Message::view(reader.frame(), reader.size()));
      break;
    case Message::Type::Response:
      if(auto reply = Message::fromFrame(frame))
        processMessage(std::move(reply));
      break;
    default:
      break;
  }
}

void Connection::processMessage(std::shared_ptr<Message> message)
{
  switch(message->type())
  {
    case Message::Type::Response:
    {
      // the entry ends before its handler runs: the handler may cancel its
      // own id or send a request that reuses it after the counter wrapped
      if(const ReplyCallback handler = m_requests.take(message->requestId(), message->isPlainResponse()))
        handler(message);
      break;
    }
    case Message::Type::Event:
      processEvent(*message);
      break;
    default:
      break;
  }
}

void Connection::processEvent(const Message& message)
{
  switch(message.command())
  {
    case Message::Command::ServerLog:
      if(serverLogModel)
        serverLogModel->processMessage(message);
      break;

    case Message::Command::ReleaseObject:
    {
      const auto handle = message.read<uint32_t>();
      if(!message.failed())
        confirmRelease(handle);
      break;
    }
    case Message::Command::PropertyChanged:
    {
      FrameReader reader(reinterpret_cast<const char*>(message.data()), message.size());
      processPropertyChanged(reader);
      break;
    }

    case Message::Command::AttributeChanged:
      processAttributeChanged(message);
      break;

    case Message::Command::TableModelColumnHeadersChanged:
    case Message::Command::TableModelRowCountChanged:
    case Message::Command::TableModelUpdateRegion:
      processTableModelEvent(message);
      break;

    case Message::Command::ObjectDestroyed:
    {
      const auto handle = message.read<uint32_t>();
      if(message.failed())
        break;
      if(ObjectPtr object = liveObject(handle))
        Q_EMIT object->dead();
      break;
    }
    case Message::Command::TileDataChanged:
    case Message::Command::EventFired:
      processObjectEvent(message);
      break;

    default:
      break;
  }
}

void Connection::processObjectEvent(const Message& message)
{
  const auto handle = message.read<uint32_t>();
  if(message.failed())
    return;
  if(ObjectPtr object = liveObject(handle))
  {
    ++handleReceiveCounts[handle];
    object->processMessage(message);
  }
}

[[gnu::hot]] void Connection::processPropertyChanged(FrameReader& frame)
{
  const auto handle = frame.read<uint32_t>();
  if(frame.failed())
    return;
  objects.prefetch(handle);
  const auto slot = objects.slotOf(handle);
  if(slot == objects.npos)
    return;
  const MirrorExtra& mirror = objects.extraAt(slot);
  // the name is looked up where it lies in the frame: no text is made per event
  const QLatin1StringView name(frame.readBytes());
  const auto type = frame.read<ValueType>();
  if(frame.failed())
    return;
  const InterfaceItems::View items = mirror.items;
  const qsizetype index = items.indexOf(name);
  if(index < 0)
    return;
  InterfaceItem* item = items.itemAt(index);
  const BaseProperty::Kind kind = items.kindAt(index);
  if(kind == BaseProperty::Kind::Other)
    return;
  if(items.isPlainAt(index))
  {
    // written without reading the property: its line is fetched while the
    // next frame is read; a number of a UnitProperty comes with its unit
    const bool unit = kind == BaseProperty::Kind::UnitProperty;
    const auto store = [&](auto value, bool withUnit)
    {
      const qint64 unitValue = withUnit ? frame.read<int64_t>() : 0;
      if(frame.failed())
        return;
      static_cast<Property*>(item)->storePlain(value);
      if(withUnit)
        static_cast<UnitProperty*>(item)->m_unitValue = unitValue;
    };
    switch(type)
    {
      case ValueType::Boolean:
        store(frame.read<uint8_t>() != 0, false);
        return;
      case ValueType::Enum:
      case ValueType::Set:
        store(static_cast<qint64>(frame.read<int64_t>()), false);
        return;
      case ValueType::Integer:
        store(static_cast<qint64>(frame.read<int64_t>()), unit);
        return;
      case ValueType::Float:
        store(frame.read<double>(), unit);
        return;
      default:
        break;
    }
  }
  // An emission reads the property's first line (its private data), the
  // rest here its value: both fetched at once.
  __builtin_prefetch(item);
  __builtin_prefetch(reinterpret_cast<const char*>(item) + 64);
  // A receiver may run any code, and drop the last reference to the mirror
  // (and to this connection): held while one is there. Without one nothing
  // runs here that could free either.
  ObjectPtr keepAlive;
  if(static_cast<BaseProperty*>(item)->hasReceivers())
  {
    static_cast<BaseProperty*>(item)->prefetchForEmission();
    keepAlive = mirror.weak.lock();
  }

  switch(kind)
  {
    case BaseProperty::Kind::Property:
    case BaseProperty::Kind::UnitProperty:
    {
      // read as the wire holds it and stored over the value held, no
      // QVariant made; an object id cannot apply to a value
      const bool hasUnit = kind == BaseProperty::Kind::UnitProperty && (type == ValueType::Integer || type == ValueType::Float);
      const auto apply = [&](auto value)
      {
        const qint64 unit = hasUnit ? frame.read<int64_t>() : 0;
        if(frame.failed())
          return;
        using Value = decltype(value);
        if constexpr(std::is_same_v<Value, qint64> || std::is_same_v<Value, double>)
        {
          if(hasUnit)
          {
            static_cast<UnitProperty*>(item)->applyEcho(value, unit);
            return;
          }
        }
        static_cast<Property*>(item)->applyEcho(value);
      };
      switch(type)
      {
        case ValueType::Boolean:
          apply(frame.read<uint8_t>() != 0);
          break;
        case ValueType::Enum:
        case ValueType::Integer:
        case ValueType::Set:
          apply(static_cast<qint64>(frame.read<int64_t>()));
          break;
        case ValueType::Float:
          apply(frame.read<double>());
          break;
        case ValueType::String:
          apply(frame.readBytes());
          break;
        default:
          break;
      }
      // nothing ran that could change the entries; the value may have
      // changed its type
      if(!keepAlive)
        items.updatePlainAt(index);
      return;
    }
    case BaseProperty::Kind::ObjectProperty:
    {
      if(!isValidValueType(type))
        return;
      const Message message = messageAtValue(frame);
      const QVariant value = readValue(message, type);
      // a value cannot apply to a reference
      if(!message.failed() && type == ValueType::Object)
        static_cast<ObjectProperty*>(item)->applyEcho(value.toString());
      return;
    }
    case BaseProperty::Kind::VectorProperty:
    case BaseProperty::Kind::ObjectVectorProperty:
    {
      const Message message = messageAtValue(frame);
      const auto count = message.read<int32_t>();
      if(message.failed())
        return;
      if(type == ValueType::Object)
      {
        QStringList ids = readObjectIdArray(message, count);
        if(message.failed())
          return;
        if(kind == BaseProperty::Kind::ObjectVectorProperty)
          static_cast<ObjectVectorProperty*>(item)->applyEcho(std::move(ids));
      }
      else
      {
        QList<QVariant> values = readArray(message, type, count);
        if(message.failed())
          return;
        if(kind == BaseProperty::Kind::VectorProperty)
          static_cast<VectorProperty*>(item)->applyEcho(std::move(values));
      }
      return;
    }
    case BaseProperty::Kind::Other:
      return;
  }
}

void Connection::processAttributeChanged(const Message& message)
{
  const auto handle = message.read<uint32_t>();
  if(message.failed())
    return;
  ObjectPtr object = liveObject(handle);
  if(!object)
    return;
  InterfaceItem* item = object->getInterfaceItem(QString::fromLatin1(message.read<QByteArray>()));
  if(message.failed() || !item)
    return;

  const auto name = static_cast<AttributeName>(message.read<uint16_t>());
  const auto type = message.read<ValueType>();
  const auto shape = static_cast<AttributeType>(message.read<uint8_t>());
  if(message.failed())
    return;

  if(shape == AttributeType::Single)
  {
    if(!isAttributeValueType(type))
      return;
    const QVariant value = readValue(message, type);
    if(!message.failed())
      item->updateAttribute(name, value);
  }
  else if(shape == AttributeType::Array)
  {
    const auto count = message.read<int32_t>();
    if(message.failed())
      return;
    const QList<QVariant> values = isAttributeValueType(type) ? readArray(message, type, count) : QList<QVariant>();
    if(!message.failed() && values.size() == count)
      item->updateAttribute(name, QVariant(values));
  }
}

void Connection::processTableModelEvent(const Message& message)
{
  const auto handle = message.read<uint32_t>();
  if(message.failed())
    return;
  TableModel* model = tableModels.value(handle, nullptr);
  if(!model)
    return;

  switch(message.command())
  {
    case Message::Command::TableModelColumnHeadersChanged:
    {
      const auto count = message.read<int32_t>();
      QStringList headers;
      if(count > 0 && message.checkCount(static_cast<uint64_t>(count), sizeof(uint32_t)))
        for(int32_t i = 0; i < count && !message.failed(); ++i)
          headers.append(QString::fromUtf8(message.read<QByteArray>()));
      if(!message.failed())
        model->setColumnHeaders(headers);
      break;
    }
    case Message::Command::TableModelRowCountChanged:
    {
      const auto rows = message.read<int32_t>();
      if(!message.failed())
        model->setRowCount(rows);
      break;
    }
    case Message::Command::TableModelUpdateRegion:
    {
      const auto columnMin = message.read<uint32_t>();
      const auto columnMax = message.read<uint32_t>();
      const auto rowMin = message.read<uint32_t>();
      const auto rowMax = message.read<uint32_t>();
      if(message.failed())
        return;
      // texts are read until the region or the payload ends; each one takes
      // at least four bytes, so a huge region still ends with the payload.
      // An empty column range holds no cells: its rows are not walked.
      QStringList texts;
      bool more = columnMin <= columnMax;
      if(more && rowMin <= rowMax)
      {
        // never more than the payload can hold
        const uint64_t cells = (uint64_t(rowMax) - rowMin + 1) * (uint64_t(columnMax) - columnMin + 1);
        texts.reserve(static_cast<qsizetype>(std::min<uint64_t>(cells, message.bytesRemaining() / sizeof(uint32_t))));
      }
      for(uint64_t row = rowMin; more && row <= rowMax; ++row)
        for(uint64_t column = columnMin; more && column <= columnMax; ++column)
        {
          const QString text = QString::fromUtf8(message.read<QByteArrayView>());
          if(message.failed())
            more = false;
          else
            texts.append(Locale::instance ? Locale::instance->parse(text) : text);
        }
      model->updateRegion(columnMin, columnMax, rowMin, rowMax, texts);
      break;
    }
    default:
      break;
  }
}
