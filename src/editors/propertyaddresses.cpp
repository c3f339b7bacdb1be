/*
 * Shows the first elements of an integer vector as spin boxes in one row, followed by the label
 * for the rest, a stretch and the method buttons. The boxes fill layout places 0 to m_count - 1,
 * so a box's place is its element's index; spinBox, updateSize and the write of a changed value
 * all rely on this. updateSize runs at construction and at each change of the vector, adding or
 * removing boxes at the end only.
 */
#include "editors/propertyaddresses.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "editors/editorsupport.hpp"
#include "editors/methodaction.hpp"
#include "foundation/theme.hpp"
#include "mirror/abstractvectorproperty.hpp"
#include "mirror/method.hpp"

PropertyAddresses::PropertyAddresses(AbstractVectorProperty& property, Method* add, Method* remove, QWidget* parent)
  : QWidget(parent)
  , m_property{property}
  , m_layout{new QHBoxLayout()}
{
  const bool visible = m_property.getAttributeBool(AttributeName::Visible, true);

  connect(&m_property, &InterfaceItem::attributeChanged, this, &PropertyAddresses::attributeChanged);
  connect(&m_property, &BaseProperty::valueChanged, this, &PropertyAddresses::updateSize);

  m_layout->setContentsMargins(0, 0, 0, 0);
  // The stretch takes the spare width, which keeps the boxes to the left and the buttons to the
  // right.
  m_layout->addStretch();
  auto addButton = [this, visible](Method* method, const char* icon)
  {
    if(!method)
      return;
    auto* button = new QToolButton(this);
    button->setDefaultAction(new MethodAction(QIcon(Theme::getIconFile(QLatin1String(icon))), *method, button));
    button->setVisible(visible);
    m_layout->addWidget(button);
  };
  addButton(add, "add");
  addButton(remove, "remove");

  setLayout(m_layout);
  // Last, as the boxes are inserted at place m_count, in front of the stretch and buttons already
  // there.
  updateSize();
}

PropertyAddresses::~PropertyAddresses() = default;

QSpinBox* PropertyAddresses::spinBox(int index) const
{
  if(index < 0 || index >= m_count)
    return nullptr;
  // The cast gives the typed pointer; places below m_count hold spin boxes only.
  return qobject_cast<QSpinBox*>(m_layout->itemAt(index)->widget());
}

void PropertyAddresses::updateSize()
{
  // a server may send any number of elements: a box for the first ones
  const int length = m_property.size();
  // With 70 elements size is 64 and the label reads +6; with 64 or fewer there is no label.
  const int size = std::min(length, maxSpinBoxes);
  if(length > size)
  {
    // after the boxes, which grow and shrink before it
    if(!m_more)
    {
      m_more = new QLabel(this);
      m_more->setVisible(m_property.getAttributeBool(AttributeName::Visible, true));
      m_layout->insertWidget(m_count, m_more);
    }
    m_more->setText(QStringLiteral("+%1").arg(length - size));
  }
  else
  {
    // Deleting a widget also removes its item from the layout. When there was no label, deleting
    // null does nothing.
    delete m_more;
    m_more = nullptr;
  }
  while(m_count > size)
  {
    --m_count;
    // takeAt hands over the item, and an item does not own its widget, so both are deleted here.
    // Going from the last box down leaves the places of the others unchanged.
    QLayoutItem* item = m_layout->takeAt(m_count);
    delete item->widget();
    delete item;
  }
  if(m_count >= size)
    return;

  const bool enabled = m_property.getAttributeBool(AttributeName::Enabled, true);
  const bool visible = m_property.getAttributeBool(AttributeName::Visible, true);
  const int minimum = m_property.getAttributeInt(AttributeName::Min, 0);
  const int maximum = m_property.getAttributeInt(AttributeName::Max, std::numeric_limits<int>::max());
  // m_count grows with each box, so it is at once the element to read and the place to insert at,
  // and a label already present moves right.
  for(; m_count < size; ++m_count)
  {
    auto* box = new QSpinBox(this);
    box->setEnabled(enabled);
    box->setVisible(visible);
    box->setRange(minimum, maximum);
    box->setValue(m_property.getInt(m_count));
    m_layout->insertWidget(m_count, box);
    // Connected after the range and value are set, so that filling a new box writes nothing.
    connect(box, &QSpinBox::valueChanged, this,
      [this, box](int value)
      {
        if(m_internalUpdate != 0)
          return;
        // the box's place in the row is its element's index
        const int index = m_layout->indexOf(box);
        if(index >= 0 && index < m_count)
          m_property.setInt(index, value);
      });
  }
}

void PropertyAddresses::attributeChanged(AttributeName name, const QVariant& value)
{
  switch(name)
  {
    case AttributeName::Visible:
      // Covers the label and the buttons as well as the boxes; the stretch has no widget and is
      // skipped.
      for(int i = 0; i < m_layout->count(); ++i)
        if(QWidget* widget = m_layout->itemAt(i)->widget())
          widget->setVisible(value.toBool());
      break;
    case AttributeName::Enabled:
      // Only the boxes follow this attribute; the buttons are left as they are.
      for(int i = 0; i < m_count; ++i)
        spinBox(i)->setEnabled(value.toBool());
      break;
    case AttributeName::Min:
    case AttributeName::Max:
    {
      // A new range clamps the shown values; a clamped value is the box's,
      // not the server's, so it is not written.
      Editor::InternalUpdate guard(m_internalUpdate);
      for(int i = 0; i < m_count; ++i)
        if(name == AttributeName::Min)
          spinBox(i)->setMinimum(value.toInt());
        else
          spinBox(i)->setMaximum(value.toInt());
      break;
    }
    default:
      break;
  }
}
