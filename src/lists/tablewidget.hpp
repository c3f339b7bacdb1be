#pragma once

#include <QPoint>
#include <QStringList>
#include <QTableView>
#include <memory>

class TableModel;

// Table view of a server table: asks the model only for the cells it can
// show (plus one row below and one column to the right), keeps a lone
// selected row across the model resets that server updates cause, keeps
// its column widths per table class and reports the start of a row drag.
class TableWidget : public QTableView
{
  Q_OBJECT

public:
  explicit TableWidget(QWidget* parent = nullptr);
  //! Saves the column widths when a model is set.
  ~TableWidget() override;

  //! The model must not be empty.
  void setTableModel(const std::shared_ptr<TableModel>& model);
  const std::shared_ptr<TableModel>& tableModel() const { return m_model; }

  //! While on, the region is the whole table and does not follow scrolling.
  void setFetchAll(bool value);
  bool fetchAll() const { return m_fetchAll; }

  //! Empty without a model or while the row's id cell is not loaded.
  QString getRowObjectId(int row) const;
  //! The row ids in row order; an entry is empty for a row not loaded.
  QStringList getObjectIds() const;
  //! The first selected row; -1 without a model or a selected row.
  int firstSelectedRow() const;

  //! Settings key of the column widths of a table class.
  static QString columnSizesKey(const QString& classId);

public Q_SLOTS:
  void updateRegion();

Q_SIGNALS:
  //! The user started dragging from the row; at most once per left press.
  void rowDragged(int row);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  void keepSelectedRow();
  void restoreSelectedRow();

  std::shared_ptr<TableModel> m_model;
  int m_selectedRow = -1;
  QPoint m_dragStartPosition;
  bool m_dragging = false;
  bool m_fetchAll = false;
};
