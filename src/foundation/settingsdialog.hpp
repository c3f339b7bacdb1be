#pragma once

#include <QDialog>

class QStackedWidget;
class QVBoxLayout;
class SettingsBaseWidget;

// The client's preferences: a column of page buttons and the pages; every
// change is stored at once, so there is nothing to confirm.
class SettingsDialog : public QDialog
{
public:
  explicit SettingsDialog(QWidget* parent = nullptr);

  void add(SettingsBaseWidget* page);

  QStackedWidget* pages() const { return m_pages; }

private:
  QVBoxLayout* m_buttons;
  QStackedWidget* m_pages;
};
