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

public:
  NewBoardWizard(std::shared_ptr<Object> board, QWidget* parent = nullptr);

  //! The board's "name", null when the board has none.
  AbstractProperty* nameProperty() const { return m_name; }

private:
  std::shared_ptr<Object> m_board;
  AbstractProperty* m_name;
  QString m_oldName;
};
