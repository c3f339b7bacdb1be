#include "editors/propertyaction.hpp"

#include <QPointer>

#include "editors/editorsupport.hpp"
#include "foundation/boundedtext.hpp"
#include "mirror/abstractproperty.hpp"
#include "protocol/error.hpp"
#include "shell/errorbox.hpp"

PropertyAction::PropertyAction(const QIcon& icon, AbstractProperty& property, QObject* parent)
  : QAction(icon, QString(), parent)
  , m_property{property}
{
  updateText();
  setEnabled(m_property.getAttributeBool(AttributeName::Enabled, true));
  setVisible(m_property.getAttributeBool(AttributeName::Visible, true));
  setCheckable(true);
  setChecked(m_property.toBool());

  // setChecked emits toggled but never triggered, so only the user's
  // toggles reach the write below
  connect(&m_property, &AbstractProperty::valueChangedBool, this, &QAction::setChecked);
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      if(Editor::applyStateAttribute(*this, name, value))
        return;
      switch(name)
      {
        case AttributeName::DisplayName:
          updateText();
          break;
        default:
          break;
      }
    });
  connect(this, &QAction::triggered, this,
    [this](bool checked)
    {
      // The action may live in a menu that has closed, or gone, by the time
      // the answer comes: a refusal is said in a box of its own.
      m_property.setValueBool(checked,
        [self = QPointer<PropertyAction>(this)](std::optional<Error> error)
        {
          if(!error)
            return;
          if(self)
            self->setChecked(self->m_property.toBool());
          showErrorBox(*error, nullptr);
        });
    });
}

PropertyAction::PropertyAction(AbstractProperty& property, QObject* parent)
  : PropertyAction(QIcon(), property, parent)
{
}

PropertyAction::~PropertyAction() = default;

void PropertyAction::updateText()
{
  const QString name = m_property.displayName();
  setText(BoundedText::line(name));
  setToolTip(Editor::plainToolTip(name));
}
