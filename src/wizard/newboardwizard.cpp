/*
 * Builds its pages once in the constructor, the introduction's length depending on a setting, and
 * lets the name page edit the board directly. Finishing turns the long introduction off for later;
 * cancelling leaves that setting alone and restores the name.
 */
#include "wizard/newboardwizard.hpp"

#include "foundation/boardsettings.hpp"
#include "foundation/locale.hpp"
#include "mirror/object.hpp"

// m_name is looked up through m_board, so m_board must stay declared before it; it also holds on
// to the object that the property came from.
NewBoardWizard::NewBoardWizard(std::shared_ptr<Object> board, QWidget* parent)
  : Wizard(parent)
  , m_board{std::move(board)}
  , m_name{m_board ? m_board->getProperty(QStringLiteral("name")) : nullptr}
{
  const auto tr = [](const char* key) { return Locale::tr(QString::fromLatin1(key)); };
  setWindowTitle(tr("wizard.new_board:title"));
  if(BoardSettings::instance().showIntroductionWizard.value())
  {
    addTextPage(tr("wizard.new_board.introduction:title"), tr("wizard.new_board.introduction.long:text"));
    addTextPage(tr("wizard.new_board.editing:title"), tr("wizard.new_board.editing:text"));
    addTextPage(tr("wizard.new_board.adding:title"), tr("wizard.new_board.adding:text"));
  }
  else
    addTextPage(tr("wizard.new_board.introduction:title"), tr("wizard.new_board.introduction.short:text"));
  if(m_name)
  {
    // Read before the page with the editor exists, so it is the name from before any edit.
    m_oldName = m_name->toString();
    addPropertyPage(tr("wizard.new_board.name:title"), tr("wizard.new_board.name:text"), {m_name});
  }
  addTextPage(tr("wizard.new_board.finalization:title"), tr("wizard.new_board.finalization:text"));

  connect(this, &QDialog::accepted, this, []() { BoardSettings::instance().showIntroductionWizard.setValue(false); });
  connect(this, &QDialog::rejected, this,
    [this]()
    {
      if(m_name)
        m_name->setValueString(m_oldName);
    });
}
