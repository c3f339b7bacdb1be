#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include "editors/propertywriter.hpp"

class Property;

// Plain-text editor of a Lua script's code property: fixed-pitch text with a
// line-number gutter, Lua colouring, two-space indenting with Tab and
// Shift+Tab, and the whole text written as a request at every user edit, a
// refusal shown as a tool tip. A value from the server replaces the text
// only while the user is not typing in it; the latest one (or the server's
// after a refusal) applies when the editor loses the focus.
class PropertyLuaCodeEdit : public QPlainTextEdit
{
public:
  // Gutter at the editor's left edge showing the line numbers.
  class LineNumbers : public QWidget
  {
  public:
    explicit LineNumbers(PropertyLuaCodeEdit* editor);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    PropertyLuaCodeEdit& editor() const;
  };

  // Colours Lua keywords, numbers, library names, calls, strings and
  // comments, one line at a time.
  class Highlighter : public QSyntaxHighlighter
  {
  public:
    struct Rule
    {
      QRegularExpression regularExpression;
      QTextCharFormat format;
    };

    explicit Highlighter(QTextDocument* document);

  protected:
    void highlightBlock(const QString& text) override;

  private:
    QList<Rule> m_rules;
  };

  PropertyLuaCodeEdit(Property& property, QWidget* parent = nullptr);
  ~PropertyLuaCodeEdit() override;

  //! Width of the gutter: enough digits for the last line number, plus half a character.
  int calcLineNumbersWidth() const;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void updateViewportMargins();
  void paintLineNumbers(QPaintEvent* event);
  void indentSelection();
  void unindentSelection();
  //! Shows a value from the server without writing it back.
  void showValue(const QString& value);
  void updateRequest(const QRect& rect, int dy);

  Property& m_property;
  Editor::PropertyWriter m_writer;
  LineNumbers* m_lineNumbers;
  int m_internalUpdate = 0;
  //! A value arrived from the server while the user had the focus.
  bool m_valuePending = false;
};
