/*
 * Turns the table's rowDragged() signal into a copy drag that carries the row's train id, and
 * starts no drag while that id is not loaded.
 */
#include "lists/trainlistwidget.hpp"

#include <QDrag>

#include "board/assigntrainmimedata.hpp"
#include "lists/tablewidget.hpp"

TrainListWidget::TrainListWidget(const ObjectPtr& object, QWidget* parent)
  : ThrottleObjectListWidget(object, parent)
{
  connect(m_tableWidget, &TableWidget::rowDragged, this, &TrainListWidget::startDrag);
}

QMimeData* TrainListWidget::dragData(int row) const
{
  const QString id = m_tableWidget->getRowObjectId(row);
  return id.isEmpty() ? nullptr : new AssignTrainMimeData(id);
}

void TrainListWidget::startDrag(int row)
{
  QMimeData* data = dragData(row);
  if(!data)
    return;
  auto* drag = new QDrag(m_tableWidget);
  // The drag takes ownership of the payload, so it is not deleted here.
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction);
}
