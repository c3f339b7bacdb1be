// Dispatch of received frames: replies to their requests, events to the mirror.
#include "protocol/connection.hpp"

#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "mirror/serverlogtablemodel.hpp"
#include "mirror/tablemodel.hpp"
#include "mirror/unitproperty.hpp"
#include "mirror/vectorproperty.hpp"
#include "protocol/attributetype.hpp"
#include "protocol/message.hpp"
#include "protocol/wirevalues.hpp"

using namespace WireValues;

void Connection::processFrame(const QByteArray& frame)
{
  // Events are read where they lie in the frame; a reply is copied into a
  // message of its own, which its callback may keep. Frames shorter than
  // their header or their data size are dropped unread.
  const Message message = Message::view(frame.constData(), static_cast<size_t>(frame.size()));
  switch(message.type())
  {
    case Message::Type::Event:
      processEvent(message);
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
      processPropertyChanged(message);
      break;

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

void Connection::processPropertyChanged(const Message& message)
{
  const auto handle = message.read<uint32_t>();
  if(message.failed())
    return;
  Object* object = objects.find(handle);
  if(!object)
    return;
  // the name is looked up where it lies in the frame: no text is made per event
  const QLatin1StringView name(message.read<QByteArrayView>());
  const auto type = message.read<ValueType>();
  if(message.failed())
    return;
  BaseProperty::Kind kind = BaseProperty::Kind::Other;
  InterfaceItem* item = object->m_interfaceItems.find(name, kind);
  if(!item || kind == BaseProperty::Kind::Other)
    return;
  // A receiver may run any code, and drop the last reference to the mirror
  // (and to this connection): held while one is there. Without one nothing
  // runs here that could free either.
  ObjectPtr keepAlive;
  if(static_cast<BaseProperty*>(item)->hasReceivers())
    keepAlive = objects.extra(handle)->lock();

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
        const qint64 unit = hasUnit ? message.read<int64_t>() : 0;
        if(message.failed())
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
          apply(message.read<uint8_t>() != 0);
          break;
        case ValueType::Enum:
        case ValueType::Integer:
        case ValueType::Set:
          apply(static_cast<qint64>(message.read<int64_t>()));
          break;
        case ValueType::Float:
          apply(message.read<double>());
          break;
        case ValueType::String:
          apply(message.read<QByteArrayView>());
          break;
        default:
          break;
      }
      return;
    }
    case BaseProperty::Kind::ObjectProperty:
    {
      if(!isValidValueType(type))
        return;
      const QVariant value = readValue(message, type);
      // a value cannot apply to a reference
      if(!message.failed() && type == ValueType::Object)
        static_cast<ObjectProperty*>(item)->applyEcho(value.toString());
      return;
    }
    case BaseProperty::Kind::VectorProperty:
    case BaseProperty::Kind::ObjectVectorProperty:
    {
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
