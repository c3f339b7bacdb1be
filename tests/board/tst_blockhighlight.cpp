/*
 * Checks the pool that hands out highlight colours and the register that keeps a list of colours
 * per block. The pool cases take and release colours and compare the order in which they come
 * back. The register cases watch colorsChanged through a spy, since each real change has to be
 * announced once with the complete new list and a call without effect has to stay silent. The last
 * case changes the register from inside a receiver of that signal.
 */
#include <QSignalSpy>
#include <QTest>

#include "board/blockhighlight.hpp"
#include "board/colorpool.hpp"

// Lets a QVariant carry the list, which emitted() needs to read it back from the spy's arguments.
Q_DECLARE_METATYPE(QList<Color>)

namespace
{
using Colors = QList<Color>;

//! The colours carried by each colorsChanged, in order.
QList<Colors> emitted(const QSignalSpy& spy, const QString& blockId)
{
  QList<Colors> lists;
  for(const auto& arguments : spy)
  {
    if(arguments.at(0).toString() == blockId)
      lists.append(arguments.at(1).value<Colors>());
  }
  return lists;
}
}

class BlockHighlightTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void poolHandsOutInOrderAndTakesBack()
  {
    BlockHighlight highlight;
    ColorPool& pool = highlight.colorPool();
    Colors taken;
    for(int i = 0; i < 8; ++i)
      taken.append(pool.aquire());
    // Seven colours are handed out in a fixed order, and the eighth request finds the pool empty
    // and gets None.
    QCOMPARE(taken, (Colors{Color::Fuchsia, Color::Green, Color::Blue, Color::Lime, Color::Purple, Color::Red, Color::Aqua, Color::None}));

    pool.release(Color::Green);
    // Green is the one free entry now, so it comes back although Fuchsia stands before it in the
    // order.
    QCOMPARE(pool.aquire(), Color::Green);
    QCOMPARE(pool.aquire(), Color::None);
    // a colour that the pool never had changes nothing
    pool.release(Color::Yellow);
    QCOMPARE(pool.aquire(), Color::None);
  }

  void poolWithDuplicates()
  {
    ColorPool pool{Color::Red, Color::Red, Color::Blue};
    QCOMPARE(pool.aquire(), Color::Red);
    QCOMPARE(pool.aquire(), Color::Red);
    // release frees the first entry of the colour, even when it was free already
    pool.release(Color::Blue);
    pool.release(Color::Red);
    // Blue was still free when released, so that changed nothing, and releasing Red freed one of
    // the two Red entries. One Red and one Blue are left before the pool is empty.
    QCOMPARE(pool.aquire(), Color::Red);
    QCOMPARE(pool.aquire(), Color::Blue);
    QCOMPARE(pool.aquire(), Color::None);
  }

  void addAndRemove()
  {
    BlockHighlight highlight;
    QSignalSpy spy(&highlight, &BlockHighlight::colorsChanged);
    const QString block = QStringLiteral("block_1");

    highlight.add(block, Color::Fuchsia);
    highlight.add(block, Color::Fuchsia);
    highlight.add(block, Color::Green);
    // a list that found the pool empty still marks its blocks
    highlight.add(block, Color::None);
    // Four adds give three signals, because the second Fuchsia was in the list already.
    QCOMPARE(emitted(spy, block), (QList<Colors>{{Color::Fuchsia}, {Color::Fuchsia, Color::Green}, {Color::Fuchsia, Color::Green, Color::None}}));
    QCOMPARE(highlight.blockColors().value(block), (Colors{Color::Fuchsia, Color::Green, Color::None}));

    spy.clear();
    // Neither a colour the block does not carry nor an unknown block may emit, and the failed
    // removal must not create an entry for block_2.
    highlight.remove(block, Color::Blue);
    highlight.remove(QStringLiteral("block_2"), Color::Fuchsia);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!highlight.blockColors().contains(QStringLiteral("block_2")));

    highlight.remove(block, Color::Fuchsia);
    highlight.remove(block, Color::None);
    QCOMPARE(emitted(spy, block), (QList<Colors>{{Color::Green, Color::None}, {Color::Green}}));
    QVERIFY(highlight.blockColors().contains(block));

    spy.clear();
    highlight.remove(block, Color::Green);
    const auto last = emitted(spy, block);
    // Removing the last colour still emits, with an empty list, so that receivers can clear the
    // block, and the entry itself goes from the register.
    QCOMPARE(last.size(), 1);
    QVERIFY(last.first().isEmpty());
    QVERIFY(!highlight.blockColors().contains(block));
    QVERIFY(highlight.blockColors().isEmpty());
  }

  // The receiver adds to block b while the signal for block a is still being delivered, so the
  // register is modified during its own emission.
  void receiverMayChangeTheRegister()
  {
    BlockHighlight highlight;
    QList<Colors> seen;
    connect(&highlight, &BlockHighlight::colorsChanged, this,
      [&](const QString& id, const Colors& colors)
      {
        seen.append(colors);
        if(id == QLatin1String("a"))
          highlight.add(QStringLiteral("b"), Color::Red);
      });
    highlight.add(QStringLiteral("a"), Color::Blue);
    // The outer list is noted before the nested add runs, hence Blue before Red.
    QCOMPARE(seen, (QList<Colors>{{Color::Blue}, {Color::Red}}));
  }
};

// No widget is involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(BlockHighlightTest)
#include "tst_blockhighlight.moc"
