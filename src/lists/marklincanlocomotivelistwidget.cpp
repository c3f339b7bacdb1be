/*
 * Adds a toolbar to the list window, holding an action for each of the methods the list object
 * offers. Importing one locomotive depends on the table: the selection enables the action, and its
 * handler passes the first selected row's value to the server. Importing all and reloading need no
 * selection.
 */
#include "lists/marklincanlocomotivelistwidget.hpp"

#include <QToolBar>
#include <QVBoxLayout>

#include "editors/methodaction.hpp"
#include "foundation/theme.hpp"
#include "lists/tablewidget.hpp"
#include "mirror/object.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/callmethod.hpp"

MarklinCANLocomotiveListWidget::MarklinCANLocomotiveListWidget(const ObjectPtr& object, QWidget* parent)
  : ListWidget(object, parent)
  , m_toolbar{new QToolBar(this)}
{
  // Index 0 puts the toolbar above the table that the base constructor has already added.
  boxLayout()->insertWidget(0, m_toolbar);
  const auto icon = [](const char* name) { return QIcon(Theme::getIconFile(QString::fromLatin1(name))); };
  if(Method* method = m_object->getMethod(QStringLiteral("import_or_sync")))
  {
    m_actionImportOrSync = new MethodAction(icon("import_or_sync"), *method, [this]() { importOrSync(); }, this);
    // nothing to import before a row is selected
    m_actionImportOrSync->setForceDisabled(true);
    m_toolbar->addAction(m_actionImportOrSync);
  }
  if(Method* method = m_object->getMethod(QStringLiteral("import_or_sync_all")))
    m_toolbar->addAction(new MethodAction(icon("import_or_sync_all"), *method, this));
  if(Method* method = m_object->getMethod(QStringLiteral("reload")))
  {
    // The expanding spacer pushes the reload action to the far end of the toolbar.
    auto* spacer = new QWidget(m_toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spacer->show();
    m_toolbar->addWidget(spacer);
    m_toolbar->addAction(new MethodAction(icon("update"), *method, this));
  }
}

void MarklinCANLocomotiveListWidget::tableSelectionChanged()
{
  // Null when the object lacks "import_or_sync"; the selection then has nothing to control.
  if(!m_actionImportOrSync)
    return;
  const QItemSelectionModel* selection = m_tableWidget->selectionModel();
  // Without a selection model the action stays off, just as with an empty selection.
  m_actionImportOrSync->setForceDisabled(!selection || !selection->hasSelection());
}

void MarklinCANLocomotiveListWidget::importOrSync()
{
  // Only the first selected row is used, even when several are selected; a negative row means
  // none.
  const int row = m_tableWidget->firstSelectedRow();
  if(row < 0)
    return;
  // a row not loaded yet names no locomotive
  const QString value = m_tableWidget->tableModel()->getValue(0, row);
  if(!value.isEmpty())
    callMethod(m_actionImportOrSync->method(), nullptr, value);
}
