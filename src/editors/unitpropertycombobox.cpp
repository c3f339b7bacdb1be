/*
 * Edits a value and its unit through two combo boxes. Changes of the value text go through
 * textChanged to the writer, while changes of the property come back through showValue. Both
 * showValue and updateValues hold m_internalUpdate while they alter the value box, so their own
 * changes are not written back as if the user had made them.
 */
#include "editors/unitpropertycombobox.hpp"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <algorithm>
#include <cmath>

#include "editors/editorsupport.hpp"
#include "editors/unitbox.hpp"
#include "mirror/unitproperty.hpp"

namespace
{
//! Equal, or equal but for the last bits of a decimal round trip.
bool sameValue(double value, double entry)
{
  // The allowance is relative to the smaller magnitude: near 100 a gap of up to 1e-10 passes. If
  // one side is 0 it shrinks to nothing. The plain comparison is needed for equal infinities,
  // whose difference is not a number.
  return value == entry || std::abs(value - entry) * 1e12 <= std::min(std::abs(value), std::abs(entry));
}
}

// The writer is given the value box by reference, so m_valueBox must stay declared ahead of
// m_writer, since members are initialized in declaration order.
UnitPropertyComboBox::UnitPropertyComboBox(UnitProperty& property, QWidget* parent)
  : QWidget(parent)
  , m_property{property}
  , m_valueBox{new QComboBox(this)}
  , m_unitBox{nullptr}
  , m_writer{*m_valueBox, property,
      [this]()
      {
        // Showing the server's value now would wipe out the text being typed, so the refusal is
        // only noted and eventFilter makes up for it at focus-out.
        if(m_valueBox->hasFocus())
          m_refusedWhileTyping = true;
        else
          showValue(m_property.toDouble());
      }}
{
  Editor::applyItemState(*this, m_property);

  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      if(Editor::applyStateAttribute(*this, name, value))
        return;
      switch(name)
      {
        case AttributeName::Values:
        case AttributeName::AliasKeys:
        case AttributeName::AliasValues:
          updateValues();
          break;
        default:
          break;
      }
    });
  connect(&m_property, &AbstractProperty::valueChangedDouble, this, &UnitPropertyComboBox::showValue);

  m_valueBox->setEditable(true);
  m_valueBox->setInsertPolicy(QComboBox::NoInsert);
  connect(m_valueBox, &QComboBox::currentTextChanged, this, &UnitPropertyComboBox::textChanged);
  m_valueBox->installEventFilter(this);

  m_unitBox = Editor::createUnitBox(m_property, this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_valueBox, 1);
  layout->addWidget(m_unitBox, 0);

  updateValues();
}

UnitPropertyComboBox::~UnitPropertyComboBox() = default;

bool UnitPropertyComboBox::eventFilter(QObject* watched, QEvent* event)
{
  // the popup leaves the focus with the box
  if(watched == m_valueBox && event->type() == QEvent::FocusOut && m_refusedWhileTyping && !m_valueBox->hasFocus())
  {
    m_refusedWhileTyping = false;
    showValue(m_property.toDouble());
  }
  return QWidget::eventFilter(watched, event);
}

void UnitPropertyComboBox::updateValues()
{
  if(!m_property.hasAttribute(AttributeName::Values))
    return;

  // Clearing and refilling alter the box's text several times, so the guard has to last until the
  // method ends.
  Editor::InternalUpdate guard(m_internalUpdate);
  m_valueBox->clear();

  const QVariant values = m_property.getAttribute(AttributeName::Values, {});
  bool found = false;
  if(values.typeId() == QMetaType::QVariantList && m_property.type() == ValueType::Float)
  {
    const QVariantList aliasKeys = m_property.getAttribute(AttributeName::AliasKeys, {}).toList();
    const QVariantList aliasValues = m_property.getAttribute(AttributeName::AliasValues, {}).toList();
    const double current = m_property.toDouble();
    for(const QVariant& element : values.toList())
    {
      const double d = element.toDouble();
      // An alias replaces the number where there is one. Otherwise six significant digits are
      // shown, so 0.12345678 reads 0.123457 while the item data keeps the full value.
      const QString text = Editor::aliasText(aliasKeys, aliasValues, element).value_or(QString::number(d, 'g', 6));
      m_valueBox->addItem(text, QVariant(d));
      if(sameValue(current, d))
      {
        m_valueBox->setCurrentIndex(m_valueBox->count() - 1);
        found = true;
      }
    }
  }
  // A current value that matches no entry is still shown, as free text.
  if(!found)
    m_valueBox->setCurrentText(m_property.toVariant().toString());
}

void UnitPropertyComboBox::showValue(double value)
{
  Editor::InternalUpdate guard(m_internalUpdate);
  if(const int index = m_valueBox->findData(QVariant(value)); index != -1)
  {
    m_valueBox->setCurrentIndex(index);
    // the entry may be current already, under the text typed over it
    m_valueBox->setEditText(m_valueBox->itemText(index));
  }
  else
    m_valueBox->setCurrentText(QString::number(value, 'g', 6));
}

void UnitPropertyComboBox::textChanged(const QString& text)
{
  if(m_internalUpdate != 0)
    return;
  // Typing leaves the current entry in place: its value is written only
  // while the text is still the entry's own, typed text goes as text.
  const int index = m_valueBox->currentIndex();
  const QVariant data = index != -1 ? m_valueBox->itemData(index) : QVariant();
  // If one third is listed as 0.333333, picking that entry writes the full double; typing 0.5 over
  // it sends the string "0.5", although the entry is still the current one.
  if(data.isValid() && m_valueBox->itemText(index) == text)
    m_writer.writeDouble(data.toDouble());
  else
    m_writer.writeString(text);
}
