#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "editors/ledwidget.hpp"

class AbstractProperty;
class Object;
class QAction;
class QGridLayout;
class QToolBar;

// Pages of 128 lamps over the addresses of an interface's monitor object:
// the toolbar with previous and next page and the caption grouping, the
// captions, and the keys Home, End, Left and Right. The monitors decide how
// many pages there are and what each lamp shows.
class LampPagesWidget : public QWidget
{
public:
  static constexpr uint32_t lampCount = 128;

  uint32_t page() const { return m_page; }
  uint32_t groupBy() const { return m_groupBy; }
  //! Null when the page holds no lamp there.
  LEDWidget* lamp(int index) const { return m_leds[static_cast<size_t>(index)]; }
  QAction* previousPageAction() const { return m_previousPageAction; }
  QAction* nextPageAction() const { return m_nextPageAction; }
  QToolBar* toolbar() const { return m_toolbar; }

  //! Pages of the address range; 0 without one.
  virtual uint32_t pageCount() const = 0;
  void setPage(uint32_t page);
  void setGroupBy(uint32_t groupBy);
  //! Page actions, then every lamp's caption, visibility and state.
  void updateLEDs();

protected:
  //! Without "address_min" or "address_max" there is no range to show.
  LampPagesWidget(Object& object, const QString& titleKey, const QString& icon, std::initializer_list<uint32_t> groupings, QWidget* parent);

  bool hasRange() const { return m_addressMin && m_addressMax; }
  uint32_t addressMin() const;
  uint32_t addressMax() const;
  //! The address of a slot of the current page of perPage slots.
  uint32_t pageAddress(uint32_t slot, uint32_t perPage = lampCount) const { return addressMin() + m_page * perPage + slot; }
  //! The slot of an address on the current page of perPage slots, or none.
  std::optional<uint32_t> pageSlot(uint32_t address, uint32_t perPage = lampCount) const;
  //! The caption of an address by the grouping.
  QString caption(uint32_t address) const;
  //! Adds lamp index to the grid at row and column; its clicks reach lampClicked.
  LEDWidget* addLamp(int index, const LEDWidget::Colors& colors, int row, int column);
  //! Shows the lamps of the current page.
  virtual void updateLamps() = 0;
  virtual void lampClicked(int index) = 0;

  void keyReleaseEvent(QKeyEvent* event) override;

  std::array<LEDWidget*, lampCount> m_leds{};
  uint32_t m_page = 0;
  uint32_t m_groupBy = 1;

private:
  AbstractProperty* m_addressMin;
  AbstractProperty* m_addressMax;
  QToolBar* m_toolbar;
  QGridLayout* m_grid;
  QAction* m_previousPageAction;
  QAction* m_nextPageAction;
};
