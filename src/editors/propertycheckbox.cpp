#include "editors/propertycheckbox.hpp"

#include "editors/editorsupport.hpp"
#include "mirror/property.hpp"

PropertyCheckBox::PropertyCheckBox(Property& property, QWidget* parent)
  : QCheckBox(parent)
  , m_property{property}
{
  Editor::applyItemState(*this, m_property);
  setChecked(m_property.toBool());

  connect(&m_property, &AbstractProperty::valueChangedBool, this,
    [this](bool value)
    {
      Editor::InternalUpdate update(m_internalUpdate);
      setChecked(value);
    });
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
        m_property.setValueBool(checked);
    });
}

PropertyCheckBox::~PropertyCheckBox() = default;
