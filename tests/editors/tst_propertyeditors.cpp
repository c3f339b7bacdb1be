/*
 * Drives property editor widgets with simulated key presses and server pushes, then compares what
 * the widgets show with the SetProperty frames a test server received. init() builds a fresh
 * fixture around the object described by items(), makeEditor() creates the widget under test, and
 * shown() reads it back as a variant. User input travels from widget to server and returns as an
 * echo, a refusal or silence, depending on the handler installed. Handlers must therefore be set
 * before the first key press. Checks that count f->writes() call sync() first.
 */
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <cmath>
#include <limits>

#include "editorfixture.hpp"
#include "editors/alertwidget.hpp"
#include "editors/interfaceitemnamelabel.hpp"
#include "editors/methodpushbutton.hpp"
#include "editors/propertycheckbox.hpp"
#include "editors/propertydoublespinbox.hpp"
#include "editors/propertylineedit.hpp"
#include "editors/propertyspinbox.hpp"
#include "editors/propertytextedit.hpp"
#include "editors/propertyvaluelabel.hpp"
#include "mirror/method.hpp"
#include "mirror/property.hpp"

// Selects the widget class in makeEditor() and the matching cast in shown(), so the same value has
// to be passed to both for one widget.
enum class Kind
{
  SpinBox,
  DoubleSpinBox,
  LineEdit,
  CheckBox,
  TextEdit,
  ValueLabel,
};
// Lets the enum be stored in test data columns and fetched with QFETCH. The macro has to stand at
// global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(ValueType)
Q_DECLARE_METATYPE(Message::Type)

namespace
{
// The start values are part of the expectations: "count" is 5, so one Key_Up gives 6, and
// "voltage" is 2.5 with step 0.5, so it gives 3.0. "plain" and "big" carry no attributes on
// purpose of the range tests, which need an unrestricted integer. Changing a value here means
// updating the rows that build on it.
QList<ItemDescription> items()
{
  using I = ItemDescription;
  return {
    I::property("count", ValueType::Integer, 5)
      .attribute(AttributeName::Min, ValueType::Integer, 0)
      .attribute(AttributeName::Max, ValueType::Integer, 1000)
      .attribute(AttributeName::Unit, ValueType::String, "s"),
    I::property("plain", ValueType::Integer, 0),
    I::property("big", ValueType::Integer, 7),
    I::property("hidden_count", ValueType::Integer, 1)
      .attribute(AttributeName::Visible, ValueType::Boolean, false)
      .attribute(AttributeName::Enabled, ValueType::Boolean, false),
    I::property("voltage", ValueType::Float, 2.5)
      .attribute(AttributeName::Unit, ValueType::String, "V")
      .attribute(AttributeName::Step, ValueType::Float, 0.5)
      .attribute(AttributeName::Precision, ValueType::Integer, 1),
    I::property("name", ValueType::String, "Alpha"),
    I::property("active", ValueType::Boolean, true),
    I::property("notes", ValueType::String, "first line"),
    I::property("int_s", ValueType::Integer, 0).attribute(AttributeName::Unit, ValueType::String, "s"),
    I::property("float", ValueType::Float, 0.0),
    I::property("float_v", ValueType::Float, 1.0).attribute(AttributeName::Unit, ValueType::String, "V"),
    I::property("flag", ValueType::Boolean, false),
    I::enumProperty("mode", "test_mode", 1),
    I::property("title", ValueType::String, "x"),
    I::method("stop", ValueType::Invalid),
  };
}

//! The editor of a kind for the named property.
QWidget* makeEditor(Kind kind, Object& object, const QString& name, QWidget* parent = nullptr)
{
  auto* property = dynamic_cast<Property*>(object.getProperty(name));
  // The cast gives null for an item that is not a Property. In builds with assertions this stops
  // the test before the dereferences below.
  Q_ASSERT(property);
  // There is no default label, so a compiler that checks switches over enums can warn when a Kind
  // is added but not handled here.
  switch(kind)
  {
    case Kind::SpinBox:
      return new PropertySpinBox(*property, parent);
    case Kind::DoubleSpinBox:
      return new PropertyDoubleSpinBox(*property, parent);
    case Kind::LineEdit:
      return new PropertyLineEdit(*property, parent);
    case Kind::CheckBox:
      return new PropertyCheckBox(*property, parent);
    case Kind::TextEdit:
      return new PropertyTextEdit(*property, parent);
    case Kind::ValueLabel:
      return new PropertyValueLabel(*property, parent);
  }
  return nullptr;
}

//! What the editor shows, as a variant comparable with the property's value.
QVariant shown(Kind kind, QWidget* widget)
{
  // The casts are unchecked, so kind must be the one the widget was made with. The value label
  // yields its formatted text, such as "0 s", while the spin boxes yield a bare number without
  // suffix.
  switch(kind)
  {
    case Kind::SpinBox:
      return static_cast<QSpinBox*>(widget)->value();
    case Kind::DoubleSpinBox:
      return static_cast<QDoubleSpinBox*>(widget)->value();
    case Kind::LineEdit:
      return static_cast<QLineEdit*>(widget)->text();
    case Kind::CheckBox:
      return static_cast<QCheckBox*>(widget)->isChecked();
    case Kind::TextEdit:
      return static_cast<QPlainTextEdit*>(widget)->toPlainText();
    case Kind::ValueLabel:
      return static_cast<QLabel*>(widget)->text();
  }
  return {};
}

// Pairs each kind with a property of a type it can edit. The start value does not matter to the
// test that uses these rows.
void addKindRows()
{
  QTest::addColumn<Kind>("kind");
  QTest::addColumn<QString>("name");
  QTest::newRow("spin box") << Kind::SpinBox << "count";
  QTest::newRow("double spin box") << Kind::DoubleSpinBox << "voltage";
  QTest::newRow("line edit") << Kind::LineEdit << "name";
  QTest::newRow("check box") << Kind::CheckBox << "active";
  QTest::newRow("text edit") << Kind::TextEdit << "notes";
  QTest::newRow("value label") << Kind::ValueLabel << "int_s";
}

//! Replies to every SetProperty request with error 4000006 and no echo.
void refuseWrites(TestServer& server, const QStringList& args)
{
  // args is captured by value because the handler runs after this function has returned. The
  // server is captured by reference and has to outlive the handler. As no echo follows, the
  // property keeps its old value.
  server.setHandler(Message::Command::SetProperty,
    [&server, args](const TestServer::Frame& frame)
    {
      if(frame.type == Message::Type::Request)
        server.replyError(frame, 4000006, args);
    });
}

// Builds the expected tool tip. The conversion escapes markup, so an argument "<b>no</b>" appears
// as "&lt;b&gt;no&lt;/b&gt;" inside the resulting rich text.
QString refusal(const QString& argument)
{
  return Qt::convertFromPlainText(QStringLiteral("Refused: ") + argument, Qt::WhiteSpaceNormal);
}
}

// The six value editors against the test double: what they show, what they
// write and when, and how they follow echoes and attributes.
class PropertyEditorsTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<EditorFixture> f;

private Q_SLOTS:
  // QtTest calls this before each test function and again for each data row, so handlers, recorded
  // writes and property values do not carry over.
  void init()
  {
    f = std::make_unique<EditorFixture>();
    QVERIFY(f->start(items()));
    // The tool tip is global to the application and outlives the fixture. Hiding can take effect
    // with a delay, hence the wait; a leftover tip would spoil the tests that expect none.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
  }

  // Runs after a failed test as well, so a failure does not leave its fixture to the next one.
  void cleanup()
  {
    f.reset();
  }

  // Filling a widget with its start value and range can emit the same change signals as user
  // input. The zero count at the end proves that construction does not turn them into writes.
  void buildShowsValueAndSendsNothing()
  {
    // Owns the editors created below and deletes them at the end of the test.
    QWidget parent;
    auto* spin = static_cast<QSpinBox*>(makeEditor(Kind::SpinBox, *f->object, "count", &parent));
    auto* dbl = static_cast<QDoubleSpinBox*>(makeEditor(Kind::DoubleSpinBox, *f->object, "voltage", &parent));
    auto* hidden = makeEditor(Kind::SpinBox, *f->object, "hidden_count", &parent);
    QCOMPARE(spin->value(), 5);
    QCOMPARE(spin->minimum(), 0);
    QCOMPARE(spin->maximum(), 1000);
    // The suffix is the unit with a blank in front: "s" becomes " s".
    QCOMPARE(spin->suffix(), " s");
    // With tracking on, the spin box reports each typed digit. newerWriteCancelsEarlierOne()
    // relies on this to get three writes out of "123".
    QVERIFY(spin->keyboardTracking());
    QCOMPARE(dbl->value(), 2.5);
    QCOMPARE(dbl->decimals(), 1);
    QCOMPARE(dbl->singleStep(), 0.5);
    QCOMPARE(dbl->suffix(), " V");
    // The parent is never shown, so isVisible() would be false for all its children. The widget's
    // own hidden state is read instead.
    QVERIFY(hidden->isHidden());
    QVERIFY(!hidden->isEnabled());

    auto* plainSpin = static_cast<QSpinBox*>(makeEditor(Kind::SpinBox, *f->object, "plain", &parent));
    // Without Min and Max the editor has to open the full int range; a plain QSpinBox would stop
    // at 0 and 99.
    QCOMPARE(plainSpin->minimum(), std::numeric_limits<int>::min());
    QCOMPARE(plainSpin->maximum(), std::numeric_limits<int>::max());
    // A missing unit leaves the suffix empty, without a lone blank.
    QCOMPARE(plainSpin->suffix(), QString());

    QCOMPARE(shown(Kind::LineEdit, makeEditor(Kind::LineEdit, *f->object, "name", &parent)), QVariant("Alpha"));
    QCOMPARE(shown(Kind::CheckBox, makeEditor(Kind::CheckBox, *f->object, "active", &parent)), QVariant(true));
    QCOMPARE(shown(Kind::TextEdit, makeEditor(Kind::TextEdit, *f->object, "notes", &parent)), QVariant("first line"));
    QCOMPARE(shown(Kind::ValueLabel, makeEditor(Kind::ValueLabel, *f->object, "int_s", &parent)), QVariant("0 s"));

    // a visible editor without a parent is not opened as a window of its own
    std::unique_ptr<QWidget> orphan(makeEditor(Kind::LineEdit, *f->object, "name"));
    QVERIFY(!orphan->isVisible());

    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
  }

  // Each row names a key and the value it must produce from the start value: 5 becomes 6, 2.5
  // becomes 3.0, true toggles to false, and x is appended to the two texts. The value label has no
  // row because it takes no input.
  void userEditSendsExactFrame_data()
  {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<Message::Type>("messageType");
    QTest::addColumn<ValueType>("valueType");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("spin box") << Kind::SpinBox << "count" << int(Qt::Key_Up) << Message::Type::Request << ValueType::Integer << QVariant(qint64(6));
    QTest::newRow("double spin box") << Kind::DoubleSpinBox << "voltage" << int(Qt::Key_Up) << Message::Type::Request << ValueType::Float << QVariant(3.0);
    QTest::newRow("line edit") << Kind::LineEdit << "name" << int(Qt::Key_X) << Message::Type::Request << ValueType::String << QVariant("Alphax");
    QTest::newRow("check box") << Kind::CheckBox << "active" << int(Qt::Key_Space) << Message::Type::Request << ValueType::Boolean << QVariant(false);
    QTest::newRow("text edit") << Kind::TextEdit << "notes" << int(Qt::Key_X) << Message::Type::Request << ValueType::String << QVariant("first linex");
  }

  void userEditSendsExactFrame()
  {
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(Message::Type, messageType);
    QFETCH(ValueType, valueType);
    QFETCH(QVariant, value);

    QWidget* editor = makeEditor(kind, *f->object, name);
    QVERIFY(f->show(editor));
    QVERIFY(f->focus(editor));
    // Puts the cursor behind the existing text, so that x gives "Alphax" rather than landing
    // elsewhere or replacing a selection. Spin boxes and the check box match neither cast and are
    // left alone.
    if(auto* text = qobject_cast<QPlainTextEdit*>(editor))
      text->moveCursor(QTextCursor::End);
    else if(auto* line = qobject_cast<QLineEdit*>(editor))
      line->end(false);

    QTest::keyClick(editor, static_cast<Qt::Key>(key), Qt::NoModifier, -1);
    QVERIFY(f->sync());
    const auto writes = f->writes();
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].type, messageType);
    // Comparing the whole payload pins the object handle, property name, value type and value in
    // one step.
    QCOMPARE(writes[0].payload(), ItemEvents::setPropertyPayload(EditorFixture::objectHandle, name, valueType, value));
    if(messageType == Message::Type::Request)
      QVERIFY(writes[0].requestId != 0);

    // the echo of the write sends nothing back
    QTRY_COMPARE(f->object->getProperty(name)->toVariant(), value);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 1);
  }

  // The expected column is separate from the pushed value because the label shows formatted text:
  // 12 arrives and "12 s" is displayed. The text edit row also checks that a line break survives.
  void echoShownWithoutWriting_data()
  {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("spin box") << Kind::SpinBox << "count" << QVariant(42) << QVariant(42);
    QTest::newRow("double spin box") << Kind::DoubleSpinBox << "voltage" << QVariant(7.5) << QVariant(7.5);
    QTest::newRow("line edit") << Kind::LineEdit << "name" << QVariant("Beta") << QVariant("Beta");
    QTest::newRow("check box") << Kind::CheckBox << "active" << QVariant(false) << QVariant(false);
    QTest::newRow("text edit") << Kind::TextEdit << "notes" << QVariant("other\ntext") << QVariant("other\ntext");
    QTest::newRow("value label") << Kind::ValueLabel << "int_s" << QVariant(12) << QVariant("12 s");
  }

  void echoShownWithoutWriting()
  {
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    QWidget* editor = makeEditor(kind, *f->object, name);
    QVERIFY(f->show(editor));
    // A focused editor holds echoes back, as echoWaitsForFocusOut() shows, so focus has to be
    // elsewhere for the value to appear at once.
    QVERIFY(f->focusAway());
    QVERIFY(f->pushValue(name, value));
    QCOMPARE(shown(kind, editor), expected);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
  }

  void echoWaitsForFocusOut_data()
  {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("spin box") << Kind::SpinBox << "count" << QVariant(42);
    QTest::newRow("double spin box") << Kind::DoubleSpinBox << "voltage" << QVariant(7.5);
    QTest::newRow("line edit") << Kind::LineEdit << "name" << QVariant("Beta");
    QTest::newRow("text edit") << Kind::TextEdit << "notes" << QVariant("server text");
  }

  // While the user is in the editor, a server value must not replace what is shown; it is applied
  // on focus out. For "count", 5 stays visible after 42 arrives, then 42 appears when focus
  // leaves, and applying it sends no write.
  void echoWaitsForFocusOut()
  {
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(QVariant, value);

    QWidget* editor = makeEditor(kind, *f->object, name);
    QVERIFY(f->show(editor));
    const QVariant before = shown(kind, editor);
    QVERIFY(f->focus(editor));
    QVERIFY(f->pushValue(name, value));
    QCOMPARE(shown(kind, editor), before);

    QVERIFY(f->focusAway());
    QCOMPARE(shown(kind, editor), value);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
  }

  // typed is what the editor keeps showing after the refusal, server is what it falls back to on
  // focus out: 6 and then 5 for "count".
  void refusedWriteShowsErrorAndServerValue_data()
  {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QVariant>("server");
    QTest::newRow("spin box") << Kind::SpinBox << "count" << int(Qt::Key_Up) << QVariant(6) << QVariant(5);
    QTest::newRow("line edit") << Kind::LineEdit << "name" << int(Qt::Key_X) << QVariant("Alphax") << QVariant("Alpha");
  }

  void refusedWriteShowsErrorAndServerValue()
  {
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(QVariant, typed);
    QFETCH(QVariant, server);

    // the argument is server text and must reach the tool tip as text
    refuseWrites(f->session.server, {"<b>no</b>"});
    QWidget* editor = makeEditor(kind, *f->object, name);
    QVERIFY(f->show(editor));
    QVERIFY(f->focus(editor));
    if(auto* line = qobject_cast<QLineEdit*>(editor))
      line->end(false);
    QTest::keyClick(editor, static_cast<Qt::Key>(key));

    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), refusal("<b>no</b>"));
    // Checks the escaping against a literal, independently of refusal(), which uses a Qt
    // conversion to build its expectation.
    QVERIFY(QToolTip::text().contains("&lt;b&gt;no&lt;/b&gt;"));
    // The refusal must not discard the user's input while the editor still has focus.
    QCOMPARE(shown(kind, editor), typed);

    QVERIFY(f->focusAway());
    // The refused write changed nothing on the property, so focus out brings back its old value.
    // The count of one below shows that this reset is not sent as a second write.
    QCOMPARE(shown(kind, editor), server);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 1);
  }

  void newerWriteCancelsEarlierOne()
  {
    QList<TestServer::Frame> held;
    // Stores the requests without answering, so that the test decides when and in which order the
    // replies go out.
    f->session.server.setHandler(Message::Command::SetProperty, [&](const TestServer::Frame& frame) { held.append(frame); });
    auto* spin = static_cast<QSpinBox*>(makeEditor(Kind::SpinBox, *f->object, "plain"));
    QVERIFY(f->show(spin));
    QVERIFY(f->focus(spin));
    // Selects the initial 0 so that the first digit replaces it. The values then run 1, 12, 123.
    spin->selectAll();
    QTest::keyClicks(spin, "123");
    QTRY_COMPARE(held.size(), 3);
    for(int i = 0; i < 3; ++i)
      QCOMPARE(held[i].payload(), ItemEvents::setPropertyPayload(EditorFixture::objectHandle, "plain", ValueType::Integer, QList<qint64>{1, 12, 123}[i]));
    // The server received all three frames, yet only the last is still awaited: each newer write
    // gave up the one before it.
    QCOMPARE(f->session.connection->pendingRequestCount(), 1);

    // the refusals of the cancelled writes reach nothing
    f->session.server.replyError(held[0], 4000006, {"1"});
    f->session.server.replyError(held[1], 4000006, {"12"});
    QVERIFY(f->sync());
    QVERIFY(!QToolTip::isVisible());

    f->session.server.replyError(held[2], 4000006, {"123"});
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), refusal("123"));
    // The editor still has focus, so the refused 123 stays instead of returning to the property's
    // 0.
    QCOMPARE(spin->value(), 123);
  }

  void destroyingCancelsPendingWrite_data()
  {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::newRow("spin box") << Kind::SpinBox << "count" << int(Qt::Key_Up);
    QTest::newRow("line edit") << Kind::LineEdit << "name" << int(Qt::Key_X);
  }

  // A reply may arrive after its editor is gone. Deleting the editor has to withdraw the request,
  // otherwise the late refusal could reach a destroyed widget or raise a tool tip for it.
  void destroyingCancelsPendingWrite()
  {
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(int, key);

    QList<TestServer::Frame> held;
    f->session.server.setHandler(Message::Command::SetProperty, [&](const TestServer::Frame& frame) { held.append(frame); });
    QWidget* editor = makeEditor(kind, *f->object, name);
    QVERIFY(f->show(editor));
    QVERIFY(f->focus(editor));
    QTest::keyClick(editor, static_cast<Qt::Key>(key));
    QTRY_COMPARE(held.size(), 1);
    QCOMPARE(f->session.connection->pendingRequestCount(), 1);

    delete editor;
    // Compared without waiting: the request must be withdrawn by the destructor itself, not by a
    // later event.
    QCOMPARE(f->session.connection->pendingRequestCount(), 0);
    f->session.server.replyError(held[0], 4000006, {"late"});
    QVERIFY(f->sync());
    QVERIFY(!QToolTip::isVisible());
  }

  // The first write is refused and the next accepted. The success must not take away the message
  // about the earlier refusal.
  void successAfterRefusalLeavesToolTip()
  {
    int calls = 0;
    f->session.server.setHandler(Message::Command::SetProperty,
      [&](const TestServer::Frame& frame)
      {
        if(calls++ == 0)
          f->session.server.replyError(frame, 4000006, {"first"});
        else
          f->session.server.reply(frame);
      });
    auto* spin = static_cast<QSpinBox*>(makeEditor(Kind::SpinBox, *f->object, "count"));
    QVERIFY(f->show(spin));
    QVERIFY(f->focus(spin));
    QTest::keyClick(spin, Qt::Key_Up);
    QTRY_VERIFY(QToolTip::isVisible());
    spin->stepBy(1); // not a key press, which would close the tip itself
    QVERIFY(f->sync());
    QTRY_COMPARE(calls, 2);
    // The server has handled the second write by now; this further sync() comes before the tip is
    // judged, so that the success reply is taken into account.
    QVERIFY(f->sync());
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), refusal("first"));
  }

  void integerEchoOutsideSpinBoxRange()
  {
    auto* spin = static_cast<QSpinBox*>(makeEditor(Kind::SpinBox, *f->object, "big"));
    QVERIFY(f->show(spin));
    QVERIFY(f->pushValue("big", qint64(1) << 40));
    // 2^40 does not fit an int, and cutting it to 32 bits would give 0. The spin box keeps its
    // last representable value, 7, instead.
    QCOMPARE(spin->value(), 7);
    // nor does focus out show a truncated number
    QVERIFY(f->focus(spin));
    QVERIFY(f->focusAway());
    QCOMPARE(spin->value(), 7);
    // A value that fits is shown again, so an oversized echo does not block later ones.
    QVERIFY(f->pushValue("big", -3));
    QCOMPARE(spin->value(), -3);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
  }

  void spinBoxFollowsRangeAndUnit()
  {
    auto* spin = static_cast<QSpinBox*>(makeEditor(Kind::SpinBox, *f->object, "count"));
    QVERIFY(f->show(spin));
    f->pushAttribute("count", AttributeName::Min, ValueType::Integer, 10);
    QTRY_COMPARE(spin->minimum(), 10);
    // The new minimum of 10 lifts the displayed 5 to 10. This is a change made by the widget, not
    // by the user, and must not be written.
    QCOMPARE(spin->value(), 10);
    f->pushAttribute("count", AttributeName::Max, ValueType::Integer, 20);
    QTRY_COMPARE(spin->maximum(), 20);
    f->pushAttribute("count", AttributeName::Unit, ValueType::String, "km/h");
    QTRY_COMPARE(spin->suffix(), " km/h");
    f->pushAttribute("count", AttributeName::Unit, ValueType::String, "");
    QTRY_COMPARE(spin->suffix(), QString());
    f->pushAttribute("count", AttributeName::Step, ValueType::Integer, 5);
    QVERIFY(f->sync());
    // The integer spin box does not follow Step, so it stays at 1 although 5 was pushed. With no
    // change to wait for, sync() stands in for QTRY_COMPARE.
    QCOMPARE(spin->singleStep(), 1);
    // a clamped value is the server's business: nothing was written
    QCOMPARE(f->writes().size(), 0);
    // Only the display was clamped; the property still holds the server's 5.
    QCOMPARE(f->object->getProperty("count")->toInt(), 5);
  }

  // Unlike the integer spin box, this editor follows Step as well as Precision. Attributes are
  // pushed one at a time, each awaited before the next, so a failure points at a single attribute.
  void doubleSpinBoxFollowsAttributes()
  {
    auto* dbl = static_cast<QDoubleSpinBox*>(makeEditor(Kind::DoubleSpinBox, *f->object, "voltage"));
    QVERIFY(f->show(dbl));
    f->pushAttribute("voltage", AttributeName::Step, ValueType::Float, 0.25);
    QTRY_COMPARE(dbl->singleStep(), 0.25);
    f->pushAttribute("voltage", AttributeName::Precision, ValueType::Integer, 3);
    QTRY_COMPARE(dbl->decimals(), 3);
    f->pushAttribute("voltage", AttributeName::Min, ValueType::Float, 5.0);
    QTRY_COMPARE(dbl->minimum(), 5.0);
    // The displayed 2.5 lies below the new minimum and is raised to 5.0, which the final count
    // shows is not sent.
    QCOMPARE(dbl->value(), 5.0);
    f->pushAttribute("voltage", AttributeName::Max, ValueType::Float, 9.0);
    QTRY_COMPARE(dbl->maximum(), 9.0);
    f->pushAttribute("voltage", AttributeName::Unit, ValueType::String, "");
    QTRY_COMPARE(dbl->suffix(), QString());
    // Zero is a real precision and has to be applied, not treated as if the attribute were absent.
    f->pushAttribute("voltage", AttributeName::Precision, ValueType::Integer, 0);
    QTRY_COMPARE(dbl->decimals(), 0);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
  }

  void enabledAndVisibleFollowed_data()
  {
    addKindRows();
  }

  void enabledAndVisibleFollowed()
  {
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QWidget* editor = makeEditor(kind, *f->object, name);
    QVERIFY(f->show(editor));
    f->pushAttribute(name, AttributeName::Enabled, ValueType::Boolean, false);
    QTRY_VERIFY(!editor->isEnabled());
    f->pushAttribute(name, AttributeName::Visible, ValueType::Boolean, false);
    QTRY_VERIFY(editor->isHidden());
    f->pushAttribute(name, AttributeName::Visible, ValueType::Boolean, true);
    QTRY_VERIFY(editor->isVisible());
    f->pushAttribute(name, AttributeName::Enabled, ValueType::Boolean, true);
    QTRY_VERIFY(editor->isEnabled());
    // A newly built editor serves as the reference, so toggling the attributes must have left the
    // display unchanged. The temporary pointer lives until the comparison ends and then deletes
    // that editor.
    QCOMPARE(shown(kind, editor), shown(kind, std::unique_ptr<QWidget>(makeEditor(kind, *f->object, name)).get()));
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
  }

  // A foreign value arrives between "b" and "c". Replacing the text at that moment would lose "ab"
  // and move the cursor, so the echo has to be held back while focused.
  void textEditLosesNoKeystrokeDuringEcho()
  {
    auto* edit = static_cast<QPlainTextEdit*>(makeEditor(Kind::TextEdit, *f->object, "notes"));
    QVERIFY(f->show(edit));
    QVERIFY(f->focus(edit));
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "ab");
    QVERIFY(f->pushValue("notes", "changed elsewhere"));
    QTest::keyClicks(edit, "c");
    QCOMPARE(edit->toPlainText(), "first lineabc");
    // The ten characters of "first line" plus three typed ones put the cursor at 13.
    QCOMPARE(edit->textCursor().position(), QString("first lineabc").size());

    // the echoes of the user's own writes arrive while focused, too
    QTRY_COMPARE(f->object->getProperty("notes")->toString(), "first lineabc");
    QCOMPARE(edit->toPlainText(), "first lineabc");
    auto writes = f->writes();
    // One write per keystroke, each with the whole text, so the last one carries the complete
    // result and overrides the foreign value.
    QCOMPARE(writes.size(), 3);
    QCOMPARE(writes.last().payload(), ItemEvents::setPropertyPayload(EditorFixture::objectHandle, "notes", ValueType::String, "first lineabc"));

    // the latest echo equals the text: focus out changes nothing
    QVERIFY(f->focusAway());
    QCOMPARE(edit->toPlainText(), "first lineabc");
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 3);
  }

  // Setting the text of a QPlainTextEdit anew moves its cursor to the start. An echo equal to the
  // present text therefore has to leave the document alone, and the cursor stays at 3.
  void textEditEqualEchoKeepsCursor()
  {
    auto* edit = static_cast<QPlainTextEdit*>(makeEditor(Kind::TextEdit, *f->object, "notes"));
    QVERIFY(f->show(edit));
    QVERIFY(f->focusAway());
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(3);
    edit->setTextCursor(cursor);
    QVERIFY(f->pushValue("notes", "first line"));
    QCOMPARE(edit->textCursor().position(), 3);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
  }

  // Integers appear in full 64-bit range, where the spin box would refuse them. Floats use six
  // significant digits, so 1234567 becomes 1.23457e+06. NaN and infinity become "-", with the unit
  // still appended, and an enum shows its number.
  void valueLabelText_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative integer with unit") << "int_s" << QVariant(-5) << "-5 s";
    QTest::newRow("64-bit integer") << "int_s" << QVariant(qint64(1) << 40) << "1099511627776 s";
    QTest::newRow("float") << "float" << QVariant(2.5) << "2.5";
    QTest::newRow("float, six digits") << "float" << QVariant(1234567.0) << "1.23457e+06";
    QTest::newRow("NaN with unit") << "float_v" << QVariant(std::nan("")) << "- V";
    QTest::newRow("infinity") << "float" << QVariant(std::numeric_limits<double>::infinity()) << "-";
    QTest::newRow("boolean") << "flag" << QVariant(true) << "true";
    QTest::newRow("enum") << "mode" << QVariant(3) << "3";
    QTest::newRow("markup stays text") << "title" << QVariant("<b>bold</b>") << "<b>bold</b>";
  }

  void valueLabelText()
  {
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    auto* label = static_cast<QLabel*>(makeEditor(Kind::ValueLabel, *f->object, name));
    QVERIFY(f->show(label));
    QVERIFY(f->pushValue(name, value));
    QCOMPARE(label->text(), text);
    // QLabel's default format detects rich text and would render the markup in a title as bold;
    // plain text shows the tags as characters.
    QCOMPARE(label->textFormat(), Qt::PlainText);
  }

  void valueLabelFollowsUnit()
  {
    auto* label = static_cast<QLabel*>(makeEditor(Kind::ValueLabel, *f->object, "int_s"));
    QVERIFY(f->show(label));
    f->pushAttribute("int_s", AttributeName::Unit, ValueType::String, "ms");
    QTRY_COMPARE(label->text(), "0 ms");
    // Clearing the unit also removes the blank before it, leaving "0" rather than "0 ".
    f->pushAttribute("int_s", AttributeName::Unit, ValueType::String, "");
    QTRY_COMPARE(label->text(), "0");
  }

  // Puts the editors together with name labels, a method button and an alert in one form and saves
  // a picture of it. Only the absence of writes and the saving itself are checked; the pixels are
  // not compared.
  void formScreenshot()
  {
    auto* form = new QWidget;
    auto* layout = new QFormLayout(form);
    const QList<std::pair<Kind, QString>> rows{
      {Kind::SpinBox, "count"},
      {Kind::DoubleSpinBox, "voltage"},
      {Kind::LineEdit, "name"},
      {Kind::CheckBox, "active"},
      {Kind::TextEdit, "notes"},
      {Kind::ValueLabel, "float_v"},
      {Kind::SpinBox, "hidden_count"},
    };
    for(const auto& [kind, name] : rows)
      layout->addRow(new InterfaceItemNameLabel(*f->object->getInterfaceItem(name), form), makeEditor(kind, *f->object, name, form));
    Method* stop = f->object->getMethod("stop");
    layout->addRow(new InterfaceItemNameLabel(*stop, form), new MethodPushButton(*stop, form));
    layout->addRow(AlertWidget::error(QStringLiteral("Object not found: <b>world</b>"), form));
    // The size hint is taken after all rows were added, so the height accounts for them.
    form->resize(480, form->sizeHint().height());

    QVERIFY(f->show(form));
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
    const QString path = f->outputPath(QStringLiteral("editors-form.png"));
    QVERIFY(form->grab().save(path));
  }
};

// Provides a main() that creates the application and runs the slots. The moc include has to follow
// because the Q_OBJECT class is defined in this source file and its meta-object code needs the
// full definition.
QTEST_MAIN(PropertyEditorsTest)
#include "tst_propertyeditors.moc"
