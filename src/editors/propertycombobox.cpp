/*
 * Offers the values of a property as entries, each with a text to read and the raw value as its
 * data. updateValues builds the entries from the attributes, showValue follows the server, and
 * textChanged or indexChanged sends the user's choice through writeEntry. Code that changes the
 * box itself holds m_internalUpdate above zero, which makes both of these handlers return without
 * writing.
 */
#include "editors/propertycombobox.hpp"

#include "editors/editorsupport.hpp"
#include "foundation/boundedtext.hpp"
#include "foundation/enum.hpp"
#include "mirror/property.hpp"

PropertyComboBox::PropertyComboBox(Property& property, QWidget* parent)
  : QComboBox(parent)
  , m_property{property}
  , m_writer{*this, property, [this]() { refused(); }}
{
  Editor::applyItemState(*this, m_property);
  // Without the attribute, only a String property can be typed into. This is read once, and the
  // choice of signal below depends on it.
  setEditable(m_property.getAttributeBool(AttributeName::AllowCustomValue, m_property.type() == ValueType::String));
  // Otherwise Enter would add the typed text to the list, as an entry without a value as its data.
  setInsertPolicy(QComboBox::NoInsert);

  // Values are wrapped as qint64 or QString, the same types updateValues stores, so that findData
  // can match them.
  switch(m_property.type())
  {
    case ValueType::Enum:
    case ValueType::Integer:
      connect(&m_property, &AbstractProperty::valueChangedInt64, this,
        [this](int64_t value) { showValue(QVariant::fromValue<qint64>(value)); });
      break;
    case ValueType::String:
      connect(&m_property, &AbstractProperty::valueChangedString, this,
        [this](const QString& value) { showValue(value); });
      break;
    default:
      break;
  }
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
        case AttributeName::Unit:
          updateValues();
          break;
        default:
          break;
      }
    });
  // Only one signal is connected: in an editable box a choice changes both the index and the text,
  // and would be written twice.
  if(isEditable())
    connect(this, &QComboBox::currentTextChanged, this, &PropertyComboBox::textChanged);
  else
    connect(this, &QComboBox::currentIndexChanged, this, &PropertyComboBox::indexChanged);

  updateValues();
}

PropertyComboBox::~PropertyComboBox() = default;

void PropertyComboBox::focusOutEvent(QFocusEvent* event)
{
  QComboBox::focusOutEvent(event);
  // the popup leaves the focus with the box
  if(m_refusedWhileTyping && !hasFocus())
  {
    m_refusedWhileTyping = false;
    showPropertyValue();
  }
}

void PropertyComboBox::refused()
{
  // While the box has the focus the typed text is left alone, and focusOutEvent restores the
  // server's value later. Otherwise it is restored at once.
  if(isEditable() && hasFocus())
    m_refusedWhileTyping = true;
  else
    showPropertyValue();
}

void PropertyComboBox::showPropertyValue()
{
  Editor::InternalUpdate guard(m_internalUpdate);
  const QVariant value = m_property.type() == ValueType::String ? QVariant(m_property.toString()) : QVariant::fromValue<qint64>(m_property.toInt64());
  if(const int index = findData(value); index != -1)
  {
    setCurrentIndex(index);
    // the entry may be current already, under the text typed over it
    if(isEditable())
      setEditText(itemText(index));
  }
  else if(isEditable())
    setEditText(m_property.toVariant().toString());
}

void PropertyComboBox::updateValues()
{
  // Returns before clear, so entries already there stay when the attribute is absent.
  if(!m_property.hasAttribute(AttributeName::Values))
    return;

  // Clearing and refilling change the current entry and text several times; unguarded, each change
  // would be written to the server.
  Editor::InternalUpdate guard(m_internalUpdate);
  clear();

  const QVariant values = m_property.getAttribute(AttributeName::Values, {});
  // An attribute that is no list leaves the box empty.
  if(values.typeId() != QMetaType::QVariantList)
    return;

  const QVariantList aliasKeys = m_property.getAttribute(AttributeName::AliasKeys, {}).toList();
  const QVariantList aliasValues = m_property.getAttribute(AttributeName::AliasValues, {}).toList();
  // Tells whether the value has an alias, and leaves text untouched when it has none, so the
  // caller can supply its own.
  auto alias = [&](const QVariant& value, QString& text)
  {
    const std::optional<QString> aliased = Editor::aliasText(aliasKeys, aliasValues, value);
    if(aliased)
      text = *aliased;
    return aliased.has_value();
  };

  const QString unit = m_property.getAttributeString(AttributeName::Unit, {});
  bool found = false;
  for(const QVariant& element : values.toList())
  {
    QString text;
    QVariant data;
    bool current = false;
    switch(m_property.type())
    {
      case ValueType::Integer:
      {
        const qint64 n = element.toLongLong();
        data = QVariant::fromValue(n);
        // With the unit "km" the value 5 reads "5 km". An alias replaces the whole text, unit
        // included.
        if(!alias(data, text))
          text = unit.isEmpty() ? QString::number(n) : QStringLiteral("%1 %2").arg(n).arg(unit);
        current = n == m_property.toInt64();
        break;
      }
      case ValueType::String:
      {
        const QString s = element.toString();
        data = s;
        if(!alias(data, text))
          text = s;
        current = s == m_property.toString();
        break;
      }
      case ValueType::Enum:
      {
        const qint64 n = element.toLongLong();
        data = QVariant::fromValue(n);
        // Enum texts come from the translation alone; neither alias nor unit is used.
        text = translateEnum(m_property.enumName(), n);
        current = n == m_property.toInt64();
        break;
      }
      default:
        return;
    }
    // The text may be translated or shortened freely, because writes use the data.
    addItem(BoundedText::line(text), data);
    if(current)
    {
      // The entry was just appended, so it is the last. A value listed twice ends up on its later
      // entry.
      setCurrentIndex(count() - 1);
      found = true;
    }
  }

  // A custom value has no entry, so it is shown as plain text.
  if(isEditable() && !found)
    setCurrentText(m_property.toVariant().toString());
}

void PropertyComboBox::showValue(const QVariant& value)
{
  Editor::InternalUpdate guard(m_internalUpdate);
  if(const int index = findData(value); index != -1)
    setCurrentIndex(index);
}

void PropertyComboBox::writeEntry(const QVariant& data)
{
  switch(m_property.type())
  {
    case ValueType::String:
      m_writer.writeString(data.toString());
      break;
    case ValueType::Enum:
    case ValueType::Integer:
      m_writer.writeInt64(data.toLongLong());
      break;
    default:
      break;
  }
}

void PropertyComboBox::textChanged(const QString& text)
{
  if(m_internalUpdate != 0)
    return;
  // A chosen entry shows its alias or unit text, which the server would not
  // take for the value: write the value the entry stands for instead.
  const int index = currentIndex();
  // Typing can leave the index on the entry chosen before, so the text has to match too. Choosing
  // "5 km" writes 5; typing "7" over it no longer matches and is sent as a string.
  if(index != -1 && itemText(index) == text && itemData(index).isValid())
    writeEntry(itemData(index));
  else
    m_writer.writeString(text);
}

void PropertyComboBox::indexChanged(int index)
{
  // An index of -1 means that no entry is current, so there is no value to write.
  if(m_internalUpdate != 0 || index == -1)
    return;
  writeEntry(itemData(index));
}
