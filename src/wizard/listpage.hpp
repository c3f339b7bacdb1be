#pragma once

#include <QList>
#include <QString>

#include "wizard/textpage.hpp"

class QLineEdit;
class QListWidget;

// A text page with a searchable list; each row remembers its entry's index
// in the full list, so a filtered list still answers full-list positions.
class ListPage : public TextPage
{
public:
  explicit ListPage(QWidget* parent = nullptr);

  void setItems(QList<QString> items);
  //! Rebuilds the list from the entries that contain the search text
  //! (case-insensitive); no row is current afterwards.
  void updateItems();
  //! The current row's index in the full list, -1 without a current row.
  int selectedItemIndex() const;

protected:
  QList<QString> m_items;
  QLineEdit* m_search;
  QListWidget* m_list;
};
