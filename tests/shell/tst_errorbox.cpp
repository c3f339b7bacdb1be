#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include "protocol/error.hpp"
#include "shell/errorbox.hpp"

// The message box of a server error: the box of its severity, opened
// without waiting for it, gone when closed or with its parent.
class ErrorBoxTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void opensTheBoxOfItsSeverity_data()
  {
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("icon");

    QTest::newRow("critical") << 4000001u << int(QMessageBox::Critical);
    QTest::newRow("warning") << 3000010u << int(QMessageBox::Warning);
    QTest::newRow("information") << 1000001u << int(QMessageBox::Information);
    QTest::newRow("fatal") << 6999999u << int(QMessageBox::Critical);
    QTest::newRow("number 0") << 2000000u << -1;
    QTest::newRow("severity 7") << 7000000u << -1;
    QTest::newRow("severity 9") << 9000001u << -1;
  }

  void opensTheBoxOfItsSeverity()
  {
    QFETCH(uint, code);
    QFETCH(int, icon);

    // the server's argument stays text
    const Error error(code, {QStringLiteral("<b>x</b>")});
    // returns at once, with the box up
    QPointer<QMessageBox> box = showErrorBox(error, nullptr);
    if(icon < 0)
    {
      QVERIFY(!box);
      QVERIFY(!QApplication::activeModalWidget());
      return;
    }
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), box.data());
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(box->windowTitle(), error.codeText());
    QCOMPARE(box->text(), error.toString());
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));

    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(box.isNull());
  }

  //! Window-modal over its parent, and deleted with it while it is up.
  void goesWithItsParent()
  {
    auto* parent = new QWidget;
    parent->setAttribute(Qt::WA_DeleteOnClose);
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    QPointer<QMessageBox> box = showErrorBox(Error(4000001u), parent);
    QVERIFY(box);
    QCOMPARE(box->parentWidget(), parent);
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QTRY_VERIFY(box->isVisible());

    QPointer<QWidget> window = parent;
    parent->close();
    QTRY_VERIFY(window.isNull());
    QVERIFY(box.isNull());
  }
};

QTEST_MAIN(ErrorBoxTest)
#include "tst_errorbox.moc"
