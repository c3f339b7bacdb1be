/*
 * Edits an integer property in a spin box. Code that sets a value raises a counter that silences
 * the valueChanged handler, so only the user's changes reach the writer. While the box has the
 * focus, values from the property are held off, and focusOutEvent shows the current one.
 */
#include "editors/propertyspinbox.hpp"

#include <limits>

#include "editors/editorsupport.hpp"
#include "mirror/object.hpp"
#include "mirror/property.hpp"

PropertySpinBox::PropertySpinBox(Property& property, QWidget* parent)
  : QSpinBox(parent)
  , m_property{property}
  , m_writer{*this, property,
      [this]()
      {
        // a value being typed is put back at focus-out
        if(hasFocus())
          return;
        Editor::InternalUpdate update(m_internalUpdate);
        showPropertyValue();
      }}
{
  Editor::InternalUpdate guard(m_internalUpdate);
  Editor::applyItemState(*this, m_property);
  // The range comes before the value: setValue clamps, and with the default range of 0 to 99 a
  // value of 500 would show as 99.
  updateRange();
  setSuffix(Editor::unitSuffix(m_property.getAttributeString(AttributeName::Unit, {})));
  setSingleStep(m_property.getAttributeInt(AttributeName::Step, singleStep()));
  showPropertyValue();

  connect(&m_property, &AbstractProperty::valueChangedInt, this,
    [this](int value)
    {
      if(hasFocus())
        return;
      Editor::InternalUpdate update(m_internalUpdate);
      setValue(value);
    });
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      // Lowering Max from 100 to 50 while 80 is shown makes the box clamp to 50 and emit
      // valueChanged; the counter keeps that from being written.
      Editor::InternalUpdate update(m_internalUpdate);
      if(Editor::applyStateAttribute(*this, name, value))
        return;
      switch(name)
      {
        case AttributeName::Min:
        case AttributeName::Max:
          updateRange();
          break;
        case AttributeName::Unit:
          setSuffix(Editor::unitSuffix(value.toString()));
          break;
        default:
          break;
      }
    });
  connect(this, &QSpinBox::valueChanged, this,
    [this](int value)
    {
      if(m_internalUpdate == 0)
        m_writer.writeInt(value);
    });
}

PropertySpinBox::~PropertySpinBox() = default;

void PropertySpinBox::focusOutEvent(QFocusEvent* event)
{
  // Runs before the guard, so typed text that the base class still settles here is written.
  QSpinBox::focusOutEvent(event);
  Editor::InternalUpdate guard(m_internalUpdate);
  showPropertyValue();
}

void PropertySpinBox::updateRange()
{
  setRange(m_property.getAttributeInt(AttributeName::Min, std::numeric_limits<int>::min()),
    m_property.getAttributeInt(AttributeName::Max, std::numeric_limits<int>::max()));
}

void PropertySpinBox::showPropertyValue()
{
  // a value the spin box cannot hold is not shown, as its echo is not
  const int64_t value = m_property.toInt64();
  // 3000000000 is above 2147483647, for example, so the box keeps what it showed.
  if(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
    setValue(static_cast<int>(value));
}
