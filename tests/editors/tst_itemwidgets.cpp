/*
 * Tests the small widgets that each show one method or property: actions, an icon, a push button
 * and a name label. The fixture's server pushes attribute changes, which arrive later through the
 * event loop, so expected changes are polled, while checks that nothing happened sync first and
 * then count the frames. ItemWidgetsTest gets a new fixture for each test row,
 * NameLabelWithoutLocaleTest starts one without translations. The main function at the end runs
 * both with one command line and joins their results.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <vector>

#include "modalboxes.hpp"
#include "editorfixture.hpp"
#include "editors/interfaceitemnamelabel.hpp"
#include "editors/methodaction.hpp"
#include "editors/methodicon.hpp"
#include "editors/methodpushbutton.hpp"
#include "editors/propertyaction.hpp"
#include "mirror/method.hpp"
#include "mirror/property.hpp"

Q_DECLARE_METATYPE(ValueType)

namespace
{
// The object that the "create" call returns in methodPushButtonObjectResultOutlivesButton. init
// adds it to the world so that the server can write it into the reply.
constexpr uint32_t createdHandle = 6;

// One item per case. The methods differ in arguments and result, which decides whether a widget
// may call them. "hidden" and "secret" start invisible. Display names and help texts are
// translation keys, so "test:power_on" is shown as "Power on".
QList<ItemDescription> items()
{
  using I = ItemDescription;
  return {
    I::method("stop", ValueType::Invalid),
    I::method("rename", ValueType::Invalid, {ValueType::String}),
    I::method("create", ValueType::Object),
    I::method("check", ValueType::Boolean),
    I::method("hidden", ValueType::Invalid)
      .attribute(AttributeName::Visible, ValueType::Boolean, false)
      .attribute(AttributeName::Enabled, ValueType::Boolean, false),
    I::property("power", ValueType::Boolean, true).attribute(AttributeName::DisplayName, ValueType::String, "test:power_on"),
    I::property("count", ValueType::Integer, 1),
    I::property("plain", ValueType::Integer, 1),
    I::property("secret", ValueType::Integer, 1)
      .attribute(AttributeName::Visible, ValueType::Boolean, false)
      .attribute(AttributeName::Help, ValueType::String, "test:help_text"),
  };
}

// Painted in memory, so no icon file is needed. At 64 pixels it is larger than the 32 that
// methodIconClicks expects, so that check also covers the scaling.
QIcon testIcon()
{
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::darkCyan);
  return QIcon(pixmap);
}
}

// Actions, icons, buttons and name labels bound to one interface item,
// following the attributes the test double pushes.
class ItemWidgetsTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<EditorFixture> f;

  // The name must be one from items(), since the pointer is dereferenced unchecked.
  Method& method(const QString& name) { return *f->object->getMethod(name); }
  // Counts from the start of the fixture, so within one test the numbers add up; a new test row
  // starts again at zero.
  QList<TestServer::Frame> calls() const { return f->session.server.frames(Message::Command::CallMethod); }

private Q_SLOTS:
  void init()
  {
    f = std::make_unique<EditorFixture>();
    f->session.world.add(ObjectDescription(createdHandle, "created", {ItemDescription::property("id", ValueType::String, "created_1")}));
    QVERIFY(f->start(items()));
  }

  void cleanup()
  {
    f.reset();
  }

  void methodActionFollowsAttributes()
  {
    MethodAction action(method("stop"));
    // No display name is set on "stop", so the text comes from the translation of its default key.
    QCOMPARE(action.text(), "Stop");
    QVERIFY(action.isEnabled());
    QVERIFY(action.isVisible());

    f->pushAttribute("stop", AttributeName::Enabled, ValueType::Boolean, false);
    QTRY_VERIFY(!action.isEnabled());
    f->pushAttribute("stop", AttributeName::Visible, ValueType::Boolean, false);
    QTRY_VERIFY(!action.isVisible());
    f->pushAttribute("stop", AttributeName::DisplayName, ValueType::String, "test:stop_now");
    QTRY_COMPARE(action.text(), "Stop now");
    // an untranslated key from the server is shown as text, never as markup
    f->pushAttribute("stop", AttributeName::DisplayName, ValueType::String, "<i>key</i>");
    QTRY_COMPARE(action.text(), "<i>key</i>");
    // Qt shows a tooltip that looks like markup as rich text, so the name has to be escaped there,
    // while the action's own text stays as it is.
    QCOMPARE(action.toolTip(), Qt::convertFromPlainText("<i>key</i>", Qt::WhiteSpaceNormal));
    f->pushAttribute("stop", AttributeName::Enabled, ValueType::Boolean, true);
    f->pushAttribute("stop", AttributeName::Visible, ValueType::Boolean, true);
    // Waits only for the attribute pushed last. Changes arrive in order, so the action must be
    // enabled again by then.
    QTRY_VERIFY(action.isVisible());
    QVERIFY(action.isEnabled());

    MethodAction hidden(testIcon(), method("hidden"));
    // The attributes are read when the action is made; nothing has been pushed for this method.
    QVERIFY(!hidden.isVisible());
    QVERIFY(!hidden.isEnabled());
    QVERIFY(!hidden.icon().isNull());
    // Without a translation the key itself is shown, made of the class id and the item name.
    QCOMPARE(hidden.text(), "editors_test:hidden");
  }

  // The action is enabled only if the server allows it and it is not forced off. Neither side may
  // override the other, whichever changes last.
  void methodActionForceDisabled()
  {
    MethodAction action(method("stop"));
    action.setForceDisabled(true);
    QVERIFY(action.forceDisabled());
    QVERIFY(!action.isEnabled());
    f->pushAttribute("stop", AttributeName::Enabled, ValueType::Boolean, true);
    // Nothing is expected to change, so there is no state to poll for; the sync gives the pushed
    // attribute time to arrive.
    QVERIFY(f->sync());
    QVERIFY(!action.isEnabled());
    action.setForceDisabled(false);
    QVERIFY(action.isEnabled());

    f->pushAttribute("stop", AttributeName::Enabled, ValueType::Boolean, false);
    QTRY_VERIFY(!action.isEnabled());
    // Releasing the force must go back to what the server says, which is now disabled, and not
    // simply enable the action.
    action.setForceDisabled(true);
    action.setForceDisabled(false);
    QVERIFY(!action.isEnabled());
  }

  // Without a function of its own, the action sends a call only for a method with no arguments and
  // no result. With one, it runs that function and sends nothing, whatever the method's signature.
  void methodActionTriggers_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withRun");
    QTest::addColumn<bool>("sends");
    QTest::newRow("no arguments, no result") << "stop" << false << true;
    QTest::newRow("with an argument") << "rename" << false << false;
    QTest::newRow("object result") << "create" << false << false;
    QTest::newRow("own function instead of the call") << "stop" << true << false;
    QTest::newRow("own function for a method with an argument") << "rename" << true << false;
  }

  void methodActionTriggers()
  {
    QFETCH(QString, name);
    QFETCH(bool, withRun);
    QFETCH(bool, sends);

    int runs = 0;
    std::unique_ptr<MethodAction> action = withRun ? std::make_unique<MethodAction>(method(name), [&runs] { ++runs; }) : std::make_unique<MethodAction>(method(name));
    action->trigger();
    // Makes a count of zero mean that nothing was sent, not that a call is still on its way.
    QVERIFY(f->sync());
    QCOMPARE(runs, withRun ? 1 : 0);
    QCOMPARE(calls().size(), sends ? 1 : 0);
    if(sends)
    {
      // A call without a result goes out as an event, so no reply is awaited.
      QCOMPARE(calls()[0].type, Message::Type::Event);
      QCOMPARE(calls()[0].payload(), ItemEvents::callMethodPayload(EditorFixture::objectHandle, name, ValueType::Invalid));
    }
  }

  void propertyActionChecksAndWrites()
  {
    auto& power = *f->object->getProperty("power");
    PropertyAction action(power);
    QVERIFY(action.isCheckable());
    QVERIFY(action.isChecked());
    QCOMPARE(action.text(), "Power on");

    // the server's change unchecks it and is not sent back
    QSignalSpy toggled(&action, &QAction::toggled);
    QVERIFY(f->pushValue("power", false));
    QVERIFY(!action.isChecked());
    QCOMPARE(toggled.size(), 1);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 0);

    // the user's toggle is written; the checked state follows the echo
    action.trigger();
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 1);
    QCOMPARE(f->writes()[0].type, Message::Type::Request);
    QCOMPARE(f->writes()[0].payload(), ItemEvents::setPropertyPayload(EditorFixture::objectHandle, "power", ValueType::Boolean, true));
    // The mirrored property changes only with the server's echo, so this wait shows that the write
    // came back.
    QTRY_VERIFY(power.toBool());
    QVERIFY(action.isChecked());
    // The echo updates the action once more. A second write here would mean that server changes
    // are sent back to the server.
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 1);

    f->pushAttribute("power", AttributeName::Enabled, ValueType::Boolean, false);
    QTRY_VERIFY(!action.isEnabled());
    f->pushAttribute("power", AttributeName::Visible, ValueType::Boolean, false);
    QTRY_VERIFY(!action.isVisible());
    f->pushAttribute("power", AttributeName::DisplayName, ValueType::String, "test:stop_now");
    QTRY_COMPARE(action.text(), "Stop now");

    // A second action for the same property takes over the attributes pushed so far, without a new
    // push.
    PropertyAction withIcon(testIcon(), power);
    QVERIFY(!withIcon.icon().isNull());
    QVERIFY(!withIcon.isEnabled());
    QVERIFY(!withIcon.isVisible());
    QCOMPARE(withIcon.text(), "Stop now");
  }

  //! A refused toggle puts the check mark back and says why in a box that
  //! does not wait, also when the action is gone by then (its menu closed).
  void propertyActionRefusal_data()
  {
    QTest::addColumn<bool>("actionGone");
    QTest::newRow("action still there") << false;
    QTest::newRow("action gone") << true;
  }

  void propertyActionRefusal()
  {
    QFETCH(bool, actionGone);
    TestServer& server = f->session.server;
    QList<TestServer::Frame> held;
    // Keeps the request unanswered, so the test decides when the refusal comes and can delete the
    // action before that.
    server.setHandler(Message::Command::SetProperty, [&held](const TestServer::Frame& frame) { held.append(frame); });
    auto& power = *f->object->getProperty("power");
    auto action = std::make_unique<PropertyAction>(power);
    QVERIFY(action->isChecked());
    action->trigger();
    // The mark flips at once, before the server has answered. That is why a refusal has to put it
    // back.
    QVERIFY(!action->isChecked());
    QTRY_COMPARE(held.size(), 1);
    QCOMPARE(held[0].type, Message::Type::Request);
    // The request is still open here, so the error reply must be handled without the action that
    // sent it.
    if(actionGone)
      action.reset();

    // Must exist before the reply goes out, or the message box would appear with nothing to catch
    // it.
    MessageBoxCatcher catcher;
    // The test expects code 4000006 as the title "E0006" and the argument inside the text. The
    // tags must stay visible as characters, so the box has to use plain text.
    server.replyError(held[0], 4000006, {QStringLiteral("<b>no</b>")});
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("E0006"));
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("Refused: <b>no</b>"));
    QCOMPARE(catcher.boxes[0].textFormat, Qt::PlainText);
    if(action)
      QVERIFY(action->isChecked());
    // Waits until the box has closed, so that it cannot block input in the next test.
    QTRY_VERIFY(!shownModal<QWidget>());
  }

  void methodIconClicks_data()
  {
    QTest::addColumn<bool>("withRun");
    QTest::newRow("calls the method") << false;
    QTest::newRow("runs its function") << true;
  }

  void methodIconClicks()
  {
    QFETCH(bool, withRun);
    int runs = 0;
    // The row with a function uses "rename", which needs an argument.
    auto* icon = withRun ? new MethodIcon(method("rename"), testIcon(), [&runs] { ++runs; }) : new MethodIcon(method("stop"), testIcon());
    QVERIFY(f->show(icon));
    QCOMPARE(icon->pixmap().size(), QSize(32, 32));
    QCOMPARE(icon->cursor().shape(), Qt::PointingHandCursor);
    const QPoint inside = icon->rect().center();
    const int expectedCalls = withRun ? 0 : 1;

    // press, leave, release outside: nothing
    QTest::mousePress(icon, Qt::LeftButton, {}, inside);
    // Five pixels past the right edge: the press was inside, but a click counts only if the
    // release is inside too.
    QTest::mouseRelease(icon, Qt::LeftButton, {}, QPoint(icon->width() + 5, inside.y()));
    // the right button: nothing
    QTest::mouseClick(icon, Qt::RightButton, {}, inside);
    // a release without its press: nothing
    QTest::mouseRelease(icon, Qt::LeftButton, {}, inside);
    // One check covers all three attempts above, since none of them may leave a call or a run.
    QVERIFY(f->sync());
    QCOMPARE(calls().size(), 0);
    QCOMPARE(runs, 0);

    QTest::mouseClick(icon, Qt::LeftButton, {}, inside);
    QVERIFY(f->sync());
    QCOMPARE(runs, withRun ? 1 : 0);
    QCOMPARE(calls().size(), expectedCalls);
    if(!withRun)
      QCOMPARE(calls()[0].payload(), ItemEvents::callMethodPayload(EditorFixture::objectHandle, "stop", ValueType::Invalid));

    // a disabled icon takes no clicks
    const QString name = withRun ? "rename" : "stop";
    f->pushAttribute(name, AttributeName::Enabled, ValueType::Boolean, false);
    QTRY_VERIFY(!icon->isEnabled());
    QTest::mouseClick(icon, Qt::LeftButton, {}, inside);
    QVERIFY(f->sync());
    // Still the total from the earlier click: 1 when the icon calls the method, 0 when it runs its
    // function. The disabled icon has added nothing.
    QCOMPARE(calls().size(), expectedCalls);
    QCOMPARE(runs, withRun ? 1 : 0);
  }

  void methodIconFollowsAttributes()
  {
    auto* icon = new MethodIcon(method("stop"), testIcon());
    QVERIFY(f->show(icon));
    QCOMPARE(icon->toolTip(), Qt::convertFromPlainText("Stop", Qt::WhiteSpaceNormal));
    f->pushAttribute("stop", AttributeName::DisplayName, ValueType::String, "test:stop_now");
    QTRY_COMPARE(icon->toolTip(), Qt::convertFromPlainText("Stop now", Qt::WhiteSpaceNormal));
    f->pushAttribute("stop", AttributeName::DisplayName, ValueType::String, "a<b>c");
    // The tooltip is rich text, so angle brackets in a name must arrive escaped.
    QTRY_VERIFY(icon->toolTip().contains("a&lt;b&gt;c"));
    f->pushAttribute("stop", AttributeName::Visible, ValueType::Boolean, false);
    // The icon hides itself when the server makes the method invisible and comes back by itself
    // below; the test calls neither hide nor show.
    QTRY_VERIFY(icon->isHidden());
    f->pushAttribute("stop", AttributeName::Visible, ValueType::Boolean, true);
    QTRY_VERIFY(icon->isVisible());
  }

  // A plain button sends only calls without arguments. A boolean result would have nowhere to go,
  // so nothing is sent; an object result is the exception, tested in the next function.
  void methodPushButtonClicks_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("calls");
    QTest::newRow("no result: call event") << "stop" << 1;
    QTest::newRow("an argument: nothing") << "rename" << 0;
    QTest::newRow("boolean result: nothing") << "check" << 0;
  }

  void methodPushButtonClicks()
  {
    QFETCH(QString, name);
    QFETCH(int, calls);
    auto* button = new MethodPushButton(method(name));
    QVERIFY(f->show(button));
    // The button takes neither text nor icon from the method, and a later display name does not
    // change that, see methodPushButtonFollowsAttributes.
    QVERIFY(button->text().isEmpty());
    QVERIFY(button->icon().isNull());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(f->sync());
    // The column variable hides the member function of the same name, hence "this".
    QCOMPARE(this->calls().size(), calls);
    if(calls)
    {
      QCOMPARE(this->calls()[0].type, Message::Type::Event);
      QCOMPARE(this->calls()[0].payload(), ItemEvents::callMethodPayload(EditorFixture::objectHandle, name, ValueType::Invalid));
    }
  }

  void methodPushButtonObjectResultOutlivesButton()
  {
    QList<TestServer::Frame> held;
    // Holds the call back, so the button can be deleted while its request is still open.
    f->session.server.setHandler(Message::Command::CallMethod, [&](const TestServer::Frame& frame) { held.append(frame); });
    auto* button = new MethodPushButton(method("create"));
    QVERIFY(f->show(button));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(held.size(), 1);
    // An object result needs a reply, so this call is a request and not an event.
    QCOMPARE(held[0].type, Message::Type::Request);
    QCOMPARE(held[0].payload(), ItemEvents::callMethodPayload(EditorFixture::objectHandle, "create", ValueType::Object));

    // the request stays when the button goes; its reply finds no main
    // window here and is dropped
    delete button;
    // Deleting the button must not cancel the request: one is still waiting for its reply.
    QCOMPARE(f->session.connection->pendingRequestCount(), 1);
    f->session.server.reply(held[0], [&](Message& m) { f->session.world.writeObject(m, createdHandle); });
    // The reply has to be consumed even though nobody shows the object. The sync after it checks
    // that the connection still works.
    QTRY_COMPARE(f->session.connection->pendingRequestCount(), 0);
    QVERIFY(f->sync());
  }

  void methodPushButtonFollowsAttributes()
  {
    auto* button = new MethodPushButton(method("hidden"));
    QVERIFY(f->show(button));
    // Showing the button must not override the server's invisible attribute.
    QVERIFY(button->isHidden());
    QVERIFY(!button->isEnabled());
    f->pushAttribute("hidden", AttributeName::Visible, ValueType::Boolean, true);
    QTRY_VERIFY(button->isVisible());
    f->pushAttribute("hidden", AttributeName::Enabled, ValueType::Boolean, true);
    QTRY_VERIFY(button->isEnabled());
    f->pushAttribute("hidden", AttributeName::DisplayName, ValueType::String, "test:stop_now");
    // The text is expected to stay empty, so the test syncs instead of polling for a change.
    QVERIFY(f->sync());
    QVERIFY(button->text().isEmpty());
  }

  void nameLabelHelpButtonComesAndGoes()
  {
    auto* name = new InterfaceItemNameLabel(*f->object->getInterfaceItem("plain"));
    QVERIFY(f->show(name));
    // "plain" has no translation, so the label shows the key, and without a help text there is no
    // button at all, not just a hidden one.
    QCOMPARE(name->label()->text(), "editors_test:plain");
    QCOMPARE(name->label()->textFormat(), Qt::PlainText);
    QVERIFY(!name->helpButton());

    f->pushAttribute("plain", AttributeName::Help, ValueType::String, "test:help_text");
    QTRY_VERIFY(name->helpButton());
    QCOMPARE(name->helpButton()->toolTip(), "Helpful words");
    QCOMPARE(name->helpButton()->iconSize(), QSize(12, 12));
    QVERIFY(name->helpButton()->autoRaise());
    // The casts here and in nameLabelOfHiddenItem rely on the label using a horizontal box layout:
    // text first, help button second and aligned to the top.
    auto* layout = static_cast<QHBoxLayout*>(name->layout());
    QCOMPARE(layout->indexOf(name->label()), 0);
    QCOMPARE(layout->indexOf(name->helpButton()), 1);
    QCOMPARE(layout->itemAt(1)->alignment(), Qt::AlignTop);

    f->pushAttribute("plain", AttributeName::Help, ValueType::String, "test:other_help");
    // The button is still there and only its tooltip changes when one help text replaces another.
    QTRY_COMPARE(name->helpButton()->toolTip(), "Other words");
    // a key without translation is no help text
    f->pushAttribute("plain", AttributeName::Help, ValueType::String, "test:untranslated");
    QTRY_VERIFY(!name->helpButton());

    f->pushAttribute("plain", AttributeName::DisplayName, ValueType::String, "test:stop_now");
    QTRY_COMPARE(name->label()->text(), "Stop now");
  }

  void nameLabelOfHiddenItem()
  {
    auto* name = new InterfaceItemNameLabel(*f->object->getInterfaceItem("secret"));
    QVERIFY(f->show(name));
    // Only the label and the help button follow the visible attribute. The widget around them
    // stays visible.
    QVERIFY(name->isVisible());
    QVERIFY(name->label()->isHidden());
    // "secret" has a help text from the start, but the button is not made while the item is
    // hidden.
    QVERIFY(!name->helpButton());

    // renamed while hidden: the text changes, no button appears
    f->pushAttribute("secret", AttributeName::DisplayName, ValueType::String, "test:stop_now");
    QTRY_COMPARE(name->label()->text(), "Stop now");
    QVERIFY(!name->helpButton());

    f->pushAttribute("secret", AttributeName::Visible, ValueType::Boolean, true);
    QTRY_VERIFY(name->label()->isVisible());
    // The button is made together with showing the label, so it can be checked for at once;
    // becoming visible takes another turn of the event loop.
    QVERIFY(name->helpButton());
    // a widget added to a shown layout is shown from the event loop
    QTRY_VERIFY(name->helpButton()->isVisible());
    QCOMPARE(static_cast<QHBoxLayout*>(name->layout())->indexOf(name->helpButton()), 1);

    f->pushAttribute("secret", AttributeName::Visible, ValueType::Boolean, false);
    QTRY_VERIFY(name->label()->isHidden());
    // Once made, the button is kept and only hidden. Its tooltip must still follow a new help text
    // meanwhile, so that it is right when the item is shown again.
    QVERIFY(name->helpButton()->isHidden());
    f->pushAttribute("secret", AttributeName::Help, ValueType::String, "test:other_help");
    QTRY_COMPARE(name->helpButton()->toolTip(), "Other words");
    QVERIFY(name->helpButton()->isHidden());
    f->pushAttribute("secret", AttributeName::Visible, ValueType::Boolean, true);
    QTRY_VERIFY(name->helpButton()->isVisible());
  }

  // "count" has no help attribute, so the words come from a default key that the translations
  // know.
  void nameLabelHelpFromDefaultKey()
  {
    InterfaceItemNameLabel name(*f->object->getInterfaceItem("count"));
    QCOMPARE(name.label()->text(), "Count");
    QVERIFY(name.helpButton());
    QCOMPARE(name.helpButton()->toolTip(), "How many there are");
  }
};

// Without translation tables no item has a help text.
class NameLabelWithoutLocaleTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void noHelpButtons()
  {
    EditorFixture f;
    // The empty second argument starts the fixture without translations. The help key given here
    // then cannot be translated and must not produce a button.
    QVERIFY(f.start({ItemDescription::property("count", ValueType::Integer, 1).attribute(AttributeName::Help, ValueType::String, "test:help_text")}, {}));
    InterfaceItemNameLabel name(*f.object->getInterfaceItem("count"));
    QCOMPARE(name.label()->text(), "editors_test:count");
    QVERIFY(!name.helpButton());
  }
};

namespace
{
// Looks only at slots the class declares itself. Starting at methodOffset leaves out inherited
// ones such as deleteLater, which both test classes share.
bool hasTestFunction(const QObject& test, const QByteArray& name)
{
  const QMetaObject* meta = test.metaObject();
  for(int i = meta->methodOffset(); i < meta->methodCount(); ++i)
    if(meta->method(i).methodType() == QMetaMethod::Slot && meta->method(i).name() == name)
      return true;
  return false;
}

//! Runs test with the command line less the functions only other has; left
//! out when functions are named and none is its own, so that any one
//! function of the program can run alone.
int exec(QObject& test, const QObject& other, int argc, char** argv)
{
  // Qt Test takes the first argument as the program name, so it is always kept. The entries point
  // into argv and are not copied.
  std::vector<char*> args{argv[0]};
  bool named = false;
  bool own = false;
  for(int i = 1; i < argc; ++i)
  {
    const QByteArray arg(argv[i]);
    // For "methodIconClicks:runs its function" only "methodIconClicks" is compared, but the whole
    // argument is passed on so that the row still counts.
    const QByteArray name = arg.split(':').first(); // "function:row"
    const bool mine = hasTestFunction(test, name);
    named = named || mine || hasTestFunction(other, name);
    own = own || mine;
    // Drops just the functions that belong to the other class. What neither class knows, such as
    // an option, goes to both runs.
    if(mine || !hasTestFunction(other, name))
      args.push_back(argv[i]);
  }
  // Without this, a run whose functions were all dropped would be left with no names, and Qt Test
  // would then run every function. Naming only "noHelpButtons" makes the ItemWidgetsTest run end
  // here with 0, which counts as success.
  if(named && !own)
    return 0;
  // Ends the array with a null pointer as argv does; the count passed on leaves it out.
  args.push_back(nullptr);
  return QTest::qExec(&test, static_cast<int>(args.size()) - 1, args.data());
}
}

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  ItemWidgetsTest itemWidgets;
  NameLabelWithoutLocaleTest withoutLocale;
  // The single | is needed: with || a failure in one run would skip the other. The result is 0
  // only if both runs give 0.
  return exec(itemWidgets, withoutLocale, argc, argv) | exec(withoutLocale, itemWidgets, argc, argv);
}
#include "tst_itemwidgets.moc"
