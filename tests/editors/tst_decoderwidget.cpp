/*
 * Runs the decoder page against a test server and checks which of three faces it shows: an add
 * button, a form, or nothing at all. start() builds a fixture with the decoder property preset, a
 * test then creates the page on decoder(), and setDecoder() pushes a new id from the server side.
 * A page given an id first has to fetch that object before it can show a form, so the later tests
 * delay, reorder or fail this fetch. The helpers share the fixture in f, which must be started
 * before they use it.
 */
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "decoderworld.hpp"
#include "editorfixture.hpp"
#include "editors/decoderwidget.hpp"
#include "editors/interfaceitemnamelabel.hpp"
#include "editors/objectpropertycombobox.hpp"
#include "editors/propertycombobox.hpp"
#include "editors/propertyspinbox.hpp"
#include "mirror/objectproperty.hpp"

namespace
{

LangFile::Records texts()
{
  return DecoderWorld::texts();
}

//! "label:kind" for each row of the page's form, in order.
QStringList formRows(const QWidget& page)
{
  QStringList rows;
  // A page that shows the button or nothing has no form layout. The cast then gives null and the
  // list stays empty, so callers can poll the row count.
  auto* form = qobject_cast<QFormLayout*>(page.layout());
  if(!form)
    return rows;
  for(int row = 0; row < form->rowCount(); ++row)
  {
    auto* label = qobject_cast<InterfaceItemNameLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
    // A row may lack a field item. The field is then null, the casts below fail and the kind stays
    // "none".
    QWidget* field = form->itemAt(row, QFormLayout::FieldRole) ? form->itemAt(row, QFormLayout::FieldRole)->widget() : nullptr;
    QString kind = QStringLiteral("none");
    if(dynamic_cast<ObjectPropertyComboBox*>(field))
      kind = QStringLiteral("reference");
    else if(dynamic_cast<PropertyComboBox*>(field))
      kind = QStringLiteral("choice");
    else if(dynamic_cast<PropertySpinBox*>(field))
      kind = QStringLiteral("number");
    rows.append((label ? label->label()->text() : QStringLiteral("?")) + QLatin1Char(':') + kind);
  }
  return rows;
}

}

// The decoder page: the add button without a decoder, the form of the
// decoder's connection items with one, and the page following the property.
class DecoderWidgetTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<EditorFixture> f;

  // An empty id starts the session with the property set to no decoder. Leaving create_decoder out
  // of the items is what makes the page disable its button. The world is filled before the session
  // starts, so the decoders exist from the first request on.
  bool start(const QString& decoderId, bool withCreate = true)
  {
    f = std::make_unique<EditorFixture>();
    DecoderWorld::add(f->session.world);
    QList<ItemDescription> items{ItemDescription::objectProperty(QStringLiteral("decoder"), decoderId)};
    if(withCreate)
      items.append(ItemDescription::method(QStringLiteral("create_decoder"), ValueType::Invalid));
    return f->start(items, texts());
  }

  // Valid only after start() has succeeded, as both the object and its property are dereferenced
  // here.
  ObjectProperty& decoder() { return *f->object->getObjectProperty(QStringLiteral("decoder")); }

  bool setDecoder(const QString& id)
  {
    // The spy is set up before the push, so the signal cannot slip past it. A true result means
    // the change has arrived; a fetch it sets off may still be open.
    QSignalSpy changed(&decoder(), &BaseProperty::valueChanged);
    return f->session.server.pushChange(EditorFixture::objectHandle, QStringLiteral("decoder"), id) && changed.wait(5000);
  }

  static QString decoderId(const DecoderWidget& page)
  {
    return page.decoder() ? page.decoder()->getPropertyValueString(QStringLiteral("id"), QString()) : QString();
  }

private Q_SLOTS:
  // Qt Test runs this after each test function and data row, also when a check failed, so no
  // session carries over.
  void cleanup()
  {
    f.reset();
  }

  void withoutDecoderShowsCentredButton_data()
  {
    QTest::addColumn<bool>("withCreate");
    QTest::newRow("owner can create") << true;
    QTest::newRow("owner cannot create") << false;
  }

  void withoutDecoderShowsCentredButton()
  {
    QFETCH(bool, withCreate);
    QVERIFY(start(QString(), withCreate));
    auto* page = new DecoderWidget(decoder());
    QCOMPARE(page->windowTitle(), "Decoder");
    QPushButton* button = page->addButton();
    QVERIFY(button);
    QCOMPARE(button->text(), "Add decoder");
    QCOMPARE(button->isEnabled(), withCreate);
    QCOMPARE(page->findChildren<QWidget*>().size(), 1);

    QVERIFY(f->show(page));
    f->window->resize(600, 400);
    // The new size reaches the page through the event loop, so it is polled for. More than four
    // button heights of room are needed to tell a centred button from one stretched over the page.
    QTRY_VERIFY(page->width() > 500 && page->height() > 4 * button->height());
    QCOMPARE(button->size(), button->sizeHint());
    QVERIFY(qAbs(button->geometry().center().x() - page->rect().center().x()) <= 2);
    QVERIFY(qAbs(button->geometry().center().y() - page->rect().center().y()) <= 2);

    // clicking a disabled button sends nothing
    QTest::mouseClick(button, Qt::LeftButton);
    // A count read straight after the click could be 0 merely because the call had not arrived
    // yet.
    QVERIFY(f->sync());
    QCOMPARE(f->session.count(Message::Command::CallMethod), withCreate ? 1 : 0);
  }

  void addDecoderCallsCreateAndFollowsProperty()
  {
    QVERIFY(start(QString()));
    DecoderWidget page(decoder());
    QTest::mouseClick(page.addButton(), Qt::LeftButton);
    QVERIFY(f->sync());
    const auto calls = f->session.server.frames(Message::Command::CallMethod);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().type, Message::Type::Event);
    QCOMPARE(calls.first().payload(), ItemEvents::callMethodPayload(EditorFixture::objectHandle, QStringLiteral("create_decoder"), ValueType::Invalid));
    // nothing changes until the server points the property at the new decoder
    QVERIFY(page.addButton());
    QVERIFY(!page.decoder());

    QVERIFY(setDecoder(QStringLiteral("dec1")));
    QTRY_COMPARE(decoderId(page), "dec1");
    QVERIFY(!page.addButton());
    QCOMPARE(page.findChildren<QPushButton*>().size(), 0);
    // The leading :: is needed because inside the class the test slot formRows() hides the free
    // function.
    QCOMPARE(::formRows(page).size(), 4);
  }

  void formRows_data()
  {
    QTest::addColumn<QString>("decoderId");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("all four, declared out of order") << "dec1"
                                                     << QStringList{"Interface:reference", "Protocol:choice", "Address:number", "Speed steps:choice"};
    QTest::newRow("without speed steps") << "dec2" << QStringList{"Interface:reference", "Protocol:choice", "Address:number"};
  }

  void formRows()
  {
    QFETCH(QString, decoderId);
    QFETCH(QStringList, rows);
    QVERIFY(start(decoderId));
    DecoderWidget page(decoder());
    QCOMPARE(page.windowTitle(), "Decoder");
    QTRY_VERIFY(page.decoder());
    QCOMPARE(::formRows(page), rows);
    // every widget of the form is the page's
    for(auto* widget : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      QCOMPARE(widget->parentWidget(), &page);
  }

  void stalePendingFetchIsNeverShown()
  {
    QVERIFY(start(QString()));
    // answer the property fetches by hand, in the reverse order
    QList<TestServer::Frame> fetches;
    // The handler only stores the request and sends no reply, so both fetches stay open until they
    // are answered below.
    f->session.server.setHandler(Message::Command::GetObjectPropertyObject, [&](const TestServer::Frame& frame) { fetches.append(frame); });
    DecoderWidget page(decoder());

    QVERIFY(setDecoder(QStringLiteral("dec1")));
    QTRY_COMPARE(fetches.size(), 1);
    QVERIFY(setDecoder(QStringLiteral("dec2")));
    QTRY_COMPARE(fetches.size(), 2);
    QVERIFY(!page.addButton());
    QVERIFY(!page.decoder());

    auto& world = f->session.world;
    f->session.server.send(TestServer::makeReply(fetches[1], [&](Message& m) { world.writeObject(m, DecoderWorld::decoder2); }));
    QTRY_COMPARE(decoderId(page), "dec2");
    // This answer for dec1 comes when dec2 is already on show. If the page took it, the id would
    // turn to dec1 and the form would have four rows instead of three.
    f->session.server.send(TestServer::makeReply(fetches[0], [&](Message& m) { world.writeObject(m, DecoderWorld::decoder1); }));
    QVERIFY(f->sync());
    QCOMPARE(decoderId(page), "dec2");
    QCOMPARE(::formRows(page).size(), 3);
  }

  void decoderToNoneShowsButtonAgain()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderWidget page(decoder());
    QTRY_COMPARE(::formRows(page).size(), 4);

    QVERIFY(setDecoder(QString()));
    // There is no polling here: going to none needs no fetch, so the page must have switched once
    // the change is delivered.
    QVERIFY(!page.decoder());
    QVERIFY(page.addButton());
    QVERIFY(!qobject_cast<QFormLayout*>(page.layout()));
    QCOMPARE(page.findChildren<InterfaceItemNameLabel*>().size(), 0);
    QCOMPARE(page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // the editors went with the form: no request of theirs is left waiting
    QVERIFY(f->sync());
    QCOMPARE(f->session.connection->pendingRequestCount(), 0);
  }

  void failedFetchLeavesPageEmpty()
  {
    QVERIFY(start(QString()));
    DecoderWidget page(decoder());
    const int fetchesBefore = f->session.count(Message::Command::GetObjectPropertyObject);
    // the property names an object the server cannot resolve
    QVERIFY(setDecoder(QStringLiteral("gone")));
    QTRY_COMPARE(f->session.count(Message::Command::GetObjectPropertyObject), fetchesBefore + 1);
    // The count above proves only that the request was received. The failing answer must also have
    // been handled before the page is checked for being empty.
    QVERIFY(f->sync());
    QVERIFY(!page.decoder());
    QVERIFY(!page.addButton());
    QVERIFY(!page.layout());
    QCOMPARE(page.findChildren<QWidget*>().size(), 0);

    // the next change tries again
    QVERIFY(setDecoder(QStringLiteral("dec2")));
    QTRY_COMPARE(decoderId(page), "dec2");
  }

  void destroyedWhileFetching()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    f->session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    auto page = std::make_unique<DecoderWidget>(decoder());
    QTRY_COMPARE(f->session.server.heldCount(Message::Command::GetObjectPropertyObject), 1);
    const int pending = f->session.connection->pendingRequestCount();
    page.reset();
    // One request fewer means that the page withdrew its own fetch and left the others alone. The
    // reply released next has no page to go to, and the session must cope with that.
    QCOMPARE(f->session.connection->pendingRequestCount(), pending - 1);
    f->session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    QVERIFY(f->sync());
  }
};

QTEST_MAIN(DecoderWidgetTest)
#include "tst_decoderwidget.moc"
