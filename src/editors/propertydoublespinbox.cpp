/*
 * Binds a spin box to a floating-point property. The server's values are shown only while the box
 * lacks the focus, so they never disturb typing, and focusOutEvent catches up with what was held
 * back. Changes made by the code run under m_internalUpdate, and valueChanged writes only when
 * that is zero.
 */
#include "editors/propertydoublespinbox.hpp"

#include <limits>

#include "editors/editorsupport.hpp"
#include "mirror/abstractproperty.hpp"

PropertyDoubleSpinBox::PropertyDoubleSpinBox(AbstractProperty& property, QWidget* parent)
  : QDoubleSpinBox(parent)
  , m_property{property}
  , m_writer{*this, property,
      [this]()
      {
        // a value being typed is put back at focus-out
        if(hasFocus())
          return;
        Editor::InternalUpdate update(m_internalUpdate);
        setValue(m_property.toDouble());
      }}
{
  Editor::InternalUpdate guard(m_internalUpdate);
  Editor::applyItemState(*this, m_property);
  // Range and decimals go before the value, because setValue clamps and rounds to them: under Qt's
  // defaults, 150 would become 99.99 and 1.234 would become 1.23.
  updateRange();
  setSuffix(Editor::unitSuffix(m_property.getAttributeString(AttributeName::Unit, {})));
  setDecimals(m_property.getAttributeInt(AttributeName::Precision, decimals()));
  setSingleStep(m_property.getAttributeDouble(AttributeName::Step, singleStep()));
  setValue(m_property.toDouble());

  connect(&m_property, &AbstractProperty::valueChangedDouble, this,
    [this](double value)
    {
      if(hasFocus())
        return;
      Editor::InternalUpdate update(m_internalUpdate);
      setValue(value);
    });
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      // Covers every case below, since a new range or precision can alter the shown value, and
      // that is no input of the user's.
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
        case AttributeName::Step:
          setSingleStep(value.toDouble());
          break;
        case AttributeName::Precision:
          setDecimals(value.toInt());
          break;
        default:
          break;
      }
    });
  connect(this, &QDoubleSpinBox::valueChanged, this,
    [this](double value)
    {
      if(m_internalUpdate == 0)
        m_writer.writeDouble(value);
    });
}

PropertyDoubleSpinBox::~PropertyDoubleSpinBox() = default;

void PropertyDoubleSpinBox::focusOutEvent(QFocusEvent* event)
{
  // The base class goes first and unguarded, so that text it still has to interpret is written
  // before the property's value is shown.
  QDoubleSpinBox::focusOutEvent(event);
  Editor::InternalUpdate guard(m_internalUpdate);
  setValue(m_property.toDouble());
}

void PropertyDoubleSpinBox::updateRange()
{
  // The lower default is the negated max(), as min() of a double is its smallest positive normal
  // value.
  setRange(m_property.getAttributeDouble(AttributeName::Min, -std::numeric_limits<double>::max()),
    m_property.getAttributeDouble(AttributeName::Max, std::numeric_limits<double>::max()));
}
