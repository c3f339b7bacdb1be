#pragma once

#include <QLineEdit>

// Line edit that reports losing the keyboard focus.
class LineEditWithFocusOutSignal : public QLineEdit
{
  Q_OBJECT

public:
  explicit LineEditWithFocusOutSignal(const QString& text, QWidget* parent = nullptr)
    : QLineEdit(text, parent)
  {
  }

Q_SIGNALS:
  void focusOut();

protected:
  void focusOutEvent(QFocusEvent* event) override
  {
    QLineEdit::focusOutEvent(event);
    Q_EMIT focusOut();
  }
};
