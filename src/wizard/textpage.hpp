#pragma once

#include "wizard/wizardpage.hpp"

class QLabel;

// A wizard page with a title and a word-wrapped text; the page's vertical
// layout starts with the text.
class TextPage : public WizardPage
{
public:
  explicit TextPage(QWidget* parent = nullptr);

  QString text() const;
  //! Rich text is allowed.
  void setText(const QString& value);

private:
  QLabel* m_label;
};
