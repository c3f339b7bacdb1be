/*
 * Runs a chain of asynchronous server calls in which each reply starts the next step: the
 * constructor asks for the list, listFetched() calls its "create", created() starts the property
 * job and propertiesFinished() ends the chain. m_request holds the list or create call in flight,
 * and the three callbacks test m_cancelled first because a reply can still arrive after cancel().
 */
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
  // A null world or a missing property finishes the future inside the constructor, so a caller may
  // get a job that is already over.
  if(!interfaces)
  {
    fail(std::nullopt);
    return;
  }
  // the request goes with the job, so the callback never outlives it
  m_request = PendingRequest(m_world->connection(),
    interfaces->getObject([this](const ObjectPtr& list, std::optional<const Error> error) { listFetched(list, error); }));
}

CreateInterface::~CreateInterface()
{
  if(!m_future.isFinished() && !m_cancelled)
    cancel();
  // cancel() leaves the request in flight, but here it has to end: its callback holds a bare this.
  m_request.cancel();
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

bool CreateInterface::busy() const
{
  // A cancelled job still counts as busy while its request is pending, since created() has yet to
  // delete what the reply brings.
  return m_request.isPending() || (!m_cancelled && m_propertiesJob && !m_future.isFinished());
}

QFuture<ObjectPtr> CreateInterface::future() const
{
  // The copy shares its state with m_future; it is needed because QFuture takes a non-const
  // pointer and this method is const.
  QFutureInterface<ObjectPtr> shared(m_future);
  return QFuture<ObjectPtr>(&shared);
}

void CreateInterface::listFetched(const ObjectPtr& list, std::optional<const Error> error)
{
  // Keeps the job alive until the return, as finishing the future can make its owner let go of it.
  // Unlike shared_from_this(), this gives null instead of throwing when no shared_ptr owns the job
  // yet.
  const auto self = weak_from_this().lock();
  if(m_cancelled)
    return;
  if(!list)
  {
    fail(error);
    return;
  }
  m_interfaceList = list;
  Method* create = m_interfaceList->getMethod(QStringLiteral("create"));
  if(!create)
  {
    fail(std::nullopt);
    return;
  }
  m_request = PendingRequest(m_world->connection(),
    create->call(m_classId, [this](const ObjectPtr& interface, std::optional<const Error> error) { created(interface, error); }));
}

void CreateInterface::created(const ObjectPtr& interface, std::optional<const Error> error)
{
  const auto self = weak_from_this().lock();
  // cancel() ran before m_interface was set and had nothing to delete, so the late interface is
  // removed here.
  if(m_cancelled)
  {
    if(interface)
      deleteInterface(interface);
    return;
  }
  if(!interface)
  {
    fail(error);
    return;
  }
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
  // Connected before setFuture(), so the finish cannot be missed. The bare this is enough because
  // the job owns the watcher.
  QObject::connect(m_propertiesWatcher.get(), &QFutureWatcherBase::finished, [this]() { propertiesFinished(); });
  m_propertiesWatcher->setFuture(m_propertiesJob->future());
}

void CreateInterface::propertiesFinished()
{
  const auto self = weak_from_this().lock();
  if(m_cancelled)
    return;
  // the interface exists either way; a failed write is told through error()
  if(m_propertiesJob)
    m_error = m_propertiesJob->error();
  complete();
}

void CreateInterface::complete()
{
  // reportResult takes the future's lock and adds nothing to a cancelled or
  // finished future
  m_future.reportResult(m_interface);
  m_future.reportFinished();
}

void CreateInterface::fail(std::optional<const Error> error)
{
  // Without an error, as for a null world or a missing method, error() stays empty and only the
  // missing result tells of the failure.
  if(error)
    m_error.emplace(*error);
  m_future.reportFinished();
}

// Needs m_interfaceList: cancel() tests it, and created() runs only after listFetched() has set
// it.
void CreateInterface::deleteInterface(const ObjectPtr& interface)
{
  if(Method* remove = m_interfaceList->getMethod(QStringLiteral("delete")))
    remove->call(interface->getPropertyValueString(QStringLiteral("id"), QString()));
}
