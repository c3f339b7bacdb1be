/*
 * Shows a server table and keeps the model's requested region in step with what the viewport
 * displays. setTableModel() attaches the model, restores the column widths saved under its class
 * id and connects scrolling and model resets. From then on each scroll bar change leads to
 * updateRegion(), and a reset passes through keepSelectedRow() before it and restoreSelectedRow()
 * after it. The mouse handlers share the press position and a flag to turn a long enough
 * left-button move into one rowDragged() signal.
 */
#include "lists/tablewidget.hpp"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <algorithm>

#include "mirror/tablemodel.hpp"
#include "shell/workspace.hpp"

TableWidget::TableWidget(QWidget* parent)
  : QTableView(parent)
{
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setWordWrap(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  const int height = QFontMetrics(font()).height();
  verticalHeader()->setDefaultSectionSize(height);
  horizontalHeader()->setDefaultSectionSize(height);
}

TableWidget::~TableWidget()
{
  // Without a model there is no class id to build the settings key from.
  if(!m_model)
    return;
  QList<QVariant> widths;
  for(int column = 0; column < m_model->columnCount(); ++column)
    widths.append(columnWidth(column));
  QSettings().setValue(columnSizesKey(m_model->classId()), widths);
}

QString TableWidget::columnSizesKey(const QString& classId)
{
  // the class id comes from the server: a "/" in it must not open a group
  return Workspace::escapeKeyPart(classId) + QStringLiteral("/column_sizes");
}

void TableWidget::setTableModel(const std::shared_ptr<TableModel>& model)
{
  Q_ASSERT(model);
  m_model = model;
  setModel(m_model.get());

  const QList<QVariant> widths = QSettings().value(columnSizesKey(m_model->classId())).toList();
  // Columns without a saved width get ten average characters: with 3 saved widths and 5 columns,
  // columns 3 and 4 use the default.
  const int defaultWidth = 10 * QFontMetrics(font()).averageCharWidth();
  for(int column = 0; column < m_model->columnCount(); ++column)
    setColumnWidth(column, column < widths.size() ? widths[column].toInt() : defaultWidth);

  // setModel() has already connected the view's own reset handling, and slots run in connection
  // order, so the row is selected again after that handling has cleared the selection.
  connect(m_model.get(), &QAbstractItemModel::modelAboutToBeReset, this, &TableWidget::keepSelectedRow);
  connect(m_model.get(), &QAbstractItemModel::modelReset, this, &TableWidget::restoreSelectedRow);

  for(QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
  {
    connect(bar, &QScrollBar::rangeChanged, this, &TableWidget::updateRegion);
    connect(bar, &QScrollBar::valueChanged, this, &TableWidget::updateRegion);
  }
  updateRegion();
}

void TableWidget::setFetchAll(bool value)
{
  if(m_fetchAll == value)
    return;
  m_fetchAll = value;
  if(m_model)
    updateRegion();
}

int TableWidget::firstSelectedRow() const
{
  const QItemSelectionModel* selection = selectionModel();
  if(!m_model || !selection)
    return -1;
  // selectedRows() lists only rows selected across all columns, so a single selected cell in a
  // wider table still gives -1.
  const QModelIndexList rows = selection->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

QString TableWidget::getRowObjectId(int row) const
{
  return m_model ? m_model->getRowObjectId(row) : QString();
}

QStringList TableWidget::getObjectIds() const
{
  QStringList ids;
  if(!m_model)
    return ids;
  const int rows = m_model->rowCount();
  ids.reserve(rows);
  for(int row = 0; row < rows; ++row)
    ids.append(getRowObjectId(row));
  return ids;
}

void TableWidget::updateRegion()
{
  if(!m_model)
    return;
  const int columns = m_model->columnCount();
  const int rows = m_model->rowCount();
  // An empty table must stop here: a count of 0 minus 1 would turn into a huge unsigned bound
  // below.
  if(columns <= 0 || rows <= 0)
    return;
  if(m_fetchAll)
  {
    m_model->setRegion(0, static_cast<uint32_t>(columns - 1), 0, static_cast<uint32_t>(rows - 1));
    return;
  }

  // The bounds are inclusive. With rows 10 to 24 of 100 in view, rows 10 to 25 are requested.
  // indexAt() gives -1 where the table ends before the viewport's edge, and then the last row or
  // column is the bound.
  const QSize size = viewport()->size();
  const QModelIndex topLeft = indexAt(QPoint(0, 0));
  const int rowMin = std::max(topLeft.row(), 0);
  const int columnMin = std::max(topLeft.column(), 0);
  const QModelIndex bottomLeft = indexAt(QPoint(0, size.height() - 1));
  const int rowMax = bottomLeft.row() == -1 ? rows - 1 : std::min(bottomLeft.row() + 1, rows - 1);
  const QModelIndex topRight = indexAt(QPoint(size.width() - 1, 0));
  const int columnMax = topRight.column() == -1 ? columns - 1 : std::min(topRight.column() + 1, columns - 1);
  m_model->setRegion(static_cast<uint32_t>(columnMin), static_cast<uint32_t>(columnMax), static_cast<uint32_t>(rowMin), static_cast<uint32_t>(rowMax));
}

void TableWidget::keepSelectedRow()
{
  // Cleared first, so that a reset with no row or several rows selected does not bring back a row
  // from an earlier reset. The row is remembered by its number, not by its object id.
  m_selectedRow = -1;
  if(QItemSelectionModel* selection = selectionModel())
    if(const QModelIndexList selected = selection->selectedRows(); selected.size() == 1)
      m_selectedRow = selected.first().row();
}

void TableWidget::restoreSelectedRow()
{
  // A reset that leaves the scroll bars unchanged emits none of their signals, so the region is
  // requested here.
  updateRegion();
  if(m_selectedRow != -1)
    selectRow(m_selectedRow);
}

void TableWidget::mousePressEvent(QMouseEvent* event)
{
  QTableView::mousePressEvent(event);
  if(event->button() == Qt::LeftButton)
    m_dragStartPosition = event->position().toPoint();
}

void TableWidget::mouseReleaseEvent(QMouseEvent* event)
{
  QTableView::mouseReleaseEvent(event);
  if(event->button() == Qt::LeftButton)
    m_dragging = false;
}

void TableWidget::mouseMoveEvent(QMouseEvent* event)
{
  QTableView::mouseMoveEvent(event);
  if(m_dragging || !(event->buttons() & Qt::LeftButton))
    return;
  // A move from (10, 10) to (14, 15) counts as 4 + 5 = 9 and starts no drag when the start
  // distance is 10.
  if((event->position().toPoint() - m_dragStartPosition).manhattanLength() < QApplication::startDragDistance())
    return;
  // The row comes from the press position, as the pointer may have reached a neighbouring row by
  // now.
  const QModelIndex index = indexAt(m_dragStartPosition);
  if(index.row() >= 0)
  {
    // Set before the signal: a slot may run a nested event loop, as QDrag::exec() does, and
    // further moves must not emit again.
    m_dragging = true;
    Q_EMIT rowDragged(index.row());
  }
}
