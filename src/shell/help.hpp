#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class Connection;
class QWidget;

// Where the manual and the forum are, and how their addresses reach the
// desktop's web browser.
namespace Help
{
//! Hands a URL to the desktop; returns whether the desktop took it.
using UrlOpener = std::function<bool(const QUrl&)>;

//! Replaces QDesktopServices::openUrl (tests catch the URLs here); an empty
//! function puts it back.
void setUrlOpener(UrlOpener opener);
//! Opens the URL in the browser; false when the desktop could not.
bool openUrl(const QUrl& url);

//! The first two characters of the language setting, read anew each time.
QString manualLanguage();
//! The manual: served by the connected server, else the local manual in the
//! language or in English, else the online manual.
QUrl manualUrl(const std::shared_ptr<Connection>& connection);
QUrl onlineManualUrl(const QString& language);
QUrl forumUrl();
QUrl websiteUrl();

//! Where the manual is as a user would type it: a local manual's path, else its address.
QString manualLocation(const QUrl& url);

//! Opens the manual; when no browser takes it, a box over parent that does
//! not wait says where the manual is.
void openManual(const std::shared_ptr<Connection>& connection, QWidget* parent);
void openForum();
}
