// Requests of the connection for server tables, board tiles and the server log.
#include "foundation/locale.hpp"
#include "mirror/board.hpp"
#include "mirror/serverlogtablemodel.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/connection.hpp"
#include "protocol/message.hpp"

int Connection::getTableModel(const ObjectPtr& object, TableModelCallback callback)
{
  Q_ASSERT(callback);
  auto message = Message::newRequest(Message::Command::GetTableModel);
  message->write<uint32_t>(object->handle());
  const int requestId = message->requestId();
  send(
    message,
    [this, callback = std::move(callback)](const std::shared_ptr<Message>& reply)
    {
      if(reply->isError())
      {
        callback({}, Error::fromReply(*reply));
        return;
      }
      // the model of a malformed block is released again
      std::shared_ptr<TableModel> model = readTableModel(*reply);
      if(!model)
      {
        callback({}, Error::malformedReply());
        return;
      }
      tableModels.insert(model->handle(), model.get());
      callback(model, std::nullopt);
    },
    // the server opened the table: it is read, and so released
    [this](const std::shared_ptr<Message>& reply) { readTableModel(*reply); });
  return requestId;
}

std::shared_ptr<TableModel> Connection::readTableModel(const Message& message)
{
  message.readBlock();
  const auto handle = message.read<uint32_t>();
  const QString classId = QString::fromLatin1(message.read<QByteArray>());
  if(message.failed())
    return {};
  // made before the rest is read: a model cut short is released on the server
  auto model = std::make_shared<TableModel>(shared_from_this(), handle, classId);

  const auto columnCount = message.read<int32_t>();
  if(columnCount > 0 && message.checkCount(static_cast<uint64_t>(columnCount), sizeof(uint32_t)))
  {
    model->m_columnHeaders.reserve(columnCount);
    for(int32_t i = 0; i < columnCount && !message.failed(); ++i)
    {
      const QString header = QString::fromLatin1(message.read<QByteArray>());
      if(!message.failed())
        model->m_columnHeaders.append(Locale::tr(header));
    }
  }
  model->m_rowCount = message.read<int32_t>();
  message.readBlockEnd();
  if(message.failed())
    return {};
  return model;
}

void Connection::releaseTableModel(TableModel* model)
{
  // only this model's own entry: a newer model of the same handle stays registered
  if(auto it = tableModels.find(model->handle()); it != tableModels.end() && it.value() == model)
    tableModels.erase(it);
  auto message = Message::newEvent(Message::Command::ReleaseTableModel);
  message->write<uint32_t>(model->handle());
  send(message);
  model->m_handle = 0;
}

void Connection::setTableModelRegion(TableModel* model, unsigned int columnMin, unsigned int columnMax, unsigned int rowMin, unsigned int rowMax)
{
  auto message = Message::newEvent(Message::Command::TableModelSetRegion);
  message->write<uint32_t>(model->handle());
  message->write<uint32_t>(columnMin);
  message->write<uint32_t>(columnMax);
  message->write<uint32_t>(rowMin);
  message->write<uint32_t>(rowMax);
  send(message);
}

int Connection::getTileData(Board& board)
{
  auto message = Message::newRequest(Message::Command::GetTileData);
  message->write<uint32_t>(board.handle());
  const int requestId = message->requestId();
  // the board tests the reply itself and cancels this request when it goes;
  // a cancelled reply still has its tile objects read, so they are released
  send(
    message, [board = &board](const std::shared_ptr<Message>& reply) { board->getTileDataResponse(*reply); },
    [this](const std::shared_ptr<Message>& reply)
    {
      while(!reply->atBlockEnd())
      {
        (void)reply->read<uint32_t>();
        const auto data = reply->read<uint32_t>();
        if(reply->failed() || ((data & 1) != 0 && !readObject(*reply)))
          break;
      }
    });
  return requestId;
}

void Connection::serverLog(ServerLogTableModel& model, bool enable)
{
  serverLogModel = enable ? &model : nullptr;
  auto message = Message::newEvent(Message::Command::ServerLog);
  message->write<uint8_t>(enable ? 1 : 0);
  send(message);
}
