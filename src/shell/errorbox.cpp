/*
 * Maps the box kind of a server error to a message box icon and passes code text and message on to
 * openPlainMessageBox(); without a kind, no box is opened.
 */
#include "shell/errorbox.hpp"

#include <QMessageBox>

#include "protocol/error.hpp"
#include "shell/plainmessagebox.hpp"

QMessageBox* showErrorBox(const Error& error, QWidget* parent)
{
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch(error.box())
  {
    case Error::Box::Information:
      icon = QMessageBox::Information;
      break;
    case Error::Box::Warning:
      icon = QMessageBox::Warning;
      break;
    case Error::Box::Critical:
      icon = QMessageBox::Critical;
      break;
    case Error::Box::None:
      return nullptr;
  }
  return openPlainMessageBox(icon, error.codeText(), error.toString(), parent);
}
