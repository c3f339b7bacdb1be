/*
 * Puts value editors through one script: focus, one user action, an answer from the test server,
 * then a look at what the editor shows. make() turns a Kind into an UnderTest, which hides how
 * each widget is operated and read, so the test bodies stay the same for all kinds. A handler for
 * SetProperty decides whether a write is refused or accepted. Both tests share one data table,
 * whose texts follow from the start values in items() and the action in make().
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <functional>

#include "editorfixture.hpp"
#include "editors/lineeditwithfocusoutsignal.hpp"
#include "editors/propertycheckbox.hpp"
#include "editors/propertycombobox.hpp"
#include "editors/propertydirectioncontrol.hpp"
#include "editors/propertydoublespinbox.hpp"
#include "editors/propertylineedit.hpp"
#include "editors/propertyluacodeedit.hpp"
#include "editors/propertypairoutputaction.hpp"
#include "editors/propertyspinbox.hpp"
#include "editors/propertytextedit.hpp"
#include "editors/unitpropertycombobox.hpp"
#include "editors/unitpropertyedit.hpp"
#include "mirror/property.hpp"
#include "mirror/unitproperty.hpp"

// A new editor needs an enumerator here, a suitable item in items(), a case in make() and a row in
// the data table.
enum class Kind
{
  SpinBox,
  LineEdit,
  DoubleSpinBox,
  CheckBox,
  ChoiceComboBox,
  TextComboBox,
  TextEdit,
  LuaCodeEdit,
  UnitEdit,
  UnitComboBox,
  DirectionControl,
  PairOutputAction,
};
// Lets the enum be used as a test data column. The macro has to stand at global scope.
Q_DECLARE_METATYPE(Kind)

namespace
{
using I = ItemDescription;

// The start values are what the server still holds after a refusal, so they match the "server"
// column. The attributes shape the action: the step of 0.5 takes "voltage" from 2.5 to 3, and the
// value lists give "mode" and "colour" something to choose from.
QList<ItemDescription> items()
{
  return {
    I::property("count", ValueType::Integer, 5).attribute(AttributeName::Min, ValueType::Integer, 0).attribute(AttributeName::Max, ValueType::Integer, 1000),
    I::property("name", ValueType::String, "Alpha"),
    I::property("voltage", ValueType::Float, 2.5).attribute(AttributeName::Step, ValueType::Float, 0.5),
    I::property("active", ValueType::Boolean, true),
    I::enumProperty("mode", "direction", 0).arrayAttribute(AttributeName::Values, ValueType::Enum, QVariantList{0, 1}),
    I::property("colour", ValueType::String, "red").arrayAttribute(AttributeName::Values, ValueType::String, QVariantList{"red", "green"}),
    I::property("notes", ValueType::String, "first line"),
    I::property("code", ValueType::String, "print(1)"),
    I::unitProperty("speed", ValueType::Float, 3.0, "speed_unit", 1),
    I::unitProperty("level", ValueType::Float, 3.0, "ratio_unit", 0).arrayAttribute(AttributeName::Values, ValueType::Float, QVariantList{0.5, 1.0}),
    I::enumProperty("heading", "direction", 0),
    I::enumProperty("action", "pair_output_action", 0),
  };
}

// The default texts plus captions for the two direction values that "mode" offers.
LangFile::Records texts()
{
  auto records = EditorFixture::defaultTexts();
  records.push_back({"direction:forward", "Forward"});
  records.push_back({"direction:reverse", "Reverse"});
  return records;
}

// The tool tip text expected for a refusal. The conversion escapes markup, so "<b>no</b>" becomes
// "&lt;b&gt;no&lt;/b&gt;" inside a paragraph and is displayed letter by letter instead of in bold.
QString refusal(const QString& argument)
{
  return Qt::convertFromPlainText(QStringLiteral("Refused: ") + argument, Qt::WhiteSpaceNormal);
}

// An editor under test: the widget that takes the focus, what the user does
// to it and what it shows, as text.
struct UnderTest
{
  // The widget is the whole editor, handed to show(). The input is the same object except for the
  // two unit editors, where it is the inner line edit or combo box.
  QWidget* widget = nullptr;
  QWidget* input = nullptr;
  // Both functions capture raw pointers into the widget and may be called only while it lives.
  std::function<void()> edit;
  std::function<QString()> shown;
};

// Builds the editor without a parent, leaving ownership to the caller. The casts are dereferenced
// unchecked, so the names used here must exist in items() with the matching type.
UnderTest make(Kind kind, Object& object)
{
  auto property = [&object](const char* name) -> Property& { return *dynamic_cast<Property*>(object.getProperty(QString::fromLatin1(name))); };
  auto unit = [&object](const char* name) -> UnitProperty& { return *dynamic_cast<UnitProperty*>(object.getProperty(QString::fromLatin1(name))); };
  auto typeAtEnd = [](QLineEdit* line, Qt::Key key)
  {
    // The cursor is moved without selecting. Text selected on gaining focus would otherwise be
    // replaced by the key, giving "x" instead of "Alphax".
    line->end(false);
    QTest::keyClick(line, key);
  };
  switch(kind)
  {
    case Kind::SpinBox:
    {
      auto* spin = new PropertySpinBox(property("count"));
      return {spin, spin, [spin] { QTest::keyClick(spin, Qt::Key_Up); }, [spin] { return QString::number(spin->value()); }};
    }
    case Kind::LineEdit:
    {
      auto* line = new PropertyLineEdit(property("name"));
      return {line, line, [=] { typeAtEnd(line, Qt::Key_X); }, [line] { return line->text(); }};
    }
    case Kind::DoubleSpinBox:
    {
      auto* spin = new PropertyDoubleSpinBox(property("voltage"));
      // One step up from 2.5 is 3, which is formatted as "3" without decimals.
      return {spin, spin, [spin] { QTest::keyClick(spin, Qt::Key_Up); }, [spin] { return QString::number(spin->value()); }};
    }
    case Kind::CheckBox:
    {
      auto* box = new PropertyCheckBox(property("active"));
      return {box, box, [box] { QTest::keyClick(box, Qt::Key_Space); },
        [box] { return QString::number(box->isChecked()); }};
    }
    case Kind::ChoiceComboBox:
    {
      auto* box = new PropertyComboBox(property("mode"));
      // Reads the value behind the entry, not its caption, so the expected text is the number 1
      // and not "Reverse".
      return {box, box, [box] { QTest::keyClick(box, Qt::Key_Down); }, [box] { return box->currentData().toString(); }};
    }
    case Kind::TextComboBox:
    {
      auto* box = new PropertyComboBox(property("colour"));
      return {box, box, [=] { typeAtEnd(box->lineEdit(), Qt::Key_X); }, [box] { return box->currentText(); }};
    }
    case Kind::TextEdit:
    case Kind::LuaCodeEdit:
    {
      // The cast gives both branches the common base type; the two editor pointers have no common
      // type of their own for the conditional.
      QPlainTextEdit* edit = kind == Kind::TextEdit ? static_cast<QPlainTextEdit*>(new PropertyTextEdit(property("notes")))
                                                    : new PropertyLuaCodeEdit(property("code"));
      return {edit, edit,
        [edit]
        {
          edit->moveCursor(QTextCursor::End);
          QTest::keyClick(edit, Qt::Key_X);
        },
        [edit] { return edit->toPlainText(); }};
    }
    case Kind::UnitEdit:
    {
      auto* edit = new UnitPropertyEdit(unit("speed"));
      QLineEdit* line = edit->valueField();
      return {edit, line, [=] { typeAtEnd(line, Qt::Key_5); }, [line] { return line->text(); }};
    }
    case Kind::UnitComboBox:
    {
      auto* edit = new UnitPropertyComboBox(unit("level"));
      QComboBox* box = edit->valueBox();
      return {edit, box, [=] { typeAtEnd(box->lineEdit(), Qt::Key_5); }, [box] { return box->currentText(); }};
    }
    case Kind::DirectionControl:
    {
      auto* control = new PropertyDirectionControl(property("heading"));
      // Two digits, left then right, with 1 for a button that is down. The start value 0 shows as
      // "01", and clicking left leaves that unchanged until the server reports a new value.
      return {control, control, [control] { QTest::mouseClick(control->leftButton(), Qt::LeftButton); },
        [control] { return QStringLiteral("%1%2").arg(control->leftButton()->isDown()).arg(control->rightButton()->isDown()); }};
    }
    case Kind::PairOutputAction:
    {
      auto* control = new PropertyPairOutputAction(property("action"));
      control->setFixedSize(100, 20);
      return {control, control, [control] { QTest::keyClick(control, Qt::Key_1); },
        [control] { return QString::number(static_cast<int>(control->value())); }};
    }
  }
  // Reached only for a value outside the enum, since each case above returns.
  return {};
}
}

// Every editor that writes a value the user chose: a value the server
// refuses is not left shown as if it had been taken.
class RefusedWritesTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<EditorFixture> f;

private Q_SLOTS:
  void init()
  {
    f = std::make_unique<EditorFixture>();
    QVERIFY(f->start(items(), texts()));
    QToolTip::hideText();
    // The tool tip is shared by the whole application and may take a moment to disappear. One left
    // over from the previous row would satisfy the wait for a refusal, or fail the check that none
    // appears.
    QTRY_VERIFY(!QToolTip::isVisible());
  }

  void cleanup()
  {
    f.reset();
    QToolTip::hideText();
  }

  void refusedValueIsPutBackWithTheReason_data()
  {
    // The "typed" column is what the editor shows right after the action, and "server" is the
    // start value it must return to.
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("server");
    //! Put back as soon as refused; else when the user leaves the field.
    QTest::addColumn<bool>("atOnce");

    QTest::newRow("spin box") << Kind::SpinBox << "6" << "5" << false;
    QTest::newRow("line edit") << Kind::LineEdit << "Alphax" << "Alpha" << false;
    QTest::newRow("double spin box") << Kind::DoubleSpinBox << "3" << "2.5" << false;
    QTest::newRow("check box") << Kind::CheckBox << "0" << "1" << true;
    QTest::newRow("combo box") << Kind::ChoiceComboBox << "1" << "0" << true;
    QTest::newRow("editable combo box") << Kind::TextComboBox << "redx" << "red" << false;
    QTest::newRow("text edit") << Kind::TextEdit << "first linex" << "first line" << false;
    QTest::newRow("Lua code edit") << Kind::LuaCodeEdit << "print(1)x" << "print(1)" << false;
    QTest::newRow("unit edit") << Kind::UnitEdit << "35" << "3" << false;
    QTest::newRow("unit combo box") << Kind::UnitComboBox << "35" << "3" << false;
    // these show only the server's value
    QTest::newRow("direction control") << Kind::DirectionControl << "01" << "01" << true;
    QTest::newRow("pair output action") << Kind::PairOutputAction << "0" << "0" << true;
  }

  void refusedValueIsPutBackWithTheReason()
  {
    QFETCH(Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, server);
    QFETCH(bool, atOnce);

    TestServer& double_ = f->session.server;
    // Replaces the answer to SetProperty for this test. Only requests are answered, so an editor
    // that wrote by event would get no refusal and fail at the wait for the tool tip.
    double_.setHandler(Message::Command::SetProperty,
      [&double_](const TestServer::Frame& frame)
      {
        // the argument is server text and must reach the tool tip as text
        if(frame.type == Message::Type::Request)
          double_.replyError(frame, 4000006, {QStringLiteral("<b>no</b>")});
      });
    const UnderTest editor = make(kind, *f->object);
    QVERIFY(f->show(editor.widget));
    QVERIFY(f->focus(editor.input));
    editor.edit();

    // The visible tool tip marks the moment the refusal has been handled; comparing the shown
    // value earlier could catch the editor before its answer.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), refusal(QStringLiteral("<b>no</b>")));
    // An editor that takes typed text keeps the refused text while it has the focus; the others
    // must already be back at the server's value.
    if(atOnce)
      QCOMPARE(editor.shown(), server);
    else
      QCOMPARE(editor.shown(), typed);

    QVERIFY(f->focusAway());
    QCOMPARE(editor.shown(), server);
    QVERIFY(f->sync());
    const QList<TestServer::Frame> writes = f->writes();
    // One write in total: leaving the field neither sends the refused text again nor sends the
    // value that was put back.
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().type, Message::Type::Request);
  }

  //! The same editors when the server takes the value: no tool tip, and
  //! the value stays.
  void acceptedValueStays_data()
  {
    // Reuses the rows as they are; the "server" and "atOnce" columns are simply not read by the
    // accepting test.
    refusedValueIsPutBackWithTheReason_data();
  }

  void acceptedValueStays()
  {
    QFETCH(Kind, kind);
    QFETCH(QString, typed);

    int replies = 0;
    TestServer& double_ = f->session.server;
    double_.setHandler(Message::Command::SetProperty,
      [&double_, &replies](const TestServer::Frame& frame)
      {
        if(frame.type == Message::Type::Request)
        {
          double_.reply(frame);
          ++replies;
        }
      });
    const UnderTest editor = make(kind, *f->object);
    QVERIFY(f->show(editor.widget));
    QVERIFY(f->focus(editor.input));
    editor.edit();
    // The counter shows that the write arrived as a request and was answered, so the missing tool
    // tip afterwards is not just a matter of having looked too early.
    QTRY_COMPARE(replies, 1);
    QVERIFY(f->sync());
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(editor.shown(), typed);
  }
};

QTEST_MAIN(RefusedWritesTest)
#include "tst_refusedwrites.moc"
