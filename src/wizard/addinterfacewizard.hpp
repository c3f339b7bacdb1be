#pragma once

#include "wizard/jsonwizard.hpp"

// Adds an interface to the world: the JSON wizard on the description
// compiled into the program.
class AddInterfaceWizard : public JSONWizard
{
  Q_OBJECT

public:
  AddInterfaceWizard(std::shared_ptr<Object> world, QWidget* parent = nullptr)
    : JSONWizard(QStringLiteral(":/data/wizard/add_interface.json"), std::move(world), parent)
  {
  }
};
