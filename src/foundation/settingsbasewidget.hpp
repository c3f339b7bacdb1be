#pragma once

#include <QComboBox>
#include <QScrollArea>
#include <QString>

#include "foundation/enum.hpp"
#include "foundation/setting.hpp"

class QLayout;
class QVBoxLayout;

// One page of the settings dialog: a column of rows, a translated label on
// the left and an editor on the right that stores its setting at once.
class SettingsBaseWidget : public QScrollArea
{
public:
  //! Translation key (not text) of the page title.
  virtual QString title() const = 0;

  //! A row labelled with the translation of trPrefix + ":" + name.
  void add(const QString& name, QWidget* widget);
  void add(const QString& name, QLayout* layout);

  void addSettingOnOff(Setting<bool>& setting);
  void addSettingDir(Setting<QString>& setting);
  template<class T>
  void addSettingEnumDropdown(Setting<T>& setting);

  //! Ends the page: the rows stay at the top.
  void done();

  QWidget* content() const { return m_content; }

  const QString trPrefix;

protected:
  SettingsBaseWidget(QString trPrefix, QWidget* parent);

private:
  QWidget* m_content;
  QVBoxLayout* m_column;
};

template<class T>
void SettingsBaseWidget::addSettingEnumDropdown(Setting<T>& setting)
{
  const QString enumName = QString::fromLatin1(EnumValues<T>::name.data(), static_cast<qsizetype>(EnumValues<T>::name.size()));
  const T current = setting.value();

  auto* comboBox = new QComboBox(m_content);
  for(const T value : SettingEnum<T>::values)
  {
    comboBox->addItem(translateEnum(enumName, static_cast<qint64>(value)), static_cast<unsigned int>(value));
    if(value == current)
      comboBox->setCurrentIndex(comboBox->count() - 1);
  }
  // connected only now, so filling the list writes nothing
  connect(comboBox, &QComboBox::currentIndexChanged, comboBox,
    [comboBox, &setting](int /*index*/) { setting.setValue(static_cast<T>(comboBox->currentData(Qt::UserRole).toUInt())); });

  add(setting.key, comboBox);
}
