/*
 * Sets up the label and the vertical layout that derived pages extend from their own constructors
 * through layout(), some of them casting it to its box type.
 */
#include "wizard/textpage.hpp"

#include <QLabel>
#include <QVBoxLayout>

TextPage::TextPage(QWidget* parent)
  : WizardPage(parent)
  , m_label{new QLabel(this)}
{
  m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  m_label->setWordWrap(true);
  m_label->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_label);
  setLayout(layout);
}

QString TextPage::text() const
{
  return m_label->text();
}

void TextPage::setText(const QString& value)
{
  m_label->setText(value);
}
