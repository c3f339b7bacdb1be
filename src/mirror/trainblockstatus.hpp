#pragma once

#include <QList>
#include <vector>

#include "board/blocktraindirection.hpp"
#include "mirror/object.hpp"
#include "protocol/pendingrequest.hpp"

// One train's presence in one block: its direction there, an identification
// text and the train object, kept resolved.
class TrainBlockStatus : public Object
{
  Q_OBJECT

public:
  static const QString classId;

  TrainBlockStatus(const std::shared_ptr<Connection>& connection, unsigned int handle, const QString& classId);
  //! Cancels every pending resolution, so no reply reaches a destroyed status.
  ~TrainBlockStatus() override;

  void created() override;

  //! Unknown when the object has no "direction".
  BlockTrainDirection direction() const;
  //! A null text when the object has no "identification".
  QString identification() const;
  //! The resolved train, possibly empty.
  inline const ObjectPtr& train() const { return m_train; }
  //! Ids of the resolutions still pending, oldest first.
  QList<int> trainRequestIds() const { return m_trainRequests.ids(); }

public Q_SLOTS:
  //! Resolves "train", or drops the train when the reference became empty.
  void updateTrain();

Q_SIGNALS:
  void changed();

private:
  // Every pending request is kept: each reply is applied in arrival order,
  // and all of them are cancelled when the status goes.
  PendingRequests m_trainRequests;
  Property* m_directionProperty = nullptr;
  Property* m_identificationProperty = nullptr;
  ObjectProperty* m_trainProperty = nullptr;
  ObjectPtr m_train;
};
