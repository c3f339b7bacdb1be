/*
 * Lays out a name label, an optional help button and a stretch in one row and keeps them in step
 * with the item. The button is made on demand, once the item is visible and has a help text; after
 * that, hiding the item only hides the button, while an emptied help text deletes it. m_helpButton
 * is null whenever there is no button, and the attribute handler picks its branch by that.
 */
#include "editors/interfaceitemnamelabel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "foundation/boundedtext.hpp"
#include "foundation/theme.hpp"
#include "mirror/interfaceitem.hpp"

InterfaceItemNameLabel::InterfaceItemNameLabel(InterfaceItem& item, QWidget* parent)
  : QWidget(parent)
  , m_item{item}
  , m_layout{new QHBoxLayout(this)}
  , m_label{new QLabel(BoundedText::line(m_item.displayName()), this)}
{
  // an untranslated name is the server's key: never interpret it as markup
  m_label->setTextFormat(Qt::PlainText);
  const bool visible = m_item.getAttributeBool(AttributeName::Visible, true);
  m_label->setVisible(visible);

  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(2);
  m_layout->addWidget(m_label);
  if(const QString help = m_item.helpText(); !help.isEmpty() && visible)
  {
    createHelpButton(help);
    m_layout->addWidget(m_helpButton, 0, Qt::AlignTop);
  }
  // The stretch takes the spare width, so the label and the button stay side by side.
  m_layout->addStretch(0);

  connect(&m_item, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& /*value*/)
    {
      switch(name)
      {
        case AttributeName::Visible:
        {
          const bool isVisible = m_item.getAttributeBool(AttributeName::Visible, true);
          m_label->setVisible(isVisible);
          if(!isVisible)
          {
            if(m_helpButton)
              m_helpButton->hide();
          }
          else if(m_helpButton)
            m_helpButton->show();
          else if(const QString help = m_item.helpText(); !help.isEmpty())
          {
            createHelpButton(help);
            // Index 1 lies between the label at 0 and the stretch at the end, the same place the
            // constructor gives the button.
            m_layout->insertWidget(1, m_helpButton, 0, Qt::AlignTop);
          }
          break;
        }
        case AttributeName::DisplayName:
        case AttributeName::Help:
        {
          m_label->setText(BoundedText::line(m_item.displayName()));
          const QString help = m_item.helpText();
          if(!m_helpButton)
          {
            // No button is made while the item is hidden; the Visible branch makes it once the
            // item shows.
            if(!help.isEmpty() && m_item.getAttributeBool(AttributeName::Visible, true))
            {
              createHelpButton(help);
              m_layout->insertWidget(1, m_helpButton, 0, Qt::AlignTop);
            }
          }
          else if(!help.isEmpty())
            m_helpButton->setToolTip(help);
          else
          {
            // Clearing the pointer lets a later help text create a fresh button.
            delete m_helpButton;
            m_helpButton = nullptr;
          }
          break;
        }
        default:
          break;
      }
    });
}

void InterfaceItemNameLabel::createHelpButton(const QString& helpText)
{
  m_helpButton = new QToolButton(this);
  m_helpButton->setIcon(QIcon(Theme::getIconFile(QStringLiteral("help"))));
  m_helpButton->setToolTip(helpText);
  m_helpButton->setAutoRaise(true);
  m_helpButton->setCursor(Qt::PointingHandCursor);
  m_helpButton->setIconSize(QSize(12, 12));
}
