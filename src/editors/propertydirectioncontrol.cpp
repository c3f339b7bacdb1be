/*
 * Shows a direction as one of two arrow buttons held down and writes the direction of the arrow
 * clicked. Control runs in a circle: buttonClicked only sends the request, and the property's
 * change signal then calls setValue, which alone moves the held arrow. A refused click therefore
 * leaves no arrow wrongly held.
 */
#include "editors/propertydirectioncontrol.hpp"

#include <QHBoxLayout>
#include <QToolButton>

#include "editors/editorsupport.hpp"
#include "foundation/serverenums.hpp"
#include "mirror/property.hpp"

PropertyDirectionControl::PropertyDirectionControl(Property& property, QWidget* parent)
  : QWidget(parent)
  , m_property{property}
  , m_left{new QToolButton(this)}
  , m_right{new QToolButton(this)}
  , m_writer{*this, property}
{
  m_left->setArrowType(Qt::LeftArrow);
  m_right->setArrowType(Qt::RightArrow);
  Editor::applyItemState(*this, m_property);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_left);
  layout->addWidget(m_right);

  setValue(m_property.toVariant().toLongLong());

  connect(&m_property, &AbstractProperty::valueChangedInt64, this, &PropertyDirectionControl::setValue);
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      if(name == AttributeName::Visible)
        setVisible(value.toBool());
      else if(name == AttributeName::Enabled)
        setEnabled(value.toBool());
    });
  connect(m_left, &QToolButton::clicked, this, &PropertyDirectionControl::buttonClicked);
  connect(m_right, &QToolButton::clicked, this, &PropertyDirectionControl::buttonClicked);
}

PropertyDirectionControl::~PropertyDirectionControl() = default;

void PropertyDirectionControl::setValue(int64_t value)
{
  // Narrowed to 8 bits before the comparison, so 257 would count as 1.
  const auto direction = static_cast<Direction>(static_cast<uint8_t>(value));
  // Both arrows are set each time, so any other value releases both. setDown emits no clicked
  // signal, hence showing an echo writes nothing.
  m_left->setDown(direction == Direction::Reverse);
  m_right->setDown(direction == Direction::Forward);
}

// One slot serves both buttons and tells them apart by sender(), so it has to be reached through
// their signals.
void PropertyDirectionControl::buttonClicked(bool /*checked*/)
{
  // The buttons are not checkable: a click releases the arrow, and only the
  // echo holds it down again.
  if(sender() == m_left)
    m_writer.writeInt64(static_cast<int64_t>(Direction::Reverse));
  else if(sender() == m_right)
    m_writer.writeInt64(static_cast<int64_t>(Direction::Forward));
}
