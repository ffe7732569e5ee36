// One pass over the notification feed from "notificationsSync": pulling pages, applying them and
// storing the cursor.
#include "core/sync/Sync/Sharing/QMSyncNotificationsOperation.h"

#include "core/sync/Sync/Feed/QMSyncCursorPages.h"

#include "core/entities/Sharing/QMUserNotification.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Sharing/QMWebUserNotification.h"

#include "platform/dispatch/DispatchQueue.h"

// Moves a pass off the operation queue: main() starts a block on a global queue, where pull()
// reads the stored cursor and follows the pages, handing the notifications of a page to apply().
// That method writes the notifications and the cursor in one block on the context, so no other
// block there can save the cursor without the notifications it stands for. The save comes after
// pull() returns, and the operation is marked finished only after the save.
QMSyncNotificationsOperation::QMSyncNotificationsOperation(
    std::shared_ptr<QMWebClient> client, std::shared_ptr<platform::ManagedObjectContext> context)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_client(std::move(client))
{
}

void QMSyncNotificationsOperation::main()
{
    // A cancelled operation never gets here: the platform finishes it
    // without running main(). Once running, the pass goes to its end.
    markExecuting();
    // Even with nothing to do the operation has to be marked finished, or a queue that runs one
    // operation at a time would wait on it for good.
    if (!m_client) {
        markFinished();
        return;
    }
    // The block owns a reference to the operation, which therefore stays alive after main() has
    // returned and until the block is done.
    auto self = std::static_pointer_cast<QMSyncNotificationsOperation>(shared_from_this());
    platform::DispatchQueue::global(platform::QualityOfService::Default).async([self] {
        self->pull();
        platform::ManagedObjectContext& moc = self->context();
        // Saving before markFinished() means that a pass waiting behind this one starts from a
        // cursor that has already been through the save.
        moc.performAndWait([&] { saveIfPossible(moc); });
        self->markFinished();
    });
}

void QMSyncNotificationsOperation::pull()
{
    // Stays empty when there is no cursor record or its text is null, as on a first pass; the log
    // then shows "-" in its place.
    std::optional<QString> cursor;
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] {
        if (QMSyncCursor* stored = QMSyncCursor::cursor(cursorName, moc); stored && !stored->cursor().isNull())
            cursor = stored->cursor();
    });
    // The fetch lambda runs outside any block on the context, so a slow answer does not hold up
    // other work on the context's queue.
    QMFollowSyncCursorPages(
        cursor, [&](const std::optional<QString>& from) { return m_client->fetchNotificationFeed(from); },
        [](const QMWebUserNotificationFeed& page) -> const QList<QMWebUserNotification>& { return page.notifications; },
        [&](const QList<QMWebUserNotification>& notifications, const QString& next) { apply(notifications, next); },
        [] { return false; },
        { [](const QMError& error) {
             QMSyncEngineLogError("NOTIFICATIONS - Fetch Error: %@", error.localizedDescription());
         },
            [](const std::optional<QString>& from) {
                QMSyncEngineLogDebug(
                    "NOTIFICATIONS - No new notifications since %@", from.value_or(QStringLiteral("-")));
            },
            [](int count) { QMSyncEngineLogInfo("NOTIFICATIONS - Successfully retrieved %d notifications", count); },
            [](const QString& repeated) {
                QMSyncEngineLogError(
                    "NOTIFICATIONS - The server repeated cursor %@ with more to come: stopping this pass", repeated);
            } });
}

void QMSyncNotificationsOperation::apply(const QList<QMWebUserNotification>& notifications, const QString& cursor)
{
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] {
        QMSyncEngineLogInfo("NOTIFICATIONS - Upserting %d notifications", int(notifications.size()));
        for (const QMWebUserNotification& notification : notifications) {
            // This lookup only decides whether a deletion is logged. The apply call below runs for
            // each notification, deleted or not.
            if (notification.deletedDate.wrappedValue()
                && QMUserNotification::fetchNotification(notification.notificationID, moc))
                QMSyncEngineLogInfo("NOTIFICATIONS - deleting notification %@.", notification.notificationID);
            QMUserNotification::apply(notification, moc);
        }
        QMSyncCursor* stored = QMSyncCursor::cursor(cursorName, moc);
        // The first page ever applied creates the record under the name pull() looks up; later
        // pages and passes reuse it.
        if (!stored) {
            stored = QMSyncCursor::insertInManagedObjectContext(&moc);
            stored->setName(cursorName);
        }
        if (stored->cursor() != cursor)
            stored->setCursor(cursor);
    });
}
