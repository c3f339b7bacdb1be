#pragma once

#include <memory>

#include "lists/lamppageswidget.hpp"

class InputMonitor;

// The inputs of an interface's input monitor as pages of 128 lamps; a click
// on a lamp simulates a change of that input while the world simulates.
class InputMonitorWidget : public LampPagesWidget
{
public:
  InputMonitorWidget(std::shared_ptr<InputMonitor> object, QWidget* parent = nullptr);
  ~InputMonitorWidget() override;

  //! One page per started 128 addresses.
  uint32_t pageCount() const override;
  //! The lamp of an address of the current page, or null.
  LEDWidget* getLED(uint32_t address) const;

protected:
  void updateLamps() override;
  void lampClicked(int index) override;

private:
  void showState(LEDWidget& led, uint32_t address) const;

  std::shared_ptr<InputMonitor> m_object;
};
