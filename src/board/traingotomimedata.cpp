/*
 * Packs a train id and a direction into one binary drag format and reads them back; constructor
 * and payload() must keep the same field order and types.
 */
#include "board/traingotomimedata.hpp"

#include <QDataStream>
#include <QIODevice>

const QString TrainGotoMimeData::mimeType = QStringLiteral("application/vnd.morvikelund.train_goto");

TrainGotoMimeData::TrainGotoMimeData(const QString& trainId, BlockTrainDirection direction)
{
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  stream << trainId << static_cast<qint8>(direction);
  setData(mimeType, bytes);
}

TrainGotoMimeData::~TrainGotoMimeData() = default;

std::optional<TrainGotoMimeData::Payload> TrainGotoMimeData::payload() const
{
  const QByteArray bytes = data(mimeType);
  QDataStream stream(bytes);
  QString trainId;
  qint8 direction = 0;
  stream >> trainId >> direction;
  // Missing or truncated data makes the stream read past its end, which ends here as no payload.
  if(stream.status() != QDataStream::Ok)
    return std::nullopt;
  return Payload{trainId, static_cast<BlockTrainDirection>(direction)};
}
