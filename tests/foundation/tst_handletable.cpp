#include <QTest>
#include <map>
#include <random>

#include "foundation/handletable.hpp"

namespace
{
// Handles drawn from a pool: a small pool crowds runs of slots, so erases
// have later slots to move back, across the end of the array too. The
// crowded pools are for tables of this multiplier.
constexpr uint32_t multiplier = 0x9E3779B1u;

std::vector<uint32_t> pool(const QByteArray& kind, int count)
{
  std::vector<uint32_t> handles;
  for(uint32_t h = 1; handles.size() < static_cast<size_t>(count); ++h)
    if(kind == "sequential")
      handles.push_back(100 + h);
    else if(kind == "spread")
      handles.push_back(h * 2654435761u);
    else if(((h * multiplier) >> 28) == 15)
      handles.push_back(h); // the last of 16 slots first: runs wrap round the end
  return handles;
}
}

class HandleTableTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // random inserts, replacements and erases, checked against a map after
  // every step: every stored handle is found, every other one is not
  void followsAMap_data()
  {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("poolSize");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("randomMultiplier");

    QTest::newRow("sequential, growing") << QByteArray("sequential") << 2000 << 6000 << false;
    QTest::newRow("spread") << QByteArray("spread") << 300 << 4000 << false;
    QTest::newRow("one first slot, small table") << QByteArray("colliding") << 12 << 3000 << false;
    QTest::newRow("crowded runs") << QByteArray("colliding") << 60 << 6000 << false;
    QTest::newRow("random multiplier") << QByteArray("colliding") << 60 << 6000 << true;
  }

  void followsAMap()
  {
    QFETCH(QByteArray, kind);
    QFETCH(int, poolSize);
    QFETCH(int, steps);
    QFETCH(bool, randomMultiplier);

    const std::vector<uint32_t> handles = pool(kind, poolSize);
    std::vector<int> values(handles.size());
    HandleTable<int, uint32_t> table = randomMultiplier ? HandleTable<int, uint32_t>() : HandleTable<int, uint32_t>(multiplier);
    std::map<uint32_t, int*> expected;
    std::mt19937 random(7);
    for(int step = 0; step < steps; ++step)
    {
      const size_t pick = random() % handles.size();
      const uint32_t handle = handles[pick];
      if(random() % 3 == 0)
      {
        QCOMPARE(table.erase(handle), expected.erase(handle) == 1);
      }
      else
      {
        table.insert(handle, &values[pick], handle ^ 0x5a5a5a5au);
        expected[handle] = &values[pick];
      }
      QCOMPARE(table.size(), expected.size());
      QCOMPARE(table.find(handle), expected.count(handle) ? expected[handle] : nullptr);
      if(step % 16 != 0 && handles.size() > 100)
        continue;
      for(uint32_t h : handles)
      {
        const auto it = expected.find(h);
        QCOMPARE(table.find(h), it != expected.end() ? it->second : nullptr);
        if(it != expected.end())
          QCOMPARE(*table.extra(h), h ^ 0x5a5a5a5au);
        else
          QCOMPARE(table.extra(h), nullptr);
      }
    }
  }

  void emptyTable()
  {
    HandleTable<int, uint32_t> table;
    QCOMPARE(table.find(0), nullptr);
    QVERIFY(!table.erase(0));
    int value = 0;
    table.insert(0, &value, 1);
    QCOMPARE(table.find(0), &value);
    QVERIFY(table.erase(0));
    QVERIFY(!table.erase(0));
    QCOMPARE(table.size(), size_t(0));
  }
};

QTEST_GUILESS_MAIN(HandleTableTest)
#include "tst_handletable.moc"
