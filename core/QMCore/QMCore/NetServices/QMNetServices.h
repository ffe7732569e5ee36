#pragma once
// The full net services of the application: the base services plus the
// record syncer.

#include "QMCore/NetServices/QMBaseNetServices.h"
#include "QMCore/Sync/QMSyncer.h"

#include <QString>

#include <memory>
#include <mutex>

class QMNetServices : public QMBaseNetServices {
public:
    // The syncer; null until created. Thread-safe.
    std::shared_ptr<QMSyncer> syncer() const;
    void setSyncer(std::shared_ptr<QMSyncer> syncer);

    // The session token of the signed-in user; empty when signed out.
    QString authToken() const;
    void setAuthToken(const QString& token);

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<QMSyncer> m_syncer;
    QString m_authToken;
};
