#pragma once
// The in-process notification centre: named broadcasts with an optional
// sender and a user-information map.
//
// Posting is synchronous: every matching observer without an executor has
// run, on the posting thread, before post() returns; observers with an
// executor have had their call handed to it. Observers added during a post
// do not receive that post. All members are thread-safe; see ObserverList.h
// for the exact removal guarantees. Notification names are declared as
// `inline const QString` constants by the code that posts them.

#include "platform_foundation_export.h"
#include "platform/foundation/Executor.h"
#include "platform/foundation/Notifications/ObserverList.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {

struct Notification {
    QString name;
    const void* object = nullptr; // the sender; compared by address only
    QVariantMap userInfo;
};

class PLATFORM_FOUNDATION_EXPORT NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre; never destroyed.
    static NotificationCenter& defaultCenter();

    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

    // Calls `block` for notifications named `name` (empty: any name) from
    // `object` (null: any sender). An empty `executor` runs the block on the
    // posting thread during post().
    [[nodiscard]] ObserverToken addObserver(const QString& name, const void* object, Executor executor, Block block);

    // Same as token.reset().
    void removeObserver(ObserverToken& token);

private:
    struct Filter {
        QString name;
        const void* object = nullptr;
    };
    using List = detail::ObserverList<Filter, Notification>;

    std::shared_ptr<List> m_observers;
};

} // namespace platform
