/*
 * Gives the demo server a diagnostic report and a programmer for LocoNet modules. Both methods run
 * once while DemoWorld is built and register request data, world objects and callbacks that work
 * later, when a client asks. The report takes its log text from m_log at that moment. The
 * programmer keeps its modules and the running session in one shared object: start selects a
 * module, read and write work on it until stop, and their results come back as delayed events, not
 * as return values.
 */
#include "demoworld.hpp"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTimer>

#include "demoitems.hpp"
#include "protocol/error.hpp"

using namespace DemoItems;

void DemoWorld::addDiagnosticReport()
{
  m_requests.serverInfo = QStringLiteral(
    "### Morvikelund demo server ###\n"
    "A test double that serves a demo world; it drives no hardware.\n"
    "World: %1\n")
                            .arg(QString::fromLatin1(worldName))
                            .toUtf8();
  m_requests.worldFile = QJsonDocument(QJsonObject{
                                         {QStringLiteral("id"), worldId},
                                         {QStringLiteral("uuid"), worldUuid},
                                         {QStringLiteral("name"), QString::fromLatin1(worldName)},
                                       })
                           .toJson();

  // the log as it is when the report is asked for
  const TestServer::Handler report = m_server.handler(Message::Command::GetServerDiagnosticReport);
  // Wraps the handler that was there before. The log text must be in m_requests before that
  // handler runs, so the call to it comes last.
  m_server.setHandler(Message::Command::GetServerDiagnosticReport,
    [this, report](const TestServer::Frame& frame)
    {
      // Entries keep microseconds, so the time is divided by 1000 for Qt: 1700000000123000 becomes
      // 1700000000123. Each entry gives one line with time, object id, code text and arguments.
      QByteArray text;
      for(const auto& entry : std::as_const(m_log))
        text += QDateTime::fromMSecsSinceEpoch(entry.time / 1000).toString(Qt::ISODateWithMs).toUtf8() + ' ' + entry.object.toUtf8() + ' ' +
          Error::codeText(entry.code).toUtf8() + ' ' + entry.arguments.join(QLatin1Char(' ')).toUtf8() + '\n';
      m_requests.serverLog = text;
      if(report)
        report(frame);
    });
}

namespace
{
// A LocoNet module on the demo's bus, answering the LNCV programmer.
struct Module
{
  int id = 0;
  // LNCV number to value. A number that is not in the map is one the module lacks, so reading or
  // writing it fails.
  QMap<int, int> values;
  //! LNCVs a write cannot change.
  QSet<int> readOnly;

  // LNCV 0 holds the address, so a write to LNCV 0 changes the address the next start has to name.
  int address() const { return values.value(0); }
};
}

// State shared by the method callbacks through a shared_ptr. Written values outlive the session
// they were written in.
struct DemoLNCVModules
{
  uint32_t handle = 0;
  //! Modules that answer sample database ids 5010 and 5020.
  QList<Module> modules{
    {5010, {{0, 3}, {1, 1}, {2, 15}, {3, 20}, {4, 40}, {5, 8}, {7, 112}, {8, 40213}}, {7, 8}},
    {5020, {{0, 12}, {1, 0}, {2, 25}, {3, 10}, {4, 0}, {6, 104}}, {6}},
  };
  //! The module of the running session, -1 when none.
  int session = -1;
};

// Looks for an interface in the list, so it has to run after the interfaces were added. Without a
// LocoNet interface nothing is registered.
void DemoWorld::addLNCVProgramming()
{
  QString interfaceId;
  for(uint32_t handle : list(QStringLiteral("interfaces")).entries)
    if(const auto* object = m_world.object(handle); object && object->classId == QLatin1String("interface.loconet"))
    {
      interfaceId = value(handle, QStringLiteral("id")).toString();
      // the interfaces that can program LNCVs
      List& controllers = makeList(worldId + QStringLiteral(".lncv_programming_controllers"), QStringLiteral("list.lncv_programming_controller"));
      // The first LocoNet interface is the one that counts; the loop ends after it. m_requests
      // keeps its own copy of the entries, which has to be set after the append.
      controllers.entries.append(handle);
      m_requests.lists[controllers.handle] = controllers.entries;
      break;
    }
  if(interfaceId.isEmpty())
    return;

  m_lncvModules = std::make_shared<DemoLNCVModules>();
  auto modules = m_lncvModules;
  modules->handle = newHandle();
  m_world.add(ObjectDescription(modules->handle, QStringLiteral("lncv_programmer"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, interfaceId + QStringLiteral(".lncv_programmer")),
      Item::method(QStringLiteral("start"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer}),
      Item::method(QStringLiteral("read"), ValueType::Invalid, {ValueType::Integer}),
      Item::method(QStringLiteral("write"), ValueType::Invalid, {ValueType::Integer, ValueType::Integer}),
      Item::method(QStringLiteral("stop"), ValueType::Invalid),
      Item::event(QStringLiteral("on_read_response"), {ValueType::Boolean, ValueType::Integer, ValueType::Integer}),
    }));
  if(auto* world = m_world.object(worldHandle))
    world->add(Item::method(QStringLiteral("get_lncv_programmer"), ValueType::Object, {ValueType::String}));
  m_requests.setMethod(worldHandle, QStringLiteral("get_lncv_programmer"),
    [modules, interfaceId](const RequestServer::Call& call)
    {
      if(!call.complete || call.stringArgument(0) != interfaceId)
        return Result::error(ErrorCode::badArgument, {call.stringArgument(0)});
      return Result::object(modules->handle);
    });

  // the module answers a little later, as one on a real bus does
  const auto answer = [this, modules](bool ok, int lncv, int value)
  {
    // With this as context, Qt drops the call if the DemoWorld is destroyed within the 100 ms.
    QTimer::singleShot(100, this,
      [this, modules, ok, lncv, value]()
      {
        m_mirror.pushEventFired(modules->handle, QStringLiteral("on_read_response"),
          {{ValueType::Boolean, ok}, {ValueType::Integer, qint64(lncv)}, {ValueType::Integer, qint64(value)}});
      });
  };
  const auto integer = [](const RequestServer::Call& call, int index) { return static_cast<int>(call.arguments.value(index).second.toLongLong()); };

  m_requests.setMethod(modules->handle, QStringLiteral("start"),
    [modules, answer, integer](const RequestServer::Call& call)
    {
      if(!call.complete || call.arguments.size() != 2)
        return Result::error(ErrorCode::badArgument);
      const int id = integer(call, 0);
      const int address = integer(call, 1);
      // The old session ends here even when no module fits the new request.
      modules->session = -1;
      // Address 65535 fits every module with the right id. While LNCV 0 of module 5010 is 3,
      // start(5010, 65535) and start(5010, 3) select it and start(5010, 4) selects none.
      for(qsizetype i = 0; i < modules->modules.size(); ++i)
        if(modules->modules[i].id == id && (address == 65535 || address == modules->modules[i].address()))
          modules->session = static_cast<int>(i);
      if(modules->session < 0)
        return Result::boolean(false);
      // the module's first answer names its address
      answer(true, 0, modules->modules[modules->session].address());
      return Result::boolean(true);
    });
  m_requests.setMethod(modules->handle, QStringLiteral("read"),
    [modules, answer, integer](const RequestServer::Call& call)
    {
      // Outside a session the request is ignored: no error and no event.
      if(modules->session < 0 || !call.complete || call.arguments.size() != 1)
        return Result::none();
      const Module& module = modules->modules[modules->session];
      const int lncv = integer(call, 0);
      answer(module.values.contains(lncv), lncv, module.values.value(lncv));
      return Result::none();
    });
  m_requests.setMethod(modules->handle, QStringLiteral("write"),
    [modules, answer, integer](const RequestServer::Call& call)
    {
      if(modules->session < 0 || !call.complete || call.arguments.size() != 2)
        return Result::none();
      Module& module = modules->modules[modules->session];
      const int lncv = integer(call, 0);
      const int value = integer(call, 1);
      // For module 5010, write(2, 70000) fails on the range, write(7, 1) on the read-only set and
      // write(6, 1) because there is no LNCV 6.
      const bool ok = module.values.contains(lncv) && !module.readOnly.contains(lncv) && value >= 0 && value <= 65535;
      if(ok)
        module.values[lncv] = value;
      // A refused write reports the value that is still stored, or 0 for an LNCV the module lacks.
      answer(ok, lncv, ok ? value : module.values.value(lncv));
      return Result::none();
    });
  m_requests.setMethod(modules->handle, QStringLiteral("stop"),
    [modules](const RequestServer::Call&)
    {
      modules->session = -1;
      return Result::none();
    });
}
