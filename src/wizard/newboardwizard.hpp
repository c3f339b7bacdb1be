#pragma once

#include <memory>

#include "wizard/wizard.hpp"

class AbstractProperty;
class Object;

// Introduces the board editor and names a freshly created board. The long
// introduction shows until a new-board wizard has been finished once;
// cancelling writes the name from before back.
class NewBoardWizard : public Wizard
{
  Q_OBJECT
  friend class ScreenShotDialog;

public:
  NewBoardWizard(std::shared_ptr<Object> board, QWidget* parent = nullptr);

private:
  std::shared_ptr<Object> m_board;
  AbstractProperty* m_name;
  QString m_oldName;
};
