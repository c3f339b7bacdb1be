/*
 * Drives the decoder functions page against a test server and checks both what it shows and the
 * exact frames it sends. A test calls start() for a new fixture, builds the page on the decoder
 * property and waits in filled(), because the list and its rows arrive in separate replies. Tests
 * then select rows, trigger actions or edit cells, and call f->sync() before they count frames, so
 * that a count of zero means something. Edited values change in the model when the server's echo
 * arrives, not when they are written.
 */
#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include "decoderworld.hpp"
#include "editorfixture.hpp"
#include "editors/decoderfunctionsmodel.hpp"
#include "editors/decoderfunctionswidget.hpp"
#include "editors/methodaction.hpp"
#include "modeltester.hpp"
#include "mirror/method.hpp"
#include "mirror/objectproperty.hpp"

namespace
{

using namespace DecoderWorld;

//! The toolbar as method names, "|" for a separator.
QStringList toolBarEntries(const QToolBar& toolBar)
{
  // An action that is neither a separator nor a MethodAction becomes "?", so it spoils the
  // comparison instead of going unnoticed.
  QStringList entries;
  for(QAction* action : toolBar.actions())
  {
    if(action->isSeparator())
      entries.append(QStringLiteral("|"));
    else if(auto* methodAction = dynamic_cast<MethodAction*>(action))
      entries.append(methodAction->method().name());
    else
      entries.append(QStringLiteral("?"));
  }
  return entries;
}

// Null when the toolbar has no action for the method. Callers that use the result at once rely on
// a world that has the method.
MethodAction* actionOf(const QToolBar& toolBar, const QString& method)
{
  for(QAction* action : toolBar.actions())
    if(auto* methodAction = dynamic_cast<MethodAction*>(action); methodAction && methodAction->method().name() == method)
      return methodAction;
  return nullptr;
}

// toString() turns an invalid value into "", so a cell without a value looks like one with empty
// text. cells() checks isValid() where the difference matters.
QStringList column(const QAbstractItemModel& model, int column, int role = Qt::DisplayRole)
{
  QStringList values;
  for(int row = 0; row < model.rowCount(); ++row)
    values.append(model.data(model.index(row, column), role).toString());
  return values;
}

}

// The decoder functions page against the test double: the list fetched by
// id, its toolbar, the table's cells, the enum editors and the exact writes.
class DecoderFunctionsTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<EditorFixture> f;

  // The world is filled before the fixture starts, so the decoder's id can be resolved from the
  // first request on. An empty id starts with no decoder set. The methods mask decides which
  // methods the list offers.
  bool start(const QString& decoderId, unsigned methods = AllMethods, bool createTakesArgument = false)
  {
    f = std::make_unique<EditorFixture>();
    DecoderWorld::add(f->session.world, methods, createTakesArgument);
    return f->start({ItemDescription::objectProperty(QStringLiteral("decoder"), decoderId)}, DecoderWorld::texts());
  }

  // Dereferences without a check, so start() must have succeeded first.
  ObjectProperty& decoder() { return *f->object->getObjectProperty(QStringLiteral("decoder")); }

  // The spy is connected before the push, so the change cannot slip past it. True means that the
  // property has changed; the new decoder's list may still be on its way, so callers go on to wait
  // with filled() or f->sync().
  bool setDecoder(const QString& id)
  {
    QSignalSpy changed(&decoder(), &BaseProperty::valueChanged);
    return f->session.server.pushChange(EditorFixture::objectHandle, QStringLiteral("decoder"), id) && changed.wait(5000);
  }

  // Null while the page shows no list, which filled() uses as a sign to keep waiting.
  static DecoderFunctionsModel* model(const DecoderFunctionsWidget& page)
  {
    return dynamic_cast<DecoderFunctionsModel*>(page.table()->model());
  }

  //! Waits for the rows; the model is checked by Qt's model checker from here on.
  static bool filled(const DecoderFunctionsWidget& page, int rows)
  {
    // The model is looked up again at each try, since a change of decoder replaces it.
    if(!waitUntil([&] { return model(page) && model(page)->rowCount() == rows; }, 5000))
      return false;
    attachModelTester(model(page));
    return true;
  }

  // Holds what the server has received so far. Without f->sync() before it, a frame still under
  // way would not be counted.
  QList<TestServer::Frame> calls() const { return f->session.server.frames(Message::Command::CallMethod); }

  // Replaces the previous selection. One cell in the first column is selected, and the page has to
  // work out the function from its row.
  static void selectRow(DecoderFunctionsWidget& page, int row)
  {
    page.table()->selectionModel()->select(model(page)->index(row, 0), QItemSelectionModel::ClearAndSelect);
  }

private Q_SLOTS:
  // Runs after each data row as well, so frames and changes to the world do not carry over to the
  // next one.
  void cleanup()
  {
    f.reset();
  }

  void fetchesListByDecoderId()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    // Drops what was received during start(), so that the counts below cover the page's own
    // requests.
    f->session.server.clearFrames();
    DecoderFunctionsWidget page(decoder());
    QCOMPARE(page.windowTitle(), "Functions");
    QVERIFY(filled(page, 3));
    const auto fetches = f->session.server.frames(Message::Command::GetObject);
    QCOMPARE(fetches.size(), 1);
    QCOMPARE(fetches.first().type, Message::Type::Request);
    const QByteArray id("dec1.functions");
    QByteArray expected(4, '\0');
    // The id travels as a four-byte length, low byte first, followed by its characters.
    // "dec1.functions" has 14 characters, so the first byte is 14 and the other three stay zero.
    expected[0] = static_cast<char>(id.size());
    QCOMPARE(fetches.first().payload(), expected + id);
    // the rows are the list's items, fetched as one range
    QCOMPARE(f->session.count(Message::Command::GetVectorPropertyObjects), 1);
    // Rows have arrived but none is selected, so there is no selected function.
    QCOMPARE(page.getSelectedFunction(), std::shared_ptr<Object>());
  }

  // The separator belongs to create and delete: one of them is enough to bring it in, even with no
  // move action after it, and with the moves alone it is left out.
  void toolBar_data()
  {
    QTest::addColumn<unsigned>("methods");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("all four") << unsigned(AllMethods) << QStringList{"create", "delete", "|", "move_up", "move_down"};
    QTest::newRow("create only") << unsigned(Create) << QStringList{"create", "|"};
    QTest::newRow("delete only") << unsigned(Delete) << QStringList{"delete", "|"};
    QTest::newRow("moves only") << unsigned(MoveUp | MoveDown) << QStringList{"move_up", "move_down"};
    QTest::newRow("none") << 0u << QStringList{};
  }

  void toolBar()
  {
    QFETCH(unsigned, methods);
    QFETCH(QStringList, entries);
    QVERIFY(start(QStringLiteral("dec1"), methods));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    QCOMPARE(toolBarEntries(*page.toolBar()), entries);
    // No row has been selected yet, so the actions are still enabled, delete and the moves
    // included.
    for(QAction* action : page.toolBar()->actions())
      if(!action->isSeparator())
      {
        QVERIFY(!action->icon().isNull());
        QVERIFY(action->isEnabled());
      }
    // Without the create method actionOf() returns null, so the text is checked only when the
    // method is there.
    if(methods & Create)
      QCOMPARE(actionOf(*page.toolBar(), "create")->text(), "Add function");
  }

  void cells()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    const auto& m = *model(page);
    QCOMPARE(m.columnCount(), 4);
    // The number is shown behind an "F" with its sign kept, so -1 reads "F-1".
    QCOMPARE(column(m, 0), (QStringList{"F0", "F3", "F-1"}));
    QCOMPARE(column(m, 1), (QStringList{"Light", "Sound", "Smoke"}));
    QCOMPARE(column(m, 2), (QStringList{"Headlight", "Horn", "Smoke unit"}));
    QCOMPARE(column(m, 3), (QStringList{"On/off", "Momentary", ""}));
    // Shows that the "" in the last row above stands for no value at all, not for an empty text.
    QVERIFY(!m.data(m.index(2, 3)).isValid());
    // the edit role is the raw value, enums as numbers
    QCOMPARE(m.data(m.index(1, 0), Qt::EditRole).toLongLong(), 3);
    // The same cell displays "Sound". Its raw value 2 is the place of that entry when counting
    // from 0: Generic, Light, Sound.
    QCOMPARE(m.data(m.index(1, 1), Qt::EditRole).toLongLong(), 2);
    QVERIFY(!m.data(m.index(0, 0), Qt::ToolTipRole).isValid());

    QStringList headers;
    for(int section = 0; section < 4; ++section)
      headers.append(m.headerData(section, Qt::Horizontal).toString());
    QCOMPARE(headers, (QStringList{"#", "Function", "Name", "Type"}));
    QVERIFY(!m.headerData(0, Qt::Vertical).isValid());
    // With four columns the last section is 3, so 4 is the first one outside the range.
    QVERIFY(!m.headerData(4, Qt::Horizontal).isValid());
    QVERIFY(!m.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // the name column stretches, the others have fixed widths
    QCOMPARE(page.table()->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
    const int w = page.table()->fontMetrics().averageCharWidth();
    // the header keeps its minimum section size
    QCOMPARE(page.table()->columnWidth(0), qMax(4 * w, page.table()->horizontalHeader()->minimumSectionSize()));
    QCOMPARE(page.table()->columnWidth(1), 15 * w);
    QCOMPARE(page.table()->columnWidth(3), 15 * w);
    QCOMPARE(page.table()->selectionMode(), QAbstractItemView::SingleSelection);
  }

  void editableCells()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    const auto& m = *model(page);
    QVERIFY(m.flags(m.index(0, 2)) & Qt::ItemIsEditable);
    // Enabled false on the name, whatever the access flags
    QVERIFY(!(m.flags(m.index(1, 2)) & Qt::ItemIsEditable));
    // Editing is decided for each property, not for the whole row: this function's name is locked,
    // but its number can be changed.
    QVERIFY(m.flags(m.index(1, 0)) & Qt::ItemIsEditable);
    // no "type" at all
    QVERIFY(!(m.flags(m.index(2, 3)) & Qt::ItemIsEditable));
    // The cell without a property loses editing but not selection, so the row can still be picked
    // there.
    QVERIFY(m.flags(m.index(2, 3)) & Qt::ItemIsSelectable);
  }

  void selectionForceDisablesActions()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    auto* remove = actionOf(*page.toolBar(), "delete");
    auto* up = actionOf(*page.toolBar(), "move_up");
    auto* down = actionOf(*page.toolBar(), "move_down");
    const auto states = [&] { return QList<bool>{remove->isEnabled(), up->isEnabled(), down->isEnabled()}; };

    // Before the first selection the actions are as the methods left them, so the three are
    // enabled.
    QCOMPARE(states(), (QList<bool>{true, true, true}));
    selectRow(page, 0);
    // The first row cannot move up, and further down the last row cannot move down. The middle row
    // allows both.
    QCOMPARE(states(), (QList<bool>{true, false, true}));
    selectRow(page, 1);
    QCOMPARE(states(), (QList<bool>{true, true, true}));
    selectRow(page, 2);
    QCOMPARE(states(), (QList<bool>{true, true, false}));
    page.table()->selectionModel()->clearSelection();
    // Clearing the selection does not bring back the state from the start: now all three are
    // disabled.
    QCOMPARE(states(), (QList<bool>{false, false, false}));
    QCOMPARE(page.getSelectedFunction(), std::shared_ptr<Object>());
  }

  void singleRowDisablesBothMoves()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    // Pushed before the page exists, so its first fetch already sees a list of one. That row is
    // both first and last, which rules out both moves.
    QVERIFY(f->session.server.pushChange(functions1, QStringLiteral("items"), QVariantList{QStringLiteral("f3")}));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 1));
    selectRow(page, 0);
    QVERIFY(actionOf(*page.toolBar(), "delete")->isEnabled());
    QVERIFY(!actionOf(*page.toolBar(), "move_up")->isEnabled());
    QVERIFY(!actionOf(*page.toolBar(), "move_down")->isEnabled());
  }

  void selectionActionsCall_data()
  {
    QTest::addColumn<QString>("method");
    QTest::newRow("delete") << "delete";
    QTest::newRow("move up") << "move_up";
    QTest::newRow("move down") << "move_down";
  }

  // The three actions share one rule: the call goes to the list object and carries the selected
  // function as its argument.
  void selectionActionsCall()
  {
    QFETCH(QString, method);
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    MethodAction* action = actionOf(*page.toolBar(), method);

    // without a selection nothing is sent
    action->trigger();
    // Waits for the server to take in what was sent. Without this the count of zero could just
    // mean that a frame had not arrived yet.
    QVERIFY(f->sync());
    QCOMPARE(calls().size(), 0);

    selectRow(page, 1);
    QCOMPARE(page.getSelectedFunction()->handle(), function3);
    action->trigger();
    QVERIFY(f->sync());
    QCOMPARE(calls().size(), 1);
    QCOMPARE(calls().first().type, Message::Type::Event);
    // Row 1 is F3. Its handle, function3, is the argument, while functions1 names the list on
    // which the method is called.
    QCOMPARE(calls().first().payload(), callWithObject(functions1, method, function3));
  }

  void addAction_data()
  {
    QTest::addColumn<bool>("takesArgument");
    QTest::addColumn<int>("calls");
    QTest::newRow("plain create") << false << 1;
    // The action has no argument to offer, so for a create method that takes one it sends nothing.
    QTest::newRow("create with an argument") << true << 0;
  }

  void addAction()
  {
    QFETCH(bool, takesArgument);
    QFETCH(int, calls);
    QVERIFY(start(QStringLiteral("dec1"), AllMethods, takesArgument));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    actionOf(*page.toolBar(), "create")->trigger();
    QVERIFY(f->sync());
    // The local variable calls hides the member function of the same name, so the function has to
    // be reached through this.
    QCOMPARE(this->calls().size(), calls);
    if(calls)
      QCOMPARE(this->calls().first().payload(), ItemEvents::callMethodPayload(functions1, QStringLiteral("create"), ValueType::Invalid));
  }

  void enumEditors_data()
  {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("current");
    // The last number is the current value in row 1: function 2 is "Sound", and type 1 in the row
    // below is "Momentary".
    QTest::newRow("function") << 1 << "function" << QStringList{"Generic", "Light", "Sound", "Mute", "Smoke"} << 2;
    QTest::newRow("type") << 3 << "type" << QStringList{"On/off", "Momentary", "Hold", "Always off", "Always on"} << 1;
  }

  void enumEditors()
  {
    QFETCH(int, column);
    QFETCH(QString, property);
    QFETCH(QStringList, entries);
    QFETCH(int, current);
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    QAbstractItemDelegate* delegate = page.table()->itemDelegateForColumn(column);
    QVERIFY(delegate);
    // The table owns the delegate.
    QCOMPARE(delegate->parent(), page.table());

    const QModelIndex index = model(page)->index(1, column);
    // The editor is taken straight from the delegate, not opened in the view, so the test has to
    // delete it and the unique_ptr does so.
    std::unique_ptr<QWidget> editor(delegate->createEditor(page.table()->viewport(), QStyleOptionViewItem(), index));
    auto* comboBox = qobject_cast<QComboBox*>(editor.get());
    QVERIFY(comboBox);
    QStringList texts;
    for(int i = 0; i < comboBox->count(); ++i)
    {
      texts.append(comboBox->itemText(i));
      // The data of each entry is its number as a qint64, equal to its place in the list. QVariant
      // compares the type as well as the value here only as far as the Qt in use does.
      QCOMPARE(comboBox->itemData(i, Qt::UserRole), QVariant(qint64(i)));
      QVERIFY(comboBox->itemIcon(i).isNull());
    }
    QCOMPARE(texts, entries);
    delegate->setEditorData(comboBox, index);
    QCOMPARE(comboBox->currentIndex(), current);

    // Index 4 is the last of the five entries and differs from both starting values, 2 and 1.
    comboBox->setCurrentIndex(4);
    delegate->setModelData(comboBox, model(page), index);
    QVERIFY(f->sync());
    const auto writes = f->writes();
    // Setting the index alone writes nothing extra; one write in total is expected, with the
    // entry's number sent as an Integer.
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().type, Message::Type::Event);
    QCOMPARE(writes.first().payload(), ItemEvents::setPropertyPayload(function3, property, ValueType::Integer, qint64(4)));
    // the cell follows once the echo is in
    QTRY_COMPARE(model(page)->data(index, Qt::EditRole).toLongLong(), 4);
  }

  void enumEditorWithoutValueKeepsFirstEntry()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    const QModelIndex index = model(page)->index(2, 3);
    QAbstractItemDelegate* delegate = page.table()->itemDelegateForColumn(3);
    std::unique_ptr<QWidget> editor(delegate->createEditor(page.table()->viewport(), QStyleOptionViewItem(), index));
    // Row 2 has no type, so the index yields an invalid value. The combo box must then stay on its
    // first entry instead of going to -1, no selection.
    delegate->setEditorData(editor.get(), index);
    QCOMPARE(qobject_cast<QComboBox*>(editor.get())->currentIndex(), 0);
  }

  void numberEditWritesInteger()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    auto& m = *model(page);
    // True tells that the write was accepted and sent, not that the model has already changed.
    QVERIFY(m.setData(m.index(1, 0), 12));
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), 1);
    QCOMPARE(f->writes().first().type, Message::Type::Event);
    QCOMPARE(f->writes().first().payload(), ItemEvents::setPropertyPayload(function3, QStringLiteral("number"), ValueType::Integer, qint64(12)));
    // the local value changes with the echo only
    QTRY_COMPARE(m.data(m.index(1, 0)).toString(), "F12");
  }

  // The rows mix edits that are accepted with edits that are refused. The last column is both the
  // expected result of setData() and whether one write goes out.
  void cellEditsThatSendNothing_data()
  {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("sent");
    QTest::newRow("name text") << 0 << 2 << QVariant(QStringLiteral("Front light")) << int(Qt::EditRole) << true;
    QTest::newRow("function number") << 0 << 1 << QVariant(qint64(3)) << int(Qt::EditRole) << true;
    QTest::newRow("display role") << 0 << 2 << QVariant(QStringLiteral("x")) << int(Qt::DisplayRole) << false;
    QTest::newRow("missing type") << 2 << 3 << QVariant(qint64(1)) << int(Qt::EditRole) << false;
    // The name exists and can be edited, but a list of strings is no value that a property can
    // hold.
    QTest::newRow("value of no property type") << 0 << 2 << QVariant(QStringList{"a"}) << int(Qt::EditRole) << false;
    QTest::newRow("number that is no number") << 0 << 0 << QVariant(QStringLiteral("two")) << int(Qt::EditRole) << false;
    // Text is converted to the property's type where that works: "5" becomes a number and is sent,
    // while "two" above is refused.
    QTest::newRow("number from text") << 0 << 0 << QVariant(QStringLiteral("5")) << int(Qt::EditRole) << true;
  }

  void cellEditsThatSendNothing()
  {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(int, role);
    QFETCH(bool, sent);
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    auto& m = *model(page);
    QCOMPARE(m.setData(m.index(row, column), value, role), sent);
    QVERIFY(f->sync());
    QCOMPARE(f->writes().size(), sent ? 1 : 0);
    // An invalid index has to be refused whatever the value is.
    QVERIFY(!m.setData(QModelIndex(), value));
  }

  void itemsChangeRefetchesRows()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    selectRow(page, 2);
    // Watches the model that is there now, so the reset counted below shows that a change of items
    // keeps the model object and replaces its rows.
    QSignalSpy reset(model(page), &QAbstractItemModel::modelReset);
    QVERIFY(f->session.server.pushChange(functions1, QStringLiteral("items"), QVariantList{QStringLiteral("f3"), QStringLiteral("f0")}));
    QVERIFY(filled(page, 2));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(column(*model(page), 0), (QStringList{"F3", "F0"}));
    // A model reset drops the selection, so the row chosen before does not end up pointing at
    // another function.
    QVERIFY(!page.table()->selectionModel()->hasSelection());

    QVERIFY(f->session.server.pushChange(functions1, QStringLiteral("items"), QVariantList{}));
    // An empty list still has a model, just without rows. filled() would not accept a page that
    // has no model.
    QVERIFY(filled(page, 0));
  }

  void failedRowFetchKeepsRows()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    // an id the server cannot resolve makes the range fetch fail
    const int fetches = f->session.count(Message::Command::GetVectorPropertyObjects);
    QVERIFY(f->session.server.pushChange(functions1, QStringLiteral("items"), QVariantList{QStringLiteral("f0"), QStringLiteral("nothing")}));
    QTRY_COMPARE(f->session.count(Message::Command::GetVectorPropertyObjects), fetches + 1);
    // The failure has to be back before the rows are compared. Otherwise the old rows might be
    // there only because nothing had happened yet.
    QVERIFY(f->sync());
    QCOMPARE(column(*model(page), 0), (QStringList{"F0", "F3", "F-1"}));
  }

  void decoderChangeRebuilds()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));

    // A QPointer turns null when its object is deleted, so the checks below can prove the deletion
    // without touching freed memory.
    QPointer<QAbstractItemDelegate> oldDelegate = page.table()->itemDelegateForColumn(1);
    QPointer<QAbstractItemModel> oldModel = page.table()->model();
    QVERIFY(setDecoder(QStringLiteral("dec2")));
    QVERIFY(filled(page, 1));
    // The second decoder's list offers create alone, so the toolbar has to be built anew along
    // with the rows.
    QCOMPARE(toolBarEntries(*page.toolBar()), (QStringList{"create", "|"}));
    QCOMPARE(column(*model(page), 2), QStringList{"Mute"});
    // what was made for the previous list is gone
    QVERIFY(!oldDelegate);
    QVERIFY(!oldModel);
    QVERIFY(page.table()->itemDelegateForColumn(1));

    QVERIFY(setDecoder(QString()));
    // With an empty id there is no list to fetch, so the page must be empty as soon as the change
    // is in, with no further wait.
    QVERIFY(page.toolBar()->actions().isEmpty());
    QVERIFY(!model(page));
    QCOMPARE(page.findChildren<DecoderFunctionsModel*>().size(), 0);
    QCOMPARE(page.getSelectedFunction(), std::shared_ptr<Object>());
  }

  void staleListIsNeverShown()
  {
    // Starts without a decoder, so the two fetches counted below come from the two changes.
    QVERIFY(start(QString()));
    QList<TestServer::Frame> fetches;
    // Collects the requests and leaves them unanswered, so the test can reply in an order of its
    // choice.
    f->session.server.setHandler(Message::Command::GetObject, [&](const TestServer::Frame& frame) { fetches.append(frame); });
    DecoderFunctionsWidget page(decoder());
    QVERIFY(setDecoder(QStringLiteral("dec1")));
    QVERIFY(setDecoder(QStringLiteral("dec2")));
    QTRY_COMPARE(fetches.size(), 2);
    auto& world = f->session.world;
    // The newer request is answered first and fills the page with the one row of dec2.
    f->session.server.send(TestServer::makeReply(fetches[1], [&](Message& m) { world.writeObject(m, functions2); }));
    QVERIFY(filled(page, 1));
    // The reply for dec1 comes late, when the page has already moved on. Showing it would bring
    // three rows and the full toolbar.
    f->session.server.send(TestServer::makeReply(fetches[0], [&](Message& m) { world.writeObject(m, functions1); }));
    f->session.server.serve(world);
    // Gives the late reply time to be handled; the checks below would prove nothing if it were
    // still under way.
    QVERIFY(f->sync());
    QCOMPARE(model(page)->rowCount(), 1);
    QCOMPARE(toolBarEntries(*page.toolBar()), (QStringList{"create", "|"}));
  }

  void failedListFetchLeavesPageEmpty()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    DecoderFunctionsWidget page(decoder());
    QVERIFY(filled(page, 3));
    // The list of this decoder cannot be fetched. The page must end up empty and not go on showing
    // the three rows of dec1.
    QVERIFY(setDecoder(QStringLiteral("nolist")));
    QVERIFY(f->sync());
    QVERIFY(page.toolBar()->actions().isEmpty());
    QVERIFY(!model(page));
  }

  void destroyedWhileFetching()
  {
    QVERIFY(start(QStringLiteral("dec1")));
    // Holding the reply keeps the page's request open until the page is destroyed.
    f->session.server.holdReplies(Message::Command::GetObject);
    auto page = std::make_unique<DecoderFunctionsWidget>(decoder());
    QTRY_COMPARE(f->session.server.heldCount(Message::Command::GetObject), 1);
    // Taken as a starting value, because the connection may have other requests open. Destroying
    // the page must lower the count by one: its own request is dropped.
    const int pending = f->session.connection->pendingRequestCount();
    page.reset();
    QCOMPARE(f->session.connection->pendingRequestCount(), pending - 1);
    f->session.server.holdReplies(Message::Command::GetObject, false);
    // The reply now reaches a client whose page is gone. The sync that follows shows that the
    // connection still works after it.
    f->session.server.releaseHeld(Message::Command::GetObject);
    QVERIFY(f->sync());
  }
};

QTEST_MAIN(DecoderFunctionsTest)
#include "tst_decoderfunctions.moc"
