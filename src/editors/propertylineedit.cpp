#include "editors/propertylineedit.hpp"

#include "editors/editorsupport.hpp"
#include "mirror/object.hpp"
#include "mirror/property.hpp"

PropertyLineEdit::PropertyLineEdit(Property& property, QWidget* parent)
  : QLineEdit(parent)
  , m_property{property}
  , m_writer{*this, property,
      [this]()
      {
        // text being typed is put back at focus-out
        if(!hasFocus())
          showValue(m_property.toString());
      }}
{
  Editor::applyItemState(*this, m_property);
  showValue(m_property.toString());

  connect(&m_property, &AbstractProperty::valueChangedString, this,
    [this](const QString& value)
    {
      if(!hasFocus())
        showValue(value);
    });
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      Editor::applyStateAttribute(*this, name, value);
    });
  // textEdited comes from the user's edits only, never from setText
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { m_writer.writeString(text); });
}

PropertyLineEdit::~PropertyLineEdit() = default;

void PropertyLineEdit::focusOutEvent(QFocusEvent* event)
{
  QLineEdit::focusOutEvent(event);
  showValue(m_property.toString());
}

void PropertyLineEdit::showValue(const QString& value)
{
  // A line edit holds at most maxLength() characters and lays out all it
  // holds at once: a longer value is shown cut and not edited, so that no
  // edit writes the cut text back.
  setReadOnly(value.size() > maxLength());
  setText(value);
}
