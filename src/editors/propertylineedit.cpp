#include "editors/propertylineedit.hpp"

#include <limits>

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
          setText(m_property.toString());
      }}
{
  Editor::applyItemState(*this, m_property);
  // a line edit cuts a longer text, and an edit would write the cut back
  setMaxLength(std::numeric_limits<int>::max());
  setText(m_property.toString());

  connect(&m_property, &AbstractProperty::valueChangedString, this,
    [this](const QString& value)
    {
      if(!hasFocus())
        setText(value);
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
  setText(m_property.toString());
}
