// The General pane: the shortcut stored in the helper's form and announced,
// the panel helper's confirmation, where entries open, and the daily-prompt
// journal menu with hidden and unsynced journals.

#include "Quillmark/Preferences/PrefsGeneralViewController.h"

#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/Shortcuts/QMXShortcutRecorder.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMTranslation.h"
#include "core/foundation/Preferences/QMSharedSettings.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace general_pane_test {

// Runs the pane against a test store and a recorded announcement, while its alerts are real sheets
// that the tests press. The fixture holds one window at a time and puts the preferences it touches
// back afterwards.
class PrefsGeneralViewControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        QMXPrefs& prefs = QMXPrefs::sharedPrefs();
        // Filled by position, so this order must match the fields of Saved. Swapping the two
        // booleans would still compile and would restore each into the other's preference.
        saved = { prefs.menuEntryGlobalShortcut(), prefs.startAgentAtLogin(), prefs.shouldOpenEntryInNewWindow(),
            QMSharedSettings::defaultSettings().preferredPromptJournal() };
        PrefsGeneralViewController::Environment environment;
        environment.mainContext = [this] { return &store.mainContext(); };
        // Shows a real sheet and returns at once; the reply arrives later through the completion.
        // That lets a test find the alert and press its buttons.
        environment.runSheetAlert
            = [](platform::Alert& alert, QWidget* window, std::function<void(platform::ModalResponse)> completion) {
                  alert.beginSheetModal(window, std::move(completion));
              };
        // Copies the preference at the moment of the announcement, so a pane that announced before
        // storing would be caught with the old shortcut.
        environment.postShortcutDidChange
            = [this] { announcedWith.append(QMXPrefs::sharedPrefs().menuEntryGlobalShortcut()); };
        // This default is shared beyond the fixture, and its callbacks capture this fixture, so it
        // must be withdrawn before the fixture is destroyed.
        PrefsGeneralViewController::setDefaultEnvironment(environment);
    }
    void TearDown() override
    {
        // The window goes first, so the pane is destroyed while its environment and store still
        // exist and is not there to react when the preferences are put back.
        window.reset();
        PrefsGeneralViewController::setDefaultEnvironment(std::nullopt);
        QMXPrefs& prefs = QMXPrefs::sharedPrefs();
        prefs.setMenuEntryGlobalShortcut(saved.shortcut);
        prefs.setStartAgentAtLogin(saved.agent);
        prefs.setShouldOpenEntryInNewWindow(saved.newWindow);
        QMSharedSettings::defaultSettings().setPreferredPromptJournal(saved.promptJournal);
    }

    // A new pane in a shown window, as the preferences window shows it.
    PrefsGeneralViewController* openPane()
    {
        // Replaces the previous window, which is destroyed here. Panes and controls obtained from
        // an earlier call must not be used afterwards.
        window = std::make_unique<platform::Window>();
        auto* pane = new PrefsGeneralViewController(window.get());
        window->setContentViewController(pane);
        window->resize(640, 320);
        // The simulated clicks and keys need widgets that are on screen.
        window->show();
        return pane;
    }
    // Inserts a journal without saving; the caller saves the store. Without a sync identifier the
    // journal is left as one that has not been synced.
    QMJournal* makeJournal(const QString& name, int order, bool hidden = false, const QString& syncID = {})
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setName(name);
        journal->setSortOrderValue(order);
        journal->setHiddenValue(hidden);
        if (!syncID.isEmpty())
            journal->setSyncJournalID(syncID);
        return journal;
    }
    // Returns the visible alert under the window, or null. Visibility is checked because a
    // dismissed alert may still be a child of the window; if several were visible, the last found
    // would win.
    platform::Alert* shownAlert()
    {
        platform::Alert* found = nullptr;
        for (platform::Alert* alert : window->findChildren<platform::Alert*>()) {
            if (alert->isVisible())
                found = alert;
        }
        return found;
    }
    // On the box: a checkbox reacts only over its box and text.
    static void clickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
    static QStringList menuTitles(QComboBox* menu)
    {
        QStringList titles;
        for (int i = 0; i < menu->count(); ++i)
            titles.append(menu->itemText(i));
        return titles;
    }

    // The order of the fields is relied on by the braced assignment in SetUp.
    struct Saved {
        QVariantMap shortcut;
        bool agent = false;
        bool newWindow = false;
        QString promptJournal;
    } saved;
    QMTestStore store;
    std::unique_ptr<platform::Window> window;
    // One item per announcement, so its size counts them and its items show what was stored at the
    // time.
    QList<QVariantMap> announcedWith;
};

} // namespace general_pane_test

using namespace general_pane_test;

TEST_F(PrefsGeneralViewControllerTest, a_recorded_shortcut_is_stored_in_classic_masks_then_announced)
{
    PrefsGeneralViewController* pane = openPane();
    QMXShortcutRecorder* recorder = pane->shortcutRecorder();
    ASSERT_NE(recorder, nullptr);
    // The click puts the recorder's field into recording; the key press after it is then taken as
    // the shortcut.
    QTest::mouseClick(recorder->field(), Qt::LeftButton);
    QTest::keyClick(recorder->field(), Qt::Key_J, Qt::MetaModifier | Qt::ShiftModifier);

    const QVariantMap stored = QMXPrefs::sharedPrefs().menuEntryGlobalShortcut();
    EXPECT_EQ(stored.value("keyCode").toInt(), 38);
    // Shift is 512 and the Meta key 256, together 768. These are the classic masks, not Qt's
    // modifier values.
    EXPECT_EQ(stored.value("modifierFlags").toULongLong(), 768u);
    ASSERT_EQ(announcedWith.size(), 1);
    EXPECT_EQ(announcedWith.first(), stored) << "the helper reads the new shortcut when told";

    // Opening again checks the way back, from the stored masks to Qt modifiers. The first pane and
    // its recorder are gone from here on.
    PrefsGeneralViewController* reopened = openPane();
    ASSERT_TRUE(reopened->shortcutRecorder()->shortcut());
    EXPECT_EQ(reopened->shortcutRecorder()->shortcut()->keyCode, 38);
    EXPECT_EQ(reopened->shortcutRecorder()->shortcut()->qtModifiers(), Qt::MetaModifier | Qt::ShiftModifier);
}

TEST_F(PrefsGeneralViewControllerTest, clearing_stores_an_empty_shortcut_and_still_announces)
{
    PrefsGeneralViewController* pane = openPane();
    // Relies on the preference still holding its default shortcut, one reason why TearDown must
    // restore it after the tests that change it.
    ASSERT_TRUE(pane->shortcutRecorder()->shortcut()) << "the default shortcut shows";
    QTest::mouseClick(pane->shortcutRecorder()->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(QMXPrefs::sharedPrefs().menuEntryGlobalShortcut().isEmpty());
    ASSERT_EQ(announcedWith.size(), 1);
    EXPECT_TRUE(announcedWith.first().isEmpty());
    // An empty stored map has to read back as no shortcut at all, not as key code 0 without
    // modifiers.
    EXPECT_FALSE(openPane()->shortcutRecorder()->shortcut());
}

TEST_F(PrefsGeneralViewControllerTest, only_the_four_modifier_keys_are_stored)
{
    PrefsGeneralViewController* pane = openPane();
    // Caps lock and the function key held while recording.
    pane->shortcutRecorder()->setShortcut(
        QMXKeyShortcut { 2, QMXEventControlFlag | QMXEventShiftFlag | 0x10000 | 0x800000 });
    // The shortcut was set from code, so the test calls the pane's handler itself, as if the
    // recorder had reported a change.
    pane->shortcutValueChanged();
    // Control is 0x1000 and Shift 0x200, which gives 0x1200. The two extra bits, 0x10000 and
    // 0x800000, must not reach the stored value.
    EXPECT_EQ(QMXPrefs::sharedPrefs().menuEntryGlobalShortcut().value("modifierFlags").toULongLong(), 0x1200u);
}

// Goes through three clicks: on and cancelled, on and confirmed, then off without a question.
TEST_F(PrefsGeneralViewControllerTest, switching_the_helper_on_asks_first)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    prefs.setStartAgentAtLogin(false);
    PrefsGeneralViewController* pane = openPane();
    QCheckBox* checkbox = pane->showMenuBarEntryCheckbox();
    ASSERT_FALSE(checkbox->isChecked());

    clickBox(checkbox);
    // The preference is already on while the question is open, so Cancel has to undo it rather
    // than merely leave it alone.
    EXPECT_TRUE(prefs.startAgentAtLogin()) << "the checkbox stores its state";
    platform::Alert* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->buttons().size(), 2);
    // Return must not confirm by accident; the helper is accepted only by pressing its button.
    QTest::keyClick(alert, Qt::Key_Return);
    EXPECT_TRUE(alert->isVisible()) << "Return presses no button";
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_FALSE(prefs.startAgentAtLogin()) << "Cancel switches the helper off again";
    EXPECT_FALSE(checkbox->isChecked());

    clickBox(checkbox);
    // Looked up again, because the second click asks a new question and the earlier alert has been
    // dismissed.
    alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    QTest::mouseClick(alert->buttons().first(), Qt::LeftButton);
    EXPECT_TRUE(prefs.startAgentAtLogin());
    EXPECT_TRUE(checkbox->isChecked());

    clickBox(checkbox);
    EXPECT_FALSE(prefs.startAgentAtLogin());
    EXPECT_EQ(shownAlert(), nullptr) << "switching off asks nothing";
}

// The question's message is written in several literals the compiler joins;
// a translation still reaches it.
TEST_F(PrefsGeneralViewControllerTest, the_helpers_question_passes_through_the_translator)
{
    // The pseudo-translation marks every text the sources wrap with "⟦…⟧".
    const std::unique_ptr<QTranslator> pseudo
        = QMLoadTranslations(QStringLiteral(QM_PSEUDO_TRANSLATION_DIR), QLocale(QLocale::Esperanto));
    // Checked before installing, so a missing translation fails here and not later as an unmarked
    // text.
    ASSERT_NE(pseudo, nullptr);
    // Installed before the pane and its alert are made, since their texts are translated as they
    // are built.
    QCoreApplication::installTranslator(pseudo.get());
    QMXPrefs::sharedPrefs().setStartAgentAtLogin(false);
    PrefsGeneralViewController* pane = openPane();
    clickBox(pane->showMenuBarEntryCheckbox());
    platform::Alert* alert = shownAlert();
    // The alert already holds its texts, so the translator can be removed before the checks, the
    // first of which may end the test early.
    QCoreApplication::removeTranslator(pseudo.get());
    ASSERT_NE(alert, nullptr);
    // 0x27e6 is the opening bracket of the mark. Without it, the text was either not wrapped for
    // translation or not found under its joined form.
    EXPECT_TRUE(alert->messageText().startsWith(QChar(0x27e6))) << alert->messageText().toStdString();
    EXPECT_TRUE(alert->informativeText().startsWith(QChar(0x27e6))) << alert->informativeText().toStdString();
    QTest::keyClick(alert, Qt::Key_Escape);
}

TEST_F(PrefsGeneralViewControllerTest, the_open_entry_menu_stores_where_entries_open)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    prefs.setShouldOpenEntryInNewWindow(true);
    PrefsGeneralViewController* pane = openPane();
    QComboBox* menu = pane->openEntrySettingButton();
    // Index 0 means a new window and index 1 the existing one, so the stored true selects the
    // first item.
    EXPECT_EQ(menu->currentIndex(), 0);
    menu->setFocus();
    // Arrow keys change a focused combo box as a user would, so this also covers the signal that
    // stores the choice.
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_FALSE(prefs.shouldOpenEntryInNewWindow());
    EXPECT_EQ(openPane()->openEntrySettingButton()->currentIndex(), 1);
    // The previous line opened a new window, so the menu is found again by object name; the
    // earlier pointer is no longer valid.
    QComboBox* reopened = window->findChild<QComboBox*>(QStringLiteral("openEntrySettingButton"));
    reopened->setFocus();
    QTest::keyClick(reopened, Qt::Key_Up);
    EXPECT_TRUE(prefs.shouldOpenEntryInNewWindow());
}

TEST_F(PrefsGeneralViewControllerTest, the_prompt_journal_menu_lists_and_stores_journals)
{
    // One journal for each kind: visible and synced, hidden and synced, and visible without a sync
    // identifier.
    makeJournal(QStringLiteral("Work"), 0, false, QStringLiteral("J-WORK"));
    makeJournal(QStringLiteral("Secret"), 1, true, QStringLiteral("J-SECRET"));
    makeJournal(QStringLiteral("Local"), 2);
    QMTestStore::save(store.mainContext());
    QMSharedSettings& settings = QMSharedSettings::defaultSettings();

    struct Case {
        const char* preferred;
        QStringList titles;
        int selected;
    };
    const Case cases[] = {
        { "", { "None", "Work", "Local" }, 0 },
        { "J-WORK", { "None", "Work", "Local" }, 1 },
        { "J-SECRET", { "None", "Work", "Secret", "Local" }, 2 }, // hidden, but the chosen one
        { "Local", { "None", "Work", "Local" }, 2 }, // no sync identifier: found by name
        { "J-GONE", { "None", "Work", "Local" }, 0 },
    };
    for (const Case& c : cases) {
        // Set before the pane is opened, because the menu is built from the stored text. For
        // J-SECRET the list is None, Work, Secret, Local, so Secret is at index 2; in the other
        // cases it is left out and Local takes that index.
        settings.setPreferredPromptJournal(QString::fromLatin1(c.preferred));
        PrefsGeneralViewController* pane = openPane();
        EXPECT_EQ(menuTitles(pane->dailyPromptJournalButton()), c.titles) << c.preferred;
        EXPECT_EQ(pane->dailyPromptJournalButton()->currentIndex(), c.selected) << c.preferred;
    }
    // J-GONE is the last case, so it is still stored here. Showing None for it must not overwrite
    // it, and only a choice by the user may.
    EXPECT_EQ(settings.preferredPromptJournal(), QStringLiteral("J-GONE")) << "a missing journal's text is kept";

    PrefsGeneralViewController* pane = openPane();
    QComboBox* menu = pane->dailyPromptJournalButton();
    menu->setFocus();
    QTest::keyClick(menu, Qt::Key_End);
    EXPECT_EQ(settings.preferredPromptJournal(), QStringLiteral("Local")) << "stored by name without a sync identifier";
    // Up from Local lands on Work, as Secret is hidden and not the chosen journal, so it is not in
    // this menu.
    QTest::keyClick(menu, Qt::Key_Up);
    EXPECT_EQ(settings.preferredPromptJournal(), QStringLiteral("J-WORK"));
    QTest::keyClick(menu, Qt::Key_Home);
    EXPECT_TRUE(settings.preferredPromptJournal().isEmpty());
    // Choosing None stores an empty string, which QString keeps apart from a null one.
    EXPECT_FALSE(settings.preferredPromptJournal().isNull());
    EXPECT_EQ(openPane()->dailyPromptJournalButton()->currentIndex(), 0);
}
