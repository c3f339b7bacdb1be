/*
 * Checks how LNCVProgrammer turns module XML files into its module list, language-dependent texts
 * and value editors, all without a connection. A test first puts files in an LNCVFolder, or points
 * MORVIKELUND_LNCVXML_PATH at a folder, and then constructs the window; the module list is read
 * from its combo box. Choosing an entry and calling loadLNCVs() builds the table, whose cells are
 * compared as plain strings. The environment variable, the UI language and the working directory
 * belong to the whole process, so what one test sets there can reach the next unless it is set
 * again or put back.
 */
#include <QTest>

#include "lncvfixture.hpp"

namespace
{
using Files = QList<QPair<QString, QByteArray>>;

// The inner XML is pasted in unescaped and the id is printed as a plain number, so this suits
// well-formed roots. Rows that need a missing, empty or malformed id spell out the root element
// themselves.
QByteArray named(int id, const QByteArray& inside)
{
  return "<lncvmodule id=\"" + QByteArray::number(id) + "\">" + inside + "</lncvmodule>";
}

//! The texts of the module box between the blank and the other-module entry.
QStringList moduleTexts(const LNCVProgrammer& programmer)
{
  auto* box = child<QComboBox>(programmer, "module");
  QStringList texts;
  // The loop covers the whole box, so the result includes the blank first entry and the closing
  // other-module entry, and callers put both into the list they expect.
  for(int i = 0; i < box->count(); ++i)
    texts.append(box->itemText(i));
  return texts;
}

//! Chooses the first module and builds its table.
QTableWidget* loadFirstModule(LNCVProgrammer& programmer)
{
  // Index 0 is the blank entry, so the first module file is index 1. The choice has to come before
  // loadLNCVs(), which works from the entry chosen at that moment.
  child<QComboBox>(programmer, "module")->setCurrentIndex(1);
  programmer.loadLNCVs();
  return child<QTableWidget>(programmer, "lncvs");
}
}

// QtTest keeps data columns as QVariant, which needs the metatype. The macro specialises a Qt
// template and therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Files)

// The module database: which files make the module list, which language a
// text takes, and the editor each value description gives.
class LNCVDatabaseTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // QtTest runs this after every data row, failed ones included, so a language set by one
  // moduleList() row does not leak into the next.
  void cleanup()
  {
    LNCVProgrammer::setUILanguage({});
  }

  void moduleList_data()
  {
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");

    // The files are written as b, a, C. Sorted by character code, "C.xml" (67) comes before
    // "a.xml" (97), which gives C, A, B; sorting by id or by the shown name would give A, B, C.
    QTest::newRow("name order, letter case counts")
      << Files{{"b.xml", named(2, "<name>B</name>")}, {"a.xml", named(1, "<name>A</name>")}, {"C.xml", named(3, "<name>C</name>")}}
      << QString() << QStringList{"C", "A", "B"};
    // Only the last suffix decides: "x.xml.bak" contains .xml but is left out, while "UPPER.XML"
    // is taken.
    QTest::newRow("only xml files, any letter case")
      << Files{{"notes.txt", named(1, "<name>Notes</name>")}, {"UPPER.XML", named(2, "<name>Upper</name>")}, {"x.xml.bak", named(3, "<name>Backup</name>")}}
      << QString() << QStringList{"Upper"};
    QTest::newRow("vendor and name") << Files{{"a.xml", named(1, "<vendor>Acme</vendor><name>Detector</name>")}} << QString()
                                     << QStringList{"Acme Detector"};
    // Both ends of 0..65535 are valid ids. A number outside, trailing letters, a missing id and an
    // empty one drop the file instead of being clamped or read as 0, which would show up here as
    // extra entries.
    QTest::newRow("id bounds")
      << Files{{"a.xml", named(0, "<name>Zero</name>")}, {"b.xml", named(65535, "<name>Max</name>")},
           {"c.xml", "<lncvmodule id=\"65536\"><name>Over</name></lncvmodule>"}, {"d.xml", "<lncvmodule id=\"-1\"><name>Negative</name></lncvmodule>"},
           {"e.xml", "<lncvmodule id=\"12a\"><name>Letters</name></lncvmodule>"}, {"f.xml", "<lncvmodule><name>None</name></lncvmodule>"},
           {"g.xml", "<lncvmodule id=\"\"><name>Empty</name></lncvmodule>"}}
      << QString() << QStringList{"Zero", "Max"};
    // A file counts as a whole or not at all: b.xml breaks off inside its name, so "Cut" must not
    // appear, and a vendor without a name is not enough. The bad files come first, which shows
    // that they do not stop the reading of e.xml.
    QTest::newRow("not a module")
      << Files{{"a.xml", "<module id=\"1\"><name>Other root</name></module>"}, {"b.xml", "<lncvmodule id=\"1\"><name>Cut"},
           {"c.xml", named(1, "<vendor>No name</vendor>")}, {"d.xml", ""}, {"e.xml", named(5, "<name>Good</name>")}}
      << QString() << QStringList{"Good"};
    // Vendor and name are matched to the language separately. The vendor without a language stands
    // first in the file and still loses to the German one.
    QTest::newRow("UI language first")
      << Files{{"a.xml", named(1, "<name language=\"en-us\">Detector</name><name language=\"de-de\">Melder</name>"
                                  "<vendor>Acme</vendor><vendor language=\"de-de\">Acme GmbH</vendor>")}}
      << "de-de" << QStringList{"Acme GmbH Melder"};
    // The order tried is UI language, en-us, then no language attribute. In a.xml the plain name
    // comes first, so position in the file does not decide.
    QTest::newRow("then en-us, then none")
      << Files{{"a.xml", named(1, "<name>Plain</name><name language=\"en-us\">English</name>")}, {"b.xml", named(2, "<name>Plain</name>")}}
      << "de-de" << QStringList{"English", "Plain"};
    // "DE-DE" does not equal "de-de", so Melder counts as a foreign text and the name without a
    // language is used.
    QTest::newRow("language letter case counts") << Files{{"a.xml", named(1, "<name language=\"DE-DE\">Melder</name><name>Plain</name>")}}
                                                 << "de-de" << QStringList{"Plain"};
    // A name in an unrelated language is not used as a last resort; the module is then without a
    // name and is not listed.
    QTest::newRow("no acceptable name") << Files{{"a.xml", named(1, "<name language=\"fr-fr\">Détecteur</name>")}} << "de-de" << QStringList{};
    // A vendor is optional, so only its text goes, and no blank is left in front of the name.
    QTest::newRow("vendor in another language left out")
      << Files{{"a.xml", named(1, "<vendor language=\"fr-fr\">Acme SA</vendor><name>Detector</name>")}} << QString() << QStringList{"Detector"};
  }

  void moduleList()
  {
    QFETCH(Files, files);
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    LNCVFolder folder;
    // A directory can carry the .xml suffix too. It is present for every data row, so listing it
    // would add an entry and fail the comparison.
    QVERIFY(QDir(folder.dir.path()).mkdir(QStringLiteral("folder.xml")));
    for(const auto& [name, content] : files)
      folder.write(name, content);
    // An empty language column means the default is kept. The language is set before the window is
    // built, because the list is compared without any further loading.
    if(!language.isEmpty())
      LNCVProgrammer::setUILanguage(language);

    LNCVProgrammer programmer(nullptr);
    // The data rows name only the modules. The last text is the translation key itself, as nothing
    // in this test loads a translation.
    expected.prepend(QString());
    expected.append(QStringLiteral("lncv_programmer:other_module"));
    QCOMPARE(moduleTexts(programmer), expected);
    auto* box = child<QComboBox>(programmer, "module");
    // itemData() reads Qt::UserRole by default, the role that holds the file path of a module, so
    // neither end entry may have one.
    QVERIFY(!box->itemData(0).isValid());
    QVERIFY(!box->itemData(box->count() - 1).isValid());
  }

  void moduleEntryData()
  {
    LNCVFolder folder;
    const QString path = folder.write(QStringLiteral("m.xml"), named(4711, "<name>M</name>"));
    LNCVProgrammer programmer(nullptr);
    auto* box = child<QComboBox>(programmer, "module");
    QCOMPARE(box->count(), 3);
    // A module entry carries two values: the absolute file path under Qt::UserRole and the module
    // id under the next role. The expected path goes through QFileInfo, so the test does not
    // depend on the form write() returns.
    QCOMPARE(box->itemData(1, Qt::UserRole).toString(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(box->itemData(1, Qt::UserRole + 1).toInt(), 4711);
  }

  void noDatabase_data()
  {
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("missing folder") << QByteArray("/nonexistent/lncv");
    // an empty setting names no folder, not the working one
    QTest::newRow("empty") << QByteArray("");
  }

  void noDatabase()
  {
    QFETCH(QByteArray, path);
    LNCVFolder folder;
    // This file lies in the folder made current below. If an empty setting were taken as the
    // working directory, "Here" would be listed.
    folder.write(QStringLiteral("a.xml"), named(1, "<name>Here</name>"));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(folder.dir.path());
    qputenv("MORVIKELUND_LNCVXML_PATH", path);
    LNCVProgrammer programmer(nullptr);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the process in the temporary folder.
    QDir::setCurrent(cwd);
    QCOMPARE(moduleTexts(programmer), (QStringList{QString(), "lncv_programmer:other_module"}));
  }

  // The expected texts are in describeValue()'s form: the kind of editor, its range, step and
  // decimals for decimals, the value and the unit. For options, "current" is the index in the box
  // and not the option's value.
  void editors_data()
  {
    QTest::addColumn<QByteArray>("lncv");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no value") << QByteArray("<lncv lncv=\"1\"/>") << "integer 0..65535 value 0";
    QTest::newRow("read-only") << QByteArray("<lncv lncv=\"1\"><value readonly=\"true\"/></lncv>") << "none";
    // The attribute is compared letter for letter with "true"; other spellings leave the value
    // editable.
    QTest::newRow("readonly True is editable") << QByteArray("<lncv lncv=\"1\"><value readonly=\"True\" default=\"4\"/></lncv>")
                                               << "integer 0..65535 value 4";
    QTest::newRow("only the first value counts") << QByteArray("<lncv lncv=\"1\"><value max=\"9\"/><value readonly=\"true\"/></lncv>")
                                                 << "integer 0..9 value 0";
    QTest::newRow("integer range and unit") << QByteArray("<lncv lncv=\"1\"><value min=\"1\" max=\"4095\" default=\"3\" unit=\"ms\"/></lncv>")
                                            << "integer 1..4095 value 3 ms";
    // Each attribute falls back by itself: -5 gives 0, 70000 gives 65535 and "x" gives 0.
    QTest::newRow("bad bounds fall back") << QByteArray("<lncv lncv=\"1\"><value min=\"-5\" max=\"70000\" default=\"x\"/></lncv>")
                                          << "integer 0..65535 value 0";
    // Two valid bounds in the wrong order are both dropped, not swapped.
    QTest::newRow("min above max") << QByteArray("<lncv lncv=\"1\"><value min=\"10\" max=\"5\"/></lncv>") << "integer 0..65535 value 0";
    // With a whole gain and no offset the editor shows raw numbers: the limit stays 100 and the
    // default 7, not 200 and 14.
    QTest::newRow("whole gain shows raw") << QByteArray("<lncv lncv=\"1\"><value gain=\"2\" offset=\"0\" max=\"100\" default=\"7\"/></lncv>")
                                          << "integer 0..100 value 7";
    QTest::newRow("whole gain without offset") << QByteArray("<lncv lncv=\"1\"><value gain=\"2\" default=\"7\"/></lncv>")
                                               << "integer 0..65535 value 7";
    // Limits and default are raw values and are scaled for display: 2, 20 and 10 times 0.5 give 1,
    // 10 and 5. The step is the gain, so one step is one raw unit.
    QTest::newRow("half gain") << QByteArray("<lncv lncv=\"1\"><value gain=\"0.5\" min=\"2\" max=\"20\" default=\"10\" unit=\"s\"/></lncv>")
                               << "decimal 1..10 step 0.5 decimals 1 value 5 s gain 0.5 offset 0";
    QTest::newRow("hundredths") << QByteArray("<lncv lncv=\"1\"><value gain=\"0.01\" max=\"500\" default=\"25\"/></lncv>")
                                << "decimal 0..5 step 0.01 decimals 2 value 0.25 gain 0.01 offset 0";
    // The default is 3 * 1.5 = 4.5, shown as 5 because this editor has no decimals. Going back, 5
    // / 1.5 is 3.33, whose nearest raw value is still 3.
    QTest::newRow("gain above one") << QByteArray("<lncv lncv=\"1\"><value gain=\"1.5\" max=\"10\" default=\"3\"/></lncv>")
                                    << "decimal 0..15 step 1.5 decimals 0 value 5 gain 1.5 offset 0";
    // the offset's fraction needs its decimal, so 3.5 reads back as raw 3
    QTest::newRow("half offset") << QByteArray("<lncv lncv=\"1\"><value offset=\"0.5\" max=\"10\" default=\"3\"/></lncv>")
                                 << "decimal 0.5..10.5 step 1 decimals 1 value 3.5 gain 1 offset 0.5";
    // 255 * 0.25 + 5.5 = 69.25, which one decimal turns into 69.3; the default is 40 * 0.25 + 5.5
    // = 15.5.
    QTest::newRow("gain and offset") << QByteArray("<lncv lncv=\"1\"><value gain=\"0.25\" offset=\"5.5\" max=\"255\" default=\"40\" unit=\"V\"/></lncv>")
                                     << "decimal 5.5..69.3 step 0.25 decimals 1 value 15.5 V gain 0.25 offset 5.5";
    // The bounds fall back to raw 0..65535 before scaling, hence 0 * 0.5 + 1 = 1 and 65535 * 0.5 +
    // 1 = 32768.5.
    QTest::newRow("decimal with min above max") << QByteArray("<lncv lncv=\"1\"><value gain=\"0.5\" offset=\"1\" min=\"9\" max=\"3\"/></lncv>")
                                                << "decimal 1..32768.5 step 0.5 decimals 1 value 1 gain 0.5 offset 1";
    // Raw 0 shows as 20 and raw 80 as 20 - 40 = -20, so the two limits change places for the
    // editor. The step is the gain without its sign.
    QTest::newRow("negative gain, ordered range") << QByteArray("<lncv lncv=\"1\"><value gain=\"-0.5\" offset=\"20\" max=\"80\" default=\"8\"/></lncv>")
                                                  << "decimal -20..20 step 0.5 decimals 1 value 16 gain -0.5 offset 20";
    // A gain of zero could not be turned back into a raw value, so gain and offset are both
    // ignored.
    QTest::newRow("zero gain gives integers") << QByteArray("<lncv lncv=\"1\"><value gain=\"0\" offset=\"0.5\" max=\"9\" default=\"2\"/></lncv>")
                                              << "integer 0..9 value 2";
    QTest::newRow("unreadable gain") << QByteArray("<lncv lncv=\"1\"><value gain=\"0,5\" default=\"2\"/></lncv>") << "integer 0..65535 value 2";
    // Option 2 has no name and option 3 only a French one, so both show their number. The values
    // "x", none and 70000 are dropped. Default 2 is the second entry left, index 1.
    QTest::newRow("options") << QByteArray("<lncv lncv=\"1\"><value default=\"2\"><option value=\"1\"><name>One</name></option>"
                                           "<option value=\"2\"/><option value=\"x\"><name>Bad</name></option><option><name>None</name></option>"
                                           "<option value=\"70000\"/><option value=\"3\"><name language=\"fr-fr\">Trois</name></option></value></lncv>")
                             << "options One=1,2=2,3=3 current 1";
    QTest::newRow("later equal option wins") << QByteArray("<lncv lncv=\"1\"><value default=\"1\"><option value=\"1\"><name>A</name></option>"
                                                           "<option value=\"1\"><name>B</name></option></value></lncv>")
                                             << "options A=1,B=1 current 1";
    // Without a default the first option is current, even though its value is 5 and not 0.
    QTest::newRow("no default keeps the first") << QByteArray("<lncv lncv=\"1\"><value><option value=\"5\"/><option value=\"6\"/></value></lncv>")
                                                << "options 5=5,6=6 current 0";
  }

  void editors()
  {
    QFETCH(QByteArray, lncv);
    LNCVFolder folder;
    folder.write(QStringLiteral("m.xml"), moduleFile(lncv));
    LNCVProgrammer programmer(nullptr);
    QTableWidget* table = loadFirstModule(programmer);
    QCOMPARE(table->rowCount(), 1);
    QTEST(describeValue(*table, 0), "expected");
    // A read-only value has no cell widget and skips the check. An editor starts disabled, since
    // no module has answered yet.
    if(QWidget* editor = table->cellWidget(0, 1))
      QVERIFY(!editor->isEnabled());
  }

  void rows()
  {
    LNCVFolder folder;
    folder.write(QStringLiteral("m.xml"),
      moduleFile("<lncv lncv=\"0\"><name>First</name></lncv>"
                 "<lncv lncv=\"65535\"><name language=\"fr-fr\">Dernier</name></lncv>"
                 "<lncv lncv=\"65536\"/><lncv lncv=\"-1\"/><lncv lncv=\"12a\"/><lncv/>"
                 "<other lncv=\"9\"/>"
                 "<lncv lncv=\"3\"><name>Three</name></lncv><lncv lncv=\"3\"><name>Three again</name></lncv>"
                 "<lncv lncv=\"007\"/>"));
    LNCVProgrammer programmer(nullptr);
    QTableWidget* table = loadFirstModule(programmer);
    QStringList cells;
    for(int row = 0; row < table->rowCount(); ++row)
      cells.append(table->item(row, 0)->text() + QLatin1Char('|') + table->item(row, 2)->text());
    // Rows keep the order of the file, and both rows for number 3 stay. The number is shown as
    // written, so "007" is not shortened, and a name in a foreign language leaves the text empty
    // but keeps the row.
    QCOMPARE(cells, (QStringList{"0|First", "65535|", "3|Three", "3|Three again", "007|"}));
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("LNCV"));
  }

  void tableFollowsTheFileAndTheChoice()
  {
    LNCVFolder folder;
    const QString path = folder.write(QStringLiteral("m.xml"), moduleFile("<lncv lncv=\"1\"/>"));
    LNCVProgrammer programmer(nullptr);
    QTableWidget* table = loadFirstModule(programmer);
    QCOMPARE(table->rowCount(), 1);

    // read again at every start
    folder.write(QStringLiteral("m.xml"), moduleFile("<lncv lncv=\"1\"/><lncv lncv=\"2\"/>"));
    programmer.loadLNCVs();
    QCOMPARE(table->rowCount(), 2);

    // a file gone or broken leaves the table empty
    folder.write(QStringLiteral("m.xml"), "<lncvmodule");
    // The text ends inside the start tag, so parsing fails. The two rows from the previous load
    // must be cleared even so.
    programmer.loadLNCVs();
    QCOMPARE(table->rowCount(), 0);
    QFile::remove(path);
    programmer.loadLNCVs();
    QCOMPARE(table->rowCount(), 0);

    // the blank and the other-module entries have no file
    auto* box = child<QComboBox>(programmer, "module");
    // The file is put back and loaded once more, so that the empty tables below come from the
    // choice in the box and not from a missing file.
    folder.write(QStringLiteral("m.xml"), moduleFile("<lncv lncv=\"1\"/>"));
    programmer.loadLNCVs();
    QCOMPARE(table->rowCount(), 1);
    box->setCurrentIndex(box->count() - 1);
    programmer.loadLNCVs();
    QCOMPARE(table->rowCount(), 0);
    box->setCurrentIndex(0);
    programmer.loadLNCVs();
    QCOMPARE(table->rowCount(), 0);
  }

  void sampleDatabase()
  {
    // the database shipped with the client reads whole
    qputenv("MORVIKELUND_LNCVXML_PATH", MORV_LNCV_SAMPLE_DIR);
    LNCVProgrammer programmer(nullptr);
    // The list is built by now and its entries hold absolute paths, so the loads below work
    // without the variable. Clearing it before the first check keeps a failure from leaving it
    // set.
    qunsetenv("MORVIKELUND_LNCVXML_PATH");
    const QStringList texts = moduleTexts(programmer);
    QCOMPARE(texts, (QStringList{QString(), "Morvikelund Occupancy detector OD-16", "Morvikelund Switch decoder SD-4", "lncv_programmer:other_module"}));
    auto* box = child<QComboBox>(programmer, "module");
    // The bounds leave out the blank entry and the other-module entry, which have no file.
    for(int i = 1; i < box->count() - 1; ++i)
    {
      box->setCurrentIndex(i);
      programmer.loadLNCVs();
      auto* table = child<QTableWidget>(programmer, "lncvs");
      QVERIFY(table->rowCount() >= 6);
      for(int row = 0; row < table->rowCount(); ++row)
        QVERIFY2(!table->item(row, 2)->text().isEmpty(), qPrintable(table->item(row, 0)->text()));
    }
  }
};

QTEST_MAIN(LNCVDatabaseTest)
#include "tst_lncvdatabase.moc"
