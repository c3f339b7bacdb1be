#pragma once

#include <QMessageBox>

//! Runs a modal message box whose text is plain text, as it may carry server
//! text. The box belongs to the parent, so a parent deleted while the box is
//! open takes it along; that answers NoButton.
QMessageBox::StandardButton execPlainMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
  QMessageBox::StandardButtons buttons, QWidget* parent);

//! Opens a message box with an Ok button and plain text without waiting
//! for it: window-modal over the parent (application-modal without one),
//! on the heap, deleted when closed or with its parent. For boxes that may
//! open below a reply, where a nested event loop would hold the session's
//! frames and could delete the parent under its own caller.
QMessageBox* openPlainMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent);
