// Mirrors of one class share their names and equal attribute lists; a change
// to one mirror must stay with it, and echoes must find their item by the
// name as it lies in the frame.
#include <QSignalSpy>
#include <QTest>

#include "itemevents.hpp"
#include "testsession.hpp"

namespace
{
// Fixture uses this value twice, as the world's root handle and as the handle of the root object,
// and the two must agree. The sensors in the tests start at 2, which keeps them clear of it.
constexpr uint32_t rootHandle = 1;

// Builds a new description on each call, with the same four attributes and values, so the lists of
// two mirrors start equal without being one object on the server side. Values is the one array
// among them.
ItemDescription speed()
{
  return ItemDescription::property(QStringLiteral("speed"), ValueType::Integer, qint64(0))
    .attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("sensor:speed"))
    .attribute(AttributeName::Min, ValueType::Integer, 0)
    .attribute(AttributeName::Max, ValueType::Integer, 100)
    .arrayAttribute(AttributeName::Values, ValueType::Integer, {qint64(10), qint64(20)});
}

// The handle also makes the id, so sensor(2) is fetched as "s2". Apart from handle and id two
// sensors are the same, which makes their speed attributes comparable as whole lists.
ObjectDescription sensor(uint32_t handle)
{
  return ObjectDescription(handle, QStringLiteral("sensor"),
    {ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("s%1").arg(handle)), speed()});
}

// Fills the world in the constructor but leaves start() to the test, which can then check its
// result with QVERIFY.
struct Fixture
{
  TestSession session;

  explicit Fixture(const QList<ObjectDescription>& objects)
  {
    session.world.rootHandle = rootHandle;
    session.world.add(ObjectDescription(rootHandle, QStringLiteral("root"), {ItemDescription::objectProperty(QStringLiteral("world"), QString())}));
    for(const auto& object : objects)
      session.world.add(object);
  }
};

// Fetching an object puts a reply behind the events pushed before it, so those events have been
// handled once the fetch returns. A failing QVERIFY leaves only this helper; the calling test goes
// on.
void roundTrip(TestSession& session)
{
  QVERIFY(session.getObject(QStringLiteral("s2")));
}
}

class MirrorSharingTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void attributeChangeStaysWithItsMirror()
  {
    Fixture f({sensor(2), sensor(3), sensor(4)});
    QVERIFY(f.session.start());
    ObjectPtr a = f.session.getObject(QStringLiteral("s2"));
    ObjectPtr b = f.session.getObject(QStringLiteral("s3"));
    QVERIFY(a && b);
    auto* speedA = a->getProperty(QStringLiteral("speed"));
    auto* speedB = b->getProperty(QStringLiteral("speed"));
    QVERIFY(speedA && speedB);
    // The later checks on speedB mean something only if both lists were equal before the change.
    QCOMPARE(speedB->attributes(), speedA->attributes());
    QSignalSpy changedA(speedA, &InterfaceItem::attributeChanged);
    QSignalSpy changedB(speedB, &InterfaceItem::attributeChanged);

    // One push changes an attribute the item already has, Min from 0 to 5; the next adds Help,
    // which it did not have. That makes two signals on speedA.
    ItemEvents::pushAttribute(f.session.server, 2, QStringLiteral("speed"), AttributeName::Min, ValueType::Integer, 5);
    ItemEvents::pushAttribute(f.session.server, 2, QStringLiteral("speed"), AttributeName::Help, ValueType::String, QStringLiteral("sensor:speed/help"));
    roundTrip(f.session);

    QCOMPARE(changedA.count(), 2);
    QCOMPARE(speedA->getAttributeInt(AttributeName::Min, -1), 5);
    QCOMPARE(speedA->getAttributeString(AttributeName::Help, QString()), QStringLiteral("sensor:speed/help"));
    QCOMPARE(speedA->getAttributeString(AttributeName::DisplayName, QString()), QStringLiteral("sensor:speed"));
    QCOMPARE(changedB.count(), 0);
    // The fallback is -1, so 0 shows that Min is still present with its first value and was not
    // merely lost.
    QCOMPARE(speedB->getAttributeInt(AttributeName::Min, -1), 0);
    QVERIFY(!speedB->hasAttribute(AttributeName::Help));

    // a mirror made after the change gets the attributes of its own block
    ObjectPtr c = f.session.getObject(QStringLiteral("s4"));
    QVERIFY(c);
    const auto* speedC = c->getProperty(QStringLiteral("speed"));
    QVERIFY(speedC);
    QCOMPARE(speedC->attributes(), speedB->attributes());
    QCOMPARE(speedC->getAttribute(AttributeName::Values, {}).toList(), (QVariantList{qint64(10), qint64(20)}));
  }

  void echoesFindTheirItemByName()
  {
    // "Aa" and "BB" hash alike, so the names themselves must tell them apart;
    // the umlauts are Latin-1 on the wire
    const QStringList names = {QStringLiteral("Aa"), QStringLiteral("BB"), QStringLiteral("a"), QStringLiteral("gr\u00f6\u00dfe"), QStringLiteral("speed_limit_in_kilometres_per_hour")};
    ObjectDescription object(2, QStringLiteral("sensor"), {ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("s2"))});
    // Each item starts at 0 and is later pushed i + 1, so a value names the push it came from and
    // 0 means untouched.
    for(const auto& name : names)
      object.add(ItemDescription::property(name, ValueType::Integer, qint64(0)));
    Fixture f({object});
    QVERIFY(f.session.start());
    ObjectPtr mirror = f.session.getObject(QStringLiteral("s2"));
    QVERIFY(mirror);

    for(int i = 0; i < names.size(); ++i)
    {
      QVERIFY(f.session.server.pushChange(2, names[i], qint64(i + 1)));
      roundTrip(f.session);
      // Each push is checked against the whole object, as an echo that hit the wrong item would
      // show there. After i = 1 the values must be 1, 2, 0, 0, 0; a name that is not found would
      // give -1.
      for(int j = 0; j < names.size(); ++j)
        QCOMPARE(mirror->getPropertyValueInt(names[j], -1), j <= i ? j + 1 : 0);
    }
  }

  void nameGivenTwiceMeansTheLaterItem()
  {
    ObjectDescription object(2, QStringLiteral("sensor"),
      {
        ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("s2")),
        ItemDescription::property(QStringLiteral("x"), ValueType::Integer, qint64(1)),
        ItemDescription::property(QStringLiteral("y"), ValueType::Boolean, true),
        ItemDescription::property(QStringLiteral("x"), ValueType::String, QStringLiteral("later")),
      });
    Fixture f({object});
    QVERIFY(f.session.start());
    ObjectPtr mirror = f.session.getObject(QStringLiteral("s2"));
    QVERIFY(mirror);

    auto* x = mirror->getProperty(QStringLiteral("x"));
    QVERIFY(x);
    QCOMPARE(x->type(), ValueType::String);
    // Two counts of one object: size() gives the three distinct names id, x and y, while items()
    // keeps the four described positions. Positions 1 and 3 both lead to the later x, so walking
    // by position still works.
    QCOMPARE(mirror->interfaceItems().size(), 3);
    const auto items = mirror->interfaceItems().items();
    QCOMPARE(items.size(), size_t(4));
    QCOMPARE(items[1], x);
    QCOMPARE(items[3], x);

    // the echo goes by name to the later item
    Message echo(Message::Command::PropertyChanged, Message::Type::Event, 0);
    echo.write<uint32_t>(2);
    echo.write(QByteArray("x"));
    // The type written here is that of the later x, a string; the earlier x was described as an
    // integer.
    echo.write(ValueType::String);
    echo.write(QByteArray("echoed"));
    f.session.server.send(echo);
    roundTrip(f.session);
    QCOMPARE(x->toString(), QStringLiteral("echoed"));
  }
};

QTEST_MAIN(MirrorSharingTest)
#include "tst_mirrorsharing.moc"
