/*
 * Stores the train id under the class's own format, where trainId() reads it back.
 */
#include "board/assigntrainmimedata.hpp"

const QString AssignTrainMimeData::mimeType = QStringLiteral("application/vnd.morvikelund.assign_train");

AssignTrainMimeData::AssignTrainMimeData(const QString& trainId)
{
  setData(mimeType, trainId.toUtf8());
}

AssignTrainMimeData::~AssignTrainMimeData() = default;
