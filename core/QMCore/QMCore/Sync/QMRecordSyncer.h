#pragma once
// The record syncers of the record (juniper) sync: one per record kind
// (templates, named regions, sync settings, visits, devices), all sharing one
// configuration.
//
// Stand-in until the record syncers' passes, pull, merge and push are built:
// each takes its place in the start order and completes at once.

#include "QMCore/NetServices/QMNetServicesStatus.h"
#include "QMCore/NetServices/QMPendingNetService.h"

#include <QUrl>

#include <memory>

class QMCryptoKeySyncer;

namespace platform {
class PersistentStoreCoordinator;
}

// What the net services use to pick the record syncers out of the register.
class QMRecordSyncerProtocol {
public:
    virtual ~QMRecordSyncerProtocol() = default;
    // The entity name of the records it syncs.
    virtual QString recordEntityName() const = 0;
};

struct QMRecordSyncerConfiguration {
    platform::PersistentStoreCoordinator* coordinator = nullptr;
    std::shared_ptr<QMCryptoKeySyncer> cryptoKeySyncer;
    QUrl clientURL; // a copy of the server URL when the net services were made
    std::shared_ptr<QMNetServicesStatus> status;
};

class QMRecordSyncer final : public QMPendingNetService, public QMRecordSyncerProtocol {
public:
    QMRecordSyncer(QString recordEntityName, std::shared_ptr<const QMRecordSyncerConfiguration> configuration)
        : m_recordEntityName(std::move(recordEntityName))
        , m_configuration(std::move(configuration))
    {
    }

    QString recordEntityName() const override { return m_recordEntityName; }
    QString description() const override { return QStringLiteral("QMRecordSyncer<%1>").arg(m_recordEntityName); }
    const QMRecordSyncerConfiguration& configuration() const { return *m_configuration; }

private:
    QString m_recordEntityName;
    std::shared_ptr<const QMRecordSyncerConfiguration> m_configuration;
};
