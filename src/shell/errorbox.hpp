#pragma once

class Error;
class QMessageBox;
class QWidget;

//! Opens the message box of a server error over parent (window-modal; a
//! parentless box is application-modal), titled with the code text, its
//! text as plain text. It is not waited for: the box lives on the heap and
//! deletes itself when closed, or goes with its parent, so one opened from a
//! reply leaves the session's frames flowing. Null for codes without a box
//! (number 0, severity 7 or more).
QMessageBox* showErrorBox(const Error& error, QWidget* parent);
