#pragma once
// One pass over the account's activity-notification feed: pages are read
// from the stored "notificationsSync" cursor on, each page's notifications
// are applied to the stored ones (a notification the server deleted is
// removed), the page's cursor is stored, and the context is saved at the
// end. A failed request or an empty page ends the pass; what earlier pages
// brought is kept. The network waits run on a global queue, every store
// access is a blocking perform on the context.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QMWebClient;
struct QMWebUserNotification;

class QMCORESYNC_TESTING_EXPORT QMSyncNotificationsOperation : public QMAsynchronousSyncOperation {
public:
    QMSyncNotificationsOperation(
        std::shared_ptr<QMWebClient> client, std::shared_ptr<platform::ManagedObjectContext> context);

    const char* typeName() const override { return "QMSyncNotificationsOperation"; }

    static inline const QString cursorName = QStringLiteral("notificationsSync");

protected:
    void main() override;

private:
    void pull();
    // On the context: the notifications of one page, then its cursor.
    void apply(const QList<QMWebUserNotification>& notifications, const QString& cursor);

    std::shared_ptr<QMWebClient> m_client;
};
