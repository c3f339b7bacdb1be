#include "tools/screenshotsettings.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace
{
void setUserPath(const QString& path)
{
  // the default format is the native one, which falls back on the ini path
  for(QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, path);
}
}

ScreenShotSettings::ScreenShotSettings()
{
  const QString userFile = QSettings().fileName();
  if(!m_folder.isValid())
  {
    qWarning("No temporary folder for the screenshot mode's settings: it uses the user's");
    m_fileName = userFile;
    return;
  }
  setUserPath(m_folder.path());
  m_fileName = QSettings().fileName();
  // the part below the settings folder is the same in both places
  const QString relative = m_fileName.mid(m_folder.path().size());
  if(userFile.endsWith(relative))
    m_userPath = userFile.left(userFile.size() - relative.size());
  QDir().mkpath(QFileInfo(m_fileName).absolutePath());
  if(QFile::exists(userFile))
    QFile::copy(userFile, m_fileName);
}

ScreenShotSettings::~ScreenShotSettings()
{
  if(!m_userPath.isEmpty())
    setUserPath(m_userPath);
}
