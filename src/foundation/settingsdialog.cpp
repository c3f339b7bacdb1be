/*
 * Pairs a column of buttons with a stack of pages, each button showing its own page. The order of
 * the add calls sets the order of the buttons, and the first page added is the one shown at the
 * start.
 */
#include "foundation/settingsdialog.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "foundation/boardsettingswidget.hpp"
#include "foundation/developersettingswidget.hpp"
#include "foundation/generalsettingswidget.hpp"
#include "foundation/locale.hpp"
#include "foundation/statusbarsettingswidget.hpp"

SettingsDialog::SettingsDialog(QWidget* parent)
  : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
  , m_buttons{new QVBoxLayout()}
  , m_pages{new QStackedWidget(this)}
{
  setWindowTitle(Locale::tr(QStringLiteral("qtapp.mainmenu:settings")));

  add(new GeneralSettingsWidget(this));
  add(new StatusBarSettingsWidget(this));
  add(new BoardSettingsWidget(this));
  add(new DeveloperSettingsWidget(this));
  m_buttons->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(m_buttons);
  layout->addWidget(m_pages);
}

void SettingsDialog::add(SettingsBaseWidget* page)
{
  auto* button = new QPushButton(Locale::tr(page->title()), this);
  // Read before the page is added, so the count equals the index the page is about to get: 0 for
  // the first. Pages must not be removed or reordered later, as the buttons keep these numbers.
  const int index = m_pages->count();
  connect(button, &QPushButton::clicked, this, [this, index]() { m_pages->setCurrentIndex(index); });
  m_buttons->addWidget(button);
  m_pages->addWidget(page);
}
