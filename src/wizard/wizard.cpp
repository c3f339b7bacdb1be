/*
 * Gives every wizard translated buttons and two helpers that build a page, fill it and add it.
 * QWizard numbers pages as they are added and by default shows them in that order, so the order of
 * the calls is the order of the pages.
 */
#include "wizard/wizard.hpp"

#include "foundation/locale.hpp"
#include "mirror/abstractproperty.hpp"
#include "wizard/propertypage.hpp"
#include "wizard/textpage.hpp"

Wizard::Wizard(QWidget* parent)
  : QWizard(parent)
{
  setButtonText(QWizard::BackButton, Locale::tr(QStringLiteral("wizard.button:back")));
  setButtonText(QWizard::NextButton, Locale::tr(QStringLiteral("wizard.button:next")));
  setButtonText(QWizard::FinishButton, Locale::tr(QStringLiteral("wizard.button:finish")));
  setButtonText(QWizard::CancelButton, Locale::tr(QStringLiteral("wizard.button:cancel")));
}

TextPage* Wizard::addTextPage(const QString& title, const QString& text)
{
  auto* page = new TextPage(this);
  page->setTitle(title);
  page->setText(text);
  addPage(page);
  return page;
}

PropertyPage* Wizard::addPropertyPage(const QString& title, const QString& text, std::initializer_list<AbstractProperty*> properties)
{
  auto* page = new PropertyPage(this);
  page->setTitle(title);
  page->setText(text);
  for(AbstractProperty* property : properties)
    if(property)
      page->addProperty(*property);
  addPage(page);
  return page;
}
