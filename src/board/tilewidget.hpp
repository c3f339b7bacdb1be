#pragma once

#include <QWidget>
#include <memory>
#include <vector>

class Object;
class ObjectProperty;
class QTabWidget;

// The editor of one tile object (and of a booster): the tile's picture, the
// form of its uncategorised properties beside it, and below them one tab per
// category and per sub-object, the sub-object tabs following their
// property's object and its Enabled, Visible and DisplayName attributes.
class TileWidget : public QWidget
{
public:
  TileWidget(std::shared_ptr<Object> object, QWidget* parent = nullptr);
  //! Withdraws the sub-object fetches, then deletes the pages before the
  //! object goes.
  ~TileWidget() override;

  //! Null when the object gave no tab.
  QTabWidget* tabWidget() const { return m_tabWidget; }

private:
  struct SubObjectTab
  {
    ObjectProperty& property;
    //! The tab's page: a placeholder until the sub-object's editor replaces it.
    QWidget* page;
    int requestId = -1;
  };

  void addSubObjectTab(ObjectProperty& property);
  //! Shows an empty page and fetches the sub-object again.
  void reload(SubObjectTab& tab);
  void fetch(SubObjectTab& tab);
  //! Puts page into the tab (the old page goes) and applies the item's states.
  void setPage(SubObjectTab& tab, QWidget* page);
  int indexOf(const SubObjectTab& tab) const;

  std::shared_ptr<Object> m_object;
  QTabWidget* m_tabWidget;
  std::vector<std::unique_ptr<SubObjectTab>> m_subObjects;
};
