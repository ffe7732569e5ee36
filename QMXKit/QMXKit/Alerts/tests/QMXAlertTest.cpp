// The kit's alerts: texts and buttons of the ready-made ones, and the read-only entry guard as
// modal or sheet.
#include "QMXKit/Alerts/QMXAlert.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Titles in the order of the alert's own button list, the same order that the button indexes in
// the tests below refer to.
QStringList buttonTitles(const platform::Alert& alert)
{
    QStringList titles;
    for (const QPushButton* button : alert.buttons())
        titles.append(button->text());
    return titles;
}

// Finds the alert now on screen, or null. A modal one is taken first; the search through the
// top-level widgets is for an alert shown without being the active modal widget. Alerts that exist
// but are not visible are passed over there.
platform::Alert* shownAlert()
{
    if (auto* modal = qobject_cast<platform::Alert*>(QApplication::activeModalWidget()))
        return modal;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* alert = qobject_cast<platform::Alert*>(top); alert && alert->isVisible())
            return alert;
    }
    return nullptr;
}

// Chooses the alert's button `index` as soon as the alert shows.
void chooseModalButtonSoon(int index, bool* seen)
{
    // A modal alert blocks its caller, so the click has to be arranged beforehand: the timer keeps
    // firing inside the alert's own event loop, every 5 ms until an alert is found. The flag
    // behind `seen` must stay alive until then, because the timer writes through the pointer.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, index, seen] {
        if (platform::Alert* alert = shownAlert()) {
            *seen = true;
            // Stopped before the click, so that events processed during the click cannot fire it
            // again on the same or a following alert. It is deleted later because this code runs
            // inside the timer's own signal.
            poll->stop();
            poll->deleteLater();
            alert->buttons().at(index)->click();
        }
    });
    poll->start();
}

} // namespace

TEST(QMXAlert, ready_made_alerts_carry_their_texts_and_buttons)
{
    // The caller owns an alert that is never shown, so each one is held by a unique_ptr and goes
    // away with the table.
    const struct {
        std::unique_ptr<platform::Alert> alert;
        const char* message;
        const char* informative;
        QStringList buttons;
    } cases[] = {
        { std::unique_ptr<platform::Alert>(QMXAlert::alertForInvalidPhotoFile()), "Invalid media file",
            "The selected media file could not be read. Please choose another.", { "OK" } },
        { std::unique_ptr<platform::Alert>(QMXAlert::alertForExportError()), "Export Problem",
            "The export could not be completed.", { "OK" } },
        { std::unique_ptr<platform::Alert>(QMXAlert::alertForTrashedEntryWhileRecordingVideo()), "Entry Trashed",
            "The original entry was trashed while recording was in progress. A new entry has been created for your "
            "recording.",
            { "Ok" } },
        { std::unique_ptr<platform::Alert>(
              QMXAlert::alertForUneditableEntryWithMessage(QStringLiteral("Made by a newer version."))),
            "Are you sure you want to edit this entry?", "Made by a newer version.", { "Edit Anyway", "Cancel" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.alert->messageText(), QString::fromLatin1(c.message));
        EXPECT_EQ(c.alert->informativeText(), QString::fromLatin1(c.informative));
        EXPECT_EQ(buttonTitles(*c.alert), c.buttons) << c.message;
    }
}

// GoogleTest builds a new fixture for each test, so every test has its own store and the entries
// of one are not seen by the next.
class QMXAlertGuardTest : public ::testing::Test {
protected:
    QMEntry* entry()
    {
        QMEntry* e = QMEntry::insertInManagedObjectContext(&store.mainContext());
        e->setJournal(QMJournal::journalWithName(QStringLiteral("Travel"), store.mainContext()));
        QMTestStore::save(store.mainContext());
        return e;
    }
    // An entry written by a newer version: flags this build does not know.
    QMEntry* newerEntry()
    {
        QMEntry* e = entry();
        // Flags that cannot be understood make the entry read-only while leaving an override
        // possible, unlike the Trash and revision cases. The modal test asserts the read-only part
        // before relying on it.
        e->setFeatureFlagsString(QStringLiteral("not flags of this build"));
        return e;
    }
    QMTestStore store;
};

// A null entry counts as editable. No timer is waiting to press a button in this test, so a modal
// alert raised by mistake would block it instead of slipping through.
TEST_F(QMXAlertGuardTest, editable_entries_pass_and_entries_without_an_override_are_refused_silently)
{
    EXPECT_FALSE(QMXAlert::displayAlertForUneditableEntryIfNeeded(nullptr, nullptr));
    EXPECT_FALSE(QMXAlert::displayAlertForUneditableEntryIfNeeded(entry(), nullptr));

    QMEntry* trashed = entry();
    ASSERT_TRUE(trashed->moveToTrash());
    EXPECT_TRUE(QMXAlert::displayAlertForUneditableEntryIfNeeded(trashed, nullptr));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no alert";

    QMEntry* revision = entry();
    revision->isEntryRevision = true;
    EXPECT_TRUE(QMXAlert::displayAlertForUneditableEntryIfNeeded(revision, nullptr));
}

TEST_F(QMXAlertGuardTest, a_newer_entry_is_confirmed_modally_without_a_visible_window)
{
    const struct {
        int button;
        bool overridden;
    } cases[] = { { 1, false }, { 0, true } }; // Cancel, then Edit Anyway
    // Never shown, so the guard has a window but no visible one and has to fall back to the modal
    // form.
    QWidget hidden;
    for (const auto& c : cases) {
        QMEntry* e = newerEntry();
        ASSERT_TRUE(e->isReadOnly());
        bool seen = false;
        chooseModalButtonSoon(c.button, &seen);
        // True for both buttons. With Cancel the override stays off, and the second call asks
        // again and returns true. With Edit Anyway the override is on, and the second call returns
        // false without an alert.
        EXPECT_TRUE(QMXAlert::displayAlertForUneditableEntryIfNeeded(e, &hidden)) << "not now";
        EXPECT_TRUE(seen);
        EXPECT_EQ(e->overrideFeatureFlagEditability, c.overridden);
        // Asked again: confirmed anew after Cancel, let through after Edit Anyway.
        bool askedAgain = false;
        // Armed only when a second alert is expected. After Edit Anyway none comes, and a timer
        // left polling could press a button on some later alert.
        if (!c.overridden)
            chooseModalButtonSoon(1, &askedAgain);
        EXPECT_EQ(QMXAlert::displayAlertForUneditableEntryIfNeeded(e, &hidden), !c.overridden);
        EXPECT_EQ(askedAgain, !c.overridden);
    }
}

TEST_F(QMXAlertGuardTest, on_a_visible_window_the_confirmation_is_a_sheet)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    QApplication::processEvents();
    QMEntry* e = newerEntry();
    // A sheet does not block, so the call returns before anything is chosen and the test can press
    // the button itself, without the polling timer.
    EXPECT_TRUE(QMXAlert::displayAlertForUneditableEntryIfNeeded(e, &window));
    EXPECT_FALSE(e->overrideFeatureFlagEditability) << "nothing chosen yet";
    // The sheet may be a child of the window or a top-level widget of its own, so both places are
    // searched.
    platform::Alert* sheet = window.findChild<platform::Alert*>();
    if (!sheet)
        sheet = shownAlert();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    sheet->buttons().at(0)->click();
    // Gives an answer that is delivered through the event loop time to arrive before the override
    // is read.
    QApplication::processEvents();
    EXPECT_TRUE(e->overrideFeatureFlagEditability);
    EXPECT_FALSE(QMXAlert::displayAlertForUneditableEntryIfNeeded(e, &window));
}
