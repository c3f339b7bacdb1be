/*
 * Checks three small widgets by looking at what they paint, how often they repaint and how they
 * react to input. Painting is tested by grabbing a widget into an image and comparing single
 * pixels, with lampRect() working out where the lamp should lie. Repaints are counted by a
 * PaintCounter attached after the window is exposed, so the first paints stay out of the count.
 * The spinner tests follow the enabled state of the parent through start, stop and destruction.
 * Two tests only save pictures for viewing by eye and fail just when saving fails.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <memory>

#include "editors/alertwidget.hpp"
#include "editors/ledwidget.hpp"
#include "editors/waitingspinnerwidget.hpp"

// Lets the enum be stored in a QVariant, which the data column and QFETCH in ledPaintsState()
// depend on.
Q_DECLARE_METATYPE(LEDWidget::State)

namespace
{
//! Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
  explicit PaintCounter(QWidget* widget)
  {
    widget->installEventFilter(this);
  }
  int count = 0;

protected:
  // Returning false passes the event on, so the widget still paints while being counted.
  bool eventFilter(QObject* /*watched*/, QEvent* event) override
  {
    if(event->type() == QEvent::Paint)
      ++count;
    return false;
  }
};

// The folder comes from MORV_TEST_OUTPUT, or is the temporary folder when that is not set. The
// result of mkpath() is not looked at; a folder that could not be made shows up as a failed save
// in the caller.
QString outputPath(const QString& fileName)
{
  const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(dir);
  return QDir(dir).filePath(fileName);
}

//! Number of pixels of the colour on row y.
int countOnRow(const QImage& image, int y, const QColor& color)
{
  // Only exact matches count, so edge pixels blended with a neighbouring colour are left out.
  int n = 0;
  for(int x = 0; x < image.width(); ++x)
    if(image.pixelColor(x, y) == color)
      ++n;
  return n;
}

//! The lamp rectangle of a widget of size w x h.
QRect lampRect(const LEDWidget& led, int w, int h)
{
  const int mw = led.minimumWidth();
  const int mh = led.minimumHeight();
  // The smaller ratio wins and the scale never drops below 1. With a character width of 8 and a
  // minimum of 32 x 24, a widget of 64 x 24 has ratios 2 and 1, so s is 1 and the lamp is 24 x 8
  // at (20, 1). At 32 x 48 the scale is again 1 and the spare 24 rows are halved, which puts the
  // top at 13.
  const double s = std::max(1.0, std::min(double(w) / mw, double(h) / mh));
  const int yOffset = int((h - mh * s) * 0.5);
  const int lw = int(led.fontMetrics().averageCharWidth() * s * 3.0);
  const int lh = int(mh * s / 3.0);
  return QRect((w - lw) / 2, yOffset + 1, lw, lh);
}
}

// The banner, the lamp and the busy indicator: painting, repaint rules,
// clicks and the spinner's hold on its parent.
class EditorWidgetsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void alertSize()
  {
    AlertWidget alert;
    QCOMPARE(alert.minimumWidth(), 100);
    QCOMPARE(alert.minimumHeight(), int(std::lround(1.25 * alert.fontMetrics().height())));
    QCOMPARE(alert.type(), AlertWidget::Type::Error);

    QWidget parent;
    AlertWidget* error = AlertWidget::error("Object not found", &parent);
    QCOMPARE(error->parentWidget(), &parent);
    QCOMPARE(error->text(), "Object not found");
    QCOMPARE(error->type(), AlertWidget::Type::Error);
  }

  void alertRepaintsOnlyOnChange()
  {
    AlertWidget alert;
    alert.resize(200, 30);
    alert.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alert));
    PaintCounter paints(&alert);
    alert.setText("one");
    // The count is read without running the event loop, so setText() must have painted before it
    // returned. A repaint that was only scheduled would still give 0 here.
    QCOMPARE(paints.count, 1);
    alert.setText("one");
    // Error is the type the banner starts with, so this is no change either.
    alert.setType(AlertWidget::Type::Error);
    QCOMPARE(paints.count, 1);
    alert.setText("two");
    QCOMPARE(paints.count, 2);
  }

  void alertPaintsAndClipsText()
  {
    AlertWidget alert;
    // 200 wide letters cannot fit into 200 pixels, so the text is sure to run into the right
    // margin.
    alert.setText(QString(200, QLatin1Char('W')));
    alert.resize(200, 40);
    const QImage image = alert.grab().toImage();
    QCOMPARE(image.pixelColor(2, 3), QColor(Qt::gray));
    const QColor top = image.pixelColor(image.width() / 2, 0);
    QVERIFY2(top.red() > 150 && top.green() < 120, qPrintable(top.name()));
    // text in red reaches close to the right margin and stops there
    bool red = false;
    for(int x = image.width() - 20; x < image.width() - 5; ++x)
      for(int y = 0; y < image.height(); ++y)
        red = red || image.pixelColor(x, y) == QColor(Qt::red);
    QVERIFY(red);
    // clear of the rounded corners, the strip right of the margin is fill only
    for(int y = 8; y < image.height() - 8; ++y)
      for(int x = image.width() - 5; x < image.width() - 2; ++x)
        QCOMPARE(image.pixelColor(x, y), QColor(Qt::gray));
  }

  void ledColorSets()
  {
    const QList<std::pair<const LEDWidget::Colors*, QList<QColor>>> sets{
      {&LEDWidget::colors, {QColor("#202020"), QColor("#00bfff"), QColor(Qt::black)}},
      {&LEDWidget::colorsPurple, {QColor("#202020"), QColor("#ae37ff"), QColor("#3c0064")}},
      {&LEDWidget::colorsRed, {QColor("#202020"), QColor("#ff2020"), QColor("#802020")}},
      {&LEDWidget::colorsGreen, {QColor("#202020"), QColor("#20ff20"), QColor("#208020")}},
    };
    for(const auto& [set, expected] : sets)
    {
      // The undefined colour is invalid on purpose: ledPaintsState() expects the widget background
      // inside the lamp in that state.
      QVERIFY(!set->undefined.isValid());
      QCOMPARE(set->off, expected[0]);
      QCOMPARE(set->on, expected[1]);
      QCOMPARE(set->border, expected[2]);
      QCOMPARE(set->on.alpha(), 255);
    }
  }

  void ledPaintsState_data()
  {
    QTest::addColumn<LEDWidget::State>("state");
    QTest::newRow("undefined") << LEDWidget::State::Undefined;
    QTest::newRow("off") << LEDWidget::State::Off;
    QTest::newRow("on") << LEDWidget::State::On;
  }

  void ledPaintsState()
  {
    QFETCH(LEDWidget::State, state);
    LEDWidget led(LEDWidget::colorsRed);
    const QFontMetrics metrics = led.fontMetrics();
    QCOMPARE(led.minimumSize(), QSize(4 * metrics.averageCharWidth(), (3 * metrics.height()) / 2));
    led.setState(state);
    // Three times the minimum gives a lamp large enough for its centre to lie well clear of the
    // outline. With a minimum of 32 x 24 the widget is 96 x 72 and the lamp 72 x 24 at (12, 1). No
    // caption is set, so the centre pixel shows the bare fill.
    led.resize(led.minimumSize() * 3);
    const QImage image = led.grab().toImage();
    const QRect lamp = lampRect(led, led.width(), led.height());
    const QColor background = led.palette().color(QPalette::Window);
    const QColor inside = image.pixelColor(lamp.center());
    switch(state)
    {
      case LEDWidget::State::Undefined:
        QCOMPARE(inside, background);
        break;
      case LEDWidget::State::Off:
        QCOMPARE(inside, LEDWidget::colorsRed.off);
        break;
      case LEDWidget::State::On:
        QCOMPARE(inside, LEDWidget::colorsRed.on);
        break;
    }
    // outline in the border colour, nothing left of it
    QCOMPARE(image.pixelColor(lamp.center().x(), lamp.top()), LEDWidget::colorsRed.border);
    QCOMPARE(image.pixelColor(lamp.left() - 3, lamp.center().y()), background);
  }

  void ledScalesWithTheSmallerRatio()
  {
    LEDWidget led(LEDWidget::colors);
    led.setState(LEDWidget::State::On);
    const QSize minimum = led.minimumSize();
    auto lampWidth = [&led](QSize size)
    {
      led.resize(size);
      const QImage image = led.grab().toImage();
      const QRect lamp = lampRect(led, size.width(), size.height());
      // Counting the fill on the middle row measures the painted lamp without its outline.
      return countOnRow(image, lamp.center().y(), LEDWidget::colors.on);
    };
    const int atMinimum = lampWidth(minimum);
    QVERIFY(atMinimum > 0);
    const int doubled = lampWidth(minimum * 2);
    // The slack allows for sizes cut to whole pixels and for an outline that need not grow in step
    // with the fill.
    QVERIFY2(std::abs(doubled - 2 * atMinimum) <= 4, qPrintable(QString("%1 vs %2").arg(doubled).arg(atMinimum)));
    // twice the width alone: same lamp, centred
    const int wide = lampWidth(QSize(minimum.width() * 2, minimum.height()));
    QVERIFY(std::abs(wide - atMinimum) <= 1);
    const QRect lamp = lampRect(led, minimum.width() * 2, minimum.height());
    QCOMPARE(lamp.left() + lamp.width() / 2, minimum.width());
  }

  void ledCaptionFollowsOwnEnabledFlag()
  {
    LEDWidget led(LEDWidget::colorsGreen);
    led.setText("12");
    led.resize(led.minimumSize() * 2);
    const QImage enabled = led.grab().toImage();
    led.setEnabled(false);
    // The lamp keeps a flag of its own and leaves the one in QWidget set. Qt would withhold mouse
    // events from a truly disabled widget, and ledClicks() needs them to arrive.
    QVERIFY(led.QWidget::isEnabled());
    const QImage disabled = led.grab().toImage();
    QVERIFY(enabled != disabled);
    // the upper half of the lamp, clear of the caption, is the same
    const QRect full = lampRect(led, led.width(), led.height());
    // The area grows by 2 pixels to the left, top and right to take in the outline, and loses the
    // lower half of the lamp. A lamp of 48 x 16 gives 52 x 10. It begins one row above the image,
    // where copy() fills both pictures alike.
    const QRect lamp = full.adjusted(-2, -2, 2, -full.height() / 2);
    QCOMPARE(enabled.copy(lamp), disabled.copy(lamp));
  }

  void ledRepaintsOnlyOnChange()
  {
    LEDWidget led(LEDWidget::colors);
    led.show();
    QVERIFY(QTest::qWaitForWindowExposed(&led));
    PaintCounter paints(&led);
    // QTRY_COMPARE would pass at once on an unchanged count. Running the event loop first gives an
    // unwanted repaint the chance to show up before the count is compared.
    auto settled = [&paints](int count)
    {
      QTest::qWait(0);
      QCoreApplication::processEvents();
      return paints.count == count;
    };
    led.setState(LEDWidget::State::On);
    QTRY_COMPARE(paints.count, 1);
    led.setState(LEDWidget::State::On);
    QVERIFY(settled(1));
    led.setText("A");
    QTRY_COMPARE(paints.count, 2);
    led.setText("A");
    QVERIFY(settled(2));
    led.setEnabled(false);
    QTRY_COMPARE(paints.count, 3);
    led.setEnabled(false);
    QVERIFY(settled(3));
  }

  void ledClicks()
  {
    LEDWidget led(LEDWidget::colors);
    led.resize(60, 40);
    led.show();
    QVERIFY(QTest::qWaitForWindowExposed(&led));
    QSignalSpy clicked(&led, &LEDWidget::clicked);
    const QPoint inside(30, 20);

    QTest::mousePress(&led, Qt::LeftButton, {}, inside);
    // The widget is 60 wide, so x = 70 lies outside and the press made inside must not become a
    // click. The next pair fails for another reason: the left button is released without having
    // been pressed.
    QTest::mouseRelease(&led, Qt::LeftButton, {}, QPoint(70, 20));
    QTest::mousePress(&led, Qt::RightButton, {}, inside);
    QTest::mouseRelease(&led, Qt::LeftButton, {}, inside);
    QCOMPARE(clicked.size(), 0);

    QTest::mouseClick(&led, Qt::LeftButton, {}, inside);
    QCOMPARE(clicked.size(), 1);
    // the own enabled flag only greys the caption
    led.setEnabled(false);
    QTest::mouseClick(&led, Qt::LeftButton, {}, inside);
    QCOMPARE(clicked.size(), 2);
  }

  void ledColorSetsScreenshot()
  {
    // placed by hand: a layout would raise the lamps' minimum size, which
    // is what they scale against
    QWidget sheet;
    const QList<std::pair<QString, const LEDWidget::Colors*>> sets{
      {"colors", &LEDWidget::colors},
      {"colorsPurple", &LEDWidget::colorsPurple},
      {"colorsRed", &LEDWidget::colorsRed},
      {"colorsGreen", &LEDWidget::colorsGreen},
    };
    const QList<LEDWidget::State> states{LEDWidget::State::Undefined, LEDWidget::State::Off, LEDWidget::State::On};
    const QList<double> scales{1.0, 2.0};
    const QSize minimum = LEDWidget(LEDWidget::colors).minimumSize();
    int y = 4;
    for(const double scale : scales)
    {
      const QSize size(int(minimum.width() * scale), int(minimum.height() * scale));
      for(const auto& [name, set] : sets)
      {
        auto* label = new QLabel(name, &sheet);
        label->setGeometry(4, y, 100, size.height());
        int x = 110;
        int address = 1;
        for(const auto state : states)
        {
          auto* led = new LEDWidget(*set, &sheet);
          led->setState(state);
          // The captions run 1, 2, 3 over the states. The counter is raised after use, so the
          // unused lamp below gets 4.
          led->setText(QString::number(address++));
          led->setGeometry(x, y, size.width(), size.height());
          x += size.width() + 6;
        }
        // an address not in use: greyed caption
        auto* unused = new LEDWidget(*set, &sheet);
        unused->setState(LEDWidget::State::Off);
        unused->setText(QString::number(address));
        unused->setEnabled(false);
        unused->setGeometry(x, y, size.width(), size.height());
        y += size.height() + 4;
      }
      y += 8;
    }
    // The width is that of the widest row: the label column, then four lamps at double scale with
    // their gaps. A minimum width of 32 gives 110 + 4 * 70 = 390.
    sheet.resize(110 + 4 * (int(minimum.width() * 2) + 6), y);
    QVERIFY(sheet.grab().save(outputPath("led-colors.png")));
  }

  void spinnerHoldsItsParent()
  {
    QWidget parent;
    parent.resize(300, 200);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // The first flag centres the spinner on its parent, the second disables the parent while it
    // spins. spinnerFlags() shows the opposite: position (0, 0) and a parent left enabled.
    auto* spinner = new WaitingSpinnerWidget(&parent, true, true);
    QVERIFY(spinner->isHidden());
    spinner->start();
    QVERIFY(spinner->isSpinning());
    QVERIFY(spinner->isVisible());
    QVERIFY(!parent.isEnabled());
    QCOMPARE(spinner->geometry().center(), parent.rect().center());

    parent.resize(500, 400);
    QTRY_COMPARE(spinner->geometry().center(), parent.rect().center());

    // it turns
    const QImage first = spinner->grab().toImage();
    QTRY_VERIFY(spinner->grab().toImage() != first);

    // Deleted while still spinning, the spinner must give the parent its enabled state back
    // without a call to stop().
    delete spinner;
    QVERIFY(parent.isEnabled());
  }

  void spinnerFlags()
  {
    QWidget parent;
    parent.resize(300, 200);
    auto* spinner = new WaitingSpinnerWidget(&parent, false, false);
    spinner->start();
    QVERIFY(parent.isEnabled());
    QCOMPARE(spinner->pos(), QPoint(0, 0));
    spinner->stop();
    QVERIFY(!spinner->isSpinning());
    QVERIFY(spinner->isHidden());
  }

  void spinnerLeavesAnAlreadyDisabledParent()
  {
    QWidget parent;
    parent.setEnabled(false);
    {
      // The spinner goes out of scope while running. It must not enable a parent that it did not
      // disable itself.
      WaitingSpinnerWidget spinner(&parent);
      spinner.start();
    }
    QVERIFY(!parent.isEnabled());

    parent.setEnabled(true);
    WaitingSpinnerWidget spinner(&parent);
    spinner.start();
    // The second start() finds the parent disabled by the first. If it took that for the parent's
    // own state, the stop() below would leave the parent disabled for good.
    spinner.start();
    QVERIFY(!parent.isEnabled());
    spinner.stop();
    QVERIFY(parent.isEnabled());
    spinner.stop();
    QVERIFY(parent.isEnabled());
  }

  void spinnerDiesWithItsParent()
  {
    auto parent = std::make_unique<QWidget>();
    auto* spinner = new WaitingSpinnerWidget(parent.get());
    spinner->start();
    QSignalSpy destroyed(spinner, &QObject::destroyed);
    // The parent deletes its children, so the spinner is destroyed while running and with its
    // parent half torn down. Only the spy may be used after this, as the spinner pointer is
    // dangling.
    parent.reset();
    QCOMPARE(destroyed.size(), 1);
  }

  void spinnerScreenshot()
  {
    QWidget parent;
    parent.resize(160, 120);
    auto* label = new QLabel("content", &parent);
    label->move(10, 10);
    // Declared after the parent, the spinner is destroyed first and removes itself from the
    // children. In the other order the parent would try to delete an object on the stack.
    WaitingSpinnerWidget spinner(&parent);
    spinner.start();
    QVERIFY(parent.grab().save(outputPath("waiting-spinner.png")));
  }
};

// The macro supplies main() with a QApplication, which widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(EditorWidgetsTest)
#include "tst_editorwidgets.moc"
