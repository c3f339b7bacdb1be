#include <QDir>
#include <QHeaderView>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>

#include "demoitems.hpp"
#include "democlient.hpp"
#include "demoserver.hpp"
#include "demoworld.hpp"
#include "foundation/enum.hpp"
#include "foundation/locale.hpp"
#include "mirror/abstractproperty.hpp"
#include "mirror/board.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "editors/createwidget.hpp"
#include "editors/objecteditwidget.hpp"
#include "mirror/serverlogtablemodel.hpp"
#include "shell/serverlogwidget.hpp"
#include "shell/startup.hpp"

namespace
{
constexpr int timeout = 10000;

//! The client's own tables, as start-up builds them, with the en-us table
//! recording every key it is asked for and lacks.
void loadClientTables()
{
  Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, true);
}

// Visits every object the demo serves through a real client session and
// builds each text the client shows of it: item names, categories, enum
// values, alias texts, class menus, table headers. Collects the keys that
// come back untranslated, with the object they belong to.
class TextWalk
{
public:
  TextWalk(DemoServer& demo, std::shared_ptr<Connection> connection)
    : m_demo{demo}
    , m_connection{std::move(connection)}
  {
  }

  QStringList missing;
  QStringList failures;
  int objectCount() const { return static_cast<int>(m_seen.size()); }

  void run()
  {
    enqueue(m_connection->rootObject());
    enqueue(m_connection->world());
    // objects that only a method call or a tile hands out are asked for by id
    for(const uint32_t handle : m_demo.world().handles())
      if(const auto* description = m_demo.world().object(handle); description && !description->id().isEmpty())
        enqueue(fetch(description->id()));
    while(!m_queue.isEmpty())
      checkObject(m_queue.takeFirst());
  }

private:
  void enqueue(const ObjectPtr& object)
  {
    if(!object || m_seen.contains(object->handle()))
      return;
    m_seen.insert(object->handle());
    m_held.append(object);
    m_queue.append(object);
  }

  ObjectPtr fetch(const QString& id)
  {
    bool answered = false;
    ObjectPtr object = fetchDemoObject(*m_connection, id, timeout, &answered);
    if(!answered)
      failures.append(QStringLiteral("no reply for object %1").arg(id));
    return object;
  }

  QString where(const Object& object) const
  {
    const QString id = object.getPropertyValueString(QStringLiteral("id"), {});
    return id.isEmpty() ? object.classId() : QStringLiteral("%1 (%2)").arg(id, object.classId());
  }

  void note(const QString& place)
  {
    for(const QString& key : takeMissingTexts())
      missing.append(QStringLiteral("%1: %2").arg(place, key));
  }

  void checkObject(const ObjectPtr& object)
  {
    const QString place = where(*object);
    takeMissingTexts();
    // the windows that show the object's items as rows of name and editor;
    // nobody opens one on the root
    const WidgetKind kind = objectWidgetKind(*object);
    const bool rows = object != m_connection->rootObject() &&
      (kind == WidgetKind::ObjectEditWidget || kind == WidgetKind::TileWidget || kind == WidgetKind::RouteWidget || kind == WidgetKind::IOMapWidget);
    for(InterfaceItem* item : object->interfaceItems().items())
    {
      const QString itemPlace = place + QLatin1Char('.') + item->name();
      (void)item->displayName();
      // an editor's row shows the item's help behind a button beside its name
      if(rows && item->getAttributeBool(AttributeName::ObjectEditor, true))
        (void)item->helpText();
      if(item->hasAttribute(AttributeName::Category))
        (void)Locale::tr(item->getAttributeString(AttributeName::Category, {}));
      if(item->hasAttribute(AttributeName::AliasKeys))
        for(const QVariant& alias : item->getAttribute(AttributeName::AliasKeys, {}).toList())
          (void)Locale::instance->parse(alias.toString());
      if(item->hasAttribute(AttributeName::ClassList))
        for(const QVariant& classId : item->getAttribute(AttributeName::ClassList, {}).toList())
          (void)Locale::tr(QStringLiteral("class_id:") + classId.toString());
      note(itemPlace);

      if(auto* property = dynamic_cast<AbstractProperty*>(item))
      {
        if(property->type() == ValueType::Enum)
        {
          const QVariantList values = property->getAttribute(AttributeName::Values, {}).toList();
          // an enum the client has no names for shows "name@value", as it must
          if(values.isEmpty())
            (void)translateEnum(property->enumName(), property->toInt64());
          for(const QVariant& value : values)
            (void)translateEnum(property->enumName(), value.toLongLong());
          note(itemPlace);
        }
        if(auto* reference = dynamic_cast<ObjectProperty*>(property); reference && !reference->objectId().isEmpty())
          enqueue(fetch(reference->objectId()));
      }
      else if(auto* vector = dynamic_cast<ObjectVectorProperty*>(item))
        for(const QString& id : vector->objectIds())
          enqueue(fetch(id));
    }

    if(auto board = std::dynamic_pointer_cast<Board>(object))
      walkTiles(*board);
    walkTable(object, place);
  }

  void walkTiles(Board& board)
  {
    QSignalSpy loaded(&board, &Board::tileDataChanged);
    board.getTileData();
    if(!loaded.wait(timeout))
    {
      failures.append(QStringLiteral("no tiles of %1").arg(where(board)));
      return;
    }
    for(const auto& [location, tile] : board.tileObjects())
      enqueue(tile);
  }

  //! The headers of a list's table, and its entries; other objects have no
  //! table and the demo refuses it.
  void walkTable(const ObjectPtr& object, const QString& place)
  {
    std::shared_ptr<TableModel> table;
    bool done = false;
    m_connection->getTableModel(object,
      [&](const std::shared_ptr<TableModel>& model, std::optional<const Error>)
      {
        table = model;
        done = true;
      });
    if(!QTest::qWaitFor([&]() { return done; }, timeout))
    {
      failures.append(QStringLiteral("no table reply for %1").arg(place));
      return;
    }
    note(place + QStringLiteral(" table"));
    if(!table || table->rowCount() == 0)
      return;
    done = false;
    m_connection->getObjects(*object, 0, static_cast<unsigned int>(table->rowCount() - 1),
      [&](const std::vector<ObjectPtr>& entries, std::optional<const Error>)
      {
        for(const ObjectPtr& entry : entries)
          enqueue(entry);
        done = true;
      });
    if(!QTest::qWaitFor([&]() { return done; }, timeout))
      failures.append(QStringLiteral("no entries of %1").arg(place));
  }

  DemoServer& m_demo;
  std::shared_ptr<Connection> m_connection;
  QSet<uint32_t> m_seen;
  QList<ObjectPtr> m_queue;
  //! Kept until the walk ends, so no handle is released and sent again.
  QList<ObjectPtr> m_held;
};

QString outputPath(const QString& fileName)
{
  const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(dir);
  return QDir(dir).filePath(fileName);
}

QString messageKey(uint32_t code)
{
  return QStringLiteral("message:") + Error::codeText(code);
}
}

// The demo world, as the client shows it, reads as text: every display text
// of every object the demo serves and every message it sends has an en-us
// translation.
class TestDemoTexts : public QObject
{
  Q_OBJECT

  // A client session that is ended when a test stops early; a test that
  // runs through ends it itself and checks that it ended.
  struct Session
  {
    std::shared_ptr<Connection> connection = std::make_shared<Connection>();

    explicit Session(DemoServer& demo) { connection->connectToHost(demo.url(), QStringLiteral("demo"), QString()); }
    ~Session()
    {
      if(connection->state() != Connection::State::Disconnected)
        (void)disconnect(connection);
    }
    bool connected() const
    {
      return QTest::qWaitFor([this]() { return connection->state() == Connection::State::Connected && connection->world(); }, timeout);
    }
  };

  static void tabsToFirst(QWidget& widget)
  {
    for(auto* tabs : widget.findChildren<QTabWidget*>())
      tabs->setCurrentIndex(0);
  }

  //! One line a key: a failure message is cut short.
  static void report(const QStringList& missing)
  {
    for(const QString& line : missing)
      qInfo().noquote() << "untranslated:" << line;
  }

  static bool disconnect(const std::shared_ptr<Connection>& connection)
  {
    connection->disconnectFromHost();
    return QTest::qWaitFor([&]() { return connection->state() == Connection::State::Disconnected; }, timeout);
  }

private Q_SLOTS:
  void init()
  {
    loadClientTables();
  }

  void cleanup()
  {
    Locale::instance.reset();
  }

  void everyObjectReadsAsText_data()
  {
    QTest::addColumn<bool>("newWorld");
    QTest::addColumn<bool>("created");
    QTest::newRow("demo layout") << false << false;
    QTest::newRow("new world, filled") << true << true;
    QTest::newRow("created objects") << false << true;
  }

  void everyObjectReadsAsText()
  {
    QFETCH(bool, newWorld);
    QFETCH(bool, created);
    DemoServer demo(demoTestOptions());
    QString error;
    QVERIFY2(demo.start(&error), qPrintable(error));
    Session session(demo);
    QVERIFY(session.connected());
    const std::shared_ptr<Connection>& connection = session.connection;
    // connecting asks for nothing that a table lacks
    const QStringList atConnect = takeMissingTexts();
    QVERIFY2(atConnect.isEmpty(), qPrintable(atConnect.join(QLatin1Char('\n'))));
    if(newWorld)
    {
      const uint32_t layout = connection->world()->handle();
      connection->rootObject()->callMethod(QStringLiteral("new_world"));
      QTRY_VERIFY_WITH_TIMEOUT(connection->world() && connection->world()->handle() != layout, timeout);
    }
    if(created)
    {
      // one object of every class each list offers, as the create menus make them
      ObjectPtr board;
      for(const char* listId : {"world.interfaces", "world.rail_vehicles", "world.trains", "world.boards", "world.lua_scripts"})
      {
        const ObjectPtr list = fetchDemoObject(*connection, QString::fromLatin1(listId));
        QVERIFY2(list, listId);
        Method* create = list->getMethod(QStringLiteral("create"));
        QVERIFY2(create, listId);
        const QVariantList classes = create->getAttribute(AttributeName::ClassList, {}).toList();
        int made = 0;
        const auto count = [&made, &board](const ObjectPtr& object, std::optional<const Error>)
        {
          made += object ? 1 : 0;
          if(object && object->classId() == QLatin1String("board"))
            board = object;
        };
        if(classes.isEmpty())
          create->call(count);
        for(const QVariant& classId : classes)
          create->call(classId.toString(), count);
        QTRY_COMPARE_WITH_TIMEOUT(made, std::max<int>(1, static_cast<int>(classes.size())), timeout);
      }
      // a turnout on the new board brings its tile object and output map
      auto* tiles = dynamic_cast<Board*>(board.get());
      QVERIFY(tiles);
      bool placed = false;
      tiles->addTile(0, 0, TileRotate::Deg90, QStringLiteral("board_tile.rail.turnout_left_45"), false,
        [&placed](const bool& result, std::optional<const Error>) { placed = result; });
      QTRY_VERIFY_WITH_TIMEOUT(placed, timeout);
    }

    {
      TextWalk walk(demo, connection);
      walk.run();
      QVERIFY2(walk.failures.isEmpty(), qPrintable(walk.failures.join(QLatin1Char('\n'))));
      // the walk reached the whole world, not just the root
      QVERIFY2(walk.objectCount() > 20, qPrintable(QString::number(walk.objectCount())));
      walk.missing.removeDuplicates();
      report(walk.missing);
      QVERIFY2(walk.missing.isEmpty(), "display texts without a translation, listed above");
    }
    QVERIFY(disconnect(connection));
  }

  void everyMessageReadsAsText()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    Session session(demo);
    QVERIFY(session.connected());
    const std::shared_ptr<Connection>& connection = session.connection;

    // what the demo does on the way: state changes, a script run, a save
    const ObjectPtr& world = connection->world();
    for(const char* method : {"online", "power_on", "run", "stop", "power_off", "offline", "save"})
      world->callMethod(QString::fromLatin1(method));
    for(const char* mode : {"edit", "simulation"})
    {
      world->setPropertyValue(QString::fromLatin1(mode), true);
      world->setPropertyValue(QString::fromLatin1(mode), false);
    }
    QTRY_VERIFY_WITH_TIMEOUT(demo.demoWorld().logEntries().size() > 10, timeout);

    QStringList missing;
    QList<uint32_t> codes(DemoItems::LogCode::all.begin(), DemoItems::LogCode::all.end());
    codes.append(QList<uint32_t>(DemoItems::ErrorCode::all.begin(), DemoItems::ErrorCode::all.end()));
    for(const auto& entry : demo.demoWorld().logEntries())
      codes.append(entry.code);
    for(const uint32_t code : codes)
      if(!Locale::instance->exists(messageKey(code)))
        missing.append(messageKey(code));
    missing.removeDuplicates();
    report(missing);
    QVERIFY2(missing.isEmpty(), "messages without a translation, listed above");

    // a refused export reads as a sentence with its arguments filled in
    auto request = Message::newRequest(Message::Command::ExportWorld);
    std::optional<Error> refusal;
    connection->send(request,
      [&](const std::shared_ptr<Message>& reply)
      {
        if(reply->isError())
          refusal.emplace(*reply);
      });
    QTRY_VERIFY_WITH_TIMEOUT(refusal, timeout);
    QVERIFY(!refusal->toString().startsWith(QLatin1String("message:")));
    QVERIFY(!refusal->toString().contains(QLatin1String("%1")));
    QVERIFY(disconnect(connection));
  }

  //! The generic editors and the server log as a user sees them, every page
  //! shown once; saved as pictures.
  void windowsShowTexts()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    Session session(demo);
    QVERIFY(session.connected());
    const std::shared_ptr<Connection>& connection = session.connection;
    takeMissingTexts();

    QStringList missing;
    const QList<QPair<QString, QString>> editors = {
      {QStringLiteral("world"), QStringLiteral("demo-world-editor.png")},
      {QStringLiteral("train_1"), QStringLiteral("demo-train-editor.png")},
      {QStringLiteral("world.lua_scripts"), QStringLiteral("demo-script-list-editor.png")},
    };
    for(const auto& [id, picture] : editors)
    {
      const ObjectPtr object = fetchDemoObject(*connection, id);
      QVERIFY2(object, qPrintable(id));
      ObjectEditWidget editor(object);
      editor.resize(520, 420);
      editor.show();
      QVERIFY(QTest::qWaitForWindowExposed(&editor));
      // every tab once, so each page builds and paints
      for(auto* tabs : editor.findChildren<QTabWidget*>())
        for(int i = 0; i < tabs->count(); ++i)
        {
          tabs->setCurrentIndex(i);
          (void)tabs->grab();
          (void)tabs->tabText(i);
        }
      tabsToFirst(editor);
      QVERIFY(editor.grab().save(outputPath(picture)));
      for(const QString& key : takeMissingTexts())
        missing.append(id + QStringLiteral(": ") + key);
    }

    {
      ServerLogWidget log(connection);
      log.resize(720, 300);
      log.show();
      QVERIFY(QTest::qWaitForWindowExposed(&log));
      const ObjectPtr& world = connection->world();
      world->setPropertyValue(QStringLiteral("edit"), true);
      for(const char* method : {"online", "power_on", "run", "stop"})
        world->callMethod(QString::fromLatin1(method));
      world->setPropertyValue(QStringLiteral("edit"), false);
      // the two entries of the start and the seven changes
      QTRY_VERIFY_WITH_TIMEOUT(log.model().rowCount() >= 8, timeout);
      for(int row = 0; row < log.model().rowCount(); ++row)
      {
        const QString text = log.model().index(row, 3).data().toString();
        QVERIFY2(!text.startsWith(QLatin1String("message:")), qPrintable(text));
      }
      QVERIFY(log.grab().save(outputPath(QStringLiteral("demo-server-log.png"))));
      for(const QString& key : takeMissingTexts())
        missing.append(QStringLiteral("server log: ") + key);
    }

    report(missing);
    QVERIFY2(missing.isEmpty(), "display texts without a translation, listed above");
    QVERIFY(disconnect(connection));
  }

  //! The walk itself finds a key without a text.
  void walkReportsAMissingText()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    const uint32_t handle = demo.demoWorld().handleOf(QStringLiteral("world.clock"));
    demo.world().object(handle)->add(ItemDescription::property(QStringLiteral("walk_probe"), ValueType::Boolean, false));
    Session session(demo);
    QVERIFY(session.connected());
    const std::shared_ptr<Connection>& connection = session.connection;
    {
      TextWalk walk(demo, connection);
      walk.run();
      QVERIFY(walk.missing.contains(QStringLiteral("world.clock (clock).walk_probe: clock:walk_probe")));
      // the help behind the editor row's button too
      QVERIFY(walk.missing.contains(QStringLiteral("world.clock (clock).walk_probe: clock:walk_probe/help")));
    }
    QVERIFY(disconnect(connection));
  }
};

QTEST_MAIN(TestDemoTexts)
#include "tst_demotexts.moc"
