/*
 * Puts a form under the page text and gives each added property a row with a label and, where
 * there is one, an editor.
 */
#include "wizard/propertypage.hpp"

#include <QBoxLayout>
#include <QFormLayout>

#include "editors/createwidget.hpp"
#include "editors/interfaceitemnamelabel.hpp"
#include "mirror/abstractproperty.hpp"

PropertyPage::PropertyPage(QWidget* parent)
  : TextPage(parent)
  , m_form{new QFormLayout()}
{
  // The cast relies on TextPage having installed a box layout in its constructor.
  static_cast<QBoxLayout*>(layout())->addLayout(m_form);
}

void PropertyPage::addProperty(AbstractProperty& property)
{
  auto* label = new InterfaceItemNameLabel(property, this);
  if(QWidget* editor = createWidget(property, this))
    m_form->addRow(label, editor);
  else
    m_form->addRow(label); // a kind of property no editor is made for

}
