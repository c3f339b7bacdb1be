/*
 * Swaps a tab's page by removing and reinserting the tab, so icon, text and current index are read
 * first.
 */
#include "foundation/settabwidget.hpp"

#include <QTabWidget>

void setTabWidget(QTabWidget* tabWidget, int index, QWidget* widget)
{
  const int current = tabWidget->currentIndex();
  const QIcon icon = tabWidget->tabIcon(index);
  const QString text = tabWidget->tabText(index);
  tabWidget->removeTab(index);
  tabWidget->insertTab(index, widget, icon, text);
  tabWidget->setCurrentIndex(current);
}
