#pragma once
// A notification observation that ends when its QMNotificationObserver is
// released.

#include "qmcorefoundation_export.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <memory>

class QMCOREFOUNDATION_TESTING_EXPORT QMNotificationObserver {
public:
    explicit QMNotificationObserver(platform::ObserverToken observer)
        : m_observer(std::move(observer))
    {
    }
    QMNotificationObserver(const QMNotificationObserver&) = delete;
    QMNotificationObserver& operator=(const QMNotificationObserver&) = delete;

    // Observes `center` for `name` (empty: any) from `object` (null: any
    // sender); `block` runs on `queue` when given, else on the posting thread.
    // The observation is removed from the centre that issued it once the
    // returned object is released.
    static std::shared_ptr<QMNotificationObserver> observer(platform::NotificationCenter& center, const QString& name,
        const void* object, platform::OperationQueue* queue, platform::NotificationCenter::Block block);

    bool isObserving() const { return m_observer.isValid(); }

private:
    platform::ObserverToken m_observer;
};
