/*
 * Tests how the client mirrors server objects: a scripted server sends object blocks and event
 * frames, and the tests compare the resulting mirrors with what was sent. Each test fills a sample
 * world, starts a TestSession, fetches objects by id and then reads properties, attributes and
 * receive counts. Malformed input is built as raw bytes with the small helpers at the top, which
 * bypass the normal encoders. The world has to be filled before the session starts, and a frame
 * sent by hand is followed by a round trip or another wait before its effect is checked. The
 * lifetime tests follow a handle from live to parked to either revived or deleted.
 */
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/locale.hpp"
#include "sampleworld.hpp"
#include "testsession.hpp"

using Item = ItemDescription;

namespace
{
// Spaces may group the digits by field, so hex("0300 03 01") gives the four bytes 03 00 03 01.
QByteArray hex(const char* text)
{
  return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Copies the bytes in the order the machine stores them: on a little-endian host u32(3) is 03 00
// 00 00. i64 and f64 below work the same way with eight bytes.
QByteArray u32(uint32_t value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 4);
}

QByteArray i64(int64_t value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 8);
}

QByteArray f64(double value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 8);
}

// A four-byte length followed by the bytes, with no terminator and no padding. The length counts
// bytes, not characters: "K\xc3\xb6ln" has four letters but gets the length 5.
QByteArray byteString(const QByteArray& bytes)
{
  return u32(static_cast<uint32_t>(bytes.size())) + bytes;
}

// The payload goes in raw, without a length or any check, so callers control each byte after the
// header and can build frames that are cut short or lie about their counts. Events carry the
// request id 0.
QByteArray eventFrame(uint8_t command, const QByteArray& payload)
{
  Message message(static_cast<Message::Command>(command), Message::Type::Event, 0);
  message.writeRaw(payload.constData(), static_cast<size_t>(payload.size()));
  return message.toByteArray();
}

//! Waits until every frame the server sent so far has been dispatched.
void roundTrip(TestSession& session)
{
  bool done = false;
  // The reply is handled after the frames that were sent before it, which is what makes this a
  // barrier. The callback ignores both the object and the error, since any answer proves the
  // point.
  session.connection->rootObject()->getObjectProperty(QStringLiteral("world"))->getObject([&](const ObjectPtr&, std::optional<const Error>) { done = true; });
  // On a timeout QVERIFY returns from this helper only; the calling test is marked as failed but
  // runs on.
  QVERIFY(waitUntil([&] { return done; }));
}

// Keeps the order of the list, so tests can check the item order as well as the set of names.
QStringList names(const std::vector<InterfaceItem*>& items)
{
  QStringList result;
  for(auto* item : items)
    result.append(item->name());
  return result;
}

// Builds the content of a language file: key and value in turn, each as a length, the bytes and
// zero padding up to a multiple of four. The length leaves the padding out: "Trains" is written as
// 6, six bytes and two zeros, 12 bytes in all.
QByteArray langFile(const QList<std::pair<QByteArray, QByteArray>>& records)
{
  QByteArray out;
  auto field = [&out](const QByteArray& bytes)
  {
    out.append(u32(static_cast<uint32_t>(bytes.size())));
    out.append(bytes);
    // Testing the total size is enough, because each field starts at a multiple of four.
    while(out.size() % 4)
      out.append('\0');
  };
  for(const auto& [key, value] : records)
  {
    field(key);
    field(value);
  }
  return out;
}

//! A session on the sample world plus a probe object (handle 100, id "probe").
bool startWithProbe(TestSession& session, const QList<ItemDescription>& items)
{
  SampleWorld::fill(session.world);
  // The id property comes first, so item lists read back from a probe begin with "id" ahead of the
  // items the test passed in.
  ObjectDescription probe(100, QStringLiteral("probe"), {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("probe"))});
  for(const auto& item : items)
    probe.add(item);
  session.world.add(probe);
  return session.start();
}
}

// Lets the type be held in a QVariant, which the data column and the QFETCH of the attributes test
// rely on.
Q_DECLARE_METATYPE(AttributeDescription)

class ObjectsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // Qt Test runs this after each test function and each data row, also when one fails halfway. The
  // locale is global, so one left behind would turn the untranslated names that a later test
  // expects into translated ones.
  void cleanup()
  {
    Locale::instance.reset();
  }

  // Reads one object that holds plain, unit, object and vector properties as well as methods and
  // an event, then checks that each lookup finds its own kind only.
  void decodesEveryItemKind()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    const ObjectPtr world = session.connection->world();
    QVERIFY(world);
    QCOMPARE(world->handle(), SampleWorld::worldHandle);
    QCOMPARE(world->classId(), QStringLiteral("world"));
    QCOMPARE(world->connection(), session.connection);
    // The items must come out in the order in which the block lists them, whatever their kind.
    QCOMPARE(names(world->interfaceItems().items()),
      (QStringList{"id", "uuid", "name", "edit", "counter", "scale", "speed", "mode", "state", "clock", "addresses", "trains", "stop", "create_train", "changed"}));

    auto* id = world->getProperty(QStringLiteral("id"));
    QCOMPARE(id->type(), ValueType::String);
    QCOMPARE(id->flags(), PropertyFlags::AccessRead);
    QCOMPARE(id->toString(), QStringLiteral("world"));

    auto* counter = world->getProperty(QStringLiteral("counter"));
    QCOMPARE(counter->type(), ValueType::Integer);
    // Integers arrive as 64-bit values, and the expected variant spells out qint64 so that the
    // stored type is compared along with the number.
    QCOMPARE(counter->toVariant(), QVariant(qint64(12)));
    QCOMPARE(counter->getAttribute(AttributeName::Max, {}), QVariant(qint64(100)));
    QCOMPARE(counter->flags(), PropertyFlags::ReadWrite);

    auto* scale = world->getProperty(QStringLiteral("scale"));
    QCOMPARE(scale->toVariant(), QVariant(87.0));

    auto* speed = world->getUnitProperty(QStringLiteral("speed"));
    QVERIFY(speed);
    // A unit property is a property too: both lookups have to return the same object, not two
    // views with separate values.
    QCOMPARE(world->getProperty(QStringLiteral("speed")), speed);
    QCOMPARE(speed->toDouble(), 12.5);
    QCOMPARE(speed->unitName(), QStringLiteral("speed_unit"));
    QCOMPARE(speed->unitValue(), 1);
    QCOMPARE(speed->enumName(), QString());

    auto* mode = world->getProperty(QStringLiteral("mode"));
    QCOMPARE(mode->type(), ValueType::Enum);
    QCOMPARE(mode->toInt64(), 2);
    QCOMPARE(mode->enumName(), QStringLiteral("world_mode"));
    // setName gives the type name for an enum as well as for a set, so here it equals enumName.
    QCOMPARE(mode->setName(), QStringLiteral("world_mode"));
    auto* state = world->getProperty(QStringLiteral("state"));
    QCOMPARE(state->setName(), QStringLiteral("world_state"));
    QCOMPARE(state->toVariant(), QVariant(qint64(5)));

    auto* clock = world->getObjectProperty(QStringLiteral("clock"));
    QVERIFY(clock);
    QCOMPARE(world->getProperty(QStringLiteral("clock")), clock);
    QCOMPARE(clock->objectId(), QStringLiteral("clock"));
    QCOMPARE(clock->type(), ValueType::Object);
    QVERIFY(contains(clock->flags(), PropertyFlags::SubObject));
    // An object property knows only the id of its target, available through objectId. Read as a
    // plain value it is empty text and an invalid variant.
    QCOMPARE(clock->toString(), QString());
    QVERIFY(!clock->toVariant().isValid());
    // Compares addresses, not text: the name getter returns a reference, which for a property
    // without an enum must be the shared empty string and not a temporary.
    QCOMPARE(&clock->enumName(), &BaseProperty::enumOrSetNameEmpty);

    // The cast is needed because the lookup returns a more general type, while values() is read
    // through VectorProperty.
    auto* addresses = dynamic_cast<VectorProperty*>(world->getVectorProperty(QStringLiteral("addresses")));
    QVERIFY(addresses);
    QCOMPARE(addresses->values(), (QList<QVariant>{qint64(1), qint64(2), qint64(3)}));
    auto* trains = world->getObjectVectorProperty(QStringLiteral("trains"));
    QVERIFY(trains);
    QCOMPARE(trains->type(), ValueType::Object);
    // The ids are known from the world block alone; no train has been fetched at this point.
    QCOMPARE(trains->objectIds(), (QStringList{"train_1", "train_2", "train_3"}));

    auto* stop = world->getMethod(QStringLiteral("stop"));
    QCOMPARE(stop->resultType(), ValueType::Invalid);
    QVERIFY(stop->argumentTypes().isEmpty());
    auto* create = world->getMethod(QStringLiteral("create_train"));
    QCOMPARE(create->resultType(), ValueType::Object);
    QCOMPARE(create->argumentTypes(), QList<ValueType>{ValueType::String});
    auto* changed = world->getEvent(QStringLiteral("changed"));
    QCOMPARE(changed->argumentTypes(), (std::vector<ValueType>{ValueType::Integer, ValueType::Boolean}));
    // The event refers back to the mirror that owns it, so the address must be that of the world
    // object itself.
    QCOMPARE(&changed->object(), world.get());

    // lookups test the kind and the exact name
    QVERIFY(!world->getMethod(QStringLiteral("counter")));
    QVERIFY(!world->getEvent(QStringLiteral("stop")));
    QVERIFY(!world->getProperty(QStringLiteral("addresses")));
    QVERIFY(!world->getVectorProperty(QStringLiteral("counter")));
    QVERIFY(!world->getUnitProperty(QStringLiteral("counter")));
    QVERIFY(!world->getObjectProperty(QStringLiteral("counter")));
    QVERIFY(!world->getObjectVectorProperty(QStringLiteral("addresses")));
    QVERIFY(!world->getProperty(QStringLiteral("Counter")));
    QVERIFY(!world->getInterfaceItem(QStringLiteral("nothing")));
    QCOMPARE(world->getInterfaceItem(QStringLiteral("stop")), stop);
  }

  // Each row gives an attribute to send and the value the client should hold afterwards. An
  // invalid QVariant in the second column means that the attribute must be dropped.
  void attributes_data()
  {
    QTest::addColumn<AttributeDescription>("attribute");
    QTest::addColumn<QVariant>("stored");

    using A = AttributeDescription;
    const auto N = static_cast<AttributeName>(200); // a value the client does not know is kept too
    QTest::newRow("bool") << A{N, ValueType::Boolean, AttributeType::Single, true, std::nullopt} << QVariant(true);
    QTest::newRow("integer") << A{N, ValueType::Integer, AttributeType::Single, -5, std::nullopt} << QVariant(qint64(-5));
    QTest::newRow("enum") << A{N, ValueType::Enum, AttributeType::Single, 3, std::nullopt} << QVariant(qint64(3));
    QTest::newRow("float") << A{N, ValueType::Float, AttributeType::Single, 0.5, std::nullopt} << QVariant(0.5);
    QTest::newRow("string") << A{N, ValueType::String, AttributeType::Single, QString::fromUtf8("\xc3\xa4"), std::nullopt} << QVariant(QString::fromUtf8("\xc3\xa4"));
    // A single set is dropped, while the array of sets further down is kept with its elements as
    // integers.
    QTest::newRow("single set") << A{N, ValueType::Set, AttributeType::Single, 3, std::nullopt} << QVariant();
    QTest::newRow("single object") << A{N, ValueType::Object, AttributeType::Single, QStringLiteral("clock"), std::nullopt} << QVariant();
    QTest::newRow("single invalid") << A{N, ValueType::Invalid, AttributeType::Single, {}, std::nullopt} << QVariant();
    // The elements are sent from plain ints but come back as qint64, so the expected list names
    // that type.
    QTest::newRow("array") << A{N, ValueType::Integer, AttributeType::Array, QVariantList{1, 2}, std::nullopt} << QVariant(QVariantList{qint64(1), qint64(2)});
    QTest::newRow("array of sets") << A{N, ValueType::Set, AttributeType::Array, QVariantList{4}, std::nullopt} << QVariant(QVariantList{qint64(4)});
    QTest::newRow("array of strings") << A{N, ValueType::String, AttributeType::Array, QVariantList{"a", "b"}, std::nullopt} << QVariant(QVariantList{"a", "b"});
    // An empty array is kept even for objects, as an empty list. The next row adds one element,
    // and then the whole attribute is dropped.
    QTest::newRow("empty array of objects") << A{N, ValueType::Object, AttributeType::Array, QVariantList{}, std::nullopt} << QVariant(QVariantList{});
    QTest::newRow("array of objects") << A{N, ValueType::Object, AttributeType::Array, QVariantList{"a"}, std::nullopt} << QVariant();
    // The last field sets the count to -2 although the list has no elements; nothing may be stored
    // for it.
    QTest::newRow("negative count") << A{N, ValueType::Integer, AttributeType::Array, QVariantList{}, -2} << QVariant();
    // The shape value 3 is neither Single nor Array as used in the rows above, so the attribute is
    // dropped although its type is a known one.
    QTest::newRow("unknown shape") << A{N, ValueType::Integer, static_cast<AttributeType>(3), 1, std::nullopt} << QVariant();
  }

  void attributes()
  {
    QFETCH(AttributeDescription, attribute);
    QFETCH(QVariant, stored);

    // the attribute sits between two that are always kept
    Item item = Item::property(QStringLiteral("p"), ValueType::Integer, 1);
    item.attribute(AttributeName::Visible, ValueType::Boolean, false);
    // Appended directly to the list because the attribute comes ready made from the data row, with
    // its own shape and count.
    item.attributes.append(attribute);
    item.attribute(AttributeName::Category, ValueType::String, QStringLiteral("first"));
    item.attribute(AttributeName::Category, ValueType::String, QStringLiteral("second"));

    TestSession session;
    QVERIFY(startWithProbe(session, {item, Item::property(QStringLiteral("after"), ValueType::Integer, 2)}));
    const ObjectPtr probe = session.getObject(QStringLiteral("probe"));
    QVERIFY(probe);
    auto* p = probe->getProperty(QStringLiteral("p"));
    QVERIFY(p);
    // Presence and value are checked apart: a dropped attribute must be absent, not present with
    // an invalid value.
    QCOMPARE(p->hasAttribute(attribute.name), stored.isValid());
    QCOMPARE(p->getAttribute(attribute.name, {}), stored);
    QCOMPARE(p->getAttributeBool(AttributeName::Visible, true), false);
    QCOMPARE(p->getAttributeString(AttributeName::Category, {}), QStringLiteral("second")); // the later one wins
    // The item after the tested one has to survive, which shows that reading went on at the right
    // place even when the attribute was dropped.
    QVERIFY(probe->getProperty(QStringLiteral("after")));
  }

  // Mixes items the client can't use with good ones and expects the good ones to arrive complete
  // and in order.
  void unknownItemsAreSkipped()
  {
    TestSession session;
    Item invalid = Item::property(QStringLiteral("invalid"), ValueType::Invalid, {});
    // The invalid property still carries an attribute, so skipping it has to cover its attributes
    // too.
    invalid.attribute(AttributeName::Visible, ValueType::Boolean, true);
    Item unknownType = Item::property(QStringLiteral("unknown_type"), static_cast<ValueType>(200), {});
    Item unitInvalid = Item::unitProperty(QStringLiteral("unit_invalid"), ValueType::Invalid, {}, QStringLiteral("u"), 1);
    Item vectorUnknown = Item::vectorProperty(QStringLiteral("vector_unknown"), static_cast<ValueType>(99), {});
    // The declaration claims three elements but is backed by five raw bytes. An element size can't
    // be known for this type, so the item has to be skipped as a whole.
    vectorUnknown.count = 3;
    vectorUnknown.rawDeclaration = hex("0102030405");
    QVERIFY(startWithProbe(session,
      {
        Item::property(QStringLiteral("a"), ValueType::Integer, 1),
        Item::unknown(QStringLiteral("x"), 9, hex("ffffffff 0000 1234")),
        Item::unknown(QStringLiteral("y"), 0),
        invalid,
        unknownType,
        unitInvalid,
        vectorUnknown,
        Item::property(QStringLiteral("b"), ValueType::Integer, 2).attribute(AttributeName::Max, ValueType::Integer, 9),
        Item::event(QStringLiteral("e"), {ValueType::Enum, ValueType::Set, ValueType::Object}, {"mode", "flags"}),
        Item::method(QStringLiteral("m"), ValueType::Boolean, {ValueType::Enum, ValueType::Integer}),
      }));
    const ObjectPtr probe = session.getObject(QStringLiteral("probe"));
    QVERIFY(probe);
    // Items a and b stand on either side of the bad ones, and e and m follow: a skip that ended at
    // the wrong byte would lose or damage the later names.
    QCOMPARE(names(probe->interfaceItems().items()), (QStringList{"id", "a", "b", "e", "m"}));
    QCOMPARE(probe->getProperty(QStringLiteral("b"))->toInt(), 2);
    QCOMPARE(probe->getProperty(QStringLiteral("b"))->getAttributeInt(AttributeName::Max, 0), 9);
    // The names "mode" and "flags" go with the enum and the set argument and must not be taken for
    // arguments: three types are declared and three come out.
    QCOMPARE(probe->getEvent(QStringLiteral("e"))->argumentTypes(), (std::vector<ValueType>{ValueType::Enum, ValueType::Set, ValueType::Object}));
    QCOMPARE(probe->getMethod(QStringLiteral("m"))->argumentTypes(), (QList<ValueType>{ValueType::Enum, ValueType::Integer}));
  }

  void malformedObjectBlocks()
  {
    // the world block, cut at every length and with every 4 bytes
    // overwritten by a huge length, each as the reply to its own request
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto describe = SampleWorld::world();
    describe.items.append(Item::event(QStringLiteral("evt"), {ValueType::Enum, ValueType::String}, {"mode"}));
    // Adds an integer array attribute, so that the cuts and overwrites also hit an element count
    // and its elements.
    describe.items[4].arrayAttribute(AttributeName::Values, ValueType::Integer, {1, 2, 3});

    QList<QByteArray> replies;
    for(uint32_t variant = 0;; ++variant)
    {
      // A fresh handle for each variant keeps a block from being matched to a mirror made by an
      // earlier one, in which case the rest of the block would be skipped and not decoded.
      describe.handle = 1000 + variant;
      Message block(Message::Command::GetObject, Message::Type::Response, 0);
      writeObjectBlock(block, describe);
      // Drops the eight header bytes, so only the payload is damaged; the reply sent later gets a
      // correct header of its own.
      const QByteArray payload = block.toByteArray().mid(8);
      // There are two passes over the payload. With 100 bytes, variant 30 keeps the first 30
      // bytes, variant 130 overwrites the bytes 30 to 33, and variant 200 ends the loop.
      if(variant >= static_cast<uint32_t>(2 * payload.size()))
        break;
      QByteArray bad = payload;
      if(variant < static_cast<uint32_t>(payload.size()))
        bad.truncate(variant);
      else
      {
        const auto at = variant - payload.size();
        // These bytes are 0x7fffffff in little-endian order, the largest positive 32-bit count.
        // Near the end only the bytes that fit are written, so the payload keeps its length: two
        // bytes before the end, just ff ff goes in.
        bad.replace(at, 4, hex("ffffff7f").left(std::min<qsizetype>(4, payload.size() - at)));
      }
      replies.append(bad);
    }

    int next = 0;
    session.server.setHandler(Message::Command::GetObject,
      [&](const TestServer::Frame& f)
      {
        // Takes the request id from the incoming frame, so each damaged payload is the answer to a
        // request that is really pending.
        Message reply(f.command, Message::Type::Response, f.requestId);
        const QByteArray& bytes = replies[next++];
        reply.writeRaw(bytes.constData(), static_cast<size_t>(bytes.size()));
        session.server.send(reply);
      });
    // Counts the callbacks that received an object. Cut and overwritten replies are equal in
    // number, so the bound of half the replies leaves room for fewer objects than there are
    // overwritten blocks.
    int answered = 0;
    for(qsizetype i = 0; i < replies.size(); ++i)
      session.connection->getObject(QStringLiteral("probe"), [&](const ObjectPtr& object, std::optional<const Error>) { answered += object ? 1 : 0; });
    // All requests are sent before this wait, and the server then answers them one by one; the
    // longer timeout allows for two replies per payload byte.
    QVERIFY(waitUntil([&] { return next == replies.size(); }, 60000));
    roundTrip(session);
    // A damaged block may cost its own request but not the connection, which has to stay usable
    // for the requests after it.
    QCOMPARE(session.connection->state(), Connection::State::Connected);
    // cut blocks never reach the callback
    QVERIFY(answered < replies.size() / 2);
    QVERIFY(session.connection->world());
  }

  void heldHandleSkipsTheRestOfItsBlock()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    const ObjectPtr train = session.getObject(QStringLiteral("train_2"));
    // The first fetch counts as one receipt of handle 11, the base for the count of 2 below.
    QCOMPARE(session.connection->receiveCount(11), 1u);

    // the trains reply: a block for the held handle with junk after the
    // handle, between two full blocks
    session.server.setHandler(Message::Command::GetVectorPropertyObjects,
      [&](const TestServer::Frame& f)
      {
        Message reply(f.command, Message::Type::Response, f.requestId);
        writeObjectBlock(reply, *session.world.object(10));
        reply.beginBlock();
        // The handle is all the client may read here. It already holds this object, so it must
        // jump to the end of the block and leave the junk undecoded.
        reply.write<uint32_t>(11);
        reply.write(QByteArray("junk that looks like nothing"));
        reply.endBlock();
        writeObjectBlock(reply, *session.world.object(12));
        session.server.send(reply);
      });
    std::vector<ObjectPtr> trains;
    bool done = false;
    session.connection->world()->getObjectVectorProperty(QStringLiteral("trains"))->getObjects(0, 2,
      [&](const std::vector<ObjectPtr>& objects, std::optional<const Error> error)
      {
        // A failed check returns from the lambda only; done then stays false, and the wait below
        // fails the test.
        QVERIFY(!error);
        trains = objects;
        done = true;
      });
    QVERIFY(waitUntil([&] { return done; }));
    QCOMPARE(trains.size(), size_t(3));
    QCOMPARE(trains[0]->handle(), 10u);
    // The middle entry is the mirror fetched earlier, and the last one shows that the block after
    // the junk was read from its proper start.
    QCOMPARE(trains[1], train);
    QCOMPARE(trains[2]->handle(), 12u);
    QCOMPARE(trains[2]->getPropertyValueString(QStringLiteral("id"), {}), QStringLiteral("train_3"));
    // A skipped block still counts as received: one for the first fetch and one for this reply.
    QCOMPARE(session.connection->receiveCount(11), 2u);
    QCOMPARE(names(train->interfaceItems().items()), (QStringList{"id", "name"}));
  }

  void sameHandleSameMirror()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    const ObjectPtr first = session.getObject(QStringLiteral("clock"));
    const ObjectPtr second = session.getObject(QStringLiteral("clock"));
    QVERIFY(first);
    // Two replies for one handle lead to a single mirror with a count of 2. Both references are
    // still held, so nothing may have been released.
    QCOMPARE(first, second);
    QCOMPARE(session.connection->receiveCount(SampleWorld::clockHandle), 2u);
    QCOMPARE(session.connection->liveObject(SampleWorld::clockHandle), first);
    QCOMPARE(session.count(Message::Command::ReleaseObject), 0);
  }

  void releaseCarriesTheReceiveCount()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    // Without automatic confirmations the mirror stays parked until the test confirms by hand,
    // which gives time to inspect that state.
    session.server.policy().confirmReleases = false;
    QVERIFY(session.start());
    ObjectPtr a = session.getObject(QStringLiteral("clock"));
    ObjectPtr b = session.getObject(QStringLiteral("clock"));
    // an event to the live mirror counts, even for an event it lacks
    session.server.sendRaw(eventFrame(42, u32(SampleWorld::clockHandle) + byteString("nothing") + u32(0)));
    roundTrip(session);
    // Two object blocks and one event make 3. The event counts although the mirror has no item of
    // that name.
    QCOMPARE(session.connection->receiveCount(SampleWorld::clockHandle), 3u);

    // A QPointer doesn't keep the mirror alive and turns null when it is deleted, so it shows
    // whether a parked mirror still exists.
    QPointer<Object> mirror = a.get();
    a.reset();
    // One of two references is gone; the mirror may be parked only when the last one goes.
    QCOMPARE(session.connection->isParked(SampleWorld::clockHandle), false);
    b.reset();
    QVERIFY(session.connection->isParked(SampleWorld::clockHandle));
    QVERIFY(!session.connection->liveObject(SampleWorld::clockHandle));
    QVERIFY(session.server.waitForFrame(Message::Command::ReleaseObject));
    roundTrip(session);
    const auto releases = session.server.frames(Message::Command::ReleaseObject);
    QCOMPARE(releases.size(), 1);
    QCOMPARE(releases.first().type, Message::Type::Event);
    QCOMPARE(releases.first().requestId, 0);
    // The payload is the handle followed by the receive count, here 3, so the release covers all
    // that was received for the handle.
    QCOMPARE(releases.first().payload().toHex(), (u32(SampleWorld::clockHandle) + u32(3)).toHex());

    // parked: still there, events to it count nothing
    QVERIFY(mirror);
    session.server.sendRaw(eventFrame(42, u32(SampleWorld::clockHandle) + byteString("nothing") + u32(0)));
    session.server.sendRaw(eventFrame(15, u32(999))); // a confirmation for nothing changes nothing
    roundTrip(session);
    // Still 3: the event that reached the parked mirror isn't added to the count that was already
    // reported.
    QCOMPARE(session.connection->receiveCount(SampleWorld::clockHandle), 3u);
    QVERIFY(mirror);

    session.server.confirmRelease(SampleWorld::clockHandle);
    // The confirmation is what deletes a parked mirror; after it the handle is neither parked nor
    // counted.
    QTRY_VERIFY(!mirror);
    QVERIFY(!session.connection->isParked(SampleWorld::clockHandle));
    QCOMPARE(session.connection->receiveCount(SampleWorld::clockHandle), 0u);

    // unknown again: the next block carries the class id and makes a new mirror
    const ObjectPtr again = session.getObject(QStringLiteral("clock"));
    QVERIFY(again);
    QCOMPARE(again->getPropertyValueBool(QStringLiteral("running"), false), true);
    // Counting starts afresh with the new mirror: the earlier total of 3 is gone.
    QCOMPARE(session.connection->receiveCount(SampleWorld::clockHandle), 1u);
  }

  // The server counts the objects of a reply as sent whether or not the
  // request was cancelled; the client reads and releases them, so a later
  // fetch still gets a whole object block.
  void cancelledReplyReleasesItsObjects_data()
  {
    // Chooses between a fetch of a single object by id and a fetch from an object vector property.
    QTest::addColumn<bool>("range");
    QTest::newRow("GetObject") << false;
    QTest::newRow("GetObjects") << true;
  }

  void cancelledReplyReleasesItsObjects()
  {
    QFETCH(bool, range);
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    const auto command = range ? Message::Command::GetVectorPropertyObjects : Message::Command::GetObject;
    // Holding the reply guarantees that the request is still open when it is cancelled; otherwise
    // the answer could win the race.
    session.server.holdReplies(command);

    bool called = false;
    int requestId = -1;
    ObjectPtr world = session.connection->world();
    QVERIFY(world);
    if(range)
    {
      auto* trains = world->getObjectVectorProperty(QStringLiteral("trains"));
      QVERIFY(trains);
      // Both ends of the range are included, so 0 to 0 asks for the first train alone, the one
      // with handle 10.
      requestId = session.connection->getObjects(*trains, 0, 0, [&](const std::vector<ObjectPtr>&, std::optional<const Error>) { called = true; });
    }
    else
      requestId = session.connection->getObject(QStringLiteral("clock"), [&](const ObjectPtr&, std::optional<const Error>) { called = true; });
    // The server must have the request before it is cancelled here, since the test is about a
    // reply that arrives for a cancelled request.
    QVERIFY(session.server.waitForFrame(command));
    session.connection->cancelRequest(requestId);
    QCOMPARE(session.connection->pendingRequestCount(), 0);
    // Holding is switched off before the held reply goes out, so the later fetch in this test is
    // answered normally.
    session.server.holdReplies(command, false);
    session.server.releaseHeld(command);

    const uint32_t handle = range ? 10 : SampleWorld::clockHandle;
    QVERIFY(session.server.waitForFrame(Message::Command::ReleaseObject));
    QCOMPARE(session.server.frames(Message::Command::ReleaseObject).first().payload().toHex(), (u32(handle) + u32(1)).toHex());
    // Checked only after the release has arrived, when the late reply has certainly been read. The
    // objects are released, yet the callback stays silent.
    QVERIFY(!called);

    if(!range)
    {
      // Waits until the release is confirmed. Before that the handle would still be known on both
      // sides, and the fetch would revive the parked mirror without testing a whole block.
      QTRY_VERIFY(!session.connection->isParked(handle));
      const ObjectPtr again = session.getObject(QStringLiteral("clock"));
      QVERIFY(again);
      QCOMPARE(again->getPropertyValueBool(QStringLiteral("running"), false), true);
    }
  }

  void parkedMirrorIsRevived()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    session.server.policy().confirmReleases = false;
    QVERIFY(session.start());
    ObjectPtr clock = session.getObject(QStringLiteral("clock"));
    QPointer<Object> mirror = clock.get();
    auto* running = clock->getProperty(QStringLiteral("running"));
    clock.reset();
    QVERIFY(session.connection->isParked(SampleWorld::clockHandle));

    // the server has not confirmed, so it sends the handle without class id
    clock = session.getObject(QStringLiteral("clock"));
    // Reviving returns the same object with the same property objects, so pointers and signal
    // connections made before the release remain good.
    QCOMPARE(clock.get(), mirror.data());
    QCOMPARE(clock->getProperty(QStringLiteral("running")), running);
    QVERIFY(!session.connection->isParked(SampleWorld::clockHandle));
    // The count goes on from the first receipt and doesn't start again at 1.
    QCOMPARE(session.connection->receiveCount(SampleWorld::clockHandle), 2u);

    // revived mirrors are registered again: events reach them
    QSignalSpy changed(running, &BaseProperty::valueChanged);
    QVERIFY(session.server.pushChange(SampleWorld::clockHandle, QStringLiteral("running"), false));
    QVERIFY(changed.wait(10000));

    clock.reset();
    QTRY_COMPARE(session.count(Message::Command::ReleaseObject), 2);
    // The second release reports both blocks. The property change pushed in between adds nothing,
    // unlike a fired event, which does count.
    QCOMPARE(session.server.frames(Message::Command::ReleaseObject).last().payload().toHex(), (u32(SampleWorld::clockHandle) + u32(2)).toHex());
    session.server.confirmRelease(SampleWorld::clockHandle);
    QTRY_VERIFY(!mirror);
  }

  // A receiver that waits in an event loop of its own, as a modal dialog
  // does, while the session ends, then lets go of the last reference to the
  // mirror: a released mirror goes at once then, yet the later receivers of
  // the echo still read a live property.
  void mirrorReleasedByAReceiverOfItsEcho()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    ObjectPtr clock = session.getObject(QStringLiteral("clock"));
    QPointer<Object> mirror = clock.get();
    auto* running = clock->getProperty(QStringLiteral("running"));
    QStringList seen;
    // This receiver has to run before the one for valueChangedBool; the expected order of the
    // entries in seen depends on it.
    QObject::connect(running, &BaseProperty::valueChanged,
      [&]()
      {
        session.server.closeClient();
        // Waiting here runs a nested event loop inside the signal, so the session ends while the
        // change is still being delivered.
        if(session.waitForState(Connection::State::Disconnected))
          seen.append(QStringLiteral("ended"));
        // Drops the last reference in the middle of the emission. With the session over no
        // confirmation can come, so the mirror has to go by itself, but not before the remaining
        // receivers have run.
        clock.reset();
      });
    // Reads the property after the reference is gone; the entry "bool:0, read 0" shows that it was
    // still alive and held the new value.
    QObject::connect(running, &AbstractProperty::valueChangedBool, [&](bool value) { seen.append(QStringLiteral("bool:%1, read %2").arg(value).arg(running->toBool())); });

    QVERIFY(session.server.pushChange(SampleWorld::clockHandle, QStringLiteral("running"), false));
    QTRY_VERIFY_WITH_TIMEOUT(!mirror, 10000);
    QCOMPARE(seen, (QStringList{QStringLiteral("ended"), QStringLiteral("bool:0, read 0")}));
    // The connection was already closed when the mirror was let go, so no release may have reached
    // the server.
    QVERIFY(session.server.frames(Message::Command::ReleaseObject).isEmpty());
  }

  void severalBlocksWithAParkedHandle()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    session.server.policy().confirmReleases = false;
    QVERIFY(session.start());
    ObjectPtr second = session.getObject(QStringLiteral("train_2"));
    QPointer<Object> parked = second.get();
    second.reset();
    QVERIFY(session.connection->isParked(11));

    std::vector<ObjectPtr> trains;
    bool done = false;
    // The range 0 to 2 includes both ends and covers all three trains.
    session.connection->world()->getObjectVectorProperty(QStringLiteral("trains"))->getObjects(0, 2,
      [&](const std::vector<ObjectPtr>& objects, std::optional<const Error>)
      {
        trains = objects;
        done = true;
      });
    QVERIFY(waitUntil([&] { return done; }));
    QCOMPARE(trains.size(), size_t(3));
    // The parked handle is the middle one of three. Its mirror is revived while the blocks on both
    // sides are decoded in full, as the ids below show.
    QCOMPARE(trains[1].get(), parked.data());
    QCOMPARE(trains[0]->getPropertyValueString(QStringLiteral("id"), {}), QStringLiteral("train_1"));
    QCOMPARE(trains[2]->getPropertyValueString(QStringLiteral("id"), {}), QStringLiteral("train_3"));
  }

  void confirmationWhileLiveErasesOnlyTheCount()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    const ObjectPtr clock = session.getObject(QStringLiteral("clock"));
    session.server.sendRaw(eventFrame(15, u32(SampleWorld::clockHandle)));
    roundTrip(session);
    QCOMPARE(session.connection->liveObject(SampleWorld::clockHandle), clock);
    // The confirmation clears the count but leaves the live mirror registered. The next block
    // finds that same mirror and counts from 1 again.
    QCOMPARE(session.connection->receiveCount(SampleWorld::clockHandle), 0u);
    QCOMPARE(session.getObject(QStringLiteral("clock")), clock);
    QCOMPARE(session.connection->receiveCount(SampleWorld::clockHandle), 1u);
  }

  void objectDestroyedEmitsDead()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    const ObjectPtr clock = session.getObject(QStringLiteral("clock"));
    QSignalSpy dead(clock.get(), &Object::dead);
    session.server.sendRaw(eventFrame(28, u32(SampleWorld::clockHandle)));
    QVERIFY(dead.wait(10000));
    // Lets any further frames arrive first, so a second dead signal would show up in the count.
    roundTrip(session);
    QCOMPARE(dead.count(), 1);
    // A dead object isn't removed: while it is held, the mirror stays registered, can be fetched
    // again and keeps its values.
    QCOMPARE(session.connection->liveObject(SampleWorld::clockHandle), clock);
    QCOMPARE(session.getObject(QStringLiteral("clock")), clock);
    QCOMPARE(clock->getPropertyValueBool(QStringLiteral("running"), false), true);
  }

  // The payload starts after the handle: event name, argument count, then the arguments without
  // type bytes, so the client needs the declared types to read them.
  void eventFired_data()
  {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("fires");
    QTest::addColumn<QVariantList>("arguments");

    // The boolean is sent as the byte 02: any nonzero value has to read as true, not only 1.
    QTest::newRow("two arguments") << byteString("changed") + u32(2) + i64(-4) + hex("02") << true << QVariantList{qint64(-4), true};
    QTest::newRow("no arguments") << byteString("changed") + u32(0) << true << QVariantList{};
    // An event may carry fewer arguments than it declares and still fires with those it has; more
    // than declared, as in the next row, is refused.
    QTest::newRow("fewer than declared") << byteString("changed") + u32(1) + i64(7) << true << QVariantList{qint64(7)};
    QTest::newRow("more than declared") << byteString("changed") + u32(3) + i64(7) + hex("01") + i64(1) << false << QVariantList{};
    // Claims 2147483647 arguments with eight bytes behind them; the event must not fire.
    QTest::newRow("count past payload") << byteString("changed") + u32(0x7fffffff) + i64(7) << false << QVariantList{};
    // The integer is complete but the promised boolean is missing. The event must not fire with
    // the part that could be read.
    QTest::newRow("argument cut") << byteString("changed") + u32(2) + i64(7) << false << QVariantList{};
    QTest::newRow("unknown event") << byteString("nothing") + u32(0) << false << QVariantList{};
    // Announces a name of 30 bytes and supplies four.
    QTest::newRow("name cut") << u32(30) + "chan" << false << QVariantList{};
    // Enum and set arguments travel as 64-bit integers, and an object argument as its id string.
    QTest::newRow("typed") << byteString("typed") + u32(5) + i64(2) + i64(3) + f64(8.5) + byteString("K\xc3\xb6ln") + byteString("tr\xc3\xa4in") << true
                           << QVariantList{qint64(2), qint64(3), 8.5, QString::fromUtf8("K\xc3\xb6ln"), QString::fromUtf8("tr\xc3\xa4in")};
    QTest::newRow("undeclared type") << byteString("bad") + u32(1) + i64(1) << false << QVariantList{};
  }

  void eventFired()
  {
    QFETCH(QByteArray, payload);
    QFETCH(bool, fires);
    QFETCH(QVariantList, arguments);

    TestSession session;
    QVERIFY(startWithProbe(session,
      {
        Item::event(QStringLiteral("changed"), {ValueType::Integer, ValueType::Boolean}),
        Item::event(QStringLiteral("typed"), {ValueType::Enum, ValueType::Set, ValueType::Float, ValueType::String, ValueType::Object}, {"mode", "flags"}),
        Item::event(QStringLiteral("bad"), {ValueType::Invalid}),
      }));
    const ObjectPtr probe = session.getObject(QStringLiteral("probe"));
    QSignalSpy changed(probe->getEvent(QStringLiteral("changed")), &Event::fired);
    QSignalSpy typed(probe->getEvent(QStringLiteral("typed")), &Event::fired);
    session.server.sendRaw(eventFrame(42, u32(100) + payload));
    roundTrip(session);

    const int count = changed.count() + typed.count();
    QCOMPARE(count, fires ? 1 : 0);
    // The spy records one signal whose only argument is the list of values, hence first() twice
    // before the comparison.
    if(fires)
      QCOMPARE((changed.isEmpty() ? typed : changed).first().first().toList(), arguments);
    // One for the object block and one for the event. It counts in each row, also when the payload
    // is unusable and nothing fires.
    QCOMPARE(session.connection->receiveCount(100), 2u);
    QCOMPARE(session.connection->state(), Connection::State::Connected);
  }

  // After the item name come two bytes for the attribute name, one for the value type, one for the
  // shape and then the value. An invalid variant in the second column means that nothing may
  // change.
  void attributeChanged_data()
  {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("single integer") << byteString("counter") + hex("0300 03 01") + i64(50) << QVariant(qint64(50));
    // The byte 05 reads as true, as any nonzero byte does.
    QTest::newRow("single bool") << byteString("counter") + hex("0300 01 01 05") << QVariant(true);
    QTest::newRow("single float") << byteString("counter") + hex("0300 04 01") + f64(2.5) << QVariant(2.5);
    QTest::newRow("single string") << byteString("counter") + hex("0300 05 01") + byteString("x") << QVariant(QStringLiteral("x"));
    QTest::newRow("single set") << byteString("counter") + hex("0300 07 01") + i64(50) << QVariant();
    QTest::newRow("single object") << byteString("counter") + hex("0300 06 01") + byteString("x") << QVariant();
    QTest::newRow("single invalid") << byteString("counter") + hex("0300 00 01") << QVariant();
    QTest::newRow("empty set array") << byteString("counter") + hex("0300 07 02") + u32(0) << QVariant(QVariantList{});
    // Here a set array with elements is ignored, although the same kind of array is kept when it
    // comes in an object block. Only the empty one above is accepted.
    QTest::newRow("set array") << byteString("counter") + hex("0300 07 02") + u32(3) + i64(1) + i64(2) + i64(3) << QVariant();
    QTest::newRow("integer array") << byteString("counter") + hex("0300 03 02") + u32(2) + i64(1) + i64(2) << QVariant(QVariantList{qint64(1), qint64(2)});
    // Read as a signed number this count is -1, so the change is refused and not taken as a huge
    // array.
    QTest::newRow("negative count") << byteString("counter") + hex("0300 03 02") + u32(0xffffffff) << QVariant();
    QTest::newRow("unknown shape") << byteString("counter") + hex("0300 03 09") + i64(1) << QVariant();
    // Methods hold attributes as well, so the lookup by item name must not be limited to
    // properties.
    QTest::newRow("method item") << byteString("stop") + hex("0300 03 01") + i64(50) << QVariant(qint64(50));
    QTest::newRow("unknown item") << byteString("nothing") + hex("0300 03 01") + i64(50) << QVariant();
  }

  void attributeChanged()
  {
    QFETCH(QByteArray, payload);
    QFETCH(QVariant, stored);

    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    const ObjectPtr world = session.connection->world();
    QList<InterfaceItem*> items{world->getInterfaceItem(QStringLiteral("counter")), world->getInterfaceItem(QStringLiteral("stop"))};
    QSignalSpy counterSpy(items[0], &InterfaceItem::attributeChanged);
    QSignalSpy stopSpy(items[1], &InterfaceItem::attributeChanged);
    // Kept so that a refused change can be shown to leave the old value in place and not merely to
    // stay silent.
    const QVariant before = items[0]->getAttribute(AttributeName::Max, {});
    session.server.sendRaw(eventFrame(18, u32(SampleWorld::worldHandle) + payload));
    roundTrip(session);

    const int emitted = counterSpy.count() + stopSpy.count();
    // An accepted change emits exactly once, on the item it names; a refused one emits nothing on
    // either item.
    QCOMPARE(emitted, stored.isValid() ? 1 : 0);
    if(stored.isValid())
    {
      auto& spy = counterSpy.isEmpty() ? stopSpy : counterSpy;
      auto* item = counterSpy.isEmpty() ? items[1] : items[0];
      QCOMPARE(spy.first().at(0).value<AttributeName>(), AttributeName::Max);
      QCOMPARE(spy.first().at(1), stored);
      QCOMPARE(item->getAttribute(AttributeName::Max, {}), stored);
    }
    else
      QCOMPARE(items[0]->getAttribute(AttributeName::Max, {}), before);
  }

  void typedReads()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    const Object& world = *session.connection->world();
    QCOMPARE(world.getPropertyValueInt(QStringLiteral("counter"), 7), 12);
    // The typed reads don't convert between kinds: an enum, a boolean and an unknown name all give
    // the default 7 when read as an integer.
    QCOMPARE(world.getPropertyValueInt(QStringLiteral("mode"), 7), 7);
    QCOMPARE(world.getPropertyValueInt(QStringLiteral("edit"), 7), 7);
    QCOMPARE(world.getPropertyValueInt(QStringLiteral("nothing"), 7), 7);
    QCOMPARE(world.getPropertyValueBool(QStringLiteral("edit"), true), false);
    QCOMPARE(world.getPropertyValueBool(QStringLiteral("counter"), true), true);
    QCOMPARE(world.getPropertyValueString(QStringLiteral("name"), QStringLiteral("x")), QStringLiteral("My layout"));
    QCOMPARE(world.getPropertyValueString(QStringLiteral("counter"), QStringLiteral("x")), QStringLiteral("x"));
    QCOMPARE(world.getPropertyValueEnum<int>(QStringLiteral("mode"), 9), 2);
    QCOMPARE(world.getPropertyValueEnum<int>(QStringLiteral("counter"), 9), 9);
    QCOMPARE(world.getPropertyValue(QStringLiteral("scale"), {}), QVariant(87.0));
    // The property exists, so its own invalid value is returned; the default 5 is only for names
    // that aren't found, as the next check shows.
    QVERIFY(!world.getPropertyValue(QStringLiteral("clock"), 5).isValid());
    QCOMPARE(world.getPropertyValue(QStringLiteral("nothing"), 5), QVariant(5));

    const auto* counter = world.getInterfaceItem(QStringLiteral("counter"));
    QCOMPARE(counter->getAttributeBool(AttributeName::Visible, true), true);
    QCOMPARE(counter->getAttributeInt(AttributeName::Max, 5), 100);
    QCOMPARE(counter->getAttributeInt64(AttributeName::Min, 5), 0);
    // Attribute reads do convert: the stored integer 100 comes back as 100.0.
    QCOMPARE(counter->getAttributeDouble(AttributeName::Max, 5), 100.0);
    QCOMPARE(counter->getAttributeString(AttributeName::Unit, QStringLiteral("u")), QStringLiteral("u"));
    // a stored value that does not convert gives the conversion's result, not the default
    const auto* name = world.getInterfaceItem(QStringLiteral("name"));
    // The category is text that isn't a number, which converts to 0.0; the default 5.0 applies
    // only when the attribute is absent.
    QCOMPARE(name->getAttributeDouble(AttributeName::Category, 5.0), 0.0);
  }

  void itemOrderAndCategories()
  {
    TestSession session;
    QVERIFY(startWithProbe(session,
      {
        Item::property(QStringLiteral("z"), ValueType::Integer, 1).attribute(AttributeName::Category, ValueType::String, QStringLiteral("A")),
        Item::property(QStringLiteral("b"), ValueType::Integer, 1),
        Item::property(QStringLiteral("m"), ValueType::Integer, 1).attribute(AttributeName::Category, ValueType::String, QStringLiteral("A")),
        Item::method(QStringLiteral("c"), ValueType::Invalid).attribute(AttributeName::Category, ValueType::String, QStringLiteral("B")),
      }));
    const ObjectPtr probe = session.getObject(QStringLiteral("probe"));
    QCOMPARE(names(probe->interfaceItems().items()), (QStringList{"id", "z", "b", "m", "c"}));
    // Categories are listed in order of first appearance, with an empty name for items that have
    // none. It comes first because the id property has no category.
    QCOMPARE(probe->interfaceItems().categories(), (QStringList{QString(), "A", "B"}));
    // Items of one category keep their order from the block, although b stands between z and m
    // there.
    QCOMPARE(names(probe->interfaceItems().items(QStringLiteral("A"))), (QStringList{"z", "m"}));
    QCOMPARE(names(probe->interfaceItems().items(QString())), (QStringList{"id", "b"}));
  }

  void displayNameAndHelp()
  {
    TestSession session;
    QVERIFY(startWithProbe(session,
      {
        Item::property(QStringLiteral("trains"), ValueType::Integer, 1),
        Item::property(QStringLiteral("named"), ValueType::Integer, 1).attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("object:named")),
        Item::property(QStringLiteral("helped"), ValueType::Integer, 1).attribute(AttributeName::Help, ValueType::String, QStringLiteral("help:key")),
      }));
    const ObjectPtr probe = session.getObject(QStringLiteral("probe"));
    auto* trains = probe->getInterfaceItem(QStringLiteral("trains"));
    auto* named = probe->getInterfaceItem(QStringLiteral("named"));
    auto* helped = probe->getInterfaceItem(QStringLiteral("helped"));

    // Without a DisplayName attribute the key is "probe:" plus the item name, and with no locale
    // loaded the key itself is shown.
    QCOMPARE(trains->displayName(), QStringLiteral("probe:trains"));
    QCOMPARE(named->displayName(), QStringLiteral("object:named"));
    QVERIFY(trains->helpText().isNull());
    // A Help attribute alone isn't enough: without a translation the text stays null and the key
    // isn't shown, unlike with display names.
    QVERIFY(helped->helpText().isNull());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.lang"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(langFile({{"probe:trains", "Trains"}, {"object:named", "Named"}, {"probe:trains/help", "Trains help"}, {"help:key", "Help text"}}));
    // Closing writes out the buffered data, so the locale below reads a complete file.
    file.close();
    // The locale is installed after the items were created, so the checks below hold only if names
    // are translated when asked for and not stored earlier.
    Locale::instance = std::make_unique<Locale>(path.toStdString());

    QCOMPARE(trains->displayName(), QStringLiteral("Trains"));
    QCOMPARE(named->displayName(), QStringLiteral("Named"));
    // Without a Help attribute the key is the display name key with "/help" appended, here
    // "probe:trains/help".
    QCOMPARE(trains->helpText(), QStringLiteral("Trains help"));
    QVERIFY(named->helpText().isNull()); // "object:named/help" has no translation
    // With a Help attribute its value is the key as it stands, with no suffix.
    QCOMPARE(helped->helpText(), QStringLiteral("Help text"));
  }

  void writesByName()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    ObjectPtr world = session.connection->world();
    // No write gets an answer, so the final read can show that the mirror keeps its old value
    // until the server reports the new one.
    session.server.holdReplies(Message::Command::SetProperty);

    world->setPropertyValue(QStringLiteral("counter"), QVariant(3.5f)); // float: nothing
    world->setPropertyValue(QStringLiteral("counter"), QVariant()); // invalid: nothing
    world->setPropertyValue(QStringLiteral("nothing"), 5); // unknown name: nothing
    // An unsigned value is accepted and goes out as an ordinary 64-bit integer.
    world->setPropertyValue(QStringLiteral("counter"), QVariant(quint64(5)));
    world->setPropertyValue(QStringLiteral("edit"), true);
    world->setPropertyValue(QStringLiteral("counter"), 9);
    world->callMethod(QStringLiteral("nothing"));
    world->callMethod(QStringLiteral("stop"));
    // The call is made after all the writes, so once it arrives the writes have been sent too.
    QVERIFY(session.server.waitForFrame(Message::Command::CallMethod));
    roundTrip(session);

    const auto writes = session.server.frames(Message::Command::SetProperty);
    // Six writes were tried and three are left. Both writes to counter go out although the first
    // has no answer yet; they aren't merged into one.
    QCOMPARE(writes.size(), 3);
    // After the name comes one byte for the value type and then the value: 03 with eight bytes for
    // an integer, 01 with a single byte for a boolean.
    QCOMPARE(writes[0].payload().toHex(), (u32(2) + byteString("counter") + hex("03") + i64(5)).toHex());
    QCOMPARE(writes[1].payload().toHex(), (u32(2) + byteString("edit") + hex("01 01")).toHex());
    QCOMPARE(writes[2].payload().toHex(), (u32(2) + byteString("counter") + hex("03") + i64(9)).toHex());
    // The call to an unknown method sends nothing, so only "stop" is counted.
    QCOMPARE(session.count(Message::Command::CallMethod), 1);
    // the values wait for the echo
    QCOMPARE(world->getPropertyValueInt(QStringLiteral("counter"), 0), 12);
  }
};

// Supplies main(), which creates the application object and runs the private slots of the class.
// The moc include after it is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(ObjectsTest)
#include "tst_objects.moc"
