#include "demoworld.hpp"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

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
  m_server.setHandler(Message::Command::GetServerDiagnosticReport,
    [this, report](const TestServer::Frame& frame)
    {
      QByteArray text;
      for(const auto& entry : std::as_const(m_log))
        text += QDateTime::fromMSecsSinceEpoch(entry.time / 1000).toString(Qt::ISODateWithMs).toUtf8() + ' ' + entry.object.toUtf8() + ' ' +
          Error::codeText(entry.code).toUtf8() + ' ' + entry.arguments.join(QLatin1Char(' ')).toUtf8() + '\n';
      m_requests.serverLog = text;
      if(report)
        report(frame);
    });
}
