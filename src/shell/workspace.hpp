#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "shell/subwindowtype.hpp"

// Settings keys of the sub-windows and of the per-world workspace: the list
// of open windows stored under the world's uuid, and each window's own
// group. Server text (uuids, ids) is escaped before it becomes part of a
// key, so a "/" in it cannot move the key into another group.
namespace Workspace
{
//! Stands in for the uuid while no world is loaded.
inline const QString zeroUuid = QStringLiteral("00000000-0000-0000-0000-000000000000");
//! Key of the window list inside the world's group.
inline const QString subWindowsKey = QStringLiteral("sub_windows");

//! "object", "board", "throttle"; empty for any other value.
QString typePrefix(SubWindowType type);
std::optional<SubWindowType> typeFromPrefix(const QString& prefix);

//! The key of a sub-window in the main window's map and in the stored
//! list: prefix, "/", id.
QString subWindowKey(SubWindowType type, const QString& id);

//! One settings-key part holding text from the server: letters, digits and
//! "-._~" stay, everything else is percent-encoded; empty stays empty.
QString escapeKeyPart(const QString& text);

//! The window's group: world uuid (the zero uuid when empty), "/", prefix,
//! "/", id.
QString windowGroup(const QString& worldUuid, SubWindowType type, const QString& id);

struct Entry
{
  SubWindowType type;
  QString id;
};

//! A stored key split into type and id; nothing for a key that is not
//! exactly two parts, has an unknown prefix or an empty id.
std::optional<Entry> parseKey(const QString& key);

//! Writes the window list into the world's group (the top level for an
//! empty uuid).
void save(const QString& worldUuid, const QStringList& keys);
//! The window list stored under the world, in stored order.
QStringList read(const QString& worldUuid);
}
