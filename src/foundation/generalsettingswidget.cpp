/*
 * Builds the settings page for language and automatic connection. The language list comes from the
 * tables on disk: each readable one is loaded briefly to ask for its own name, and a later choice
 * is stored and followed by a restart notice.
 */
#include "foundation/generalsettingswidget.hpp"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <filesystem>

#include "foundation/generalsettings.hpp"
#include "foundation/locale.hpp"
#include "foundation/standardpaths.hpp"

namespace
{
// The language's name in its own words, or empty when the table cannot be read.
QString ownLanguageName(const QString& path, const QString& language)
{
  // The Locale constructor throws on an unreadable or damaged table, so one bad file costs its own
  // entry and not the whole page.
  try
  {
    const Locale table(std::filesystem::path(path.toStdString()));
    // The table is loaded without a parent, so one that lacks this key gives the key itself back,
    // which is not empty and is still listed.
    return table.translate(QStringLiteral("language:") + language);
  }
  catch(const std::exception&)
  {
    return {};
  }
}

// QDir cleans the folder it lists ("./lang" becomes "lang"), the table's own
// path is kept as start-up joined it.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b)
{
  return a.lexically_normal() == b.lexically_normal();
}
}

GeneralSettingsWidget::GeneralSettingsWidget(QWidget* parent)
  : SettingsBaseWidget(QStringLiteral("qtapp.settings.general"), parent)
{
  auto& settings = GeneralSettings::instance();

  auto* language = new QComboBox(content());
  const QDir dir(QString::fromStdString(getLocalePath().string()), QStringLiteral("*.lang"), QDir::NoSort,
    QDir::Files | QDir::Readable);
  for(const QFileInfo& entry : dir.entryInfoList())
  {
    const QString baseName = entry.baseName();
    if(baseName == QLatin1String("neutral"))
      continue;
    const QString text = ownLanguageName(entry.filePath(), baseName);
    if(text.isEmpty())
      continue;
    // The base name travels as item data: en-us.lang is stored as en-us.
    language->addItem(text, baseName);
    // Selection follows the table in use, not the stored setting. Without a match the first item
    // stays selected.
    if(Locale::instance && samePath(std::filesystem::path(entry.filePath().toStdString()), Locale::instance->filename))
      language->setCurrentIndex(language->count() - 1);
  }
  // Connected after the list is filled, so choosing the initial item neither stores anything nor
  // opens the message box.
  connect(language, &QComboBox::currentIndexChanged, this,
    [this, language](int index)
    {
      GeneralSettings::instance().language.setValue(language->itemData(index, Qt::UserRole).toString());
      QMessageBox::information(this, Locale::tr(QStringLiteral("qtapp.settings:restart_required")),
        Locale::tr(QStringLiteral("qtapp.settings.general:language_changed_restart_required")), QMessageBox::Ok);
    });
  add(settings.language.key, language);

  addSettingOnOff(settings.connectAutomaticallyToDiscoveredServer);
  done();
}
