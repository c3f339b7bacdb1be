#pragma once

#include <QString>
#include <memory>

class Connection;
class QWidget;

// The texts of the client's and the server's about boxes.
namespace About
{
//! Rich text: heading with the version and build label, rights notice, web site.
QString clientText();
//! The server's own about text as rich text that shows it literally, with
//! every "(c)" as the copyright sign.
QString serverText(const QString& about);
//! The server's about box; nothing without a connection or root object.
void showServerAbout(QWidget* parent, const std::shared_ptr<Connection>& connection);
}
