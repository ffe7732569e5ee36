// A shared journal's members in a real settings window: the owner approves
// one request to join and declines another with clicks, cancels the sheet,
// and the store keeps both answers queued for sync.

#include "Quillmark/Preferences/QMXEditJournalViewController.h"
#include "Quillmark/Preferences/QMXJournalMembersView.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/Preferences/QMXPrefsJournalsViewController.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Sharing/QMPendingParticipant.h"
#include "core/entities/Sharing/tests/SharingTestFixtures.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/entities/Users/QMUserIdentifierCache.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/TextFit.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace journal_members_window_test {

using journalwindowtest::clickAt;
using journalwindowtest::clickOn;
using journalwindowtest::SharedStore;

// Clicks the row of `list` named `name` where the user sees it.
bool clickRow(QTreeWidget* list, const QString& name)
{
    // With no recursive flag, findItems looks only at top-level rows and their first column. Both
    // no match and a duplicate name return false here, before anything is clicked.
    const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    if (found.size() != 1)
        return false;
    // The rectangle is in viewport coordinates, so it is mapped through viewport() and not through
    // the list, whose header would shift the point. Nothing scrolls here: the row must already be
    // in view.
    const QRect rect = list->visualItemRect(found.first());
    // By name: a reload after the store changed may have made the row anew.
    return clickAt(list->viewport()->mapToGlobal(rect.center())) && waitUntil([&] {
        // currentItem() can be null between the click and the selection, so it is tested first.
        // The text compared is column 0, the same column findItems searched.
        return list->currentItem() && list->currentItem()->isSelected() && list->currentItem()->text(0) == name;
    });
}

// The shared journal "Family" of the signed-in owner Ada, with the member
// Ben and two requests to join (Dee and Eve).
QMJournal* familyJournal(QMManagedObjectContext& context)
{
    // The ID "me" has to match the participant given the role "owner" below; that match is what
    // makes the signed-in user this journal's owner.
    sharingtest::signIn(context, QStringLiteral("me"));
    QMJournal* journal = sharingtest::sharedJournal(context, QStringLiteral("S1"));
    journal->setName(QStringLiteral("Family"));
    journal->setJournalType(QMJournalType::shared);
    sharingtest::participant(journal, QStringLiteral("me"), QStringLiteral("owner"), QStringLiteral("Ada"));
    sharingtest::participant(journal, QStringLiteral("u2"), QStringLiteral("participant"), QStringLiteral("Ben"));
    // Each pass makes one request. For "u7" it yields the name Dee and the key "PEM-u7", and the
    // approval queued later must carry exactly that key.
    for (const auto& [userID, name] : { std::pair("u7", "Dee"), std::pair("u8", "Eve") }) {
        QMPendingParticipant* waiting = QMPendingParticipant::insertInManagedObjectContext(&context);
        waiting->setUserID(QString::fromLatin1(userID));
        // A request is tied to its journal by this ID string, so it must equal the "S1" given to
        // sharedJournal. The lookup at the end of the first test uses the same pair of user ID and
        // journal ID.
        waiting->setJournalID(QStringLiteral("S1"));
        waiting->setUserName(QString::fromLatin1(name));
        waiting->setUserPublicKey(QStringLiteral("PEM-") + QString::fromLatin1(userID));
    }
    // Nothing is saved here. The caller saves the context before it opens a window.
    return journal;
}

} // namespace journal_members_window_test

using namespace journal_members_window_test;

// The test runs in three stages: fill and save the store, answer through the window, then tear the
// window down and read the store through a new context. The last stage must not reuse the first
// context, whose objects could show changes that were never saved.
TEST(JournalMembersXvfb, the_owner_answers_requests_with_clicks_and_the_answers_outlive_a_cancelled_sheet)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMManagedObjectContext& context = store.context();
    QMJournal* journal = familyJournal(context);
    // This is the test's only save. Whatever the new context finds beyond these objects was
    // written by the clicks on Approve and Decline.
    ASSERT_TRUE(context.save().ok());

    // The test disposes of this controller itself: it is closed, cleared as the shared one and
    // deleted further down.
    QMXPrefsWC* controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    QMXShowJournalSettings(journal);
    auto* pane = qobject_cast<QMXPrefsJournalsViewController*>(controller->activeVC());
    ASSERT_TRUE(pane);
    // editSheet() is null until the sheet has been opened, so the pointer is tested before its
    // window on every poll.
    ASSERT_TRUE(waitUntil([&] { return pane->editSheet() && pane->editSheet()->window()->isVisible(); }));
    QMXEditJournalViewController* sheet = pane->editSheet();
    QMXJournalMembersView* members = sheet->membersView();
    ASSERT_TRUE(members);
    auto* tabs = sheet->window()->findChild<QTabWidget*>(QStringLiteral("journalSettingsTabs"));
    ASSERT_TRUE(tabs);
    // The window manager places the sheet after it is shown: the tab's spot is read once it settled.
    ASSERT_TRUE(clickOn(tabs->tabBar(), [&] { return tabs->tabBar()->tabRect(1).center(); }));
    ASSERT_TRUE(waitUntil([&] { return members->isVisible(); }))
        << "tab " << tabs->currentIndex() << " shown, the sheet at " << sheet->window()->x() << ","
        << sheet->window()->y();
    // The whole sheet is on the screen, so every control can be reached.
    const QRect screen = sheet->window()->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(sheet->window()->frameGeometry()))
        << sheet->window()->frameGeometry().bottom() << " below " << screen.bottom();
    // Dee and Eve both have to be listed before the picture is taken and before clickRow looks for
    // a name, since clickRow searches only once.
    ASSERT_TRUE(waitUntil([&] { return members->requestsList()->topLevelItemCount() == 2; }));
    const Screenshot shot = saveScreenshot(grabScreenImage(sheet->window()->frameGeometry()),
        QStringLiteral("preferences"), QStringLiteral("journal-members"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    ASSERT_TRUE(clickRow(members->requestsList(), QStringLiteral("Dee")));
    // Selecting a row is what enables the button, and a disabled button ignores clicks, so the
    // click waits for it.
    ASSERT_TRUE(waitUntil([&] { return members->approveButton()->isEnabled(); }));
    ASSERT_TRUE(clickOn(members->approveButton()));
    // An answered request leaves the list. Waiting for the count to fall from 2 to 1 keeps the
    // next click from aiming at Eve's row while the list is still changing.
    ASSERT_TRUE(waitUntil([&] { return members->requestsList()->topLevelItemCount() == 1; }));
    ASSERT_TRUE(clickRow(members->requestsList(), QStringLiteral("Eve")));
    ASSERT_TRUE(waitUntil([&] { return members->declineButton()->isEnabled(); }));
    ASSERT_TRUE(clickOn(members->declineButton()));
    ASSERT_TRUE(waitUntil([&] { return members->requestsList()->topLevelItemCount() == 0; }));
    // Cancel comes after both answers on purpose: it discards the sheet, yet the two answers must
    // still be found in the store below.
    ASSERT_TRUE(clickOn(sheet->cancelButton()));
    // Once editSheet() is null, the pointers taken from the sheet (sheet, members, tabs) must not
    // be used again.
    ASSERT_TRUE(waitUntil([&] { return !pane->editSheet(); }));
    controller->close();
    // The shared pointer is cleared before the delete so that it does not point at a destroyed
    // controller.
    QMXPrefsWC::setShared(nullptr);
    delete controller;

    // What the store holds, as a context made now reads it.
    std::unique_ptr<platform::ManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::MainQueue);
    // The map is keyed by kind and insert replaces an earlier value, so it keeps the last request
    // read of each kind, and its size counts kinds.
    QMap<QString, QJsonObject> queued;
    for (QMSyncRequest* request : QMSyncRequest::fetchRequests(std::nullopt, std::nullopt, *fresh))
        queued.insert(request->kind(), QJsonDocument::fromJson(request->metadata().toUtf8()).object());
    // Whole objects are compared, so an extra or missing key fails as well as a wrong value. If no
    // such request was queued, value() returns an empty object, which does not match either.
    EXPECT_EQ(queued.value(QStringLiteral("pendingParticipantApproval")),
        (QJsonObject { { "userID", "u7" }, { "journalID", "S1" }, { "publicKey", "PEM-u7" } }));
    // Declining needs no key: the object holds just the user and the journal.
    EXPECT_EQ(queued.value(QStringLiteral("pendingParticipantDeletion")),
        (QJsonObject { { "userID", "u8" }, { "journalID", "S1" } }));
    EXPECT_EQ(queued.size(), 2);
    // Answering does not delete the requests. Both rows are still stored and carry the processing
    // flag, although the list no longer showed them.
    for (const char* userID : { "u7", "u8" }) {
        QMPendingParticipant* waiting
            = QMPendingParticipant::pendingParticipant(QString::fromLatin1(userID), QStringLiteral("S1"), *fresh);
        ASSERT_TRUE(waiting) << userID;
        EXPECT_TRUE(waiting->isProcessingValue()) << userID << " stays hidden until sync has answered";
    }
    // The current user sits in a shared cache and not only in this test's store, so it is reset
    // for the tests that run after this one.
    QMUserIdentifierCache::shared().setCurrentUserID(std::nullopt);
}

// The Members tab dark, at 2x and in a large font: every text has its room
// and the members' names read against the list.
TEST(JournalMembersXvfb, the_members_tab_reads_well_dark_at_2x_and_with_a_large_font)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMManagedObjectContext& context = store.context();
    QMJournal* journal = familyJournal(context);
    ASSERT_TRUE(context.save().ok());
    // All looks share one store, while the window is built anew for each. No request is answered
    // in the loop, so every pass finds the same two.
    for (const DesktopLook& look : otherLooks) {
        SCOPED_TRACE(look.name);
        // The scope lives until the end of the pass, so the window is created, drawn and deleted
        // under the same look.
        const DesktopLookScope scope(look);
        QMXPrefsWC* controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
        QMXShowJournalSettings(journal);
        auto* pane = qobject_cast<QMXPrefsJournalsViewController*>(controller->activeVC());
        ASSERT_TRUE(pane);
        ASSERT_TRUE(waitUntil([&] { return pane->editSheet() && pane->editSheet()->window()->isVisible(); }));
        QMXEditJournalViewController* sheet = pane->editSheet();
        QMXJournalMembersView* members = sheet->membersView();
        ASSERT_TRUE(members);
        auto* tabs = sheet->window()->findChild<QTabWidget*>(QStringLiteral("journalSettingsTabs"));
        ASSERT_TRUE(tabs);
        // The tab is switched in code because this test is about drawing, not about clicks.
        tabs->setCurrentIndex(1);
        // The expected counts come from familyJournal: Ada and Ben as participants, Dee and Eve as
        // requests.
        ASSERT_TRUE(waitUntil([&] {
            return members->isVisible() && members->requestsList()->topLevelItemCount() == 2
                && members->participantsList()->topLevelItemCount() == 2;
        }));
        QWidget* window = sheet->window();
        // The sheet's picture once it stops changing (the tab may still be laid out).
        const QImage picture
            = settledImage([&] { return renderedAt(window, look.ratio, window->palette().color(QPalette::Window)); });
        const Screenshot shot = saveScreenshot(picture, QStringLiteral("preferences"),
            QStringLiteral("journal-members-") + QString::fromLatin1(look.name));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        EXPECT_TRUE(cutTextsIn(members).isEmpty()) << cutTextsIn(members).join(u'\n').toStdString();
        // The copy is set to a ratio of 1 so that it is addressed in raw pixels, as the scaled
        // area below is; picture keeps its own ratio.
        QImage flat = picture;
        flat.setDevicePixelRatio(1);
        for (QTreeWidget* list : { members->participantsList(), members->requestsList() }) {
            QWidget* rows = list->viewport();
            // Widget coordinates are scaled to image pixels. At a ratio of 2, a viewport at (10,
            // 40) of 300 by 100 becomes an area at (20, 80) of 600 by 200. Using the viewport
            // leaves out the header.
            const QRect area(rows->mapTo(window, QPoint(0, 0)) * look.ratio, rows->size() * look.ratio);
            QStringList weak;
            for (const TextRun& run : textRunsIn(flat, area)) {
                // A ratio of exactly 4.5 passes. Weaker runs are gathered first, so one failure
                // names all of them for this list.
                if (run.ratio < 4.5)
                    weak.append(describeRun(run));
            }
            EXPECT_TRUE(weak.isEmpty()) << weak.join(u'\n').toStdString();
        }

        // The sheet is dismissed and gone before its window's controller is deleted, and the next
        // look opens a sheet of its own.
        sheet->clickedCancel();
        ASSERT_TRUE(waitUntil([&] { return !pane->editSheet(); }));
        controller->close();
        QMXPrefsWC::setShared(nullptr);
        delete controller;
    }
    QMUserIdentifierCache::shared().setCurrentUserID(std::nullopt);
}
