/*
 * Carries an item's state over to widgets and actions, turns server text into tool tips and alias
 * texts, and empties a widget before its objects go. The functions keep no state between calls;
 * translation goes through Locale::instance, which may be null, and the raw text is used then.
 */
#include "editors/editorsupport.hpp"

#include <QAction>
#include <QLayout>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include "foundation/locale.hpp"
#include "mirror/interfaceitem.hpp"

namespace Editor
{

void applyItemState(QWidget& widget, const InterfaceItem& item)
{
  widget.setEnabled(item.getAttributeBool(AttributeName::Enabled, true));
  if(!item.getAttributeBool(AttributeName::Visible, true))
    widget.setVisible(false);
}

namespace
{
// QWidget and QAction share no base class with these setters, so one template serves both
// overloads.
template<class Target>
bool applyState(Target& target, AttributeName name, const QVariant& value)
{
  switch(name)
  {
    case AttributeName::Visible:
      target.setVisible(value.toBool());
      return true;
    case AttributeName::Enabled:
      target.setEnabled(value.toBool());
      return true;
    default:
      return false;
  }
}
}

bool applyStateAttribute(QWidget& widget, AttributeName name, const QVariant& value)
{
  return applyState(widget, name, value);
}

bool applyStateAttribute(QAction& action, AttributeName name, const QVariant& value)
{
  return applyState(action, name, value);
}

QString plainToolTip(const QString& text)
{
  // Cutting before escaping makes the limit count source characters and cannot split an escaped
  // one. An empty text is returned as it is, since converting it would wrap it in paragraph tags.
  return text.isEmpty() ? text : Qt::convertFromPlainText(BoundedText::cut(text, BoundedText::toolTipLength), Qt::WhiteSpaceNormal);
}

void showErrorToolTip(QWidget& widget, const QString& text)
{
  if(text.isEmpty())
    QToolTip::showText(QPoint(0, 0), QString());
  else
    QToolTip::showText(widget.mapToGlobal(QPoint(0, widget.height() - 1)), plainToolTip(text), nullptr, QRect(), -1);
}

std::optional<QString> aliasText(const QVariantList& keys, const QVariantList& texts, const QVariant& value)
{
  // The first match decides, even when it has no text: with keys 0, 1, 2 and texts Off, On the
  // value 1 gives On and the value 2 gives none.
  for(qsizetype i = 0; i < keys.size(); ++i)
    if(QVariant::compare(keys[i], value) == QPartialOrdering::Equivalent)
    {
      if(i >= texts.size())
        return std::nullopt;
      const QString raw = texts[i].toString();
      return Locale::instance ? Locale::instance->parse(raw) : raw;
    }
  return std::nullopt;
}

QString unitSuffix(const QString& unit)
{
  return unit.isEmpty() ? QString() : QLatin1Char(' ') + unit;
}

void deleteChildren(QWidget& widget)
{
  // Deleting the layout leaves the widgets it arranged in place, for the loop to delete. It also
  // frees the widget to take a new layout.
  delete widget.layout();
  // one at a time: a child's destructor may delete a sibling
  while(QObject* child = widget.findChild<QObject*>(QString(), Qt::FindDirectChildrenOnly))
    delete child;
}

}
