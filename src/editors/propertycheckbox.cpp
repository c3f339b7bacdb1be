/*
 * Keeps a check box and a Boolean property in step. The user's toggles leave through m_writer,
 * while echoes and refusals come back through showValue. That method holds m_internalUpdate above
 * zero while it sets the box, so the toggled signal this causes is not written again.
 */
#include "editors/propertycheckbox.hpp"

#include "editors/editorsupport.hpp"
#include "mirror/property.hpp"

PropertyCheckBox::PropertyCheckBox(Property& property, QWidget* parent)
  : QCheckBox(parent)
  , m_property{property}
  , m_writer{*this, property, [this]() { showValue(m_property.toBool()); }}
{
  Editor::applyItemState(*this, m_property);
  // Set before toggled is connected, so the first value is not written.
  setChecked(m_property.toBool());

  connect(&m_property, &AbstractProperty::valueChangedBool, this, &PropertyCheckBox::showValue);
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      if(name == AttributeName::Visible)
        setVisible(value.toBool());
      else if(name == AttributeName::Enabled)
        setEnabled(value.toBool());
    });
  connect(this, &QCheckBox::toggled, this,
    [this](bool checked)
    {
      if(m_internalUpdate == 0)
        m_writer.writeBool(checked);
    });
}

PropertyCheckBox::~PropertyCheckBox() = default;

void PropertyCheckBox::showValue(bool value)
{
  Editor::InternalUpdate update(m_internalUpdate);
  setChecked(value);
}
