#include "editors/propertyspinbox.hpp"

#include <limits>

#include "editors/editorsupport.hpp"
#include "mirror/object.hpp"
#include "mirror/property.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"

PropertySpinBox::PropertySpinBox(Property& property, QWidget* parent)
  : QSpinBox(parent)
  , m_property{property}
{
  Editor::InternalUpdate guard(m_internalUpdate);
  Editor::applyItemState(*this, m_property);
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
        write(value);
    });
}

PropertySpinBox::~PropertySpinBox()
{
  cancelRequest();
}

void PropertySpinBox::focusOutEvent(QFocusEvent* event)
{
  QSpinBox::focusOutEvent(event);
  Editor::InternalUpdate guard(m_internalUpdate);
  showPropertyValue();
}

void PropertySpinBox::updateRange()
{
  setRange(m_property.getAttributeInt(AttributeName::Min, std::numeric_limits<int>::min()),
    m_property.getAttributeInt(AttributeName::Max, std::numeric_limits<int>::max()));
}

void PropertySpinBox::cancelRequest()
{
  m_request.cancel();
}

void PropertySpinBox::showError(const QString& text)
{
  Editor::showErrorToolTip(*this, text);
}

void PropertySpinBox::showPropertyValue()
{
  // a value the spin box cannot hold is not shown, as its echo is not
  const int64_t value = m_property.toInt64();
  if(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
    setValue(static_cast<int>(value));
}

void PropertySpinBox::write(int value)
{
  cancelRequest();
  // the request goes with this, so the reply never outlives it
  m_request = PendingRequest(m_property.object().connection(), m_property.setValueInt(value,
    [this](std::optional<Error> error)
    {
      if(error)
        showError(error->toString());
    }));
}
