#pragma once

#include <QWidget>
#include <cstddef>
#include <memory>
#include <vector>

#include "protocol/pendingrequest.hpp"

class AbstractVectorProperty;
class MethodIcon;
class Method;
class Object;
class ObjectVectorProperty;
class Property;
class QPushButton;
class QTableWidget;

// Editor of an input or output map: the map's connection settings above a
// table with one row per map entry, its key (with the element's picture),
// optional use and test cells and one editor per address column.
class IOMapWidget : public QWidget
{
  Q_OBJECT

public:
  IOMapWidget(std::shared_ptr<Object> object, QWidget* parent = nullptr);
  ~IOMapWidget() override;

  const std::shared_ptr<Object>& object() const { return m_object; }
  QTableWidget* table() const { return m_table; }
  //! Null when the map has no "swap_outputs" method.
  MethodIcon* swapIcon() const { return m_swapIcon; }
  const std::vector<QPushButton*>& testButtons() const { return m_testButtons; }
  int firstAddressColumn() const { return m_firstAddressColumn; }
  //! Sub-item fetches still waiting for their answer.
  int pendingSubItemFetches() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void updateItems(const std::vector<std::shared_ptr<Object>>& items);
  void updateSubItems(ObjectVectorProperty& property, int row);
  void subItemsReceived(int row, const std::vector<std::shared_ptr<Object>>& objects);
  void updateTableColumnLabels();
  void updateKeyIcons();
  void testClicked(std::size_t index);

  std::shared_ptr<Object> m_object;
  std::shared_ptr<Object> m_parentObject;
  const bool m_signalMap;
  AbstractVectorProperty* m_addresses;
  Property* m_ecosObject;
  ObjectVectorProperty* m_items;
  Method* m_test;
  QTableWidget* m_table;
  MethodIcon* m_swapIcon = nullptr;
  std::vector<QPushButton*> m_testButtons;
  std::vector<std::shared_ptr<Object>> m_itemObjects;
  std::vector<std::vector<std::shared_ptr<Object>>> m_subItemObjects;
  PendingRequest m_parentRequest;
  PendingRequest m_itemsRequest;
  //! Sub-item fetch per row. One updateItems starts a fetch for every row,
  //! so a single handle could not cancel them all.
  std::vector<PendingRequest> m_subItemsRequests;
  const int m_firstAddressColumn;
};
