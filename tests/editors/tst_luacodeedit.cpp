/*
 * Runs the Lua code editor at three levels: its highlighter alone on a bare document, the editor
 * built directly on a property, and the editor shown and focused through a fixture that talks to a
 * test server. start() serves an object with a single code property and must succeed before code()
 * or writes() is used. Keys then go into the widget, sync() lets the traffic settle, and the tests
 * compare the text, the value held by the property and the payloads sent. cleanup() drops the
 * fixture, so no server state passes from one test or data row to the next.
 */
#include <QFontDatabase>
#include <QImage>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "editorfixture.hpp"
#include "editors/propertyluacodeedit.hpp"
#include "mirror/property.hpp"

namespace
{

// highlighting_data() addresses this text by line number and searches for tokens within a line, so
// changing a line here can move or hide the tokens of its rows. The final newline opens an empty
// eleventh block, which the block count check includes.
const QString sample = QStringLiteral(
  "local count = 42 -- answer\n"                     // 0
  "function greet(name) if(name) then return true end end\n" // 1
  "f = function(a) end\n"                            // 2
  "x = math.floor(3.5e2) + 0x1F - string.len(s)\n"   // 3
  "s = \"if -- then\" .. 'tail'\n"                   // 4
  "t = 'then 12' .. \"end\" .. \"\"\n"               // 5
  "u = \"a\\\"b\" .. world.state .. pv.x\n"          // 6
  "--[[ first\n"                                     // 7
  "local y = enum.z\n"                               // 8
  "]]\n");                                           // 9

const QColor keywordColor(0x00, 0xff, 0xff);
const QColor numberColor(0xff, 0x00, 0xff);
const QColor libraryColor(255, 140, 0);
const QColor callColor(102, 205, 170);
const QColor stringColor(0x00, 0x80, 0x00);
const QColor commentColor(0xa0, 0xa0, 0xa4);

// Highlighter formats live in the block's layout, not in the document's own character formats, so
// they are looked up there. A range runs from start up to but not including start + length: start
// 6 and length 5 hold columns 6 to 10. A column outside the ranges gets a default format, whose
// foreground has no brush.
QTextCharFormat formatAt(const QTextDocument& document, int line, int column)
{
  const QTextBlock block = document.findBlockByNumber(line);
  for(const auto& range : block.layout()->formats())
    if(column >= range.start && column < range.start + range.length)
      return range.format;
  return {};
}

//! The text area's left margin, where the gutter sits.
int leftMargin(const QPlainTextEdit& edit)
{
  // Both rectangles are in the editor's coordinates. Taking away the left edge of the contents
  // rectangle leaves out the frame, so a frame of 1 and a viewport at 11 give 10.
  return edit.viewport()->geometry().x() - edit.contentsRect().x();
}

//! The gutter: a plain widget class, so findChild cannot tell it apart.
PropertyLuaCodeEdit::LineNumbers* gutterOf(const QPlainTextEdit& edit)
{
  for(auto* child : edit.children())
    if(auto* gutter = dynamic_cast<PropertyLuaCodeEdit::LineNumbers*>(child))
      return gutter;
  return nullptr;
}

//! The SetProperty event a code edit sends.
QByteArray codeWrite(const QString& text)
{
  return ItemEvents::setPropertyPayload(EditorFixture::objectHandle, QStringLiteral("code"), ValueType::String, text);
}

}

// The Lua code editor: colouring, gutter, indenting and how it follows and
// writes the script's code property.
class LuaCodeEditTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<EditorFixture> f;

  bool start(const QString& code, QList<AttributeDescription> attributes = {})
  {
    auto item = ItemDescription::property(QStringLiteral("code"), ValueType::String, code);
    item.attributes = std::move(attributes);
    f = std::make_unique<EditorFixture>();
    return f->start({item}, {});
  }

  Property& code() { return *dynamic_cast<Property*>(f->object->getProperty(QStringLiteral("code"))); }

  QList<QByteArray> writes() const
  {
    QList<QByteArray> result;
    for(const auto& frame : f->writes())
      result.append(frame.payload());
    return result;
  }

  // The anchor is set first and stays, the position is the moving end: 3 then 0 selects backwards,
  // and equal values only place the cursor. A line break counts as one position, so in "a\nb\nc"
  // position 2 is the start of the second line.
  static void select(QPlainTextEdit& edit, int anchor, int position)
  {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
  }

private Q_SLOTS:
  void cleanup()
  {
    f.reset();
  }

  // The column "from" is where the token search begins, and an invalid colour stands for text that
  // must stay unformatted.
  void highlighting_data()
  {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("from");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("bold");

    QTest::newRow("keyword") << 0 << "local" << 0 << keywordColor << true;
    QTest::newRow("plain name") << 0 << "count" << 0 << QColor() << false;
    QTest::newRow("integer") << 0 << "42" << 0 << numberColor << false;
    QTest::newRow("comment") << 0 << "-- answer" << 0 << commentColor << false;
    QTest::newRow("function keyword") << 1 << "function" << 0 << keywordColor << true;
    QTest::newRow("call") << 1 << "greet" << 0 << callColor << false;
    // An opening bracket right after a word makes it a call, even for a keyword. This if has one,
    // while the function before greet is followed by a space and stays a keyword.
    QTest::newRow("if( is a call") << 1 << "if" << 0 << callColor << false;
    QTest::newRow("then") << 1 << "then" << 0 << keywordColor << true;
    QTest::newRow("true") << 1 << "true" << 0 << keywordColor << true;
    QTest::newRow("function( is a call") << 2 << "function" << 0 << callColor << false;
    QTest::newRow("library before dot") << 3 << "math" << 0 << libraryColor << false;
    QTest::newRow("library member call") << 3 << "floor" << 0 << callColor << false;
    QTest::newRow("float with exponent") << 3 << "3.5e2" << 0 << numberColor << false;
    QTest::newRow("hex") << 3 << "0x1F" << 0 << numberColor << false;
    QTest::newRow("string library") << 3 << "string" << 0 << libraryColor << false;
    QTest::newRow("keyword in string") << 4 << "if" << 0 << stringColor << false;
    // Two hyphens start a comment even inside double quotes: the if before them has the string
    // colour, while the rest of the string and the later quoted word are comment.
    QTest::newRow("hyphens in string") << 4 << "-- then" << 0 << commentColor << false;
    QTest::newRow("rest after hyphens") << 4 << "'tail'" << 0 << commentColor << false;
    // Single quotes do not make a string, so words and numbers between them keep their own
    // colours.
    QTest::newRow("single quotes no string") << 5 << "'" << 0 << QColor() << false;
    QTest::newRow("keyword in single quotes") << 5 << "then" << 0 << keywordColor << true;
    QTest::newRow("number in single quotes") << 5 << "12" << 0 << numberColor << false;
    QTest::newRow("keyword in double quotes") << 5 << "end" << 0 << stringColor << false;
    QTest::newRow("empty string") << 5 << "\"\"" << 20 << stringColor << false;
    // A quote after a backslash does not close the string; the token takes in the b behind it and
    // the real closing quote.
    QTest::newRow("escaped quote stays string") << 6 << "b\"" << 0 << stringColor << false;
    QTest::newRow("world object") << 6 << "world" << 0 << libraryColor << false;
    QTest::newRow("pv object") << 6 << "pv" << 0 << libraryColor << false;
    QTest::newRow("member after dot") << 6 << "state" << 0 << QColor() << false;
    QTest::newRow("block comment first line") << 7 << "first" << 0 << commentColor << false;
    // The comment is coloured on its first line only. Nothing carries over to the next line, which
    // is why highlighting() expects block state 0 at its end for every row.
    QTest::newRow("block comment second line is code") << 8 << "local" << 0 << keywordColor << true;
    QTest::newRow("enum object") << 8 << "enum" << 0 << libraryColor << false;
  }

  void highlighting()
  {
    QFETCH(int, line);
    QFETCH(QString, token);
    QFETCH(int, from);
    QFETCH(QColor, color);
    QFETCH(bool, bold);

    QTextDocument document;
    auto* highlighter = new PropertyLuaCodeEdit::Highlighter(&document);
    document.setPlainText(sample);
    // Applies the rules at once. A freshly attached highlighter otherwise waits for the event
    // loop, which does not run here, and formatAt() would find no ranges.
    highlighter->rehighlight();
    QCOMPARE(document.blockCount(), 11);

    const QString text = document.findBlockByNumber(line).text();
    const int column = static_cast<int>(text.indexOf(token, from));
    QVERIFY2(column >= 0, qPrintable(text));
    for(int i = 0; i < token.size(); ++i)
    {
      const QTextCharFormat format = formatAt(document, line, column + i);
      if(!color.isValid())
      {
        QCOMPARE(format.foreground().style(), Qt::NoBrush);
        continue;
      }
      QCOMPARE(format.foreground().style(), Qt::SolidPattern);
      QCOMPARE(format.foreground().color(), color);
      QCOMPARE(format.fontWeight(), bold ? 700 : 400);
    }
    // A block's state is -1 until a highlighter sets it, so 0 also shows that the line was
    // processed.
    QCOMPARE(document.findBlockByNumber(line).userState(), 0);
  }

  void editorColoursAndUsesFixedFont()
  {
    QVERIFY(start(QStringLiteral("local x = 1")));
    PropertyLuaCodeEdit edit(code());
    QCOMPARE(edit.toPlainText(), "local x = 1");
    QCOMPARE(edit.font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    QCOMPARE(formatAt(*edit.document(), 0, 0).foreground().color(), keywordColor);
    QCOMPARE(formatAt(*edit.document(), 0, 10).foreground().color(), numberColor);
    // opening the editor writes nothing
    QVERIFY(f->sync());
    QVERIFY(writes().isEmpty());
  }

  void gutterWidth_data()
  {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("digits");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("9") << 9 << 1;
    QTest::newRow("10") << 10 << 2;
    QTest::newRow("99") << 99 << 2;
    QTest::newRow("100") << 100 << 3;
  }

  void gutterWidth()
  {
    QFETCH(int, lines);
    QFETCH(int, digits);
    QStringList text;
    for(int i = 0; i < lines; ++i)
      text.append(QStringLiteral("x = %1").arg(i));
    // Joining puts breaks only between the lines, so the block count equals the column "lines",
    // with no empty block at the end to turn 9 into 10.
    QVERIFY(start(text.join('\n')));
    PropertyLuaCodeEdit edit(code());
    const int average = edit.fontMetrics().averageCharWidth();
    // Half a character of padding is added by integer division: an average width of 7 gives 7 + 3
    // = 10 for one digit and 21 + 3 = 24 for three.
    QCOMPARE(edit.calcLineNumbersWidth(), digits * average + average / 2);
    QCOMPARE(leftMargin(edit), edit.calcLineNumbersWidth());
    auto* gutter = gutterOf(edit);
    QVERIFY(gutter);
    QCOMPARE(gutter->sizeHint(), QSize(edit.calcLineNumbersWidth(), 0));
  }

  void gutterGrowsAtTenthLine()
  {
    QVERIFY(start(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9")));
    auto* edit = new PropertyLuaCodeEdit(code());
    QVERIFY(f->show(edit));
    const int average = edit->fontMetrics().averageCharWidth();
    auto* gutter = gutterOf(*edit);
    QCOMPARE(gutter->width(), average + average / 2);
    QCOMPARE(gutter->geometry().topLeft(), edit->contentsRect().topLeft());
    QCOMPARE(gutter->height(), edit->contentsRect().height());

    QVERIFY(f->focus(edit));
    edit->moveCursor(QTextCursor::End);
    // The break after the ninth line opens an empty tenth block, which brings the second digit.
    // Margin and gutter must both grow, or the strip would cover the start of the text.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->blockCount(), 10);
    QCOMPARE(leftMargin(*edit), 2 * average + average / 2);
    QCOMPARE(gutter->width(), 2 * average + average / 2);

    // light grey strip with black digits in it
    const QImage image = edit->grab().toImage();
    const QPoint origin = gutter->geometry().topLeft();
    QCOMPARE(image.pixelColor(origin + QPoint(1, 1)), QColor(0xc0, 0xc0, 0xc0));
    int black = 0;
    // Only pixels inside the gutter are counted, so the document's text beside it cannot satisfy
    // the check. The image height bounds the loop because pixelColor() needs coordinates inside
    // the image.
    for(int y = 0; y < gutter->height() && y + origin.y() < image.height(); ++y)
      for(int x = 0; x < gutter->width(); ++x)
        if(image.pixelColor(origin + QPoint(x, y)) == QColor(Qt::black))
          ++black;
    QVERIFY(black > 0);
  }

  void indenting_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");

    const int tab = Qt::Key_Tab;
    const int backtab = Qt::Key_Backtab;
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("tab inserts at cursor") << "ab" << 1 << 1 << tab << none << "a  b";
    QTest::newRow("ctrl+tab inserts too") << "ab" << 1 << 1 << tab << int(Qt::ControlModifier) << "a  b";
    QTest::newRow("tab indents selected lines") << "a\nb\nc" << 0 << 3 << tab << none << "  a\n  b\nc";
    QTest::newRow("tab backwards selection") << "a\nb\nc" << 3 << 0 << tab << none << "  a\n  b\nc";
    QTest::newRow("tab from mid line") << "ab\ncd" << 1 << 4 << tab << none << "  ab\n  cd";
    // Position 2 is the start of the second line, so nothing of that line is selected and it is
    // left alone. Ending at 3, as in the rows above, takes it in.
    QTest::newRow("tab selection ends at line start") << "a\nb\nc" << 0 << 2 << tab << none << "  a\nb\nc";
    QTest::newRow("tab selection into last line") << "a\nb" << 0 << 3 << tab << none << "  a\n  b";
    QTest::newRow("tab selection of empty lines") << "\n\nx" << 0 << 2 << tab << none << "  \n  \nx";
    QTest::newRow("shift+tab mid line") << "    x" << 4 << 4 << tab << shift << "  x";
    QTest::newRow("backtab mid line") << "    x" << 4 << 4 << backtab << none << "  x";
    QTest::newRow("shift+backtab mid line") << "    x" << 4 << 4 << backtab << shift << "  x";
    // With no selection and the cursor at column 0 nothing is removed, which matches the rule that
    // a selection ending at a line start leaves that line out.
    QTest::newRow("shift+tab at line start") << "  x" << 0 << 0 << tab << shift << "  x";
    QTest::newRow("shift+tab second line start") << "a\n  x" << 2 << 2 << tab << shift << "a\n  x";
    QTest::newRow("shift+tab one space then text") << " x\n  y" << 0 << 6 << tab << shift << "x\ny";
    QTest::newRow("shift+tab keeps tab character") << "\tx" << 1 << 1 << tab << shift << "\tx";
    // Removal stops at the tab character: the one space goes, the tab stays.
    QTest::newRow("shift+tab space then tab") << " \tx" << 2 << 2 << tab << shift << "\tx";
    QTest::newRow("shift+tab removes at most two") << "    x" << 0 << 5 << tab << shift << "  x";
    QTest::newRow("shift+tab selection ends at line start") << "  a\n  b" << 0 << 4 << tab << shift << "a\n  b";
    QTest::newRow("shift+tab selection into last line") << "  a\n  b" << 0 << 5 << tab << shift << "a\nb";
    QTest::newRow("shift+tab unindented text") << "a\nb" << 0 << 3 << tab << shift << "a\nb";
  }

  void indenting()
  {
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);

    QVERIFY(start(text));
    auto* edit = new PropertyLuaCodeEdit(code());
    QVERIFY(f->show(edit));
    QVERIFY(f->focus(edit));
    select(*edit, anchor, position);

    QTest::keyClick(edit, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
    QCOMPARE(edit->toPlainText(), expected);
    // the key neither moves the focus nor types a tab character
    QVERIFY(edit->hasFocus());

    // the whole text in one write, and one undo step restores it
    QVERIFY(f->sync());
    if(expected == text)
      QVERIFY(writes().isEmpty());
    else
      QCOMPARE(writes(), QList<QByteArray>{codeWrite(expected)});
    if(expected != text)
    {
      // Done after the writes are compared, because undo changes the text as well. A single undo
      // must bring back all lines, so the edits of an indent over several lines have to form one
      // undo step.
      edit->undo();
      QCOMPARE(edit->toPlainText(), text);
    }
  }

  void readOnlyFollowsEnabled()
  {
    QVERIFY(start(QStringLiteral("  a\nb"), {{AttributeName::Enabled, ValueType::Boolean, AttributeType::Single, false, {}}}));
    auto* edit = new PropertyLuaCodeEdit(code());
    QVERIFY(f->show(edit));
    QVERIFY(edit->isReadOnly());
    QVERIFY(edit->isVisible());
    edit->setFocus();
    select(*edit, 0, 5);
    QTest::keyClick(edit, Qt::Key_Tab);
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Backtab);
    QCOMPARE(edit->toPlainText(), "  a\nb");

    f->pushAttribute(QStringLiteral("code"), AttributeName::Enabled, ValueType::Boolean, true);
    QTRY_VERIFY(!edit->isReadOnly());
    f->pushAttribute(QStringLiteral("code"), AttributeName::Visible, ValueType::Boolean, false);
    QTRY_VERIFY(!edit->isVisible());
    f->pushAttribute(QStringLiteral("code"), AttributeName::Visible, ValueType::Boolean, true);
    QTRY_VERIFY(edit->isVisible());
    QVERIFY(f->sync());
    QVERIFY(writes().isEmpty());
  }

  void hiddenAtStart()
  {
    QVERIFY(start(QStringLiteral("x"), {{AttributeName::Visible, ValueType::Boolean, AttributeType::Single, false, {}}}));
    QWidget window;
    auto* edit = new PropertyLuaCodeEdit(code(), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A child is shown along with its parent unless it was hidden explicitly, so this holds only
    // if the editor applied the attribute it was built with.
    QVERIFY(!edit->isVisible());
    QVERIFY(!edit->isReadOnly());
  }

  void typingWritesWholeText()
  {
    QVERIFY(start(QStringLiteral("ab")));
    auto* edit = new PropertyLuaCodeEdit(code());
    QVERIFY(f->show(edit));
    QVERIFY(f->focus(edit));
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, QStringLiteral("c"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("d"));
    QVERIFY(f->sync());
    // Each key sends the complete text, so three keys give three growing values rather than one
    // value at the end.
    QCOMPARE(writes(), (QList<QByteArray>{codeWrite("abc"), codeWrite("abc\n"), codeWrite("abc\nd")}));
    const auto frames = f->writes();
    for(const auto& frame : frames)
      QCOMPARE(frame.type, Message::Type::Request);
    QTRY_COMPARE(code().toString(), "abc\nd");
    QCOMPARE(edit->toPlainText(), "abc\nd");
  }

  void serverValueReplacesTextWhenNotFocused()
  {
    QVERIFY(start(QStringLiteral("old")));
    auto* edit = new PropertyLuaCodeEdit(code());
    QVERIFY(f->show(edit));
    // The focus has to be elsewhere, since a focused editor holds back server values, as the next
    // test shows.
    QVERIFY(f->focusAway());
    QVERIFY(f->pushValue(QStringLiteral("code"), QStringLiteral("new\ntext")));
    QCOMPARE(edit->toPlainText(), "new\ntext");
    // an equal value leaves the document alone
    QSignalSpy changed(edit, &QPlainTextEdit::textChanged);
    QVERIFY(f->pushValue(QStringLiteral("code"), QStringLiteral("new\ntext")));
    QCOMPARE(changed.count(), 0);
    QVERIFY(f->sync());
    QVERIFY(writes().isEmpty());
  }

  void serverValueWaitsForFocusOut()
  {
    QVERIFY(start(QStringLiteral("abc")));
    auto* edit = new PropertyLuaCodeEdit(code());
    QVERIFY(f->show(edit));
    QVERIFY(f->focus(edit));
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, QStringLiteral("de"));
    QVERIFY(f->sync());
    QTRY_COMPARE(code().toString(), "abcde");
    // Moves the cursor from 5 to 4, a place that replacing the text would lose. The pushes below
    // must leave it there, so that x lands between d and e.
    edit->moveCursor(QTextCursor::Left);
    const int writesBefore = static_cast<int>(writes().size());

    // another client changes the code while the user types here
    QVERIFY(f->pushValue(QStringLiteral("code"), QStringLiteral("first")));
    QVERIFY(f->pushValue(QStringLiteral("code"), QStringLiteral("latest")));
    QCOMPARE(edit->toPlainText(), "abcde");
    QCOMPARE(edit->textCursor().position(), 4);
    QTest::keyClicks(edit, QStringLiteral("x"));
    QCOMPARE(edit->toPlainText(), "abcdxe");

    // the user's keystroke went out; its echo is now the latest value
    QVERIFY(f->sync());
    QTRY_COMPARE(code().toString(), "abcdxe");
    // The echo of the keystroke has become the property's value, so the other client's text is
    // pushed once more to have something different waiting when the focus leaves.
    QVERIFY(f->pushValue(QStringLiteral("code"), QStringLiteral("latest")));
    QVERIFY(f->focusAway());
    QCOMPARE(edit->toPlainText(), "latest");
    QVERIFY(f->sync());
    // One more write, for the x: taking over the server's text sends nothing back.
    QCOMPARE(writes().size(), writesBefore + 1);
    QCOMPARE(writes().last(), codeWrite("abcdxe"));
  }

  void refusedWriteKeepsUserText()
  {
    QVERIFY(start(QStringLiteral("abc")));
    // a server that takes the writes without echoing them
    f->session.server.setHandler(Message::Command::SetProperty, [](const TestServer::Frame&) {});
    auto* edit = new PropertyLuaCodeEdit(code());
    QVERIFY(f->show(edit));
    QVERIFY(f->focus(edit));
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, QStringLiteral("d"));
    QVERIFY(f->sync());
    QVERIFY(f->focusAway());
    // Without an echo the property keeps "abc", yet leaving the editor does not put that old value
    // back over the user's text.
    QCOMPARE(edit->toPlainText(), "abcd");
    QCOMPARE(code().toString(), "abc");
  }
};

// Creates the application object that the widgets need. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(LuaCodeEditTest)
#include "tst_luacodeedit.moc"
