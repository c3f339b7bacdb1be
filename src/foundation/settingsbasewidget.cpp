/*
 * Lays out a scrollable settings page as a column of rows and ties each editor to its setting.
 * Editors take their initial value first and are connected afterwards, so building a page stores
 * nothing. The handlers keep a reference to the setting, which must therefore outlive the editor.
 */
#include "foundation/settingsbasewidget.hpp"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/locale.hpp"

SettingsBaseWidget::SettingsBaseWidget(QString trPrefix_, QWidget* parent)
  : QScrollArea(parent)
  , trPrefix{std::move(trPrefix_)}
  , m_content{new QWidget(this)}
  , m_column{new QVBoxLayout(m_content)}
{
  setMinimumSize(400, 400);
  // Lets the content widget follow the width of the scroll area instead of keeping its own size.
  setWidgetResizable(true);
  setWidget(m_content);
  m_content->show();
}

void SettingsBaseWidget::add(const QString& name, QWidget* widget)
{
  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel(Locale::tr(trPrefix + QLatin1Char(':') + name), m_content));
  row->addStretch();
  row->addWidget(widget);
  m_column->addLayout(row, 0);
}

void SettingsBaseWidget::add(const QString& name, QLayout* layout)
{
  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel(Locale::tr(trPrefix + QLatin1Char(':') + name), m_content));
  row->addStretch();
  row->addLayout(layout);
  m_column->addLayout(row, 0);
}

void SettingsBaseWidget::addSettingOnOff(Setting<bool>& setting)
{
  auto* checkBox = new QCheckBox(m_content);
  checkBox->setChecked(setting.value());
  connect(checkBox, &QCheckBox::toggled, checkBox, [&setting](bool checked) { setting.setValue(checked); });
  add(setting.key, checkBox);
}

void SettingsBaseWidget::addSettingDir(Setting<QString>& setting)
{
  auto* lineEdit = new QLineEdit(setting.value(), m_content);
  // Fires on every edit, so partly typed paths are stored too.
  connect(lineEdit, &QLineEdit::textChanged, lineEdit, [&setting](const QString& text) { setting.setValue(text); });

  auto* browse = new QToolButton(m_content);
  connect(browse, &QToolButton::clicked, this,
    [this, lineEdit]()
    {
      const QString dir = QFileDialog::getExistingDirectory(this, Locale::tr(QStringLiteral("settings:select_folder")),
        lineEdit->text(), QFileDialog::ShowDirsOnly);
      // A cancelled dialog returns an empty string and leaves the path alone. Otherwise setText
      // triggers textChanged, which does the storing.
      if(!dir.isEmpty())
        lineEdit->setText(dir);
    });

  auto* layout = new QHBoxLayout();
  layout->addWidget(lineEdit);
  layout->addWidget(browse);
  add(setting.key, layout);
}

void SettingsBaseWidget::done()
{
  // The stretch takes up the spare height, so call this last: rows added later would land beneath
  // it.
  m_column->addStretch();
}
