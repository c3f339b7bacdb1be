/*
 * Turns an icon name into a resource path by trying three prefixes in the order of the active set,
 * and builds icons for actions, object classes and windows on top of that lookup. The active set
 * is static state shared by the whole program. Changing it affects later lookups only; icons
 * already handed out are not touched here.
 */
#include "foundation/theme.hpp"

#include <QFile>
#include <QWidget>

namespace
{
constexpr const char* iconPathDefault = ":/";
constexpr const char* iconPathDark = ":/dark/";
constexpr const char* iconPathLight = ":/light/";
constexpr const char* iconExtension = ".svg";

constexpr Theme::IconPaths iconPathsLight{iconPathLight, iconPathDefault, iconPathDark};
constexpr Theme::IconPaths iconPathsDark{iconPathDark, iconPathDefault, iconPathLight};
}

bool Theme::s_isDark = false;
Theme::IconSet Theme::s_iconSet = Theme::IconSet::Light;

void Theme::setDark(bool dark)
{
  s_isDark = dark;
  // Also replaces a set chosen through setIconSet(), so a set that differs from the dark flag must
  // be chosen after this call.
  s_iconSet = dark ? IconSet::Dark : IconSet::Light;
}

bool Theme::isDark()
{
  return s_isDark;
}

void Theme::setIconSet(IconSet iconSet)
{
  s_iconSet = iconSet;
}

const Theme::IconPaths& Theme::getIconPaths()
{
  return s_iconSet == IconSet::Dark ? iconPathsDark : iconPathsLight;
}

QString Theme::getIconFile(const QString& name)
{
  // The first existing file wins: with the dark set, "board" tries ":/dark/board.svg", then
  // ":/board.svg", then ":/light/board.svg".
  for(const char* prefix : getIconPaths())
  {
    QString path = QLatin1String(prefix) + name + QLatin1String(iconExtension);
    if(QFile::exists(path))
      return path;
  }
  return {};
}

QIcon Theme::getIcon(const QString& offName, const QString& onName)
{
  QIcon icon;
  icon.addFile(getIconFile(offName), QSize(), QIcon::Normal, QIcon::Off);
  icon.addFile(getIconFile(onName), QSize(), QIcon::Normal, QIcon::On);
  return icon;
}

QIcon Theme::getIconForClassId(const QString& classId)
{
  struct Entry
  {
    QLatin1String classId;
    QLatin1String iconName;
  };
  static const Entry table[] = {
    {QLatin1String("lua.script"), QLatin1String("lua")},
    {QLatin1String("lua.script_list"), QLatin1String("lua")},
    {QLatin1String("board"), QLatin1String("board")},
    {QLatin1String("list.board"), QLatin1String("board")},
    {QLatin1String("clock"), QLatin1String("clock")},
    {QLatin1String("train"), QLatin1String("train")},
    {QLatin1String("list.train"), QLatin1String("train")},
    {QLatin1String("train_route"), QLatin1String("route")},
    {QLatin1String("list.train_route"), QLatin1String("route")},
    {QLatin1String("zone"), QLatin1String("zone")},
    {QLatin1String("list.zone"), QLatin1String("zone")},
  };
  // A list class shares the icon of its items: "list.train" and "train" both give "train". A class
  // not in the table gets a null icon, which setWindowIcon() replaces.
  for(const auto& entry : table)
    if(classId == entry.classId)
      return getIcon(QString(entry.iconName));
  return {};
}

void Theme::setWindowIcon(QWidget& widget, const QString& classId)
{
  const QIcon icon = getIconForClassId(classId);
  widget.setWindowIcon(icon.isNull() ? QIcon(QStringLiteral(":/appicon.svg")) : icon);
}
