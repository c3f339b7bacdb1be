/*
 * Tests the throttle's slider, buttons and speedometer one widget at a time, without the window
 * around them. Painting is checked by rendering into a recording device and turning the recorded
 * operations into short strings, which the tables of expected rows spell out. Input is checked by
 * sending mouse and wheel events and counting signals through spies. Function buttons also need a
 * served object, so their test starts a session, reads the writes that reached the server and
 * pushes changes back.
 */
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>

#include "recordingpaintdevice.hpp"
#include "itemevents.hpp"
#include "testsession.hpp"
#include "throttle/sliderwidget.hpp"
#include "throttle/speedometerwidget.hpp"
#include "throttle/throttlebutton.hpp"
#include "throttle/throttlefunctionbutton.hpp"
#include "throttle/throttlestyle.hpp"

namespace
{
//! What the widget paints, as the paint engine receives it.
std::vector<PaintOp> record(QWidget& widget)
{
  RecordingPaintDevice device(widget.size());
  // DrawChildren alone leaves out the window background, which would otherwise be recorded as one
  // more filled shape. The empty region stands for the whole widget, and the widget need not be
  // shown.
  widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  return device.ops();
}

// Keeps the painting order, so an index into the tick lines is the tick's number and back() is the
// operation painted last.
std::vector<PaintOp> ofKind(const std::vector<PaintOp>& ops, PaintOp::Kind kind)
{
  std::vector<PaintOp> result;
  for(const auto& op : ops)
    if(op.kind == kind)
      result.push_back(op);
  return result;
}

QString number(double value)
{
  // Rounds to two decimals, so float noise such as 0.50999999 compares as "0.51". A small negative
  // like -0.001 rounds to minus zero, which would print as "-0"; the comparison with 0 turns it
  // into plain "0".
  const double rounded = std::round(value * 100) / 100;
  return QString::number(rounded == 0 ? 0.0 : rounded);
}

QString rectText(const QRectF& r)
{
  return QStringLiteral("(%1,%2,%3,%4)").arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}

//! Bounds of the filled shapes in device coordinates with their brush colour.
QStringList fills(const std::vector<PaintOp>& ops)
{
  QStringList result;
  for(const auto& op : ops)
  {
    // The transform is applied before the bounds are taken, so shapes drawn under a translated or
    // scaled painter still compare in widget pixels. The pen's width is not included.
    QRectF bounds;
    if(op.kind == PaintOp::Kind::Path)
      bounds = op.transform.map(op.path).boundingRect();
    else if(op.kind == PaintOp::Kind::Rect)
      bounds = op.transform.mapRect(op.rect);
    else
      continue;
    // Outlines without a brush are left out, which is why a gauge with no badge adds nothing to
    // this list.
    if(op.brush.style() == Qt::NoBrush)
      continue;
    result.append(rectText(bounds) + QLatin1Char(' ') + op.brush.color().name());
  }
  return result;
}

// A NaN bound would come from dividing by an empty range. Paths are checked through their bounds
// and other kinds through the rect field; transforms play no part.
bool anyNaN(const std::vector<PaintOp>& ops)
{
  for(const auto& op : ops)
  {
    const QRectF r = op.kind == PaintOp::Kind::Path ? op.path.boundingRect() : op.rect;
    if(std::isnan(r.x()) || std::isnan(r.y()) || std::isnan(r.width()) || std::isnan(r.height()))
      return true;
  }
  return false;
}
}

// Qt Test runs each private slot as a test, except those ending in _data, which fill the rows for
// the slot of the same name. Each test builds its own widgets, so the tests share no state.
class TestThrottleControls : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // --- slider ---

  void sliderSetters_data()
  {
    // One row is one call on a slider with its default range of 0 to 1. Column b is read only for
    // setRange.
    QTest::addColumn<float>("start");
    QTest::addColumn<QString>("call");
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<QString>("after"); // minimum maximum value
    QTest::addColumn<int>("emits");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("value inside") << 0.f << "setValue" << 0.5f << 0.f << "0 1 0.5" << 1;
    QTest::newRow("value above: clamped") << 0.f << "setValue" << 2.f << 0.f << "0 1 1" << 1;
    // The value is already 0, so clamping -1 to 0 changes nothing and no signal is due.
    QTest::newRow("value below at the minimum: unchanged") << 0.f << "setValue" << -1.f << 0.f << "0 1 0" << 0;
    QTest::newRow("fuzzy equal value") << 0.5f << "setValue" << 0.5000001f << 0.f << "0 1 0.5" << 0;
    QTest::newRow("NaN value") << 0.5f << "setValue" << nan << 0.f << "0 1 0.5" << 0;
    // A range change moves the value silently: 0.5 becomes 0.2, yet valueChanged is not emitted.
    // The setMaximum, setMinimum and setRange rows all expect 0 signals.
    QTest::newRow("maximum below the value") << 0.5f << "setMaximum" << 0.2f << 0.f << "0 0.2 0.2" << 0;
    // A maximum below the minimum pulls the minimum down with it, so all three end at -1. The next
    // row is the mirror image, where a minimum of 2 pushes the maximum up.
    QTest::newRow("maximum below the minimum") << 0.5f << "setMaximum" << -1.f << 0.f << "-1 -1 -1" << 0;
    QTest::newRow("minimum above the maximum") << 0.5f << "setMinimum" << 2.f << 0.f << "2 2 2" << 0;
    QTest::newRow("range raises the value") << 0.f << "setRange" << 0.3f << 0.8f << "0.3 0.8 0.3" << 0;
    QTest::newRow("range lowers the value") << 0.9f << "setRange" << 0.f << 0.5f << "0 0.5 0.5" << 0;
    // Unlike the single setters, setRange does not reorder its bounds. With 0.8 and 0.2 the lower
    // bound wins and the value of 0.5 ends at 0.8.
    QTest::newRow("inverted range kept as given") << 0.5f << "setRange" << 0.8f << 0.2f << "0.8 0.2 0.8" << 0;
  }

  void sliderSetters()
  {
    QFETCH(float, start);
    QFETCH(QString, call);
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(QString, after);
    QFETCH(int, emits);

    SliderWidget slider;
    // Set before the spy is attached, so the signal for the start value is not counted.
    slider.setValue(start);
    QSignalSpy changed(&slider, &SliderWidget::valueChanged);
    if(call == QLatin1String("setValue"))
      slider.setValue(a);
    else if(call == QLatin1String("setMaximum"))
      slider.setMaximum(a);
    else if(call == QLatin1String("setMinimum"))
      slider.setMinimum(a);
    else
      slider.setRange(a, b);
    QCOMPARE(QStringLiteral("%1 %2 %3").arg(number(slider.minimum()), number(slider.maximum()), number(slider.value())), after);
    QCOMPARE(changed.size(), emits);
  }

  void sliderPosition_data()
  {
    // The handle is 12 px long and the groove starts 6 px in, so its centre travels from 12 to
    // length - 12. For a vertical length of 200 that is 176 px, and the value is 100 * (188 -
    // position) / 176: position 180 gives 8 / 176, or 4.55.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("value"); // "-" when nothing is emitted

    const int v = Qt::Vertical;
    const int h = Qt::Horizontal;
    QTest::newRow("top end: maximum") << v << 200 << 12 << "100";
    // The press maps to 0, which the slider already has, so no signal is expected here either.
    QTest::newRow("bottom end: minimum") << v << 200 << 188 << "-";
    QTest::newRow("middle") << v << 200 << 100 << "50";
    QTest::newRow("in the top dead zone") << v << 200 << 3 << "100";
    QTest::newRow("near the bottom") << v << 200 << 180 << "4.55";
    QTest::newRow("horizontal: right end") << h << 200 << 188 << "100";
    // Horizontally the value grows to the right: (56 - 12) / 176 is 0.25, hence 25.
    QTest::newRow("horizontal: left quarter") << h << 200 << 56 << "25";
    // At 24 px the travel is 24 - 24 = 0 and at 10 px it is negative. A press must then do nothing
    // rather than divide by the travel.
    QTest::newRow("no track: 24 px") << v << 24 << 12 << "-";
    QTest::newRow("no track: 10 px") << v << 10 << 2 << "-";
  }

  void sliderPosition()
  {
    QFETCH(int, orientation);
    QFETCH(int, length);
    QFETCH(int, position);
    QFETCH(QString, value);

    SliderWidget slider(Qt::Orientation(orientation), nullptr);
    slider.setMaximum(100);
    const bool vertical = orientation == Qt::Vertical;
    slider.resize(vertical ? QSize(40, length) : QSize(length, 40));
    QSignalSpy changed(&slider, &SliderWidget::valueChanged);
    const QPoint point = vertical ? QPoint(20, position) : QPoint(position, 20);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, point);
    // The release at the same point must not emit again; the count of 1 below covers press and
    // release together.
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, point);
    if(value == QLatin1String("-"))
      QCOMPARE(changed.size(), 0);
    else
    {
      QCOMPARE(changed.size(), 1);
      QCOMPARE(number(changed.at(0).at(0).toFloat()), value);
      QVERIFY(!std::isnan(slider.value()));
    }
  }

  void sliderDrag()
  {
    SliderWidget slider;
    // A height of 224 leaves 200 px of travel, from 12 to 212, so one pixel is 0.005 of the range.
    slider.resize(40, 224);
    QSignalSpy changed(&slider, &SliderWidget::valueChanged);
    // moves count only with the left button down
    QMouseEvent hover(QEvent::MouseMove, QPointF(20, 50), QPointF(20, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &hover);
    QCOMPARE(changed.size(), 0);
    // A right press at the top end would give 1 if it counted.
    QTest::mousePress(&slider, Qt::RightButton, Qt::NoModifier, QPoint(20, 12));
    QCOMPARE(changed.size(), 0);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(20, 112));
    // The second 100 repeats the position and must not emit. The others give (212 - 100) / 200 =
    // 0.56, then 0.75 at 62 and 1 at 12; the press at 112 has already given 0.5.
    for(int y : {100, 100, 62, 12})
    {
      // A move names no button of its own; the held left button is in the buttons argument, and
      // that is what makes it a drag.
      QMouseEvent move(QEvent::MouseMove, QPointF(20, y), slider.mapToGlobal(QPointF(20, y)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&slider, &move);
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    // After the release a move is only a hover again. At y = 50 it would add 0.81 to the list if
    // the slider still followed it.
    QApplication::sendEvent(&slider, &hover);
    QStringList values;
    for(const auto& args : changed)
      values.append(number(args.at(0).toFloat()));
    QCOMPARE(values, (QStringList{"0.5", "0.56", "0.75", "1"}));
  }

  void sliderWheel_data()
  {
    QTest::addColumn<float>("start");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("emits");

    QTest::newRow("one notch up") << 0.5f << QPoint(0, 120) << "0.51" << 1;
    QTest::newRow("up at the maximum") << 1.f << QPoint(0, 120) << "1" << 0;
    // The size of the turn does not matter, only its direction: -15, an eighth of a notch, moves
    // the same 0.01 as a full 120.
    QTest::newRow("down") << 0.5f << QPoint(0, -15) << "0.49" << 1;
    // Here the vertical angle is 0, which is not upwards, so it counts as a step down even though
    // the horizontal angle is positive.
    QTest::newRow("horizontal: down a step") << 0.5f << QPoint(120, 0) << "0.49" << 1;
  }

  void sliderWheel()
  {
    QFETCH(float, start);
    QFETCH(QPoint, angle);
    QFETCH(QString, value);
    QFETCH(int, emits);

    SliderWidget slider;
    slider.resize(40, 200);
    slider.setValue(start);
    QSignalSpy changed(&slider, &SliderWidget::valueChanged);
    const QPointF position(20, 100);
    QWheelEvent event(position, position, QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Starts the event as ignored, so the check below proves that the slider accepted it. That
    // holds at the maximum too, where the value does not move.
    event.ignore();
    QApplication::sendEvent(&slider, &event);
    QVERIFY(event.isAccepted());
    QCOMPARE(number(slider.value()), value);
    QCOMPARE(changed.size(), emits);
  }

  void sliderPainting_data()
  {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("shapes");

    const int v = Qt::Vertical;
    // The first shape is the groove and the second the handle. The handle's top is 6 + (1 - value
    // / maximum) * 176, so one half gives 6 + 88 = 94.
    QTest::newRow("vertical, half") << v << QSize(40, 200) << 1.f << 0.5f << true
                                    << QStringList{"(17,6,9,188) #212121", "(1,94,38,12) #ffffff"};
    QTest::newRow("vertical, top, disabled") << v << QSize(40, 200) << 1.f << 1.f << false
                                             << QStringList{"(17,6,9,188) #212121", "(1,6,38,12) #b4b4b4"};
    // Horizontally the fraction counts from the left: 1 of 4 is a quarter, and 6 + 0.25 * 176 =
    // 50.
    QTest::newRow("horizontal, quarter") << int(Qt::Horizontal) << QSize(200, 40) << 4.f << 1.f << true
                                         << QStringList{"(6,17,188,9) #212121", "(50,1,12,38) #ffffff"};
    // With minimum and maximum both 0 the fraction would be 0 / 0. The handle must rest at the
    // bottom, 6 + 176 = 182, and no coordinate may be NaN.
    QTest::newRow("empty range: handle at the bottom") << v << QSize(40, 200) << 0.f << 0.f << true
                                                       << QStringList{"(17,6,9,188) #212121", "(1,182,38,12) #ffffff"};
  }

  void sliderPainting()
  {
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(float, maximum);
    QFETCH(float, value);
    QFETCH(bool, enabled);
    QFETCH(QStringList, shapes);

    SliderWidget slider(Qt::Orientation(orientation), nullptr);
    slider.resize(size);
    // The maximum goes in before the value, as the value would otherwise be clamped to the default
    // maximum of 1.
    slider.setMaximum(maximum);
    slider.setValue(value);
    slider.setEnabled(enabled);
    const auto ops = record(slider);
    QVERIFY(!anyNaN(ops));
    QCOMPARE(fills(ops), shapes);
  }

  // --- buttons ---

  void buttonClick_data()
  {
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("clicked");

    QTest::newRow("same place") << QPoint(10, 10) << QPoint(10, 10) << int(Qt::LeftButton) << true;
    QTest::newRow("2 px away") << QPoint(10, 10) << QPoint(11, 11) << int(Qt::LeftButton) << true;
    // The distance adds both axes: 2 + 1 = 3 is one too many for a click, while 1 + 1 = 2 in the
    // row above still counts.
    QTest::newRow("3 px away") << QPoint(10, 10) << QPoint(12, 11) << int(Qt::LeftButton) << false;
    QTest::newRow("right button counts") << QPoint(10, 10) << QPoint(10, 12) << int(Qt::RightButton) << true;
    QTest::newRow("released outside") << QPoint(10, 10) << QPoint(90, 10) << int(Qt::LeftButton) << false;
  }

  void buttonClick()
  {
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(int, button);
    QFETCH(bool, clicked);

    ThrottleButton widget(QStringLiteral("0"), nullptr);
    widget.resize(60, 32);
    QSignalSpy pressed(&widget, &ThrottleButton::pressed);
    QSignalSpy released(&widget, &ThrottleButton::released);
    QSignalSpy clicks(&widget, &ThrottleButton::clicked);
    QTest::mousePress(&widget, Qt::MouseButton(button), Qt::NoModifier, press);
    QTest::mouseRelease(&widget, Qt::MouseButton(button), Qt::NoModifier, release);
    // pressed and released are emitted in each row, also when the pointer has moved too far or
    // left the widget; only clicked depends on the distance.
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(released.size(), 1);
    QCOMPARE(clicks.size(), clicked ? 1 : 0);
    QCOMPARE(widget.focusPolicy(), Qt::NoFocus);
  }

  void buttonSizeAndFace()
  {
    ThrottleButton button(QStringLiteral("0"), nullptr);
    const int textWidth = button.fontMetrics().boundingRect(QStringLiteral("0")).width();
    // The width is the text plus 16 px, but at least 32; the height stays 32.
    QCOMPARE(button.minimumSizeHint(), QSize(std::max(16 + textWidth, 32), 32));
    button.setText(QStringLiteral("Emergency stop"));
    QCOMPARE(button.minimumSizeHint().width(), 16 + button.fontMetrics().boundingRect(QStringLiteral("Emergency stop")).width());
    // An image that cannot be found does not shrink the button to the square icon size: the hint
    // still follows the text.
    button.setResource(QStringLiteral(":/light/no-such-image.svg"));
    QCOMPARE(button.minimumSizeHint().height(), 32);
    QVERIFY(button.minimumSizeHint().width() > 32);
    button.setResource(QStringLiteral(":/light/decoder_function.sound.svg"));
    QCOMPARE(button.minimumSizeHint(), QSize(32, 32));

    // the face fills the widget; a disabled face is grey whatever the colour
    button.resize(40, 40);
    button.setColor(ThrottleStyle::buttonActiveColor);
    auto ops = record(button);
    // The face is painted before the image, so it is the first fill. Its bounds lie half a pixel
    // inside the 40 x 40 widget on each side.
    QCOMPARE(fills(ops).first(), QStringLiteral("(0.5,0.5,39,39) #03dac6"));
    // an image replaces the text
    QVERIFY(ofKind(ops, PaintOp::Kind::Text).empty());
    button.setEnabled(false);
    ops = record(button);
    QCOMPARE(fills(ops).first(), QStringLiteral("(0.5,0.5,39,39) #808080"));

    // Clearing the resource brings back the text set earlier, which the button has kept all along.
    // It is painted whole, although 40 px is narrower than the hint.
    button.setResource(QString());
    button.setEnabled(true);
    ops = record(button);
    const auto texts = ofKind(ops, PaintOp::Kind::Text);
    QCOMPARE(texts.size(), size_t(1));
    QCOMPARE(texts[0].text, QStringLiteral("Emergency stop"));
    QCOMPARE(texts[0].pen.color(), ThrottleStyle::buttonTextColor);
  }

  void functionButton_data()
  {
    using I = ItemDescription;
    // One row is a served function object, the resource name the button should report and the
    // values it should write for one press and release. The name holds markup characters to show
    // that the tooltip treats it as plain text.
    QTest::addColumn<QList<ItemDescription>>("items");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("image"); // the resource; shown when it exists
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("writes"); // of a press and release

    const auto number = I::property(QStringLiteral("number"), ValueType::Integer, 7);
    const auto name = I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("<b>Horn</b>"));
    const auto type = [](int t) { return I::enumProperty(QStringLiteral("type"), QStringLiteral("decoder_function_type"), t); };
    const auto function = [](int f) { return I::enumProperty(QStringLiteral("function"), QStringLiteral("decoder_function_function"), f); };
    const auto value = [](bool v) { return I::property(QStringLiteral("value"), ValueType::Boolean, v); };

    QTest::newRow("sound: its image") << QList<ItemDescription>{number, name, type(0), function(2), value(false)} << "F7" << ":/light/decoder_function.sound.svg" << true << QStringList{"true"};
    // A toggle writes the opposite of the current value, once per press and release: from true it
    // sends "false" and nothing more.
    QTest::newRow("mute, on: toggled off") << QList<ItemDescription>{number, name, type(0), function(3), value(true)} << "F7" << ":/light/decoder_function.mute.svg" << true << QStringList{"false"};
    QTest::newRow("generic: no image, F<n>") << QList<ItemDescription>{number, name, type(1), function(0), value(false)} << "F7" << ":/light/decoder_function.generic.svg" << true << QStringList{"true"};
    QTest::newRow("hold: on from press to release") << QList<ItemDescription>{number, name, type(2), function(4), value(false)} << "F7" << ":/light/decoder_function.smoke.svg" << true << QStringList{"true", "false"};
    // Only the low byte of the type counts: 258 is 0x102, whose low byte is 2, so the button holds
    // just as in the row above.
    QTest::newRow("hold as one byte") << QList<ItemDescription>{number, name, type(258), function(1), value(false)} << "F7" << ":/light/decoder_function.light.svg" << true << QStringList{"true", "false"};
    QTest::newRow("unknown function: text") << QList<ItemDescription>{number, name, type(0), function(9), value(false)} << "F7" << "" << true << QStringList{"true"};
    // The function number is not cut down: 65538 is 0x10002, and its low 16 bits would be 2, the
    // sound image. It must count as unknown instead.
    QTest::newRow("function past 16 bits: text") << QList<ItemDescription>{number, name, type(0), function(65538), value(false)} << "F7" << "" << true << QStringList{"true"};
    QTest::newRow("no number") << QList<ItemDescription>{name, type(0), function(0), value(false)} << "F?" << ":/light/decoder_function.generic.svg" << true << QStringList{"true"};
    QTest::newRow("no type: toggles") << QList<ItemDescription>{number, function(0), value(false)} << "F7" << ":/light/decoder_function.generic.svg" << true << QStringList{"true"};
    QTest::newRow("no function: text") << QList<ItemDescription>{number, type(0), value(false)} << "F7" << "" << true << QStringList{"true"};
    // Without a value property there is nothing to write, so even a hold type sends no frame.
    QTest::newRow("no value: disabled") << QList<ItemDescription>{number, name, type(2), function(2)} << "F7" << ":/light/decoder_function.sound.svg" << false << QStringList();
  }

  void functionButton()
  {
    QFETCH(QList<ItemDescription>, items);
    QFETCH(QString, text);
    QFETCH(QString, image);
    QFETCH(bool, enabled);
    QFETCH(QStringList, writes);

    TestSession session;
    session.world.add({1, QStringLiteral("root"), {ItemDescription::objectProperty(QStringLiteral("world"), QString())}});
    session.world.rootHandle = 1;
    // QFETCH gives a local copy, so adding the id here leaves the row's own data alone. The id is
    // what getObject looks up below.
    items.prepend(ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("f7")));
    session.world.add(ObjectDescription(7, QStringLiteral("decoder_function"), items));
    // writes are taken, not echoed: the button waits for the server
    session.server.setHandler(Message::Command::SetProperty, [](const TestServer::Frame&) {});
    QVERIFY(session.start());
    ObjectPtr object = session.getObject(QStringLiteral("f7"));
    QVERIFY(object);

    {
      ThrottleFunctionButton button(object, nullptr);
      button.resize(48, 32);
      QCOMPARE(button.text(), text);
      // The resource name is set even when no such image exists; whether text is drawn depends on
      // the file, which is checked next.
      QCOMPARE(button.resource(), image);
      // the program draws sound and mute; the others show their number
      const bool drawn = image.endsWith(QLatin1String("sound.svg")) || image.endsWith(QLatin1String("mute.svg"));
      QCOMPARE(QFile::exists(image), drawn);
      const auto texts = ofKind(record(button), PaintOp::Kind::Text);
      QCOMPARE(texts.size(), drawn ? size_t(0) : size_t(1));
      QCOMPARE(button.isEnabled(), enabled);
      QCOMPARE(button.focusPolicy(), Qt::NoFocus);
      // Rows without a name property skip this check. The tooltip must equal Qt's own plain text
      // conversion, so that <b> is shown and not applied.
      if(object->getProperty(QStringLiteral("name")))
        QCOMPARE(button.toolTip(), Qt::convertFromPlainText(QStringLiteral("<b>Horn</b>"), Qt::WhiteSpaceNormal));
      const bool on = object->getPropertyValueBool(QStringLiteral("value"), false);
      QCOMPARE(button.color(), on ? ThrottleStyle::buttonActiveColor : ThrottleStyle::buttonColor);

      if(enabled)
      {
        QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
      }
      else
      {
        // what a press would do if one got through
        button.press();
        button.release();
      }
      // Looking up an id that does not exist makes a round trip. Once its error is back, the
      // writes sent before it have reached the server and can be listed.
      std::optional<Error> error;
      session.getObject(QStringLiteral("sync"), &error);
      QStringList sent;
      for(const auto& frame : session.server.frames(Message::Command::SetProperty))
      {
        // The leading 11 bytes are compared with those of a reference payload for handle 7 and
        // "value", which stops short of the written boolean. That boolean is then read from the
        // last byte, 1 for true.
        QVERIFY(frame.payload().startsWith(ItemEvents::setPropertyPayload(7, QStringLiteral("value"), ValueType::Boolean, true).left(11)));
        sent.append(frame.payload().endsWith('\1') ? QStringLiteral("true") : QStringLiteral("false"));
      }
      QCOMPARE(sent, writes);
      // No echo has come back, so the colour is still that of the old value: the button shows the
      // server's state, not the one it asked for.
      QCOMPARE(button.color(), on ? ThrottleStyle::buttonActiveColor : ThrottleStyle::buttonColor);

      // the number, name and value follow the server
      if(object->getProperty(QStringLiteral("number")) && enabled)
      {
        // The wait is on the value, which is pushed after the number. Changes arrive in order, so
        // by then the number has been updated too.
        QSignalSpy echoed(object->getProperty(QStringLiteral("value")), &BaseProperty::valueChanged);
        session.server.pushChange(7, QStringLiteral("number"), 12);
        session.server.pushChange(7, QStringLiteral("value"), !on);
        QVERIFY(echoed.wait(5000));
        QCOMPARE(button.text(), QStringLiteral("F12"));
        QCOMPARE(button.color(), !on ? ThrottleStyle::buttonActiveColor : ThrottleStyle::buttonColor);
      }
    }
  }

  // --- speedometer ---

  void speedometerTicks_data()
  {
    // Tick i of 0 to 108 is lit when it lies below 108 * speed / maximum. Runs are written as
    // "first-last colour", where #00ffff is lit, #004040 unlit, #ff0000 lit past the limit,
    // #800000 unlit past it and #ffffff the target.
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("limit");
    QTest::addColumn<double>("target");
    QTest::addColumn<QString>("runs");

    // NaN as limit or target means that there is none.
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("standing, no limit") << 0.0 << 1.0 << none << none << "0-108 #004040";
    // The comparison is strict: at full speed tick 108 is not below 108 and stays unlit. Only a
    // speed above the maximum lights it, as in the next row.
    QTest::newRow("at the maximum") << 1.0 << 1.0 << none << none << "0-107 #00ffff, 108 #004040";
    QTest::newRow("above the maximum") << 2.0 << 1.0 << none << none << "0-108 #00ffff";
    QTest::newRow("maximum 0") << 0.0 << 0.0 << none << none << "0-108 #00ffff";
    // With a maximum of 0 there is no scale to place things on, so the limit and the target leave
    // no mark and all ticks are lit.
    QTest::newRow("maximum 0, running") << 5.0 << 0.0 << 3.0 << 1.0 << "0-108 #00ffff";
    // A NaN speed lights the whole scale, yet the target is still marked at 0.5 * 108 = 54.
    QTest::newRow("NaN speed") << none << 1.0 << none << 0.5 << "0-53 #00ffff, 54 #ffffff, 55-108 #00ffff";
    QTest::newRow("infinite speed") << std::numeric_limits<double>::infinity() << 1.0 << none << none << "0-108 #00ffff";
    // The limit falls on tick 54 and the speed on tick 81, so ticks 54 to 80 are lit in the
    // limit's colour and the rest are dark red.
    QTest::newRow("over a lower limit") << 0.75 << 1.0 << 0.5 << none << "0-53 #00ffff, 54-80 #ff0000, 81-108 #800000";
    QTest::newRow("under a higher limit") << 0.25 << 1.0 << 0.75 << none << "0-26 #00ffff, 27-80 #004040, 81-108 #800000";
    QTest::newRow("at the limit") << 0.5 << 1.0 << 0.5 << none << "0-53 #00ffff, 54-108 #800000";
    QTest::newRow("target at the speed") << 0.5 << 1.0 << none << 0.5 << "0-53 #00ffff, 54 #ffffff, 55-108 #004040";
    // Values are scaled by the maximum first: 80 / 160 gives tick 54 and 120 / 160 gives tick 81.
    QTest::newRow("target above") << 80.0 << 160.0 << none << 120.0 << "0-53 #00ffff, 54-80 #004040, 81 #ffffff, 82-108 #004040";
    // Neither extreme may overflow when turned into a tick: the speed lights all of them, and the
    // target far below 0 marks none.
    QTest::newRow("huge speed") << 1e300 << 1.0 << none << -1e300 << "0-108 #00ffff";
  }

  void speedometerTicks()
  {
    QFETCH(double, speed);
    QFETCH(double, maximum);
    QFETCH(double, limit);
    QFETCH(double, target);
    QFETCH(QString, runs);

    SpeedoMeterWidget gauge;
    gauge.resize(200, 200);
    gauge.setSpeedMax(maximum);
    gauge.setSpeed(speed);
    gauge.setSpeedLimit(limit);
    gauge.setSpeedTarget(target);
    const auto lines = ofKind(record(gauge), PaintOp::Kind::Line);
    QCOMPARE(lines.size(), size_t(SpeedoMeterWidget::tickCount));

    QStringList result;
    size_t first = 0;
    // Goes one past the end so that the last run is closed as well. A run of a single tick is
    // written as its index alone, such as "54".
    for(size_t i = 1; i <= lines.size(); ++i)
      if(i == lines.size() || lines[i].pen.color() != lines[first].pen.color())
      {
        const QString range = i - 1 == first ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(i - 1);
        result.append(range + QLatin1Char(' ') + lines[first].pen.color().name());
        first = i;
      }
    QCOMPARE(result.join(QStringLiteral(", ")), runs);
  }

  void speedometerGeometry()
  {
    SpeedoMeterWidget gauge;
    QCOMPARE(gauge.minimumSizeHint(), QSize(150, 150));
    QVERIFY(gauge.hasHeightForWidth());
    QCOMPARE(gauge.heightForWidth(230), 230);

    // 300 x 200: D = 190 at e = 4.75, kept at the left
    gauge.resize(300, 200);
    // The shorter side sets the size: D is 0.95 * 200 = 190 and the margin e is D / 40 = 4.75,
    // which puts the centre at 4.75 + 95 = 99.75 both ways.
    const auto ops = record(gauge);
    const auto lines = ofKind(ops, PaintOp::Kind::Line);
    QCOMPARE(lines.size(), size_t(109));
    const auto end = [](const PaintOp& op, bool outer) { return op.map(outer ? op.line.p1() : op.line.p2()); };
    // tick 54 at the top, 0.48 D to 0.45 D from the centre (99.75, 99.75)
    QCOMPARE(rectText(QRectF(end(lines[54], true), end(lines[54], false))), QStringLiteral("(99.75,8.55,0,5.7)"));
    QCOMPARE(lines[54].pen.widthF(), 1.9);
    QCOMPARE(lines[54].pen.capStyle(), Qt::SquareCap);
    QCOMPARE(lines[54].pen.joinStyle(), Qt::BevelJoin);
    // ticks 0 and 108 135 degrees to each side of the top
    const QPointF p0 = end(lines[0], true);
    const QPointF p108 = end(lines[108], true);
    // Equal distances left and right of the centre line make the x values add up to twice the
    // centre. The 108 steps cover 270 degrees, 2.5 degrees each.
    QCOMPARE(number(p0.x() + p108.x()), number(2 * 99.75));
    QCOMPARE(number(p0.y()), number(p108.y()));
    QCOMPARE(number(std::hypot(p0.x() - 99.75, p0.y() - 99.75)), number(0.48 * 190));
    // Tick 0 must be at the lower left, so the scale runs clockwise over the top.
    QVERIFY(p0.x() < 99.75 && p0.y() > 99.75);

    const auto paths = ofKind(ops, PaintOp::Kind::Path);
    QVERIFY(!paths.empty());
    // The first path is the rim, whose box is the full circle of diameter D at offset e.
    QCOMPARE(rectText(paths.front().transform.map(paths.front().path).boundingRect()), QStringLiteral("(4.75,4.75,190,190)"));
    QCOMPARE(paths.front().pen.color(), QColor(Qt::white));
  }

  void speedometerTexts_data()
  {
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("texts");

    // Halves round away from zero, so 12.5 shows 13 and -12.5 shows -13. The number is painted
    // before the unit, and an empty unit paints no text at all.
    QTest::newRow("rounded up") << 12.5 << "km/h" << QStringList{"13", "km/h"};
    QTest::newRow("negative, away from zero") << -12.5 << "" << QStringList{"-13"};
    // Rounding -0.4 gives minus zero, which must be shown as "0" without a sign.
    QTest::newRow("just below zero") << -0.4 << "mph" << QStringList{"0", "mph"};
    QTest::newRow("NaN: no number") << std::numeric_limits<double>::quiet_NaN() << "m/s" << QStringList{"m/s"};
    // 1e20 is past the range of a 64-bit integer, about 9.2e18, so this row would fail if the text
    // were made through one.
    QTest::newRow("huge") << 1e20 << "" << QStringList{"100000000000000000000"};
  }

  void speedometerTexts()
  {
    QFETCH(double, speed);
    QFETCH(QString, unit);
    QFETCH(QStringList, texts);

    SpeedoMeterWidget gauge;
    gauge.resize(200, 200);
    gauge.setSpeed(speed);
    gauge.setUnit(unit);
    QStringList drawn;
    for(const auto& op : ofKind(record(gauge), PaintOp::Kind::Text))
      drawn.append(op.text);
    QCOMPARE(drawn, texts);
  }

  void speedometerEStopBadge()
  {
    SpeedoMeterWidget gauge;
    gauge.resize(240, 240);
    gauge.setSpeedMax(160);
    gauge.setSpeedTarget(60);
    gauge.setSpeed(42);
    gauge.setUnit(QStringLiteral("km/h"));
    gauge.setEStop(true);
    const auto ops = record(gauge);

    const QStringList shapes = fills(ops);
    // The rim has no brush and ticks are lines, so the badge is the only filled shape.
    QCOMPARE(shapes.size(), 1);
    QVERIFY(shapes[0].endsWith(QLatin1String("#cf6679")));
    QRectF badge;
    for(const auto& op : ops)
      if(op.kind == PaintOp::Kind::Path && op.brush.style() != Qt::NoBrush)
        badge = op.transform.map(op.path).boundingRect();
    // D = 228, e = 5.7: centred across, in the upper half of the gauge
    const double D = 228;
    const double e = 5.7;
    QVERIFY(std::abs(badge.center().x() - (e + D / 2)) <= 1.5);
    QVERIFY(badge.top() > e && badge.bottom() < e + D / 2);
    // The badge's middle is expected a quarter of the way down the gauge, at 5.7 + 57 = 62.7, give
    // or take 2.5 px.
    QVERIFY(std::abs(badge.center().y() - (e + D / 4)) <= 2.5);
    const auto texts = ofKind(ops, PaintOp::Kind::Text);
    // The label must be the last text painted, otherwise the speed or the unit could cover it.
    QCOMPARE(texts.back().text, QStringLiteral("ESTOP"));
    QCOMPARE(texts.back().pen.color(), ThrottleStyle::buttonTextColor);

    QImage image(gauge.size(), QImage::Format_ARGB32);
    image.fill(ThrottleStyle::backgroundColor);
    gauge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    // The picture is saved before its pixel is checked, so it is there to look at when that check
    // fails.
    QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("speedometer-estop.png"))));
    // Samples 3 px inside the badge's right edge at half its height, a spot beside the label, to
    // find the plain badge colour in a real image.
    QCOMPARE(image.pixelColor(badge.center().toPoint() + QPoint(int(badge.width() / 2) - 3, 0)), ThrottleStyle::buttonEStopColor);
  }

  void speedometerTinyFonts()
  {
    // pixel sizes never reach 0
    SpeedoMeterWidget gauge;
    gauge.resize(8, 8);
    gauge.setEStop(true);
    gauge.setUnit(QStringLiteral("mph"));
    // Turns any warning from here to the end of the test into a failure. Qt warns when a font's
    // pixel size is 0 or less, which is what sizes scaled down to an 8 px gauge could reach.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const auto ops = record(gauge);
    QCOMPARE(ofKind(ops, PaintOp::Kind::Line).size(), size_t(109));
  }
};

// Provides main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file rather than in a header.
QTEST_MAIN(TestThrottleControls)
#include "tst_throttlecontrols.moc"
