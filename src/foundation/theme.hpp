#pragma once

#include <array>
#include <cstdint>

#include <QIcon>
#include <QString>

class QWidget;

// Resolves icon names to the compiled-in dark or light icon set.
class Theme
{
public:
  enum class IconSet : int32_t
  {
    Light = 0,
    Dark = 1,
  };

  using IconPaths = std::array<const char*, 3>;

  Theme() = delete;

  static void setDark(bool dark);
  static bool isDark();
  static void setIconSet(IconSet iconSet);
  // Resource prefixes of the active set, in search order.
  static const IconPaths& getIconPaths();

  // Resource path of the icon, or a null string when no set has it.
  static QString getIconFile(const QString& name);
  static inline QIcon getIcon(const QString& name)
  {
    return QIcon(getIconFile(name));
  }
  // Two-state icon for checkable actions.
  static QIcon getIcon(const QString& offName, const QString& onName);
  static QIcon getIconForClassId(const QString& classId);
  // Window icon of a window showing an object of classId; the application icon when the class has none.
  static void setWindowIcon(QWidget& widget, const QString& classId);

private:
  static bool s_isDark;
  static IconSet s_iconSet;
};
