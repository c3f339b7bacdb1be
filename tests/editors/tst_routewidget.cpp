/*
 * Drives the route editor through a real client session against a scripted server and checks
 * models, pixels, tabs and sent messages. A test first calls start(), which writes the
 * translations, fills the server's world, connects and fetches the route; then it builds a model
 * or widget on that route. Later changes are pushed from the server side and reach the widgets
 * through the event loop, so tests wait on a signal spy, waitUntil() or sync() before checking.
 * Replies can be held at the server to freeze a fetch halfway and look at the state in between.
 * cleanup() takes the shared state down again after each test.
 */
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "langfile.hpp"
#include "editors/createwidget.hpp"
#include "editors/methodaction.hpp"
#include "editors/objecteditwidget.hpp"
#include "editors/routeentriesmodel.hpp"
#include "editors/routeentrieswidget.hpp"
#include "editors/routewidget.hpp"
#include "foundation/locale.hpp"
#include "itemevents.hpp"
#include "modeltester.hpp"
#include "mirror/object.hpp"
#include "requestserver.hpp"
#include "testsession.hpp"

namespace
{
using I = ItemDescription;

// Entries take consecutive handles from firstEntryHandle, so entry 2 is 312. The settings objects
// start at 330, which leaves room for twenty entries before handles would collide.
constexpr uint32_t routeHandle = 300;
constexpr uint32_t firstEntryHandle = 310;
constexpr uint32_t settingsHandle = 330;
constexpr uint32_t otherSettingsHandle = 331;

//! One entry of the route: its block id, wait time and source.
struct EntryOptions
{
  // Becomes the value of the entry's "block" property; an empty string stands for an entry without
  // a block.
  QString block;
  // Without a value the property is left out of the object altogether, which is a different case
  // from a wait time of 0.
  std::optional<qint64> waitTimeMax;
  //! Enum "source"; none when empty.
  std::optional<qint64> source;
  //! "source" as an Integer instead.
  bool sourceAsInteger = false;
};

}

// The macro specialises a Qt template and therefore has to stand at global scope, which is why the
// anonymous namespace is closed before it and reopened after it. It lets lists of entries travel
// through the test data tables.
Q_DECLARE_METATYPE(EntryOptions)

namespace
{
// Zero-based like the model's rows: entryId(0) is "route.entry0". start() and the pushed lists
// both use it, so the ids match.
QString entryId(int index)
{
  return QStringLiteral("route.entry%1").arg(index);
}

//! The five entries most tests use: first, middle, middle with a wait,
//! middle without a block, last.
QList<EntryOptions> fiveEntries()
{
  // Sources are picked for the edge cases: the third entry's 3 is sent as an Integer and is not
  // taken as a source, and the last entry's 0x101 has the low byte 1, so it behaves like source 1.
  // The wait of 15 is what separates the third entry from a plain middle one.
  return {
    {QStringLiteral("block_1"), 0, 1},
    {QStringLiteral("block_2"), 0, 2},
    {QStringLiteral("block_3"), 15, 3, true},
    {QString(), 0, std::nullopt},
    {QStringLiteral("block_5"), 0, 0x101},
  };
}

//! Colours the delegate paints with, set as the application palette.
const QColor textColour(0xff, 0x00, 0x00);
// Pure red and pure blue stay distinguishable even when antialiasing blends them with white,
// because the larger of the two channels still tells which colour was used.
const QColor disabledTextColour(0x00, 0x00, 0xff);

// Exact comparison: a pixel blended at an antialiased edge does not count as text colour.
bool isText(QColor colour)
{
  return colour == textColour;
}

//! Whether any pixel of the rectangle is painted, i.e. is not white.
bool painted(const QImage& image, const QRect& rect)
{
  // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <= in
  // the loops. The rectangle has to lie within the image, since a pixel outside it has no valid
  // colour and would count as painted.
  for(int y = rect.top(); y <= rect.bottom(); ++y)
    for(int x = rect.left(); x <= rect.right(); ++x)
      if(image.pixelColor(x, y) != Qt::white)
        return true;
  return false;
}

//! Whether every pixel of the rectangle is exactly the text colour.
bool filled(const QImage& image, const QRect& rect)
{
  // Stricter than the negation of painted(): a half-blended pixel is painted but not filled.
  // Pixels on a soft edge can therefore satisfy neither check and are left out of the expected
  // rectangles. An empty rectangle counts as filled.
  for(int y = rect.top(); y <= rect.bottom(); ++y)
    for(int x = rect.left(); x <= rect.right(); ++x)
      if(!isText(image.pixelColor(x, y)))
        return false;
  return true;
}
}

// The route editor against the test double: the entries model and its
// position codes, the painted markers and their geometry, the entry forms
// and toolbar, the tabs by category and sub-object, and closing with
// fetches in flight.
class RouteWidgetTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<TestSession> session;
  // Fetched by start() and released in cleanup() before the session it came from.
  ObjectPtr route;
  // Lives as long as the test object, so all tests share the directory and each start() writes the
  // same language file again.
  QTemporaryDir dir;

  // Builds the whole fixture and returns false when the language file cannot be written, the
  // session does not start or the route cannot be fetched; callers wrap it in QVERIFY so that a
  // test stops there. Passing false for methods gives a route without "add_block" and "remove".
  bool start(const QList<EntryOptions>& entries = fiveEntries(), bool methods = true)
  {
    // Item texts are keyed by class id and item name, so the "settings" item of a "train_route"
    // shows as "Settings". "other:settings" belongs to no item by default;
    // subObjectTabFollowsAttributes() switches the tab to it through the display name attribute.
    LangFile::Records texts{
      {"category:general", "General"},
      {"category:sound", "Sound"},
      {"train_route:settings", "Settings"},
      {"train_route:id", "Id"},
      {"train_route:name", "Name"},
      {"train_route:speed", "Speed"},
      {"train_route:horn", "Horn"},
      {"other:settings", "Options"},
    };
    const QString path = dir.filePath(QStringLiteral("test.lang"));
    if(!LangFile::write(path, LangFile::bytes(texts)))
      return false;
    // The locale is global state and has to be in place before an editor asks for a text.
    // cleanup() drops it so that no test inherits it.
    Locale::instance = std::make_unique<Locale>(path.toStdString());

    session = std::make_unique<TestSession>();
    TestWorld& world = session->world;
    world.add({1, QStringLiteral("root"), {I::objectProperty(QStringLiteral("world"), QString())}});
    world.rootHandle = 1;

    // Collected in the order of creation, which becomes the order of "entries_resolved" and so of
    // the model's rows.
    QStringList ids;
    for(int i = 0; i < entries.size(); ++i)
    {
      const EntryOptions& entry = entries[i];
      ids.append(entryId(i));
      ObjectDescription description(firstEntryHandle + static_cast<uint32_t>(i), QStringLiteral("train_route_entry"),
        {I::property(QStringLiteral("id"), ValueType::String, entryId(i)), I::objectProperty(QStringLiteral("block"), entry.block)});
      // Tests the optional, not the number: a wait time of 0 is still sent as a property, while an
      // absent one yields an entry without "wait_time_max".
      if(entry.waitTimeMax)
        description.add(I::property(QStringLiteral("wait_time_max"), ValueType::Integer, *entry.waitTimeMax));
      // The same number can go out as an enum or as a plain Integer, which lets modelRoles() check
      // that the value type matters and not just the value.
      if(entry.source)
        description.add(entry.sourceAsInteger ? I::property(QStringLiteral("source"), ValueType::Integer, *entry.source)
                                              : I::enumProperty(QStringLiteral("source"), QStringLiteral("route_entry_source"), *entry.source));
      world.add(description);
    }

    const QString general = QStringLiteral("category:general");
    // The items cover the ways an item can be placed: "id" and "name" have no category, "speed",
    // "settings" and "reverse" share one but differ in kind, "hidden" is alone in a category and
    // kept out of editors, and "horn" gives a second visible category.
    ObjectDescription description(routeHandle, QStringLiteral("train_route"),
      {
        I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("route")),
        I::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Harbour line")),
        I::objectVectorProperty(QStringLiteral("entries_resolved"), ids, PropertyFlags::AccessRead),
        I::property(QStringLiteral("speed"), ValueType::Integer, 40).attribute(AttributeName::Category, ValueType::String, general),
        I::objectProperty(QStringLiteral("settings"), QStringLiteral("route.settings"), PropertyFlags::AccessRead | PropertyFlags::SubObject)
          .attribute(AttributeName::Category, ValueType::String, general),
        I::method(QStringLiteral("reverse"), ValueType::Invalid).attribute(AttributeName::Category, ValueType::String, general),
        I::property(QStringLiteral("hidden"), ValueType::Integer, 1)
          .attribute(AttributeName::Category, ValueType::String, QStringLiteral("category:hidden"))
          .attribute(AttributeName::ObjectEditor, ValueType::Boolean, false),
        I::property(QStringLiteral("horn"), ValueType::Boolean, true).attribute(AttributeName::Category, ValueType::String, QStringLiteral("category:sound")),
      });
    // Both methods take one object argument, and the toolbar actions depend on them;
    // withoutMethods() covers the route that lacks them.
    if(methods)
    {
      description.add(I::method(QStringLiteral("add_block"), ValueType::Invalid, {ValueType::Object}));
      description.add(I::method(QStringLiteral("remove"), ValueType::Invalid, {ValueType::Object}));
    }
    world.add(description);
    // Two objects of the same class: the route points to the first, and the tab tests later switch
    // the property to the second. They differ in id, which is what the editor's title shows.
    world.add(ObjectDescription(settingsHandle, QStringLiteral("train_route_settings"),
      {I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("route.settings")), I::property(QStringLiteral("delay"), ValueType::Integer, 3)}));
    world.add(ObjectDescription(otherSettingsHandle, QStringLiteral("train_route_settings"),
      {I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("route.settings2")), I::property(QStringLiteral("delay"), ValueType::Integer, 4)}));

    if(!session->start())
      return false;
    // The editors under test work on this one mirror of the route. A null result makes start()
    // fail instead of letting a test continue without it.
    route = session->getObject(QStringLiteral("route"));
    return route != nullptr;
  }

  // Serves as a barrier: it asks for an object that does not exist and succeeds when the error
  // comes back. By then the server has seen what the client sent before, and the client has
  // handled what the server sent before its answer. Checks that something did not happen need
  // this, as there is no signal to wait for.
  bool sync()
  {
    std::optional<Error> error;
    session->getObject(QStringLiteral("no-such-object"), &error);
    return error.has_value();
  }

  //! Waits for the rows; the model is checked by Qt's model checker from here on.
  static bool loaded(RouteEntriesModel& model, int rows)
  {
    // Rows come from an asynchronous fetch, so the count is polled. A timeout returns false, and
    // the model checker is then not attached.
    if(!waitUntil([&] { return model.rowCount() == rows; }))
      return false;
    attachModelTester(&model);
    return true;
  }

  //! The delegate's picture of one row of the given height.
  static QImage paintRow(QAbstractItemDelegate& delegate, unsigned position, unsigned source, const QString& text, int height = 20)
  {
    // A one-row substitute model feeds the delegate directly, so tests can try codes the route's
    // entries do not produce, such as position 9, without waiting for a fetch.
    QStandardItemModel model(1, 1);
    QStandardItem* item = new QStandardItem(text);
    item->setData(position, RouteEntriesModel::PositionRole);
    item->setData(source, RouteEntriesModel::SourceRole);
    // The model takes ownership of the item here.
    model.setItem(0, 0, item);

    // White is the background that painted() takes for "nothing drawn", so the image has to be
    // filled before the delegate runs.
    QImage image(200, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // No state flags are set, so the row is drawn neither selected nor focused and no highlight
    // disturbs the pixel checks.
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, height);
    option.font = QApplication::font();
    delegate.paint(&painter, option, model.index(0, 0));
    // Painting has to be finished before the image is handed out, as the painter still refers to
    // it.
    painter.end();
    return image;
  }

  // Setting the current index through the view also selects the row. The widget's reaction follows
  // within the call, so callers check the form directly afterwards.
  static void selectRow(RouteEntriesWidget& widget, int row)
  {
    widget.listView()->setCurrentIndex(widget.model()->index(row, 0));
  }

  // Page 0 of the stack is the permanent empty page, so null means that no entry form is shown.
  static QWidget* formPage(RouteEntriesWidget& widget)
  {
    return widget.forms()->currentIndex() == 0 ? nullptr : widget.forms()->currentWidget();
  }

private Q_SLOTS:
  // Runs once before the tests. Active and inactive get the same colour, so the expected pixels do
  // not depend on whether a window has the focus.
  void initTestCase()
  {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Active, QPalette::Text, textColour);
    palette.setColor(QPalette::Inactive, QPalette::Text, textColour);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledTextColour);
    QApplication::setPalette(palette);
  }

  void cleanup()
  {
    // The picker callback is static and may capture a test's local variables by reference, so it
    // must not outlive the test that set it.
    RouteEntriesWidget::setSelectBlock({});
    // The order matters: the mirror goes first, then the session behind it, then the locale.
    // Widgets are locals of the tests and already gone by now.
    route.reset();
    session.reset();
    Locale::instance.reset();
  }

  // Checks what the model reports for fiveEntries(), row by row, and how it answers outside its
  // range.
  void modelRoles()
  {
    QVERIFY(start());
    RouteEntriesModel model(route);
    QVERIFY(loaded(model, 5));

    const QList<unsigned> positions{RouteEntriesModel::First, RouteEntriesModel::Middle, RouteEntriesModel::MiddleWait, RouteEntriesModel::None, RouteEntriesModel::Last};
    const QStringList blocks{"block_1", "block_2", "block_3", "", "block_5"};
    // an Integer source counts as none; an enum is cut to its low byte
    const QList<unsigned> sources{1, 2, 0, 0, 1};
    // Row 2 becomes MiddleWait through its wait of 15, and row 3 becomes None because a middle
    // entry without a block has no marker. No decoration is offered, since the delegate paints the
    // marker itself from the position code.
    for(int row = 0; row < 5; ++row)
    {
      const QModelIndex index = model.index(row, 0);
      QCOMPARE(index.data(Qt::DisplayRole).toString(), blocks[row]);
      QCOMPARE(index.data(RouteEntriesModel::PositionRole).toUInt(), positions[row]);
      QCOMPARE(index.data(RouteEntriesModel::SourceRole).toUInt(), sources[row]);
      QCOMPARE(index.data(RouteEntriesModel::HandleRole).toUInt(), firstEntryHandle + row);
      QVERIFY(!index.data(Qt::DecorationRole).isValid());
      QCOMPARE(model.getObject(row)->handle(), firstEntryHandle + row);
    }
    // a flat list: an entry has no rows below it
    const QAbstractItemModel& base = model;
    QCOMPARE(base.rowCount(model.index(0, 0)), 0);
    QVERIFY(!base.hasChildren(model.index(0, 0)));
    // Rows just past either end give a null object instead of failing, and data() on an invalid
    // index gives an invalid value.
    QVERIFY(!model.getObject(5));
    QVERIFY(!model.getObject(-1));
    QVERIFY(!model.data(model.index(5, 0), Qt::DisplayRole).isValid());
  }

  // Expected positions are written as plain numbers, so the test also pins the codes themselves: 0
  // none, 1 first, 2 middle, 3 middle with wait, 4 last.
  void positionCodes_data()
  {
    QTest::addColumn<QList<EntryOptions>>("entries");
    QTest::addColumn<QList<unsigned>>("positions");

    // A single entry is first and last at once and gets 0, despite its block and its wait of 5.
    QTest::newRow("one entry") << QList<EntryOptions>{{QStringLiteral("b"), 5, 1}} << QList<unsigned>{0};
    QTest::newRow("two entries") << QList<EntryOptions>{{QStringLiteral("a"), 0, 1}, {QStringLiteral("b"), 0, 1}} << QList<unsigned>{1, 4};
    // missing wait time counts as 0; the ends ignore their block
    QTest::newRow("ends without blocks") << QList<EntryOptions>{{QString(), 0, 1}, {QStringLiteral("b"), std::nullopt, 1}, {QString(), 0, 1}} << QList<unsigned>{1, 2, 4};
    // A wait has to be above zero to matter: -3 gives the plain middle code 2, whereas 15 in
    // fiveEntries() gives 3.
    QTest::newRow("negative wait") << QList<EntryOptions>{{QStringLiteral("a"), 0, 1}, {QStringLiteral("b"), -3, 1}, {QStringLiteral("c"), 0, 1}} << QList<unsigned>{1, 2, 4};
  }

  void positionCodes()
  {
    QFETCH(QList<EntryOptions>, entries);
    QFETCH(QList<unsigned>, positions);
    QVERIFY(start(entries));
    RouteEntriesModel model(route);
    QVERIFY(loaded(model, static_cast<int>(entries.size())));
    for(int row = 0; row < positions.size(); ++row)
      QCOMPARE(model.index(row, 0).data(RouteEntriesModel::PositionRole).toUInt(), positions[row]);
  }

  void modelFollowsEntries()
  {
    QVERIFY(start());
    RouteEntriesModel model(route);
    QVERIFY(loaded(model, 5));
    // Created after the rows have arrived, so the reset of the initial load is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // two changes in a row: the first fetch is cancelled, one reset follows
    session->server.holdReplies(Message::Command::GetVectorPropertyObjects);
    // Both fetches are in flight together because their replies are held. Had the first not been
    // cancelled, its reply would cause a second reset, with the rows of entries 0 and 4.
    QVERIFY(session->server.pushChange(routeHandle, QStringLiteral("entries_resolved"), QVariantList{entryId(0), entryId(4)}));
    QVERIFY(session->server.pushChange(routeHandle, QStringLiteral("entries_resolved"), QVariantList{entryId(1), entryId(2), entryId(4)}));
    QVERIFY(waitUntil([&] { return session->server.heldCount(Message::Command::GetVectorPropertyObjects) == 2; }));
    // Holding is switched off before the held replies are released, so later fetches are answered
    // normally again.
    session->server.holdReplies(Message::Command::GetVectorPropertyObjects, false);
    session->server.releaseHeld(Message::Command::GetVectorPropertyObjects);
    QVERIFY(sync());
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.rowCount(), 3);
    // Entry 1 heads the second list, so "block_2" in row 0 shows that the newer change won.
    QCOMPARE(model.index(0, 0).data().toString(), "block_2");

    // an empty list resets at once, without a fetch
    const int fetches = session->count(Message::Command::GetVectorPropertyObjects);
    QVERIFY(session->server.pushChange(routeHandle, QStringLiteral("entries_resolved"), QVariantList{}));
    QVERIFY(resets.wait(5000));
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(sync());
    QCOMPARE(session->count(Message::Command::GetVectorPropertyObjects), fetches);
  }

  // Each case names pixels that must have the exact marker colour and pixels that must stay white.
  // All were worked out for a row 20 pixels high, whose marker fills a 20 by 20 square followed by
  // a gap of 2 before the text.
  void markerGeometry_data()
  {
    QTest::addColumn<unsigned>("position");
    QTest::addColumn<QList<QRect>>("filledRects");
    QTest::addColumn<QList<QRect>>("emptyRects");

    // row height 20: w = 8, k = 4
    const QRect fullStroke(8, 0, 4, 20);
    // Both strokes are centred in the square: the upright one takes 8 + 4 + 8 pixels across, and
    // the crossbar takes 4 + 12 + 4 across at a height of 8 to 11.
    const QRect crossStroke(4, 8, 12, 4);
    QTest::newRow("none") << 0u << QList<QRect>{} << QList<QRect>{QRect(0, 0, 22, 20)};
    // The stem runs from the crossbar down to the last pixel row, 8 + 12 = 20, so that it meets
    // the marker of the next row. Nothing may be drawn above the bar.
    QTest::newRow("first") << 1u << QList<QRect>{QRect(8, 8, 4, 12), crossStroke}
                           << QList<QRect>{QRect(0, 0, 22, 8), QRect(0, 12, 8, 8), QRect(12, 12, 10, 8), QRect(16, 0, 6, 20), QRect(0, 0, 4, 20)};
    QTest::newRow("middle") << 2u << QList<QRect>{fullStroke} << QList<QRect>{QRect(0, 0, 8, 20), QRect(12, 0, 10, 20)};
    // the dot: radius 5 around (9, 9), its rim antialiased
    QTest::newRow("middle with wait") << 3u << QList<QRect>{fullStroke, QRect(6, 7, 2, 5), QRect(12, 8, 1, 3), QRect(5, 8, 1, 3)}
                                      << QList<QRect>{QRect(0, 0, 3, 20), QRect(16, 0, 6, 20), QRect(0, 0, 8, 3), QRect(12, 0, 10, 3), QRect(0, 16, 8, 4), QRect(12, 16, 10, 4)};
    // Mirror image of the first marker: the stem comes from the top edge and ends with the
    // crossbar at pixel row 11.
    QTest::newRow("last") << 4u << QList<QRect>{QRect(8, 0, 4, 12), crossStroke}
                          << QList<QRect>{QRect(0, 12, 22, 8), QRect(0, 0, 8, 8), QRect(12, 0, 10, 8), QRect(16, 0, 6, 20), QRect(0, 0, 4, 20)};
    // A code outside the known ones paints no marker, while the text still appears at its usual
    // place.
    QTest::newRow("unknown code") << 9u << QList<QRect>{} << QList<QRect>{QRect(0, 0, 22, 20)};
  }

  void markerGeometry()
  {
    QFETCH(unsigned, position);
    QFETCH(QList<QRect>, filledRects);
    QFETCH(QList<QRect>, emptyRects);

    // The rows need not have arrived, because the picture comes from paintRow()'s own model and
    // the widget merely supplies the delegate.
    QVERIFY(start());
    RouteEntriesWidget widget(route);
    QAbstractItemDelegate* delegate = widget.listView()->itemDelegate();
    QVERIFY(delegate);
    // A view does not own its delegate, so the parent is what frees it together with the list.
    QCOMPARE(delegate->parent(), widget.listView());

    const QImage image = paintRow(*delegate, position, 1, QStringLiteral("WWW"));
    for(const QRect& rect : filledRects)
      QVERIFY2(filled(image, rect), qPrintable(QStringLiteral("not filled: %1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())));
    for(const QRect& rect : emptyRects)
      QVERIFY2(!painted(image, rect), qPrintable(QStringLiteral("painted: %1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())));
    // the text starts 22 pixels right of the row's left edge
    QVERIFY(!painted(image, QRect(16, 0, 6, 20)));
    // The marker leaves columns 16 to 21 white, and the text must put some ink in the 40 columns
    // after them.
    QVERIFY(painted(image, QRect(22, 0, 40, 20)));
  }

  // Shows that the marker follows the row height instead of using fixed pixels: 12 + 6 + 12 fills
  // a 30 pixel square. With an empty text, the columns from 18 to the image's end, 200 - 18 = 182
  // of them, must be white too.
  void markersScaleWithRowHeight()
  {
    QVERIFY(start());
    RouteEntriesWidget widget(route);
    // height 30: w = 12, k = 6; the middle stroke covers x 12 to 17
    const QImage image = paintRow(*widget.listView()->itemDelegate(), RouteEntriesModel::Middle, 1, QString(), 30);
    QVERIFY(filled(image, QRect(12, 0, 6, 30)));
    QVERIFY(!painted(image, QRect(0, 0, 12, 30)));
    QVERIFY(!painted(image, QRect(18, 0, 182, 30)));
  }

  // Source 2 alone is drawn grey. 0x102 is 258 and has the low byte 2, so it is grey as well,
  // while source 0 is treated like an entry of one's own.
  void readOnlyEntriesInDisabledColour_data()
  {
    QTest::addColumn<unsigned>("source");
    QTest::addColumn<bool>("grey");
    QTest::newRow("own entry") << 1u << false;
    QTest::newRow("entry of another source") << 2u << true;
    QTest::newRow("low byte counts") << 0x102u << true;
    QTest::newRow("source 0") << 0u << false;
  }

  void readOnlyEntriesInDisabledColour()
  {
    QFETCH(unsigned, source);
    QFETCH(bool, grey);
    QVERIFY(start());
    RouteEntriesWidget widget(route);
    const QImage image = paintRow(*widget.listView()->itemDelegate(), RouteEntriesModel::Middle, source, QStringLiteral("WWWWWW"));
    // the marker keeps the text colour
    QVERIFY(filled(image, QRect(8, 0, 4, 20)));
    // Glyph edges are blends, so no exact colour can be expected. Each inked pixel is put down to
    // the stronger channel and the majority decides.
    int reddish = 0;
    int bluish = 0;
    // Starting at column 22 keeps the marker, which is always red, out of the count.
    for(int y = 0; y < image.height(); ++y)
      for(int x = 22; x < image.width(); ++x)
      {
        const QColor c = image.pixelColor(x, y);
        if(c == Qt::white)
          continue;
        (c.red() > c.blue() ? reddish : bluish)++;
      }
    // Without any ink both counts would be 0 and the comparison below would pass for the entries
    // that are not grey.
    QVERIFY(reddish + bluish > 0);
    QCOMPARE(bluish > reddish, grey);
  }

  // Uses a real window in place of paintRow(), to check that the markers of neighbouring rows meet
  // without a gap in the list's actual layout.
  void markersPicture()
  {
    QVERIFY(start());
    RouteWidget widget(route);
    auto* entries = dynamic_cast<RouteEntriesWidget*>(widget.tabWidget()->widget(0));
    QVERIFY(entries);
    QVERIFY(loaded(*entries->model(), 5));
    widget.resize(520, 320);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // One selected row lies on the line, so the check also covers that the highlight does not hide
    // the marker.
    selectRow(*entries, 1);

    // consecutive rows join into one line through the marker squares
    const QImage picture = entries->listView()->viewport()->grab().toImage();
    const QRect first = entries->listView()->visualRect(entries->model()->index(0, 0));
    const QRect last = entries->listView()->visualRect(entries->model()->index(4, 0));
    const int h = first.height();
    // One pixel inside the left edge of the upright stroke: for a height of 20 this is 60 / 7 = 8,
    // plus 1, so column 9 of the stroke's 8 to 11.
    const int x = first.left() + 3 * h / 7 + 1;
    // Runs from the crossbar of the first row to the crossbar of the last one, the part in which
    // the line has to be continuous.
    for(int y = first.top() + 3 * h / 7; y <= last.top() + 3 * h / 7; ++y)
    {
      const QRect row = entries->listView()->visualRect(entries->listView()->indexAt(QPoint(x, y)));
      // the entry without a block breaks the line
      if(entries->listView()->indexAt(QPoint(x, y)).row() == 3)
        continue;
      QVERIFY2(isText(picture.pixelColor(x, y)), qPrintable(QStringLiteral("gap at y %1 (row top %2)").arg(y).arg(row.top())));
    }

    // The pictures are written for looking at and are not compared with anything. The environment
    // variable chooses the directory, and the temporary directory serves when it is unset.
    const QString outputDir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(outputDir);
    QVERIFY(widget.grab().save(QDir(outputDir).filePath(QStringLiteral("route-markers.png"))));
    QVERIFY(picture.save(QDir(outputDir).filePath(QStringLiteral("route-markers-list.png"))));
  }

  // Walks the selection through the source values and checks two results at each step: which form
  // page is shown, and whether the widget itself blocks the remove action.
  void entryForms()
  {
    QVERIFY(start());
    RouteEntriesWidget widget(route);
    QVERIFY(loaded(*widget.model(), 5));
    MethodAction* remove = widget.removeAction();
    QVERIFY(remove);
    // forceDisabled() is the block set by the widget, isEnabled() the outcome. With nothing
    // selected the block must already be there.
    QVERIFY(remove->forceDisabled());
    QVERIFY(!remove->isEnabled());
    // Forms are built on first selection, so at the start there is just the empty page.
    QCOMPARE(widget.forms()->count(), 1);

    // source 1: the entry's own form, removable
    selectRow(widget, 0);
    QWidget* form = formPage(widget);
    QVERIFY(form);
    QVERIFY(qobject_cast<QFormLayout*>(form->layout()));
    QVERIFY(!remove->forceDisabled());
    QVERIFY(remove->isEnabled());

    // source 2: no form, not removable
    selectRow(widget, 1);
    QVERIFY(!formPage(widget));
    QVERIFY(remove->forceDisabled());

    // any other source: no form, removable
    selectRow(widget, 2);
    QVERIFY(!formPage(widget));
    QVERIFY(!remove->forceDisabled());

    // the same entry again: the same form
    selectRow(widget, 0);
    // The form was kept while other rows were selected. A count of 2, the empty page plus this
    // form, shows that neither a second one nor one for rows 1 and 2 was made.
    QCOMPARE(formPage(widget), form);
    QCOMPARE(widget.forms()->count(), 2);

    // nothing selected
    widget.listView()->clearSelection();
    QVERIFY(!formPage(widget));
    QVERIFY(remove->forceDisabled());
  }

  void formGoesWithItsEntry()
  {
    QVERIFY(start());
    RouteEntriesWidget widget(route);
    QVERIFY(loaded(*widget.model(), 5));
    selectRow(widget, 0);
    // Becomes null when the form is deleted, which is how the test sees its end without touching a
    // dangling pointer.
    QPointer<QWidget> form = formPage(widget);
    QVERIFY(form);

    // the server destroys the entry: its form goes, the empty page shows
    QSignalSpy dead(widget.model()->getObject(0).get(), &Object::dead);
    // The message carries nothing but the handle. The list property is left unchanged, so the row
    // itself stays in the model.
    session->server.pushEvent(Message::Command::ObjectDestroyed, [](Message& m) { m.write<uint32_t>(firstEntryHandle); });
    QVERIFY(dead.wait(5000));
    QVERIFY(!form);
    QCOMPARE(widget.forms()->count(), 1);
    QCOMPARE(widget.forms()->currentIndex(), 0);

    // selecting an entry with source 1 builds a new form
    selectRow(widget, 2);
    selectRow(widget, 0);
    QVERIFY(formPage(widget));
    QCOMPARE(widget.forms()->count(), 2);
  }

  // A model reset drops the view's current index without a new selection, so the action's state
  // and its behaviour when triggered have to be checked apart.
  void resetsAndTheRemoveAction()
  {
    QVERIFY(start());
    RouteEntriesWidget widget(route);
    QVERIFY(loaded(*widget.model(), 5));
    MethodAction* remove = widget.removeAction();
    selectRow(widget, 0);
    QVERIFY(!remove->forceDisabled());

    // a reset to a list with entries leaves the action as it was
    QSignalSpy resets(widget.model(), &QAbstractItemModel::modelReset);
    QVERIFY(session->server.pushChange(routeHandle, QStringLiteral("entries_resolved"), QVariantList{entryId(0), entryId(4)}));
    QVERIFY(resets.wait(5000));
    QCOMPARE(widget.model()->rowCount(), 2);
    QVERIFY(!remove->forceDisabled());
    // without a current index, triggering sends nothing
    QVERIFY(!widget.listView()->currentIndex().isValid());
    // The action is not blocked at this point, so it is the missing current index that must keep
    // the call from being sent.
    remove->trigger();
    QVERIFY(sync());
    QCOMPARE(session->count(Message::Command::CallMethod), 0);

    // a reset to no entries disables it
    QVERIFY(session->server.pushChange(routeHandle, QStringLiteral("entries_resolved"), QVariantList{}));
    // The same spy serves twice, because wait() waits for the next emission and not for the
    // earlier one.
    QVERIFY(resets.wait(5000));
    QVERIFY(remove->forceDisabled());
  }

  void removeCallsWithTheCurrentEntry()
  {
    QVERIFY(start());
    RouteEntriesWidget widget(route);
    QVERIFY(loaded(*widget.model(), 5));
    // Row 2 has an Integer source that counts as none, so it is removable although it has no form.
    selectRow(widget, 2);
    QVERIFY(widget.removeAction()->isEnabled());
    widget.removeAction()->trigger();
    QVERIFY(sync());
    const auto frames = session->server.frames(Message::Command::CallMethod);
    QCOMPARE(frames.size(), 1);
    // The call goes out as an event, with the result type Invalid, rather than as a request.
    QCOMPARE(frames.first().type, Message::Type::Event);
    const RequestServer::Call call = RequestServer::decode(frames.first());
    QCOMPARE(call.handle, routeHandle);
    QCOMPARE(call.name, "remove");
    QCOMPARE(call.resultType, ValueType::Invalid);
    QVERIFY(call.complete);
    QCOMPARE(call.arguments.size(), 1);
    QCOMPARE(call.arguments[0].first, ValueType::Object);
    // The argument is the entry's handle, not its row or id: 310 + 2 = 312.
    QCOMPARE(call.arguments[0].second.toLongLong(), qint64(firstEntryHandle + 2));
    // the list changes only through the server
    QCOMPARE(widget.model()->rowCount(), 5);
  }

  void addBlockOpensThePicker()
  {
    QVERIFY(start());
    Method* chosen = nullptr;
    QWidget* parent = nullptr;
    // Installed before the widget is built and static, so it applies to the class and not to one
    // widget. It captures locals by reference; cleanup() removes it.
    RouteEntriesWidget::setSelectBlock(
      [&](Method& method, QWidget* p)
      {
        chosen = &method;
        parent = p;
      });
    RouteEntriesWidget widget(route);
    QVERIFY(widget.addAction());
    QCOMPARE(widget.toolBar()->actions().size(), 2);
    widget.addAction()->trigger();
    // Compares addresses: the picker has to receive the route's own method object, with the widget
    // as parent for its window.
    QCOMPARE(chosen, route->getMethod(QStringLiteral("add_block")));
    QCOMPARE(parent, &widget);
    // the picker calls the method itself; the action sends nothing
    QVERIFY(sync());
    QCOMPARE(session->count(Message::Command::CallMethod), 0);
  }

  // A route lacking both methods still gets its list and forms. Selecting and clearing must
  // therefore work with null actions.
  void withoutMethods()
  {
    QVERIFY(start(fiveEntries(), false));
    RouteEntriesWidget widget(route);
    QVERIFY(!widget.addAction());
    QVERIFY(!widget.removeAction());
    QVERIFY(widget.toolBar()->actions().isEmpty());
    QVERIFY(loaded(*widget.model(), 5));
    selectRow(widget, 0);
    QVERIFY(formPage(widget));
    widget.listView()->clearSelection();
    QVERIFY(!formPage(widget));
  }

  void tabsAndForms()
  {
    QVERIFY(start());
    // the factory gives routes this editor
    std::unique_ptr<QWidget> created(createWidget(route));
    auto* widget = dynamic_cast<RouteWidget*>(created.get());
    QVERIFY(widget);
    QCOMPARE(widget->windowTitle(), "Harbour line");

    QTabWidget& tabs = *widget->tabWidget();
    QStringList texts;
    for(int i = 0; i < tabs.count(); ++i)
      texts.append(tabs.tabText(i));
    // sub-object pages come before the form of their category; a category
    // whose items are all hidden from editors has no tab
    QCOMPARE(texts, (QStringList{"Route", "Settings", "General", "Sound"}));
    QVERIFY(dynamic_cast<RouteEntriesWidget*>(tabs.widget(0)));

    // the general form holds the properties only: no method, no sub-object
    auto* general = qobject_cast<QFormLayout*>(tabs.widget(2)->layout());
    QVERIFY(general);
    // Of the three items in this category just "speed" makes a row; "settings" has its own tab and
    // "reverse" is a method.
    QCOMPARE(general->rowCount(), 1);

    // items without a category sit beside the image cell, above the tabs
    auto* grid = qobject_cast<QGridLayout*>(widget->layout());
    QVERIFY(grid);
    QCOMPARE(grid->contentsMargins(), QMargins(2, 2, 2, 2));
    QVERIFY(grid->itemAtPosition(0, 1));
    QWidget* top = grid->itemAtPosition(0, 1)->widget();
    auto* topForm = qobject_cast<QFormLayout*>(top->layout());
    QVERIFY(topForm);
    // The two rows are "id" and "name". "entries_resolved" and the two methods have no category
    // either, but they are served by the first tab and take no row here.
    QCOMPARE(topForm->rowCount(), 2);
    QCOMPARE(topForm->contentsMargins(), QMargins(2, 2, 2, 2));
    // The image cell stays empty for this route, yet the form keeps its place in column 1.
    QVERIFY(!grid->itemAtPosition(0, 0));
    QCOMPARE(grid->itemAtPosition(1, 0)->widget(), &tabs);

    // the title follows the name
    QVERIFY(session->server.pushChange(routeHandle, QStringLiteral("name"), QStringLiteral("Quay")));
    // Polled, because the pushed name reaches the window title through the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(widget->windowTitle(), "Quay", 5000);
  }

  void subObjectTab()
  {
    QVERIFY(start());
    RouteWidget widget(route);
    QTabWidget& tabs = *widget.tabWidget();
    QCOMPARE(tabs.tabText(1), "Settings");
    // a placeholder until the object arrives, then its editor
    QTRY_VERIFY_WITH_TIMEOUT(dynamic_cast<ObjectEditWidget*>(tabs.widget(1)), 5000);
    auto* editor = dynamic_cast<ObjectEditWidget*>(tabs.widget(1));
    // The settings object has no name, so its editor is titled with the id.
    QCOMPARE(editor->windowTitle(), "route.settings");
    // Made current on purpose: exchanging the page of the current tab could otherwise move the
    // view to a neighbour, which the index checks below would notice.
    tabs.setCurrentIndex(1);

    // a new value blanks the tab at once and fills it when the object comes
    session->server.holdReplies(Message::Command::GetObjectPropertyObject);
    QSignalSpy changed(route->getObjectProperty(QStringLiteral("settings")), &BaseProperty::valueChanged);
    QVERIFY(session->server.pushChange(routeHandle, QStringLiteral("settings"), QStringLiteral("route.settings2")));
    QVERIFY(changed.wait(5000));
    QVERIFY(tabs.widget(1));
    QVERIFY(!dynamic_cast<ObjectEditWidget*>(tabs.widget(1)));
    QCOMPARE(tabs.tabText(1), "Settings");
    QCOMPARE(tabs.currentIndex(), 1);
    QVERIFY(waitUntil([&] { return session->server.heldCount(Message::Command::GetObjectPropertyObject) == 1; }));
    session->server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    session->server.releaseHeld(Message::Command::GetObjectPropertyObject);
    QTRY_VERIFY_WITH_TIMEOUT(dynamic_cast<ObjectEditWidget*>(tabs.widget(1)), 5000);
    QCOMPARE(tabs.widget(1)->windowTitle(), "route.settings2");
    QCOMPARE(tabs.currentIndex(), 1);
  }

  void subObjectTabFollowsAttributes()
  {
    QVERIFY(start());
    RouteWidget widget(route);
    QTabWidget& tabs = *widget.tabWidget();
    QTRY_VERIFY_WITH_TIMEOUT(dynamic_cast<ObjectEditWidget*>(tabs.widget(1)), 5000);
    auto* settings = route->getObjectProperty(QStringLiteral("settings"));
    // Each push below is followed by its own wait, so a check looks at the effect of exactly one
    // attribute change.
    QSignalSpy attribute(settings, &InterfaceItem::attributeChanged);

    ItemEvents::pushAttribute(session->server, routeHandle, QStringLiteral("settings"), AttributeName::Visible, ValueType::Boolean, false);
    QVERIFY(attribute.wait(5000));
    QVERIFY(!tabs.isTabVisible(1));
    ItemEvents::pushAttribute(session->server, routeHandle, QStringLiteral("settings"), AttributeName::Enabled, ValueType::Boolean, false);
    QVERIFY(attribute.wait(5000));
    QVERIFY(!tabs.isTabEnabled(1));
    ItemEvents::pushAttribute(session->server, routeHandle, QStringLiteral("settings"), AttributeName::DisplayName, ValueType::String, QStringLiteral("other:settings"));
    QVERIFY(attribute.wait(5000));
    QCOMPARE(tabs.tabText(1), "Options");

    // a new page keeps the tab as the item says
    QSignalSpy changed(settings, &BaseProperty::valueChanged);
    QVERIFY(session->server.pushChange(routeHandle, QStringLiteral("settings"), QStringLiteral("route.settings2")));
    QVERIFY(changed.wait(5000));
    QVERIFY(!tabs.isTabVisible(1));
    QVERIFY(!tabs.isTabEnabled(1));
    QTRY_VERIFY_WITH_TIMEOUT(dynamic_cast<ObjectEditWidget*>(tabs.widget(1)), 5000);
    QVERIFY(!tabs.isTabVisible(1));
    QVERIFY(!tabs.isTabEnabled(1));
    QCOMPARE(tabs.tabText(1), "Options");

    ItemEvents::pushAttribute(session->server, routeHandle, QStringLiteral("settings"), AttributeName::Visible, ValueType::Boolean, true);
    QVERIFY(attribute.wait(5000));
    QVERIFY(tabs.isTabVisible(1));
  }

  void subObjectFetchFails()
  {
    QVERIFY(start());
    // Removed after the route was fetched and before the editor exists, so the route still names
    // the settings object but the editor's fetch for it fails.
    session->world.remove(settingsHandle);
    RouteWidget widget(route);
    // The editor requests the object while it is built, so the failed reply has been handled once
    // this returns.
    QVERIFY(sync());
    // the placeholder stays, without a message
    QVERIFY(widget.tabWidget()->widget(1));
    QVERIFY(!dynamic_cast<ObjectEditWidget*>(widget.tabWidget()->widget(1)));
    QCOMPARE(widget.tabWidget()->tabText(1), "Settings");
  }

  void closingWithFetchesInFlight()
  {
    QVERIFY(start());
    session->server.holdReplies(Message::Command::GetObjectPropertyObject);
    session->server.holdReplies(Message::Command::GetVectorPropertyObjects);
    auto widget = std::make_unique<RouteWidget>(route);
    // Both requests must have reached the server before the widget goes; otherwise the test would
    // not cover replies that arrive for a destroyed widget.
    QVERIFY(waitUntil([&] { return session->server.heldCount(Message::Command::GetObjectPropertyObject) == 1
                                             && session->server.heldCount(Message::Command::GetVectorPropertyObjects) == 1; }));
    widget.reset();

    session->server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    session->server.holdReplies(Message::Command::GetVectorPropertyObjects, false);
    // The late replies now meet callbacks whose widget no longer exists. The test passes by
    // getting through this without a crash.
    session->server.releaseHeld(Message::Command::GetObjectPropertyObject);
    session->server.releaseHeld(Message::Command::GetVectorPropertyObjects);
    QVERIFY(sync());
    QVERIFY(sync());
  }

  void closingWithAnEntryFormShown()
  {
    QVERIFY(start());
    auto widget = std::make_unique<RouteWidget>(route);
    auto* entries = dynamic_cast<RouteEntriesWidget*>(widget->tabWidget()->widget(0));
    QVERIFY(loaded(*entries->model(), 5));
    selectRow(*entries, 0);
    // Makes sure an entry form and, below, the settings editor both exist, so that closing has to
    // take down widgets bound to several objects.
    QVERIFY(formPage(*entries));
    QTRY_VERIFY_WITH_TIMEOUT(dynamic_cast<ObjectEditWidget*>(widget->tabWidget()->widget(1)), 5000);
    // the session ends first, so every released mirror is deleted at once
    session->connection->disconnectFromHost();
    QVERIFY(session->waitForState(Connection::State::Disconnected));
    // The test's own reference goes before the widget, so the route is no longer kept alive from
    // outside while the editor is being destroyed.
    route.reset();
    widget.reset();
  }
};

// Creates the QApplication that palettes and widgets need and runs the slots. The moc output is
// included after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(RouteWidgetTest)
#include "tst_routewidget.moc"
