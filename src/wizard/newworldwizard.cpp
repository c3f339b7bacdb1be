/*
 * Looks up the world's name and scale, remembers their values and adds an editing page for each
 * one that exists. Rejecting the dialog runs restore(); accepting needs no step, as the edits are
 * already made.
 */
#include "wizard/newworldwizard.hpp"

#include "foundation/locale.hpp"
#include "mirror/object.hpp"

// Both properties are looked up through m_world, so it has to stay declared before them.
NewWorldWizard::NewWorldWizard(std::shared_ptr<Object> world, QWidget* parent)
  : Wizard(parent)
  , m_world{std::move(world)}
  , m_name{m_world ? m_world->getProperty(QStringLiteral("name")) : nullptr}
  , m_scale{m_world ? m_world->getProperty(QStringLiteral("scale")) : nullptr}
{
  const auto tr = [](const char* key) { return Locale::tr(QString::fromLatin1(key)); };
  setWindowTitle(tr("wizard.new_world:title"));
  addTextPage(tr("wizard.new_world.introduction:title"), tr("wizard.new_world.introduction:text"));
  if(m_name)
  {
    m_oldName = m_name->toString();
    addPropertyPage(tr("wizard.new_world.name:title"), tr("wizard.new_world.name:text"), {m_name});
  }
  if(m_scale)
  {
    m_oldScale = static_cast<uint8_t>(m_scale->toInt64());
    addPropertyPage(tr("wizard.new_world.scale:title"), tr("wizard.new_world.scale:text"),
      {m_scale, m_world->getProperty(QStringLiteral("scale_ratio"))});
  }
  addTextPage(tr("wizard.new_world.finalization:title"), tr("wizard.new_world.finalization:text"));

  connect(this, &QDialog::rejected, this, &NewWorldWizard::restore);
}

// Uses the same null checks as the constructor, so only values that were really saved are written
// back.
void NewWorldWizard::restore()
{
  if(m_name)
    m_name->setValueString(m_oldName);
  if(m_scale)
    m_scale->setValueInt64(m_oldScale);
}
