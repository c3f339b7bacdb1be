/*
 * Puts three labels into a tab widget, swaps one of them through setTabWidget() and checks what
 * the tab keeps and loses. Each row pairs a current tab with the tab to swap, so the swap is seen
 * before, at and after the current one. The old labels are tracked through weak pointers to the
 * end of the test.
 */
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

#include "foundation/settabwidget.hpp"
#include "foundation/theme.hpp"

class SetTabWidgetTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void swap_data()
  {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("index");

    QTest::newRow("current tab") << 1 << 1;
    QTest::newRow("tab before current") << 2 << 0;
    QTest::newRow("tab after current") << 0 << 2;
    QTest::newRow("last tab, current") << 2 << 2;
    QTest::newRow("first tab, current") << 0 << 0;
  }

  void swap()
  {
    QFETCH(int, current);
    QFETCH(int, index);

    QTabWidget tabs;
    // QPointer turns null when its label is deleted, which is how the last checks can tell a kept
    // page from a deleted one.
    QList<QPointer<QLabel>> pages;
    for(int i = 0; i < 3; ++i)
    {
      pages.append(new QLabel(QStringLiteral("page %1").arg(i)));
      tabs.addTab(pages.last(), Theme::getIcon(QStringLiteral("add")), QStringLiteral("tab %1").arg(i));
    }
    tabs.setTabToolTip(index, QStringLiteral("tip"));
    tabs.setTabEnabled(index, false);
    // Set after the disabling above, since Qt moves on to another tab when the current one is
    // disabled.
    tabs.setCurrentIndex(current);
    const QImage iconBefore = tabs.tabIcon(index).pixmap(16).toImage();

    auto* replacement = new QLabel(QStringLiteral("replacement"));
    setTabWidget(&tabs, index, replacement);

    QCOMPARE(tabs.count(), 3);
    QCOMPARE(tabs.widget(index), replacement);
    QCOMPARE(tabs.tabText(index), QStringLiteral("tab %1").arg(index));
    // QIcon has no equality operator, so the rendered pixels are compared.
    QCOMPARE(tabs.tabIcon(index).pixmap(16).toImage(), iconBefore);
    QCOMPARE(tabs.currentIndex(), current);
    for(int i = 0; i < 3; ++i)
      if(i != index)
        QCOMPARE(tabs.widget(i), pages[i].data());
    // only icon, text and the current index survive
    QCOMPARE(tabs.tabToolTip(index), QString());
    QVERIFY(tabs.isTabEnabled(index));
    // the old page is not deleted: it stays a hidden child of the tab widget
    QVERIFY(!pages[index].isNull());
    QVERIFY(tabs.isAncestorOf(pages[index]));
    QVERIFY(pages[index]->isHidden());
  }
};

QTEST_MAIN(SetTabWidgetTest)
#include "tst_settabwidget.moc"
