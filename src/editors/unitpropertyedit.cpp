/*
 * Builds the two child editors of one unit property and wires them to it in both directions.
 * Typing goes from textEdited through m_writer to the property; valueChanged refills the line edit
 * only while it has no focus, but updates the unit box either way. Leaving the field replaces its
 * text with the property's current one.
 */
#include "editors/unitpropertyedit.hpp"

#include <QComboBox>
#include <QHBoxLayout>

#include "editors/editorsupport.hpp"
#include "editors/lineeditwithfocusoutsignal.hpp"
#include "editors/unitbox.hpp"
#include "mirror/unitproperty.hpp"

// m_writer's initializer dereferences m_valueField, so the field must stay declared before the
// writer in the class; members are initialized in declaration order.
UnitPropertyEdit::UnitPropertyEdit(UnitProperty& property, QWidget* parent)
  : QWidget(parent)
  , m_property{property}
  , m_valueField{new LineEditWithFocusOutSignal(property.toString(), this)}
  , m_unitBox{Editor::createUnitBox(property, this)}
  , m_writer{*m_valueField, property,
      [this]()
      {
        // text being typed is put back at focus-out
        if(!m_valueField->hasFocus())
          m_valueField->setText(m_property.toString());
      }}
{
  Editor::applyItemState(*this, m_property);

  // Passing this as context ends the connection with the widget, so the property may outlive its
  // editor.
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      if(name == AttributeName::Visible)
        setVisible(value.toBool());
      else if(name == AttributeName::Enabled)
        setEnabled(value.toBool());
    });
  connect(&m_property, &BaseProperty::valueChanged, this,
    [this]()
    {
      if(!m_valueField->hasFocus())
        m_valueField->setText(m_property.toString());
      Editor::showUnit(*m_unitBox, m_property.unitValue());
    });

  m_valueField->setReadOnly(!contains(m_property.flags(), PropertyFlags::ReadWrite));
  // textEdited comes from the user's typing only, never from setText
  connect(m_valueField, &QLineEdit::textEdited, this,
    [this](const QString& text) { m_writer.writeString(text); });
  connect(m_valueField, &LineEditWithFocusOutSignal::focusOut, this,
    [this]() { m_valueField->setText(m_property.toString()); });

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_valueField, 1);
  layout->addWidget(m_unitBox, 0);
}

UnitPropertyEdit::~UnitPropertyEdit() = default;
