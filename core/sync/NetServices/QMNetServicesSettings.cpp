// The process-only "allowsMediaNetworkingOverCellular" switch, the dirty-check interval and their
// observers.
#include "core/sync/NetServices/QMNetServicesSettings.h"

QMNetServicesSettings& QMNetServicesSettings::s()
{
    // Allocated once and never deleted, so code still running at process exit finds a live object.
    static QMNetServicesSettings* settings = new QMNetServicesSettings;
    return *settings;
}

void QMNetServicesSettings::setAllowsMediaNetworkingOverCellular(bool allows)
{
    // Exchange swaps and compares in one atomic step: two threads both switching false to true
    // post one change between them.
    if (m_allowsMediaNetworkingOverCellular.exchange(allows) == allows)
        return;
    m_changes.post(allowsMediaNetworkingOverCellularKey, this);
}

void QMNetServicesSettings::setDirtyCheckInterval(double seconds)
{
    // NaN fails the comparison too and becomes 0.
    m_dirtyCheckInterval = seconds > 0 ? seconds : 0.0;
}

platform::ObserverToken QMNetServicesSettings::addObserver(const QString& keyPath, ChangeBlock block) const
{
    return m_changes.addObserver(keyPath, this, {}, [this, block = std::move(block)](const platform::Notification& n) {
        if (block)
            block(*this, n.name);
    });
}
