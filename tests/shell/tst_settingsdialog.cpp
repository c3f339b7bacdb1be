/*
 * Drives the settings dialog and its pages as a user would, then compares three places: the
 * widgets, the settings singletons and what QSettings holds. Language files are written into a
 * temporary folder that the pages find through an environment variable. init() empties the
 * settings, the folder's files and the loaded locale before each test, so a test that needs
 * translations writes its files first and builds its page afterwards. Without a loaded table the
 * expected texts are the translation keys themselves.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "langfile.hpp"
#include "foundation/boardsettings.hpp"
#include "foundation/developersettings.hpp"
#include "foundation/generalsettings.hpp"
#include "foundation/generalsettingswidget.hpp"
#include "foundation/locale.hpp"
#include "foundation/settingsbasewidget.hpp"
#include "foundation/settingsdialog.hpp"
#include "foundation/statusbarsettings.hpp"
#include "modalboxes.hpp"
#include "shell/startup.hpp"
#include "testsession.hpp"

namespace
{

// Returns the label texts of a page in child order. The cast is unchecked, so the page must be a
// SettingsBaseWidget. Searching direct children only keeps out labels nested inside the row
// widgets.
QStringList labels(QWidget* page)
{
  QStringList result;
  for(QLabel* label : static_cast<SettingsBaseWidget*>(page)->content()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    result.append(label->text());
  return result;
}

// Reads through a fresh QSettings, so it sees the written value and not one cached by a settings
// object. Booleans come back as "true" or "false", and a missing key reads as an empty string.
QString stored(const QString& key)
{
  return QSettings().value(key).toString();
}
}

// The settings dialog: pages, rows and their writes.
class SettingsDialogTest : public QObject
{
  Q_OBJECT

  QTemporaryDir m_lang;

  // A failed QVERIFY returns from this helper only: the failure is recorded, but the calling test
  // runs on.
  void writeLang(const QString& name, const LangFile::Records& records)
  {
    QVERIFY(LangFile::write(m_lang.filePath(name), LangFile::bytes(records)));
  }

private Q_SLOTS:
  void initTestCase()
  {
    // Comes before the first QSettings(), whose default constructor takes its storage location
    // from the application's identity.
    Startup::setApplicationIdentity();
    qputenv("MORVIKELUND_LOCALE_PATH", QFile::encodeName(m_lang.path()));
  }

  void init()
  {
    QSettings().clear();
    for(const QString& file : QDir(m_lang.path()).entryList(QDir::Files))
      QFile::remove(m_lang.filePath(file));
    // Drops the table an earlier test may have loaded, since the tests expecting bare keys depend
    // on there being none.
    Locale::instance.reset();
  }

  void pages()
  {
    SettingsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("qtapp.mainmenu:settings"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);

    QStringList buttons;
    // The page buttons are direct children of the dialog. The search must not descend, or push
    // buttons inside the pages would be counted too.
    for(QPushButton* button : dialog.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
      buttons.append(button->text());
    QCOMPARE(buttons, (QStringList{"qtapp.settings:general", "qtapp.settings:statusbar", "qtapp.settings:board", "qtapp.settings:developer"}));

    QStackedWidget* stack = dialog.pages();
    QCOMPARE(stack->count(), 4);
    QCOMPARE(stack->currentIndex(), 0);
    QCOMPARE(labels(stack->widget(0)), (QStringList{"qtapp.settings.general:language", "qtapp.settings.general:connect_automatically_to_discovered_server"}));
    QCOMPARE(labels(stack->widget(1)), (QStringList{"qtapp.settings.statusbar:show_statuses", "qtapp.settings.statusbar:show_clock"}));
    QCOMPARE(labels(stack->widget(2)),
      (QStringList{"qtapp.settings.board:color_scheme", "qtapp.settings.board:grid_operate_mode", "qtapp.settings.board:grid_edit_mode",
        "qtapp.settings.board:turnout_draw_state", "qtapp.settings.board:show_block_sensor_states"}));
    QCOMPARE(labels(stack->widget(3)),
      (QStringList{"qtapp.settings.developer:dont_load_fallback_language", "qtapp.settings.developer:log_missing_strings",
        "qtapp.settings.developer:log_missing_strings_dir"}));
    for(int i = 0; i < 4; ++i)
      QVERIFY(stack->widget(i)->minimumSize() == QSize(400, 400));

    // Button and page share an index: the third button, board, brings up page 2.
    dialog.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)[2]->click();
    QCOMPARE(stack->currentIndex(), 2);

    // building the dialog wrote nothing
    QVERIFY(QSettings().allKeys().isEmpty());
  }

  void onOffRows()
  {
    SettingsDialog dialog;
    auto checks = dialog.pages()->widget(1)->findChildren<QCheckBox*>();
    QCOMPARE(checks.size(), 2);
    QVERIFY(checks[0]->isChecked());
    // The signal comes from the shared settings object, not from the dialog, so the spy is
    // attached there before the first click. Two clicks, to false and back to true, give two
    // signals.
    QSignalSpy changed(&StatusBarSettings::instance(), &SettingsBase::changed);
    checks[0]->click();
    QCOMPARE(stored(QStringLiteral("statusbar/show_statuses")), QStringLiteral("false"));
    checks[0]->click();
    QCOMPARE(stored(QStringLiteral("statusbar/show_statuses")), QStringLiteral("true"));
    QCOMPARE(changed.size(), 2);
  }

  void dropdowns()
  {
    SettingsDialog dialog;
    auto combos = dialog.pages()->widget(2)->findChildren<QComboBox*>();
    QCOMPARE(combos.size(), 3);
    auto items = [](QComboBox* combo)
    {
      QStringList texts;
      // Joins text and stored value, so an entry reads like "board_area_grid:dot=2" and one
      // comparison covers order, text and value.
      for(int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i) + QLatin1Char('=') + QString::number(combo->itemData(i).toUInt()));
      return texts;
    };
    QCOMPARE(items(combos[0]), (QStringList{"board_settings.color_scheme:dark=0", "board_settings.color_scheme:light=1"}));
    // The list order differs from the enum values: dot is at index 1 with value 2, line at index 2
    // with value 1. Index and value therefore can't be swapped unnoticed.
    QCOMPARE(items(combos[1]), (QStringList{"board_area_grid:none=0", "board_area_grid:dot=2", "board_area_grid:line=1"}));
    QCOMPARE(combos[1]->currentIndex(), 0); // operate mode: none
    QCOMPARE(combos[2]->currentIndex(), 2); // edit mode: line
    QVERIFY(QSettings().allKeys().isEmpty());

    combos[1]->setCurrentIndex(1);
    // Selecting index 1 must store the item's value, 2, and not its index.
    QCOMPARE(QSettings().value(QStringLiteral("board/grid_operate_mode")).toUInt(), 2u);
    QCOMPARE(BoardSettings::instance().gridOperateMode.value(), BoardAreaGrid::Dot);
    combos[0]->setCurrentIndex(1);
    QCOMPARE(BoardSettings::instance().colorScheme.value(), BoardSettings::ColorScheme::Light);

    SettingsDialog again;
    // A second dialog has to map the value 2 back to index 1.
    QCOMPARE(again.pages()->widget(2)->findChildren<QComboBox*>()[1]->currentIndex(), 1);
  }

  void directoryRow()
  {
    SettingsDialog dialog;
    auto* edit = dialog.pages()->widget(3)->findChild<QLineEdit*>();
    QVERIFY(edit);
    // With nothing stored, the row starts at the home directory.
    QCOMPARE(edit->text(), QDir(QDir::homePath()).path());

    QSignalSpy changed(&DeveloperSettings::instance(), &SettingsBase::changed);
    edit->clear();
    QCOMPARE(stored(QStringLiteral("developer/log_missing_strings_dir")), QString());
    QTest::keyClicks(edit, QStringLiteral("/tmp/x"));
    // Each text change is written at once: one for clear() and one for each of the six characters
    // of "/tmp/x", which makes 7.
    QCOMPARE(changed.size(), 7);
    QCOMPARE(stored(QStringLiteral("developer/log_missing_strings_dir")), QStringLiteral("/tmp/x"));

    // cancelling the folder dialog changes nothing
    {
      // The closer has to exist before the click, because the modal dialog opens while click() is
      // running.
      ModalCloser<QFileDialog> cancel;
      dialog.pages()->widget(3)->findChild<QToolButton*>()->click();
      QCOMPARE(cancel.closed(), 1);
    }
    QCOMPARE(edit->text(), QStringLiteral("/tmp/x"));
    QCOMPARE(changed.size(), 7);
  }

  void languageList()
  {
    writeLang(QStringLiteral("neutral.lang"), {{"language:neutral", "Neutral"}});
    // This table also names German, but the list must take "Deutsch" from the de-de file itself.
    writeLang(QStringLiteral("en-us.lang"), {{"language:en-us", "English"}, {"language:de-de", "German"}});
    writeLang(QStringLiteral("de-de.lang"), {{"language:de-de", "Deutsch"}});
    writeLang(QStringLiteral("nl-nl.lang"), {{"other:key", "x"}});
    writeLang(QStringLiteral("xx-empty.lang"), {{"language:xx-empty", ""}});
    // Neither an unreadable table nor a directory with a matching suffix may appear in the list.
    QVERIFY(LangFile::write(m_lang.filePath(QStringLiteral("broken.lang")), QByteArray("\xff\xff\xff\x7f", 4)));
    QVERIFY(QDir().mkpath(m_lang.filePath(QStringLiteral("sub.lang"))));
    // Loads de-de as the running language. It needs the files above and has to precede the page,
    // which selects its current entry from it.
    Startup::buildTranslationChain(m_lang.path().toStdString(), QStringLiteral("de-de"), true, false);

    GeneralSettingsWidget page;
    auto* combo = page.findChild<QComboBox*>();
    QVERIFY(combo);
    // Keyed by language code, so the comparison doesn't depend on the order of the entries.
    QMap<QString, QString> items;
    for(int i = 0; i < combo->count(); ++i)
      items.insert(combo->itemData(i).toString(), combo->itemText(i));
    // each language names itself; a table without its own name shows the key
    const QMap<QString, QString> expected{{"en-us", "English"}, {"de-de", "Deutsch"}, {"nl-nl", "language:nl-nl"}};
    // Seven names were created but three are expected: neutral, xx-empty, broken and sub are left
    // out.
    QCOMPARE(items, expected);
    QCOMPARE(combo->currentData().toString(), QStringLiteral("de-de"));
    QVERIFY(QSettings().allKeys().isEmpty());

    // every change stores and shows the notice, also back to the running language
    MessageBoxCatcher catcher;
    combo->setCurrentIndex(combo->findData(QStringLiteral("en-us")));
    QCOMPARE(stored(QStringLiteral("general_/language")), QStringLiteral("en-us"));
    combo->setCurrentIndex(combo->findData(QStringLiteral("de-de")));
    QCOMPARE(stored(QStringLiteral("general_/language")), QStringLiteral("de-de"));
    QCOMPARE(catcher.boxes.size(), 2);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("qtapp.settings:restart_required"));
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("qtapp.settings.general:language_changed_restart_required"));
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Information);
    QCOMPARE(catcher.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // the running table stays current, whatever was stored
    combo->setCurrentIndex(combo->findData(QStringLiteral("en-us")));
    // The settings now hold en-us while de-de is still loaded, so this tells apart a page that
    // follows the running table from one that follows the stored choice.
    GeneralSettingsWidget reopened;
    QCOMPARE(reopened.findChild<QComboBox*>()->currentData().toString(), QStringLiteral("de-de"));
  }

  void languageListOnlyNeutral()
  {
    writeLang(QStringLiteral("neutral.lang"), {{"language:neutral", "Neutral"}});
    MessageBoxCatcher catcher;
    GeneralSettingsWidget page;
    QCOMPARE(page.findChild<QComboBox*>()->count(), 0);
    // Gives a message box queued for later the chance to reach the catcher before its absence is
    // checked.
    QVERIFY(TestSession::turnEventLoop());
    QVERIFY(catcher.boxes.isEmpty());
  }

  void languageListNoActiveFile()
  {
    writeLang(QStringLiteral("en-us.lang"), {{"language:en-us", "English"}});
    GeneralSettingsWidget page;
    auto* combo = page.findChild<QComboBox*>();
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->currentIndex(), 0);
    // QComboBox makes the first item added to an empty box current by itself. That selection is
    // not a user's choice and must not be stored.
    QVERIFY(QSettings().allKeys().isEmpty());
  }

  void connectAutomaticallyRow()
  {
    GeneralSettingsWidget page;
    auto* check = page.findChild<QCheckBox*>();
    QVERIFY(check->isChecked());
    check->click();
    // The row starts checked, so one click must turn the value off both in the settings object and
    // in the store.
    QCOMPARE(GeneralSettings::instance().connectAutomaticallyToDiscoveredServer.value(), false);
    QCOMPARE(stored(QStringLiteral("general_/connect_automatically_to_discovered_server")), QStringLiteral("false"));
  }
};

QTEST_MAIN(SettingsDialogTest)
#include "tst_settingsdialog.moc"
