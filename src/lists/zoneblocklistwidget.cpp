/*
 * Keeps the blocks of a zone highlighted while the toolbar action is checked. The action, model
 * resets and the destructor all go through updateHighlight(), which compares the table's ids with
 * the blocks already highlighted and applies just the difference. One colour is borrowed from the
 * shared pool while there are blocks to show, and without a highlight object nothing happens.
 */
#include "lists/zoneblocklistwidget.hpp"

#include <QAction>
#include <QSet>
#include <QToolBar>

#include "board/blockhighlight.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "lists/tablewidget.hpp"
#include "mirror/tablemodel.hpp"
#include "shell/mainwindow.hpp"

ZoneBlockListWidget::ZoneBlockListWidget(const ObjectPtr& list, QWidget* parent)
  : ZoneBlockListWidget(list, MainWindow::instance ? MainWindow::instance->blockHighlight() : nullptr, parent)
{
}

ZoneBlockListWidget::ZoneBlockListWidget(const ObjectPtr& list, BlockHighlight* highlight, QWidget* parent)
  : ObjectListWidget(list, parent)
  , m_highlight{highlight}
{
  // The highlight needs the id of every row, including those scrolled out of view, and rows
  // outside the region may have none.
  m_tableWidget->setFetchAll(true);
  if(m_toolbar)
  {
    m_toolbar->addSeparator();
    m_highlightAction = m_toolbar->addAction(QIcon(Theme::getIconFile(QStringLiteral("highlight_zone"))), Locale::tr(QStringLiteral("list.zone:highlight_zone")));
    m_highlightAction->setCheckable(true);
    connect(m_highlightAction, &QAction::triggered, this, &ZoneBlockListWidget::updateHighlight);
  }
}

ZoneBlockListWidget::~ZoneBlockListWidget()
{
  if(m_highlightAction && m_highlightAction->isChecked())
  {
    // With the action unchecked, updateHighlight() wants no blocks, so it removes them all and
    // releases the colour. setChecked() does not emit triggered(), hence the direct call.
    m_highlightAction->setChecked(false);
    updateHighlight();
  }
}

void ZoneBlockListWidget::setTableModel(const std::shared_ptr<TableModel>& model)
{
  ObjectListWidget::setTableModel(model);
  connect(model.get(), &QAbstractItemModel::modelReset, this,
    [this]()
    {
      if(m_highlightAction && m_highlightAction->isChecked())
        updateHighlight();
    });
}

void ZoneBlockListWidget::updateHighlight()
{
  if(!m_highlight || !m_highlightAction)
    return;
  QStringList ids;
  if(m_highlightAction->isChecked())
  {
    // rows not loaded yet have no id to highlight
    for(const QString& id : m_tableWidget->getObjectIds())
      if(!id.isEmpty() && !ids.contains(id))
        ids.append(id);
    if(!ids.isEmpty() && m_highlightColor == Color::None)
      m_highlightColor = m_highlight->colorPool().aquire();
  }

  // With A and B highlighted and rows B and C now in the table, A is removed, B stays untouched
  // and C is added.
  const QSet<QString> wanted(ids.begin(), ids.end());
  for(auto it = m_highlightedBlocks.begin(); it != m_highlightedBlocks.end();)
  {
    if(!wanted.contains(it.key()))
    {
      m_highlight->remove(it.key(), it.value());
      it = m_highlightedBlocks.erase(it);
    }
    else
      ++it;
  }
  for(const QString& id : std::as_const(ids))
    if(!m_highlightedBlocks.contains(id))
    {
      m_highlight->add(id, m_highlightColor);
      m_highlightedBlocks.insert(id, m_highlightColor);
    }

  // The colour goes back only after the loop above has removed the blocks that used it.
  if(ids.isEmpty() && m_highlightColor != Color::None)
  {
    m_highlight->colorPool().release(m_highlightColor);
    m_highlightColor = Color::None;
  }
}
