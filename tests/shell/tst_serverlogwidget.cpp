/*
 * Checks the server log panel through the real widget and QSettings: its fixed view properties,
 * the widths a new panel takes from the stored list, and the widths a closed panel leaves behind.
 * The panels share one connection, and init() clears the stored group before each test, so no test
 * sees widths left by an earlier one.
 */
#include <QHeaderView>
#include <QSettings>
#include <QTest>

#include "mirror/serverlogtablemodel.hpp"
#include "modeltester.hpp"
#include "protocol/connection.hpp"
#include "shell/serverlogwidget.hpp"
#include "shell/startup.hpp"

// The server log panel's layout and its column widths kept across panels.
class ServerLogWidgetTest : public QObject
{
  Q_OBJECT

  std::shared_ptr<Connection> m_connection = std::make_shared<Connection>();

private Q_SLOTS:
  void initTestCase()
  {
    Startup::setApplicationIdentity();
  }

  void init()
  {
    QSettings().remove(QStringLiteral("server_log"));
  }

  void layout()
  {
    ServerLogWidget panel(m_connection);
    attachModelTester(&panel.model());
    QCOMPARE(&panel.model(), panel.QTableView::model());
    QCOMPARE(panel.model().columnCount(), 4);
    QVERIFY(panel.horizontalHeader()->stretchLastSection());
    QCOMPARE(panel.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    const int rowHeight = panel.fontMetrics().height() + 1;
    QCOMPARE(panel.verticalHeader()->defaultSectionSize(), rowHeight);
    QCOMPARE(panel.verticalScrollMode(), QAbstractItemView::ScrollPerItem);
    QVERIFY(!panel.wordWrap());
    QVERIFY(panel.stickToBottom());
  }

  void columnWidths_data()
  {
    // An invalid variant means that nothing is stored, which is a different case from the row that
    // stores an empty list.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QList<int>>("expected"); // -1: the default of that column

    QTest::newRow("none") << QVariant() << QList<int>{-1, -1, -1};
    // The fourth width, 144, has no expected value because the last section stretches to fill the
    // view.
    QTest::newRow("four") << QVariant(QVariantList{111, 122, 133, 144}) << QList<int>{111, 122, 133};
    QTest::newRow("two") << QVariant(QVariantList{111, 122}) << QList<int>{111, 122, -1};
    QTest::newRow("empty") << QVariant(QVariantList{}) << QList<int>{-1, -1, -1};
  }

  void columnWidths()
  {
    QFETCH(QVariant, stored);
    QFETCH(QList<int>, expected);
    if(stored.isValid())
      QSettings().setValue(QLatin1String(ServerLogWidget::settingColumSizes), stored);

    ServerLogWidget panel(m_connection);
    const int w = panel.fontMetrics().averageCharWidth();
    // The defaults scale with the font. In the row "two", columns 0 and 1 must be 111 and 122,
    // while column 2 falls back to 10 * w.
    const QList<int> defaults{25 * w, 20 * w, 10 * w};
    for(int column = 0; column < 3; ++column)
      QCOMPARE(panel.columnWidth(column), expected[column] == -1 ? defaults[column] : expected[column]);
  }

  void storesFourWidths()
  {
    QList<int> widths;
    {
      // The inner scope destroys the panel before the settings are read, so the check covers what
      // is stored by the end of its life.
      ServerLogWidget panel(m_connection);
      panel.resize(800, 200);
      panel.show();
      QVERIFY(QTest::qWaitForWindowExposed(&panel));
      panel.setColumnWidth(1, 77);
      for(int column = 0; column < 4; ++column)
        widths.append(panel.columnWidth(column));
    }
    const QVariantList stored = QSettings().value(QLatin1String(ServerLogWidget::settingColumSizes)).toList();
    QCOMPARE(stored.size(), 4);
    for(int column = 0; column < 4; ++column)
      QCOMPARE(stored[column].toInt(), widths[column]);

    ServerLogWidget next(m_connection);
    QCOMPARE(next.columnWidth(1), 77);
  }
};

QTEST_MAIN(ServerLogWidgetTest)
#include "tst_serverlogwidget.moc"
