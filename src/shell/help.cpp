#include "shell/help.hpp"

#include <QDesktopServices>
#include <QHostAddress>
#include <QUrlQuery>
#include <filesystem>
#include <optional>
#include <system_error>

#include "foundation/generalsettings.hpp"
#include "foundation/standardpaths.hpp"
#include "protocol/connection.hpp"
#include "shell/fullversion.hpp"

namespace
{
const QString onlineHost = QStringLiteral("morvikelund.example");

Help::UrlOpener& urlOpener()
{
  static Help::UrlOpener opener;
  return opener;
}

//! The local manual's index page in the language, or nothing.
std::optional<QUrl> localManual(const QString& language)
{
  const std::filesystem::path file = getManualPath() / language.toStdString() / "index.html";
  std::error_code error; // an unreadable directory counts as no manual
  if(!std::filesystem::exists(file, error))
    return std::nullopt;
  return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}
}

namespace Help
{

void setUrlOpener(UrlOpener opener)
{
  urlOpener() = std::move(opener);
}

void openUrl(const QUrl& url)
{
  if(const UrlOpener& opener = urlOpener())
    opener(url);
  else
    QDesktopServices::openUrl(url);
}

QString manualLanguage()
{
  return GeneralSettings::instance().language.value().left(2);
}

QUrl manualUrl(const std::shared_ptr<Connection>& connection)
{
  const QString language = manualLanguage();

  // a session whose socket never reached the server has no address to ask
  if(connection && !connection->peerAddress().isNull())
  {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(connection->peerAddress().toString());
    url.setPort(connection->peerPort());
    url.setPath(QStringLiteral("/manual/%1").arg(language));
    return url;
  }

  if(auto url = localManual(language))
    return *url;
  if(auto url = localManual(QStringLiteral("en")))
    return *url;
  return onlineManualUrl(language);
}

QUrl onlineManualUrl(const QString& language)
{
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(onlineHost);
  url.setPath(QStringLiteral("/manual"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("version"), fullVersionText());
  query.addQueryItem(QStringLiteral("language"), language);
  url.setQuery(query);
  return url;
}

QUrl forumUrl()
{
  return QUrl(QStringLiteral("https://forum.") + onlineHost + QLatin1Char('/'));
}

QUrl websiteUrl()
{
  return QUrl(QStringLiteral("https://") + onlineHost + QLatin1Char('/'));
}

void openManual(const std::shared_ptr<Connection>& connection)
{
  openUrl(manualUrl(connection));
}

void openForum()
{
  openUrl(forumUrl());
}

}
