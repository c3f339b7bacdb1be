/*
 * Runs the SetObjectProperties and CreateInterface jobs against a test server and checks both what
 * their futures report and which frames reached the server. Fixture builds the server's world, and
 * its create handler makes the interface objects that the jobs work on; FutureProbe counts the
 * signals a job's owner would see. Tests that need a job stopped midway hold a kind of reply
 * before making the job, wait until one is held, then cancel or destroy the job and release the
 * reply. A round trip comes before checks that something did not happen, so that late frames and
 * replies have had their chance.
 */
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QTest>
#include <functional>

#include "protocol/createinterface.hpp"
#include "protocol/setobjectproperties.hpp"
#include "requestserver.hpp"
#include "sampleworld.hpp"
#include "testsession.hpp"

namespace
{
constexpr uint32_t listHandle = 60;
using Properties = std::vector<std::pair<QString, QVariant>>;
using Item = ItemDescription;

// Watches a job's future the way its owner would and counts what it saw.
struct FutureProbe
{
  QFuture<ObjectPtr> future;
  QFutureWatcher<ObjectPtr> watcher;
  // These are counters rather than flags, so a job that reports the same thing twice shows up as
  // 2. They change when the event loop delivers the watcher's signals, hence the QTRY_COMPARE on
  // them in the tests.
  int finished = 0;
  int canceled = 0;
  int results = 0;

  explicit FutureProbe(QFuture<ObjectPtr> f)
    : future{f}
  {
    QObject::connect(&watcher, &QFutureWatcherBase::finished, [this] { ++finished; });
    QObject::connect(&watcher, &QFutureWatcherBase::canceled, [this] { ++canceled; });
    QObject::connect(&watcher, &QFutureWatcherBase::resultReadyAt, [this](int) { ++results; });
    // The future is set after the connections, because a job may already be finished by now and
    // its signals would otherwise be missed.
    watcher.setFuture(future);
  }

  // Gives null when there is no result, since resultAt(0) needs one to exist.
  ObjectPtr result() const { return future.resultCount() > 0 ? future.resultAt(0) : ObjectPtr(); }
};

// A sample world whose "interfaces" list creates interfaces: each with
// scalar properties, a "device" that refers to a device object with its own
// "settings" object, and two references that resolve to nothing.
struct Fixture
{
  TestSession session;
  // Takes parts of the session, so it has to be declared after it.
  RequestServer requests{session.server, session.world};
  //! handles of the interfaces "create" made, in order
  QList<uint32_t> created;
  // Null until start() has succeeded.
  ObjectPtr world;

  // Fills the world and sets the handler before the session starts, so the client finds everything
  // in place. Without withList the world object has no "interfaces" property; without withCreate
  // the list lacks its "create" method. The caller has to check the result.
  bool start(bool withList = true, bool withCreate = true)
  {
    SampleWorld::fill(session.world);
    if(withList)
      session.world.object(SampleWorld::worldHandle)->add(Item::objectProperty(QStringLiteral("interfaces"), QStringLiteral("interfaces")));
    // This id is what the world's "interfaces" property refers to, and what fetchInterface asks
    // for.
    QList<Item> listItems{Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("interfaces"))};
    if(withCreate)
      listItems.append(Item::method(QStringLiteral("create"), ValueType::Object, {ValueType::String}));
    listItems.append(Item::method(QStringLiteral("delete"), ValueType::Invalid, {ValueType::String}));
    session.world.add(ObjectDescription(listHandle, QStringLiteral("list.interface"), listItems));

    requests.setMethod(listHandle, QStringLiteral("create"),
      [this](const RequestServer::Call& call)
      {
        // Two class ids are reserved for failures: "refused" answers with error 4000020, "garbled"
        // with a payload the client cannot read as an object. Neither adds to created.
        const QString classId = call.stringArgument(0);
        if(classId == QLatin1String("refused"))
          return RequestServer::Result::error(4000020, {classId});
        if(classId == QLatin1String("garbled"))
          return RequestServer::Result::rawPayload(QByteArray("\x10\x00\x00\x00", 4));
        // The objects are made from the inside out, settings, device, then interface, because each
        // refers to the one before by its id.
        const uint32_t settings = requests.create(QStringLiteral("settings"), {Item::property(QStringLiteral("mode"), ValueType::Integer, 0), Item::property(QStringLiteral("verbose"), ValueType::Boolean, false)});
        const uint32_t device = requests.create(QStringLiteral("device"),
          {
            Item::property(QStringLiteral("port"), ValueType::String, QString()),
            Item::property(QStringLiteral("baudrate"), ValueType::Integer, 0),
            Item::objectProperty(QStringLiteral("settings"), session.world.object(settings)->id()),
          });
        // "broken" names an id that no object has and "unset" is empty, so a fetch of either one
        // fails.
        const uint32_t handle = requests.create(classId,
          {
            Item::property(QStringLiteral("name"), ValueType::String, QString()),
            Item::property(QStringLiteral("address"), ValueType::Integer, 0),
            Item::property(QStringLiteral("enabled"), ValueType::Boolean, false),
            Item::property(QStringLiteral("timeout"), ValueType::Float, 0.0),
            Item::objectProperty(QStringLiteral("device"), session.world.object(device)->id()),
            Item::objectProperty(QStringLiteral("broken"), QStringLiteral("missing")),
            Item::objectProperty(QStringLiteral("unset"), QString()),
          });
        // Interfaces made by fetchInterface are recorded here too, so created.first() is a job's
        // interface just in tests that do not call that helper.
        created.append(handle);
        return RequestServer::Result::object(handle);
      });
    if(!session.start())
      return false;
    world = session.connection->world();
    return world != nullptr;
  }

  Connection& connection() { return *session.connection; }

  // Asks for the world object and waits for the answer. By then the server has handled the frames
  // sent earlier, so a check that something was not sent means something. A failed QVERIFY here
  // leaves this helper, not the calling test.
  void roundTrip()
  {
    bool done = false;
    connection().getObject(QStringLiteral("world"), [&](const ObjectPtr&, std::optional<const Error>) { done = true; });
    QVERIFY(waitUntil([&] { return done; }));
  }

  //! A new interface made through the list's "create", outside any job.
  ObjectPtr fetchInterface()
  {
    // Chains two requests: the list is fetched by id, then its "create" is called from the
    // callback. The result stays null if the wait runs out or the call fails. Needs a fixture
    // started with "create".
    bool done = false;
    ObjectPtr result;
    connection().getObject(QStringLiteral("interfaces"),
      [&](const ObjectPtr& list, std::optional<const Error>)
      {
        list->getMethod(QStringLiteral("create"))->call(QStringLiteral("interface.test"),
          [&](const ObjectPtr& o, std::optional<const Error>)
          {
            result = o;
            done = true;
          });
      });
    waitUntil([&] { return done; });
    return result;
  }

  //! The property writes the server received for an object: "name:ValueType", in order.
  QStringList writes(uint32_t handle) const
  {
    QStringList result;
    for(const auto& frame : session.server.frames(Message::Command::SetProperty))
    {
      auto m = frame.message();
      // The reads have to follow the order of the frame, handle, name, then type, as each one
      // moves on to the next field. The value behind them is left unread. Writing a string to
      // "name" gives "name:5".
      const auto h = m->read<uint32_t>();
      const QString name = QString::fromLatin1(m->read<QByteArray>());
      const auto type = m->read<ValueType>();
      if(h == handle)
        result.append(QStringLiteral("%1:%2").arg(name).arg(static_cast<int>(type)));
    }
    return result;
  }

  QVariant value(uint32_t handle, const char* name)
  {
    // Looks at the server's side of the world. A missing object or item gives an invalid QVariant,
    // so the tests can poll this while a write is still on its way.
    const auto* object = session.world.object(handle);
    const auto* item = object ? object->item(QString::fromLatin1(name)) : nullptr;
    return item ? item->value : QVariant();
  }

  uint32_t referenced(uint32_t handle, const char* property)
  {
    // Follows the reference on the server itself, so no fetch is sent and the counts from
    // fetches() stay unaffected. Gives 0 when the reference leads nowhere.
    const auto* object = session.world.resolve(handle, QString::fromLatin1(property));
    return object ? object->handle : 0;
  }

  int fetches(const QString& property) const
  {
    int n = 0;
    for(const auto& frame : session.server.frames(Message::Command::GetObjectPropertyObject))
    {
      auto m = frame.message();
      // Skips the object handle to get to the property name; the count is by name alone, across
      // objects. Fetches whose reply is still held count as well.
      m->read<uint32_t>();
      n += QString::fromLatin1(m->read<QByteArray>()) == property ? 1 : 0;
    }
    return n;
  }

  QStringList deletes() const
  {
    QStringList ids;
    for(const auto& call : requests.calls(QStringLiteral("delete")))
    {
      // Counts calls on the interface list that ask for no reply, which is how the job sends its
      // deletes.
      if(call.handle == listHandle && !call.isRequest())
        ids.append(call.stringArgument(0));
    }
    return ids;
  }

  // The object has to exist. Deletes are checked against this because "delete" takes an id, not a
  // handle.
  QString idOf(uint32_t handle) { return session.world.object(handle)->id(); }
};

Properties nested()
{
  // Mixes plain paths with paths one and two references deep, so a job has to sort them out while
  // keeping the order within each object. "name" has to stay first, and the number of entries has
  // to differ from the other rows, because createsTheInterface relies on both.
  return {
    {QStringLiteral("name"), QStringLiteral("LocoNet 1")},
    {QStringLiteral("device.port"), QStringLiteral("/dev/ttyUSB0")},
    {QStringLiteral("device.baudrate"), 19200},
    {QStringLiteral("timeout"), 1.5},
    {QStringLiteral("device.settings.mode"), 2},
    {QStringLiteral("device.settings.verbose"), true},
  };
}
}

Q_DECLARE_METATYPE(Properties)

class JobsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // set-properties job

  void plainWrites_data()
  {
    QTest::addColumn<Properties>("properties");
    QTest::addColumn<QStringList>("writes"); // name:ValueType in order

    QTest::newRow("empty list") << Properties{} << QStringList{};
    // The four integer variants, signed and unsigned, 32 and 64 bits, go out as the same value
    // type. Repeated names are not merged: "address" is sent four times, in list order.
    QTest::newRow("each variant type") << Properties{
      {QStringLiteral("name"), QStringLiteral("a")},
      {QStringLiteral("address"), 5},
      {QStringLiteral("address"), 7u},
      {QStringLiteral("address"), qlonglong(-8)},
      {QStringLiteral("address"), qulonglong(9)},
      {QStringLiteral("enabled"), true},
      {QStringLiteral("timeout"), 2.5},
    } << QStringList{"name:5", "address:3", "address:3", "address:3", "address:3", "enabled:1", "timeout:4"};
    // In order: an unknown property, a reference without a path behind it, an invalid value, a
    // list value, an empty first name, and a path through an unknown property. They are passed
    // over without failing the job, and the last entry is still written.
    QTest::newRow("skipped") << Properties{
      {QStringLiteral("nothing"), 1},
      {QStringLiteral("device"), QStringLiteral("other")},
      {QStringLiteral("name"), QVariant()},
      {QStringLiteral("name"), QVariant(QStringList{"x"})},
      {QStringLiteral(".name"), 1},
      {QStringLiteral("nothing.name"), 1},
      {QStringLiteral("enabled"), false},
    } << QStringList{"enabled:1"};
  }

  void plainWrites()
  {
    QFETCH(Properties, properties);
    QFETCH(QStringList, writes);

    Fixture f;
    QVERIFY(f.start());
    const ObjectPtr interface = f.fetchInterface();
    QVERIFY(interface);
    // The comparison is with the count before the job, so fetches made while setting up do not
    // matter.
    const int fetchesBefore = f.session.count(Message::Command::GetObjectPropertyObject);

    auto job = std::make_shared<SetObjectProperties>(interface, properties);
    // done inside the constructor
    QVERIFY(job->futureInterface().isFinished());
    QVERIFY(!job->futureInterface().isCanceled());
    // The probe is attached to a future that is already finished; the watcher still reports that
    // once, when events are processed.
    FutureProbe probe(job->future());
    QCOMPARE(probe.result(), interface);
    QCOMPARE(probe.future.resultCount(), 1);

    f.roundTrip();
    QTRY_COMPARE(probe.finished, 1);
    QCOMPARE(f.writes(interface->handle()), writes);
    QCOMPARE(f.session.count(Message::Command::GetObjectPropertyObject), fetchesBefore);
    // Destroying a finished job must leave its future finished and its result readable. Destroying
    // an unfinished one cancels it, as destroyedBeforeTheFetchIsAnswered shows.
    job.reset();
    QVERIFY(probe.future.isFinished());
    QVERIFY(!probe.future.isCanceled());
    QCOMPARE(probe.result(), interface);
  }

  //! Writing logs nothing, least of all a value, which may be a credential.
  void writesLogNothing()
  {
    Fixture f;
    QVERIFY(f.start());
    const ObjectPtr interface = f.fetchInterface();
    QVERIFY(interface);

    // A message handler is a plain function pointer, so its lambda cannot capture and the lines
    // have to be static. They outlive the test run, hence the clear().
    static QStringList lines;
    lines.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines.append(text); });
    auto job = std::make_shared<SetObjectProperties>(interface, Properties{{QStringLiteral("name"), QStringLiteral("s3cr3t")}});
    // The old handler goes back before any check, so a failure report is not swallowed. The writes
    // have already been made, inside the constructor.
    qInstallMessageHandler(previous);

    QVERIFY(job->futureInterface().isFinished());
    QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
    f.roundTrip();
    // Proves that the value was really sent, so the silence does not come from a job that did
    // nothing.
    QCOMPARE(f.session.count(Message::Command::SetProperty), 1);
  }

  //! A plain reference path is no value to write: nothing is sent or logged.
  void plainReferenceWritesNothing()
  {
    Fixture f;
    QVERIFY(f.start());
    const ObjectPtr interface = f.fetchInterface();
    static QStringList lines;
    lines.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines.append(text); });
    auto job = std::make_shared<SetObjectProperties>(interface, Properties{{QStringLiteral("device"), QStringLiteral("x")}});
    qInstallMessageHandler(previous);
    QVERIFY(job->futureInterface().isFinished());
    QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
    f.roundTrip();
    // Both ways of setting a property are checked, by value and by object id, since a reference
    // could have been written with either.
    QCOMPARE(f.session.count(Message::Command::SetProperty), 0);
    QCOMPARE(f.session.count(Message::Command::SetObjectPropertyById), 0);
  }

  void nestedPaths()
  {
    Fixture f;
    QVERIFY(f.start());
    const ObjectPtr interface = f.fetchInterface();
    const uint32_t handle = interface->handle();
    // The handles come from the server's world, so the fetch counts below belong to the job alone.
    const uint32_t device = f.referenced(handle, "device");
    const uint32_t settings = f.referenced(device, "settings");

    auto job = std::make_shared<SetObjectProperties>(interface, nested());
    // the plain writes went out at once; the nested ones wait for their fetches
    QVERIFY(!job->futureInterface().isFinished());
    FutureProbe probe(job->future());
    QTRY_COMPARE(probe.finished, 1);
    QCOMPARE(probe.result(), interface);
    QCOMPARE(probe.future.resultCount(), 1);
    QCOMPARE(probe.canceled, 0);

    // Order holds per object: "timeout" follows "name" although the device paths stand between
    // them in the list.
    QCOMPARE(f.writes(handle), (QStringList{"name:5", "timeout:4"}));
    QCOMPARE(f.writes(device), (QStringList{"port:5", "baudrate:3"}));
    // "device.settings.mode" takes two steps: the job for "device" gets "settings.mode", and from
    // that a job for "settings" gets "mode". Paths with the same first name share one nested job.
    QCOMPARE(f.writes(settings), (QStringList{"mode:3", "verbose:1"}));
    QCOMPARE(f.value(device, "port").toString(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(f.value(settings, "verbose").toBool(), true);
    // one fetch per reference property
    QCOMPARE(f.fetches(QStringLiteral("device")), 1);
    QCOMPARE(f.fetches(QStringLiteral("settings")), 1);

    // Gives a second finish or a second result time to arrive before the counters are checked
    // again.
    f.roundTrip();
    QCOMPARE(probe.finished, 1);
    QCOMPARE(probe.results, 1);
  }

  void nestedEdges_data()
  {
    QTest::addColumn<Properties>("properties");
    QTest::addColumn<bool>("written"); // else the job fails, without a result

    // each finishes: the nested job writes nothing or has no object, and a
    // nested fetch that failed fails the outer job too
    QTest::newRow("path ending with a dot") << Properties{{QStringLiteral("device."), 1}} << true;
    // Two paths of different depth behind the same failing reference: the job still finishes once,
    // with an error.
    QTest::newRow("failed fetch") << Properties{{QStringLiteral("broken.x"), 1}, {QStringLiteral("broken.y.z"), 2}} << false;
    QTest::newRow("empty reference") << Properties{{QStringLiteral("unset.x"), 1}} << false;
    QTest::newRow("failed fetch beside a good one") << Properties{{QStringLiteral("broken.x"), 1}, {QStringLiteral("device.port"), QStringLiteral("p")}} << false;
  }

  void nestedEdges()
  {
    QFETCH(Properties, properties);
    QFETCH(bool, written);

    Fixture f;
    QVERIFY(f.start());
    const ObjectPtr interface = f.fetchInterface();
    auto job = std::make_shared<SetObjectProperties>(interface, properties);
    FutureProbe probe(job->future());
    QTRY_COMPARE(probe.finished, 1);
    QCOMPARE(probe.future.resultCount(), written ? 1 : 0);
    if(written)
      QCOMPARE(probe.result(), interface);
    // A failed fetch ends the job as finished without a result, not as cancelled; the owner tells
    // it from success by failed() and error().
    QCOMPARE(job->failed(), !written);
    QCOMPARE(job->error().has_value(), !written);
    QCOMPARE(probe.canceled, 0);
    f.roundTrip();
    QCOMPARE(probe.finished, 1);
    const uint32_t device = f.referenced(interface->handle(), "device");
    // True for the last row alone, where a good reference stands beside a broken one. The port is
    // still written there: a failure neither stops nor undoes the writes of the other nested jobs.
    const bool writesPort = properties.back().first == QLatin1String("device.port");
    QCOMPARE(f.writes(device), writesPort ? QStringList{"port:5"} : QStringList{});
  }

  void fromAFailedReferenceFinishesWithoutResult()
  {
    Fixture f;
    QVERIFY(f.start());
    const ObjectPtr interface = f.fetchInterface();
    // Made from a reference instead of an object, the job has to fetch its target first, so it
    // cannot finish inside the constructor.
    auto job = std::make_shared<SetObjectProperties>(*interface->getObjectProperty(QStringLiteral("broken")), Properties{{QStringLiteral("x"), 1}});
    FutureProbe probe(job->future());
    QTRY_COMPARE(probe.finished, 1);
    QCOMPARE(probe.future.resultCount(), 0);
    QVERIFY(!probe.future.isCanceled());
    QVERIFY(job->failed());
    QVERIFY(job->error());
  }

  void cancelWhileNestedJobsRun()
  {
    Fixture f;
    QVERIFY(f.start());
    const ObjectPtr interface = f.fetchInterface();
    const uint32_t device = f.referenced(interface->handle(), "device");
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    auto job = std::make_shared<SetObjectProperties>(interface, nested());
    FutureProbe probe(job->future());
    // One held reply, not two: "settings" can be fetched only after "device" has arrived.
    QTRY_COMPARE(f.session.server.heldCount(Message::Command::GetObjectPropertyObject), 1);
    job->cancel();
    QVERIFY(job->futureInterface().isCanceled());
    QVERIFY(!job->futureInterface().isFinished());

    // the nested jobs fetch and write all the same
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    // Holding is switched off before the release, because the reply to "device" makes the nested
    // job fetch "settings", and that reply has to pass.
    f.session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    QTRY_COMPARE(f.value(device, "port").toString(), QStringLiteral("/dev/ttyUSB0"));
    const uint32_t settings = f.referenced(device, "settings");
    QTRY_COMPARE(f.value(settings, "verbose").toBool(), true);
    f.roundTrip();
    // Delivers signals that are still queued, so that finished staying at 0 says something.
    QCoreApplication::processEvents();
    QCOMPARE(probe.canceled, 1);
    QCOMPARE(probe.finished, 0);
    QCOMPARE(probe.future.resultCount(), 0);
    QVERIFY(!job->futureInterface().isFinished());
  }

  void destroyedBeforeTheFetchIsAnswered_data()
  {
    QTest::addColumn<bool>("fromReference");
    QTest::newRow("made from a reference") << true;
    QTest::newRow("nested job of a job made from an object") << false;
  }

  void destroyedBeforeTheFetchIsAnswered()
  {
    QFETCH(bool, fromReference);

    Fixture f;
    QVERIFY(f.start());
    const ObjectPtr interface = f.fetchInterface();
    const uint32_t device = f.referenced(interface->handle(), "device");
    const int pendingBefore = f.connection().pendingRequestCount();
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    const Properties properties{{QStringLiteral("device.port"), QStringLiteral("p")}};
    // Both forms end up with one open fetch of "device". The first job waits for its own object,
    // the second has already finished its plain part and waits for a nested job.
    auto job = fromReference ? std::make_shared<SetObjectProperties>(*interface->getObjectProperty(QStringLiteral("device")), Properties{{QStringLiteral("port"), QStringLiteral("p")}})
                             : std::make_shared<SetObjectProperties>(interface, properties);
    FutureProbe probe(job->future());
    QTRY_COMPARE(f.session.server.heldCount(Message::Command::GetObjectPropertyObject), 1);
    QCOMPARE(f.connection().pendingRequestCount(), pendingBefore + 1);

    job.reset();
    // The open request goes away with the job, so the reply released below finds nobody waiting
    // and "port" is not written.
    QCOMPARE(f.connection().pendingRequestCount(), pendingBefore);
    QVERIFY(probe.future.isCanceled());
    QVERIFY(!probe.future.isFinished());

    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    f.session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    f.roundTrip();
    QCOMPARE(f.writes(device), QStringList());
    QTRY_COMPARE(probe.canceled, 1);
    QCOMPARE(probe.finished, 0);
  }

  // create-interface job

  void createsTheInterface_data()
  {
    QTest::addColumn<Properties>("properties");
    QTest::newRow("no properties") << Properties{};
    QTest::newRow("plain properties") << Properties{{QStringLiteral("name"), QStringLiteral("Main")}, {QStringLiteral("address"), 3}};
    QTest::newRow("nested properties") << nested();
  }

  void createsTheInterface()
  {
    QFETCH(Properties, properties);

    Fixture f;
    QVERIFY(f.start());
    auto job = std::make_shared<CreateInterface>(f.world, QStringLiteral("interface.loconet"), properties);
    QVERIFY(job->futureInterface().isStarted());
    FutureProbe probe(job->future());
    QTRY_COMPARE(probe.finished, 1);
    QCOMPARE(probe.canceled, 0);
    QCOMPARE(probe.future.resultCount(), 1);
    const ObjectPtr interface = probe.result();
    QVERIFY(interface);
    QCOMPARE(f.created.size(), 1);
    // The result has to be the very object the server made, not just one of the same class.
    QCOMPARE(interface->handle(), f.created.first());
    QCOMPARE(interface->classId(), QStringLiteral("interface.loconet"));

    const auto creates = f.requests.calls(QStringLiteral("create"));
    QCOMPARE(creates.size(), 1);
    // The call asks for an object as its result, which is how the job gets hold of the new
    // interface.
    QCOMPARE(creates.first().resultType, ValueType::Object);
    QCOMPARE(creates.first().stringArgument(0), QStringLiteral("interface.loconet"));

    const uint32_t device = f.referenced(interface->handle(), "device");
    const uint32_t settings = f.referenced(device, "settings");
    // With no properties the job still finishes with the interface but sends no write. The other
    // rows both begin with "name", so the first value can be compared with it.
    if(properties.empty())
      QCOMPARE(f.session.count(Message::Command::SetProperty), 0);
    else
      QCOMPARE(f.value(interface->handle(), "name").toString(), properties.front().second.toString());
    // Picks out the nested() row by its size: six entries, against none and two in the other rows.
    if(properties.size() == nested().size())
    {
      QCOMPARE(f.value(device, "baudrate").toLongLong(), 19200);
      QCOMPARE(f.value(settings, "mode").toLongLong(), 2);
      QCOMPARE(f.value(interface->handle(), "timeout").toDouble(), 1.5);
    }

    f.roundTrip();
    QCOMPARE(probe.finished, 1);
    QCOMPARE(probe.results, 1);
    // A delete would mean that the job took back an interface it had handed over. The same is
    // checked after the job is destroyed.
    QVERIFY(f.deletes().isEmpty());
    job.reset();
    QVERIFY(probe.future.isFinished());
    QCOMPARE(probe.result(), interface);
    QVERIFY(f.deletes().isEmpty());
  }

  void stopsWithoutResult_data()
  {
    QTest::addColumn<bool>("withList");
    QTest::addColumn<bool>("withCreate");
    QTest::addColumn<QString>("listId");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<uint>("code"); // of the job's error; 0: none

    // A list or a "create" method that is not there stops the job without an error, so the code is
    // 0. An error reply keeps the server's code, and an unreadable one gets malformedReplyCode.
    QTest::newRow("world without interfaces") << false << true << QString() << QStringLiteral("interface.x") << 0u;
    QTest::newRow("list fetch refused") << true << true << QStringLiteral("gone") << QStringLiteral("interface.x") << 4000004u;
    QTest::newRow("list without create") << true << false << QString() << QStringLiteral("interface.x") << 0u;
    QTest::newRow("create refused") << true << true << QString() << QStringLiteral("refused") << 4000020u;
    QTest::newRow("create reply garbled") << true << true << QString() << QStringLiteral("garbled") << Error::malformedReplyCode;
  }

  void stopsWithoutResult()
  {
    QFETCH(bool, withList);
    QFETCH(bool, withCreate);
    QFETCH(QString, listId);
    QFETCH(QString, classId);
    QFETCH(uint, code);

    Fixture f;
    QVERIFY(f.start(withList, withCreate));
    // Points the world at an id that does not exist. This is done on the server before the job is
    // made, so the job's fetch of the list is refused.
    if(!listId.isEmpty())
      f.session.world.object(SampleWorld::worldHandle)->item(QStringLiteral("interfaces"))->value = listId;
    const int pendingBefore = f.connection().pendingRequestCount();
    const int createsBefore = static_cast<int>(f.requests.calls(QStringLiteral("create")).size());

    auto job = std::make_shared<CreateInterface>(f.world, classId, nested());
    FutureProbe probe(job->future());
    // Without an "interfaces" property there is nothing to fetch, and waiting for the frame would
    // fail.
    if(withList)
      QVERIFY(f.session.server.waitForFrame(Message::Command::GetObjectPropertyObject));
    // Rows that get as far as the call are waited for here, since the job sends it only after the
    // list has arrived.
    if(withList && withCreate && listId.isEmpty())
      QTRY_COMPARE(static_cast<int>(f.requests.calls(QStringLiteral("create")).size()), createsBefore + 1);
    // One trip per step: the reply to the list fetch can make the job send another request, whose
    // reply has to arrive as well.
    f.roundTrip();
    f.roundTrip();
    QCoreApplication::processEvents();

    // stopped: finished without a result, not cancelled, the error kept
    QVERIFY(job->futureInterface().isFinished());
    QVERIFY(!job->futureInterface().isCanceled());
    QCOMPARE(probe.future.resultCount(), 0);
    QTRY_COMPARE(probe.finished, 1);
    QCOMPARE(probe.canceled, 0);
    QCOMPARE(job->error() ? job->error()->code : 0u, code);
    QCOMPARE(f.session.count(Message::Command::SetProperty), 0);
    // A stopped job leaves no request open.
    QCOMPARE(f.connection().pendingRequestCount(), pendingBefore);

    // letting go cancels nothing; nothing to delete
    job.reset();
    QVERIFY(!probe.future.isCanceled());
    QVERIFY(probe.future.isFinished());
    f.roundTrip();
    QVERIFY(f.deletes().isEmpty());
  }

  void cancelBeforeTheListArrives()
  {
    Fixture f;
    QVERIFY(f.start());
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    auto job = std::make_shared<CreateInterface>(f.world, QStringLiteral("interface.x"), Properties{});
    FutureProbe probe(job->future());
    QTRY_COMPARE(f.session.server.heldCount(Message::Command::GetObjectPropertyObject), 1);
    job->cancel();
    QVERIFY(job->futureInterface().isCanceled());
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    f.session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    f.roundTrip();
    // The list does arrive after the cancel, but the job must not go on to "create".
    QCOMPARE(f.requests.calls(QStringLiteral("create")).size(), 0);
    QTRY_COMPARE(probe.canceled, 1);
    QCOMPARE(probe.finished, 0);
    QCOMPARE(probe.future.resultCount(), 0);
  }

  void cancelBeforeTheCreateReply()
  {
    Fixture f;
    QVERIFY(f.start());
    // Method calls are held in the request server, while property fetches are held in the
    // session's server. The two are switched separately.
    f.requests.hold(Message::Command::CallMethod);
    auto job = std::make_shared<CreateInterface>(f.world, QStringLiteral("interface.x"), nested());
    FutureProbe probe(job->future());
    QTRY_COMPARE(f.requests.heldCount(Message::Command::CallMethod), 1);
    job->cancel();
    QVERIFY(job->futureInterface().isCanceled());
    // Nothing can be deleted yet, because the client learns which object was made from the reply.
    QVERIFY(f.deletes().isEmpty());

    // the server creates it all the same; its reply deletes it at once
    f.requests.hold(Message::Command::CallMethod, false);
    f.requests.releaseHeld(Message::Command::CallMethod);
    QTRY_COMPARE(f.deletes().size(), 1);
    QCOMPARE(f.created.size(), 1);
    QCOMPARE(f.deletes().first(), f.idOf(f.created.first()));
    f.roundTrip();
    // The unwanted interface is deleted without its properties being written first.
    QCOMPARE(f.session.count(Message::Command::SetProperty), 0);
    QCOMPARE(probe.canceled, 1);
    QCOMPARE(probe.finished, 0);
    QCOMPARE(probe.future.resultCount(), 0);
  }

  void cancelWhileWritingProperties()
  {
    Fixture f;
    QVERIFY(f.start());
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    auto job = std::make_shared<CreateInterface>(f.world, QStringLiteral("interface.x"), nested());
    FutureProbe probe(job->future());
    // the list fetch, then the properties job's fetch of "device"
    QTRY_COMPARE(f.session.server.heldCount(Message::Command::GetObjectPropertyObject), 1);
    // Lets the list through but keeps holding, so that the next fetch, "device", is caught too.
    // Seeing that one means that "create" has been answered and the writing has begun.
    f.session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    QTRY_COMPARE(f.fetches(QStringLiteral("device")), 1);
    QCOMPARE(f.created.size(), 1);

    // the interface exists but is no result yet: it is deleted
    job->cancel();
    QVERIFY(job->futureInterface().isCanceled());
    QTRY_COMPARE(f.deletes(), QStringList{f.idOf(f.created.first())});

    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    f.session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    // The nested jobs run to their end even though the interface has been deleted: port and
    // settings still arrive on the server.
    const uint32_t device = f.referenced(f.created.first(), "device");
    QTRY_COMPARE(f.value(device, "port").toString(), QStringLiteral("/dev/ttyUSB0"));
    const uint32_t settings = f.referenced(device, "settings");
    QTRY_COMPARE(f.value(settings, "verbose").toBool(), true);
    f.roundTrip();
    QCoreApplication::processEvents();
    QCOMPARE(probe.canceled, 1);
    QCOMPARE(probe.finished, 0);
    QCOMPARE(probe.future.resultCount(), 0);
    // The end of the properties job must not cause a second delete.
    QCOMPARE(f.deletes().size(), 1);
  }

  void cancelAfterTheResult()
  {
    Fixture f;
    QVERIFY(f.start());
    auto job = std::make_shared<CreateInterface>(f.world, QStringLiteral("interface.x"), Properties{{QStringLiteral("name"), QStringLiteral("n")}});
    FutureProbe probe(job->future());
    QTRY_COMPARE(probe.finished, 1);
    const QString id = f.idOf(f.created.first());

    job->cancel();
    // After the result the interface exists and belongs to the caller, but cancel still deletes
    // it. The future stays finished, and its result can still be read.
    QTRY_COMPARE(f.deletes(), QStringList{id});
    QVERIFY(job->futureInterface().isFinished());
    QVERIFY(!job->futureInterface().isCanceled());
    QCOMPARE(probe.result()->handle(), f.created.first());

    // every cancel deletes again; letting go of a finished job does not
    job->cancel();
    QTRY_COMPARE(f.deletes(), (QStringList{id, id}));
    job.reset();
    f.roundTrip();
    QCOMPARE(f.deletes().size(), 2);
    QCOMPARE(probe.canceled, 0);
    QCOMPARE(probe.finished, 1);
  }

  void destroyedWithARequestInFlight_data()
  {
    QTest::addColumn<int>("stage");
    QTest::newRow("list fetch") << 0;
    QTest::newRow("create call") << 1;
    QTest::newRow("property fetch") << 2;
  }

  void destroyedWithARequestInFlight()
  {
    QFETCH(int, stage);

    Fixture f;
    QVERIFY(f.start());
    const int pendingBefore = f.connection().pendingRequestCount();
    // Stage 1 stops at the method call, so the list fetch has to pass. The other two stages stop
    // at a property fetch.
    if(stage == 1)
      f.requests.hold(Message::Command::CallMethod);
    else
      f.session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    auto job = std::make_shared<CreateInterface>(f.world, QStringLiteral("interface.x"), nested());
    FutureProbe probe(job->future());
    if(stage == 1)
      QTRY_COMPARE(f.requests.heldCount(Message::Command::CallMethod), 1);
    else
    {
      // Stages 0 and 2 both begin with the list fetch held. Stage 2 lets that one go and stops at
      // the fetch of "device" instead.
      QTRY_COMPARE(f.session.server.heldCount(Message::Command::GetObjectPropertyObject), 1);
      if(stage == 2)
      {
        f.session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
        QTRY_COMPARE(f.fetches(QStringLiteral("device")), 1);
      }
    }
    // The steps follow one another, so in each stage exactly one request is open.
    QCOMPARE(f.connection().pendingRequestCount(), pendingBefore + 1);

    job.reset();
    QCOMPARE(f.connection().pendingRequestCount(), pendingBefore);
    QVERIFY(probe.future.isCanceled());
    QVERIFY(!probe.future.isFinished());

    // Both kinds of holding are lifted whatever the stage; for the kind that was not held this
    // changes nothing.
    f.requests.hold(Message::Command::CallMethod, false);
    f.requests.releaseHeld(Message::Command::CallMethod);
    f.session.server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    f.session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    f.roundTrip();
    f.roundTrip();
    QCoreApplication::processEvents();
    // At stage 2 "name" and "timeout" were sent at once, before the fetch of "device", and
    // destroying the job cannot take them back. The earlier stages had not begun to write.
    QCOMPARE(f.session.count(Message::Command::SetProperty), stage == 2 ? 2 : 0); // the plain writes of the properties job
    // an interface the server made for a discarded "create" reply stays; one
    // whose properties were being written is deleted with the job
    QCOMPARE(f.deletes().size(), stage == 2 ? 1 : 0);
    QCOMPARE(probe.canceled, 1);
    QCOMPARE(probe.finished, 0);
  }

  void twoJobsMakeTwoInterfaces()
  {
    Fixture f;
    QVERIFY(f.start());
    // Both jobs share one connection and one list, and their requests are open at the same time,
    // so this shows that replies reach the right job.
    auto a = std::make_shared<CreateInterface>(f.world, QStringLiteral("interface.a"), nested());
    auto b = std::make_shared<CreateInterface>(f.world, QStringLiteral("interface.b"), nested());
    FutureProbe pa(a->future());
    FutureProbe pb(b->future());
    QTRY_VERIFY(pa.finished == 1 && pb.finished == 1);
    QVERIFY(pa.result() != pb.result());
    QCOMPARE(pa.result()->classId(), QStringLiteral("interface.a"));
    QCOMPARE(pb.result()->classId(), QStringLiteral("interface.b"));
    for(const auto* probe : {&pa, &pb})
    {
      // Each interface has a device of its own, so a path that was resolved through the other
      // job's object would leave one port empty.
      const uint32_t device = f.referenced(probe->result()->handle(), "device");
      QCOMPARE(f.value(device, "port").toString(), QStringLiteral("/dev/ttyUSB0"));
    }
  }
};

// No widgets are used, but the watchers and the connection need an event loop, which the core
// application provides. JobsTest is declared in a source file, so its moc file is included after
// the class.
QTEST_GUILESS_MAIN(JobsTest)
#include "tst_jobs.moc"
