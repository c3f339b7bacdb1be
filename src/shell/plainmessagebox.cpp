/*
 * Builds message boxes that show their text literally, one waiting for the answer and one
 * returning at once.
 */
#include "shell/plainmessagebox.hpp"

#include <QPointer>

QMessageBox::StandardButton execPlainMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
  QMessageBox::StandardButtons buttons, QWidget* parent)
{
  // The guarded pointer turns null when the parent deletes the box during exec(), so neither the
  // answer nor the delete touches a dead object.
  QPointer<QMessageBox> box = new QMessageBox(icon, title, text, buttons, parent);
  box->setTextFormat(Qt::PlainText);
  box->exec();
  if(!box)
    return QMessageBox::NoButton;
  const QMessageBox::StandardButton answer = box->standardButton(box->clickedButton());
  delete box;
  return answer;
}

QMessageBox* openPlainMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent)
{
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  return box;
}
