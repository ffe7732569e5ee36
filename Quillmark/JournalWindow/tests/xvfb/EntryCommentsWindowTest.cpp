// On an X server: the Comments button of an entry of a shared journal in a
// journal window, driven with real clicks and typing. The button opens the
// entry's Comments window; a comment typed there and posted, a Like on it
// and another reaction chosen from its menu are in the store file with the
// requests that carry them to the server, read back after the windows are
// gone.

#include "Quillmark/EntryDisplay/QMXEntryCommentsButton.h"
#include "Quillmark/EntryDisplay/QMXEntryCommentsView.h"
#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Journals/QMJournalType.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/entities/Users/QMUser.h"

#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/TextFit.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace entry_comments_window_test {

using journalwindowtest::SharedStore;

// A snapshot of the store in plain strings and enum values. Nothing in it points at a managed
// object, so it stays usable after the store it was read from has been torn down.
struct StoredComments {
    // "author: rich text JSON" of each comment of the entry.
    QStringList comments;
    // Each one is "userID:reactionName" with no space after the colon, unlike the comments above.
    // The reactions of all comments go into this one list.
    QStringList reactions;
    QList<QMSyncRequestKind> requests;
};

// What the store file holds, read through a read-only store of its own.
StoredComments storedComments()
{
    // Starts empty and is returned that way when the store cannot be opened, so the caller's check
    // on the number of comments fails rather than this function.
    StoredComments stored;
    auto opened = QMDataModel::prepareReadOnlyBaseContextWithStoreURL(QMDataModel::sharedDataModel()->storeURL());
    if (!opened)
        return stored;
    const std::shared_ptr<QMDataModel> model = *opened;
    {
        // The context belongs to the model, so the reference is kept inside this block and is out
        // of scope before tearDown runs.
        QMManagedObjectContext& context = model->mainContext();
        const QMResult<platform::FetchRequestResult> fetched
            = context.executeFetchRequest(QMEntryComment::fetchRequest());
        // A failed fetch is treated as an empty list. The cast in the loop is unchecked and holds
        // because the request asks for QMEntryComment objects only.
        for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>()) {
            auto* comment = static_cast<QMEntryComment*>(object);
            stored.comments << comment->authorID() + QStringLiteral(": ") + comment->richTextJSON();
            for (QMEntryCommentReaction* reaction : comment->reactions())
                stored.reactions << reaction->userID() + QLatin1Char(':') + reaction->reactionName();
        }
        for (QMSyncRequest* request : QMSyncRequest::fetchRequests(std::nullopt, std::nullopt, context))
            stored.requests << request->requestKind();
    }
    model->tearDown();
    return stored;
}

// Stores one user, U1, and one entry in a shared journal, J1. The tests rely on both identifiers:
// a comment posted in the window is expected to carry U1 as its author, and the comments made by
// hand name J1 as their journal.
QMEntry* fillSharedJournal(QMManagedObjectContext& context)
{
    QMUser* user = QMUser::insertInManagedObjectContext(&context);
    user->setUserID(QStringLiteral("U1"));
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    journal->setName(QStringLiteral("Family"));
    journal->setSyncJournalID(QStringLiteral("J1"));
    // The shared type is what the tests count on for the Comments button to appear; they wait for
    // it before doing anything else.
    journal->setJournalType(QMJournalType::shared);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(journal);
    entry->setCreationDate(QDateTime(QDate(2024, 6, 3), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
    entry->setMarkdownText(QStringLiteral("Picnic by the lake"));
    EXPECT_TRUE(context.save().ok());
    return entry;
}

class EntryCommentsWindowTest : public testing::Test {
protected:
    // The preferences are reached through one shared object, so the journal choice is reset before
    // each test, ahead of any window being opened.
    void SetUp() override { QMXPrefs::s().setSelectedJournalIDs(std::nullopt); }
};

TEST_F(EntryCommentsWindowTest, a_comment_typed_and_posted_in_the_comments_window_and_its_reactions_are_stored)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMEntry* entry = fillSharedJournal(store.context());
    {
        // The controller lives in an inner block, so the windows are destroyed before the store
        // file is read back at the end. The store is declared outside and outlives them, as the
        // entry pointer needs.
        MainWindowController controller(nullptr);
        ASSERT_TRUE(journalwindowtest::openJournalWindow(controller, journalwindowtest::scaledWindowSize()));
        JournalWindowRootViewController* root = controller.rootViewController();
        root->selection()->selectEntry(entry);
        QMXEntryCommentsButton* button = root->entryDisplayController()->commentsButton();
        ASSERT_TRUE(waitUntil([&] { return button->isVisible(); })) << "no Comments button for a shared entry";
        EXPECT_EQ(button->text(), QStringLiteral("0"));

        ASSERT_TRUE(journalwindowtest::clickOn(button));
        // The view does not exist until the button has opened it, so the pointer is tested before
        // its visibility on every poll.
        ASSERT_TRUE(waitUntil([&] { return button->commentsView() && button->commentsView()->isVisible(); }));
        QMXEntryCommentsView* view = button->commentsView();
        QWidget* commentsWindow = view->window();
        // Typed keys go through the X server to the active window, so the test waits for the
        // activation and then for the field's focus. Typing any earlier could send the text to the
        // journal window.
        ASSERT_TRUE(waitUntil([&] { return commentsWindow->isActiveWindow(); }));
        ASSERT_TRUE(waitUntil([&] { return view->commentField()->hasFocus(); })) << "the field takes the keys";
        ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Count me in")));
        // Waits for the whole text to arrive before Post is clicked; otherwise the comment could
        // be posted with its last letters missing.
        ASSERT_TRUE(waitUntil([&] { return view->commentField()->text() == QStringLiteral("Count me in"); }));
        ASSERT_TRUE(journalwindowtest::clickOn(view->postButton()));
        ASSERT_TRUE(waitUntil([&] { return view->commentRows().size() == 1; })) << "the posted comment is listed";
        EXPECT_EQ(view->commentRows()[0]->findChild<QLabel*>(QStringLiteral("commentText"))->text(),
            QStringLiteral("Count me in"));
        // The count on the button follows the post: it read "0" before and has to reach "1"
        // without the window being opened again.
        ASSERT_TRUE(waitUntil([&] { return button->text() == QStringLiteral("1"); }));

        // The new row's place on the screen once its layout has run: the
        // click goes where the user sees the button.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* like = view->commentRows()[0]->findChild<QToolButton*>(QStringLiteral("commentLikeButton"));
        ASSERT_TRUE(waitUntil([&] { return like->isVisible(); }));
        ASSERT_TRUE(journalwindowtest::clickOn(like));
        ASSERT_TRUE(waitUntil([&] {
            // The row is looked up again on each poll, since the list may build new rows when a
            // reaction changes. value(0) gives null on an empty list, where indexing with [0]
            // would be invalid.
            auto* shown = view->commentRows().value(0)
                ? view->commentRows()[0]->findChild<QToolButton*>(QStringLiteral("commentLikeButton"))
                : nullptr;
            return shown && shown->isChecked();
        })) << "like visible "
            << like->isVisible() << " at " << like->mapToGlobal(QPoint()).x() << "," << like->mapToGlobal(QPoint()).y()
            << " window at " << commentsWindow->geometry().x() << "," << commentsWindow->geometry().y() << " size "
            << commentsWindow->width() << "x" << commentsWindow->height();

        // Another reaction chosen from the row's menu replaces the like. The
        // menu runs its own event loop until it closes, so the click on its
        // item comes from inside that loop, once the menu shows.
        auto* react = view->commentRows()[0]->findChild<QToolButton*>(QStringLiteral("commentReactionButton"));
        ASSERT_TRUE(react);
        QMenu* reactions = react->menu();
        // The action is found by its object name, so the test does not depend on the wording shown
        // in the menu.
        QAction* love = reactions->findChild<QAction*>(QStringLiteral("commentReaction-love"));
        ASSERT_TRUE(love);
        bool chosen = false;
        QTimer chooser;
        // The timer looks every 100 ms whether the menu can be clicked. Its ticks are delivered by
        // whichever event loop is running, the menu's own included.
        chooser.setInterval(100);
        QElapsedTimer waiting;
        waiting.start();
        // The handler has three outcomes: close a menu still open after its item was clicked and
        // 30 seconds have passed, wait for the next tick, or click the item. It captures the
        // locals by reference, which works because the timer is destroyed in the same scope as
        // they are.
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            if (chosen && reactions->isVisible() && waiting.hasExpired(30'000)) {
                // A click that missed the item: the menu goes, so the test fails rather than hangs.
                reactions->close();
                return;
            }
            // An empty geometry means the menu has not laid out the item yet, and its centre would
            // be the wrong place to click. Returning leaves the attempt to a later tick.
            if (chosen || !reactions->isVisible() || reactions->actionGeometry(love).isEmpty())
                return;
            // The flag takes the result of the click, so a click that could not be sent is tried
            // again on the next tick, while one that was sent is not repeated.
            chosen = journalwindowtest::clickAt(reactions->mapToGlobal(reactions->actionGeometry(love).center()));
        });
        // Has to be running before the button is clicked, because the code after the click may not
        // get its turn until the menu has closed.
        chooser.start();
        ASSERT_TRUE(journalwindowtest::clickOn(react));
        ASSERT_TRUE(waitUntil([&] {
            auto* counts = view->commentRows().isEmpty()
                ? nullptr
                : view->commentRows()[0]->findChild<QLabel*>(QStringLiteral("commentReactions"));
            // The comparison is exact: a Like still counted beside the new reaction would make the
            // text longer and the wait would run out.
            return counts && counts->text() == QStringLiteral("Love 1");
        })) << "the chosen reaction is the user's one reaction";
        EXPECT_TRUE(chosen);
        const Screenshot shot = saveScreenshot(grabScreenImage(commentsWindow->frameGeometry()),
            QStringLiteral("journal-window"), QStringLiteral("comments"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
        ASSERT_TRUE(waitUntil([&] { return !button->commentsView(); })) << "Escape closes the Comments window";
        controller.close();
    }

    // The windows and their controller are gone by now, so what is compared here can only have
    // come from the file.
    const StoredComments stored = storedComments();
    ASSERT_EQ(stored.comments.size(), 1);
    EXPECT_TRUE(stored.comments[0].startsWith(QStringLiteral("U1: ")));
    // Author and text are checked separately instead of comparing the whole JSON, so other fields
    // in the rich text do not matter.
    EXPECT_TRUE(stored.comments[0].contains(QStringLiteral("Count me in")));
    // The full list is compared, so a Like left in the store beside the new reaction would fail
    // here even if the window no longer showed it.
    EXPECT_EQ(stored.reactions, QStringList { QStringLiteral("U1:love") });
    // Only the presence of the two upload requests is asked for; the journal and the entry may
    // have queued requests of their own.
    EXPECT_TRUE(stored.requests.contains(QMSyncRequestKind::entryCommentUpload));
    EXPECT_TRUE(stored.requests.contains(QMSyncRequestKind::entryCommentReactionUpload));
}

using Look = DesktopLook;

// The base fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second testing::Test base.
class EntryCommentsLook : public EntryCommentsWindowTest, public testing::WithParamInterface<Look> { };

// The Comments window with a member's comment (in the member's colour) and
// the user's own, dark, at 2x and in a large font: every text has its room
// and each row's texts read against the window.
TEST_P(EntryCommentsLook, the_comments_window_reads_well)
{
    QM_REQUIRE_XVFB();
    const Look look = GetParam();
    // Declared ahead of the store and the controller, and so destroyed after them: the look stays
    // in force for as long as the window exists.
    const DesktopLookScope desktopLook(look);
    SharedStore store;
    QMManagedObjectContext& context = store.context();
    QMEntry* entry = fillSharedJournal(context);
    // The participant hangs on the journal through this record: the journal has the info, and
    // Robin is attached to the info with the user identifier that the first comment names as its
    // author.
    auto* info = QMSharedJournalInfo::insertInManagedObjectContext(&context);
    info->setJournal(entry->journal());
    QMParticipant* robin = QMParticipant::insertInManagedObjectContext(&context);
    robin->setUserID(QStringLiteral("U2"));
    robin->setName(QStringLiteral("Robin"));
    robin->setProfileColorName(QStringLiteral("SharedJournalColor1"));
    robin->setRole(QStringLiteral("participant"));
    robin->setSharedJournalInfo(info);
    // One comment by Robin (U2) and one by the user (U1), so that the window has a row of each
    // kind to draw.
    const struct {
        const char* uuid;
        const char* author;
        const char* text;
    } comments[] = { { "C1", "U2", "Shall we bring the blue blanket?" }, { "C2", "U1", "Count me in" } };
    int minutes = 0;
    for (const auto& c : comments) {
        QMEntryComment* comment = QMEntryComment::insertInManagedObjectContext(&context);
        comment->setUuid(QString::fromLatin1(c.uuid));
        comment->setJournalID(QStringLiteral("J1"));
        comment->setEntryID(entry->uuid());
        comment->setAuthorID(QString::fromLatin1(c.author));
        // The JSON is put together without escaping, so the texts above must not contain quotes or
        // backslashes. The second one becomes {"contents":[{"text":"Count me in"}]}.
        comment->setRichTextJSON(
            QStringLiteral(R"({"contents":[{"text":")") + QString::fromLatin1(c.text) + QStringLiteral(R"("}]})"));
        // The minutes are raised before they are used, which puts the comments at 9:05 and 9:10
        // and gives them distinct times in the order of the array.
        comment->setCreationDate(QDateTime(QDate(2024, 6, 3), QTime(9, minutes += 5), QTimeZone::utc()));
        comment->setEntry(entry);
    }
    ASSERT_TRUE(context.save().ok());

    MainWindowController controller(nullptr);
    ASSERT_TRUE(journalwindowtest::openJournalWindow(controller, journalwindowtest::scaledWindowSize()));
    JournalWindowRootViewController* root = controller.rootViewController();
    root->selection()->selectEntry(entry);
    QMXEntryCommentsButton* button = root->entryDisplayController()->commentsButton();
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
    // Opened by a direct call, since this test is about how the window looks; the click on the
    // button is covered by the test above.
    button->showComments();
    ASSERT_TRUE(waitUntil([&] { return button->commentsView() && button->commentsView()->isVisible(); }));
    QMXEntryCommentsView* view = button->commentsView();
    ASSERT_TRUE(waitUntil([&] { return view->commentRows().size() == 2; }));
    QWidget* window = view->window();
    // Each pass delivers the layout requests posted so far, and laying out one level can post
    // requests for the next, hence several passes before the rows are measured.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    const QImage picture = renderedAt(window, look.ratio, window->palette().color(QPalette::Window));
    const Screenshot shot = saveScreenshot(
        picture, QStringLiteral("journal-window"), QStringLiteral("comments-") + QString::fromLatin1(look.name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    EXPECT_TRUE(cutTextsIn(window).isEmpty()) << cutTextsIn(window).join(u'\n').toStdString();

    QImage flat = picture;
    // Text is looked for in picture pixels, so the image's own scaling is switched off and the
    // label areas below are multiplied by the ratio instead.
    flat.setDevicePixelRatio(1);
    // Each text of each row on its own, the author's name in its colour too.
    // A short bold name may fill its box like a shape and go unmeasured;
    // at least one of them is measured.
    int measuredAuthors = 0;
    for (QWidget* row : view->commentRows()) {
        for (const char* name : { "commentAuthor", "commentDate", "commentText" }) {
            auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            const QRect area(label->mapTo(window, QPoint(0, 0)) * look.ratio, label->size() * look.ratio);
            const QList<TextRun> runs = textRunsIn(flat, area);
            // An author's name without measurable text is only left out of the count, while a date
            // or a comment text without any fails at once. With two rows, one measured name is
            // enough for the check after the loop.
            const bool author = qstrcmp(name, "commentAuthor") == 0;
            if (author)
                measuredAuthors += runs.isEmpty() ? 0 : 1;
            else
                EXPECT_FALSE(runs.isEmpty()) << name << " shows nothing";
            // Gathered for one label at a time, so that a failure says which of the three texts is
            // too faint.
            QStringList weak;
            for (const TextRun& run : runs) {
                if (run.ratio < 4.5)
                    weak.append(describeRun(run));
            }
            EXPECT_TRUE(weak.isEmpty()) << name << ": " << weak.join(u'\n').toStdString();
        }
    }
    EXPECT_GT(measuredAuthors, 0);
    window->close();
    // The button must have let go of its view before the journal window that holds the button is
    // closed.
    ASSERT_TRUE(waitUntil([&] { return !button->commentsView(); }));
    controller.close();
}

INSTANTIATE_TEST_SUITE_P(
    Looks, EntryCommentsLook, testing::ValuesIn(otherLooks), [](const testing::TestParamInfo<Look>& info) {
        // The look's name also ends the screenshot's name, where hyphens are fine; a GoogleTest
        // parameter name may not contain them.
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace entry_comments_window_test
