#include "editors/propertylineedit.hpp"

#include "editors/editorsupport.hpp"
#include "mirror/object.hpp"
#include "mirror/property.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"

PropertyLineEdit::PropertyLineEdit(Property& property, QWidget* parent)
  : QLineEdit(parent)
  , m_property{property}
{
  Editor::applyItemState(*this, m_property);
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
  connect(this, &QLineEdit::textEdited, this, &PropertyLineEdit::write);
}

PropertyLineEdit::~PropertyLineEdit()
{
  cancelRequest();
}

void PropertyLineEdit::focusOutEvent(QFocusEvent* event)
{
  QLineEdit::focusOutEvent(event);
  setText(m_property.toString());
}

void PropertyLineEdit::cancelRequest()
{
  m_request.cancel();
}

void PropertyLineEdit::showError(const QString& text)
{
  Editor::showErrorToolTip(*this, text);
}

void PropertyLineEdit::write(const QString& text)
{
  cancelRequest();
  // the request goes with this, so the reply never outlives it
  m_request = PendingRequest(m_property.object().connection(), m_property.setValueString(text,
    [this](std::optional<Error> error)
    {
      if(error)
        showError(error->toString());
    }));
}
