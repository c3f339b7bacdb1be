#pragma once

#include <cstdint>
#include <memory>

#include "wizard/wizard.hpp"

class AbstractProperty;
class Object;

// Names a freshly created world and sets its scale. The pages edit the
// world at once; cancelling writes the name and scale from before back.
class NewWorldWizard : public Wizard
{
  Q_OBJECT

public:
  NewWorldWizard(std::shared_ptr<Object> world, QWidget* parent = nullptr);

private:
  void restore();

  std::shared_ptr<Object> m_world;
  AbstractProperty* m_name;
  AbstractProperty* m_scale;
  QString m_oldName;
  uint8_t m_oldScale = 0;
};
