#include "shell/about.hpp"

#include <QMessageBox>
#include <QTextDocument>

#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/fullversion.hpp"
#include "shell/help.hpp"

namespace
{
const QString rightsNotice = QStringLiteral("Copyright (c) 2024 the Morvikelund developers.");

QString withCopyrightSign(QString text)
{
  return text.replace(QStringLiteral("(c)"), QStringLiteral("&copy;"));
}
}

namespace About
{

QString clientText()
{
  // the version has no hyphen: the build label is everything after the first
  const QString full = fullVersionText();
  const qsizetype hyphen = full.indexOf(QLatin1Char('-'));
  const QString version = hyphen < 0 ? full : full.left(hyphen);
  const QString label = hyphen < 0 ? QString() : full.mid(hyphen + 1);
  const QString site = Help::websiteUrl().toString();

  return QStringLiteral("<h2>Morvikelund v") + version.toHtmlEscaped() + QStringLiteral(" <small>") + label.toHtmlEscaped() +
    QStringLiteral("</small></h2>") + QStringLiteral("<p>") + withCopyrightSign(rightsNotice.toHtmlEscaped()) +
    QStringLiteral("</p>") + QStringLiteral("<p><a href=\"") + site.toHtmlEscaped() + QStringLiteral("\">") +
    site.toHtmlEscaped() + QStringLiteral("</a></p>");
}

QString serverText(const QString& about)
{
  // The text comes from the server: markup in it is shown, never rendered.
  // Escaping leaves "(c)" alone, so the sign is put in afterwards.
  return withCopyrightSign(Qt::convertFromPlainText(about, Qt::WhiteSpaceNormal));
}

void showServerAbout(QWidget* parent, const std::shared_ptr<Connection>& connection)
{
  if(!connection || !connection->rootObject())
    return;
  const QString about = connection->rootObject()->getPropertyValueString(QStringLiteral("about"), QString());
  QMessageBox::about(parent, Locale::tr(QStringLiteral("qtapp.about:morvikelund_server")), serverText(about));
}

}
