#pragma once
// Records the change notifications of one criteria, in order.

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QStringList>

namespace criteriatests {

class CriteriaChangeRecorder {
public:
    explicit CriteriaChangeRecorder(const QMFilteredEntriesCriteria& criteria)
        : m_token(
            platform::NotificationCenter::defaultCenter().addObserver(QMFilteredEntriesCriteriaChangedNotification,
                &criteria, {}, [this](const platform::Notification& notification) {
                    m_keys.append(notification.userInfo.value(QMFilteredEntriesCriteriaChangedNameInfoKey).toString());
                }))
    {
    }

    // The changed keys since the last call.
    QStringList take()
    {
        QStringList keys = m_keys;
        m_keys.clear();
        return keys;
    }

private:
    QStringList m_keys;
    platform::ObserverToken m_token;
};

} // namespace criteriatests
