/*
 * Shows a property's value as read-only text and rebuilds it from the property on each value or
 * unit change. Integers and floats get the unit appended, other types are shown as their plain
 * string.
 */
#include "editors/propertyvaluelabel.hpp"

#include <cmath>
#include <limits>

#include "editors/editorsupport.hpp"
#include "foundation/boundedtext.hpp"
#include "mirror/property.hpp"

PropertyValueLabel::PropertyValueLabel(Property& property, QWidget* parent)
  : QLabel(parent)
  , m_property{property}
{
  // the value is server text: never interpret it as markup
  setTextFormat(Qt::PlainText);
  Editor::applyItemState(*this, m_property);
  updateText();

  connect(&m_property, &BaseProperty::valueChanged, this, [this]() { updateText(); });
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      if(Editor::applyStateAttribute(*this, name, value))
        return;
      switch(name)
      {
        // updateText reads the unit from the property again, so the value the signal carries is
        // not used.
        case AttributeName::Unit:
          updateText();
          break;
        default:
          break;
      }
    });
}

PropertyValueLabel::~PropertyValueLabel() = default;

void PropertyValueLabel::updateText()
{
  QString text;
  bool withUnit = true;
  switch(m_property.type())
  {
    case ValueType::Integer:
      text = QStringLiteral("%1").arg(static_cast<qlonglong>(m_property.toInt64()));
      break;

    case ValueType::Float:
    {
      // An infinity or NaN shows as a dash, and the unit still follows it.
      const double value = m_property.toDouble();
      // NaN fails the comparison as the infinities do
      text = std::abs(value) <= std::numeric_limits<double>::max() ? QStringLiteral("%1").arg(value) : QStringLiteral("-");
      break;
    }
    default:
      text = m_property.toVariant().toString();
      withUnit = false;
      break;
  }
  if(withUnit)
    text += Editor::unitSuffix(m_property.getAttributeString(AttributeName::Unit, {}));
  // Applied after the unit is added, so it covers value and unit together.
  setText(BoundedText::line(text));
}
