#pragma once
// The poll driver of the net services: asks the services to look for new
// server data now and then. Its polling comes with a later step; until then
// it only takes its place in the start order.

#include "QMCore/NetServices/QMPendingNetService.h"

class QMNetPollingManager final : public QMPendingNetService {
public:
    QString description() const override { return QStringLiteral("QMNetPollingManager"); }
};
