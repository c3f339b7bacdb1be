/*
 * Edits a property's code as plain text and keeps the two in step. A change by the user emits
 * textChanged, which hands the whole text to the writer; a value coming the other way goes through
 * showValue, where a counter keeps it from being written back. While the editor has the focus such
 * a value only raises a flag, and focusOutEvent then reads the property again. The gutter is a
 * child widget that asks the editor for its width and its painting, so margin and numbers come
 * from the same blocks and font.
 */
#include "editors/propertyluacodeedit.hpp"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <cmath>

#include "editors/editorsupport.hpp"
#include "mirror/property.hpp"

namespace
{

const QString indent = QStringLiteral("  ");

PropertyLuaCodeEdit::Highlighter::Rule rule(const QString& pattern, const QColor& color, int weight)
{
  QTextCharFormat format;
  format.setForeground(QBrush(color));
  format.setFontWeight(weight);
  return {QRegularExpression(pattern), format};
}

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3; a block's top can be negative when
// it is partly scrolled out.
int roundHalfAway(qreal value)
{
  return static_cast<int>(std::lround(value));
}

}

PropertyLuaCodeEdit::LineNumbers::LineNumbers(PropertyLuaCodeEdit* editor)
  : QWidget(editor)
{
}

QSize PropertyLuaCodeEdit::LineNumbers::sizeHint() const
{
  return QSize(editor().calcLineNumbersWidth(), 0);
}

void PropertyLuaCodeEdit::LineNumbers::paintEvent(QPaintEvent* event)
{
  editor().paintLineNumbers(event);
}

PropertyLuaCodeEdit& PropertyLuaCodeEdit::LineNumbers::editor() const
{
  // The cast relies on the parent given in the constructor; putting the gutter under another
  // widget would break it.
  return *static_cast<PropertyLuaCodeEdit*>(parentWidget());
}

PropertyLuaCodeEdit::Highlighter::Highlighter(QTextDocument* document)
  : QSyntaxHighlighter(document)
{
  static const char* const keywords[] = {
    "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if",
    "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};
  for(const char* keyword : keywords)
    m_rules.append(rule(QStringLiteral("\\b%1\\b").arg(QLatin1String(keyword)), QColor(Qt::cyan), QFont::Bold));

  static const char* const numbers[] = {
    R"(\b(-|\+|)[0-9]+\b)",
    R"(\b(-|\+|)0(x|X)[0-9a-fA-F]+\b)",
    R"(\b(|-|\+)[0-9]+(\.[0-9]*|)((e|E)(|-|\+)[0-9]+|)\b)",
    R"(\b(|-|\+)0(x|X)([0-9a-fA-F]*\.[0-9a-fA-F]*|[0-9a-fA-F]+)((p|P)(|-|\+)[0-9a-fA-F]+|)\b)"};
  for(const char* number : numbers)
    m_rules.append(rule(QLatin1String(number), QColor(Qt::magenta), QFont::Normal));

  static const char* const libraries[] = {"math", "string", "table", "log", "world", "set", "enum", "pv"};
  for(const char* library : libraries)
    m_rules.append(rule(QStringLiteral("\\b%1(?=\\.)").arg(QLatin1String(library)), QColor(255, 140, 0), QFont::Normal));

  m_rules.append(rule(QStringLiteral(R"(\b[a-zA-Z_][a-zA-Z0-9_]*(?=\())"), QColor(102, 205, 170), QFont::Normal));
  // A quote after a backslash does not end the match, so "a\"b" is coloured as one string.
  m_rules.append(rule(QStringLiteral(R"x((".*?[^\\]"|""))x"), QColor(Qt::darkGreen), QFont::Normal));
  m_rules.append(rule(QStringLiteral("--+.*"), QColor(Qt::gray), QFont::Normal));
}

void PropertyLuaCodeEdit::Highlighter::highlightBlock(const QString& text)
{
  // later rules overwrite earlier ones where they overlap: comments win over
  // strings, strings over everything else
  for(const auto& r : m_rules)
  {
    auto matches = r.regularExpression.globalMatch(text);
    while(matches.hasNext())
    {
      const auto match = matches.next();
      setFormat(match.capturedStart(), match.capturedLength(), r.format);
    }
  }
  // The same state on each line tells QSyntaxHighlighter that nothing carries over, so an edit
  // does not make it recolour the lines below.
  setCurrentBlockState(0);
}

PropertyLuaCodeEdit::PropertyLuaCodeEdit(Property& property, QWidget* parent)
  : QPlainTextEdit(parent)
  , m_property{property}
  , m_writer{*this, property,
      [this]()
      {
        if(hasFocus())
          m_valuePending = true;
        else if(const QString value = m_property.toString(); value != toPlainText())
          showValue(value);
      }}
  , m_lineNumbers{new LineNumbers(this)}
{
  // Set before the margins are worked out below, as the gutter's width depends on this font.
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Read-only instead of disabled: the code can still be scrolled and selected.
  setReadOnly(!m_property.getAttributeBool(AttributeName::Enabled, true));
  if(!m_property.getAttributeBool(AttributeName::Visible, true))
    setVisible(false);
  new Highlighter(document());

  // before the textChanged connection: opening the editor writes nothing
  setPlainText(m_property.toString());

  connect(&m_property, &AbstractProperty::valueChangedString, this,
    [this](const QString& value)
    {
      // replacing the text under the user's hands would lose keystrokes and
      // move the cursor; the latest value applies at focus-out instead
      if(hasFocus())
        m_valuePending = true;
      else if(value != toPlainText())
        showValue(value);
    });
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      if(name == AttributeName::Visible)
        setVisible(value.toBool());
      else if(name == AttributeName::Enabled)
        setReadOnly(!value.toBool());
    });
  connect(this, &QPlainTextEdit::textChanged, this,
    [this]()
    {
      // Nonzero while showValue replaces the text, so a value from the server is not sent back to
      // it.
      if(m_internalUpdate == 0)
        m_writer.writeString(toPlainText());
    });
  connect(this, &QPlainTextEdit::blockCountChanged, this, &PropertyLuaCodeEdit::updateViewportMargins);
  connect(this, &QPlainTextEdit::updateRequest, this, &PropertyLuaCodeEdit::updateRequest);

  // The text was set before blockCountChanged was connected, so the first width has to be worked
  // out here.
  updateViewportMargins();
}

PropertyLuaCodeEdit::~PropertyLuaCodeEdit() = default;

int PropertyLuaCodeEdit::calcLineNumbersWidth() const
{
  int digits = 1;
  // 100 lines go 100, 10, 1 and give 3 digits; with an average character 8 pixels wide the result
  // is 3 * 8 + 4 = 28.
  for(int count = std::max(1, blockCount()); count >= 10; count /= 10)
    ++digits;
  const int average = fontMetrics().averageCharWidth();
  return digits * average + average / 2;
}

void PropertyLuaCodeEdit::keyPressEvent(QKeyEvent* event)
{
  const bool backtab = event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
  if(backtab || event->key() == Qt::Key_Tab)
  {
    // edits through a cursor ignore read-only, so test it here
    if(!isReadOnly())
    {
      if(backtab)
        unindentSelection();
      else if(textCursor().hasSelection())
        indentSelection();
      else
        insertPlainText(indent);
    }
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void PropertyLuaCodeEdit::resizeEvent(QResizeEvent* event)
{
  QPlainTextEdit::resizeEvent(event);
  const QRect rect = contentsRect();
  m_lineNumbers->setGeometry(rect.x(), rect.y(), calcLineNumbersWidth(), rect.height());
}

void PropertyLuaCodeEdit::focusOutEvent(QFocusEvent* event)
{
  QPlainTextEdit::focusOutEvent(event);
  // a popup (the context menu) leaves the focus with the editor
  if(m_valuePending && !hasFocus())
  {
    m_valuePending = false;
    // Of several values that came in meanwhile only the last is shown; equal text is left alone,
    // since setPlainText would reset the cursor and the undo history.
    if(const QString value = m_property.toString(); value != toPlainText())
      showValue(value);
  }
}

void PropertyLuaCodeEdit::updateViewportMargins()
{
  const int width = calcLineNumbersWidth();
  setViewportMargins(width, 0, 0, 0);
  // the gutter grows with the margin, not only at the next resize
  if(m_lineNumbers->width() != width)
  {
    const QRect rect = contentsRect();
    m_lineNumbers->setGeometry(rect.x(), rect.y(), width, rect.height());
  }
}

void PropertyLuaCodeEdit::paintLineNumbers(QPaintEvent* event)
{
  QPainter painter(m_lineNumbers);
  painter.fillRect(event->rect(), QColor(Qt::lightGray));
  painter.setFont(font());
  painter.setPen(QColor(Qt::black));

  const QFontMetrics metrics = fontMetrics();
  const int width = m_lineNumbers->width() - metrics.averageCharWidth() / 4;
  QTextBlock block = firstVisibleBlock();
  int number = block.blockNumber() + 1;
  // contentOffset turns document coordinates into the viewport's, so the numbers line up with
  // their text.
  int top = roundHalfAway(blockBoundingGeometry(block).top() + contentOffset().y());
  int bottom = top + roundHalfAway(blockBoundingRect(block).height());
  while(block.isValid() && top <= event->rect().bottom())
  {
    if(block.isVisible() && bottom >= event->rect().top())
      painter.drawText(0, top, width, metrics.height(), Qt::AlignRight, QString::number(number));
    block = block.next();
    top = bottom;
    bottom = top + roundHalfAway(blockBoundingRect(block).height());
    ++number;
  }
}

void PropertyLuaCodeEdit::indentSelection()
{
  QTextCursor cursor = textCursor();
  if(!cursor.hasSelection())
    return;
  // One edit block makes the whole indent a single undo step and a single textChanged, so one
  // write.
  cursor.beginEditBlock();
  const int start = cursor.selectionStart();
  int end = cursor.selectionEnd();
  cursor.setPosition(start);
  cursor.movePosition(QTextCursor::StartOfBlock);
  // end moves along with the inserted text: selecting two lines, ab and cd, gives 0 to 5; after
  // the first insert end is 7 and the second line starts at 5, so it is indented too. A line whose
  // start is exactly end stays as it is.
  while(cursor.position() < end)
  {
    cursor.insertText(indent);
    end += static_cast<int>(indent.size());
    // On the last block the cursor stays put, still before end, and without the break the loop
    // would never finish.
    if(!cursor.movePosition(QTextCursor::NextBlock))
      break;
  }
  cursor.endEditBlock();
}

void PropertyLuaCodeEdit::unindentSelection()
{
  QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  int end = cursor.selectionEnd();
  cursor.setPosition(start);
  cursor.movePosition(QTextCursor::StartOfBlock);
  // an edit block reports a change even when nothing was deleted, and that
  // would write the unchanged text; open it at the first deletion
  bool editing = false;
  // Without a selection start equals end, so the cursor's line is unindented unless the cursor is
  // at its start.
  while(cursor.position() < end)
  {
    const QString leading = cursor.block().text().left(indent.size());
    // At most two spaces go: one from a line with one, none from a line that starts with a tab.
    // deleteChar leaves the cursor at the line start, and end shrinks with the text.
    for(const QChar c : leading)
    {
      if(c != QLatin1Char(' '))
        break;
      if(!editing)
      {
        cursor.beginEditBlock();
        editing = true;
      }
      cursor.deleteChar();
      --end;
    }
    if(!cursor.movePosition(QTextCursor::NextBlock))
      break;
  }
  if(editing)
    cursor.endEditBlock();
}

void PropertyLuaCodeEdit::showValue(const QString& value)
{
  Editor::InternalUpdate update(m_internalUpdate);
  setPlainText(value);
}

void PropertyLuaCodeEdit::updateRequest(const QRect& rect, int dy)
{
  if(dy != 0)
    m_lineNumbers->scroll(0, dy);
  else
    m_lineNumbers->update(0, rect.y(), m_lineNumbers->width(), rect.height());
  // A repaint of the whole viewport may follow a font change, which alters the width without
  // changing the block count.
  if(rect.contains(viewport()->rect()))
    updateViewportMargins();
}
