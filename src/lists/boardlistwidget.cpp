/*
 * Routes double-clicks and newly created boards to the main window; without a MainWindow::instance
 * both do nothing.
 */
#include "lists/boardlistwidget.hpp"

#include "shell/mainwindow.hpp"

BoardListWidget::BoardListWidget(const ObjectPtr& list, QWidget* parent)
  : ObjectListWidget(list, parent)
{
}

void BoardListWidget::objectDoubleClicked(const QString& id)
{
  if(MainWindow::instance)
    MainWindow::instance->showObject(id, SubWindowType::Board);
}

void BoardListWidget::objectCreated(const ObjectPtr& board)
{
  if(!MainWindow::instance)
    return;
  MainWindow::instance->showObject(board, SubWindowType::Board);
  // Comes second, so the board is handed over for display before its wizard is asked for.
  MainWindow::instance->showNewBoardWizard(board);
}
