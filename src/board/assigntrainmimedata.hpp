#pragma once

#include <QMimeData>
#include <QString>

// Drag data of a train to assign to a block: its object id as UTF-8 bytes.
// Drops take it only from this class.
class AssignTrainMimeData : public QMimeData
{
  Q_OBJECT

public:
  static const QString mimeType;

  explicit AssignTrainMimeData(const QString& trainId);
  ~AssignTrainMimeData() override;

  QString trainId() const { return QString::fromUtf8(data(mimeType)); }
};
