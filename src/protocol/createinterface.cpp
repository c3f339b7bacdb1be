#include "protocol/createinterface.hpp"

#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "protocol/connection.hpp"
#include "protocol/setobjectproperties.hpp"

CreateInterface::CreateInterface(std::shared_ptr<Object> world, QString classId, Properties properties)
  : m_world{std::move(world)}
  , m_classId{std::move(classId)}
  , m_properties{std::move(properties)}
{
  m_future.reportStarted();
  ObjectProperty* interfaces = m_world ? m_world->getObjectProperty(QStringLiteral("interfaces")) : nullptr;
  if(!interfaces)
    return;
  // the destructor cancels the request, so the callback never outlives the job
  m_requestId = interfaces->getObject([this](const ObjectPtr& list, std::optional<const Error>) { listFetched(list); });
}

CreateInterface::~CreateInterface()
{
  if(!m_future.isFinished() && !m_cancelled)
    cancel();
  if(m_requestId != -1)
    m_world->connection()->cancelRequest(m_requestId);
  // members go in reverse order: the watcher before the job it watches
}

void CreateInterface::cancel()
{
  m_cancelled = true;
  if(!m_future.isFinished())
    m_future.reportCanceled();
  // m_interface is the result once finished, and the interface whose
  // properties are still being written before that
  if(m_interfaceList && m_interface)
    deleteInterface(m_interface);
}

QFuture<ObjectPtr> CreateInterface::future() const
{
  QFutureInterface<ObjectPtr> shared(m_future);
  return QFuture<ObjectPtr>(&shared);
}

void CreateInterface::listFetched(const ObjectPtr& list)
{
  const auto self = weak_from_this().lock();
  m_requestId = -1;
  if(!list || m_cancelled)
    return;
  m_interfaceList = list;
  Method* create = m_interfaceList->getMethod(QStringLiteral("create"));
  if(!create)
    return;
  m_requestId = create->call(m_classId, [this](const ObjectPtr& interface, std::optional<const Error>) { created(interface); });
}

void CreateInterface::created(const ObjectPtr& interface)
{
  const auto self = weak_from_this().lock();
  m_requestId = -1;
  if(m_cancelled)
  {
    if(interface)
      deleteInterface(interface);
    return;
  }
  if(!interface)
    return;
  m_interface = interface;
  if(m_properties.empty())
  {
    complete();
    return;
  }
  m_propertiesJob = std::make_shared<SetObjectProperties>(m_interface, m_properties);
  if(m_propertiesJob->futureInterface().isFinished())
  {
    complete();
    return;
  }
  m_propertiesWatcher = std::make_unique<QFutureWatcher<ObjectPtr>>();
  QObject::connect(m_propertiesWatcher.get(), &QFutureWatcherBase::finished, [this]() { propertiesFinished(); });
  m_propertiesWatcher->setFuture(m_propertiesJob->future());
}

void CreateInterface::propertiesFinished()
{
  const auto self = weak_from_this().lock();
  if(!m_cancelled)
    complete();
}

void CreateInterface::complete()
{
  // reportResult takes the future's lock and adds nothing to a cancelled or
  // finished future
  m_future.reportResult(m_interface);
  m_future.reportFinished();
}

void CreateInterface::deleteInterface(const ObjectPtr& interface)
{
  if(Method* remove = m_interfaceList->getMethod(QStringLiteral("delete")))
    remove->call(interface->getPropertyValueString(QStringLiteral("id"), QString()));
}
