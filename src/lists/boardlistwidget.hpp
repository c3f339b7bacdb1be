#pragma once

#include "lists/objectlistwidget.hpp"

// The world's boards: a board opens in a board window, and a board just
// created opens with the new-board wizard.
class BoardListWidget : public ObjectListWidget
{
public:
  BoardListWidget(const ObjectPtr& list, QWidget* parent = nullptr);

protected:
  void objectDoubleClicked(const QString& id) override;
  void objectCreated(const ObjectPtr& board) override;
};
