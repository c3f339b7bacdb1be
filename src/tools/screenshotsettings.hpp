#pragma once

#include <QString>
#include <QTemporaryDir>

// While it lives, the application's user settings are a copy of the user's
// own in a temporary folder: a screenshot run places its windows and keeps
// its workspace there and leaves the user's settings file as it was.
// Settings objects made before it keep the file they were made on.
class ScreenShotSettings
{
public:
  ScreenShotSettings();
  ~ScreenShotSettings();

  ScreenShotSettings(const ScreenShotSettings&) = delete;
  ScreenShotSettings& operator=(const ScreenShotSettings&) = delete;

  //! The copy the settings are read from and written to now (the user's
  //! file only when no temporary folder could be made).
  const QString& fileName() const { return m_fileName; }

private:
  QTemporaryDir m_folder;
  //! Where the user's settings live; empty when they were not moved.
  QString m_userPath;
  QString m_fileName;
};
