/*
 * Mirrors the status of a train in a block and reports its changes through one signal, changed().
 * created() looks up the properties and connects them; direction and identification are read from
 * their property on demand, while the train is an object fetched by request and kept in m_train.
 */
#include "mirror/trainblockstatus.hpp"

#include "protocol/connection.hpp"

const QString TrainBlockStatus::classId = QStringLiteral("train_block_status");

TrainBlockStatus::TrainBlockStatus(const std::shared_ptr<Connection>& connection, unsigned int handle, const QString& classId_)
  : Object(connection, handle, classId_)
{
}

TrainBlockStatus::~TrainBlockStatus() = default;

void TrainBlockStatus::created()
{
  // The cast gives null when the property is missing or of another kind; the getters then fall
  // back to a default.
  m_directionProperty = dynamic_cast<Property*>(getProperty(QStringLiteral("direction")));
  if(m_directionProperty)
    connect(m_directionProperty, &BaseProperty::valueChanged, this, &TrainBlockStatus::changed);

  m_identificationProperty = dynamic_cast<Property*>(getProperty(QStringLiteral("identification")));
  if(m_identificationProperty)
    connect(m_identificationProperty, &BaseProperty::valueChanged, this, &TrainBlockStatus::changed);

  m_trainProperty = dynamic_cast<ObjectProperty*>(getProperty(QStringLiteral("train")));
  if(!m_trainProperty)
    return;
  connect(m_trainProperty, &BaseProperty::valueChanged, this, &TrainBlockStatus::updateTrain);
  // The connection covers later changes only, so the current train is fetched here.
  updateTrain();
}

BlockTrainDirection TrainBlockStatus::direction() const
{
  if(!m_directionProperty)
    return BlockTrainDirection::Unknown;
  // Only the low eight bits of the value are kept.
  return static_cast<BlockTrainDirection>(static_cast<uint8_t>(m_directionProperty->toInt64()));
}

QString TrainBlockStatus::identification() const
{
  return m_identificationProperty ? m_identificationProperty->toString() : QString();
}

void TrainBlockStatus::updateTrain()
{
  if(!m_trainProperty)
    return;
  // An emptied id drops the held train at once, without asking the server.
  if(m_trainProperty->objectId().isEmpty() && m_train)
  {
    m_train.reset();
    Q_EMIT changed();
    return;
  }

  const int requestId = m_trainProperty->getObject(
    [this](const ObjectPtr& object, std::optional<const Error>)
    {
      // an error reply delivers an empty pointer: the train becomes empty; so
      // does the status itself, which would never be released if it held itself
      m_train = object.get() != this ? object : ObjectPtr();
      // Emitted for every reply, even when the train is the same as before.
      Q_EMIT changed();
    });
  m_trainRequests.add(*connection(), requestId);
}
