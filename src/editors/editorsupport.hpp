#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

#include "foundation/boundedtext.hpp"
#include "mirror/attributename.hpp"

class InterfaceItem;
class QAction;
class QVariant;
class QWidget;

namespace Editor
{

// Counts the editor's own changes to its widget while it lives, so that a
// value shown from the server is never written back; leaving a scope early
// still lowers the count.
class InternalUpdate
{
public:
  explicit InternalUpdate(int& counter)
    : m_counter{counter}
  {
    ++m_counter;
  }
  ~InternalUpdate() { --m_counter; }

  InternalUpdate(const InternalUpdate&) = delete;
  InternalUpdate& operator=(const InternalUpdate&) = delete;

private:
  int& m_counter;
};

//! Enabled and Visible of the item (both default true) applied at build.
//! A visible item leaves the widget's own visibility alone: showing a widget
//! that has no parent yet would open it as a window of its own.
void applyItemState(QWidget& widget, const InterfaceItem& item);

//! A Visible or Enabled change of the item applied to its widget or action;
//! false for any other attribute, which is left to the caller.
bool applyStateAttribute(QWidget& widget, AttributeName name, const QVariant& value);
bool applyStateAttribute(QAction& action, AttributeName name, const QVariant& value);

//! Text for a tool tip, which renders rich text: server text is escaped,
//! and cut to BoundedText::toolTipLength first.
QString plainToolTip(const QString& text);

//! Error tool tip at the widget's bottom-left corner; an empty text hides it.
void showErrorToolTip(QWidget& widget, const QString& text);

//! The text of the first alias key equal to value (numbers compare by value),
//! translated; none when no key matches or the key has no text.
std::optional<QString> aliasText(const QVariantList& keys, const QVariantList& texts, const QVariant& value);

//! " unit", or empty for an empty unit.
QString unitSuffix(const QString& unit);

//! Most characters of server text a window title takes.
constexpr qsizetype titleLength = BoundedText::lineLength;

//! Server text for a window title: cut as any text shown on one line. A
//! title goes to the window system, which may not take any size.
inline QString titleText(const QString& text)
{
  return BoundedText::line(text);
}

//! Deletes the widget's layout and every child object now. An editor calls
//! it before it lets go of the objects its children are bound to: a released
//! mirror may be deleted at once (a session that ended confirms nothing).
void deleteChildren(QWidget& widget);

}
