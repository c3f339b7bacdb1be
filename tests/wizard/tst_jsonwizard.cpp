/*
 * Tests the wizard that is built from a JSON description, first alone and then as the
 * add-interface wizard working against a demo server. The engine tests write a description to a
 * temporary file, step through the pages with choose() and next(), and look at titles, buttons and
 * variables. The server tests count the entries of the interface list before and after, because
 * creating, setting and deleting an interface run as jobs that can outlast the wizard. For the
 * same reason they wait for results, and cleanup() waits until no job is left. Some tests hold
 * back the server's method calls to fix the moment at which a reply arrives.
 */
#include <QAbstractButton>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "langfile.hpp"
#include "demowindow.hpp"
#include "windowtests.hpp"
#include "editors/alertwidget.hpp"
#include "protocol/error.hpp"
#include "democlient.hpp"
#include "demoitems.hpp"
#include "demoserver.hpp"
#include "demoworld.hpp"
#include "foundation/locale.hpp"
#include "lists/interfacelistwidget.hpp"
#include "lists/objectlistwidget.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/connectdialog.hpp"
#include "shell/mainwindow.hpp"
#include "shell/startup.hpp"
#include "wizard/addinterfacewizard.hpp"
#include "wizard/jobkeeper.hpp"
#include "wizard/jsonwizard.hpp"

namespace
{
// Upper limit in milliseconds for one wait; a wait ends as soon as its condition holds.
constexpr int timeout = 10000;

//! A description file in a folder of its own.
class Description
{
public:
  // The file is closed when the constructor ends, so its contents are on disk before a wizard
  // opens the path.
  explicit Description(const QByteArray& contents)
  {
    QFile file(path());
    if(file.open(QIODevice::WriteOnly))
      file.write(contents);
  }
  QString path() const { return m_dir.filePath(QStringLiteral("wizard.json")); }

private:
  // Removes the folder and the file together with this object, so the description should live as
  // long as the wizard that uses it.
  QTemporaryDir m_dir;
};

QListWidget* listOf(QWizardPage* page)
{
  return page ? page->findChild<QListWidget*>() : nullptr;
}

QList<QRadioButton*> radiosOf(QWizardPage* page)
{
  return page ? page->findChildren<QRadioButton*>() : QList<QRadioButton*>();
}

//! Chooses entry index on the current list or radio page.
bool choose(QWizard& wizard, int index)
{
  QWizardPage* page = wizard.currentPage();
  if(auto* list = listOf(page))
  {
    // A choice that cannot be made is reported as false, so that the caller's check fails at this
    // page and not at some later one.
    if(index >= list->count())
      return false;
    list->setCurrentRow(index);
    return true;
  }
  const auto radios = radiosOf(page);
  // Clicking a disabled button does nothing, so it counts as a failed choice.
  if(index >= radios.size() || !radios[index]->isEnabled())
    return false;
  // A click, as a user would make it, also sends the clicked signal, which setting the checked
  // state would not.
  radios[index]->click();
  return true;
}

// Tells a page without a form (-1) from a form that has no rows yet (0). Callers wait for more
// than 0 to see the editors arrive.
int formRows(QWizardPage* page)
{
  auto* form = page ? page->findChild<QFormLayout*>() : nullptr;
  return form ? form->rowCount() : -1;
}

QString outputPath(const QString& fileName)
{
  // The folder can be set through the environment, to keep the pictures after a run; it is created
  // when missing.
  const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(dir);
  return QDir(dir).filePath(fileName);
}

//! The value of a property of a served object, by path ("loconet.command_station").
QVariant servedValue(DemoServer& demo, const QString& id, const QString& path)
{
  // The part before the first dot names a sub-object, the rest its item. For an id "a" and the
  // path "loconet.command_station" the object is "a.loconet" and the item "command_station"; a
  // path without a dot is read from the object itself.
  const qsizetype dot = path.indexOf(QLatin1Char('.'));
  const QString objectId = dot < 0 ? id : id + QLatin1Char('.') + path.left(dot);
  const auto* object = demo.world().findById(objectId);
  const auto* item = object ? object->item(dot < 0 ? path : path.mid(dot + 1)) : nullptr;
  // A missing object or item gives an invalid value, whose text is empty, so a comparison with a
  // real setting fails without a crash.
  return item ? item->value : QVariant();
}

// Both choices set command_station, but only the second sets other. That shows which value wins
// and what a step back takes away.
const QByteArray variablesDescription = R"json({"wizard": {"title": "Variables", "pages": {
  "start": {"type": "list", "title": "Start %command_station%", "text": "Pick", "options": [
    {"name": "First", "next": "second", "actions": {"set_variables": {"command_station": "first"}}}]},
  "second": {"type": "list", "title": "Second", "text": "Was %command_station%", "options": [
    {"name": "Again", "next": "end", "actions": {"set_variables": {"command_station": "second", "other": "x"}}}]},
  "end": {"type": "text", "title": "End", "text": "%command_station% and %other%"}}}})json";
}

// The JSON wizard engine, and the add-interface wizard on the demo server.
class TestJsonWizard : public QObject
{
  Q_OBJECT

  QTemporaryDir m_langDir;

  // Not a slot, so the test runner does not call it; tests that need translated texts do.
  void installTexts()
  {
    const QString path = m_langDir.filePath(QStringLiteral("test.lang"));
    QVERIFY(LangFile::write(path, LangFile::bytes({{"color:black", "Black"}, {"test:greeting", "Hello"}})));
    // The locale is global. cleanup() takes it away again, so that the next test does not see
    // these texts.
    Locale::instance = std::make_unique<Locale>(path.toStdString());
  }

private Q_SLOTS:
  void initTestCase()
  {
    prepareWindowTests();
  }

  void init()
  {
    // Stored settings would carry over from one test to the next.
    QSettings().clear();
  }

  void cleanup()
  {
    Locale::instance.reset();
    // no job may outlive its test
    QTRY_COMPARE_WITH_TIMEOUT(JobKeeper::count(), 0, timeout);
  }

  void brokenDescriptionShowsTheErrorPage_data()
  {
    QTest::addColumn<QByteArray>("contents");
    // The rows fail at ever deeper levels: the syntax, the outermost value, the wizard object, its
    // pages, the start page and finally the type of that page.
    QTest::newRow("not JSON") << QByteArray("{ this is not json");
    QTest::newRow("not an object") << QByteArray("[1, 2]");
    QTest::newRow("no wizard") << QByteArray(R"json({"pages": {}})json");
    QTest::newRow("no pages") << QByteArray(R"json({"wizard": {"title": "T"}})json");
    QTest::newRow("no start") << QByteArray(R"json({"wizard": {"pages": {"other": {"type": "text", "title": "x"}}}})json");
    QTest::newRow("start of no type") << QByteArray(R"json({"wizard": {"pages": {"start": {"type": "video"}}}})json");
  }

  void brokenDescriptionShowsTheErrorPage()
  {
    QFETCH(QByteArray, contents);
    Description description(contents);
    JSONWizard wizard(description.path(), nullptr);
    wizard.show();
    QCOMPARE(wizard.currentId(), JSONWizard::errorPageId);
    QCOMPARE(wizard.currentPage()->title(), QStringLiteral("Error"));
    // No other page is registered next to the error page, so there is nothing to go on to.
    QCOMPARE(wizard.pageIds(), QList<int>{JSONWizard::errorPageId});
    QVERIFY(wizard.button(QWizard::FinishButton)->isVisible());
    QVERIFY(wizard.button(QWizard::CancelButton)->isVisible());
    QVERIFY(!wizard.button(QWizard::NextButton)->isVisible());
  }

  void missingFileShowsTheErrorPage()
  {
    JSONWizard wizard(QStringLiteral("/nonexistent/wizard.json"), nullptr);
    wizard.show();
    QCOMPARE(wizard.currentId(), JSONWizard::errorPageId);
    QVERIFY(!wizard.button(QWizard::NextButton)->isVisible());
  }

  void nextLeadsToTheErrorPageWhenItNamesNoPage()
  {
    // Three ways to lead nowhere: an option without next, one that names a page which is not
    // there, and one whose page has an unknown type. The bad page does not keep the wizard from
    // starting, as it is not the start page.
    Description description(R"json({"wizard": {"pages": {
      "start": {"type": "list", "title": "Pick", "options": [{"name": "Nowhere"}, {"name": "Unknown", "next": "missing"}, {"name": "Broken", "next": "bad"}]},
      "bad": {"type": "video"}}}})json");
    for(int option = 0; option < 3; ++option)
    {
      // Each option gets a fresh wizard, since the error page ends the run.
      JSONWizard wizard(description.path(), nullptr);
      wizard.show();
      // nothing chosen: Next is there, disabled, and no Finish
      QVERIFY(wizard.button(QWizard::NextButton)->isVisible());
      QVERIFY(!wizard.button(QWizard::NextButton)->isEnabled());
      QVERIFY(!wizard.button(QWizard::FinishButton)->isVisible());
      QVERIFY(choose(wizard, option));
      QVERIFY(wizard.button(QWizard::NextButton)->isEnabled());
      wizard.next();
      QCOMPARE(wizard.currentId(), JSONWizard::errorPageId);
      QVERIFY(!wizard.button(QWizard::NextButton)->isVisible());
      QVERIFY(wizard.button(QWizard::FinishButton)->isVisible());
    }
  }

  void textPageWithoutNextFinishes()
  {
    // Without a next entry the start page is also the last one, so it offers Finish in place of
    // Next. The $...$ keys are looked up in the window title and the page title alike.
    Description description(R"json({"wizard": {"title": "$test:greeting$ wizard", "pages": {"start": {"type": "text", "title": "$test:greeting$", "text": "Only"}}}})json");
    installTexts();
    JSONWizard wizard(description.path(), nullptr);
    wizard.show();
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Hello wizard"));
    QCOMPARE(wizard.currentPage()->title(), QStringLiteral("Hello"));
    QVERIFY(wizard.button(QWizard::FinishButton)->isVisible());
    QVERIFY(!wizard.button(QWizard::NextButton)->isVisible());
  }

  //! A property page whose object no choice made shows no editors, and reads
  //! nothing from the empty future.
  void propertyPageWithoutObject()
  {
    Description description(R"json({"wizard": {"pages": {"start": {"type": "property", "title": "Settings", "object": "nothing", "properties": ["name"]}}}})json");
    JSONWizard wizard(description.path(), nullptr);
    wizard.show();
    QCOMPARE(wizard.currentPage()->title(), QStringLiteral("Settings"));
    // The form is there but empty; -1 would mean that the page has no form at all.
    QCOMPARE(formRows(wizard.currentPage()), 0);
    QVERIFY(wizard.button(QWizard::FinishButton)->isVisible());
  }

  void variableSubstitution_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Two steps are at work: the variable gives "Z21 ($color:black$)", and the key inside that
    // value then becomes "Black".
    QTest::newRow("variable with a key") << "On %command_station%." << "On Z21 (Black).";
    QTest::newRow("unset variable") << "%nothing% stays" << "%nothing% stays";
    // The value of self is itself written as a reference. It is inserted as it stands, while the
    // reference after it in the text is still replaced.
    QTest::newRow("value not searched again") << "%self% then %command_station%" << "%command_station% then Z21 (Black)";
    // The two references touch, so the percent sign that ends the first must not be taken as the
    // start of the second.
    QTest::newRow("twice") << "%other%%other%" << "xx";
    QTest::newRow("upper case is no variable") << "%Other%" << "%Other%";
    QTest::newRow("key then variable") << "$test:greeting$ %other%" << "Hello x";
  }

  void variableSubstitution()
  {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    installTexts();
    // An empty object describes no pages, but setting and replacing variables works without them.
    Description description("{}");
    JSONWizard wizard(description.path(), nullptr);
    wizard.doActions(QJsonDocument::fromJson(R"json({"set_variables": {"command_station": "Z21 ($color:black$)", "self": "%command_station%", "other": "x"}})json").object());
    QCOMPARE(wizard.translateAndReplaceVariables(text), expected);
  }

  void toProperties()
  {
    Description description("{}");
    JSONWizard wizard(description.path(), nullptr);
    wizard.doActions(QJsonDocument::fromJson(R"json({"set_variables": {"command_station": "z21 ($color:white$)", "speed": 3}})json").object());
    // The input mixes plain values with a list, a null and an object; these last three are left
    // out of the result. A reference is replaced only when it makes up the whole string, so
    // "%speed%" turns into the number 3 while "a %command_station%" stays as written.
    const auto properties = wizard.toProperties(QJsonDocument::fromJson(R"json({
      "a_bool": true, "baudrate": 115200, "flowcontrol": "hardware", "list": [1], "name": "%command_station%", "nothing": null,
      "object": {"x": 1}, "speed": "%speed%", "unset": "%missing%", "with_text": "a %command_station%"})json").object());
    const std::vector<std::pair<QString, QVariant>> expected{
      {"a_bool", true},
      {"baudrate", 115200.0},
      // both spellings: the job skips the one the interface lacks
      {"flow_control", "hardware"},
      {"flowcontrol", "hardware"},
      // the variable's value as it is, not translated
      {"name", "z21 ($color:white$)"},
      {"speed", 3.0},
      {"unset", "%missing%"},
      {"with_text", "a %command_station%"},
    };
    // The comparison covers the order as well: the properties come out sorted by name.
    QCOMPARE(properties, expected);
  }

  void variablesFollowTheChoices()
  {
    Description description(variablesDescription);
    JSONWizard wizard(description.path(), nullptr);
    wizard.show();
    // a title keeps a variable reference as written
    QCOMPARE(wizard.currentPage()->title(), QStringLiteral("Start %command_station%"));
    QVERIFY(choose(wizard, 0));
    wizard.next();
    // The page was described as a list, yet its text is read through TextPage. The cast is
    // unchecked and relies on the description naming only pages of that kind.
    QCOMPARE(static_cast<TextPage*>(wizard.currentPage())->text(), QStringLiteral("Was first"));
    QVERIFY(choose(wizard, 0));
    wizard.next();
    // the second choice does not replace the first value
    QCOMPARE(static_cast<TextPage*>(wizard.currentPage())->text(), QStringLiteral("first and x"));
    QCOMPARE(wizard.history().size(), 3);

    // back: only what the second choice set goes
    wizard.back();
    QCOMPARE(wizard.variables(), (std::map<QString, QVariant>{{"command_station", "first"}}));
    wizard.back();
    QVERIFY(wizard.variables().empty());
    // Back on the start page, the history holds that page alone.
    QCOMPARE(wizard.history(), QList<int>{wizard.startId()});

    // and forward again
    QVERIFY(choose(wizard, 0));
    wizard.next();
    QCOMPARE(wizard.variables(), (std::map<QString, QVariant>{{"command_station", "first"}}));
    // Cancelling drops the variables and the history together, so nothing of the choice made
    // remains.
    wizard.reject();
    QVERIFY(wizard.variables().empty());
    QVERIFY(wizard.history().isEmpty());
  }

  void radioPageDisabledCheckedOption()
  {
    // The first option is both checked and disabled. Disabled has to win, or the page would count
    // as complete with a choice that the user cannot make.
    Description description(R"json({"wizard": {"pages": {"start": {"type": "radio", "title": "R", "bottom_text": "Below %x%", "options": [
      {"name": "Off", "checked": true, "disabled": true, "next": "end"}, {"name": "On", "next": "end"}]},
      "end": {"type": "text", "title": "End"}}}})json");
    JSONWizard wizard(description.path(), nullptr);
    wizard.show();
    const auto radios = radiosOf(wizard.currentPage());
    QCOMPARE(radios.size(), 2);
    QVERIFY(!radios[0]->isEnabled());
    QVERIFY(!radios[0]->isChecked());
    QVERIFY(!wizard.currentPage()->isComplete());
    QVERIFY(!wizard.button(QWizard::NextButton)->isEnabled());
    // The bottom text is the last label found on the page. Its variable reference is unset and
    // therefore stays as written.
    auto* bottom = wizard.currentPage()->findChildren<QLabel*>().last();
    QCOMPARE(bottom->text(), QStringLiteral("Below %x%"));
    QVERIFY(!bottom->isHidden());
    radios[1]->click();
    QVERIFY(wizard.button(QWizard::NextButton)->isEnabled());
    wizard.next();
    QCOMPARE(wizard.currentPage()->title(), QStringLiteral("End"));
    // back rebuilds the buttons
    wizard.back();
    // Two buttons and not four: the old ones are gone when the page is built again.
    QCOMPARE(radiosOf(wizard.currentPage()).size(), 2);
  }

  //! Every way through the add-interface wizard ends with one interface of
  //! the right class and the settings its choices give.
  void addInterfacePaths_data()
  {
    QTest::addColumn<QList<int>>("choices"); // after the welcome page, one per list or radio page
    QTest::addColumn<QString>("settingsPage");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QVariantMap>("settings");

    // Reads the literal as UTF-8, which the umlaut in one of the names needs.
    const auto name = [](const char* n) { return QVariant(QString::fromUtf8(n)); };
    // The first number is the entry on the command station page, the further ones follow on the
    // pages after it. Here entry 2 leads straight to the host name. An empty map means that only
    // the class is checked.
    QTest::newRow("ESU ECoS") << QList<int>{2} << "hostname" << "interface.ecos" << QVariantMap{};
    QTest::newRow("DCC-EX over USB") << QList<int>{0, 0} << "serial_port" << "interface.dccex" << QVariantMap{{"type", "serial"}};
    QTest::newRow("DCC-EX over the network") << QList<int>{0, 1} << "hostname_port" << "interface.dccex" << QVariantMap{{"type", "network_tcp"}};
    // The path 1, 0, 0 picks the station, then USB, then LocoNet. A key with a dot is looked up in
    // the sub-object of that name by servedValue().
    QTest::newRow("DR5000 USB LocoNet") << QList<int>{1, 0, 0} << "serial_port" << "interface.loconet"
                                       << QVariantMap{{"baudrate", 115200}, {"flow_control", "none"}, {"loconet.command_station", "digikeijs_dr5000"},
                                            {"name", name("Digikeijs DR5000")}, {"type", "serial"}};
    QTest::newRow("DR5000 USB XpressNet") << QList<int>{1, 0, 1} << "serial_port" << "interface.xpressnet"
                                         << QVariantMap{{"baudrate", 115200}, {"xpressnet.command_station", "digikeijs_dr5000"}, {"type", "serial"}};
    QTest::newRow("DR5000 LocoNet binary") << QList<int>{1, 1, 0} << "hostname_port" << "interface.loconet"
                                          << QVariantMap{{"type", "tcp_binary"}, {"loconet.command_station", "digikeijs_dr5000"}};
    QTest::newRow("DR5000 network Z21") << QList<int>{1, 1, 3} << "hostname" << "interface.z21" << QVariantMap{{"name", name("Digikeijs DR5000")}};
    QTest::newRow("DR5000 through RoSoft LocoNet") << QList<int>{1, 2, 0} << "serial_port_interface" << "interface.loconet"
                                                  << QVariantMap{{"baudrate", 19200}, {"flow_control", "hardware"}, {"loconet.command_station", "digikeijs_dr5000"}};
    QTest::newRow("DR5000 through Lenz LI100") << QList<int>{1, 3, 0} << "serial_port_interface" << "interface.xpressnet"
                                              << QVariantMap{{"baudrate", 9600}, {"xpressnet.command_station", "digikeijs_dr5000"}};
    QTest::newRow("CS3 over the network") << QList<int>{5, 0} << "hostname" << "interface.marklin_can" << QVariantMap{{"name", name("Märklin CS3")}};
    QTest::newRow("IB-COM over USB") << QList<int>{7, 0} << "serial_port" << "interface.loconet"
                                    << QVariantMap{{"baudrate", 115200}, {"flow_control", "hardware"}, {"loconet.command_station", "uhlenbrock_ibcom"}};
    QTest::newRow("Intellibox through 63120") << QList<int>{8, 1, 1} << "serial_port_interface" << "interface.loconet"
                                             << QVariantMap{{"loconet.command_station", "uhlenbrock_intellibox"}, {"name", name("Uhlenbrock Intellibox")}};
    QTest::newRow("z21 white over the network") << QList<int>{13, 0} << "hostname" << "interface.z21" << QVariantMap{};
    // the name is the variable's value as stored, its colour key untranslated
    QTest::newRow("z21 white through RoSoft XpressNet") << QList<int>{13, 1, 1} << "serial_port_interface" << "interface.xpressnet"
                                                       << QVariantMap{{"name", "z21 ($color:white$)"}, {"xpressnet.command_station", "z21"}};
    QTest::newRow("Z21 black through LocoNet") << QList<int>{14, 1, 0} << "serial_port_interface" << "interface.loconet"
                                              << QVariantMap{{"loconet.command_station", "z21"}, {"name", "Z21 ($color:black$)"}};
  }

  void addInterfacePaths()
  {
    QFETCH(QList<int>, choices);
    QFETCH(QString, settingsPage);
    QFETCH(QString, classId);
    QFETCH(QVariantMap, settings);
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    DemoClient session(demo.url());
    QVERIFY(session.waitConnected());
    // The demo world already has a list of interfaces, so the test compares with this state and
    // not with an empty list.
    const QStringList before = demo.demoWorld().listEntries(QStringLiteral("world.interfaces"));

    {
      // The wizard lives only in this block. The checks below run after it is destroyed, so the
      // settings must reach the server without it.
      AddInterfaceWizard wizard(session.connection->world());
      wizard.show();
      wizard.next();
      for(int choice : choices)
      {
        // On failure the title tells at which page the path broke off.
        QVERIFY2(choose(wizard, choice), qPrintable(wizard.currentPage()->title()));
        wizard.next();
      }
      // the settings page gets its editors once the interface exists
      const QString titlePage = settingsPage == QLatin1String("serial_port_interface") ? QStringLiteral("serial_port") : settingsPage;
      // No language file is loaded here, so the title shows its bare key. The
      // serial_port_interface page shares its title with the serial_port page.
      QCOMPARE(wizard.currentPage()->title(), QStringLiteral("$wizard.add_interface.%1:title$").arg(titlePage));
      // The interface is created through the server, so the editors come some time after the page
      // is shown.
      QTRY_VERIFY_WITH_TIMEOUT(formRows(wizard.currentPage()) > 0, timeout);
      wizard.next();
      QTRY_COMPARE_WITH_TIMEOUT(formRows(wizard.currentPage()), 1, timeout); // the name
      wizard.next();
      QVERIFY(wizard.button(QWizard::FinishButton)->isVisible());
      wizard.accept();
    }

    const QStringList after = demo.demoWorld().listEntries(QStringLiteral("world.interfaces"));
    QCOMPARE(after.size(), before.size() + 1);
    // A new interface is added at the end of the list.
    const QString id = after.last();
    QCOMPARE(demo.world().findById(id)->classId, classId);
    // The settings arrive one after another, so each is waited for. Both sides are compared as
    // text, so that 115200 matches whatever number type the server keeps it in.
    for(auto it = settings.cbegin(); it != settings.cend(); ++it)
      QTRY_COMPARE_WITH_TIMEOUT(servedValue(demo, id, it.key()).toString(), it.value().toString(), timeout);
    QVERIFY(session.end());
  }

  void backAndCancelDeleteTheInterface_data()
  {
    // The two columns give all four combinations of the way out and the time of the reply.
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("late"); // the create reply comes after the step
    QTest::newRow("back") << false << false;
    QTest::newRow("back, late reply") << false << true;
    QTest::newRow("cancel") << true << false;
    QTest::newRow("cancel, late reply") << true << true;
  }

  void backAndCancelDeleteTheInterface()
  {
    QFETCH(bool, cancel);
    QFETCH(bool, late);
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    DemoClient session(demo.url());
    QVERIFY(session.waitConnected());
    const QStringList before = demo.demoWorld().listEntries(QStringLiteral("world.interfaces"));

    // Made on the heap because the cancel rows delete it halfway through the test.
    auto* wizard = new AddInterfaceWizard(session.connection->world());
    wizard->show();
    wizard->next();
    // The hold has to be in place before the choice, since leaving that page sends the create
    // call.
    if(late)
      demo.requests().hold(Message::Command::CallMethod);
    QVERIFY(choose(*wizard, 2)); // ESU ECoS: creates at once
    wizard->next();
    // In the late rows the call has reached the server but is not answered; otherwise the
    // interface must exist before the test goes on. Both waits make sure that the step back or the
    // cancel meets the intended state.
    if(late)
      QTRY_COMPARE_WITH_TIMEOUT(demo.requests().heldCount(Message::Command::CallMethod), 1, timeout);
    else
      QTRY_COMPARE_WITH_TIMEOUT(demo.demoWorld().listEntries(QStringLiteral("world.interfaces")).size(), before.size() + 1, timeout);

    if(cancel)
    {
      wizard->reject();
      delete wizard; // the job outlives the wizard
      wizard = nullptr;
    }
    else
    {
      wizard->back();
      // Going back cancels the future for the object, so the wizard no longer counts on the
      // interface that is still on its way.
      QVERIFY(wizard->getObject(QStringLiteral("interface")).isCanceled());
    }
    if(late)
    {
      // The hold is lifted before the waiting call is released, so that the calls which follow,
      // such as the one that deletes the interface, are not held in turn.
      demo.requests().hold(Message::Command::CallMethod, false);
      demo.requests().releaseHeld(Message::Command::CallMethod);
    }
    // the interface that came is deleted again
    QTRY_COMPARE_WITH_TIMEOUT(demo.demoWorld().listEntries(QStringLiteral("world.interfaces")), before, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(JobKeeper::count(), 0, timeout);

    // Only the back rows still have a wizard. They show that it can be used again after the first
    // interface was taken away.
    if(wizard)
    {
      // another choice makes a new one
      QVERIFY(choose(*wizard, 3));
      wizard->next();
      QTRY_COMPARE_WITH_TIMEOUT(demo.demoWorld().listEntries(QStringLiteral("world.interfaces")).size(), before.size() + 1, timeout);
      QTRY_VERIFY_WITH_TIMEOUT(formRows(wizard->currentPage()) > 0, timeout);
      // Here the cancel comes after the editors are shown, so the interface is complete, and it is
      // deleted all the same.
      wizard->reject();
      QTRY_COMPARE_WITH_TIMEOUT(demo.demoWorld().listEntries(QStringLiteral("world.interfaces")), before, timeout);
      delete wizard;
    }
    QVERIFY(session.end());
  }

  //! The server refuses "create": the settings page says why in place of its
  //! editors, Next stays off, Back and Cancel work and nothing is left behind.
  void refusedCreateIsShown()
  {
    // Loads the real English texts, because the message on the page is compared word for word.
    Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, false);
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    DemoClient session(demo.url());
    QVERIFY(session.waitConnected());
    const QStringList before = demo.demoWorld().listEntries(QStringLiteral("world.interfaces"));
    const uint32_t list = demo.demoWorld().handleOf(QStringLiteral("world.interfaces"));
    // The original handler is kept, to be put back for the second half of the test.
    const RequestServer::Handler create = demo.requests().method(list, QStringLiteral("create"));
    QVERIFY(create);
    const QStringList reason{QStringLiteral("interface.ecos")};
    // Answers with an error and never reaches the real handler, so the list of interfaces stays
    // unchanged.
    demo.requests().setMethod(list, QStringLiteral("create"),
      [&reason](const RequestServer::Call&) { return RequestServer::Result::error(DemoItems::ErrorCode::notPossible, reason); });

    AddInterfaceWizard wizard(session.connection->world());
    wizard.show();
    wizard.next();
    const QString choicePage = wizard.currentPage()->title();
    QVERIFY(choose(wizard, 2)); // ESU ECoS: creates at once
    wizard.next();
    // The checked cast gives null when the choice led to another kind of page, and the next line
    // then stops the test.
    auto* page = dynamic_cast<PropertyPageJSON*>(wizard.currentPage());
    QVERIFY(page);
    // There is no failure label until the refusal has come back from the server.
    QTRY_VERIFY_WITH_TIMEOUT(page->failure(), timeout);
    QCOMPARE(page->failure()->text(),
      QStringLiteral("The server did not create the interface: ") + Error(DemoItems::ErrorCode::notPossible, {reason.first()}).toString());
    QTRY_VERIFY(page->failure()->isVisible());
    QCOMPARE(formRows(page), 0);
    QVERIFY(!wizard.button(QWizard::NextButton)->isEnabled());
    QVERIFY(!wizard.button(QWizard::FinishButton)->isVisible());
    QVERIFY(wizard.button(QWizard::BackButton)->isEnabled());
    QVERIFY(wizard.button(QWizard::CancelButton)->isEnabled());
    // One call only: the wizard does not repeat a refused request by itself.
    QCOMPARE(demo.requests().calls(QStringLiteral("create")).size(), 1);
    QCOMPARE(demo.demoWorld().listEntries(QStringLiteral("world.interfaces")), before);

    // Back to the choice, which the server now takes
    wizard.back();
    QCOMPARE(wizard.currentPage()->title(), choicePage);
    demo.requests().setMethod(list, QStringLiteral("create"), create);
    QVERIFY(choose(wizard, 2));
    wizard.next();
    // The page object is the same as before the step back, so what it showed for the failure has
    // to be cleared and not just left behind with an old page.
    QCOMPARE(wizard.currentPage(), page);
    QTRY_VERIFY_WITH_TIMEOUT(formRows(page) > 0, timeout);
    QVERIFY(!page->failure());
    QVERIFY(wizard.button(QWizard::NextButton)->isEnabled());
    // The count goes up by one, so the refused attempt did not add an interface later on.
    QCOMPARE(demo.demoWorld().listEntries(QStringLiteral("world.interfaces")).size(), before.size() + 1);

    // Cancel takes the interface away again
    wizard.reject();
    QTRY_COMPARE_WITH_TIMEOUT(demo.demoWorld().listEntries(QStringLiteral("world.interfaces")), before, timeout);
    QVERIFY(session.end());
  }

  //! Finished while the interface is still being made: the job goes on and
  //! the interface keeps every setting.
  void finishWhileCreating()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    DemoClient session(demo.url());
    QVERIFY(session.waitConnected());
    const QStringList before = demo.demoWorld().listEntries(QStringLiteral("world.interfaces"));
    {
      AddInterfaceWizard wizard(session.connection->world());
      wizard.show();
      wizard.next();
      // The path has three choices, and the interface is created when the last of them is
      // confirmed.
      for(int choice : {1, 0, 0}) // DR5000, USB, LocoNet
      {
        QVERIFY(choose(wizard, choice));
        // The second and third choice are both 0, so the title tells them apart. The hold starts
        // on the protocol page, just before the step that sends the create call.
        if(choice == 0 && wizard.currentPage()->title().startsWith(QLatin1String("$wizard.add_interface.protocol")))
          demo.requests().hold(Message::Command::CallMethod);
        wizard.next();
      }
      QTRY_COMPARE_WITH_TIMEOUT(demo.requests().heldCount(Message::Command::CallMethod), 1, timeout);
      // These two steps pass the settings page and the name page while the reply is still held, so
      // no editor has been filled in by the user.
      wizard.next();
      wizard.next();
      wizard.accept();
    }
    // The wizard is gone but its job is still kept, which is what lets the interface be finished.
    QCOMPARE(JobKeeper::count(), 1);
    demo.requests().hold(Message::Command::CallMethod, false);
    demo.requests().releaseHeld(Message::Command::CallMethod);
    QTRY_COMPARE_WITH_TIMEOUT(JobKeeper::count(), 0, timeout);
    const QStringList after = demo.demoWorld().listEntries(QStringLiteral("world.interfaces"));
    QCOMPARE(after.size(), before.size() + 1);
    // The settings chosen on the way must be there although the wizard ended before the interface
    // existed. The first one is waited for, the other two are then read directly.
    QTRY_COMPARE_WITH_TIMEOUT(servedValue(demo, after.last(), QStringLiteral("loconet.command_station")).toString(), QStringLiteral("digikeijs_dr5000"), timeout);
    QCOMPARE(servedValue(demo, after.last(), QStringLiteral("name")).toString(), QStringLiteral("Digikeijs DR5000"));
    QCOMPARE(servedValue(demo, after.last(), QStringLiteral("baudrate")).toLongLong(), 115200);
    QVERIFY(session.end());
  }

  //! The main window keeps one wizard at a time, opened from the Help menu
  //! and from the interface list's create menu; a world switch takes it away.
  void mainWindowOpensOne()
  {
    // The main window test finds pages and menu entries by their English texts, so these are
    // loaded before the window is made.
    Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, false);
    DemoWindow d;
    MainWindow& window = d.window;
    window.show();
    QVERIFY(d.start());

    auto* action = window.findChild<QAction*>(QStringLiteral("add_interface_wizard"));
    QVERIFY(action->isEnabled());
    action->trigger();
    // The guarded pointer turns null when the wizard is deleted, so the test can wait for that
    // without touching a dead object.
    QPointer<AddInterfaceWizard> first = window.addInterfaceWizard();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->windowModality(), Qt::WindowModal);
    // A second trigger while the wizard is open must give the same one and not stack another on
    // top.
    action->trigger();
    QCOMPARE(window.addInterfaceWizard(), first.data());
    QCOMPARE(window.findChildren<AddInterfaceWizard*>().size(), 1);

    // a picture of the command-station page
    first->next();
    QCOMPARE(first->currentPage()->title(), QStringLiteral("Command station"));
    QVERIFY(first->grab().save(outputPath(QStringLiteral("wizard-add-interface-command-station.png"))));

    first->reject();
    // The window lets go of the wizard at once, while the object itself is deleted a little later;
    // hence a direct check here and a wait on the next line.
    QVERIFY(!window.addInterfaceWizard());
    QTRY_VERIFY(!first);

    // the interface list's create menu
    ObjectPtr interfaces;
    // The object arrives through a callback that writes to the local variable, so the test waits
    // for it before building a list on it.
    window.connection()->getObject(QStringLiteral("world.interfaces"), [&](const ObjectPtr& object, std::optional<const Error>) { interfaces = object; });
    QTRY_VERIFY_WITH_TIMEOUT(interfaces, timeout);
    // The list stands alone and is not placed in the main window, yet its menu entry opens the
    // wizard that the window keeps.
    ObjectListWidget list(interfaces);
    QAction* entry = nullptr;
    // The entry sits in the menu of one of the tool buttons, and not every button has a menu, so
    // it is looked up by its text.
    for(auto* button : list.findChildren<QToolButton*>())
      if(button->menu())
        for(QAction* a : button->menu()->actions())
          if(a->text() == QStringLiteral("Set up using wizard..."))
            entry = a;
    QVERIFY(entry);
    entry->trigger();
    QPointer<AddInterfaceWizard> second = window.addInterfaceWizard();
    QVERIFY(second);
    second->reject();
    QTRY_VERIFY(!second);

    // and the interface cards' create menu
    InterfaceListWidget cards(interfaces);
    QVERIFY(cards.createMenu());
    const QList<QAction*> entries = cards.createMenu()->actions();
    QVERIFY(entries.size() >= 2);
    // The wizard entry comes last, set apart from the entries above it by a separator.
    QVERIFY(entries[entries.size() - 2]->isSeparator());
    QCOMPARE(entries.last()->text(), QStringLiteral("Set up using wizard..."));
    entries.last()->trigger();
    second = window.addInterfaceWizard();
    QVERIFY(second);

    // the world switch deletes it at once
    window.connection()->rootObject()->callMethod(QStringLiteral("close_world"));
    QTRY_VERIFY_WITH_TIMEOUT(!window.world(), timeout);
    // Checked without a wait: once the window has no world, the wizard must already be gone, since
    // it works on objects of that world.
    QVERIFY(!second);
    QVERIFY(!window.addInterfaceWizard());
    action->trigger(); // no world: nothing
    QVERIFY(!window.addInterfaceWizard());
  }
};

// The tests show widgets, so they need a full application object and not just an event loop.
QTEST_MAIN(TestJsonWizard)
#include "tst_jsonwizard.moc"
