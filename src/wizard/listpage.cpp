/*
 * Rebuilds the visible rows from m_items whenever the entries or the search text change. The
 * stored entries are never filtered themselves, so clearing the search brings all of them back.
 */
#include "wizard/listpage.hpp"

#include <QLayout>
#include <QLineEdit>
#include <QListWidget>

#include "foundation/locale.hpp"

ListPage::ListPage(QWidget* parent)
  : TextPage(parent)
  , m_search{new QLineEdit(this)}
  , m_list{new QListWidget(this)}
{
  m_search->setPlaceholderText(Locale::tr(QStringLiteral("wizard.page.list:search")));
  layout()->addWidget(m_search);
  layout()->addWidget(m_list);
  connect(m_search, &QLineEdit::textChanged, this, [this]() { updateItems(); });
}

void ListPage::setItems(QList<QString> items)
{
  m_items = std::move(items);
  updateItems();
}

void ListPage::updateItems()
{
  const QString search = m_search->text();
  m_list->clear();
  for(int i = 0; i < m_items.size(); ++i)
  {
    if(!search.isEmpty() && !m_items[i].contains(search, Qt::CaseInsensitive))
      continue;
    auto* row = new QListWidgetItem(m_items[i], m_list);
    // With entries "a", "ab", "b" and the search "b", the two rows shown carry 1 and 2, not 0 and
    // 1.
    row->setData(Qt::UserRole, i);
  }
}

int ListPage::selectedItemIndex() const
{
  const QListWidgetItem* row = m_list->currentItem();
  return row ? row->data(Qt::UserRole).toInt() : -1;
}
