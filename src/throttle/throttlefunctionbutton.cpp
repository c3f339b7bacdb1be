/*
 * Binds a button to the properties of one decoder function. Mouse signals of the base class end in
 * writeValue, which only writes the "value" property; colour and image follow when that property
 * or "function" reports a change, through functionOrValueChanged. The button therefore shows the
 * state of the mirrored object, not the state it has asked for.
 */
#include "throttle/throttlefunctionbutton.hpp"

#include "editors/editorsupport.hpp"
#include "foundation/enum.hpp"
#include "mirror/object.hpp"
#include "throttle/throttlestyle.hpp"

namespace
{
QString numberText(const AbstractProperty* number)
{
  return number ? QStringLiteral("F%1").arg(number->toInt()) : QStringLiteral("F?");
}
}

// m_functionObject is declared before the property pointers and so is initialised before them;
// they must be looked up through it, as the parameter has already been moved from.
ThrottleFunctionButton::ThrottleFunctionButton(ObjectPtr function, QWidget* parent)
  : ThrottleButton(parent)
  , m_functionObject{std::move(function)}
  , m_numberProperty{m_functionObject->getProperty(QStringLiteral("number"))}
  , m_nameProperty{m_functionObject->getProperty(QStringLiteral("name"))}
  , m_typeProperty{m_functionObject->getProperty(QStringLiteral("type"))}
  , m_functionProperty{m_functionObject->getProperty(QStringLiteral("function"))}
  , m_valueProperty{m_functionObject->getProperty(QStringLiteral("value"))}
{
  if(m_numberProperty)
    connect(m_numberProperty, &AbstractProperty::valueChangedInt, this, [this](int n) { setText(QStringLiteral("F%1").arg(n)); });
  if(m_nameProperty)
  {
    connect(m_nameProperty, &AbstractProperty::valueChangedString, this, [this](const QString& name) { setToolTip(Editor::plainToolTip(name)); });
    setToolTip(Editor::plainToolTip(m_nameProperty->toString()));
  }
  if(m_functionProperty)
    connect(m_functionProperty, &BaseProperty::valueChanged, this, &ThrottleFunctionButton::functionOrValueChanged);
  if(m_valueProperty)
    connect(m_valueProperty, &BaseProperty::valueChanged, this, &ThrottleFunctionButton::functionOrValueChanged);
  else
    setEnabled(false);

  setText(numberText(m_numberProperty));
  // The signals report later changes only, so the present state is applied once by hand.
  functionOrValueChanged();

  // The clicked signal stays unconnected: release() calls click() itself, so a toggling function
  // also switches when the mouse has moved between press and release.
  connect(this, &ThrottleButton::pressed, this, &ThrottleFunctionButton::press);
  connect(this, &ThrottleButton::released, this, &ThrottleFunctionButton::release);
}

int ThrottleFunctionButton::number() const
{
  return m_numberProperty ? m_numberProperty->toInt() : -1;
}

DecoderFunctionFunction ThrottleFunctionButton::function() const
{
  return m_functionProperty ? static_cast<DecoderFunctionFunction>(m_functionProperty->toInt64()) : DecoderFunctionFunction::Generic;
}

void ThrottleFunctionButton::click()
{
  // Inverts the value last mirrored, so the outcome depends on what the property holds at this
  // moment.
  if(m_valueProperty)
    writeValue(!m_valueProperty->toBool());
}

void ThrottleFunctionButton::press()
{
  if(isHold())
    writeValue(true);
}

void ThrottleFunctionButton::release()
{
  if(isHold())
    writeValue(false);
  else
    click();
}

void ThrottleFunctionButton::functionOrValueChanged()
{
  setColor(m_valueProperty && m_valueProperty->toBool() ? ThrottleStyle::buttonActiveColor : ThrottleStyle::buttonColor);

  // a function the enumeration does not know has no image and shows its text
  QString resource;
  if(m_functionProperty)
  {
    const int64_t value = m_functionProperty->toInt64();
    constexpr auto& names = EnumValues<DecoderFunctionFunction>::value;
    // The range is tested before the cast: 0x10001 is rejected here, whereas cut to 16 bits it
    // would pass for 1.
    if(value >= 0 && value <= 0xFFFF)
      if(auto it = names.find(static_cast<DecoderFunctionFunction>(value)); it != names.end())
        resource = QStringLiteral(":/light/decoder_function.%1.svg").arg(QLatin1String(it->second));
  }
  // An empty resource removes the earlier image, which brings the number text back.
  setResource(resource);
}

bool ThrottleFunctionButton::isHold() const
{
  return m_typeProperty && static_cast<uint8_t>(m_typeProperty->toInt64()) == static_cast<uint8_t>(DecoderFunctionType::Hold);
}

void ThrottleFunctionButton::writeValue(bool value)
{
  if(m_valueProperty)
    m_valueProperty->setValueBool(value);
}
