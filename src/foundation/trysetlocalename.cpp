#include "foundation/trysetlocalename.hpp"

#include "foundation/locale.hpp"
#include "mirror/object.hpp"

void trySetLocaleName(Object& object)
{
  AbstractProperty* name = object.getProperty(QStringLiteral("name"));
  const AbstractProperty* id = object.getProperty(QStringLiteral("id"));
  if(!name || !id)
    return;

  const QString idText = id->toString();
  if(name->toString() != idText)
    return;

  const qsizetype underscore = idText.lastIndexOf(QLatin1Char('_'));
  if(underscore < 0)
    return;

  const QString key = QStringLiteral("default_name:") + idText.left(underscore);
  if(!Locale::instance || !Locale::instance->exists(key))
    return;

  // Both values in one pass, so a "%1" inside the translation or the suffix
  // is kept as text instead of being filled by the next value.
  name->setValueString(QStringLiteral("%1 %2").arg(Locale::tr(key), idText.mid(underscore + 1)));
}
