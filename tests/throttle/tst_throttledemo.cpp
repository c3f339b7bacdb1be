/*
 * Drives a ThrottleWidget end to end against a DemoServer, with one client that takes a train and
 * a second client that watches it. Mouse and key input goes through the first client to the server
 * and comes back as property changes, which the test reads from status labels, object properties
 * and the record of missing translation keys. The translation chain is built before the test and
 * dropped after it, because the expected texts are the English ones.
 */
#include <QDir>
#include <QLabel>
#include <QTest>
#include <filesystem>

#include "democlient.hpp"
#include "demoserver.hpp"
#include "demoworld.hpp"
#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/startup.hpp"
#include "throttle/sliderwidget.hpp"
#include "throttle/throttlefunctionbutton.hpp"
#include "throttle/throttlestyle.hpp"
#include "throttle/throttlewidget.hpp"

namespace
{
constexpr int timeout = DemoClient::timeout;

using Client = DemoClient;

QString statusOf(const ThrottleWidget& widget)
{
  // Looked up by object name on each call, so a retrying check reads the current text. The widget
  // must contain a QLabel of that name.
  return widget.findChild<QLabel*>(QStringLiteral("status"))->text();
}
}

// The throttle window against the demo server, with the built translations.
class TestThrottleDemo : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void init()
  {
    Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, true);
  }

  void cleanup()
  {
    Locale::instance.reset();
  }

  void doubleHeadedFreight()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    demo.demoWorld().setMotionInterval(0);
    Client a(demo.url());
    Client b(demo.url());
    QVERIFY(a.waitConnected());
    QVERIFY(b.waitConnected());

    const ObjectPtr train = a.getObject(QStringLiteral("train_2"));
    QVERIFY(train);
    // Held by pointer so that the window can be destroyed at the end while the server and the
    // second client still run.
    auto widget = std::make_unique<ThrottleWidget>(train);
    widget->resize(640, 420);
    // two locomotives with decoders: two grids
    QTRY_COMPARE_WITH_TIMEOUT(widget->findChildren<ThrottleFunctionButton*>().size(), 6, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(widget->findChild<ThrottleButton*>(QStringLiteral("action"))->isEnabled(), timeout);
    QCOMPARE(statusOf(*widget), QStringLiteral("Not controlled"));
    QTest::mouseClick(widget->findChild<ThrottleButton*>(QStringLiteral("action")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(*widget), QStringLiteral("In control"), timeout);

    // a second window elsewhere sees who drives
    const ObjectPtr trainB = b.getObject(QStringLiteral("train_2"));
    auto other = std::make_unique<ThrottleWidget>(trainB);
    QTRY_VERIFY_WITH_TIMEOUT(other->throttle(), timeout);
    QVERIFY(statusOf(*other).startsWith(QLatin1String("Controlled by ")));
    QCOMPARE(other->findChild<ThrottleButton*>(QStringLiteral("action"))->text(), QStringLiteral("Steal"));

    // the slider drives; the speed comes back from the server
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    auto* slider = widget->findChild<SliderWidget*>(QStringLiteral("speed"));
    // The track is inset by 12 pixels at both ends. With a height of 300 the click lands at 12 +
    // 276 / 2 = 150, the middle of the track.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 2, 12 + (slider->height() - 24) / 2));
    QTRY_VERIFY_WITH_TIMEOUT(train->getProperty(QStringLiteral("speed"))->toDouble() > 70.0, timeout);

    // the horn of the second locomotive sounds while its key is held
    const ObjectPtr& horn = widget->getFunction(2);
    QVERIFY(horn);
    QCOMPARE(horn->getPropertyValueString(QStringLiteral("name"), {}), QStringLiteral("Horn"));
    QTest::keyPress(widget.get(), Qt::Key_2);
    // The fallback is false here and true after the release, so a missing value cannot pass either
    // check.
    QTRY_VERIFY_WITH_TIMEOUT(horn->getPropertyValueBool(QStringLiteral("value"), false), timeout);
    // Grabbed before the key is released, so the picture shows the horn switched on.
    const QImage image = widget->grab().toImage();
    const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("throttle-demo.png"))));
    QTest::keyRelease(widget.get(), Qt::Key_2);
    QTRY_VERIFY_WITH_TIMEOUT(!horn->getPropertyValueBool(QStringLiteral("value"), true), timeout);

    // no text of the window is a bare key
    QVERIFY(Locale::instance->missing);
    QStringList missing;
    // Keys ending in "/help" are left out. The rest are gathered in a list instead of counted, so
    // a failure can name a key.
    for(const auto& key : *Locale::instance->missing)
      if(!QString::fromStdString(key).endsWith(QLatin1String("/help")))
        missing.append(QString::fromStdString(key));
    QCOMPARE(missing, QStringList());

    // a window that goes lets its throttle go: the demo releases the train
    widget.reset();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(*other), QStringLiteral("Not controlled"), timeout);
  }
};

QTEST_MAIN(TestThrottleDemo)
#include "tst_throttledemo.moc"
