#pragma once

#include <QMimeData>
#include <QString>
#include <optional>

#include "board/blocktraindirection.hpp"

// Drag data of a train dragged out of a block: its object id and the half of
// the block where the drag started. Drops take it only from this class.
class TrainGotoMimeData : public QMimeData
{
  Q_OBJECT

public:
  static const QString mimeType;

  TrainGotoMimeData(const QString& trainId, BlockTrainDirection direction);
  ~TrainGotoMimeData() override;

  struct Payload
  {
    QString trainId;
    BlockTrainDirection direction;
  };
  //! The payload as the data holds it now; nothing when it does not read back whole.
  std::optional<Payload> payload() const;
};
