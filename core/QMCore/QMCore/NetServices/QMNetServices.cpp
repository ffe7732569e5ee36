#include "QMCore/NetServices/QMNetServices.h"

std::shared_ptr<QMSyncer> QMNetServices::syncer() const
{
    std::lock_guard lock(m_mutex);
    return m_syncer;
}

void QMNetServices::setSyncer(std::shared_ptr<QMSyncer> syncer)
{
    std::lock_guard lock(m_mutex);
    m_syncer = std::move(syncer);
}

QString QMNetServices::authToken() const
{
    std::lock_guard lock(m_mutex);
    return m_authToken;
}

void QMNetServices::setAuthToken(const QString& token)
{
    std::lock_guard lock(m_mutex);
    m_authToken = token;
}
