#pragma once

#include "wizard/wizard.hpp"

// Welcomes a new user: four pages of text.
class IntroductionWizard : public Wizard
{
  Q_OBJECT

public:
  explicit IntroductionWizard(QWidget* parent = nullptr);
};
