/*
 * Checks three editors for properties with a fixed set of choices: a combo box, a pair of
 * direction arrows and a painted two-output control. User input must produce exactly the expected
 * SetProperty requests, in order, while pushed values and attributes must change the display
 * without producing any. A write reaches the server, its echo updates the mirrored property, and
 * the editor follows that property, so tests wait for the echo before the next step that depends
 * on it. Writes are counted after f->sync(), whose round trip ensures that earlier frames have
 * arrived. Table-driven tests take their rows from the function of the same name ending in _data.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "editorfixture.hpp"
#include "editors/propertycombobox.hpp"
#include "editors/propertydirectioncontrol.hpp"
#include "editors/propertypairoutputaction.hpp"
#include "foundation/enum.hpp"
#include "mirror/property.hpp"

// Lets ValueType travel through QVariant, which addColumn and QFETCH need for the column of that
// type.
Q_DECLARE_METATYPE(ValueType)

namespace
{
using I = ItemDescription;

// Gives the braced values a definite type, so each one converts to a QVariant element of the
// attribute's list.
QVariantList list(std::initializer_list<QVariant> values)
{
  return QVariantList(values);
}

// Each item stands for one case. "aliased" has two alias keys but one text, so key 9 has no
// partner. "colour" starts with a value outside its list, "free_text" has no list at all, and
// "heading" starts at 255, which belongs to neither arrow.
QList<ItemDescription> items()
{
  return {
    I::property("delay", ValueType::Integer, 2)
      .arrayAttribute(AttributeName::Values, ValueType::Integer, list({1, 2, 5}))
      .attribute(AttributeName::Unit, ValueType::String, "s"),
    I::property("aliased", ValueType::Integer, 1)
      .arrayAttribute(AttributeName::Values, ValueType::Integer, list({1, 2, 5}))
      .arrayAttribute(AttributeName::AliasKeys, ValueType::Integer, list({2, 9}))
      .arrayAttribute(AttributeName::AliasValues, ValueType::String, list({"$test:two$ (slow)"}))
      .attribute(AttributeName::Unit, ValueType::String, "s"),
    I::property("custom_int", ValueType::Integer, 1)
      .arrayAttribute(AttributeName::Values, ValueType::Integer, list({1, 2}))
      .arrayAttribute(AttributeName::AliasKeys, ValueType::Integer, list({2}))
      .arrayAttribute(AttributeName::AliasValues, ValueType::String, list({"two"}))
      .attribute(AttributeName::AllowCustomValue, ValueType::Boolean, true),
    I::property("colour", ValueType::String, "blue")
      .arrayAttribute(AttributeName::Values, ValueType::String, list({"red", "green"})),
    I::property("port", ValueType::String, "a")
      .arrayAttribute(AttributeName::Values, ValueType::String, list({"a", "b"}))
      .arrayAttribute(AttributeName::AliasKeys, ValueType::String, list({"b"}))
      .arrayAttribute(AttributeName::AliasValues, ValueType::String, list({"Port B"})),
    I::property("fixed_text", ValueType::String, "red")
      .arrayAttribute(AttributeName::Values, ValueType::String, list({"red", "green"}))
      .attribute(AttributeName::AllowCustomValue, ValueType::Boolean, false),
    I::enumProperty("direction", "direction", 0)
      .arrayAttribute(AttributeName::Values, ValueType::Enum, list({0, 1})),
    I::property("free_text", ValueType::String, "x"),
    I::enumProperty("heading", "direction", 255),
    I::enumProperty("action", "pair_output_action", 0),
  };
}

// "test:two" resolves the $test:two$ part of an alias, and the two direction texts name the enum
// entries. Without them the expected labels could not appear.
LangFile::Records texts()
{
  auto records = EditorFixture::defaultTexts();
  records.push_back({"test:two", "Two"});
  records.push_back({"direction:forward", "Forward"});
  records.push_back({"direction:reverse", "Reverse"});
  return records;
}

// Fails the assertion in debug builds if the name is missing or belongs to another kind of
// property, such as a vector.
Property& prop(EditorFixture& f, const QString& name)
{
  auto* p = dynamic_cast<Property*>(f.object->getProperty(name));
  Q_ASSERT(p);
  return *p;
}

QStringList entries(const QComboBox& box)
{
  QStringList result;
  for(int i = 0; i < box.count(); ++i)
    result.append(box.itemText(i));
  return result;
}

QByteArray setPayload(const QString& name, ValueType type, const QVariant& value)
{
  return ItemEvents::setPropertyPayload(EditorFixture::objectHandle, name, type, value);
}

//! Payloads of the property writes, all of which must be one-way events.
QList<QByteArray> writtenPayloads(EditorFixture& f)
{
  // One frame of another type replaces the whole result with a marker that no expected list
  // contains, so the comparison fails. No writes give an empty list. Call f->sync() first, or late
  // frames are missed.
  QList<QByteArray> result;
  for(const auto& frame : f.writes())
  {
    // written as requests, so that a refusal can be shown
    if(frame.type != Message::Type::Request)
      return {QByteArray("not a request")};
    result.append(frame.payload());
  }
  return result;
}
}

// The combo box, the direction arrows and the pair-output control against
// the test double: what they show, exactly what each user action writes, and
// that echoes and attribute changes write nothing.
class ChoiceEditorsTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<EditorFixture> f;

private Q_SLOTS:
  void init()
  {
    f = std::make_unique<EditorFixture>();
    // The fixture installs the texts before it starts the session, so the editors find their
    // labels when they are built.
    QVERIFY(f->start(items(), texts()));
  }

  void cleanup()
  {
    f.reset();
  }

  void comboBoxEntries_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("text");
    // The unit follows plain numbers but not an alias text, so 5 becomes "5 s" and the aliased 2
    // stays "Two (slow)".
    QTest::newRow("integer with unit") << "delay" << QStringList{"1 s", "2 s", "5 s"} << false << "2 s";
    QTest::newRow("alias without unit, key beyond the texts ignored") << "aliased" << QStringList{"1 s", "Two (slow)", "5 s"} << false << "1 s";
    // The string rows are editable without any attribute, and "fixed_text" turns that off with
    // AllowCustomValue. The integer and enum rows are fixed lists.
    QTest::newRow("string outside its list") << "colour" << QStringList{"red", "green"} << true << "blue";
    QTest::newRow("string alias") << "port" << QStringList{"a", "Port B"} << true << "a";
    QTest::newRow("string without custom values") << "fixed_text" << QStringList{"red", "green"} << false << "red";
    QTest::newRow("enum names") << "direction" << QStringList{"Forward", "Reverse"} << false << "Forward";
    // Without a list there are no entries, and the text starts empty although the property holds
    // "x".
    QTest::newRow("no values attribute") << "free_text" << QStringList{} << true << "";
  }

  void comboBoxEntries()
  {
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QFETCH(bool, editable);
    QFETCH(QString, text);

    PropertyComboBox box(prop(*f, name));
    QCOMPARE(entries(box), expected);
    QCOMPARE(box.isEditable(), editable);
    QCOMPARE(box.insertPolicy(), QComboBox::NoInsert);
    QCOMPARE(box.currentText(), text);
    // Filling the box and selecting the current entry changes its index, and none of that may
    // count as a user's choice.
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
  }

  void comboBoxChoiceWritesEntryValue_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<ValueType>("type");
    QTest::addColumn<QVariant>("value");
    // Key Down picks the entry after the current one.
    QTest::newRow("integer") << "delay" << ValueType::Integer << QVariant(qint64(5));
    QTest::newRow("aliased integer, not its alias text") << "aliased" << ValueType::Integer << QVariant(qint64(2));
    // This box is editable and shows "two" after the step, yet the number 2 must be written and
    // not the visible text.
    QTest::newRow("editable aliased integer") << "custom_int" << ValueType::Integer << QVariant(qint64(2));
    QTest::newRow("editable aliased string") << "port" << ValueType::String << QVariant("b");
    QTest::newRow("fixed string") << "fixed_text" << ValueType::String << QVariant("green");
    // The enum value is written with type Integer, so the type column differs from the type of the
    // item's own list.
    QTest::newRow("enum") << "direction" << ValueType::Integer << QVariant(qint64(1));
  }

  void comboBoxChoiceWritesEntryValue()
  {
    QFETCH(QString, name);
    QFETCH(ValueType, type);
    QFETCH(QVariant, value);

    // Allocated on the heap because f->show() puts it into a window that takes ownership.
    auto* box = new PropertyComboBox(prop(*f, name));
    QVERIFY(f->show(box));
    QVERIFY(f->focus(box));
    QTest::keyClick(box, Qt::Key_Down);
    QVERIFY(f->sync());
    QCOMPARE(writtenPayloads(*f), QList<QByteArray>{setPayload(name, type, value)});

    // the server's echo selects the same entry again and writes nothing
    QTRY_COMPARE(prop(*f, name).toVariant(), value);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 1);
  }

  void editableComboBoxWritesTypedText()
  {
    auto* box = new PropertyComboBox(prop(*f, "colour"));
    QVERIFY(f->show(box));
    QVERIFY(f->focus(box));
    // Selecting "blue" lets the first key replace it. No entry starts with "y", so the inline
    // completion of an editable QComboBox adds nothing to the typed text.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, "yel");
    QVERIFY(f->sync());
    QCOMPARE(writtenPayloads(*f),
      (QList<QByteArray>{setPayload("colour", ValueType::String, "y"), setPayload("colour", ValueType::String, "ye"),
        setPayload("colour", ValueType::String, "yel")}));
    // echoes of values outside the list leave the typed text alone
    QTRY_COMPARE(prop(*f, "colour").toString(), "yel");
    QCOMPARE(box->currentText(), "yel");
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 3);
  }

  void comboBoxFollowsEchoWithoutWriting()
  {
    // These boxes are never shown or focused, so following the property does not depend on a
    // visible window.
    PropertyComboBox delay(prop(*f, "delay"));
    PropertyComboBox direction(prop(*f, "direction"));
    PropertyComboBox colour(prop(*f, "colour"));

    // 5 is the third entry, hence index 2.
    QVERIFY(f->pushValue("delay", qint64(5)));
    QCOMPARE(delay.currentIndex(), 2);
    // a value outside the list changes nothing
    QVERIFY(f->pushValue("direction", qint64(1)));
    QCOMPARE(direction.currentText(), "Reverse");
    // 255 is not among the listed 0 and 1, so the box stays on the entry chosen by the previous
    // push.
    QVERIFY(f->pushValue("direction", qint64(255)));
    QCOMPARE(direction.currentText(), "Reverse");
    QVERIFY(f->pushValue("colour", "green"));
    QCOMPARE(colour.currentIndex(), 1);
    QCOMPARE(colour.currentText(), "green");

    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
  }

  void comboBoxRebuildsOnAttributesWithoutWriting()
  {
    PropertyComboBox delay(prop(*f, "delay"));
    // One spy serves both pushes, since each wait() needs a new signal after it is called.
    QSignalSpy rebuilt(&prop(*f, "delay"), &InterfaceItem::attributeChanged);
    f->pushAttribute("delay", AttributeName::Unit, ValueType::String, "min");
    QVERIFY(rebuilt.wait(5000));
    QCOMPARE(entries(delay), (QStringList{"1 min", "2 min", "5 min"}));
    // The entries are made anew with the new unit, and the value 2 must be selected again at index
    // 1.
    QCOMPARE(delay.currentIndex(), 1);

    f->pushAttribute("delay", AttributeName::Enabled, ValueType::Boolean, false);
    QVERIFY(rebuilt.wait(5000));
    QVERIFY(!delay.isEnabled());

    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
  }

  void directionControl()
  {
    auto* control = new PropertyDirectionControl(prop(*f, "heading"));
    QVERIFY(f->show(control));
    // unknown: neither arrow held
    QVERIFY(!control->leftButton()->isDown());
    QVERIFY(!control->rightButton()->isDown());

    // The left arrow stands for 1 and the right one for 0.
    QTest::mouseClick(control->leftButton(), Qt::LeftButton);
    QVERIFY(f->sync());
    QCOMPARE(writtenPayloads(*f), QList<QByteArray>{setPayload("heading", ValueType::Integer, qint64(1))});
    // The arrow is held down by the echoed value, which arrives later than the click, so the check
    // has to retry.
    QTRY_VERIFY(control->leftButton()->isDown());
    QVERIFY(!control->rightButton()->isDown());

    QTest::mouseClick(control->rightButton(), Qt::LeftButton);
    QTRY_VERIFY(control->rightButton()->isDown());
    QVERIFY(!control->leftButton()->isDown());
    QVERIFY(f->sync());
    QCOMPARE(writtenPayloads(*f),
      (QList<QByteArray>{setPayload("heading", ValueType::Integer, qint64(1)), setPayload("heading", ValueType::Integer, qint64(0))}));

    // an echo from elsewhere moves the arrows and writes nothing
    QVERIFY(f->pushValue("heading", qint64(256 + 1)));
    QVERIFY(control->leftButton()->isDown());
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 2);
  }

  void pairOutputGeometry_data()
  {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("first");
    QTest::addColumn<QRect>("second");
    // Each square is as high as the control and lies one pixel from the middle column. For 100x20
    // the middle is 50, so the second starts at 51 and the first at 50 - 1 - 20 = 29. For 101x30
    // the middle rounds down to 50, which gives 51 and 19.
    QTest::newRow("100x20") << QSize(100, 20) << QRect(29, 0, 20, 20) << QRect(51, 0, 20, 20);
    QTest::newRow("odd width") << QSize(101, 30) << QRect(19, 0, 30, 30) << QRect(51, 0, 30, 30);
  }

  void pairOutputGeometry()
  {
    QFETCH(QSize, size);
    QFETCH(QRect, first);
    QFETCH(QRect, second);

    PropertyPairOutputAction control(prop(*f, "action"));
    control.resize(size);
    QCOMPARE(control.outputRects().first, first);
    QCOMPARE(control.outputRects().second, second);
    QCOMPARE(control.focusPolicy(), Qt::StrongFocus);
    // An invalid size hint means that the control asks for no size, so tests that show it set a
    // fixed one.
    QCOMPARE(control.sizeHint(), QSize(-1, -1));
  }

  void pairOutputKeys_data()
  {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<qint64>>("written");
    // A key for the output that is already on switches it off, so the second press writes 0.
    QTest::newRow("1 twice") << QList<int>{Qt::Key_1, Qt::Key_1} << QList<qint64>{1, 0};
    // Switching on the other output replaces the first: G writes 2 and is not combined with 1.
    QTest::newRow("R then G") << QList<int>{Qt::Key_R, Qt::Key_G} << QList<qint64>{1, 2};
    QTest::newRow("2 twice") << QList<int>{Qt::Key_2, Qt::Key_2} << QList<qint64>{2, 0};
    QTest::newRow("space cycles") << QList<int>{Qt::Key_Space, Qt::Key_Space, Qt::Key_Space} << QList<qint64>{1, 2, 0};
    QTest::newRow("keypad enter") << QList<int>{Qt::Key_Enter} << QList<qint64>{1};
    // The main Return key is ignored, unlike the keypad's Enter.
    QTest::newRow("return and others do nothing") << QList<int>{Qt::Key_Return, Qt::Key_3, Qt::Key_A} << QList<qint64>{};
  }

  void pairOutputKeys()
  {
    QFETCH(QList<int>, keys);
    QFETCH(QList<qint64>, written);

    auto* control = new PropertyPairOutputAction(prop(*f, "action"));
    control->setFixedSize(100, 20);
    QVERIFY(f->show(control));
    QVERIFY(f->focus(control));
    QList<QByteArray> expected;
    for(const int key : keys)
    {
      // The number of writes so far is also the index of the next expected value. On the third
      // press of "space cycles" it is 2, so the loop waits for written[2], which is 0. A write
      // beyond the list is compared with -1 and fails.
      const int before = f->writes().size();
      QTest::keyClick(control, static_cast<Qt::Key>(key));
      QVERIFY(f->sync());
      // each toggle starts from the echoed value
      if(f->writes().size() > before)
        QTRY_COMPARE(prop(*f, "action").toInt64(), written.value(before, -1));
    }
    for(const qint64 value : written)
      expected.append(setPayload("action", ValueType::Integer, value));
    // The loop checks values one at a time; the full comparison also catches surplus writes and
    // wrong payloads.
    QVERIFY(f->sync());
    QCOMPARE(writtenPayloads(*f), expected);
  }

  void pairOutputMouse_data()
  {
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<QList<qint64>>("written");
    // At 100x20 the squares cover x from 29 to 48 and from 51 to 70. So 38 and 60 lie inside them,
    // 49 falls in the gap and 5 is left of both.
    QTest::newRow("click on R") << QPoint(38, 10) << QPoint(38, 10) << QList<qint64>{1};
    QTest::newRow("click on G") << QPoint(60, 10) << QPoint(60, 10) << QList<qint64>{2};
    // Press and release must fall in the same square, so dragging from one to the other cancels
    // the click.
    QTest::newRow("R to G") << QPoint(38, 10) << QPoint(60, 10) << QList<qint64>{};
    QTest::newRow("gap between") << QPoint(49, 10) << QPoint(49, 10) << QList<qint64>{};
    QTest::newRow("outside") << QPoint(5, 10) << QPoint(5, 10) << QList<qint64>{};
  }

  void pairOutputMouse()
  {
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(QList<qint64>, written);

    auto* control = new PropertyPairOutputAction(prop(*f, "action"));
    control->setFixedSize(100, 20);
    QVERIFY(f->show(control));
    // Press and release are sent separately because a row may use different points, which
    // mouseClick cannot do.
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, release);
    // a release of another button neither toggles nor completes a click
    QTest::mousePress(control, Qt::RightButton, Qt::NoModifier, press);
    QTest::mouseRelease(control, Qt::RightButton, Qt::NoModifier, press);
    QVERIFY(f->sync());
    QList<QByteArray> expected;
    for(const qint64 value : written)
      expected.append(setPayload("action", ValueType::Integer, value));
    QCOMPARE(writtenPayloads(*f), expected);
  }

  void pairOutputPaintsOnlyServerValue()
  {
    // refuse every write: the control keeps painting the server's value
    f->session.server.setHandler(Message::Command::SetProperty, [](const TestServer::Frame&) {});
    auto* control = new PropertyPairOutputAction(prop(*f, "action"));
    control->setFixedSize(100, 20);
    QVERIFY(f->show(control));
    QTest::keyClick(control, Qt::Key_1);
    QVERIFY(f->sync());
    QCOMPARE(control->value(), PairOutputAction::None);
    // Taken after the key press, so it shows the unchanged state that the later image is compared
    // with.
    const QImage off = control->grab().toImage();

    QSignalSpy repainted(&prop(*f, "action"), &BaseProperty::valueChanged);
    // A push comes straight from the server and does not pass through the handler set above, so
    // this value does arrive.
    QVERIFY(f->session.server.pushChange(EditorFixture::objectHandle, "action", qint64(1)));
    QVERIFY(repainted.wait(5000));
    QCOMPARE(control->value(), PairOutputAction::First);
    const QImage first = control->grab().toImage();
    QVERIFY(first != off);
    // red circle on the left, nothing red on the right
    const auto [r, g] = control->outputRects();
    auto reddish = [&first](const QRect& square)
    {
      // QRect::right() and bottom() are the last pixels inside the square, hence <=. The image is
      // stored in device pixels, so coordinates are scaled by its pixel ratio before the lookup.
      for(int y = square.top(); y <= square.bottom(); ++y)
        for(int x = square.left(); x <= square.right(); ++x)
          if(const QColor c = first.pixelColor(x * first.devicePixelRatio(), y * first.devicePixelRatio()); c.red() > 200 && c.green() < 80 && c.blue() < 80)
            return true;
      return false;
    };
    QVERIFY(reddish(r));
    QVERIFY(!reddish(g));
    // Keeps the picture for viewing by eye; the result of saving does not affect the test.
    first.save(f->outputPath("pairoutputaction-first.png"));
  }
};

QTEST_MAIN(ChoiceEditorsTest)
#include "tst_choiceeditors.moc"
