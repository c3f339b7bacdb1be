#pragma once

#include <QMessageBox>

//! Runs a modal message box whose text is plain text, as it may carry server
//! text. The box belongs to the parent, so a parent deleted while the box is
//! open takes it along; that answers NoButton.
QMessageBox::StandardButton execPlainMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
  QMessageBox::StandardButtons buttons, QWidget* parent);
