// The Reminders and Templates panes in the real preferences window: a
// reminder added and written with real clicks and keys, a template chosen in
// the gallery and saved from the editor; each window photographed for
// docs/screenshots/prefs-helper/.

#include "Quillmark/Preferences/PrefsRemindersViewController.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/Preferences/QMXPrefsRemindersDetailController.h"
#include "Quillmark/Templates/PrefsTemplatesViewController.h"
#include "Quillmark/Templates/QMXSuggestedTemplateContainerView.h"
#include "Quillmark/Templates/QMXTemplateEditorWindowController.h"
#include "Quillmark/Templates/QMXTemplateGalleryCellView.h"
#include "Quillmark/Templates/QMXTemplateGalleryWindowController.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"
#include "QMXKit/Reminders/RemindersManager.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Templates/QMTemplateCategory.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace prefs_reminders_window_test {

// Finds the widget the toolbar made for the pane's action. The result is null when the toolbar has
// no widget for it or the widget is not a QToolButton, and openPane checks for that.
QToolButton* paneToolbarButton(QMXPrefsWC& controller, const QString& identifier)
{
    return qobject_cast<QToolButton*>(
        controller.toolbar()->widgetForAction(controller.toolbarItemForIdentifier(identifier)));
}

// The preferences window shown on the pane of `identifier`, chosen by a click.
template <class Pane> Pane* openPane(QMXPrefsWC& controller, const QString& identifier)
{
    // A null result from here on covers three failures: no button, a click that did not succeed,
    // or a pane that did not become active in time. Callers assert on it before using the pane.
    QToolButton* button = paneToolbarButton(controller, identifier);
    if (!button || !journalwindowtest::clickOn(button))
        return nullptr;
    // The type of the active controller is the proof of the switch. The cast gives null for any
    // other pane, so the wait ends only when a Pane is active.
    if (!waitUntil([&] { return qobject_cast<Pane*>(controller.activeVC()) != nullptr; }))
        return nullptr;
    return qobject_cast<Pane*>(controller.activeVC());
}

// Adds one suggested template to a category. It does not save, so the caller does that once after
// all of them are added.
void addGalleryTemplate(QMTemplateCategory* category, const QString& name, int color, QMManagedObjectContext& context)
{
    QMTemplate* t = QMTemplate::insertInManagedObjectContext(&context);
    t->setIsSuggested(true);
    t->setGalleryTemplateName(name);
    t->setTitle(name);
    // The number becomes plain hex without a prefix or padding: 0x2f6fb2 is stored as "2f6fb2". A
    // value below 0x100000 would come out shorter than six digits; the colours used in this test
    // all have six.
    t->setHexColor(QString::number(color, 16));
    // The name is the first line of the body and the two questions follow, so "Gratitude" gives a
    // text of three lines.
    t->setRichTextJSON(QMEditorRichTextSerialization::JSONString(
        platform::AttributedString(name + QStringLiteral("\nWhat happened today?\nWhat am I grateful for?"))));
    category->addTemplatesObject(t);
}

} // namespace prefs_reminders_window_test

using namespace prefs_reminders_window_test;

// Each step acts through the window and then waits on the manager or the focused field, so the
// test follows what was really stored and not just what the pane displays.
TEST(PrefsRemindersXvfb, a_reminder_is_added_and_written_with_clicks_and_keys)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    QMJournal::insertJournalWithBaseName(QStringLiteral("Journal"), store.context());
    ASSERT_TRUE(store.context().save().ok());
    RemindersManager& manager = RemindersManager::sharedManager();
    // The manager is shared and not created by this test, so its switch and list are set to a
    // known start. A reminder left in the list would break the wait for exactly one below.
    manager.setRemindersAreEnabled(false);
    ASSERT_TRUE(manager.setReminders({}));

    QMXPrefsWC* controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    QMXShowPreferencesWindow();
    platform::Window* window = controller->window();
    // The window has to be active, because the keys sent later go to whatever has the keyboard
    // focus.
    ASSERT_TRUE(showAndActivate(window));
    auto* pane
        = openPane<PrefsRemindersViewController>(*controller, PrefsRemindersViewController::prefItemIdentifier());
    ASSERT_TRUE(pane);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Reminders"));

    // The switch, clicked on its box.
    QCheckBox* enabled = pane->enabledButton();
    // The point is 8 pixels in from the left edge and halfway down, so a box 20 pixels high is
    // clicked at (8, 10). The middle of the widget could lie beyond both the box and its label.
    ASSERT_TRUE(journalwindowtest::clickAt(enabled->mapToGlobal(QPoint(8, enabled->height() / 2))));
    ASSERT_TRUE(waitUntil([&] { return manager.remindersAreEnabled(); }));

    ASSERT_TRUE(journalwindowtest::clickOn(pane->addButton()));
    // reminders() returns an optional, so it is tested before its size is read.
    ASSERT_TRUE(waitUntil([&] { return manager.reminders() && manager.reminders()->size() == 1; }));
    QLineEdit* message = pane->detailController()->messageField();
    ASSERT_TRUE(journalwindowtest::clickOn(message));
    // Typing before the field has the focus would send the keys elsewhere.
    ASSERT_TRUE(waitUntil([&] { return message->hasFocus(); }));
    // Selecting everything lets the typed text replace what the field held. Otherwise "Evening
    // pages" would be mixed with the old text and the exact comparison below would fail.
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Evening pages")));
    // The click toggles the day, so Sunday must be on in a new reminder for the wait below to
    // succeed.
    QAbstractButton* sunday = pane->detailController()->timeCell()->weekdayButton(100);
    ASSERT_TRUE(journalwindowtest::clickOn(sunday));
    // No save button is clicked: the edits have to reach the manager on their own. The list is
    // fetched once per poll, so all the conditions judge the same state.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QMReminderList> stored = manager.reminders();
        return stored && stored->size() == 1 && stored->first()->message() == QStringLiteral("Evening pages")
            && !stored->first()->hasSundayRecurrence();
    })) << "saved with the message typed and Sunday off";
    EXPECT_TRUE(manager.reminders()->first()->enabled());
    EXPECT_EQ(manager.sortedEnabledReminders().size(), 1);

    // The journal row shows a framed button naming the journal.
    QPushButton* journal = pane->detailController()->journalPickerButton();
    EXPECT_TRUE(journal->isVisible());
    EXPECT_FALSE(journal->isFlat());
    EXPECT_TRUE(journal->text().startsWith(QStringLiteral("Journal"))) << journal->text().toStdString();
    // The minimum width catches a button that is visible but squeezed to almost nothing.
    EXPECT_GT(journal->width(), 40);

    // The screen should be still before it is photographed. This is an EXPECT, so a restless
    // window is reported and the pictures are still taken.
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    const Screenshot shot
        = screenshotOfWindow(window, QStringLiteral("prefs-helper"), QStringLiteral("reminders-pane"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    const Screenshot paneShot = screenshotOfWindow(window, QStringLiteral("preferences"), QStringLiteral("reminders"));
    EXPECT_TRUE(paneShot.ok()) << paneShot.problem.toStdString();

    controller->close();
    QMXPrefsWC::setShared(nullptr);
    delete controller;
    // The manager outlives the window, so the switch turned on above is put back for later tests.
    manager.setRemindersAreEnabled(false);
}

// Control passes from the pane to the gallery to the editor, and the saved template is then read
// back from the pane. Each controller is fetched only after a wait shows that its window is
// visible.
TEST(PrefsTemplatesXvfb, a_gallery_template_becomes_the_users_own)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    QMManagedObjectContext& context = store.context();
    QMJournal::insertJournalWithBaseName(QStringLiteral("Journal"), context);
    // The second journal gives the editor's selector something to change to.
    QMJournal::insertJournalWithBaseName(QStringLiteral("Work"), context);
    const struct {
        const char* name;
        std::vector<std::pair<const char*, int>> templates;
    } categories[] = {
        { "Daily Reflection",
            { { "Gratitude", 0x2f6fb2 }, { "Morning Pages", 0x8a4fb5 }, { "Evening Review", 0x1f8a70 } } },
        { "Travel", { { "Trip Planning", 0xd2691e }, { "Day on the Road", 0x3c8dbc } } },
    };
    int order = 0;
    for (const auto& c : categories) {
        QMTemplateCategory* category = QMTemplateCategory::insertWithVersion(QMTemplateCategory::Version::v1, context);
        category->setName(QString::fromLatin1(c.name));
        // The order values start at 0, giving Daily Reflection 0 and Travel 1. The click on row 0
        // below counts on Daily Reflection coming first.
        category->setOrderValue(order++);
        for (const auto& [name, color] : c.templates)
            addGalleryTemplate(category, QString::fromLatin1(name), color, context);
    }
    ASSERT_TRUE(context.save().ok());

    QMXPrefsWC* controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    QMXShowPreferencesWindow();
    platform::Window* window = controller->window();
    ASSERT_TRUE(showAndActivate(window));
    auto* pane
        = openPane<PrefsTemplatesViewController>(*controller, PrefsTemplatesViewController::prefItemIdentifier());
    ASSERT_TRUE(pane);

    ASSERT_TRUE(journalwindowtest::clickOn(pane->galleryButton()));
    ASSERT_TRUE(
        waitUntil([&] { return pane->galleryController() && pane->galleryController()->window()->isVisible(); }));
    QMXTemplateGalleryWindowController* gallery = pane->galleryController();
    // The table has one row per category, not per template: two rows for the five templates.
    ASSERT_TRUE(waitUntil([&] { return gallery->galleryTableView()->numberOfRows() == 2; }));
    EXPECT_TRUE(journalwindowtest::screenSettles(gallery->window()->frameGeometry())) << "the window keeps changing";
    const Screenshot galleryShot
        = screenshotOfWindow(gallery->window(), QStringLiteral("prefs-helper"), QStringLiteral("template-gallery"));
    EXPECT_TRUE(galleryShot.ok()) << galleryShot.problem.toStdString();

    // Row 0 is Daily Reflection and layout index 1 is its second card, Morning Pages. The editor's
    // name field confirms that below, so changing the order of the table above means changing this
    // index or the expected names.
    QWidget* card = gallery->galleryTableView()->viewAtRow(0)->stackLayout()->itemAt(1)->widget();
    ASSERT_TRUE(journalwindowtest::clickOn(card));
    ASSERT_TRUE(
        waitUntil([&] { return gallery->editorController() && gallery->editorController()->window()->isVisible(); }));
    QMXTemplateEditorWindowController* editor = gallery->editorController();
    EXPECT_EQ(editor->templateNameField()->text(), QStringLiteral("Morning Pages"));
    ASSERT_TRUE(journalwindowtest::clickOn(editor->templateNameField()));
    // The click may put the cursor anywhere in the name. End moves it behind the last letter, so
    // the typed text is appended and gives "Morning Pages (mine)".
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("End")));
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral(" (mine)")));
    ASSERT_TRUE(
        waitUntil([&] { return editor->templateNameField()->text() == QStringLiteral("Morning Pages (mine)"); }));
    // findText returns -1 for an unknown name, which would leave the selector with nothing chosen,
    // so "Work" must match the journal inserted above.
    editor->journalSelector()->setCurrentIndex(editor->journalSelector()->findText(QStringLiteral("Work")));
    EXPECT_TRUE(journalwindowtest::screenSettles(editor->window()->frameGeometry())) << "the window keeps changing";
    const Screenshot editorShot
        = screenshotOfWindow(editor->window(), QStringLiteral("prefs-helper"), QStringLiteral("template-editor"));
    EXPECT_TRUE(editorShot.ok()) << editorShot.problem.toStdString();

    // After this click the test reads only from the pane, because saving also closes the gallery
    // that led to the editor.
    ASSERT_TRUE(journalwindowtest::clickOn(editor->saveButton()));
    // The store already holds five suggested templates, yet the pane is expected to list one: it
    // shows the user's templates and not the gallery's.
    ASSERT_TRUE(waitUntil([&] { return pane->templates().size() == 1; }));
    EXPECT_EQ(pane->templates().first()->title(), QStringLiteral("Morning Pages (mine)"));
    // The gallery's templates were created with this flag set, so a cleared flag marks the saved
    // one as the user's own.
    EXPECT_FALSE(pane->templates().first()->isSuggestedValue());
    ASSERT_TRUE(waitUntil([&] { return !pane->galleryController(); })) << "the gallery closes after the save";

    controller->close();
    QMXPrefsWC::setShared(nullptr);
    delete controller;
}
