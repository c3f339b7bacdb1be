#include "editors/propertytextedit.hpp"

#include "editors/editorsupport.hpp"
#include "mirror/property.hpp"

PropertyTextEdit::PropertyTextEdit(Property& property, QWidget* parent)
  : QPlainTextEdit(parent)
  , m_property{property}
  , m_writer{*this, property,
      [this]()
      {
        // text being typed is put back at focus-out
        if(!hasFocus())
          showValue(m_property.toString());
      }}
{
  {
    Editor::InternalUpdate guard(m_internalUpdate);
    Editor::applyItemState(*this, m_property);
    setPlainText(m_property.toString());
  }

  connect(&m_property, &AbstractProperty::valueChangedString, this,
    [this](const QString& value)
    {
      // replacing the text under the user's hands would drop what they typed
      // since the write that this echo answers, and move the cursor
      if(!hasFocus())
        showValue(value);
    });
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      Editor::applyStateAttribute(*this, name, value);
    });
  connect(this, &QPlainTextEdit::textChanged, this,
    [this]()
    {
      if(m_internalUpdate == 0)
        m_writer.writeString(toPlainText());
    });
}

PropertyTextEdit::~PropertyTextEdit() = default;

void PropertyTextEdit::focusOutEvent(QFocusEvent* event)
{
  QPlainTextEdit::focusOutEvent(event);
  showValue(m_property.toString());
}

void PropertyTextEdit::showValue(const QString& value)
{
  if(toPlainText() == value)
    return;
  Editor::InternalUpdate guard(m_internalUpdate);
  setPlainText(value);
}
