#pragma once
// The notification syncer: pulls the account's activity notifications page by
// page. Its pull comes with the shared-journal notifications; until then it
// only takes its place in the start order.

#include "QMCore/NetServices/QMPendingNetService.h"

class QMNotificationSyncer final : public QMPendingNetService {
public:
    QString description() const override { return QStringLiteral("QMNotificationSyncer"); }
};
