/*
 * Shows the server log in a table with compact rows of fixed height and scrolls to the end as the
 * model grows. Scroll bar signals keep one flag up to date, and the handler of the model's row
 * count signal reads it to decide whether to follow. Column widths are read from the settings on
 * construction and written back on destruction.
 */
#include "shell/serverlogwidget.hpp"

#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>

#include "mirror/serverlogtablemodel.hpp"
#include "protocol/connection.hpp"

ServerLogWidget::ServerLogWidget(std::shared_ptr<Connection> connection, QWidget* parent)
  : QTableView(parent)
  , m_model{std::make_unique<ServerLogTableModel>(std::move(connection))}
{
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setWordWrap(false);

  const int rowHeight = fontMetrics().height() + 1;
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // the style's minimum would otherwise keep the rows taller than the text
  verticalHeader()->setMinimumSectionSize(rowHeight);
  verticalHeader()->setDefaultSectionSize(rowHeight);
  horizontalHeader()->setDefaultSectionSize(rowHeight);
  horizontalHeader()->setStretchLastSection(true);

  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this]() { updateStickToBottom(); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this]() { updateStickToBottom(); });

  setModel(m_model.get());
  connect(m_model.get(), &ServerLogTableModel::rowCountChanged, this,
    [this]()
    {
      if(m_stickToBottom)
        scrollToBottom();
    });

  const int w = fontMetrics().averageCharWidth();
  setColumnWidth(0, 25 * w);
  setColumnWidth(1, 20 * w);
  setColumnWidth(2, 10 * w);

  // the message column stretches, so its stored width is not applied
  const QVariantList sizes = QSettings().value(QLatin1String(settingColumSizes)).toList();
  for(int column = 0; column < 3 && column < sizes.size(); ++column)
    setColumnWidth(column, sizes[column].toInt());
}

ServerLogWidget::~ServerLogWidget()
{
  QVariantList sizes;
  for(int column = 0; column < 4; ++column)
    sizes.append(columnWidth(column));
  QSettings().setValue(QLatin1String(settingColumSizes), sizes);

  // the view must not keep a model that is about to go
  setModel(nullptr);
  m_model.reset();
}

void ServerLogWidget::updateStickToBottom()
{
  // rowAt() gives -1 when the bottom pixel lies below the last row, so a table that does not fill
  // its viewport counts as being at the end. With 100 rows in a full viewport, only row 99 at the
  // bottom edge keeps the view following.
  const int row = rowAt(viewport()->height() - 1);
  m_stickToBottom = row == -1 || row + 1 == m_model->rowCount();
}
