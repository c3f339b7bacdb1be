#pragma once

#include "wizard/textpage.hpp"

class QButtonGroup;
class QLabel;

// A text page with a column of radio buttons and an optional text under
// them; a button's id is its position since the last clear().
class RadioPage : public TextPage
{
public:
  explicit RadioPage(QWidget* parent = nullptr);

  //! A disabled button is never checked.
  void addItem(const QString& text, bool checked, bool disabled);
  void clear();
  //! The checked button's id, -1 when none is checked.
  int currentIndex() const;
  //! Shows the text under the buttons, or hides it when empty.
  void setBottomText(const QString& text);

protected:
  QButtonGroup* m_group;
  QLabel* m_bottomLabel;
};
