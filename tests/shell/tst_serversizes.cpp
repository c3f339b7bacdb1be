#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "langfile.hpp"
#include "board/boardareawidget.hpp"
#include "board/boardwidget.hpp"
#include "board/tilestate.hpp"
#include "editors/createwidget.hpp"
#include "editors/decoderfunctionswidget.hpp"
#include "editors/iomapwidget.hpp"
#include "editors/itemseditwidget.hpp"
#include "editors/objecteditwidget.hpp"
#include "editors/propertyaddresses.hpp"
#include "foundation/boundedtext.hpp"
#include "foundation/locale.hpp"
#include "largeworld.hpp"
#include "mirror/board.hpp"
#include "mirror/chunkedobjectsrequest.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "throttle/throttlefunctionbutton.hpp"
#include "throttle/throttlewidget.hpp"

namespace
{
// the bound and its ellipsis
constexpr qsizetype shownLength = BoundedText::lineLength + 1;
constexpr int waitMs = 120000;

//! Each text the widget and its children lay out longer than its bound, with
//! where it is; empty when all are within. A tool tip is rich text: escaping
//! may lengthen the cut text.
QStringList overlong(QWidget& root)
{
  QStringList result;
  const auto check = [&result](const QObject& where, const char* what, const QString& text, qsizetype bound)
  {
    if(text.size() > bound)
      result.append(QStringLiteral("%1 of %2 %3: %4").arg(QLatin1String(what), where.metaObject()->className(), where.objectName()).arg(text.size()));
  };
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(&root);
  for(QWidget* widget : std::as_const(widgets))
  {
    check(*widget, "title", widget->windowTitle(), shownLength);
    check(*widget, "tool tip", widget->toolTip(), 6 * BoundedText::toolTipLength);
    if(auto* label = qobject_cast<QLabel*>(widget))
      check(*widget, "label", label->text(), shownLength);
    else if(auto* button = qobject_cast<QAbstractButton*>(widget))
      check(*widget, "button", button->text(), shownLength);
    else if(auto* tabs = qobject_cast<QTabBar*>(widget))
      for(int i = 0; i < tabs->count(); ++i)
        check(*widget, "tab", tabs->tabText(i), shownLength);
  }
  return result;
}
}

// Windows opened on objects whose sizes the server decides far beyond what
// can be shown: each opens, lays out bounded texts and builds a bounded
// number of widgets, while the mirror keeps what the server sent whole.
class TestServerSizes : public QObject
{
  Q_OBJECT

  std::unique_ptr<MirrorSession> m_session;
  std::unique_ptr<RequestServer> m_requests;
  //! The decoder's functions, held so that the windows share their mirrors
  //! and closing one releases none of them: 100,000 objects are mirrored
  //! and released once, not by each window.
  std::vector<ObjectPtr> m_functions;
  QTemporaryDir m_dir;

  //! Fetches an object with a bound that a session busy with the whole
  //! world can meet; a late reply finds nobody waiting.
  ObjectPtr fetch(const QString& id)
  {
    auto result = std::make_shared<std::optional<ObjectPtr>>();
    m_session->connection->getObject(id, [result](const ObjectPtr& object, std::optional<const Error>) { *result = object; });
    if(!QTest::qWaitFor([&result] { return result->has_value(); }, waitMs))
      return nullptr;
    return **result;
  }

private Q_SLOTS:
  void initTestCase()
  {
    const QString path = m_dir.filePath(QStringLiteral("test.lang"));
    QVERIFY(LangFile::write(path, LangFile::bytes({{"throttle.x_more_functions", "%1 more functions"}})));
    Locale::instance = std::make_unique<Locale>(path.toStdString());

    m_session = std::make_unique<MirrorSession>();
    m_requests = std::make_unique<RequestServer>(m_session->server, m_session->world);
    LargeWorld::add(m_session->world, *m_requests, m_session->mirror,
      {
        ItemDescription::enumProperty(QStringLiteral("direction"), QStringLiteral("direction"), 0),
        ItemDescription::property(QStringLiteral("is_stopped"), ValueType::Boolean, true),
        ItemDescription::property(QStringLiteral("emergency_stop"), ValueType::Boolean, false),
        ItemDescription::property(QStringLiteral("has_throttle"), ValueType::Boolean, false),
        ItemDescription::property(QStringLiteral("throttle_name"), ValueType::String, QString()),
      });
    QVERIFY(m_session->start());

    const ObjectPtr list = fetch(LargeWorld::functionsId);
    QVERIFY(list);
    ChunkedObjectsRequest request;
    bool done = false;
    request.start(list, *list->getObjectVectorProperty(QStringLiteral("items")),
      [this, &done](const std::vector<ObjectPtr>& objects, std::optional<const Error>)
      {
        m_functions = objects;
        done = true;
      });
    QVERIFY(QTest::qWaitFor([&done] { return done; }, waitMs));
    QCOMPARE(m_functions.size(), static_cast<size_t>(LargeWorld::defaultCount));
  }

  void cleanup()
  {
    // what closing a window sent (releases of its objects) is handled before the next one opens
    QVERIFY(TestSession::roundTrip(*m_session->connection, waitMs));
  }

  void cleanupTestCase()
  {
    m_functions.clear();
    m_requests.reset();
    m_session.reset();
    Locale::instance.reset();
  }

  void throttleBoundsFunctionButtons()
  {
    const ObjectPtr train = fetch(LargeWorld::trainId);
    QVERIFY(train);
    QCOMPARE(train->getPropertyValueString(QStringLiteral("name"), {}).size(), LargeWorld::defaultTextLength);

    ThrottleWidget widget(train);
    widget.resize(600, 400);
    widget.show();
    QTRY_VERIFY_WITH_TIMEOUT(widget.findChild<QLabel*>(QStringLiteral("more_functions")), waitMs);

    // F0 to F68 in list order, and one line for the rest
    const auto buttons = widget.findChildren<ThrottleFunctionButton*>();
    QCOMPARE(buttons.size(), ThrottleWidget::maxFunctionButtons);
    QCOMPARE(buttons.first()->text(), QStringLiteral("F0"));
    QCOMPARE(buttons.last()->text(), QStringLiteral("F68"));
    QCOMPARE(widget.findChild<QLabel*>(QStringLiteral("more_functions"))->text(),
      QStringLiteral("%1 more functions").arg(LargeWorld::defaultCount - ThrottleWidget::maxFunctionButtons));
    QCOMPARE(overlong(widget), QStringList());
    QCOMPARE(widget.findChild<QLabel*>(QStringLiteral("name"))->text().size(), shownLength);

    // the keys reach their functions over the whole list
    const QKeyEvent f29(QEvent::KeyPress, Qt::Key_9, Qt::AltModifier);
    const ObjectPtr& function = widget.getFunction(f29);
    QVERIFY(function);
    QCOMPARE(function->getPropertyValueInt(QStringLiteral("number"), -1), 29);
    QVERIFY(!widget.grab().isNull());
  }

  void trainEditorOpens()
  {
    const ObjectPtr train = fetch(LargeWorld::trainId);
    QVERIFY(train);
    ObjectEditWidget widget(train);
    widget.resize(600, 400);
    widget.show();
    QTRY_VERIFY_WITH_TIMEOUT(widget.findChild<QLineEdit*>(), waitMs);
    QVERIFY(!widget.grab().isNull());
    QCOMPARE(overlong(widget), QStringList());
    // a name longer than a line edit holds is shown, not edited: no edit can write a cut name back
    const QString name = train->getPropertyValueString(QStringLiteral("name"), {});
    QLineEdit* nameEdit = nullptr;
    for(QLineEdit* edit : widget.findChildren<QLineEdit*>())
      if(name.startsWith(edit->text()) && !edit->text().isEmpty())
        nameEdit = edit;
    QVERIFY(nameEdit);
    QVERIFY(nameEdit->isReadOnly());
    QCOMPARE(nameEdit->text().size(), nameEdit->maxLength());
    const qsizetype writes = m_session->server.frames(Message::Command::SetProperty).size();
    nameEdit->setFocus();
    QTest::keyClick(nameEdit, Qt::Key_A);
    QTest::keyClick(nameEdit, Qt::Key_Backspace);
    QVERIFY(TestSession::roundTrip(*m_session->connection, waitMs));
    QCOMPARE(m_session->server.frames(Message::Command::SetProperty).size(), writes);
  }

  void boardShowsBoundedTexts()
  {
    const auto board = std::dynamic_pointer_cast<Board>(fetch(LargeWorld::boardId));
    QVERIFY(board);
    BoardWidget widget(board);
    widget.resize(600, 400);
    widget.show();
    BoardAreaWidget& area = *widget.boardArea();
    QTRY_VERIFY_WITH_TIMEOUT(board->getTileObject({LargeWorld::blockX, LargeWorld::blockY}), waitMs);
    QVERIFY(!widget.grab().isNull());
    QCOMPARE(overlong(widget), QStringList());

    // what the tiles paint: the label's text and the block's name, cut
    const auto tiles = area.chunkTiles(area.tileRect(LargeWorld::labelX, LargeWorld::labelY, 1, 1).center());
    qsizetype labelText = -1;
    qsizetype blockText = -1;
    for(const auto& tile : tiles)
    {
      if(tile.location == TileLocation{LargeWorld::labelX, LargeWorld::labelY})
        labelText = tile.state.text.value_or(QString()).size();
      if(tile.location == TileLocation{LargeWorld::blockX, LargeWorld::blockY})
        blockText = tile.state.block.text.size();
    }
    QCOMPARE(labelText, shownLength);
    QCOMPARE(blockText, shownLength);
    // the tool tip: a bold name, cut before it is escaped, and a state line
    QVERIFY(area.getTileToolTip({LargeWorld::blockX, LargeWorld::blockY}).size() <= shownLength + 100);
    // the mirror keeps the texts whole
    QCOMPARE(board->getTileObject({LargeWorld::labelX, LargeWorld::labelY})->getPropertyValueString(QStringLiteral("text"), {}).size(),
      LargeWorld::defaultTextLength);
  }

  void decoderEditorsOpen()
  {
    const ObjectPtr decoder = fetch(LargeWorld::decoderId);
    QVERIFY(decoder);
    {
      ObjectEditWidget widget(decoder);
      widget.resize(600, 400);
      widget.show();
      QVERIFY(!widget.grab().isNull());
    }
    const ObjectPtr functions = fetch(LargeWorld::functionsId);
    QVERIFY(functions);
    {
      // the editor of the decoder's functions: a list of ids and the editors of the first items
      std::unique_ptr<QWidget> widget(createWidget(functions));
      auto* items = qobject_cast<ItemsEditWidget*>(widget.get());
      QVERIFY(items);
      widget->resize(600, 400);
      widget->show();
      QTRY_COMPARE_WITH_TIMEOUT(items->list()->count(), LargeWorld::defaultCount, waitMs);
      QCOMPARE(items->stack()->count(), ItemsEditWidget::eagerEditorCount);
      // a row far down gets its editor when it becomes current
      items->list()->setCurrentRow(LargeWorld::defaultCount - 1);
      QVERIFY(items->itemEditor(QStringLiteral("bf%1").arg(LargeWorld::defaultCount - 1)));
      QCOMPARE(items->stack()->currentWidget(), items->itemEditor(QStringLiteral("bf%1").arg(LargeWorld::defaultCount - 1)));
      QVERIFY(!widget->grab().isNull());
      QCOMPARE(overlong(*widget), QStringList());
    }
    {
      // the vehicle's page of its decoder's functions: a table
      const ObjectPtr vehicle = fetch(LargeWorld::vehicleId);
      QVERIFY(vehicle);
      DecoderFunctionsWidget widget(*vehicle->getObjectProperty(QStringLiteral("decoder")));
      widget.resize(600, 400);
      widget.show();
      QTRY_COMPARE_WITH_TIMEOUT(widget.table()->model() ? widget.table()->model()->rowCount() : 0, LargeWorld::defaultCount, waitMs);
      QVERIFY(!widget.grab().isNull());
    }
  }

  void outputMapBoundsAddresses()
  {
    const ObjectPtr map = fetch(LargeWorld::outputMapId);
    QVERIFY(map);
    IOMapWidget widget(map);
    widget.resize(600, 400);
    widget.show();
    auto* addresses = widget.findChild<PropertyAddresses*>();
    QVERIFY(addresses);
    QCOMPARE(addresses->spinBoxCount(), PropertyAddresses::maxSpinBoxes);
    QVERIFY(addresses->moreLabel()->isVisibleTo(&widget));
    QCOMPARE(addresses->moreLabel()->text(), QStringLiteral("+%1").arg(LargeWorld::defaultCount - PropertyAddresses::maxSpinBoxes));
    QVERIFY(widget.findChild<QTableWidget*>()->columnCount() <= 2 + PropertyAddresses::maxSpinBoxes);
    QVERIFY(!widget.grab().isNull());
  }
};

QTEST_MAIN(TestServerSizes)
#include "tst_serversizes.moc"
