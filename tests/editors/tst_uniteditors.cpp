/*
 * Drives the two unit editors against a session with a test server, checking both what they show
 * and which frames reach the server. init() starts a new fixture from items() and texts(); a test
 * then fetches a property with unitProp(), builds an editor on it and acts as the user, by keys,
 * or as the server, by pushing a value or unit. Tests call sync() before they count frames, and
 * compare payloads byte for byte with ones built by setPayload() or EditorPayloads. Frame counts
 * are checked again after echoes, because following the server must not cause a new write.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "editorfixture.hpp"
#include "editorpayloads.hpp"
#include "editors/lineeditwithfocusoutsignal.hpp"
#include "editors/unitpropertycombobox.hpp"
#include "editors/unitpropertyedit.hpp"
#include "foundation/enum.hpp"
#include "mirror/unitproperty.hpp"

namespace
{
using I = ItemDescription;

// The last number of each item is its starting unit, so "speed" starts at unit 1. "ratio" is a
// hair off 1.0, so plain equality would not find its list entry, and the 3.0 of "level" is not in
// the list at all. "named" has two alias keys but one text: 2.0 shows as "Full", while 1.0 has no
// text left and shows as "1".
QList<ItemDescription> items()
{
  // Tests rely on this order: 0.5, 1.0 and 2.0 are the entries 0, 1 and 2 of the value box.
  const QVariantList levels{0.5, 1.0, 2.0};
  return {
    I::unitProperty("speed", ValueType::Float, 3.0, "speed_unit", 1),
    I::unitProperty("ro_speed", ValueType::Float, 2.0, "speed_unit", 0, PropertyFlags::AccessRead),
    I::unitProperty("odd_unit", ValueType::Float, 2.0, "no_such_unit", 0),
    I::unitProperty("ratio", ValueType::Float, 1.0000000000001, "ratio_unit", 0)
      .arrayAttribute(AttributeName::Values, ValueType::Float, levels),
    I::unitProperty("level", ValueType::Float, 3.0, "ratio_unit", 0)
      .arrayAttribute(AttributeName::Values, ValueType::Float, levels),
    I::unitProperty("named", ValueType::Float, 0.5, "ratio_unit", 0)
      .arrayAttribute(AttributeName::Values, ValueType::Float, levels)
      .arrayAttribute(AttributeName::AliasKeys, ValueType::Float, {2.0, 1.0})
      .arrayAttribute(AttributeName::AliasValues, ValueType::String, {"$test:max$"}),
    I::unitProperty("ro_ratio", ValueType::Float, 1.0, "ratio_unit", 0, PropertyFlags::AccessRead)
      .arrayAttribute(AttributeName::Values, ValueType::Float, levels),
  };
}

// "test:max" is what the alias "$test:max$" in items() resolves to. The speed units get texts here
// because unitBoxEntries_data() compares them literally; for the ratio units it asks
// translateEnum() instead.
LangFile::Records texts()
{
  auto records = EditorFixture::defaultTexts();
  records.push_back({"test:max", "Full"});
  records.push_back({"speed_unit:mps", "m/s"});
  records.push_back({"speed_unit:kmph", "km/h"});
  records.push_back({"speed_unit:mph", "mph"});
  return records;
}

// The name must be that of a unit property from items(). The assertion checks this only in builds
// that have assertions on.
UnitProperty& unitProp(EditorFixture& f, const QString& name)
{
  auto* p = f.object->getUnitProperty(name);
  Q_ASSERT(p);
  return *p;
}

// Keeps the index order, so a comparison checks the order of the entries as well as their texts.
QStringList entries(const QComboBox& box)
{
  QStringList result;
  for(int i = 0; i < box.count(); ++i)
    result.append(box.itemText(i));
  return result;
}

// The type is part of what is compared: typed input is expected as String and a chosen list entry
// as Float, even where both mean the same number.
QByteArray setPayload(const QString& name, ValueType type, const QVariant& value)
{
  return ItemEvents::setPropertyPayload(EditorFixture::objectHandle, name, type, value);
}

//! Payloads of every frame of the command; a frame of another type (a
//! request where an event is due, or the other way) makes the list fail.
QList<QByteArray> sent(EditorFixture& f, Message::Command command, Message::Type type = Message::Type::Event)
{
  QList<QByteArray> result;
  for(const auto& frame : f.session.server.frames(command))
    result.append(frame.type == type ? frame.payload() : QByteArray("another type"));
  return result;
}

//! Changes the unit on the server and waits for the mirror to apply it.
bool pushUnit(EditorFixture& f, const QString& name, qint64 unit)
{
  // The unit is changed directly in the server's object, and the unchanged value is then pushed;
  // the mirror learns the new unit from that value event.
  auto* item = f.session.world.object(EditorFixture::objectHandle)->item(name);
  item->unitValue = unit;
  return f.pushValue(name, item->value);
}
}

// The unit editors against the test double: their unit box, the writes of
// each user action and the echoes that write nothing.
class UnitEditorsTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<EditorFixture> f;

private Q_SLOTS:
  // Qt Test calls this before each test function and each data row, so writes and unit changes of
  // one row are not seen by the next. If a check fails here, the row itself is not run.
  void init()
  {
    f = std::make_unique<EditorFixture>();
    QVERIFY(f->start(items(), texts()));
  }

  // Runs after the test function has returned, so editors held in its local variables are
  // destroyed before the fixture that owns their property.
  void cleanup()
  {
    f.reset();
  }

  // "speed" has unit 1 and so selects the second entry, "km/h". A unit enum that is not known
  // gives an empty box, for which the current index is -1.
  void unitBoxEntries_data()
  {
    QTest::addColumn<bool>("comboBox");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("current");
    QTest::newRow("edit") << false << "speed" << QStringList{"m/s", "km/h", "mph"} << 1;
    QTest::newRow("edit, unknown unit enum") << false << "odd_unit" << QStringList{} << -1;
    QTest::newRow("combo box") << true << "ratio" << QStringList{translateEnum("ratio_unit", 0), translateEnum("ratio_unit", 1)} << 0;
  }

  void unitBoxEntries()
  {
    QFETCH(bool, comboBox);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QFETCH(int, current);

    // These editors are not passed to show(), so the pointer owns them and deletes them also when
    // a failed check returns early.
    std::unique_ptr<QWidget> editor;
    QComboBox* units = nullptr;
    if(comboBox)
    {
      auto* e = new UnitPropertyComboBox(unitProp(*f, name));
      units = e->unitBox();
      editor.reset(e);
    }
    else
    {
      auto* e = new UnitPropertyEdit(unitProp(*f, name));
      units = e->unitBox();
      editor.reset(e);
    }
    QCOMPARE(entries(*units), expected);
    QCOMPARE(units->currentIndex(), current);
    // Each entry carries its enum value as qint64 data, which is what a choice has to send, not
    // the index. For "odd_unit" the box is empty and the loop does not run.
    for(int i = 0; i < units->count(); ++i)
      QCOMPARE(units->itemData(i), QVariant::fromValue(enumValues(unitProp(*f, name).unitName()).value(i)));
    // Filling the box and selecting the current unit change its index in code; neither may be
    // taken for a choice by the user.
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
    QCOMPARE(f->session.count(Message::Command::SetUnitPropertyUnit), 0);
  }

  void editTypingWritesEveryKeystrokeAsText()
  {
    auto* editor = new UnitPropertyEdit(unitProp(*f, "speed"));
    QVERIFY(f->show(editor));
    QVERIFY(f->focus(editor->valueField()));
    // The field starts with "3". With it selected, the first key replaces it; otherwise the first
    // payload would not be "1".
    editor->valueField()->selectAll();
    QTest::keyClicks(editor->valueField(), "12.5");
    QVERIFY(f->sync());
    // Four keys give four requests, in typing order. The text goes out as it stands, even the
    // half-finished "12.", and the property still ends up as the number 12.5.
    QCOMPARE(sent(*f, Message::Command::SetProperty, Message::Type::Request),
      (QList<QByteArray>{setPayload("speed", ValueType::String, "1"), setPayload("speed", ValueType::String, "12"),
        setPayload("speed", ValueType::String, "12."), setPayload("speed", ValueType::String, "12.5")}));
    // the echoes arrive while the user types: the text stays, nothing more is sent
    QTRY_COMPARE(unitProp(*f, "speed").toDouble(), 12.5);
    QCOMPARE(editor->valueField()->text(), "12.5");
    QCOMPARE(f->writes().size(), 4);
  }

  void editShowsServerValueAtFocusOut()
  {
    // the server keeps its value whatever is written
    f->session.server.setHandler(Message::Command::SetProperty, [](const TestServer::Frame&) {});
    auto* editor = new UnitPropertyEdit(unitProp(*f, "speed"));
    QVERIFY(f->show(editor));
    QVERIFY(f->focus(editor->valueField()));
    // Drops any selection and puts the cursor behind the "3", so that the 7 is appended to give
    // "37" instead of replacing the text.
    editor->valueField()->end(false);
    QTest::keyClick(editor->valueField(), Qt::Key_7);
    QCOMPARE(editor->valueField()->text(), "37");

    // an echo while focused leaves the text but moves the unit box
    QVERIFY(pushUnit(*f, "speed", 2));
    QCOMPARE(editor->valueField()->text(), "37");
    QCOMPARE(editor->unitBox()->currentIndex(), 2);

    QVERIFY(f->focusAway());
    // Leaving the field drops the typed "37" and loads the mirror's value again, which is still 3
    // as the server ignored the write. The check below finds one request only, so leaving the
    // field writes nothing itself.
    QCOMPARE(editor->valueField()->text(), "3");
    QVERIFY(f->sync());
    QCOMPARE(sent(*f, Message::Command::SetProperty, Message::Type::Request), QList<QByteArray>{setPayload("speed", ValueType::String, "37")});
    QCOMPARE(f->session.count(Message::Command::SetUnitPropertyUnit), 0);
  }

  void editFollowsEchoWhenNotFocused()
  {
    auto* editor = new UnitPropertyEdit(unitProp(*f, "speed"));
    QVERIFY(f->show(editor));
    // The focus has to be elsewhere first, because a focused field keeps its text when an echo
    // arrives.
    QVERIFY(f->focusAway());
    QVERIFY(f->pushValue("speed", 88.25));
    QCOMPARE(editor->valueField()->text(), "88.25");
    QVERIFY(pushUnit(*f, "speed", 0));
    QCOMPARE(editor->unitBox()->currentIndex(), 0);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
    QCOMPARE(f->session.count(Message::Command::SetUnitPropertyUnit), 0);
  }

  // The expected unit is one step below the starting one: "speed" goes from 1 to 2, the others
  // from 0 to 1. The read-only rows show that the unit can be changed even where the value has
  // read access only.
  void unitChoiceWritesUnit_data()
  {
    QTest::addColumn<bool>("comboBox");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("unit");
    QTest::newRow("edit") << false << "speed" << qint64(2);
    QTest::newRow("read-only edit") << false << "ro_speed" << qint64(1);
    QTest::newRow("combo box") << true << "ratio" << qint64(1);
    QTest::newRow("read-only combo box") << true << "ro_ratio" << qint64(1);
  }

  void unitChoiceWritesUnit()
  {
    QFETCH(bool, comboBox);
    QFETCH(QString, name);
    QFETCH(qint64, unit);

    QWidget* editor = nullptr;
    QComboBox* units = nullptr;
    if(comboBox)
    {
      auto* e = new UnitPropertyComboBox(unitProp(*f, name));
      units = e->unitBox();
      editor = e;
    }
    else
    {
      auto* e = new UnitPropertyEdit(unitProp(*f, name));
      units = e->unitBox();
      editor = e;
      // Only the value field follows the access flag; the unit box is expected to be enabled in
      // either case. The "ro_" prefix matches the items declared with AccessRead.
      QCOMPARE(e->valueField()->isReadOnly(), name.startsWith("ro_"));
    }
    QVERIFY(f->show(editor));
    QVERIFY(units->isEnabled());
    QVERIFY(f->focus(units));
    QTest::keyClick(units, Qt::Key_Down);
    QVERIFY(f->sync());
    // The unit is sent as an event, the default type of sent(), whereas value writes are expected
    // as requests.
    QCOMPARE(sent(*f, Message::Command::SetUnitPropertyUnit), QList<QByteArray>{EditorPayloads::setUnit(EditorFixture::objectHandle, name, unit)});
    // the echo carries the new unit; following it sends nothing
    QTRY_COMPARE(unitProp(*f, name).unitValue(), unit);
    QVERIFY(f->sync());
    QCOMPARE(f->session.count(Message::Command::SetUnitPropertyUnit), 1);
    QCOMPARE(f->writes().size(), 0);
  }

  // Unlike UnitPropertyEdit, this editor does not move its unit box on an echo: the server goes to
  // unit 1 and the box stays at entry 0.
  void comboBoxKeepsItsUnitBox()
  {
    UnitPropertyComboBox editor(unitProp(*f, "ratio"));
    QVERIFY(pushUnit(*f, "ratio", 1));
    QCOMPARE(editor.unitBox()->currentIndex(), 0);
    QVERIFY(f->sync());
    QCOMPARE(f->session.count(Message::Command::SetUnitPropertyUnit), 0);
  }

  // A value that is not listed leaves entry 0 current while the text shows the real value: "level"
  // has index 0, which is 0.5, but the text "3". So the current index alone does not tell the
  // value.
  void comboBoxEntries_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");
    QTest::newRow("within tolerance") << "ratio" << QStringList{"0.5", "1", "2"} << 1 << "1";
    QTest::newRow("not listed") << "level" << QStringList{"0.5", "1", "2"} << 0 << "3";
    QTest::newRow("alias, key beyond the texts ignored") << "named" << QStringList{"0.5", "1", "Full"} << 0 << "0.5";
  }

  void comboBoxEntries()
  {
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QFETCH(int, current);
    QFETCH(QString, text);

    UnitPropertyComboBox editor(unitProp(*f, name));
    QCOMPARE(entries(*editor.valueBox()), expected);
    // The box accepts free text, but NoInsert keeps typed text from becoming a list entry.
    QVERIFY(editor.valueBox()->isEditable());
    QCOMPARE(editor.valueBox()->insertPolicy(), QComboBox::NoInsert);
    QCOMPARE(editor.valueBox()->currentIndex(), current);
    QCOMPARE(editor.valueBox()->currentText(), text);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
  }

  void comboBoxFollowsEchoWithoutWriting()
  {
    UnitPropertyComboBox editor(unitProp(*f, "ratio"));
    QVERIFY(f->pushValue("ratio", 1234.5678));
    // The number is shown with six significant digits, so 1234.5678 becomes "1234.57".
    QCOMPARE(editor.valueBox()->currentText(), "1234.57");
    QVERIFY(f->pushValue("ratio", 2.0));
    QCOMPARE(editor.valueBox()->currentIndex(), 2);
    QCOMPARE(editor.valueBox()->currentText(), "2");

    // The spy has to exist before the event is pushed, so that the signal is not missed.
    QSignalSpy attributes(&unitProp(*f, "ratio"), &InterfaceItem::attributeChanged);
    f->session.server.pushEvent(Message::Command::AttributeChanged,
      [](Message& message)
      {
        // The fields must be written in the order the mirror reads them: object, item name,
        // attribute, value type, array marker, element count, elements. The count of 2 has to
        // match the two doubles after it.
        message.write<uint32_t>(EditorFixture::objectHandle);
        message.write(QByteArray("ratio"));
        message.write<uint16_t>(static_cast<uint16_t>(AttributeName::Values));
        message.write(ValueType::Float);
        message.write(AttributeType::Array);
        message.write<int32_t>(2);
        message.write(2.0);
        message.write(4.0);
      });
    QVERIFY(attributes.wait(5000));
    QCOMPARE(entries(*editor.valueBox()), (QStringList{"2", "4"}));
    // The value is still 2.0, which was entry 2 of the old list and is entry 0 of the new one. The
    // selection is found again by value, and rebuilding the list sends nothing.
    QCOMPARE(editor.valueBox()->currentIndex(), 0);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);
  }

  // One press of Down goes to the next entry: from 1.0 to 2.0 for the two ratio items and from 0.5
  // to 1.0 for "named".
  void comboBoxChoiceWritesValue_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("value");
    QTest::newRow("read-write") << "ratio" << 2.0;
    QTest::newRow("read-only") << "ro_ratio" << 2.0;
    QTest::newRow("aliased entry") << "named" << 1.0;
  }

  void comboBoxChoiceWritesValue()
  {
    QFETCH(QString, name);
    QFETCH(double, value);

    auto* editor = new UnitPropertyComboBox(unitProp(*f, name));
    QVERIFY(f->show(editor));
    QVERIFY(f->focus(editor->valueBox()));
    QTest::keyClick(editor->valueBox(), Qt::Key_Down);
    QVERIFY(f->sync());
    // A chosen entry is written as its Float value and not as its text. The request is sent for
    // the property with read access only, too.
    QCOMPARE(sent(*f, Message::Command::SetProperty, Message::Type::Request), QList<QByteArray>{setPayload(name, ValueType::Float, value)});
    QTRY_COMPARE(unitProp(*f, name).toDouble(), value);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 1);
  }

  void comboBoxTypedTextIsWrittenAsText()
  {
    // typing leaves the first entry current: its value must not be sent for the text
    auto* editor = new UnitPropertyComboBox(unitProp(*f, "level"));
    QVERIFY(f->show(editor));
    QVERIFY(f->focus(editor->valueBox()));
    // Selects the "3" shown for the unlisted value, so the first key leaves "7" and not "37" or
    // "73".
    editor->valueBox()->lineEdit()->selectAll();
    QTest::keyClicks(editor->valueBox(), "75");
    QVERIFY(f->sync());
    QCOMPARE(sent(*f, Message::Command::SetProperty, Message::Type::Request),
      (QList<QByteArray>{setPayload("level", ValueType::String, "7"), setPayload("level", ValueType::String, "75")}));
    QTRY_COMPARE(unitProp(*f, "level").toDouble(), 75.0);
    // The echoes of 7 and 75 reach the box while it has the focus; the typed text must survive
    // them and not be written again.
    QCOMPARE(editor->valueBox()->currentText(), "75");
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 2);
  }
};

// The editors are widgets, so the tests need the full application object that this macro creates.
// The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(UnitEditorsTest)
#include "tst_uniteditors.moc"
