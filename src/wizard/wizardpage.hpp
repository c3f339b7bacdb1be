#pragma once

#include <QWizardPage>

// The base of every page of the client's wizards.
class WizardPage : public QWizardPage
{
public:
  using QWizardPage::QWizardPage;
};
