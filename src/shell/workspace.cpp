/*
 * Builds and takes apart the settings keys of open sub-windows. A list entry keeps its id
 * unescaped, while a window's group percent-encodes both world uuid and id. save() and read()
 * share one world group, so a list is found only under the uuid it was written with.
 */
#include "shell/workspace.hpp"

#include <QSettings>
#include <QUrl>

namespace Workspace
{

namespace
{
//! The world's group; the top level when the world has no uuid.
QString worldGroup(const QString& worldUuid)
{
  return escapeKeyPart(worldUuid);
}
}

QString typePrefix(SubWindowType type)
{
  switch(type)
  {
    case SubWindowType::Object:
      return QStringLiteral("object");
    case SubWindowType::Board:
      return QStringLiteral("board");
    case SubWindowType::Throttle:
      return QStringLiteral("throttle");
  }
  return {};
}

std::optional<SubWindowType> typeFromPrefix(const QString& prefix)
{
  // A new window kind must be added here as well as in typePrefix(), or its stored keys are not
  // recognised.
  for(SubWindowType type : {SubWindowType::Object, SubWindowType::Board, SubWindowType::Throttle})
    if(prefix == typePrefix(type))
      return type;
  return std::nullopt;
}

QString subWindowKey(SubWindowType type, const QString& id)
{
  return typePrefix(type) + QLatin1Char('/') + id;
}

QString escapeKeyPart(const QString& text)
{
  // "a/b" becomes "a%2Fb"; the encoded form is pure ASCII, so Latin-1 loses nothing.
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString windowGroup(const QString& worldUuid, SubWindowType type, const QString& id)
{
  return escapeKeyPart(worldUuid.isEmpty() ? zeroUuid : worldUuid) + QLatin1Char('/') + typePrefix(type) + QLatin1Char('/') + escapeKeyPart(id);
}

std::optional<Entry> parseKey(const QString& key)
{
  // "board/b1" gives a board with id "b1", while "board/a/b" has three parts and is rejected.
  const QStringList parts = key.split(QLatin1Char('/'), Qt::KeepEmptyParts);
  if(parts.size() != 2 || parts[1].isEmpty())
    return std::nullopt;
  const auto type = typeFromPrefix(parts[0]);
  if(!type)
    return std::nullopt;
  return Entry{*type, parts[1]};
}

void save(const QString& worldUuid, const QStringList& keys)
{
  QSettings settings;
  settings.beginGroup(worldGroup(worldUuid));
  settings.setValue(subWindowsKey, keys);
}

QStringList read(const QString& worldUuid)
{
  QSettings settings;
  settings.beginGroup(worldGroup(worldUuid));
  return settings.value(subWindowsKey).toStringList();
}

}
