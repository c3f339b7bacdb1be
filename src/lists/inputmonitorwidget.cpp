/*
 * Binds an input monitor to the lamp pages of its base class. A state change arrives as a signal
 * with one address and refreshes that lamp alone, if it is on the current page; page and grouping
 * changes refresh all lamps through updateLEDs(). Clicks go the other way, from lamp index to
 * address to the monitor.
 */
#include "lists/inputmonitorwidget.hpp"

#include "mirror/inputmonitor.hpp"
#include "protocol/connection.hpp"

// The base reads *object before the pointer is moved into m_object, since base classes are
// initialised first.
InputMonitorWidget::InputMonitorWidget(std::shared_ptr<InputMonitor> object, QWidget* parent)
  : LampPagesWidget(*object, QStringLiteral("hardware:input_monitor"), QStringLiteral("input_monitor"), {1, 4, 8, 16}, parent)
  , m_object{std::move(object)}
{
  // without an address range there is nothing to show or to click
  if(hasRange())
    for(int i = 0; i < static_cast<int>(lampCount); ++i)
      addLamp(i, LEDWidget::colors, i / 16, i % 16);
  connect(m_object.get(), &InputMonitor::inputStateChanged, this,
    [this](uint32_t address)
    {
      if(LEDWidget* led = getLED(address))
        showState(*led, address);
    });
  updateLEDs();
}

InputMonitorWidget::~InputMonitorWidget() = default;

uint32_t InputMonitorWidget::pageCount() const
{
  // Rounds up: addresses 1 to 128 give 255 >> 7 = 1 page, 1 to 129 give 256 >> 7 = 2.
  return hasRange() ? (addressMax() + lampCount - addressMin()) >> 7 : 0;
}

LEDWidget* InputMonitorWidget::getLED(uint32_t address) const
{
  if(!hasRange())
    return nullptr;
  const auto slot = pageSlot(address);
  return slot ? m_leds[*slot] : nullptr;
}

void InputMonitorWidget::showState(LEDWidget& led, uint32_t address) const
{
  const auto& state = m_object->getInputState(address);
  led.setEnabled(state.used);
  led.setState(state.value == 1 ? LEDWidget::State::Off : state.value == 2 ? LEDWidget::State::On : LEDWidget::State::Undefined);
}

void InputMonitorWidget::updateLamps()
{
  if(!hasRange())
    return;
  const uint32_t max = addressMax();
  for(uint32_t i = 0; i < lampCount; ++i)
  {
    const uint32_t address = pageAddress(i);
    LEDWidget& led = *m_leds[i];
    showState(led, address);
    led.setText(caption(address));
    // Hides the slots past the range: with addresses 1 to 130, the second page shows only 129 and
    // 130.
    led.setVisible(address <= max);
  }
}

void InputMonitorWidget::lampClicked(int index)
{
  const auto& world = m_object->connection() ? m_object->connection()->world() : nullptr;
  // A missing simulation property counts as false, so the click is dropped.
  if(world && world->getPropertyValueBool(QStringLiteral("simulation"), false))
    m_object->simulateInputChange(pageAddress(static_cast<uint32_t>(index)));
}
