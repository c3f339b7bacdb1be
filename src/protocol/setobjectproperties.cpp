#include "protocol/setobjectproperties.hpp"

#include <map>

#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "protocol/connection.hpp"

SetObjectProperties::SetObjectProperties(std::shared_ptr<Object> object, Properties properties)
  : m_object{std::move(object)}
  , m_properties{std::move(properties)}
{
  setProperties();
}

SetObjectProperties::SetObjectProperties(ObjectProperty& property, Properties properties)
  : m_referenceProperty{&property}
  , m_properties{std::move(properties)}
{
  // the fetch goes with the job, so the callback never outlives it
  m_request = PendingRequest(property.object().connection(),
    property.getObject([this](const ObjectPtr& object, std::optional<const Error> error) { objectFetched(object, error); }));
}

SetObjectProperties::~SetObjectProperties()
{
  if(!m_future.isFinished() && !m_cancelled)
    cancel();
  m_request.cancel();
  // members go in reverse order: the watchers before the nested jobs they
  // watch, the nested jobs before the object that owns their properties
}

void SetObjectProperties::cancel()
{
  m_cancelled = true;
  if(!m_future.isFinished())
    m_future.reportCanceled();
}

QFuture<ObjectPtr> SetObjectProperties::future() const
{
  QFutureInterface<ObjectPtr> shared(m_future);
  return QFuture<ObjectPtr>(&shared);
}

void SetObjectProperties::objectFetched(const ObjectPtr& object, std::optional<const Error> error)
{
  // an owner reacting to the completion may let go of the job
  const auto self = weak_from_this().lock();
  if(m_cancelled)
    return;
  if(error)
    m_error.emplace(*error);
  m_object = object;
  setProperties();
}

void SetObjectProperties::setProperties()
{
  if(!m_object)
  {
    // the fetch failed: nothing to write to, and nothing for the result
    m_failed = true;
    complete();
    return;
  }

  std::map<ObjectProperty*, Properties> groups;
  for(const auto& [path, value] : m_properties)
  {
    const qsizetype dot = path.indexOf(u'.');
    if(dot < 0)
    {
      AbstractProperty* property = m_object->getProperty(path);
      if(!property)
        continue;
      switch(value.typeId())
      {
        case QMetaType::Bool:
          property->setValueBool(value.toBool());
          break;
        case QMetaType::Int:
          property->setValueInt(value.toInt());
          break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
          property->setValueInt64(value.toLongLong());
          break;
        case QMetaType::Double:
          property->setValueDouble(value.toDouble());
          break;
        case QMetaType::QString:
          property->setValueString(value.toString());
          break;
        default:
          break;
      }
    }
    else
    {
      const QString reference = path.left(dot);
      if(ObjectProperty* property = m_object->getObjectProperty(reference))
        groups[property].emplace_back(path.mid(dot + 1), value);
    }
  }

  if(groups.empty())
  {
    complete();
    return;
  }

  for(auto& [property, pairs] : groups)
  {
    auto job = std::make_shared<SetObjectProperties>(*property, pairs);
    m_nestedJobs.push_back(job);
    auto& watcher = m_watchers.emplace_back(std::make_unique<QFutureWatcher<ObjectPtr>>());
    QObject::connect(watcher.get(), &QFutureWatcherBase::finished, [this]() { nestedFinished(); });
    watcher->setFuture(job->future());
  }
}

void SetObjectProperties::nestedFinished()
{
  const auto self = weak_from_this().lock();
  if(m_cancelled)
    return;
  if(++m_finishedCount != m_nestedJobs.size())
    return;
  // a nested fetch that failed fails the whole job: not every value was written
  for(const auto& job : m_nestedJobs)
    if(job->failed())
    {
      m_failed = true;
      if(job->error() && !m_error)
        m_error = job->error();
    }
  complete();
}

void SetObjectProperties::complete()
{
  // reportResult takes the future's lock and adds nothing to a cancelled or
  // finished future
  if(m_object && !m_failed)
    m_future.reportResult(m_object);
  m_future.reportFinished();
}
