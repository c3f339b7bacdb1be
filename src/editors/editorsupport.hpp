#pragma once

#include <QString>

class InterfaceItem;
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

//! Text for a tool tip, which renders rich text: server text is escaped.
QString plainToolTip(const QString& text);

//! Error tool tip at the widget's bottom-left corner; an empty text hides it.
void showErrorToolTip(QWidget& widget, const QString& text);

//! " unit", or empty for an empty unit.
QString unitSuffix(const QString& unit);

}
