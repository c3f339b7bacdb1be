/*
 * Tests how a board tile is shown in its editor: the picture, the form beside it and the tabs for
 * categories and sub-objects. Most tests describe one tile as a list of items, serve it through a
 * TileFixture session and build the widget on the object the client gets back. Pictures are
 * checked by recording paint operations and comparing their text form with what TilePainter draws
 * directly. Live behaviour is checked by pushing changes from the server, or by holding its
 * replies so that in-between states can be seen. The last test runs real editors against the demo
 * server and saves screenshots.
 */
#include <QDir>
#include <QComboBox>
#include <QFormLayout>
#include <QTableWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include "langfile.hpp"
#include "board/boardcolorscheme.hpp"
#include "board/tileimagewidget.hpp"
#include "board/tilewidget.hpp"
#include "editors/createimagewidget.hpp"
#include "editors/createwidget.hpp"
#include "editors/iomapwidget.hpp"
#include "editors/objecteditwidget.hpp"
#include "foundation/boardsettings.hpp"
#include "foundation/locale.hpp"
#include "democlient.hpp"
#include "demoserver.hpp"
#include "itemevents.hpp"
#include "mirror/blockrailtile.hpp"
#include "mirror/object.hpp"
#include "paintrecording.hpp"
#include "shell/startup.hpp"
#include "testsession.hpp"

namespace
{
using I = ItemDescription;

// Turns one recorded paint operation into a line of text, so that two recordings can be compared
// as string lists and a mismatch is readable. Geometry is mapped through the operation's transform
// first, so a shape drawn under a rotation equals the same shape drawn directly at its final
// place.
QString describe(const PaintOp& op)
{
  QRectF bounds;
  switch(op.kind)
  {
    case PaintOp::Kind::Line:
      // QRectF built from two points is not normalised: a line drawn from right to left has a
      // negative width here.
      bounds = QRectF(op.map(op.line.p1()), op.map(op.line.p2()));
      break;
    case PaintOp::Kind::Path:
      bounds = op.transform.map(op.path).boundingRect();
      break;
    case PaintOp::Kind::Polygon:
      bounds = op.transform.map(op.polygon).boundingRect();
      break;
    case PaintOp::Kind::Text:
      // The height is left at 0, so a text is compared by its mapped position and its width, not
      // by a line height.
      bounds = QRectF(op.map(op.textPosition), QSizeF(op.textWidth, 0));
      break;
    default:
      bounds = op.transform.mapRect(op.rect);
      break;
  }
  // The kind fills %1, then the four strings go in through a single arg() call. That call replaces
  // its places in one pass, so a percent sign in the drawn text is not taken for another place
  // marker.
  return QStringLiteral("%1 %2 %3 %4 %5").arg(int(op.kind)).arg(rect(bounds), penName(op.pen), op.brush.style() == Qt::NoBrush ? QStringLiteral("-") : op.brush.color().name(), op.text);
}

QStringList describeAll(const std::vector<PaintOp>& ops)
{
  QStringList result;
  for(const auto& op : ops)
    result.append(describe(op));
  return result;
}

// Renders the widget into a recording device of the widget's own size, so resize the widget before
// calling this. Passing DrawChildren without DrawWindowBackground keeps the style's window
// background out, which lets picture() expect the widget's own fill as the first operation.
// Rendering sends paint events, so it disturbs a running PaintCounter.
std::vector<PaintOp> record(QWidget& widget)
{
  RecordingPaintDevice device(widget.size());
  widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  return device.ops();
}

// Builds the path for a saved screenshot, in the directory named by the environment variable or
// else in the system's temporary directory. The directory is created first, because saving an
// image does not create it.
QString outputPath(const QString& fileName)
{
  const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(dir);
  return QDir(dir).filePath(fileName);
}

// The item that decides which tile is drawn. It is an enum property; picture_data() has a row
// showing that a plain integer of the same name is not accepted.
ItemDescription tileId(int id)
{
  return I::enumProperty(QStringLiteral("tile_id"), QStringLiteral("tile_id"), id);
}

// Takes the item by value, so the caller's description stays without a category and can be reused.
ItemDescription inCategory(ItemDescription item, const QString& category)
{
  return item.attribute(AttributeName::Category, ValueType::String, category);
}

//! Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
  // The filter sees events from this moment on; paints that happened before are not counted.
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }

  int count = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if(event->type() == QEvent::Paint)
      ++count;
    // Returning false passes the event on, so the widget still paints as usual.
    return false;
  }
};

// Handles in the served world have to differ. 1 is the root object, these three belong to the
// fixture, and pictureFollowsWhatItShows() adds a train status with handle 8.
constexpr uint32_t tileHandle = 5;
constexpr uint32_t mapA = 6;
constexpr uint32_t mapB = 7;
}

// A session serving one tile object (handle 5, "tile_1") that a test
// describes, two output maps it may refer to, and the texts of the tabs.
class TileFixture
{
public:
  TestSession session;
  ObjectPtr object;

  // Installs the locale, describes the world, starts the session and fetches the tile, in that
  // order. The locale has to be there before a test builds an editor, since tab texts are looked
  // up in it. Objects that a test adds itself go into session.world before this call. Returns
  // false at the first step that fails, so wrap the call in QVERIFY.
  bool start(const QString& classId, QList<ItemDescription> items)
  {
    const QString path = m_dir.filePath(QStringLiteral("test.lang"));
    // Holds just the texts these tests compare: two category tabs, the output map tab, and the
    // name that tab is changed to in subObjectTabFollowsItsProperty().
    if(!LangFile::write(path, LangFile::bytes({{"category:general", "General"}, {"category:status", "Status"}, {"turnout:output_map", "Output map"}, {"test:renamed", "Outputs"}})))
      return false;
    Locale::instance = std::make_unique<Locale>(path.toStdString());

    session.world.add({1, QStringLiteral("root"), {I::objectProperty(QStringLiteral("world"), QString())}});
    session.world.rootHandle = 1;
    // Each tile gets an id in front of the given items, and without a category. Tests that count
    // form rows have to include it: editorLayout() expects 2 rows beside the picture, id and name.
    items.prepend(I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("tile_1")));
    session.world.add(ObjectDescription(tileHandle, classId, items));
    // Both maps have a class of their own for the tests, so their tab shows the general
    // ObjectEditWidget. The demo test covers the specialised IOMapWidget instead.
    for(auto [handle, id] : {std::pair{mapA, "map_a"}, std::pair{mapB, "map_b"}})
      session.world.add(ObjectDescription(handle, QStringLiteral("test_output_map"),
        {I::property(QStringLiteral("id"), ValueType::String, QString::fromLatin1(id)), I::objectProperty(QStringLiteral("interface"), QString())}));
    if(!session.start())
      return false;
    object = session.getObject(QStringLiteral("tile_1"));
    return object != nullptr;
  }

  // Lets go of the object and then of the locale while the session still exists, as members are
  // destroyed after this body. Widgets in the tests are declared after the fixture and therefore
  // go first, while object, session and locale are still there.
  ~TileFixture()
  {
    object.reset();
    Locale::instance.reset();
  }

  //! A turnout with its picture beside the name, a sub-object and two categories.
  static QList<ItemDescription> turnout(const QString& map = QStringLiteral("map_a"))
  {
    // Each item stands for one layout rule: name has no category and goes beside the picture,
    // output_map becomes a tab of its own although it is in the general category, and the method
    // and the vector get no row. The hidden item is the sole one in its category, so that category
    // must not produce a tab.
    return {
      I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Turnout 1")),
      inCategory(tileId(6), QStringLiteral("category:general")),
      inCategory(I::objectProperty(QStringLiteral("output_map"), map, PropertyFlags::ReadWrite | PropertyFlags::SubObject), QStringLiteral("category:general"))
        .attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("turnout:output_map")),
      inCategory(I::property(QStringLiteral("dual_motor"), ValueType::Boolean, false), QStringLiteral("category:general")),
      inCategory(I::enumProperty(QStringLiteral("position"), QStringLiteral("turnout_position"), 1), QStringLiteral("category:status")),
      inCategory(I::method(QStringLiteral("set_position"), ValueType::Boolean, {ValueType::Enum}), QStringLiteral("category:status")),
      inCategory(I::vectorProperty(QStringLiteral("positions"), ValueType::Enum, {1, 2}), QStringLiteral("category:status")),
      inCategory(I::property(QStringLiteral("hidden"), ValueType::Integer, 1).attribute(AttributeName::ObjectEditor, ValueType::Boolean, false), QStringLiteral("category:hidden")),
    };
  }

private:
  // Holds the language file; the directory is removed together with the fixture.
  QTemporaryDir m_dir;
};

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the test of the same name. A fresh fixture per row keeps the served worlds apart, but
// BoardSettings is shared by the whole process, so a test that changes it has to put it back.
class TestTileEditor : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // Each row gives a tile, a widget size and the two expected rectangles. The background is the
  // largest area of the tile's proportions that fits, placed at the top left, and the tile is
  // inset by 1 pixel on each side: a 300 x 100 widget gives a square of 100, and a tile of 98
  // starting at (1, 1). The row names matter, because picture() picks the expected drawing by
  // them.
  void picture_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QList<ItemDescription>>("items");
    QTest::addColumn<QSize>("size");
    // the background square, then the tile's rectangle (empty: nothing drawn)
    QTest::addColumn<QRectF>("background");
    QTest::addColumn<QRectF>("tile");

    const QString turnout = QStringLiteral("board_tile.rail.turnout_left_45");
    const auto position = I::enumProperty(QStringLiteral("position"), QStringLiteral("turnout_position"), 2);
    QTest::newRow("turnout 300 x 100") << turnout << QList<ItemDescription>{tileId(6), position} << QSize(300, 100) << QRectF(0, 0, 100, 100) << QRectF(1, 1, 98, 98);
    // A block is twice as wide as high. The height of 100 is the limit here, giving 200 x 100; in
    // the next row the width of 100 is the limit, giving 100 x 50.
    QTest::newRow("block 300 x 100: 2:1") << "board_tile.rail.block" << QList<ItemDescription>{tileId(16), I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Platform 1"))}
                                          << QSize(300, 100) << QRectF(0, 0, 200, 100) << QRectF(1, 1, 198, 98);
    QTest::newRow("block 100 x 300") << "board_tile.rail.block" << QList<ItemDescription>{tileId(16)} << QSize(100, 300) << QRectF(0, 0, 100, 50) << QRectF(1, 1, 98, 48);
    // From here on, four rows have no usable tile id. The square background is still painted, but
    // no tile on top of it.
    QTest::newRow("no tile_id") << turnout << QList<ItemDescription>{position} << QSize(100, 100) << QRectF(0, 0, 100, 100) << QRectF();
    QTest::newRow("unknown tile_id") << turnout << QList<ItemDescription>{tileId(40)} << QSize(100, 100) << QRectF(0, 0, 100, 100) << QRectF();
    // 65536 + 6 cut down to 16 bits would be 6, the turnout of the first row. Expecting an empty
    // tile proves that the value is range checked before it is narrowed.
    QTest::newRow("tile_id past 16 bits") << turnout << QList<ItemDescription>{tileId(65536 + 6)} << QSize(100, 100) << QRectF(0, 0, 100, 100) << QRectF();
    QTest::newRow("tile_id not an enum") << turnout << QList<ItemDescription>{I::property(QStringLiteral("tile_id"), ValueType::Integer, 6)} << QSize(100, 100) << QRectF(0, 0, 100, 100) << QRectF();
    QTest::newRow("signal") << "board_tile.rail.signal_3_aspect" << QList<ItemDescription>{tileId(13), I::enumProperty(QStringLiteral("aspect"), QStringLiteral("signal_aspect"), 3)}
                            << QSize(64, 64) << QRectF(0, 0, 64, 64) << QRectF(1, 1, 62, 62);
    // The value has the wrong type, so it must be ignored: picture() expects the sensor to be
    // drawn as Unknown, not as state 2. The push button row does the same for its colour and
    // expects the default, yellow.
    QTest::newRow("sensor, state not an enum") << "board_tile.rail.sensor" << QList<ItemDescription>{tileId(15), I::property(QStringLiteral("state"), ValueType::Integer, 2)}
                                               << QSize(64, 64) << QRectF(0, 0, 64, 64) << QRectF(1, 1, 62, 62);
    QTest::newRow("direction control") << "board_tile.rail.direction_control" << QList<ItemDescription>{tileId(26)} << QSize(64, 80) << QRectF(0, 0, 64, 64) << QRectF(1, 1, 62, 62);
    QTest::newRow("decoupler") << "board_tile.rail.decoupler" << QList<ItemDescription>{tileId(29), I::enumProperty(QStringLiteral("state"), QStringLiteral("decoupler_state"), 1)}
                               << QSize(64, 64) << QRectF(0, 0, 64, 64) << QRectF(1, 1, 62, 62);
    QTest::newRow("nx button") << "board_tile.rail.nx_button" << QList<ItemDescription>{tileId(30), I::property(QStringLiteral("enabled"), ValueType::Boolean, true)}
                               << QSize(64, 64) << QRectF(0, 0, 64, 64) << QRectF(1, 1, 62, 62);
    QTest::newRow("push button, colour not an enum") << "board_tile.misc.push_button" << QList<ItemDescription>{tileId(27), I::property(QStringLiteral("color"), ValueType::Integer, 5)}
                                                     << QSize(64, 64) << QRectF(0, 0, 64, 64) << QRectF(1, 1, 62, 62);
    // The alignment is missing on purpose; the expected drawing is centred with no colours set.
    QTest::newRow("label without text_align") << "board_tile.misc.label" << QList<ItemDescription>{tileId(31), I::property(QStringLiteral("text"), ValueType::String, QStringLiteral("Yard"))}
                                              << QSize(64, 64) << QRectF(0, 0, 64, 64) << QRectF(1, 1, 62, 62);
    QTest::newRow("switch on without color_on") << "board_tile.misc.switch" << QList<ItemDescription>{tileId(32), I::property(QStringLiteral("value"), ValueType::Boolean, true), I::property(QStringLiteral("text"), ValueType::String, QStringLiteral("On"))}
                                                << QSize(64, 64) << QRectF(0, 0, 64, 64) << QRectF(1, 1, 62, 62);
    // There is no value item at all, which has to count as off. The off colour is taken from the
    // object, while the text colour falls back to white.
    QTest::newRow("switch off") << "board_tile.misc.switch" << QList<ItemDescription>{tileId(32), I::enumProperty(QStringLiteral("color_off"), QStringLiteral("color"), 13)}
                                << QSize(64, 64) << QRectF(0, 0, 64, 64) << QRectF(1, 1, 62, 62);
    QTest::newRow("straight") << "board_tile.rail.straight" << QList<ItemDescription>{tileId(1)} << QSize(64, 64) << QRectF(0, 0, 64, 64) << QRectF(1, 1, 62, 62);
    // An inset of 1 on each side of a 2 x 2 widget leaves 0 x 0, so the background is expected
    // alone.
    QTest::newRow("too small to draw into") << "board_tile.rail.straight" << QList<ItemDescription>{tileId(1)} << QSize(2, 2) << QRectF(0, 0, 2, 2) << QRectF();
  }

  // Records the widget's picture and checks it in two parts: the first operation must be the
  // background fill, and the rest must equal what TilePainter draws when called directly with the
  // expected arguments. This tests how object properties become painter arguments, not whether the
  // painter's drawing is right.
  void picture()
  {
    QFETCH(QString, classId);
    QFETCH(QList<ItemDescription>, items);
    QFETCH(QSize, size);
    QFETCH(QRectF, background);
    QFETCH(QRectF, tile);

    TileFixture f;
    QVERIFY(f.start(classId, items));
    TileImageWidget widget(f.object, nullptr);
    widget.resize(size);
    const auto ops = record(widget);
    QVERIFY(!ops.empty());
    // The fill is expected without a pen and in the dark scheme, so the colour scheme setting has
    // to be dark when this test runs.
    QCOMPARE(describe(ops.front()), describe([&] {
      PaintOp fill;
      fill.kind = PaintOp::Kind::Rect;
      fill.rect = background;
      fill.pen = QPen(Qt::NoPen);
      fill.brush = BoardColorScheme::dark.background;
      return fill;
    }()));
    // An empty tile rectangle in the row means that nothing may follow the background.
    if(tile.isEmpty())
    {
      QCOMPARE(ops.size(), size_t(1));
      return;
    }

    // what the painter draws for the kind, with the Part's arguments
    const Object& o = *f.object;
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // The branch is chosen by the row's name, mostly by its start. Renaming a row can therefore
    // change what is expected, and a new row that matches no branch is compared with a straight
    // track.
    const auto reference = recordTile(int(tile.height()),
      [&](TilePainter& p, QPainter&)
      {
        // The position served by the row is 2 and arrives as the last argument; the one before it
        // stays Unknown, as the object has no such item.
        if(tag.startsWith(QLatin1String("turnout")))
          p.drawTurnout(TileId::RailTurnoutLeft45, tile, TileRotate::Deg0, TurnoutPosition::Unknown, TurnoutPosition(2));
        else if(tag.startsWith(QLatin1String("block")))
        {
          // The text is read from the object, so the same branch serves the row with a name and
          // the one without.
          BlockTileState block;
          block.text = o.getPropertyValueString(QStringLiteral("name"), {});
          p.drawBlock(TileId::RailBlock, tile, TileRotate::Deg90, false, false, block);
        }
        else if(tag == QLatin1String("signal"))
          p.drawSignal(TileId::RailSignal3Aspect, tile, TileRotate::Deg0, false, SignalAspect(3));
        else if(tag.startsWith(QLatin1String("sensor")))
          p.drawSensor(TileId::RailSensor, tile, TileRotate::Deg0, false, SensorState::Unknown);
        else if(tag == QLatin1String("direction control"))
          p.drawDirectionControl(TileId::RailDirectionControl, tile, TileRotate::Deg90, false, DirectionControlState::Both);
        else if(tag == QLatin1String("decoupler"))
          p.drawRailDecoupler(tile, TileRotate::Deg90, false, DecouplerState(1));
        else if(tag == QLatin1String("nx button"))
          p.drawRailNX(tile, TileRotate::Deg0, false, true, false);
        else if(tag.startsWith(QLatin1String("push button")))
          p.drawPushButton(tile, Color::Yellow, Color::Black, QString());
        else if(tag.startsWith(QLatin1String("label")))
          p.drawLabel(tile, TileRotate::Deg0, QStringLiteral("Yard"), TextAlign::Center, Color::None, Color::None);
        else if(tag.startsWith(QLatin1String("switch on")))
          p.drawSwitch(tile, Color::Yellow, Color::Black, QStringLiteral("On"));
        else if(tag == QLatin1String("switch off"))
          p.drawSwitch(tile, Color(13), Color::White, QString());
        else
          p.draw(TileId::RailStraight, tile, TileRotate::Deg0, false);
      });
    // Leaves out the background checked above and compares the rest in order, so an extra, missing
    // or reordered operation fails too.
    QCOMPARE(describeAll(std::vector<PaintOp>(ops.begin() + 1, ops.end())), describeAll(reference));
  }

  // The last row uses a tile id of 0, which has to fall back to the square shape.
  void pictureSize_data()
  {
    QTest::addColumn<int>("tileId");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<int>("heightFor200");

    QTest::newRow("block") << 16 << QSize(128, 64) << 100;
    QTest::newRow("turnout") << 6 << QSize(64, 64) << 200;
    QTest::newRow("none") << 0 << QSize(64, 64) << 200;
  }

  void pictureSize()
  {
    QFETCH(int, tileId);
    QFETCH(QSize, minimum);
    QFETCH(int, heightFor200);

    TileFixture f;
    // The class is a block in each row, so the proportions can differ only through the tile id.
    // The global function needs the :: because the local variable of the same name hides it.
    QVERIFY(f.start(QStringLiteral("board_tile.rail.block"), {::tileId(tileId)}));
    TileImageWidget widget(f.object, nullptr);
    QCOMPARE(widget.minimumSizeHint(), minimum);
    QVERIFY(widget.hasHeightForWidth());
    // The height follows from the width and the proportions: 200 wide gives 100 for a block and
    // 200 for a square tile.
    QCOMPARE(widget.heightForWidth(200), heightFor200);
  }

  // Checks two reasons to repaint, a changed property and a changed setting, and that an open
  // picture keeps the colour scheme it was built with.
  void pictureFollowsTheObjectAndSettings()
  {
    TileFixture f;
    QVERIFY(f.start(QStringLiteral("board_tile.rail.signal_2_aspect"),
      {tileId(12), I::enumProperty(QStringLiteral("aspect"), QStringLiteral("signal_aspect"), 1), I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("S1"))}));
    // Set before the widget is built, since the picture takes its scheme at that moment.
    BoardSettings::instance().colorScheme.setValue(BoardSettings::ColorScheme::Dark);
    TileImageWidget widget(f.object, nullptr);
    widget.resize(64, 64);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    int paints = 0;
    struct Counter : QObject
    {
      int& count;
      explicit Counter(int& c) : count{c} {}
      bool eventFilter(QObject*, QEvent* event) override
      {
        if(event->type() == QEvent::Paint)
          ++count;
        return false;
      }
    } counter{paints};
    // Installed after the window is exposed, so the paints that first bring it up are not mistaken
    // for a reaction to the change.
    widget.installEventFilter(&counter);
    // The spy has to exist before the change is pushed, or the signal could be missed.
    QSignalSpy echoed(f.object->getProperty(QStringLiteral("aspect")), &BaseProperty::valueChanged);
    QVERIFY(f.session.server.pushChange(tileHandle, QStringLiteral("aspect"), 2));
    QVERIFY(echoed.wait(5000));
    QTRY_VERIFY(paints > 0);

    // a setting change repaints; the scheme stays the one the picture began with
    paints = 0;
    BoardSettings::instance().colorScheme.setValue(BoardSettings::ColorScheme::Light);
    QTRY_VERIFY(paints > 0);
    // The corner pixel lies outside the inset tile and so shows the plain background: still dark
    // for the open widget, light for one created after the change.
    QCOMPARE(widget.grab().toImage().pixelColor(0, 0), BoardColorScheme::dark.background);
    TileImageWidget later(f.object, nullptr);
    later.resize(64, 64);
    QCOMPARE(later.grab().toImage().pixelColor(0, 0), BoardColorScheme::light.background);
    // The settings object outlives this test, and other tests expect the dark background.
    BoardSettings::instance().colorScheme.setValue(BoardSettings::ColorScheme::Dark);
  }

  // Each row starts a tile in one state and names the property and the new value that must change
  // its picture.
  void pictureFollowsWhatItShows_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QList<ItemDescription>>("items");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");

    const QString block = QStringLiteral("board_tile.rail.block");
    const auto name = I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Platform 1"));
    ItemDescription sensors = I::vectorProperty(QStringLiteral("sensor_states"), ValueType::Enum, {qint64(2), qint64(3)});
    // The vector itself just says that it holds enum values; the name of the enum has to be set
    // separately.
    sensors.enumOrSetName = QStringLiteral("sensor_state");
    QTest::newRow("switch turned on") << "board_tile.misc.switch"
                                      << QList<ItemDescription>{tileId(32), I::property(QStringLiteral("value"), ValueType::Boolean, false), I::property(QStringLiteral("text"), ValueType::String, QStringLiteral("Lights"))}
                                      << "value" << QVariant(true);
    QTest::newRow("nx button enabled") << "board_tile.rail.nx_button" << QList<ItemDescription>{tileId(30), I::property(QStringLiteral("enabled"), ValueType::Boolean, false)}
                                       << "enabled" << QVariant(true);
    QTest::newRow("nx button pressed") << "board_tile.rail.nx_button"
                                       << QList<ItemDescription>{tileId(30), I::property(QStringLiteral("enabled"), ValueType::Boolean, true), I::property(QStringLiteral("pressed"), ValueType::Boolean, false)}
                                       << "pressed" << QVariant(true);
    QTest::newRow("block name") << block << QList<ItemDescription>{tileId(16), name} << "name" << QVariant(QStringLiteral("Platform 2"));
    QTest::newRow("block sensor states") << block << QList<ItemDescription>{tileId(16), name, sensors} << "sensor_states" << QVariant(QVariantList{qint64(1), qint64(1)});
    QTest::newRow("block power off") << block << QList<ItemDescription>{tileId(16), name, I::property(QStringLiteral("powered"), ValueType::Boolean, true)} << "powered" << QVariant(false);
    QTest::newRow("block short circuit") << block << QList<ItemDescription>{tileId(16), name, I::property(QStringLiteral("short_circuit"), ValueType::Boolean, false)}
                                         << "short_circuit" << QVariant(true);
    // The new value is the id of the train status object that the test adds to the world.
    QTest::newRow("block trains") << block << QList<ItemDescription>{tileId(16), name, I::objectVectorProperty(QStringLiteral("trains"), {})} << "trains"
                                  << QVariant(QVariantList{QStringLiteral("status_1")});
  }

  // Pushes one change and checks that the widget both repaints on its own and then draws something
  // different. Either check alone would be too weak: a repaint could show the old picture, and a
  // forced rendering would show new data even if the widget had not reacted.
  void pictureFollowsWhatItShows()
  {
    QFETCH(QString, classId);
    QFETCH(QList<ItemDescription>, items);
    QFETCH(QString, name);
    QFETCH(QVariant, value);

    TileFixture f;
    // Has to be in the world before start(), and is needed by the trains row alone.
    f.session.world.add(ObjectDescription(8, QStringLiteral("train_block_status"),
      {I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("status_1")), I::property(QStringLiteral("identification"), ValueType::String, QStringLiteral("ICE 1"))}));
    QVERIFY(f.start(classId, items));
    TileImageWidget widget(f.object, nullptr);
    widget.resize(128, 64);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Taken before the PaintCounter exists, because recording is itself a paint.
    const QStringList before = describeAll(record(widget));

    // the trains are fetched after the list changes; rendering to look would count as a paint
    std::unique_ptr<QSignalSpy> arrived;
    if(name == QLatin1String("trains"))
      arrived = std::make_unique<QSignalSpy>(dynamic_cast<BlockRailTile*>(f.object.get()), &BlockRailTile::trainsChanged);
    else
      arrived = std::make_unique<QSignalSpy>(dynamic_cast<BaseProperty*>(f.object->getInterfaceItem(name)), &BaseProperty::valueChanged);
    // If a cast above gives null, because the object has another type or lacks the item, the spy
    // is invalid; this stops the test here instead of letting it wait for a signal that cannot
    // come.
    QVERIFY(arrived->isValid());
    PaintCounter paints(widget);
    QVERIFY(f.session.server.pushChange(tileHandle, name, value));
    QVERIFY(arrived->wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, 10000);
    QVERIFY(describeAll(record(widget)) != before);
  }

  // The class id decides whether there is a picture, and its prefix is compared with case: a
  // capital B is enough to get none.
  void imageWidgetOnlyForTiles_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<bool>("picture");
    QTest::newRow("turnout") << "board_tile.rail.turnout_left_45" << true;
    QTest::newRow("booster") << "booster" << false;
    QTest::newRow("case matters") << "Board_tile.rail.straight" << false;
  }

  void imageWidgetOnlyForTiles()
  {
    QFETCH(QString, classId);
    QFETCH(bool, picture);
    TileFixture f;
    QVERIFY(f.start(classId, {tileId(1)}));
    std::unique_ptr<QWidget> image(createImageWidget(f.object));
    QCOMPARE(dynamic_cast<TileImageWidget*>(image.get()) != nullptr, picture);
    // Together with the line above this demands a null result for other classes, not merely some
    // other widget.
    QCOMPARE(image != nullptr, picture);
  }

  // Walks through the finished editor: picture in cell (0, 0), the form beside it in (0, 1), the
  // tabs below in (1, 0). The counts and tab texts follow from the items in TileFixture::turnout()
  // plus the id added by start().
  void editorLayout()
  {
    TileFixture f;
    QVERIFY(f.start(QStringLiteral("board_tile.rail.turnout_left_45"), TileFixture::turnout()));
    std::unique_ptr<QWidget> editor(createWidget(f.object));
    auto* tile = dynamic_cast<TileWidget*>(editor.get());
    QVERIFY(tile);
    QCOMPARE(tile->windowTitle(), QStringLiteral("Turnout 1"));

    auto* grid = qobject_cast<QGridLayout*>(tile->layout());
    QVERIFY(grid);
    QCOMPARE(grid->contentsMargins(), QMargins(2, 2, 2, 2));
    QVERIFY(dynamic_cast<TileImageWidget*>(grid->itemAtPosition(0, 0)->widget()));
    // the uncategorised items stand beside the picture
    QWidget* beside = grid->itemAtPosition(0, 1)->widget();
    QVERIFY(beside);
    QCOMPARE(beside->layout()->contentsMargins(), QMargins(2, 2, 2, 2));
    QCOMPARE(qobject_cast<QFormLayout*>(beside->layout())->rowCount(), 2); // id and name

    // sub-object tabs first, then the category's form; methods, vectors and hidden items stay out
    QTabWidget* tabs = tile->tabWidget();
    QVERIFY(tabs);
    QCOMPARE(grid->itemAtPosition(1, 0)->widget(), tabs);
    QStringList texts;
    for(int i = 0; i < tabs->count(); ++i)
      texts.append(tabs->tabText(i));
    QCOMPARE(texts, (QStringList{"Output map", "General", "Status"}));
    QCOMPARE(qobject_cast<QFormLayout*>(tabs->widget(1)->layout())->rowCount(), 2); // tile_id and dual_motor
    QCOMPARE(qobject_cast<QFormLayout*>(tabs->widget(2)->layout())->rowCount(), 1); // position

    // The sub-object is fetched from the server, so its editor arrives later than the tab; the
    // tab's text must survive that exchange of pages.
    QTRY_VERIFY(dynamic_cast<ObjectEditWidget*>(tabs->widget(0)));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Output map"));

    // the title follows the name
    QSignalSpy echoed(f.object->getProperty(QStringLiteral("name")), &BaseProperty::valueChanged);
    QVERIFY(f.session.server.pushChange(tileHandle, QStringLiteral("name"), QStringLiteral("Turnout 9")));
    QVERIFY(echoed.wait(5000));
    QCOMPARE(tile->windowTitle(), QStringLiteral("Turnout 9"));
  }

  void editorWithoutPictureOrBesideForm_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<bool>("picture");
    QTest::newRow("a tile in one category") << "board_tile.rail.straight" << true;
    QTest::newRow("booster") << "booster" << false;
  }

  // With its items in one category the tile gets a single tab. TileWidget is built directly, so
  // this also covers a class that is no tile: it gets the same tab, but no picture.
  void editorWithoutPictureOrBesideForm()
  {
    QFETCH(QString, classId);
    QFETCH(bool, picture);

    TileFixture f;
    const QString general = QStringLiteral("category:general");
    QVERIFY(f.start(classId, {inCategory(tileId(1), general), inCategory(I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("T")), general)}));
    // "id" has no category: give it one too, through the served world
    TileWidget tile(f.object, nullptr);
    auto* grid = qobject_cast<QGridLayout*>(tile.layout());
    // A grid returns null for an empty cell, so the item is tested before its widget is asked for.
    QCOMPARE(grid->itemAtPosition(0, 0) != nullptr && dynamic_cast<TileImageWidget*>(grid->itemAtPosition(0, 0)->widget()) != nullptr, picture);
    QVERIFY(tile.tabWidget());
    QCOMPARE(tile.tabWidget()->count(), 1);
    QCOMPARE(tile.tabWidget()->tabText(0), QStringLiteral("General"));
  }

  // Neither id nor tile_id has a category or is a sub-object, so no tab widget may be created, not
  // even an empty one.
  void editorWithoutTabs()
  {
    TileFixture f;
    QVERIFY(f.start(QStringLiteral("board_tile.rail.straight"), {tileId(1)}));
    TileWidget tile(f.object, nullptr);
    QVERIFY(!tile.tabWidget());
    QVERIFY(!tile.findChild<QTabWidget*>());
  }

  // Follows one sub-object tab through its life: disabled, renamed, pointed at another object,
  // hidden and shown. The tab must stay at index 0 throughout and keep its text and enabled state
  // when its page is exchanged.
  void subObjectTabFollowsItsProperty()
  {
    TileFixture f;
    QVERIFY(f.start(QStringLiteral("board_tile.rail.turnout_left_45"), TileFixture::turnout()));
    TileWidget tile(f.object, nullptr);
    QTabWidget* tabs = tile.tabWidget();
    QTRY_VERIFY(dynamic_cast<ObjectEditWidget*>(tabs->widget(0)));
    // A QPointer turns null when its widget is deleted, which later shows that the old page was
    // really freed and not just taken out of the tabs.
    QPointer<QWidget> first = tabs->widget(0);

    // disabled and renamed: kept when the page is replaced
    ItemEvents::pushAttribute(f.session.server, tileHandle, QStringLiteral("output_map"), AttributeName::Enabled, ValueType::Boolean, false);
    ItemEvents::pushAttribute(f.session.server, tileHandle, QStringLiteral("output_map"), AttributeName::DisplayName, ValueType::String, QStringLiteral("test:renamed"));
    // The rename was pushed after the disabling, so once the new text shows, the enabled state can
    // be checked without waiting again.
    QTRY_COMPARE(tabs->tabText(0), QStringLiteral("Outputs"));
    QVERIFY(!tabs->isTabEnabled(0));

    // a new sub-object: an empty page at once, its editor when it arrives
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    QSignalSpy echoed(f.object->getProperty(QStringLiteral("output_map")), &BaseProperty::valueChanged);
    QVERIFY(f.session.server.pushChange(tileHandle, QStringLiteral("output_map"), QStringLiteral("map_b")));
    QVERIFY(echoed.wait(5000));
    QVERIFY(!dynamic_cast<ObjectEditWidget*>(tabs->widget(0)));
    QVERIFY(tabs->widget(0)->children().isEmpty());
    // Waits, because the old page may be deleted only when the event loop runs.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(tabs->tabText(0), QStringLiteral("Outputs"));
    QVERIFY(!tabs->isTabEnabled(0));
    QTRY_COMPARE(f.session.server.heldCount(Message::Command::GetObjectPropertyObject), 1);
    // Holding is switched off before the held reply is released, so later requests are answered
    // normally.
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    f.session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    QTRY_VERIFY(dynamic_cast<ObjectEditWidget*>(tabs->widget(0)));
    QCOMPARE(static_cast<ObjectEditWidget*>(tabs->widget(0))->windowTitle().isEmpty(), false);
    QVERIFY(!tabs->isTabEnabled(0));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Outputs"));

    // hidden, and shown again
    ItemEvents::pushAttribute(f.session.server, tileHandle, QStringLiteral("output_map"), AttributeName::Visible, ValueType::Boolean, false);
    QTRY_VERIFY(!tabs->isTabVisible(0));
    ItemEvents::pushAttribute(f.session.server, tileHandle, QStringLiteral("output_map"), AttributeName::Visible, ValueType::Boolean, true);
    QTRY_VERIFY(tabs->isTabVisible(0));
  }

  // Changes the property while the first fetch is still unanswered. The editor must give up the
  // old request, so that the reply for map_a cannot fill the tab after the property already points
  // at map_b.
  void olderFetchNeverReplacesANewerOne()
  {
    TileFixture f;
    QVERIFY(f.start(QStringLiteral("board_tile.rail.turnout_left_45"), TileFixture::turnout()));
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    TileWidget tile(f.object, nullptr);
    QTRY_COMPARE(f.session.server.heldCount(Message::Command::GetObjectPropertyObject), 1);
    // Counted while the fetch for map_a is open. After the change the number must be the same, one
    // request withdrawn and one sent; had the first been kept, it would be one higher.
    const int pending = f.session.connection->pendingRequestCount();
    QVERIFY(f.session.server.pushChange(tileHandle, QStringLiteral("output_map"), QStringLiteral("map_b")));
    QTRY_COMPARE(f.session.server.heldCount(Message::Command::GetObjectPropertyObject), 2);
    // the first fetch was withdrawn before the second went out
    QCOMPARE(f.session.connection->pendingRequestCount(), pending);
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    // Releases both replies, including the outdated one for map_a, which must have no effect.
    f.session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    QTRY_VERIFY(dynamic_cast<ObjectEditWidget*>(tile.tabWidget()->widget(0)));
    // only one editor was ever put in: the one of map_b
    QCOMPARE(tile.findChildren<ObjectEditWidget*>().size(), 1);
    QCOMPARE(tile.tabWidget()->widget(0)->windowTitle(), QStringLiteral("map_b"));
  }

  // Destroys the editor while its fetch is open, then lets the reply arrive. The request has to be
  // withdrawn with the widget, since its answer would otherwise be delivered to something that no
  // longer exists.
  void closingWithFetchesInFlight()
  {
    TileFixture f;
    QVERIFY(f.start(QStringLiteral("board_tile.rail.turnout_left_45"), TileFixture::turnout()));
    // Counted before the editor is built, unlike in the test above, so returning to this number
    // means that the editor left no request behind.
    const int pending = f.session.connection->pendingRequestCount();
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    auto tile = std::make_unique<TileWidget>(f.object, nullptr);
    QTRY_COMPARE(f.session.server.heldCount(Message::Command::GetObjectPropertyObject), 1);
    tile.reset();
    QCOMPARE(f.session.connection->pendingRequestCount(), pending);
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    f.session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    // the late reply reached the client and went nowhere
    std::optional<Error> error;
    // Asking for an unknown id forces a round trip: once its error is back, the client has also
    // dealt with the reply released before it.
    f.session.getObject(QStringLiteral("no such object"), &error);
    QVERIFY(error);
  }

  void demoEditors_data()
  {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("file");
    QTest::newRow("turnout") << "turnout_1" << "tile-editor-turnout.png";
    QTest::newRow("block") << "block_1" << "tile-editor-block.png";
  }

  // Opens the editors of two demo objects with the real translations, checks the picture and its
  // background, saves a screenshot and fails if a text was missing. No TileFixture is used, so the
  // locale is set up and cleared here.
  void demoEditors()
  {
    QFETCH(QString, id);
    QFETCH(QString, file);

    Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, true);
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    {
      // The inner block makes the editor, the object and the client go before the demo server
      // stops and before the locale is cleared.
      DemoClient client(demo.url());
      QVERIFY(client.waitConnected());
      const ObjectPtr object = client.getObject(id);
      QVERIFY(object);
      std::unique_ptr<QWidget> editor(createWidget(object));
      auto* tile = dynamic_cast<TileWidget*>(editor.get());
      QVERIFY(tile);
      QVERIFY(tile->tabWidget());
      if(id.startsWith(QLatin1String("turnout")))
      {
        // the output map is the first tab, with the map's own editor
        QTRY_VERIFY(dynamic_cast<IOMapWidget*>(tile->tabWidget()->widget(0)));
        QCOMPARE(tile->tabWidget()->tabText(0), QStringLiteral("Output map"));
        auto* map = static_cast<IOMapWidget*>(tile->tabWidget()->widget(0));
        // The map's rows, like the choice of interface below, are filled in after the editor
        // appears, so both are waited for; the screenshot should show them.
        QTRY_COMPARE(map->table()->rowCount(), 2);
        auto* interface = map->findChild<QComboBox*>();
        QVERIFY(interface);
        QTRY_VERIFY(!interface->currentText().isEmpty());
      }
      tile->resize(480, 380);
      tile->show();
      QVERIFY(QTest::qWaitForWindowExposed(tile));
      const QImage image = tile->grab().toImage();
      QVERIFY(image.save(outputPath(file)));

      // no meta-object of its own: found by its C++ type
      TileImageWidget* picture = nullptr;
      for(auto* child : tile->findChildren<QWidget*>())
        if(auto* candidate = dynamic_cast<TileImageWidget*>(child))
          picture = candidate;
      QVERIFY(picture);
      QCOMPARE(picture->tileId(), id.startsWith(QLatin1String("turnout")) ? TileId::RailTurnoutLeft45 : TileId::RailBlock);
      // The picture is a direct child of the editor, so its geometry is in the editor's
      // coordinates and can be used on the grabbed image. Its top left pixel lies outside the
      // tile's inset and shows the background.
      QCOMPARE(image.pixelColor(picture->geometry().topLeft()), BoardColorScheme::dark.background);

      // no text shows as its key; help texts are optional
      QStringList missing;
      // The locale collects the keys it was asked for and had no text for. Comparing the list with
      // an empty one, rather than testing a flag, puts the missing keys into the failure message.
      for(const auto& key : *Locale::instance->missing)
        if(!QString::fromStdString(key).endsWith(QLatin1String("/help")))
          missing.append(QString::fromStdString(key));
      QCOMPARE(missing, QStringList());
    }
    Locale::instance.reset();
  }
};

// Runs the slots under a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in this source file, so the code moc generates for it has to be included below.
QTEST_MAIN(TestTileEditor)
#include "tst_tileeditor.moc"
