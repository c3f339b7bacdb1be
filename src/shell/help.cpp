/*
 * Works out where the manual, forum and website are, and passes their URLs to the desktop through
 * one replaceable opener. manualUrl() takes the first source it finds: the connected server, the
 * local manual in the user's language, the local English one, then the online page. openManual()
 * opens that URL and, when the opener refuses it, shows its location in a message box.
 */
#include "shell/help.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QHostAddress>
#include <QUrlQuery>
#include <filesystem>
#include <optional>
#include <system_error>

#include "foundation/generalsettings.hpp"
#include "foundation/locale.hpp"
#include "foundation/standardpaths.hpp"
#include "protocol/connection.hpp"
#include "shell/fullversion.hpp"
#include "shell/plainmessagebox.hpp"

namespace
{
const QString onlineHost = QStringLiteral("morvikelund.example");

// Empty until setUrlOpener() fills it; openUrl() then goes to QDesktopServices.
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

bool openUrl(const QUrl& url)
{
  if(const UrlOpener& opener = urlOpener())
    return opener(url);
  return QDesktopServices::openUrl(url);
}

QString manualLanguage()
{
  // A setting such as "de-de" gives "de", which serves as folder name, as path segment on the
  // server and as query value online.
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
  // With an English setting this repeats the lookup that just failed and falls through to the
  // online manual.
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
  // Gives a query such as version=0.4.0-dev&language=de.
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

QString manualLocation(const QUrl& url)
{
  return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
}

void openManual(const std::shared_ptr<Connection>& connection, QWidget* parent)
{
  const QUrl url = manualUrl(connection);
  if(openUrl(url))
    return;
  QMessageBox* box = openPlainMessageBox(QMessageBox::Information, Locale::tr(QStringLiteral("qtapp.mainmenu:help")),
    Locale::tr(QStringLiteral("qtapp.help:manual_not_opened")).arg(manualLocation(url)), parent);
  // so the path can be copied into a browser
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void openForum()
{
  openUrl(forumUrl());
}

}
