/*
 * Shows the text of the referenced object's "name" property, or of its "id" when it has no name.
 * objectChanged runs once at construction and again at each change of the reference. It first
 * drops all that belongs to the former object, then asks for the new one, and the reply sets the
 * text and connects to later changes of it.
 */
#include "editors/objectnamelabel.hpp"

#include "foundation/boundedtext.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "protocol/connection.hpp"

ObjectNameLabel::ObjectNameLabel(ObjectProperty& property, QWidget* parent)
  : QLabel(parent)
  , m_property{property}
{
  // the name is the server's text
  setTextFormat(Qt::PlainText);
  if(!m_property.getAttributeBool(AttributeName::Visible, true))
    setVisible(false);

  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      if(name == AttributeName::Visible)
        setVisible(value.toBool());
    });
  connect(&m_property, &BaseProperty::valueChanged, this, &ObjectNameLabel::objectChanged);
  objectChanged();
}

ObjectNameLabel::~ObjectNameLabel()
{
  cancelRequest();
}

void ObjectNameLabel::cancelRequest()
{
  m_request.cancel();
}

void ObjectNameLabel::objectChanged()
{
  cancelRequest();
  // The former object may live on with another owner; still connected, its renames would overwrite
  // the new text.
  disconnect(m_nameConnection);
  clear();
  m_object.reset();
  if(m_property.objectId().isEmpty())
    return;

  // the request goes with this, so the reply never outlives it
  m_request = PendingRequest(m_property.object().connection(), m_property.getObject(
    [this](const ObjectPtr& object, std::optional<const Error> /*error*/)
    {
      if(!object)
        return;
      // Keeping the object keeps the property followed below in use for as long as the reference
      // stands.
      m_object = object;
      AbstractProperty* name = m_object->getProperty(QStringLiteral("name"));
      if(!name)
        name = m_object->getProperty(QStringLiteral("id"));
      if(!name)
        return;
      setText(BoundedText::line(name->toString()));
      m_nameConnection = connect(name, &AbstractProperty::valueChangedString, this, [this](const QString& value) { setText(BoundedText::line(value)); });
    }));
}
