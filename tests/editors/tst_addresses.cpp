/*
 * Runs a row of spin boxes for an integer vector property against a test server and checks both
 * directions of traffic. Key presses and clicks go from the widget to the server, where the
 * recorded frames are compared byte by byte with payloads built here. Server pushes come back
 * through the mirrored object, whose change signals the helpers wait for before the boxes are
 * inspected. Frames are read only after f->sync(), a lookup that makes a full round trip, so an
 * empty list really means that nothing was written. A new fixture for each test keeps frames of
 * one test out of the next.
 */
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <limits>

#include "editorfixture.hpp"
#include "editorpayloads.hpp"
#include "editors/methodaction.hpp"
#include "editors/propertyaddresses.hpp"
#include "mirror/method.hpp"
#include "mirror/vectorproperty.hpp"

namespace
{
using I = ItemDescription;

// "addresses" has a range of 1 to 100 and "plain" has none, so the tests can compare explicit
// limits with the widget's defaults. Both methods take no argument, hence ValueType::Invalid.
QList<ItemDescription> items()
{
  return {
    I::vectorProperty("addresses", ValueType::Integer, {3, 5, 7})
      .attribute(AttributeName::Min, ValueType::Integer, 1)
      .attribute(AttributeName::Max, ValueType::Integer, 100),
    I::vectorProperty("plain", ValueType::Integer, {1, 2}),
    I::method("add_address", ValueType::Invalid),
    I::method("remove_address", ValueType::Invalid),
  };
}

//! The served object grows and shrinks "addresses" like the server does.
void serveAddressMethods(TestServer& server)
{
  // The handler keeps a reference to the server, so it must not outlive it. Here both belong to
  // the same fixture.
  server.setHandler(Message::Command::CallMethod,
    [&server](const TestServer::Frame& frame)
    {
      auto message = frame.message();
      // The reads must follow the order of the payload: first the object handle, then the method
      // name.
      const auto handle = message->read<uint32_t>();
      const QByteArray method = message->read<QByteArray>();
      auto* item = server.world()->object(handle)->item(QStringLiteral("addresses"));
      // Each call works on the list the served item holds at that moment. From {3, 5, 7},
      // add_address pushes {3, 5, 7, 0}. An unknown method, or a removal from an empty list,
      // pushes nothing.
      QVariantList values = item->value.toList();
      if(method == "add_address")
        values.append(qint64(0));
      else if(method == "remove_address" && !values.isEmpty())
        values.removeLast();
      else
        return;
      server.pushChange(handle, QStringLiteral("addresses"), values);
    });
}

AbstractVectorProperty& vector(EditorFixture& f, const QString& name)
{
  // The name must belong to a vector property of the started object. Q_ASSERT checks this in debug
  // builds only.
  auto* p = f.object->getVectorProperty(name);
  Q_ASSERT(p);
  return *p;
}

// Reads what the boxes show, which can differ from the mirrored elements after a clamp or a push
// of equal length.
QList<int> values(const PropertyAddresses& widget)
{
  QList<int> result;
  for(int i = 0; i < widget.spinBoxCount(); ++i)
    result.append(widget.spinBox(i)->value());
  return result;
}

QList<QByteArray> elementWrites(EditorFixture& f)
{
  // A write that is not a one-way event becomes the text "request", which matches no expected
  // payload and so fails the comparison. Order of arrival is kept.
  QList<QByteArray> result;
  for(const auto& frame : f.session.server.frames(Message::Command::SetVectorProperty))
    result.append(frame.type == Message::Type::Event ? frame.payload() : QByteArray("request"));
  return result;
}

QByteArray element(const QString& name, uint32_t index, qint64 value)
{
  return EditorPayloads::setVectorElement(EditorFixture::objectHandle, name, index, ValueType::Integer, value);
}
}

// The address row against the test double: one spin box per element, the
// writes of typing and stepping, the add and remove buttons, and attribute
// changes that never write.
class AddressesTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<EditorFixture> f;

  // The widget has no parent, so the caller owns it. A test either holds it in a unique_ptr or
  // hands it to f->show(), whose window then deletes it.
  PropertyAddresses* makeWidget(const QString& name = QStringLiteral("addresses"), bool withMethods = true)
  {
    return new PropertyAddresses(vector(*f, name), withMethods ? f->object->getMethod("add_address") : nullptr,
      withMethods ? f->object->getMethod("remove_address") : nullptr);
  }

  //! Pushes the new elements and waits for the echo.
  bool pushElements(const QString& name, const QVariantList& elements)
  {
    // The spy must exist before the push, or the signal could be missed. wait() also runs the
    // event loop that delivers the echo.
    QSignalSpy echoed(&vector(*f, name), &BaseProperty::valueChanged);
    return f->session.server.pushChange(EditorFixture::objectHandle, name, elements) && echoed.wait(5000);
  }

  bool pushAttribute(AttributeName name, ValueType type, const QVariant& value)
  {
    QSignalSpy changed(&vector(*f, "addresses"), &InterfaceItem::attributeChanged);
    f->pushAttribute("addresses", name, type, value);
    return changed.wait(5000);
  }

private Q_SLOTS:
  void init()
  {
    f = std::make_unique<EditorFixture>();
    // The server handler is set only after a successful start. If a check in init() fails, Qt Test
    // skips the test function.
    QVERIFY(f->start(items()));
    serveAddressMethods(f->session.server);
  }

  void cleanup()
  {
    // Destroys the fixture's window, with any widget shown in it, before the mirrored object the
    // widget refers to.
    f.reset();
  }

  void layoutOfBoxesAndButtons()
  {
    std::unique_ptr<PropertyAddresses> widget(makeWidget());
    auto* layout = qobject_cast<QHBoxLayout*>(widget->layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    // Three boxes, one stretch and two buttons make six items, at indexes 0 to 2, 3, and 4 to 5.
    QCOMPARE(layout->count(), 6);
    for(int i = 0; i < 3; ++i)
      QVERIFY(qobject_cast<QSpinBox*>(layout->itemAt(i)->widget()));
    QVERIFY(layout->itemAt(3)->spacerItem());
    auto* add = qobject_cast<QToolButton*>(layout->itemAt(4)->widget());
    auto* remove = qobject_cast<QToolButton*>(layout->itemAt(5)->widget());
    QVERIFY(add && remove);
    // The static_cast relies on each button's default action being a MethodAction; nothing checks
    // it at run time.
    QCOMPARE(&static_cast<MethodAction*>(add->defaultAction())->method(), f->object->getMethod("add_address"));
    QCOMPARE(&static_cast<MethodAction*>(remove->defaultAction())->method(), f->object->getMethod("remove_address"));

    QCOMPARE(values(*widget), (QList<int>{3, 5, 7}));
    QCOMPARE(widget->spinBox(0)->minimum(), 1);
    QCOMPARE(widget->spinBox(0)->maximum(), 100);

    // no range attributes: 0 to the largest int; no methods: no buttons
    std::unique_ptr<PropertyAddresses> plain(makeWidget("plain", false));
    // Two boxes and the stretch.
    QCOMPARE(plain->layout()->count(), 3);
    QCOMPARE(plain->spinBox(1)->minimum(), 0);
    QCOMPARE(plain->spinBox(1)->maximum(), std::numeric_limits<int>::max());
    QVERIFY(f->sync());
    QCOMPARE(elementWrites(*f), QList<QByteArray>{});
  }

  void typingWritesEveryDigit()
  {
    PropertyAddresses* widget = makeWidget("plain", false);
    QVERIFY(f->show(widget));
    QSpinBox* box = widget->spinBox(1);
    QVERIFY(f->focus(box));
    // With the old 2 selected, the first digit replaces it, which gives 1, 12 and 123. Without the
    // selection the digits would join the old text.
    box->selectAll();
    QTest::keyClicks(box, "123");
    QVERIFY(f->sync());
    QCOMPARE(elementWrites(*f), (QList<QByteArray>{element("plain", 1, 1), element("plain", 1, 12), element("plain", 1, 123)}));
    // the echoes keep the size: no box is touched or written again
    QTRY_COMPARE(vector(*f, "plain").getInt(1), 123);
    QCOMPARE(values(*widget), (QList<int>{1, 123}));
    QVERIFY(f->sync());
    QCOMPARE(elementWrites(*f).size(), 3);
  }

  void arrowStepWritesElementOfItsBox()
  {
    PropertyAddresses* widget = makeWidget();
    QVERIFY(f->show(widget));
    QVERIFY(f->focus(widget->spinBox(2)));
    // Box 2 goes from 7 to 8 and box 0 from 3 to 2. Using the last box first shows that the index
    // comes from the box and not from the order of editing.
    QTest::keyClick(widget->spinBox(2), Qt::Key_Up);
    QVERIFY(f->focus(widget->spinBox(0)));
    QTest::keyClick(widget->spinBox(0), Qt::Key_Down);
    QVERIFY(f->sync());
    QCOMPARE(elementWrites(*f), (QList<QByteArray>{element("addresses", 2, 8), element("addresses", 0, 2)}));
  }

  void serverValueChangeLeavesBoxes()
  {
    std::unique_ptr<PropertyAddresses> widget(makeWidget());
    // The new list has the same length, so the boxes keep 3, 5 and 7 although the mirror now holds
    // 9 three times.
    QVERIFY(pushElements("addresses", {9, 9, 9}));
    QCOMPARE(values(*widget), (QList<int>{3, 5, 7}));
    QVERIFY(f->sync());
    QCOMPARE(elementWrites(*f), QList<QByteArray>{});
  }

  void boxesFollowSize()
  {
    std::unique_ptr<PropertyAddresses> widget(makeWidget("plain", true));
    // QPointer turns null when its box is deleted, so the test can tell a kept box from one
    // replaced at the same position.
    const QPointer<QSpinBox> first = widget->spinBox(0);
    const QPointer<QSpinBox> second = widget->spinBox(1);
    QVERIFY(pushElements("plain", {1, 2, 30, 40}));
    QCOMPARE(widget->spinBoxCount(), 4);
    QCOMPARE(widget->spinBox(0), first.data());
    QCOMPARE(widget->spinBox(1), second.data());
    QCOMPARE(values(*widget), (QList<int>{1, 2, 30, 40}));
    // boxes stay before the stretch and the buttons
    QVERIFY(widget->layout()->itemAt(4)->spacerItem());

    QVERIFY(pushElements("plain", {1}));
    QCOMPARE(widget->spinBoxCount(), 1);
    QCOMPARE(widget->spinBox(0), first.data());
    QVERIFY(second.isNull());
    // One box, the stretch and two buttons remain.
    QCOMPARE(widget->layout()->count(), 4);

    QVERIFY(pushElements("plain", {}));
    QCOMPARE(widget->spinBoxCount(), 0);
    QVERIFY(f->sync());
    QCOMPARE(elementWrites(*f), QList<QByteArray>{});
  }

  void addAndRemoveButtonsCallMethods()
  {
    PropertyAddresses* widget = makeWidget();
    QVERIFY(f->show(widget));
    auto* add = qobject_cast<QToolButton*>(widget->layout()->itemAt(4)->widget());
    auto* remove = qobject_cast<QToolButton*>(widget->layout()->itemAt(5)->widget());

    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_COMPARE(widget->spinBoxCount(), 4);
    // the new element 0 lies below the minimum: the box shows 1 and writes nothing
    QCOMPARE(widget->spinBox(3)->value(), 1);
    QTest::mouseClick(remove, Qt::LeftButton);
    // Both removals may be sent before the first echo arrives, so the test waits for the final
    // size: four boxes become two.
    QTest::mouseClick(remove, Qt::LeftButton);
    QTRY_COMPARE(widget->spinBoxCount(), 2);
    QCOMPARE(values(*widget), (QList<int>{3, 5}));

    QVERIFY(f->sync());
    const auto calls = f->session.server.frames(Message::Command::CallMethod);
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls[0].type, Message::Type::Event);
    QCOMPARE(calls[0].payload(), ItemEvents::callMethodPayload(EditorFixture::objectHandle, "add_address", ValueType::Invalid));
    QCOMPARE(calls[1].payload(), ItemEvents::callMethodPayload(EditorFixture::objectHandle, "remove_address", ValueType::Invalid));
    QCOMPARE(elementWrites(*f), QList<QByteArray>{});
  }

  void rangeChangeNeverWritesClampedValue()
  {
    PropertyAddresses* widget = makeWidget();
    QVERIFY(f->show(widget));
    // With a minimum of 6, the boxes showing 3 and 5 move to 6 while 7 stays. QSpinBox changes its
    // value by itself here, and that change must not reach the server as an edit.
    QVERIFY(pushAttribute(AttributeName::Min, ValueType::Integer, 6));
    QCOMPARE(values(*widget), (QList<int>{6, 6, 7}));
    QCOMPARE(widget->spinBox(2)->minimum(), 6);
    QVERIFY(pushAttribute(AttributeName::Max, ValueType::Integer, 6));
    QCOMPARE(values(*widget), (QList<int>{6, 6, 6}));
    QCOMPARE(widget->spinBox(0)->maximum(), 6);
    QVERIFY(f->sync());
    QCOMPARE(elementWrites(*f), QList<QByteArray>{});
    // the server still holds its own values
    QCOMPARE(vector(*f, "addresses").getInt(0), 3);

    // and the user's edits after it are written as before
    QVERIFY(pushAttribute(AttributeName::Max, ValueType::Integer, 50));
    QVERIFY(f->focus(widget->spinBox(1)));
    // Widening the range does not bring back the old 5. The box still shows 6, so one step up
    // writes 7.
    QTest::keyClick(widget->spinBox(1), Qt::Key_Up);
    QVERIFY(f->sync());
    QCOMPARE(elementWrites(*f), QList<QByteArray>{element("addresses", 1, 7)});
  }

  void enabledAndVisible()
  {
    PropertyAddresses* widget = makeWidget();
    QVERIFY(f->show(widget));
    auto* add = widget->layout()->itemAt(4)->widget();
    auto* remove = widget->layout()->itemAt(5)->widget();

    // Enabled on the property reaches the boxes only, while Visible further down hides the buttons
    // as well.
    QVERIFY(pushAttribute(AttributeName::Enabled, ValueType::Boolean, false));
    for(int i = 0; i < 3; ++i)
      QVERIFY(!widget->spinBox(i)->isEnabled());
    QVERIFY(add->isEnabled());
    QVERIFY(remove->isEnabled());
    // boxes made while disabled start disabled
    QVERIFY(pushElements("addresses", {3, 5, 7, 9}));
    QVERIFY(!widget->spinBox(3)->isEnabled());

    QVERIFY(pushAttribute(AttributeName::Visible, ValueType::Boolean, false));
    for(int i = 0; i < 4; ++i)
      QVERIFY(!widget->spinBox(i)->isVisible());
    QVERIFY(!add->isVisible());
    QVERIFY(!remove->isVisible());
    // isVisible() is true only when the parents are shown too, which is why this test needs the
    // window.
    QVERIFY(pushAttribute(AttributeName::Visible, ValueType::Boolean, true));
    QVERIFY(add->isVisible());
    QVERIFY(widget->spinBox(0)->isVisible());

    // the buttons follow their own methods
    QSignalSpy methodChanged(f->object->getMethod("add_address"), &InterfaceItem::attributeChanged);
    f->pushAttribute("add_address", AttributeName::Enabled, ValueType::Boolean, false);
    QVERIFY(methodChanged.wait(5000));
    QVERIFY(!add->isEnabled());
    QVERIFY(remove->isEnabled());
    QVERIFY(f->sync());
    QCOMPARE(elementWrites(*f), QList<QByteArray>{});
  }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, or the test does not
// link.
QTEST_MAIN(AddressesTest)
#include "tst_addresses.moc"
