/*
 * Maps output addresses to the lamps of the current page and back. A single output takes one lamp,
 * a paired output two neighbours in m_leds: lamps 2k and 2k + 1 for slot k. The constructor
 * creates the lamps once, updateLamps gives them captions and visibility for the page, and
 * showState sets them from the keyboard's state, also when outputStateChanged fires. lampClicked
 * goes the other way and only calls the method, leaving the lamp itself to showState.
 */
#include "lists/outputkeyboardwidget.hpp"

#include "mirror/outputkeyboard.hpp"
#include "protocol/callmethod.hpp"

namespace
{
// Paging of pairs counts addresses, not lamps, so a page holds half as many.
constexpr uint32_t pairsPerPage = LampPagesWidget::lampCount / 2;

//! The value argument of "set_output_value": a single output's off and on,
//! or the first and the second output of a pair.
enum class OutputValue : uint8_t
{
  OffOrFirst = 1,
  OnOrSecond = 2,
};

// A state of another type, or with a value other than 1 and 2, shows as undefined rather than as
// off.
LEDWidget::State singleState(const OutputKeyboard::OutputState& state)
{
  if(state.type == 1 && state.value == 1)
    return LEDWidget::State::Off;
  if(state.type == 1 && state.value == 2)
    return LEDWidget::State::On;
  return LEDWidget::State::Undefined;
}

//! The state of the lamp that stands for value of a pair.
LEDWidget::State pairState(const OutputKeyboard::OutputState& state, uint8_t value)
{
  // In a valid pair exactly one lamp is on: value 2 gives Off for the first lamp and On for the
  // second.
  if(state.type != 2 || (state.value != 1 && state.value != 2))
    return LEDWidget::State::Undefined;
  return state.value == value ? LEDWidget::State::On : LEDWidget::State::Off;
}
}

// The base class is initialised before the members, so object is still filled when it is
// dereferenced there. After the move it is empty, which is why the method is looked up through
// m_object.
OutputKeyboardWidget::OutputKeyboardWidget(std::shared_ptr<OutputKeyboard> object, QWidget* parent)
  : LampPagesWidget(*object, QStringLiteral("hardware:output_keyboard"), QStringLiteral("output_keyboard"), {1, 2, 8, 16}, parent)
  , m_object{std::move(object)}
  , m_setOutputValueMethod{m_object->getMethod(QStringLiteral("set_output_value"))}
{
  if(hasLamps())
  {
    for(int i = 0; i < static_cast<int>(lampCount); ++i)
    {
      // Pairs stand one above the other: lamps 34 and 35 get rows 2 and 3, both in column 1.
      if(m_object->outputType() == 1)
        addLamp(i, LEDWidget::colorsPurple, i / 16, i % 16);
      else
        addLamp(i, i % 2 == 0 ? LEDWidget::colorsRed : LEDWidget::colorsGreen, 2 * (i / 32) + (i % 2), (i / 2) % 16);
    }
  }
  connect(m_object.get(), &OutputKeyboard::outputStateChanged, this, &OutputKeyboardWidget::showState);
  updateLEDs();
}

OutputKeyboardWidget::~OutputKeyboardWidget() = default;

bool OutputKeyboardWidget::hasLamps() const
{
  // without the method a lamp could not set anything
  return hasRange() && m_setOutputValueMethod && (m_object->outputType() == 1 || m_object->outputType() == 2);
}

uint32_t OutputKeyboardWidget::pageCount() const
{
  if(!hasRange())
    return 0;
  const uint32_t n = addressMax() - addressMin() + 1;
  // Rounds up to whole pages, the shift dividing by 128: 200 single outputs give 327 >> 7 = 2
  // pages, 200 pairs need 400 lamps and give 527 >> 7 = 4.
  return ((m_object->outputType() == 2 ? 2 * n : n) + lampCount - 1) >> 7;
}

LEDWidget* OutputKeyboardWidget::getLED(uint32_t address) const
{
  if(!hasLamps() || m_object->outputType() != 1)
    return nullptr;
  const auto slot = pageSlot(address);
  return slot ? m_leds[*slot] : nullptr;
}

std::pair<LEDWidget*, LEDWidget*> OutputKeyboardWidget::getLEDs(uint32_t address) const
{
  if(!hasLamps() || m_object->outputType() != 2)
    return {nullptr, nullptr};
  const auto pair = pageSlot(address, pairsPerPage);
  if(!pair)
    return {nullptr, nullptr};
  return {m_leds[2 * *pair], m_leds[2 * *pair + 1]};
}

void OutputKeyboardWidget::showState(uint32_t address)
{
  // The address may lie on another page. Then getLED and getLEDs both come back empty and nothing
  // is touched; the state is read again when its page is shown.
  const auto& state = m_object->getOutputState(address);
  if(LEDWidget* led = getLED(address))
  {
    led->setEnabled(state.used);
    led->setState(singleState(state));
  }
  else if(auto [first, second] = getLEDs(address); first && second)
  {
    first->setEnabled(state.used);
    first->setState(pairState(state, 1));
    second->setEnabled(state.used);
    second->setState(pairState(state, 2));
  }
}

void OutputKeyboardWidget::updateLamps()
{
  if(!hasLamps())
    return;
  const uint32_t max = addressMax();
  const bool pairs = m_object->outputType() == 2;
  for(uint32_t i = 0; i < lampCount; ++i)
  {
    // Both lamps of a pair get the same address and caption: lamps 6 and 7 belong to slot 3.
    const uint32_t address = pairs ? pageAddress(i / 2, pairsPerPage) : pageAddress(i);
    LEDWidget& led = *m_leds[i];
    led.setText(caption(address));
    // The last page can reach beyond the address range; its surplus lamps are hidden.
    led.setVisible(address <= max);
  }
  const uint32_t perPage = pairs ? pairsPerPage : lampCount;
  for(uint32_t k = 0; k < perPage; ++k)
    showState(pageAddress(k, perPage));
}

void OutputKeyboardWidget::lampClicked(int index)
{
  if(!hasLamps())
    return;
  const auto i = static_cast<uint32_t>(index);
  if(m_object->outputType() == 1)
  {
    const uint32_t address = pageAddress(i);
    // on turns off, anything else on
    const auto value = m_leds[i]->state() == LEDWidget::State::On ? OutputValue::OffOrFirst : OutputValue::OnOrSecond;
    callMethod(*m_setOutputValueMethod, nullptr, static_cast<int64_t>(address), value);
  }
  else
  {
    // Lamp 7 is the odd lamp of slot 3, so it sends that slot's address with OnOrSecond. Unlike a
    // single output, the lamp's present state plays no part.
    const uint32_t address = pageAddress(i / 2, pairsPerPage);
    callMethod(*m_setOutputValueMethod, nullptr, static_cast<int64_t>(address), i % 2 == 0 ? OutputValue::OffOrFirst : OutputValue::OnOrSecond);
  }
}
