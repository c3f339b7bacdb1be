#pragma once

#include <QPushButton>

// Large square push button: a 64-pixel icon above its text.
class BigIconPushButton : public QPushButton
{
public:
  BigIconPushButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
};
