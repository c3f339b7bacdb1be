/*
 * Checks the analogue dial by painting it into an image and sampling single pixels, so geometry
 * and colour are tested without reference pictures. Points are given as an angle and a distance
 * from the centre, and a pixel counts as inked by its grey difference from the corner pixel.
 * Further cases cover which times the dial stores and when it repaints. The last ones put a Clock
 * window on an object fetched from a test server, push property changes and wait for the dial to
 * follow.
 */
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>
#include <cmath>

#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"
#include "shell/analogclock.hpp"
#include "shell/clock.hpp"
#include "testsession.hpp"

namespace
{
constexpr uint32_t rootHandle = 1;
// Changes are pushed to this handle, so it must be the one fillWorld gives the clock object.
constexpr uint32_t clockHandle = 3;

using Item = ItemDescription;

//! Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
  int count = 0;

  // Only counts: the base class returns false, so the event still reaches the widget and it paints
  // as usual.
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if(event->type() == QEvent::Paint)
      ++count;
    return QObject::eventFilter(watched, event);
  }
};

// The image has the widget's size and a pixel ratio of 1, so widget coordinates can be used
// directly as pixel coordinates.
QImage render(QWidget& widget)
{
  QImage image(widget.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  widget.render(&image);
  return image;
}

// Writes pictures for a person to look at, and only when the environment variable names a
// directory. The QVERIFY here returns from this helper alone; the calling test runs on, though it
// is marked as failed.
void savePicture(const QImage& image, const QString& name)
{
  const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT");
  if(dir.isEmpty())
    return;
  QDir().mkpath(dir);
  QVERIFY(image.save(dir + QStringLiteral("/clock-") + name + QStringLiteral(".png")));
}

//! How far the pixel is from the background, 0 to 255.
int ink(const QImage& image, QPointF point)
{
  const QColor background = image.pixelColor(0, 0); // a corner lies outside the dial
  // Rounding down picks the pixel that contains the point: x from 150.0 up to but not including
  // 151.0 is column 150.
  const QColor pixel = image.pixelColor(static_cast<int>(std::floor(point.x())), static_cast<int>(std::floor(point.y())));
  return std::abs(qGray(pixel.rgb()) - qGray(background.rgb()));
}

//! The point at distance from the centre in the direction of a hand at
//! angle (degrees clockwise from twelve o'clock).
QPointF along(QPointF centre, double angle, double distance)
{
  const double radians = qDegreesToRadians(angle);
  // Image rows grow downwards, hence the minus: angle 0 leads up from the centre, angle 90 leads
  // right.
  return centre + QPointF(distance * std::sin(radians), -distance * std::cos(radians));
}

double angleBetween(double a, double b)
{
  // Takes the shorter way round the circle. For 354 and 7.5 the difference is 346.5, which gives
  // 13.5. The absolute value also lets the negative angles of the unset time through.
  const double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}
}

// The analogue dial: hands by the time, size and colour; the clock window
// content following the server's clock object.
class ClockTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void hands_data()
  {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<double>("hourAngle");
    QTest::addColumn<double>("minuteAngle");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<int>("hourLength");
    QTest::addColumn<int>("minuteLength");

    // The hour hand turns 30 degrees an hour and half a degree a minute: 15:30 is 3 * 30 + 15 =
    // 105. Lengths and pen follow the shorter side: for 200 they are 66, 88 and 8, for 100 they
    // are half that.
    QTest::newRow("03-00") << QSize(300, 200) << 3 << 0 << 90.0 << 0.0 << 8 << 66 << 88;
    QTest::newRow("15-30") << QSize(300, 200) << 15 << 30 << 105.0 << 180.0 << 8 << 66 << 88;
    QTest::newRow("00-00") << QSize(300, 200) << 0 << 0 << 0.0 << 0.0 << 8 << 66 << 88;
    // The unset values go through the same formula: -1 * 30 - 0.5 = -30.5 for the hour hand and -1
    // * 6 = -6 for the minute hand.
    QTest::newRow("unset") << QSize(300, 200) << -1 << -1 << -30.5 << -6.0 << 8 << 66 << 88;
    QTest::newRow("minimum-03-00") << QSize(100, 100) << 3 << 0 << 90.0 << 0.0 << 4 << 33 << 44;
    QTest::newRow("tall-09-45") << QSize(200, 300) << 9 << 45 << 292.5 << 270.0 << 8 << 66 << 88;
    QTest::newRow("23-59") << QSize(200, 200) << 23 << 59 << 359.5 << 354.0 << 8 << 66 << 88;
  }

  void hands()
  {
    QFETCH(QSize, size);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(double, hourAngle);
    QFETCH(double, minuteAngle);
    QFETCH(int, penWidth);
    QFETCH(int, hourLength);
    QFETCH(int, minuteLength);

    AnalogClock clock;
    clock.resize(size);
    QCOMPARE(clock.size(), size);
    // The unset row makes no call at all, so it checks the values a new clock starts with.
    if(hour != -1 || minute != -1)
      clock.setTime(hour, minute);
    QCOMPARE(clock.hour(), hour);
    QCOMPARE(clock.minute(), minute);

    const QImage image = render(clock);
    savePicture(image, QString::fromLatin1(QTest::currentDataTag()));

    const int side = std::min(size.width(), size.height());
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);

    // each hand reaches its length and ends there (its round cap adds half the pen)
    for(auto [angle, length] : {std::pair{hourAngle, hourLength}, std::pair{minuteAngle, minuteLength}})
    {
      // Samples near the centre, past the middle and one pixel before the end, so a gap or a short
      // hand shows up.
      for(double d : {length * 0.2, length * 0.6, length - 1.0})
        QVERIFY2(ink(image, along(centre, angle, d)) > 128, qPrintable(QStringLiteral("angle %1 at %2").arg(angle).arg(d)));
      // When the hands nearly coincide, the minute hand inks the spot just past the hour hand's
      // tip. At 23:59 they are 5.5 degrees apart, so the end of the hour hand is not checked
      // there.
      const bool coveredByLonger = length == hourLength && angleBetween(angle, minuteAngle) < 10;
      if(!coveredByLonger)
        QVERIFY2(ink(image, along(centre, angle, length + penWidth / 2.0 + 2)) < 32, qPrintable(QStringLiteral("angle %1 too long").arg(angle)));
    }
    // the pen's width, exactly, where a hand runs along the pixel grid
    const auto inkedAcross = [&](QPointF point, QPointF step)
    {
      int count = 0;
      // Takes 25 samples one pixel apart, which is wider than either pen, so the count is the full
      // width of the line. Callers add half a pixel to sample pixel centres, where a tiny rounding
      // error in sin or cos cannot tip the point into the neighbouring pixel.
      for(int i = -12; i <= 12; ++i)
        count += ink(image, point + step * i) > 128 ? 1 : 0;
      return count;
    };
    if(hourAngle == 90.0)
      QCOMPARE(inkedAcross(along(centre, 90, hourLength * 0.5) + QPointF(0, 0.5), QPointF(0, 1)), penWidth);
    if(minuteAngle == 0.0 || minuteAngle == 180.0)
      QCOMPARE(inkedAcross(along(centre, minuteAngle, minuteLength * 0.5) + QPointF(0.5, 0), QPointF(1, 0)), penWidth);

    // solid across the hand, nothing just beside it
    const QPointF middle = along(centre, minuteAngle, minuteLength * 0.6);
    // A step of one pixel at right angles to the minute hand. With a pen of 8 the samples lie 2.5
    // pixels from the middle line, still inked, and 5.5 pixels from it, already clear.
    const QPointF across = along(QPointF(), minuteAngle + 90, 1.0);
    QVERIFY(ink(image, middle + across * (penWidth / 2.0 - 1.5)) > 128);
    QVERIFY(ink(image, middle - across * (penWidth / 2.0 - 1.5)) > 128);
    // A close hour hand could ink the pixels beside the minute hand. At 09:45 the two are only
    // 22.5 degrees apart, so this part is left out.
    if(angleBetween(hourAngle, minuteAngle) > 30)
    {
      QVERIFY(ink(image, middle + across * (penWidth / 2.0 + 1.5)) < 32);
      QVERIFY(ink(image, middle - across * (penWidth / 2.0 + 1.5)) < 32);
    }

    // no other hand, tick or numeral anywhere on a ring inside the dial
    for(int step = 0; step < 48; ++step)
    {
      // 48 steps of 7.5 degrees go once round and hit every hour position, where a tick or numeral
      // would be.
      const double angle = step * 7.5;
      if(angleBetween(angle, hourAngle) < 15 || angleBetween(angle, minuteAngle) < 15)
        continue;
      // For a side of 200 the rings lie at 40, alongside the hands, and at 90, between the minute
      // hand's length of 88 and the circle at 100.
      for(double d : {side * 0.2, side * 0.45})
        QVERIFY2(ink(image, along(centre, angle, d)) < 32, qPrintable(QStringLiteral("stray ink at %1").arg(angle)));
    }
  }

  void dialSquare_data()
  {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("dial");

    // The dial is the largest centred square: 300 by 200 leaves 100 pixels over, 50 on each side.
    QTest::newRow("wide") << QSize(300, 200) << QRect(50, 0, 200, 200);
    QTest::newRow("tall") << QSize(200, 300) << QRect(0, 50, 200, 200);
    QTest::newRow("square") << QSize(160, 160) << QRect(0, 0, 160, 160);
  }

  void dialSquare()
  {
    QFETCH(QSize, size);
    QFETCH(QRect, dial);

    AnalogClock clock;
    clock.resize(size);
    // At 6:15 the hands point to 187.5 and 90 degrees, at least 20 degrees from each angle sampled
    // below.
    clock.setTime(6, 15);
    const QImage image = render(clock);
    savePicture(image, QStringLiteral("dial-") + QString::fromLatin1(QTest::currentDataTag()));

    // The conversion to QRectF matters: the centre of the wide dial is then (150, 100), while the
    // integer QRect would round it to (149, 99).
    const QPointF centre = QRectF(dial).center();
    const double radius = dial.width() / 2.0;
    // the one-pixel circle straddles the square's edge; nothing lies outside it
    for(double angle : {20.0, 70.0, 135.0, 225.0, 250.0, 315.0})
    {
      const auto onCircle = [&](double r) { return ink(image, along(centre, angle, r)); };
      // The thin line may fall between pixels, so the darkest of three samples near the edge
      // counts. Four pixels further in there must be nothing, which rules out a thick rim or a
      // filled dial.
      QVERIFY2(std::max({onCircle(radius - 1.0), onCircle(radius - 0.5), onCircle(radius - 0.2)}) > 40, qPrintable(QString::number(angle)));
      QVERIFY2(onCircle(radius - 4) < 16, qPrintable(QString::number(angle)));
    }
    // Only a wide widget has a strip beside the dial and only a tall one has a strip above it. The
    // square row has neither, and a sample there would lie outside the image.
    if(dial.left() > 0)
      QVERIFY(ink(image, QPointF(dial.left() - 3, centre.y())) < 16);
    if(dial.top() > 0)
      QVERIFY(ink(image, QPointF(centre.x(), dial.top() - 3)) < 16);
  }

  void colourByWindowLightness_data()
  {
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("light") << QColor(240, 240, 240) << QColor(Qt::black);
    QTest::newRow("dark") << QColor(32, 32, 40) << QColor(Qt::white);
    QTest::newRow("half") << QColor(128, 128, 128) << QColor(Qt::black); // lightness just above 0.5
    // 127 / 255 is about 0.498, so one step of grey below the previous row turns the hands white.
    QTest::newRow("below-half") << QColor(127, 127, 127) << QColor(Qt::white);
  }

  void colourByWindowLightness()
  {
    QFETCH(QColor, window);
    QFETCH(QColor, expected);

    AnalogClock clock;
    QPalette palette = clock.palette();
    palette.setColor(QPalette::Window, window);
    clock.setPalette(palette);
    clock.resize(200, 200);
    // At three o'clock the hands run along the pixel grid, so pixels inside the pen have the full
    // colour and can be compared exactly.
    clock.setTime(3, 0);
    const QImage image = render(clock);
    savePicture(image, QStringLiteral("colour-") + QString::fromLatin1(QTest::currentDataTag()));

    QCOMPARE(image.pixelColor(0, 0).rgb(), window.rgb());
    // the middle of the hour hand's pen, well inside the line
    QCOMPARE(image.pixelColor(100 + 40, 100).rgb(), expected.rgb());
    // The same for the minute hand, which points straight up and is 88 long here.
    QCOMPARE(image.pixelColor(100, 100 - 60).rgb(), expected.rgb());
  }

  void storedTime_data()
  {
    QTest::addColumn<QList<int>>("calls"); // pairs of setTime arguments
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");

    QTest::newRow("never set") << QList<int>{} << -1 << -1;
    QTest::newRow("valid") << QList<int>{15, 30} << 15 << 30;
    // Neither value is in range, so the call changes nothing and the clock stays unset.
    QTest::newRow("both out of range") << QList<int>{24, 60} << -1 << -1;
    QTest::newRow("negative") << QList<int>{-2, -2} << -1 << -1;
    QTest::newRow("unset again") << QList<int>{3, 0, -1, -1} << -1 << -1;
    // one valid change carries the other value along unchecked
    QTest::newRow("valid minute carries the hour") << QList<int>{25, 10} << 25 << 10;
    QTest::newRow("valid hour carries the minute") << QList<int>{4, 61} << 4 << 61;
    // The hour 3 is valid but not new, and 99 is not valid. Without a valid change the whole call
    // is dropped, so the minute stays 0.
    QTest::newRow("same valid values") << QList<int>{3, 0, 3, 99} << 3 << 0;
    QTest::newRow("limits") << QList<int>{23, 59} << 23 << 59;
  }

  void storedTime()
  {
    QFETCH(QList<int>, calls);
    QFETCH(int, hour);
    QFETCH(int, minute);

    AnalogClock clock;
    // Takes the arguments in pairs; the empty list of the first row makes no call.
    for(int i = 0; i + 1 < calls.size(); i += 2)
      clock.setTime(calls[i], calls[i + 1]);
    QCOMPARE(clock.hour(), hour);
    QCOMPARE(clock.minute(), minute);
    // Valid means only that neither value is -1: the row that stores 25:10 is expected to count as
    // valid.
    QCOMPARE(clock.isTimeValid(), hour != -1 && minute != -1);

    clock.resize(120, 120);
    render(clock); // whatever is stored paints without fault
  }

  void singleValueSetters()
  {
    AnalogClock clock;
    clock.setHour(7);
    clock.setMinute(45);
    QCOMPARE(clock.hour(), 7);
    QCOMPARE(clock.minute(), 45);
    QVERIFY(clock.isTimeValid());
    // 24, 60 and -2 are refused and the old values stay, whereas -1 is accepted below as the way
    // to unset a value. One unset value is enough to make the time invalid.
    clock.setHour(24);
    clock.setMinute(60);
    clock.setHour(-2);
    clock.setMinute(-2);
    QCOMPARE(clock.hour(), 7);
    QCOMPARE(clock.minute(), 45);
    clock.setMinute(-1);
    QCOMPARE(clock.minute(), -1);
    QVERIFY(!clock.isTimeValid());
    QCOMPARE(clock.minimumSize(), QSize(100, 100));
  }

  void repaintsOnlyOnChange()
  {
    AnalogClock clock;
    clock.resize(150, 150);
    clock.setTime(10, 10);
    PaintCounter counter;
    // Installed before show(), so the first paint is counted and the wait below can end.
    clock.installEventFilter(&counter);
    clock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clock));
    QTRY_VERIFY(counter.count > 0);

    // the update request is a posted event: processing them shows whether one came
    const int before = counter.count;
    clock.setTime(10, 10);
    // Both values are out of range, so nothing is stored and no repaint may be asked for.
    clock.setTime(30, 70);
    clock.setHour(10);
    clock.setMinute(10);
    for(int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
    QCOMPARE(counter.count, before);

    clock.setTime(10, 11);
    // Exactly one more paint is expected for one changed minute.
    QTRY_COMPARE(counter.count, before + 1);
  }

  void followsTheServersClock()
  {
    TestSession session;
    fillWorld(session.world, true, true);
    QVERIFY(session.start());
    ObjectPtr object = session.getObject(QStringLiteral("world.clock"));
    QVERIFY(object);

    auto* clock = new Clock(object);
    // Declared after the session, so the window and its hold on the object go before the session
    // does.
    std::unique_ptr<Clock> owner(clock);
    QCOMPARE(clock->windowTitle(), Locale::tr(QStringLiteral("world:clock")));
    QVERIFY(!clock->windowIcon().isNull());
    QCOMPARE(clock->analogClock()->parentWidget(), clock);
    QCOMPARE(clock->analogClock()->hour(), 3);
    QCOMPARE(clock->analogClock()->minute(), 0);

    // the window holds the object: dropping the fetch's reference keeps it mirrored
    AbstractProperty* minuteProperty = object->getProperty(QStringLiteral("minute"));
    const std::weak_ptr<Object> weak = object;
    // minuteProperty is a plain pointer into the object. It can be used further down only because
    // the window keeps the object alive.
    object.reset();
    QVERIFY(!weak.expired());

    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("hour"), 15));
    QTRY_COMPARE(clock->analogClock()->hour(), 15);
    QCOMPARE(clock->analogClock()->minute(), 0);
    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("minute"), 30));
    QTRY_COMPARE(clock->analogClock()->minute(), 30);
    QCOMPARE(clock->analogClock()->hour(), 15);

    clock->resize(320, 240);
    savePicture(render(*clock), QStringLiteral("window-15-30"));

    // a minute outside the dial is not taken on its own
    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("minute"), 75));
    // Waits on the mirrored property, because the dial is expected not to change: comparing the
    // dial at once would pass even before the message had arrived.
    QTRY_COMPARE(minuteProperty->toInt(), 75);
    QCOMPARE(clock->analogClock()->minute(), 30);
    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("hour"), 16));
    QTRY_COMPARE(clock->analogClock()->hour(), 16);
  }

  void clockWithoutTime_data()
  {
    QTest::addColumn<bool>("object");
    QTest::addColumn<bool>("hour");
    QTest::addColumn<bool>("minute");
    QTest::addColumn<int>("expectedHour");
    QTest::addColumn<int>("expectedMinute");

    // Without an object the window is still built, and its dial stays unset. In the other rows a
    // missing property leaves its own value at -1 while the other one is still taken.
    QTest::newRow("no object") << false << false << false << -1 << -1;
    QTest::newRow("no minute") << true << true << false << 3 << -1;
    QTest::newRow("no hour") << true << false << true << -1 << 0;
    QTest::newRow("neither") << true << false << false << -1 << -1;
  }

  void clockWithoutTime()
  {
    QFETCH(bool, object);
    QFETCH(bool, hour);
    QFETCH(bool, minute);
    QFETCH(int, expectedHour);
    QFETCH(int, expectedMinute);

    TestSession session;
    fillWorld(session.world, hour, minute);
    ObjectPtr clockObject;
    // Without an object the session is not started, and the window gets a null pointer.
    if(object)
    {
      QVERIFY(session.start());
      clockObject = session.getObject(QStringLiteral("world.clock"));
      QVERIFY(clockObject);
    }
    Clock clock(clockObject);
    QCOMPARE(clock.analogClock()->hour(), expectedHour);
    QCOMPARE(clock.analogClock()->minute(), expectedMinute);
    clock.resize(200, 200);
    render(clock);
  }

private:
  // Builds a root and a clock showing 3:00, the time the tests expect at first. An hour or minute
  // that is switched off is left out of the object altogether, so looking it up finds no such
  // property.
  static void fillWorld(TestWorld& world, bool hour, bool minute)
  {
    world.rootHandle = rootHandle;
    world.add(ObjectDescription(rootHandle, QStringLiteral("root"), {Item::objectProperty(QStringLiteral("world"), QString(), PropertyFlags::AccessRead)}));
    ObjectDescription clock(clockHandle, QStringLiteral("clock"),
      {
        Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world.clock"), PropertyFlags::AccessRead),
        Item::property(QStringLiteral("freeze"), ValueType::Boolean, false),
      });
    if(hour)
      clock.add(Item::property(QStringLiteral("hour"), ValueType::Integer, 3, PropertyFlags::AccessRead));
    if(minute)
      clock.add(Item::property(QStringLiteral("minute"), ValueType::Integer, 0, PropertyFlags::AccessRead));
    world.add(clock);
  }
};

// Widgets are created here, so the tests need the full QApplication that this macro sets up.
QTEST_MAIN(ClockTest)
#include "tst_clock.moc"
