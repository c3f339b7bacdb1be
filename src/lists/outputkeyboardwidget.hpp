#pragma once

#include <memory>
#include <utility>

#include "lists/lamppageswidget.hpp"

class Method;
class OutputKeyboard;

// The outputs of an interface's output keyboard as pages of lamps: one lamp
// per single output, a red and a green lamp per paired output. A click sets
// the output.
class OutputKeyboardWidget : public LampPagesWidget
{
public:
  OutputKeyboardWidget(std::shared_ptr<OutputKeyboard> object, QWidget* parent = nullptr);
  ~OutputKeyboardWidget() override;

  uint32_t pageCount() const override;
  //! Single outputs: the lamp of an address of the current page, or null.
  LEDWidget* getLED(uint32_t address) const;
  //! Paired outputs: the two lamps of an address of the current page, or nulls.
  std::pair<LEDWidget*, LEDWidget*> getLEDs(uint32_t address) const;

protected:
  void updateLamps() override;
  void lampClicked(int index) override;

private:
  //! Lamps exist only for a known output type and an address range.
  bool hasLamps() const;
  void showState(uint32_t address);

  std::shared_ptr<OutputKeyboard> m_object;
  Method* m_setOutputValueMethod;
};
