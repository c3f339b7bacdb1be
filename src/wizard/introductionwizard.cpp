/*
 * Adds four fixed text pages in list order, building each locale key from the page name: "world"
 * gives "wizard.introduction.world:title" and "wizard.introduction.world:text".
 */
#include "wizard/introductionwizard.hpp"

#include "foundation/locale.hpp"

IntroductionWizard::IntroductionWizard(QWidget* parent)
  : Wizard(parent)
{
  setWindowTitle(Locale::tr(QStringLiteral("wizard.introduction:title")));
  for(const char* page : {"welcome", "world", "edit_mode", "forum"})
  {
    const QString prefix = QStringLiteral("wizard.introduction.") + QLatin1String(page);
    addTextPage(Locale::tr(prefix + QStringLiteral(":title")), Locale::tr(prefix + QStringLiteral(":text")));
  }
}
