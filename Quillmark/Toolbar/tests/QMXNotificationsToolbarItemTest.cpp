// The journal window's Notifications button and its list, driven through the
// toolbar: the unread count on the button, the list of the store's
// notifications newest first with their texts and authors, the seen mark
// the opening makes, and a chosen row marking its notification read
// (queueing the request for the server) and showing its entry.

#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/Toolbar/QMXNotificationsToolbarItem.h"
#include "Quillmark/Toolbar/QMXNotificationsViewController.h"

#include "QtTestPrinters.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Popovers/QMXPopover.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/entities/Sharing/QMUserNotification.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/entities/Users/QMUser.h"

#include "platform/ui/Responder.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Receives the action that shows an entry and keeps the entry resolved from its sender. Tests use
// the list to tell which entry was shown and that nothing was shown when the notification has
// none.
class ReadingRoot : public QObject, public platform::Responder {
public:
    ReadingRoot()
    {
        registerAction(QMXResponderActions::handleReadForEntry,
            [this](const platform::ActionSender& sender) { read.append(QMXEntryOfSender(sender)); });
    }
    QList<QMEntry*> read;
};

class QMXNotificationsToolbarItemTest : public ::testing::Test {
public:
    // Prepares what the notifications' metadata refers to: journal J1, participant U1 and entry
    // E1. The button and list texts are built from these, so the identifiers must match the JSON
    // in `storeTwo`. The current user is ME, which makes Ada someone else.
    void SetUp() override
    {
        store = std::make_unique<QMTestStore>();
        QMUser::insertInManagedObjectContext(&context())->setUserID(QStringLiteral("ME"));
        journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(QStringLiteral("Garden"));
        journal->setSyncJournalID(QStringLiteral("J1"));
        auto* info = QMSharedJournalInfo::insertInManagedObjectContext(&context());
        // The participant hangs on the journal's shared info. Without this link the journal would
        // have no participant from whom to take the name "Ada Lovelace".
        journal->setSharedJournalInfo(info);
        auto* ada = QMParticipant::insertInManagedObjectContext(&context());
        ada->setUserID(QStringLiteral("U1"));
        ada->setName(QStringLiteral("Ada Lovelace"));
        info->addParticipantSetObject(ada);
        entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        entry->setUuid(QStringLiteral("E1"));
        QMTestStore::save(context());
    }

    // Kept apart from SetUp so that a test can store notifications first and see what the toolbar
    // makes of them at its start. The selection plug-in is added before the toolbar gets the
    // filter, and the window is shown because the popover opens at its button.
    void install()
    {
        filter = QMFilteredEntriesResultsController::create(&context());
        filter->addServicePlugin(QMFilteredEntriesSelection::create());
        splitter = new QSplitter(&window);
        for (int i = 0; i < 3; ++i)
            splitter->addWidget(new QWidget(splitter));
        window.setCentralWidget(splitter);
        toolbar.setContentVC(&root);
        toolbar.setFilter(filter);
        toolbar.setSplitViewController(splitter);
        toolbar.install(window.addToolBar(QStringLiteral("main")));
        window.show();
        settle();
    }

    // Inserts without saving; the caller decides when to save, and one test relies on the unsaved
    // state. Dates are counted back from now, so 2 hours means 7200 seconds ago. An unread
    // notification simply has no read date.
    QMUserNotification* notification(
        const QString& id, const QString& event, int hoursAgo, bool read, const QString& metadata)
    {
        QMUserNotification* n = QMUserNotification::insertInManagedObjectContext(&context());
        n->setNotificationID(id);
        n->setEvent(event);
        n->setMetadata(metadata);
        n->setCreationDate(QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo));
        if (read)
            n->setReadDate(QDateTime::currentDateTimeUtc().addSecs(-60));
        return n;
    }
    // The two the tests read: one unread entry notification and an older read one.
    void storeTwo()
    {
        notification("n-old", "shared_journal_user_joined", 30, true, R"({"journal_id":"J1","user_id":"U1"})");
        notification(
            "n-new", "shared_journal_entry_added", 2, false, R"({"journal_id":"J1","user_id":"U1","entry_id":"E1"})");
        // This kind has no text. It is unread and the newest of the three, so if it were not
        // filtered out the button would show 2 and it would take row 0 from n-new.
        notification("n-odd", "shared_journal_poll_started", 1, false, R"({"journal_id":"J1"})");
        QMTestStore::save(context());
    }

    QMManagedObjectContext& context() { return store->mainContext(); }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QToolButton* button() { return toolbar.buttonWithIdentifier(QMXMainToolbar::notificationsIdentifier); }
    // The tests call this after a click on the button has opened the list.
    QMXNotificationsViewController* list() { return toolbar.notificationsItem()->listController(); }
    // Finds a label in the row's widget by object name. A missing row widget or label gives
    // "(none)", which fails the comparison with a readable text and cannot be confused with an
    // empty label.
    QString rowText(int row, const char* label)
    {
        QWidget* widget = list()->listWidget()->itemWidget(list()->listWidget()->item(row));
        auto* found = widget ? widget->findChild<QLabel*>(QString::fromLatin1(label)) : nullptr;
        return found ? found->text() : QStringLiteral("(none)");
    }
    bool rowMarkedUnread(int row)
    {
        QWidget* widget = list()->listWidget()->itemWidget(list()->listWidget()->item(row));
        auto* marker = widget ? widget->findChild<QLabel*>(QStringLiteral("unreadMarker")) : nullptr;
        // A row is unread when its marker holds a picture. A label without one counts as read, and
        // so does a row that has no marker at all.
        return marker && !marker->pixmap().isNull();
    }
    // Returns the number of queued requests, while the notification identifiers inside them are
    // appended to `ids`. The list is not cleared here, so a second call needs an emptied one. A
    // request that cannot be decoded still counts but adds no identifier.
    int markAsReadRequests(QStringList* ids)
    {
        const QList<QMSyncRequest*> requests
            = QMSyncRequest::fetchRequests(QMSyncRequestKind::notificationMarkAsRead, std::nullopt, context());
        for (QMSyncRequest* request : requests) {
            if (const auto record = request->decodeMetadata<NotificationMarkAsReadRequest>())
                ids->append(record->notificationIDs);
        }
        return int(requests.size());
    }

    // Destroyed from the bottom up: the toolbar goes before the root, window and filter it uses,
    // and the store goes last.
    std::unique_ptr<QMTestStore> store;
    QMJournal* journal = nullptr;
    QMEntry* entry = nullptr;
    std::shared_ptr<QMFilteredEntriesResultsController> filter;
    QMainWindow window;
    QSplitter* splitter = nullptr;
    ReadingRoot root;
    QMXMainToolbar toolbar;
};

TEST_F(QMXNotificationsToolbarItemTest, the_button_counts_unread_notifications_of_known_kinds_as_the_store_changes)
{
    storeTwo();
    install();
    ASSERT_NE(button(), nullptr);
    // Three are stored but one counts: n-old is already read and n-odd is of an unknown kind.
    EXPECT_EQ(button()->text(), "1");
    EXPECT_TRUE(button()->accessibleName().startsWith("Notifications")) << button()->accessibleName().toStdString();
    EXPECT_TRUE(button()->accessibleName().contains("1 unread"));

    notification("n-more", "shared_journal_comment_added", 0, false, R"({"journal_id":"J1","user_id":"U1"})");
    settle();
    EXPECT_EQ(button()->text(), "2") << "an unsaved insert counts at once";

    // n-new and n-more were unread; marking the first leaves n-more, hence 1. The mark is made
    // directly in the store, not through the list, so the button has to follow the store's
    // changes.
    QMUserNotification::markNotificationsAsRead({ "n-new" }, context());
    settle();
    EXPECT_EQ(button()->text(), "1") << "a mark made in the store shows too";
}

TEST_F(QMXNotificationsToolbarItemTest, the_list_shows_the_notifications_newest_first_and_opening_it_marks_them_seen)
{
    storeTwo();
    install();
    // The starting value for the check further down: without something unseen here, a count of 0
    // after opening would prove nothing.
    ASSERT_EQ(QMUserNotification::unseenNotificationCount(context()), 2);
    QTest::mouseClick(button(), Qt::LeftButton);
    settle();
    ASSERT_NE(toolbar.notificationsItem()->popover(), nullptr);
    EXPECT_TRUE(toolbar.notificationsItem()->popover()->isShown());

    ASSERT_EQ(list()->listWidget()->count(), 2) << "the unknown kind has no text and is left out";
    // Row 0 is n-new from 2 hours ago and row 1 is n-old from 30 hours ago. The sentences come
    // from the metadata, with U1 turned into Ada Lovelace and J1 into Garden.
    EXPECT_EQ(rowText(0, "notificationTitle"), "Journal entry added");
    EXPECT_EQ(rowText(0, "notificationBody"), "Ada Lovelace added an entry in Garden");
    EXPECT_TRUE(rowText(0, "notificationByline").startsWith("Ada Lovelace · "))
        << rowText(0, "notificationByline").toStdString();
    // The time the test itself takes only adds to the 7200 seconds, so the age cannot drop below
    // two hours.
    EXPECT_TRUE(rowText(0, "notificationByline").contains("2 hours ago"));
    EXPECT_EQ(rowText(1, "notificationBody"), "Ada Lovelace joined the journal Garden");
    EXPECT_TRUE(rowMarkedUnread(0));
    EXPECT_FALSE(rowMarkedUnread(1));
    // The marker is a picture, so the unread state must also be in the item's accessible text for
    // a screen reader.
    EXPECT_TRUE(list()->listWidget()->item(0)->data(Qt::AccessibleTextRole).toString().startsWith("Unread. "));
    EXPECT_FALSE(list()->emptyLabel()->isVisible());

    EXPECT_EQ(QMUserNotification::unseenNotificationCount(context()), 0) << "opening the list marks it seen";
    EXPECT_EQ(button()->text(), "1") << "seen is not read";
    QStringList ids;
    EXPECT_EQ(markAsReadRequests(&ids), 0) << "seeing tells the server nothing";

    // The popover is checked without settling, so the second click has to close it at once.
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_FALSE(toolbar.notificationsItem()->popover()->isShown()) << "the button closes it again";
}

TEST_F(QMXNotificationsToolbarItemTest, choosing_a_row_marks_it_read_queues_the_request_and_shows_its_entry)
{
    storeTwo();
    install();
    QTest::mouseClick(button(), Qt::LeftButton);
    settle();
    QListWidget* rows = list()->listWidget();
    // The notification is held on to because the checks below look at it after the list has
    // closed.
    QMUserNotification* chosen = list()->notifications().at(0);
    ASSERT_EQ(chosen->notificationID(), "n-new");
    // A list receives its mouse events on the viewport, and `visualItemRect` is given in the
    // viewport's coordinates, so the click goes there and not to the list widget itself.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(0)).center());
    settle();

    EXPECT_TRUE(chosen->readDate().isValid());
    EXPECT_FALSE(context().hasChanges()) << "the mark and its request are saved";
    QStringList ids;
    EXPECT_EQ(markAsReadRequests(&ids), 1);
    EXPECT_EQ(ids, QStringList { "n-new" });
    // The entry is found through `entry_id` E1 in the metadata and reaches the root exactly once.
    EXPECT_EQ(root.read, QList<QMEntry*> { entry });
    EXPECT_FALSE(toolbar.notificationsItem()->popover()->isShown());
    EXPECT_EQ(button()->text(), QString()) << "nothing is unread now";

    // A read one is chosen by the keyboard: no second request, no entry to show.
    QTest::mouseClick(button(), Qt::LeftButton);
    settle();
    // Opened a second time, the list is fetched again, so the test does not depend on the widget
    // being the same one.
    rows = list()->listWidget();
    rows->setFocus();
    // Row 1 is n-old, which is already read and whose metadata names no entry.
    rows->setCurrentRow(1);
    QTest::keyClick(rows, Qt::Key_Return);
    settle();
    // The helper appends, so the identifier from the first call has to go. The count of 1 is the
    // request queued earlier; choosing n-old added none.
    ids.clear();
    EXPECT_EQ(markAsReadRequests(&ids), 1);
    EXPECT_EQ(root.read.size(), 1);
    EXPECT_FALSE(toolbar.notificationsItem()->popover()->isShown());
}

TEST_F(QMXNotificationsToolbarItemTest, a_notification_deleted_while_the_list_is_open_is_not_chosen)
{
    storeTwo();
    install();
    QTest::mouseClick(button(), Qt::LeftButton);
    settle();
    ASSERT_EQ(list()->listWidget()->count(), 2);
    // As a sync pass does when the server reports it deleted.
    context().deleteObject(list()->notifications().at(0));
    // Deleted and saved while its row is on display, so the open list has to cope with an object
    // that no longer exists.
    QMTestStore::save(context());
    settle();
    // Called directly because the test is about the row's number, not about a click. If row 0 is
    // now n-old, that one is read and has no entry, so the result is the same: no request and
    // nothing shown.
    list()->activateRow(0);
    settle();
    QStringList ids;
    EXPECT_EQ(markAsReadRequests(&ids), 0);
    EXPECT_TRUE(root.read.isEmpty());
}

TEST_F(QMXNotificationsToolbarItemTest, without_notifications_the_list_says_so)
{
    // Nothing is stored, so the button has no count and its accessible name is the bare word,
    // without an unread part.
    install();
    EXPECT_EQ(button()->text(), QString());
    EXPECT_EQ(button()->accessibleName(), "Notifications");
    QTest::mouseClick(button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(list()->listWidget()->count(), 0);
    // The label takes the place of the list; the two are not shown together. Visibility is
    // meaningful here because the popover is open, and the wording of the label is left free as
    // long as there is some.
    EXPECT_TRUE(list()->emptyLabel()->isVisible());
    EXPECT_FALSE(list()->listWidget()->isVisible());
    EXPECT_FALSE(list()->emptyLabel()->text().isEmpty());
}

} // namespace
