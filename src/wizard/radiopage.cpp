/*
 * Stacks radio buttons between the page text and a stretch followed by the bottom label. The
 * button group makes the choice exclusive and supplies the index through the button ids.
 */
#include "wizard/radiopage.hpp"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

RadioPage::RadioPage(QWidget* parent)
  : TextPage(parent)
  , m_group{new QButtonGroup(this)}
  , m_bottomLabel{new QLabel(this)}
{
  m_bottomLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  m_bottomLabel->setWordWrap(true);
  setBottomText(QString());
  auto* box = static_cast<QVBoxLayout*>(layout());
  box->addStretch();
  box->addWidget(m_bottomLabel);
}

void RadioPage::addItem(const QString& text, bool checked, bool disabled)
{
  auto* button = new QRadioButton(text, this);
  button->setChecked(checked && !disabled);
  button->setDisabled(disabled);
  // The group's size before adding is the new id, so the first button gets 0.
  m_group->addButton(button, static_cast<int>(m_group->buttons().size()));
  auto* box = static_cast<QVBoxLayout*>(layout());
  // The stretch and the bottom label stay last. For the first button the layout holds three items,
  // so it goes in at 1, right after the text; the second finds four and goes in at 2.
  box->insertWidget(box->count() - 2, button);
}

void RadioPage::clear()
{
  // deleting a button takes it out of the group and the layout
  const QList<QAbstractButton*> buttons = m_group->buttons();
  // The list is a copy, so the group may shrink during the loop.
  for(QAbstractButton* button : buttons)
    delete button;
}

int RadioPage::currentIndex() const
{
  return m_group->checkedId();
}

void RadioPage::setBottomText(const QString& text)
{
  m_bottomLabel->setText(text);
  m_bottomLabel->setVisible(!text.isEmpty());
}
