#pragma once
// A block registration on a notification centre kept as a token: the token
// removes the registration when it is told to stop or is destroyed, so a
// controller only keeps the token in a field.
//
// The token refers to the centre it was made with; the centres of the
// platform live for the whole process, so the centre always outlives it.

#include "qmxkit_export.h"
#include "platform/foundation/Executor.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QString>

#include <memory>
#include <mutex>

class QMXKIT_TESTING_EXPORT QMXNotificationObserver {
public:
    QMXNotificationObserver(platform::NotificationCenter* center, platform::ObserverToken observer);
    ~QMXNotificationObserver();
    QMXNotificationObserver(const QMXNotificationObserver&) = delete;
    QMXNotificationObserver& operator=(const QMXNotificationObserver&) = delete;

    // Removes the registration, then forgets the centre; a second call finds
    // nothing to remove.
    void stopObserving();

    // Any thread.
    platform::NotificationCenter* center() const;
    bool isObserving() const;

private:
    mutable std::mutex m_mutex;
    platform::NotificationCenter* m_center = nullptr;
    platform::ObserverToken m_observer;
};

// Registers `block` for `name` (empty: any name) from `object` (null: any
// sender); it runs through `queue` (empty: on the posting thread).
[[nodiscard]] QMXKIT_TESTING_EXPORT std::unique_ptr<QMXNotificationObserver> addQmxNotificationObserver(
    platform::NotificationCenter& center, const QString& name, const void* object, platform::Executor queue,
    platform::NotificationCenter::Block block);

// The same on the main queue: the block runs on the main thread whichever
// thread posts.
[[nodiscard]] QMXKIT_TESTING_EXPORT std::unique_ptr<QMXNotificationObserver> addQmxNotificationObserver(
    platform::NotificationCenter& center, const QString& name, const void* object,
    platform::NotificationCenter::Block block);
