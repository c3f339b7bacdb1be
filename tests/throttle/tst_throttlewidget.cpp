/*
 * Tests ThrottleWidget and its sub-window against a scripted server, comparing what the user does
 * with the exact calls and property writes that arrive there. Input goes in as mouse, key and
 * wheel events; a Log then turns the server's record into short strings, and changes pushed from
 * the server check the way back into labels, buttons, slider and speedometer. ThrottleFixture
 * holds the server, session, train and widget, and each test body builds its own. World objects,
 * held replies and replaced handlers have to be in place before the widget is created, because the
 * widget starts its requests from then on.
 */
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWheelEvent>
#include <cmath>

#include "itemevents.hpp"
#include "shell/throttlesubwindow.hpp"
#include "throttle/throttlefunctionbutton.hpp"
#include "throttle/throttlestyle.hpp"
#include "throttlefixture.hpp"

namespace
{
using I = ItemDescription;

QString typeName(ValueType type)
{
  // The names are the vocabulary of the expected strings in the tests below. A type without a
  // case, such as that of a call with no result, becomes "none", as in "release event none:
  // Boolean true".
  switch(type)
  {
    case ValueType::Boolean:
      return QStringLiteral("Boolean");
    case ValueType::Enum:
      return QStringLiteral("Enum");
    case ValueType::Integer:
      return QStringLiteral("Integer");
    case ValueType::Float:
      return QStringLiteral("Float");
    case ValueType::String:
      return QStringLiteral("String");
    case ValueType::Object:
      return QStringLiteral("Object");
    default:
      return QStringLiteral("none");
  }
}

//! "name request|event result: type value, ..." as the server decoded it.
QString describe(const RequestServer::Call& call)
{
  // Booleans are spelled out and other values use their string form, so an acquire of train 5
  // without stealing reads "acquire request Boolean: Object 5, Boolean false".
  QStringList arguments;
  for(const auto& [type, value] : call.arguments)
    arguments.append(typeName(type) + QLatin1Char(' ') + (type == ValueType::Boolean ? QString(value.toBool() ? "true" : "false") : value.toString()));
  QString text = call.name + (call.isRequest() ? QStringLiteral(" request ") : QStringLiteral(" event ")) + typeName(call.resultType);
  if(!arguments.isEmpty())
    text += QStringLiteral(": ") + arguments.join(QStringLiteral(", "));
  // A call that was not decoded completely gets a suffix, so it cannot match an expected string by
  // accident.
  return call.complete ? text : text + QStringLiteral(" (malformed)");
}

//! "write <handle> <name> <value>" of a SetProperty frame with a bool.
QString describeWrite(const TestServer::Frame& frame)
{
  // The fields are read in the order they have in the frame, one statement each. Reading them
  // inside the arg() calls would leave the order to the compiler, and each read moves the position
  // for the next.
  auto message = frame.message();
  const auto handle = message->read<uint32_t>();
  const QString name = QString::fromLatin1(message->read<QByteArray>());
  const auto type = message->read<ValueType>();
  const bool value = message->read<uint8_t>() != 0;
  // The handle fills %1 first, then the three-argument arg() fills the remaining places in one
  // pass. A result is "write 5 emergency_stop Boolean true".
  return QStringLiteral("write %1 %2 %3 %4").arg(handle).arg(name, typeName(type), value ? "true" : "false");
}

// the train's vehicles, decoders and functions
constexpr uint32_t vehicleList = 40;
// Object ids are derived from these handles: vehicle 41 is "v41", decoder 50 is "dec50" and
// function 100 is "f100".
constexpr uint32_t vehicleA = 41;
constexpr uint32_t vehicleB = 42;
constexpr uint32_t decoderA = 50;
constexpr uint32_t decoderB = 51;
constexpr uint32_t functionsA = 60;
constexpr uint32_t functionsB = 61;
constexpr uint32_t hold = 103;
// Both vehicles have an F0, under different handles, so the handle in a write tells which vehicle
// a key or button reached.
constexpr uint32_t firstF0 = 100;
constexpr uint32_t secondF0 = 110;

// One row of a decoder's function list. The handle identifies the object in writes, while the
// number is the F number that keys and button texts use; the two are independent, so handle 101
// carries F2.
struct Function
{
  uint32_t handle;
  int number;
  int function; // generic 0, light 1, sound 2, mute 3
  int type;     // on_off 0, momentary 1, hold 2
  bool value;
};

// The id built here must agree with the ids that addVehicle() puts into the "items" list, since
// the list refers to its functions by id.
ObjectDescription functionObject(const Function& f)
{
  return ObjectDescription(f.handle, QStringLiteral("decoder_function"),
    {
      I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("f%1").arg(f.handle)),
      I::property(QStringLiteral("number"), ValueType::Integer, f.number),
      I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Function %1").arg(f.number)),
      I::enumProperty(QStringLiteral("type"), QStringLiteral("decoder_function_type"), f.type),
      I::enumProperty(QStringLiteral("function"), QStringLiteral("decoder_function_function"), f.function),
      I::property(QStringLiteral("value"), ValueType::Boolean, f.value),
    });
}

// Adds one locomotive as a chain of objects linked by id: the vehicle names its decoder, the
// decoder names its functions object, and that lists the single functions. For decoder 50 the
// links are "dec50", then "dec50.functions", then ids such as "f100". A broken link would leave
// the vehicle without buttons.
void addVehicle(ThrottleFixture& f, uint32_t vehicle, const QString& name, uint32_t decoder, uint32_t functions, const QList<Function>& list)
{
  const QString decoderId = QStringLiteral("dec%1").arg(decoder);
  f.session.world.add(ObjectDescription(vehicle, QStringLiteral("vehicle.rail.locomotive"),
    {
      I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("v%1").arg(vehicle)),
      I::property(QStringLiteral("name"), ValueType::String, name),
      I::objectProperty(QStringLiteral("decoder"), decoderId),
    }));
  f.session.world.add(ObjectDescription(decoder, QStringLiteral("decoder"),
    {
      I::property(QStringLiteral("id"), ValueType::String, decoderId),
      I::objectProperty(QStringLiteral("functions"), decoderId + QStringLiteral(".functions")),
    }));
  QStringList ids;
  // The ids are collected in the order of the list given, which is the order the buttons are
  // expected to follow.
  for(const auto& function : list)
  {
    f.session.world.add(functionObject(function));
    ids.append(QStringLiteral("f%1").arg(function.handle));
  }
  f.session.world.add(ObjectDescription(functions, QStringLiteral("decoder_functions"),
    {
      I::property(QStringLiteral("id"), ValueType::String, decoderId + QStringLiteral(".functions")),
      I::objectVectorProperty(QStringLiteral("items"), ids),
    }));
}

//! Two locomotives, both with an F0; the first one's functions cover the keys.
void addVehicles(ThrottleFixture& f)
{
  // The id must be the one trainWithVehicles() puts into the train's "vehicles" property, and the
  // length must match the number of handles registered for this list.
  f.session.world.add(ObjectDescription(vehicleList, QStringLiteral("list.train_vehicle"),
    {
      I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("train_1.vehicles")),
      I::property(QStringLiteral("length"), ValueType::Integer, 2),
    }));
  // The order here is the vehicle order: Loco A comes first, so its functions win when both
  // vehicles have the same number.
  f.requests.lists[vehicleList] = {vehicleA, vehicleB};
  // Seven functions, chosen so that every case has its own target: F0 light, F2 sound, F3 mute and
  // already on, F4 hold, F5 momentary, and F15 and F25 for the keys with Ctrl and Alt. There is no
  // F1.
  addVehicle(f, vehicleA, QStringLiteral("Loco A"), decoderA, functionsA,
    {{firstF0, 0, 1, 0, false}, {101, 2, 2, 0, false}, {102, 3, 3, 0, true}, {hold, 4, 0, 2, false},
      {104, 5, 0, 1, false}, {105, 15, 0, 0, false}, {106, 25, 0, 0, false}});
  // F0 repeats a number of Loco A, and F1 exists only here. With both vehicles the window has 7 +
  // 2 = 9 function buttons.
  addVehicle(f, vehicleB, QStringLiteral("Loco B"), decoderB, functionsB, {{secondF0, 0, 1, 0, false}, {111, 1, 0, 0, false}});
}

QList<ItemDescription> trainWithVehicles()
{
  // Without this property the train has no vehicles to follow, so tests that need function buttons
  // start the fixture with this list instead of the plain train items.
  auto items = ThrottleFixture::trainItems();
  items.append(I::objectProperty(QStringLiteral("vehicles"), QStringLiteral("train_1.vehicles")));
  return items;
}

int functionButtonCount(const ThrottleWidget& widget)
{
  // Cast to int because QCOMPARE wants the same type on both sides and the tests compare with
  // plain int values.
  return static_cast<int>(widget.findChildren<ThrottleFunctionButton*>().size());
}
}

// Most cases come in pairs, a _data method with the rows and a test that runs once for each row.
// No state passes from one row to the next, since the fixture is local to the test body.
class TestThrottleWidget : public QObject
{
  Q_OBJECT

private:
  //! Calls and writes that reached the server since the mark.
  struct Log
  {
    // Must stay the first member: the two marks below are initialised from it, in order of
    // declaration. A Log therefore starts at the moment it is created, and whatever the setup sent
    // before is not reported.
    ThrottleFixture& f;
    qsizetype calls = f.requests.calls().size();
    qsizetype writes = f.session.server.frames(Message::Command::SetProperty).size();

    QStringList since()
    {
      // Synchronises before reading the server's record, so that input given just before is
      // included in the result.
      f.sync();
      QStringList result;
      const auto all = f.requests.calls();
      for(qsizetype i = calls; i < all.size(); ++i)
        result.append(describe(all[i]));
      // Writes are listed after all calls, whatever order they arrived in. A test that cares about
      // the order between a call and a write has to ask twice.
      const auto frames = f.session.server.frames(Message::Command::SetProperty);
      for(qsizetype i = writes; i < frames.size(); ++i)
        result.append(describeWrite(frames[i]));
      // The marks move on, so the next since() reports only what is new. Tests use this to
      // separate a press from its release.
      calls = all.size();
      writes = frames.size();
      return result;
    }
  };

private Q_SLOTS:
  void acquireStealAndRelease_data()
  {
    QTest::addColumn<bool>("heldElsewhere");
    QTest::addColumn<bool>("acquiredFirst");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("sent");

    // In "acquire" the last Boolean asks to steal and is true only when another throttle holds the
    // train. In "release" the Boolean asks to stop the train, and Shift turns it to false.
    QTest::newRow("nobody holds the train") << false << false << 0 << "Not controlled" << "Acquire" << "acquire request Boolean: Object 5, Boolean false";
    QTest::newRow("another throttle holds it") << true << false << 0 << "Controlled by <b>Other</b>" << "Steal" << "acquire request Boolean: Object 5, Boolean true";
    QTest::newRow("release stops the train") << false << true << 0 << "In control" << "Release" << "release event none: Boolean true";
    QTest::newRow("shift release lets it run") << false << true << int(Qt::ShiftModifier) << "In control" << "Release" << "release event none: Boolean false";
  }

  void acquireStealAndRelease()
  {
    QFETCH(bool, heldElsewhere);
    QFETCH(bool, acquiredFirst);
    QFETCH(int, modifiers);
    QFETCH(QString, status);
    QFETCH(QString, action);
    QFETCH(QString, sent);

    ThrottleFixture f;
    QVERIFY(f.start());
    QVERIFY(f.createWidget());
    // before the throttle answers nothing can be held; after it the action waits for a click
    QVERIFY(f.button("action")->isEnabled());
    if(heldElsewhere)
    {
      // The name is pushed before has_throttle, so it is already there when the train becomes
      // held. It contains markup on purpose: the status must show the tags as text.
      QVERIFY(f.push(QStringLiteral("throttle_name"), QStringLiteral("<b>Other</b>")));
      QVERIFY(f.push(QStringLiteral("has_throttle"), true));
    }
    if(acquiredFirst)
    {
      // The button is one toggle: this click acquires, and the logged click further down releases.
      QTest::mouseClick(f.button("action"), Qt::LeftButton);
      QTRY_VERIFY(f.widget->throttleAcquired());
    }
    QCOMPARE(f.label("status")->text(), status);
    QCOMPARE(f.label("status")->textFormat(), Qt::PlainText);
    QCOMPARE(f.button("action")->text(), action);
    QCOMPARE(f.button("action")->color(), acquiredFirst ? ThrottleStyle::buttonActiveColor : ThrottleStyle::buttonColor);

    // Created after the setup, so the acquire of the rows that start in control is not part of the
    // log.
    Log log{f};
    QTest::mouseClick(f.button("action"), Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
    // Comparing with a list of one string also checks that the click sends nothing besides it.
    QCOMPARE(log.since(), QStringList{sent});
    if(acquiredFirst)
    {
      QTRY_VERIFY(!f.widget->throttleAcquired());
      QTRY_COMPARE(f.label("status")->text(), QStringLiteral("Not controlled"));
    }
  }

  void actionWaitsForTheThrottle()
  {
    ThrottleFixture f;
    QVERIFY(f.start());
    // Held before the widget exists, because the widget asks for its throttle as soon as it is
    // constructed.
    f.requests.hold(Message::Command::CreateObject);
    f.widget = std::make_unique<ThrottleWidget>(f.train);
    QTRY_COMPARE(f.requests.heldCount(Message::Command::CreateObject), 1);
    QVERIFY(!f.button("action")->isEnabled());
    QCOMPARE(f.button("action")->text(), QStringLiteral("Acquire"));
    // the only command without a throttle: the train's own emergency stop
    Log log{f};
    QTest::keyClick(f.widget.get(), Qt::Key_Space);
    // Up needs a throttle and must leave no trace, so the single write expected next belongs to
    // Space.
    QTest::keyClick(f.widget.get(), Qt::Key_Up);
    QCOMPARE(log.since(), QStringList{QStringLiteral("write 5 emergency_stop Boolean true")});
    f.requests.releaseHeld(Message::Command::CreateObject);
    QTRY_VERIFY(f.button("action")->isEnabled());
  }

  void failedThrottleLeavesActionDisabled()
  {
    ThrottleFixture f;
    QVERIFY(f.start());
    // The handler answers each request for a throttle with an error, so the widget stays without
    // one for its whole life.
    f.session.server.setHandler(Message::Command::CreateObject, [&](const TestServer::Frame& frame) { f.session.server.replyError(frame, 4000008); });
    f.widget = std::make_unique<ThrottleWidget>(f.train);
    // The count shows only that the request has reached the server. The sync after it comes before
    // the checks, so that they do not run ahead of the error reply.
    QTRY_COMPARE(f.session.count(Message::Command::CreateObject), 1);
    QVERIFY(f.sync());
    QVERIFY(!f.widget->throttle());
    QVERIFY(!f.button("action")->isEnabled());
  }

  void controlsFollowTheTrain_data()
  {
    QTest::addColumn<bool>("acquired");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("eStop");
    // enabled: reverse, stop, forward, slider, e-stop; then the lit direction
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("lit");

    // Without control just the emergency stop is usable, but the direction is still shown.
    QTest::newRow("not acquired") << false << 0 << true << false << "----E" << ">";
    QTest::newRow("standing forward") << true << 0 << true << false << "<->SE" << ">";
    // A running train cannot be reversed: the button against the direction of travel is disabled,
    // and stop becomes available.
    QTest::newRow("running forward") << true << 0 << false << false << "-0>SE" << ">";
    QTest::newRow("running in reverse") << true << 1 << false << false << "<0-SE" << "<";
    // Stop stays enabled although the train already stands, while the emergency stop button is
    // disabled because it has taken effect.
    QTest::newRow("standing in emergency stop") << true << 1 << true << true << "<0>S-" << "<";
    // Direction 255 is neither forward (0) nor reverse (1), so neither button is lit. While
    // running both are disabled; once standing, both can be chosen.
    QTest::newRow("unknown direction, running") << true << 255 << false << false << "-0-SE" << "";
    QTest::newRow("unknown direction, standing") << true << 255 << true << false << "<->SE" << "";
  }

  void controlsFollowTheTrain()
  {
    QFETCH(bool, acquired);
    QFETCH(int, direction);
    QFETCH(bool, stopped);
    QFETCH(bool, eStop);
    QFETCH(QString, enabled);
    QFETCH(QString, lit);

    ThrottleFixture f;
    QVERIFY(f.start());
    if(acquired)
      QVERIFY(f.acquire());
    else
      QVERIFY(f.createWidget());
    QVERIFY(f.push(QStringLiteral("direction"), direction));
    QVERIFY(f.push(QStringLiteral("is_stopped"), stopped));
    QVERIFY(f.push(QStringLiteral("emergency_stop"), eStop));

    // Each control gives its own sign when enabled and a dash when not, always in the same place.
    // A train running forward gives "-0>SE": only reverse is disabled.
    const auto mark = [](QWidget* w, QChar c) { return w->isEnabled() ? c : QChar('-'); };
    const QString state = QString(mark(f.button("reverse"), '<')) + mark(f.button("stop"), '0') + mark(f.button("forward"), '>')
      + mark(f.slider(), 'S') + mark(f.button("emergency_stop"), 'E');
    QCOMPARE(state, enabled);
    // Collects the lit direction buttons. Both signs would appear if both were lit, so the
    // comparison also rules that out.
    QString colours;
    if(f.button("reverse")->color() == ThrottleStyle::buttonActiveColor)
      colours += '<';
    if(f.button("forward")->color() == ThrottleStyle::buttonActiveColor)
      colours += '>';
    QCOMPARE(colours, lit);
    QCOMPARE(f.speedometer()->eStop(), eStop);
  }

  void sliderSendsSpeedAndFollowsTheEcho()
  {
    ThrottleFixture f;
    QVERIFY(f.start());
    QVERIFY(f.acquire());
    f.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.widget.get()));
    SliderWidget* slider = f.slider();
    QCOMPARE(slider->maximum(), 160.f);
    QCOMPARE(f.speedometer()->speedMax(), 160.0);
    QCOMPARE(f.speedometer()->unit(), QStringLiteral("km/h"));

    // the middle of the track: half the maximum, in the unit of "speed"
    Log log{f};
    // The track leaves 12 pixels free at the top and the bottom, so y = 12 means the maximum and y
    // = height - 12 means zero.
    const QPoint middle(slider->width() / 2, 12 + (slider->height() - 24) / 2);
    // Computed from the pixel instead of written as 80, because the middle is an integer division.
    // A height of 300 gives 160 * (1 - 138 / 276) = 80, but 301 gives 160 * (1 - 138 / 277), about
    // 80.3.
    const double expected = 160.0 * (1.0 - double(middle.y() - 12) / (slider->height() - 24));
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, middle);
    // The top end gives the full 160, and Ctrl turns the last argument of set_speed to true.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::ControlModifier, QPoint(middle.x(), 12));
    QCOMPARE(log.since(), (QStringList{
      QStringLiteral("set_speed request Boolean: Float %1, Enum 1, Boolean false").arg(float(expected)),
      QStringLiteral("set_speed request Boolean: Float 160, Enum 1, Boolean true"),
    }));

    // the server's target moves slider and speedometer and sends nothing;
    // another unit for the target shows, the command keeps the speed's
    f.session.world.object(ThrottleFixture::trainHandle)->item(QStringLiteral("throttle_speed"))->unitValue = 2;
    QVERIFY(f.push(QStringLiteral("throttle_speed"), 40.0));
    QCOMPARE(slider->value(), 40.f);
    QCOMPARE(f.speedometer()->speedTarget(), 40.0);
    QCOMPARE(f.speedometer()->unit(), QStringLiteral("mph"));
    QVERIFY(f.push(QStringLiteral("speed"), 12.5));
    QCOMPARE(f.speedometer()->speed(), 12.5);
    QCOMPARE(log.since(), QStringList());
    // The bottom end gives zero. The unit in the command is still Enum 1, although the target now
    // shows in mph.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(middle.x(), slider->height() - 12));
    QCOMPARE(log.since(), QStringList{QStringLiteral("set_speed request Boolean: Float 0, Enum 1, Boolean false")});

    // a new maximum rescales both and moves the slider down
    QVERIFY(f.push(QStringLiteral("throttle_speed"), 40.0));
    ItemEvents::pushAttribute(f.session.server, ThrottleFixture::trainHandle, QStringLiteral("speed"), AttributeName::Max, ValueType::Float, 20.0);
    QTRY_COMPARE(f.speedometer()->speedMax(), 20.0);
    QCOMPARE(slider->maximum(), 20.f);
    QCOMPARE(slider->value(), 20.f);
  }

  void stopButtonDuringEmergencyStop()
  {
    ThrottleFixture f;
    QVERIFY(f.start());
    QVERIFY(f.acquire());
    // A standing train has nothing to stop, so the button starts out disabled. The emergency stop
    // enables it without any change to is_stopped.
    QVERIFY(!f.button("stop")->isEnabled());
    QVERIFY(f.push(QStringLiteral("emergency_stop"), true));
    QVERIFY(f.button("stop")->isEnabled());
    QVERIFY(!f.button("emergency_stop")->isEnabled());
    Log log{f};
    // Stop is sent as set_speed with 0 and no method of its own; Ctrl sets the last argument, as
    // it does on the slider.
    QTest::mouseClick(f.button("stop"), Qt::LeftButton);
    QTest::mouseClick(f.button("stop"), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(log.since(), (QStringList{
      QStringLiteral("set_speed request Boolean: Float 0, Enum 1, Boolean false"),
      QStringLiteral("set_speed request Boolean: Float 0, Enum 1, Boolean true"),
    }));
  }

  void emergencyStop_data()
  {
    QTest::addColumn<bool>("acquired");
    QTest::addColumn<bool>("trainHasEStop");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("echoed");

    // this server stops a train only when its property is written
    QTest::newRow("held: the throttle's method") << true << true << QStringList{"emergency_stop request Boolean"} << false;
    // Without control there is no throttle method to use, so the train's property is written
    // directly. The server echoes that write, which is why only this row ends with the button
    // disabled.
    QTest::newRow("not held: the train's property") << false << true << QStringList{"write 5 emergency_stop Boolean true"} << true;
    QTest::newRow("not held, train without it") << false << false << QStringList() << false;
  }

  void emergencyStop()
  {
    QFETCH(bool, acquired);
    QFETCH(bool, trainHasEStop);
    QFETCH(QStringList, sent);
    QFETCH(bool, echoed);

    auto items = ThrottleFixture::trainItems();
    // Removing the item leaves a train that does not offer the property at all, which is different
    // from one where it is false.
    if(!trainHasEStop)
      items.removeIf([](const ItemDescription& item) { return item.name == QLatin1String("emergency_stop"); });
    ThrottleFixture f;
    QVERIFY(f.start(items));
    if(acquired)
      QVERIFY(f.acquire());
    else
      QVERIFY(f.createWidget());
    QVERIFY(f.button("emergency_stop")->isEnabled());
    Log log{f};
    QTest::mouseClick(f.button("emergency_stop"), Qt::LeftButton);
    QTest::keyClick(f.widget.get(), Qt::Key_Space);
    // The click and the Space key take the same path, so the expected list appears twice.
    QCOMPARE(log.since(), sent + sent);
    // the button follows the train's echo, not the click
    QTRY_COMPARE(f.button("emergency_stop")->isEnabled(), !echoed);
    QCOMPARE(f.speedometer()->eStop(), echoed);
  }

  void driveKeys_data()
  {
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("sent");

    const auto none = int(Qt::NoModifier);
    const auto ctrl = int(Qt::ControlModifier);
    // Return and Enter turn the direction round, 0 to 1 and 1 to 0. Left and Right name a
    // direction outright: Left sends 1, Right sends 0.
    QTest::newRow("Return while forward") << 0 << int(Qt::Key_Return) << none << QStringList{"set_direction request Boolean: Enum 1"};
    QTest::newRow("Enter while in reverse") << 1 << int(Qt::Key_Enter) << none << QStringList{"set_direction request Boolean: Enum 0"};
    // An unknown direction has no opposite, so 255 is sent back as it is.
    QTest::newRow("Return, direction unknown") << 255 << int(Qt::Key_Return) << none << QStringList{"set_direction request Boolean: Enum 255"};
    QTest::newRow("Left") << 0 << int(Qt::Key_Left) << none << QStringList{"set_direction request Boolean: Enum 1"};
    QTest::newRow("Right") << 1 << int(Qt::Key_Right) << none << QStringList{"set_direction request Boolean: Enum 0"};
    // The argument of faster and slower is true with Ctrl and false without it.
    QTest::newRow("Up") << 0 << int(Qt::Key_Up) << none << QStringList{"faster request Boolean: Boolean false"};
    QTest::newRow("Ctrl+Up") << 0 << int(Qt::Key_Up) << ctrl << QStringList{"faster request Boolean: Boolean true"};
    QTest::newRow("Down") << 0 << int(Qt::Key_Down) << none << QStringList{"slower request Boolean: Boolean false"};
    QTest::newRow("Ctrl+Down") << 0 << int(Qt::Key_Down) << ctrl << QStringList{"slower request Boolean: Boolean true"};
    QTest::newRow("Space") << 0 << int(Qt::Key_Space) << none << QStringList{"emergency_stop request Boolean"};
    QTest::newRow("a key of nothing") << 0 << int(Qt::Key_X) << none << QStringList();
  }

  void driveKeys()
  {
    QFETCH(int, direction);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, sent);

    ThrottleFixture f;
    QVERIFY(f.start());
    QVERIFY(f.acquire());
    QVERIFY(f.push(QStringLiteral("direction"), direction));
    Log log{f};
    // pressing alone drives nothing: the commands go with the release
    QTest::keyPress(f.widget.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // This since() moves the marks, so the comparison after the release sees only what the release
    // sent.
    QCOMPARE(log.since(), QStringList());
    QTest::keyRelease(f.widget.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(log.since(), sent);
  }

  void driveKeysNeedTheTrain()
  {
    ThrottleFixture f;
    QVERIFY(f.start());
    QVERIFY(f.createWidget());
    // The widget has a throttle here but has not acquired the train, which is what has to keep the
    // keys and the wheel silent.
    Log log{f};
    for(auto key : {Qt::Key_Return, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
      QTest::keyClick(f.widget.get(), key);
    // One notch upwards. On a throttle in control the same turn would send "faster".
    QWheelEvent wheel(QPointF(5, 5), f.widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.widget.get(), &wheel);
    QCOMPARE(log.since(), QStringList());
  }

  void functionKeys_data()
  {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("sent");

    const auto none = int(Qt::NoModifier);
    const auto write = [](uint32_t handle, bool value) { return QStringLiteral("write %1 value Boolean %2").arg(handle).arg(value ? "true" : "false"); };
    // A digit gives F0 to F9, Ctrl adds 10 and Alt adds 20, so 5 reaches F5, F15 or F25. Vehicles
    // are searched in list order, and the first one with that number takes the key.
    QTest::newRow("0: the first vehicle's F0") << int(Qt::Key_0) << none << QStringList{write(firstF0, true)};
    QTest::newRow("keypad 5: F5 (momentary toggles)") << int(Qt::Key_5) << int(Qt::KeypadModifier) << QStringList{write(104, true)};
    QTest::newRow("Shift+5: still F5") << int(Qt::Key_5) << int(Qt::ShiftModifier) << QStringList{write(104, true)};
    QTest::newRow("Ctrl+5: F15") << int(Qt::Key_5) << int(Qt::ControlModifier) << QStringList{write(105, true)};
    QTest::newRow("Alt+5: F25") << int(Qt::Key_5) << int(Qt::AltModifier) << QStringList{write(106, true)};
    // The two modifiers are not added up: nothing is sent, not even F5.
    QTest::newRow("Ctrl+Alt+5: nothing") << int(Qt::Key_5) << int(Qt::ControlModifier | Qt::AltModifier) << QStringList();
    QTest::newRow("1: only the second vehicle has it") << int(Qt::Key_1) << none << QStringList{write(111, true)};
    QTest::newRow("9: nobody has it") << int(Qt::Key_9) << none << QStringList();
    QTest::newRow("L: light") << int(Qt::Key_L) << none << QStringList{write(firstF0, true)};
    QTest::newRow("S: sound") << int(Qt::Key_S) << int(Qt::ControlModifier) << QStringList{write(101, true)};
    // A toggle writes the opposite of the current value, and F3 starts switched on, so false goes
    // out.
    QTest::newRow("M: mute, which is on") << int(Qt::Key_M) << none << QStringList{write(102, false)};
    // A hold function follows the key: true on the press and false on the release.
    QTest::newRow("4: hold") << int(Qt::Key_4) << none << QStringList{write(hold, true), write(hold, false)};
  }

  void functionKeys()
  {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, sent);

    ThrottleFixture f;
    addVehicles(f);
    QVERIFY(f.start(trainWithVehicles()));
    // functions switch without holding the train
    QVERIFY(f.createWidget());
    QTRY_COMPARE(functionButtonCount(*f.widget), 9);
    Log log{f};
    // Press and release are logged apart and joined below. Each log reads the server again, so the
    // two writes of a hold function keep their order.
    QTest::keyPress(f.widget.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const QStringList pressed = log.since();
    QTest::keyRelease(f.widget.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // only a hold function writes on the press
    QCOMPARE(pressed + log.since(), sent);
  }

  void functionButtonsHoldAndToggle()
  {
    ThrottleFixture f;
    addVehicles(f);
    QVERIFY(f.start(trainWithVehicles()));
    // writes are taken, not echoed
    f.session.server.setHandler(Message::Command::SetProperty, [](const TestServer::Frame&) {});
    QVERIFY(f.createWidget());
    QTRY_COMPARE(functionButtonCount(*f.widget), 9);
    const auto buttons = f.widget->findChildren<ThrottleFunctionButton*>();
    // Finds a button by the handle of its function, since the number would be ambiguous: F0 exists
    // in both vehicles.
    const auto byHandle = [&](uint32_t handle)
    {
      for(auto* button : buttons)
        if(button->functionObject()->handle() == handle)
          return button;
      // The cast gives both return statements the same type, which the deduced return type of a
      // lambda requires.
      return static_cast<ThrottleFunctionButton*>(nullptr);
    };

    Log log{f};
    // The hold button writes on the press and again on the release, so this pair gives two writes.
    QTest::mousePress(byHandle(hold), Qt::LeftButton);
    QTest::mouseRelease(byHandle(hold), Qt::LeftButton);
    // toggled once per release, however far from the press
    QTest::mousePress(byHandle(firstF0), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // Released 18 pixels away from the press in both directions, and still exactly one write is
    // expected.
    QTest::mouseRelease(byHandle(firstF0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(log.since(), (QStringList{
      QStringLiteral("write 103 value Boolean true"),
      QStringLiteral("write 103 value Boolean false"),
      QStringLiteral("write 100 value Boolean true"),
    }));
    // the colour waits for the server's echo
    QCOMPARE(byHandle(firstF0)->color(), ThrottleStyle::buttonColor);
    // The server reports the new value only now, and this is what lights the button. F3 below is
    // lit from the start because its value began as true.
    QVERIFY(f.session.server.pushChange(firstF0, QStringLiteral("value"), true));
    QTRY_COMPARE(byHandle(firstF0)->color(), ThrottleStyle::buttonActiveColor);
    QCOMPARE(byHandle(102)->color(), ThrottleStyle::buttonActiveColor);
  }

  void gridsKeepVehicleOrder()
  {
    ThrottleFixture f;
    addVehicles(f);
    // the second vehicle gets eleven functions
    QList<Function> eleven;
    // Handles 200 to 210 carry F1 to F11, so a handle of 200 or more marks a button of Loco B
    // further down.
    for(int n = 0; n < 11; ++n)
      eleven.append({uint32_t(200 + n), n + 1, 0, 0, false});
    addVehicle(f, vehicleB, QStringLiteral("Loco B"), decoderB, functionsB, eleven);
    QVERIFY(f.start(trainWithVehicles()));

    // the first vehicle's functions arrive last
    QList<TestServer::Frame> queued;
    // The working handler is kept before it is replaced, so the queued requests can be answered
    // later in an order the test chooses.
    const auto serveRange = f.session.server.handler(Message::Command::GetVectorPropertyObjects);
    f.session.server.setHandler(Message::Command::GetVectorPropertyObjects, [&](const TestServer::Frame& frame) { queued.append(frame); });
    QVERIFY(f.createWidget());
    QTRY_COMPARE(queued.size(), 2);
    // The order of the two requests is not assumed. The functions object is read from the first
    // frame, and Loco B's request is answered first whichever it was.
    const bool firstIsA = queued[0].message()->read<uint32_t>() == functionsA;
    serveRange(queued[firstIsA ? 1 : 0]);
    QTRY_COMPARE(functionButtonCount(*f.widget), 11);
    serveRange(queued[firstIsA ? 0 : 1]);
    // 11 buttons of Loco B and 7 of Loco A. Up to here only the number is checked; the positions
    // need a window that is laid out, so it is shown first.
    QTRY_COMPARE(functionButtonCount(*f.widget), 18);

    f.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.widget.get()));
    QLabel* nameA = nullptr;
    QLabel* nameB = nullptr;
    for(auto* label : f.widget->findChildren<QLabel*>())
    {
      if(label->text() == QLatin1String("Loco A"))
        nameA = label;
      if(label->text() == QLatin1String("Loco B"))
        nameB = label;
    }
    QVERIFY(nameA && nameB);
    // Loco A must stand above Loco B although its functions came second: the place follows the
    // vehicle list and not the arrival.
    QVERIFY(nameA->y() < nameB->y());
    QCOMPARE(nameB->textFormat(), Qt::PlainText);

    // rows of 5, 5 and 1 below the name, in list order
    QMap<int, QStringList> rows;
    for(auto* button : f.widget->findChildren<ThrottleFunctionButton*>())
      if(button->functionObject()->handle() >= 200)
      {
        QVERIFY(button->y() > nameB->y());
        // Buttons with the same y form one row. The map sorts by y, so first() is the top row and
        // last() the bottom one, with F11 alone in it.
        rows[button->y()].append(button->text());
      }
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.first().size(), 5);
    QCOMPARE(rows.last(), QStringList{QStringLiteral("F11")});
  }

  void wheel_data()
  {
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("overSlider");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("horizontal");

    QTest::newRow("up") << 120 << 0 << false << QStringList{"faster request Boolean: Boolean false"} << 0;
    // An eighth of a notch still counts as one whole step; the size of the turn does not matter,
    // just its sign.
    QTest::newRow("a small step up") << 15 << 0 << false << QStringList{"faster request Boolean: Boolean false"} << 0;
    QTest::newRow("Ctrl down") << -120 << int(Qt::ControlModifier) << false << QStringList{"slower request Boolean: Boolean true"} << 0;
    QTest::newRow("no vertical turn") << 0 << 0 << false << QStringList() << 0;
    // A purely sideways turn sends nothing but must still be accepted, as the last check of
    // wheel() shows.
    QTest::newRow("a sideways turn") << 0 << 0 << false << QStringList() << 120;
    QTest::newRow("sideways beside a turn up") << 120 << 0 << false << QStringList{"faster request Boolean: Boolean false"} << -120;
    QTest::newRow("over the slider: its own step") << 120 << 0 << true
                                                   << QStringList{QStringLiteral("set_speed request Boolean: Float %1, Enum 1, Boolean false").arg(QVariant(double(160.f * 0.01f)).toString())} << 0;
  }

  void wheel()
  {
    QFETCH(int, delta);
    QFETCH(int, modifiers);
    QFETCH(bool, overSlider);
    QFETCH(QStringList, sent);
    QFETCH(int, horizontal);

    ThrottleFixture f;
    QVERIFY(f.start());
    QVERIFY(f.acquire());
    f.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.widget.get()));
    // The speedometer stands for the rest of the window, where the wheel means faster or slower.
    // The slider handles the turn itself and sends a speed.
    QWidget* target = overSlider ? static_cast<QWidget*>(f.slider()) : f.speedometer();
    const QPointF position(target->width() / 2, target->height() / 2);
    Log log{f};
    QWheelEvent event(position, target->mapToGlobal(position), QPoint(), QPoint(horizontal, delta), Qt::NoButton, Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
    // delivered as the window system does: to the widget under the mouse, then up
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
    QCOMPARE(log.since(), sent);
    // taken by the throttle: nothing behind it (the workspace) scrolls
    QVERIFY(event.isAccepted());
  }

  void controlsLeaveTheKeysWithTheThrottle()
  {
    ThrottleFixture f;
    addVehicles(f);
    QVERIFY(f.start(trainWithVehicles()));
    QVERIFY(f.acquire());
    QTRY_COMPARE(functionButtonCount(*f.widget), 9);
    // Key events go to the widget that has the focus. A child that took it on a click would cut
    // the throttle off from its keys, so the focus belongs to the throttle widget alone.
    for(auto* child : f.widget->findChildren<QWidget*>())
      QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
    QCOMPARE(f.widget->focusPolicy(), Qt::StrongFocus);

    f.widget->show();
    f.widget->activateWindow();
    // A widget reports the focus only while its window is active, so the test waits for that
    // before it asks for the focus.
    QVERIFY(QTest::qWaitForWindowActive(f.widget.get()));
    f.widget->setFocus();
    QTRY_VERIFY(f.widget->hasFocus());
    QTest::mouseClick(f.button("forward"), Qt::LeftButton);
    QTest::mouseClick(f.widget->findChildren<ThrottleFunctionButton*>().first(), Qt::LeftButton);
    QTest::mouseClick(f.slider(), Qt::LeftButton);
    QVERIFY(f.widget->hasFocus());
  }

  void buttonsOnlyForDecoderNumbers_data()
  {
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("more");

    QTest::newRow("every number a decoder has") << QList<int>{0, 1, 68} << QStringList{"F0", "F1", "F68"} << QString();
    // F0 to F68 get a button. Of these six numbers 69, -1 and 1000 do not, and they are counted as
    // 3 more functions; the rest keep their list order.
    QTest::newRow("numbers beyond F68 and below F0") << QList<int>{69, 3, -1, 68, 1000, 0} << QStringList{"F3", "F68", "F0"} << QStringLiteral("3 more functions");
    QList<int> many;
    QStringList first;
    for(int n = 0; n < 75; ++n)
    {
      // The 75 entries run through 0 to 68 and then repeat 0 to 5. All the numbers are allowed, so
      // it is the limit of 69 buttons that leaves 6 over.
      many.append(n % 69);
      if(n < 69)
        first.append(QStringLiteral("F%1").arg(n % 69));
    }
    QTest::newRow("69 buttons, in list order") << many << first << QStringLiteral("6 more functions");
  }

  void buttonsOnlyForDecoderNumbers()
  {
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, buttons);
    QFETCH(QString, more);

    ThrottleFixture f;
    addVehicles(f);
    QList<Function> list;
    for(qsizetype i = 0; i < numbers.size(); ++i)
      list.append({uint32_t(300 + i), numbers[i], 0, 0, false});
    addVehicle(f, vehicleB, QStringLiteral("Loco B"), decoderB, functionsB, list);
    QVERIFY(f.start(trainWithVehicles()));
    QVERIFY(f.createWidget());
    // The 7 buttons of Loco A are there in each row as well; handles of 300 and more pick out
    // those of Loco B below.
    QTRY_COMPARE(functionButtonCount(*f.widget), 7 + buttons.size());

    f.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.widget.get()));
    // in reading order: row by row, left to right
    QMap<QPair<int, int>, QString> shown;
    for(auto* button : f.widget->findChildren<ThrottleFunctionButton*>())
      if(button->functionObject()->handle() >= 300)
        shown.insert({button->y(), button->x()}, button->text());
    QCOMPARE(QStringList(shown.values()), buttons);
    const auto labels = f.widget->findChildren<QLabel*>(QStringLiteral("more_functions"));
    // The label exists only when functions were left out; there is no empty one otherwise.
    QCOMPARE(labels.size(), more.isEmpty() ? 0 : 1);
    if(!more.isEmpty())
      QCOMPARE(labels.first()->text(), more);
  }

  void nameFollowsTheTrain()
  {
    ThrottleFixture f;
    QVERIFY(f.start());
    QVERIFY(f.createWidget());
    QCOMPARE(f.widget->windowTitle(), QStringLiteral("Express"));
    QCOMPARE(f.label("name")->text(), QStringLiteral("Express"));
    QCOMPARE(f.label("name")->textFormat(), Qt::PlainText);
    // The new name contains markup, which both the title and the label have to show unchanged.
    QVERIFY(f.push(QStringLiteral("name"), QStringLiteral("<i>Night</i> train")));
    QCOMPARE(f.widget->windowTitle(), QStringLiteral("<i>Night</i> train"));
    QCOMPARE(f.label("name")->text(), QStringLiteral("<i>Night</i> train"));
  }

  void trainLackingAProperty_data()
  {
    QTest::addColumn<QString>("missing");
    // enabled: reverse, stop, forward, slider (held, standing, forward)
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QStringList>("sent");

    // A click at the top of the track gives 160, and Return on a train going forward asks for
    // direction 1.
    const QStringList speed{"set_speed request Boolean: Float 160, Enum 1, Boolean false"};
    const QStringList turn{"set_direction request Boolean: Enum 1"};
    QTest::newRow("direction") << "direction" << "---S" << speed;
    QTest::newRow("speed") << "speed" << "<->-" << turn;
    // The slider is disabled without a target to show, yet once forced on it can still send, since
    // the command needs only the unit and maximum of "speed".
    QTest::newRow("throttle_speed") << "throttle_speed" << "<->-" << (speed + turn);
    QTest::newRow("is_stopped") << "is_stopped" << "---S" << (speed + turn);
    // Without has_throttle the controls keep their first state, which is all enabled, so stop is
    // usable even though the train stands.
    QTest::newRow("has_throttle: nothing is updated") << "has_throttle" << "<0>S" << (speed + turn);
  }

  void trainLackingAProperty()
  {
    QFETCH(QString, missing);
    QFETCH(QString, enabled);
    QFETCH(QStringList, sent);

    auto items = ThrottleFixture::trainItems();
    items.removeIf([&](const ItemDescription& item) { return item.name == missing; });
    ThrottleFixture f;
    QVERIFY(f.start(items));
    QVERIFY(f.createWidget());
    // Control is taken through the button, and the wait asks the widget itself, so the row without
    // has_throttle gets through as well.
    QTest::mouseClick(f.button("action"), Qt::LeftButton);
    QTRY_VERIFY(f.widget->throttleAcquired());
    f.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.widget.get()));

    const auto mark = [](QWidget* w, QChar c) { return w->isEnabled() ? c : QChar('-'); };
    QCOMPARE(QString(mark(f.button("reverse"), '<')) + mark(f.button("stop"), '0') + mark(f.button("forward"), '>') + mark(f.slider(), 'S'), enabled);

    // forced on, the commands that can still go out do; those needing the property do not
    Log log{f};
    f.slider()->setEnabled(true);
    f.button("stop")->setEnabled(true);
    // The click comes before the key, which fixes the order of the expected list: speed first,
    // then direction.
    QTest::mouseClick(f.slider(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 12));
    QTest::keyClick(f.widget.get(), Qt::Key_Return);
    QStringList got = log.since();
    QCOMPARE(got, sent);
    // The speedometer takes its range from "speed" and stays at 1 when the train has no such
    // property.
    QCOMPARE(f.speedometer()->speedMax(), missing == QLatin1String("speed") ? 1.0 : 160.0);
  }

  void closingWithRequestsInFlight_data()
  {
    // Each row stops the loading of the window at a later request: the throttle, the vehicle list,
    // the vehicles in it, and the functions of a decoder.
    QTest::addColumn<int>("command");
    QTest::newRow("throttle") << int(Message::Command::CreateObject);
    QTest::newRow("vehicles list") << int(Message::Command::GetObjectPropertyObject);
    QTest::newRow("vehicles") << int(Message::Command::GetObjects);
    QTest::newRow("functions") << int(Message::Command::GetVectorPropertyObjects);
  }

  void closingWithRequestsInFlight()
  {
    QFETCH(int, command);
    const auto held = Message::Command(command);

    ThrottleFixture f;
    addVehicles(f);
    QVERIFY(f.start(trainWithVehicles()));
    // The baseline before the window exists. After closing, the count must be back at this number,
    // so the requests of the window have been given up.
    const int pending = f.session.connection->pendingRequestCount();
    if(held == Message::Command::GetObjects || held == Message::Command::CreateObject)
      f.requests.hold(held);
    else
      f.session.server.holdReplies(held);
    // Two of the commands are held by the request server and the other two by the test server, so
    // the count has to be taken from the side that holds.
    const auto heldCount = [&] { return held == Message::Command::GetObjects || held == Message::Command::CreateObject ? f.requests.heldCount(held) : f.session.server.heldCount(held); };
    f.widget = std::make_unique<ThrottleWidget>(f.train);
    QTRY_VERIFY(heldCount() > 0);
    // The window goes while its request is still unanswered. The late reply is let through
    // afterwards, and the sync at the end checks that the connection still works.
    f.widget.reset();
    QCOMPARE(f.session.connection->pendingRequestCount(), pending);
    // the replies reach nobody
    if(held == Message::Command::GetObjects || held == Message::Command::CreateObject)
      f.requests.releaseHeld(held);
    else
      f.session.server.releaseHeld(held);
    QVERIFY(f.sync());
  }

  void subWindowHoldsTheThrottle()
  {
    ThrottleFixture f;
    QVERIFY(f.start());
    // The unique_ptr takes over the pointer from create(), so reset() below is what closes the
    // window.
    std::unique_ptr<ThrottleSubWindow> window(ThrottleSubWindow::create(f.train));
    auto* throttle = dynamic_cast<ThrottleWidget*>(window->widget());
    QVERIFY(throttle);
    QCOMPARE(throttle->train(), f.train);
    QCOMPARE(window->windowTitle(), QStringLiteral("Express"));
    QTRY_VERIFY(throttle->throttle());
    // closing drops the throttle object, and the server is told
    const int releases = f.session.count(Message::Command::ReleaseObject);
    window.reset();
    QTRY_VERIFY(f.session.count(Message::Command::ReleaseObject) > releases);
  }

  void windowPicture()
  {
    ThrottleFixture f;
    addVehicles(f);
    QVERIFY(f.start(trainWithVehicles()));
    QVERIFY(f.acquire());
    QTRY_COMPARE(functionButtonCount(*f.widget), 9);
    QVERIFY(f.push(QStringLiteral("throttle_speed"), 60.0));
    QVERIFY(f.push(QStringLiteral("speed"), 42.0));
    // A train that still runs while its emergency stop is on: speed 42, target 60.
    QVERIFY(f.push(QStringLiteral("is_stopped"), false));
    QVERIFY(f.push(QStringLiteral("emergency_stop"), true));
    f.widget->resize(640, 420);
    f.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.widget.get()));
    const QImage image = f.widget->grab().toImage();
    QVERIFY(image.save(ThrottleFixture::outputPath(QStringLiteral("throttle-window-estop.png"))));
    // Two pixels from the left edge, halfway down, the plain background has to show, even during
    // an emergency stop.
    QCOMPARE(image.pixelColor(2, image.height() / 2), ThrottleStyle::backgroundColor);
  }
};

QTEST_MAIN(TestThrottleWidget)
#include "tst_throttlewidget.moc"
