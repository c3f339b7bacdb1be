/*
 * Runs the throttle window against a test server, so that a test can click, push property changes
 * and read back what was sent. start() fills the served world, installs translations and method
 * handlers and fetches the train; createWidget() or acquire() then builds the window on that
 * train. Effects on the server's side travel back as pushed changes, and the waiting helpers run
 * until the client has seen them. calls() and writes() sync with the server first, so frames still
 * on their way are counted too.
 */
#pragma once

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "langfile.hpp"
#include "foundation/locale.hpp"
#include "requestserver.hpp"
#include "testsession.hpp"
#include "throttle/sliderwidget.hpp"
#include "throttle/speedometerwidget.hpp"
#include "throttle/throttlebutton.hpp"
#include "throttle/throttlewidget.hpp"

// A logged-in session serving one train (handle 5, "train_1") whose items a
// test may change, a "throttle.client" that CreateObject makes (handle 1000)
// and answers acquire and release as a server would, translations of the
// throttle's texts, and lookups of the throttle window's parts.
class ThrottleFixture
{
public:
  using I = ItemDescription;
  using Call = RequestServer::Call;
  static constexpr uint32_t trainHandle = 5;
  static constexpr uint32_t throttleHandle = 1000;

  // Declared before requests, whose initialiser takes this session's server and world, and so
  // destroyed after it.
  TestSession session;
  RequestServer requests{session.server, session.world};
  ObjectPtr train;
  std::unique_ptr<ThrottleWidget> widget;

  // Gives a fresh list per call, so a test can drop or alter an entry and hand the result to
  // start(). The id is not in the list because start() adds it.
  static QList<ItemDescription> trainItems()
  {
    return {
      I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Express")),
      I::enumProperty(QStringLiteral("direction"), QStringLiteral("direction"), 0),
      I::unitProperty(QStringLiteral("speed"), ValueType::Float, 0.0, QStringLiteral("speed_unit"), 1)
        .attribute(AttributeName::Max, ValueType::Float, 160.0),
      I::unitProperty(QStringLiteral("throttle_speed"), ValueType::Float, 0.0, QStringLiteral("speed_unit"), 1)
        .attribute(AttributeName::Max, ValueType::Float, 160.0),
      I::property(QStringLiteral("is_stopped"), ValueType::Boolean, true),
      I::property(QStringLiteral("emergency_stop"), ValueType::Boolean, false),
      I::property(QStringLiteral("has_throttle"), ValueType::Boolean, false),
      I::property(QStringLiteral("throttle_name"), ValueType::String, QString()),
    };
  }

  // Only acquire and release get a handler from this fixture; a test that needs a particular
  // answer from another method sets it through requests.
  static QList<ItemDescription> throttleItems()
  {
    return {
      I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Throttle 1")),
      I::objectProperty(QStringLiteral("train"), QString()),
      I::method(QStringLiteral("acquire"), ValueType::Boolean, {ValueType::Object, ValueType::Boolean}),
      I::method(QStringLiteral("release"), ValueType::Invalid, {ValueType::Boolean}),
      I::method(QStringLiteral("set_speed"), ValueType::Boolean, {ValueType::Float, ValueType::Enum, ValueType::Boolean}),
      I::method(QStringLiteral("set_direction"), ValueType::Boolean, {ValueType::Enum}),
      I::method(QStringLiteral("faster"), ValueType::Boolean, {ValueType::Boolean}),
      I::method(QStringLiteral("slower"), ValueType::Boolean, {ValueType::Boolean}),
      I::method(QStringLiteral("emergency_stop"), ValueType::Boolean),
    };
  }

  static LangFile::Records texts()
  {
    return {
      {"throttle.acquire", "Acquire"},
      {"throttle.controlled_by_x", "Controlled by %1"},
      {"throttle.estop", "Emergency stop"},
      {"throttle.in_control", "In control"},
      {"throttle.not_controlled", "Not controlled"},
      {"throttle.release", "Release"},
      {"throttle.steal", "Steal"},
      {"throttle.x_more_functions", "%1 more functions"},
    };
  }

  ~ThrottleFixture()
  {
    // The window goes first, while the train and the translations it uses still exist. The locale
    // is static, so without the reset it would outlive this fixture.
    widget.reset();
    train.reset();
    Locale::instance.reset();
  }

  //! Starts the session with the train; extra objects go in before.
  bool start(const QList<ItemDescription>& items = trainItems())
  {
    const QString path = m_dir.filePath(QStringLiteral("test.lang"));
    if(!LangFile::write(path, LangFile::bytes(texts())))
      return false;
    Locale::instance = std::make_unique<Locale>(path.toStdString());

    session.world.add({1, QStringLiteral("root"), {I::objectProperty(QStringLiteral("world"), QString())}});
    session.world.rootHandle = 1;
    ObjectDescription description(trainHandle, QStringLiteral("train"), {I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("train_1"))});
    for(const auto& item : items)
      description.add(item);
    session.world.add(description);
    // The first created object gets handle 1000, the one under which the acquire and release
    // handlers are registered; with another start value they would not be reached.
    requests.nextHandle = throttleHandle;
    requests.classItems.insert(QStringLiteral("throttle.client"), throttleItems());
    // The handlers are in place before the session starts, so no call can arrive ahead of them.
    serveAcquireAndRelease();
    if(!session.start())
      return false;
    train = session.getObject(QStringLiteral("train_1"));
    return train != nullptr;
  }

  //! Makes the throttle window and waits for its throttle object.
  bool createWidget()
  {
    widget = std::make_unique<ThrottleWidget>(train);
    widget->resize(600, 400);
    // The throttle object comes from a request to the server, so the pointer stays null until the
    // answer has been handled.
    return waitUntil([this] { return widget->throttle() != nullptr; }, 5000);
  }

  //! Acquire as the server does it: the throttle holds the train.
  void serveAcquireAndRelease()
  {
    requests.setMethod(throttleHandle, QStringLiteral("acquire"),
      [this](const Call&)
      {
        // The changes are pushed before the result is returned: the train is marked as controlled
        // under the name in throttleItems(), then the throttle's own property names the train by
        // its id.
        session.server.pushChange(trainHandle, QStringLiteral("has_throttle"), true);
        session.server.pushChange(trainHandle, QStringLiteral("throttle_name"), QStringLiteral("Throttle 1"));
        session.server.pushChange(throttleHandle, QStringLiteral("train"), QStringLiteral("train_1"));
        return RequestServer::Result::boolean(true);
      });
    requests.setMethod(throttleHandle, QStringLiteral("release"),
      [this](const Call&)
      {
        // The throttle lets go of the train before the train is marked free, the reverse of the
        // order in acquire.
        session.server.pushChange(throttleHandle, QStringLiteral("train"), QString());
        session.server.pushChange(trainHandle, QStringLiteral("has_throttle"), false);
        session.server.pushChange(trainHandle, QStringLiteral("throttle_name"), QString());
        return RequestServer::Result::none();
      });
  }

  //! Clicks the action button and waits until the window holds the train.
  bool acquire()
  {
    if(!createWidget())
      return false;
    QTest::mouseClick(button("action"), Qt::LeftButton);
    return waitUntil([this] { return widget->throttleAcquired(); }, 5000);
  }

  //! Pushes a property change of the train and waits for its echo.
  bool push(const QString& name, const QVariant& value)
  {
    auto* property = train->getProperty(name);
    if(!property)
      return false;
    // The spy exists before the push, so the echo cannot slip by before the wait begins. An
    // unknown property name has already given false.
    QSignalSpy echoed(property, &BaseProperty::valueChanged);
    return session.server.pushChange(trainHandle, name, value) && echoed.wait(5000);
  }

  //! Every frame sent before this call has reached the server.
  bool sync()
  {
    std::optional<Error> error;
    // Asks for an id that the world does not hold. The answer is an error, and as frames keep
    // their order on the connection, those sent earlier were read before it.
    session.getObject(QStringLiteral("no-such-object"), &error);
    return error.has_value();
  }

  //! The calls of a throttle method after everything sent has arrived.
  QList<Call> calls(const QString& name)
  {
    sync();
    return requests.calls(name);
  }

  QList<TestServer::Frame> writes()
  {
    sync();
    return session.server.frames(Message::Command::SetProperty);
  }

  // These lookups need a created widget. They match both type and object name, and return null
  // when no child fits.
  ThrottleButton* button(const char* name) const { return widget->findChild<ThrottleButton*>(QLatin1String(name)); }
  SliderWidget* slider() const { return widget->findChild<SliderWidget*>(QStringLiteral("speed")); }
  SpeedoMeterWidget* speedometer() const { return widget->findChild<SpeedoMeterWidget*>(QStringLiteral("speedometer")); }
  QLabel* label(const char* name) const { return widget->findChild<QLabel*>(QLatin1String(name)); }

  static QString outputPath(const QString& fileName)
  {
    // MORV_TEST_OUTPUT chooses the folder, otherwise the system's temporary one is used; a missing
    // folder is made.
    const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    return QDir(dir).filePath(fileName);
  }

private:
  // Holds test.lang and removes it on destruction.
  QTemporaryDir m_dir;
};
