#pragma once
// Notifications between processes of the same user session, carried as
// D-Bus signals on the session bus.
//
// Wire form: a signal from object path kDistributedNotificationPath,
// interface kDistributedNotificationInterface, member "Posted", with the
// arguments (s name, x sender process id, a{sv} user information). User
// information holds property-list values: strings (s), integers (x, or t
// above INT64_MAX), reals (d), Booleans (b), data (ay), dates (a structure
// (x) of milliseconds since 1970 UTC), arrays (av) and dictionaries (a{sv}),
// at most 16 levels deep. Entries of other D-Bus types from foreign senders
// are dropped.
//
// Delivery: signals arrive on the main thread (the thread of the
// QCoreApplication, while its event loop runs); each matching observer's
// block then runs there, or is handed to its executor. A process receives
// its own notifications too, in the same way, unless an observer asks for
// other processes only.
//
// Without a session bus (DBUS_SESSION_BUS_ADDRESS unset, no
// QCoreApplication, or a failed connection) every member is a silent no-op
// that neither blocks nor fails.

#include "platform_foundation_export.h"
#include "platform/foundation/Executor.h"
#include "platform/foundation/Notifications/ObserverList.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>

class QDBusMessage;

namespace platform {

inline const QString kDistributedNotificationPath = QStringLiteral("/com/fernwright/quillmark/notifications");
inline const QString kDistributedNotificationInterface = QStringLiteral("com.fernwright.quillmark.Notifications");
inline const QString kDistributedNotificationMember = QStringLiteral("Posted");

struct DistributedNotification {
    QString name;
    qint64 senderProcessIdentifier = 0; // as the sender states it
    bool fromThisProcess = false; // decided by bus connection, not by the stated id
    QVariantMap userInfo;
};

enum class DistributedNotificationSenders { AnyProcess, OtherProcesses };

namespace detail {
class DistributedNotificationReceiver;
}

class PLATFORM_FOUNDATION_EXPORT DistributedNotificationCenter {
public:
    using Block = std::function<void(const DistributedNotification&)>;

    // The process-wide centre; never destroyed.
    static DistributedNotificationCenter& defaultCenter();

    // True when connected to a session bus (connects on first use once a
    // QCoreApplication exists).
    bool isConnected();

    // Broadcasts `name` to every process of the session, this one included,
    // and returns once the bus has accepted it, so a process may exit right
    // after. Fails only for user information that the wire form cannot hold
    // (QMPropertyListWriteInvalidError); without a bus it does nothing.
    QMStatus postNotification(const QString& name, const QVariantMap& userInfo = {});

    // Calls `block` for notifications named `name` (empty: any name).
    [[nodiscard]] ObserverToken addObserver(const QString& name, Executor executor, Block block,
        DistributedNotificationSenders senders = DistributedNotificationSenders::AnyProcess);

    // Same as token.reset().
    void removeObserver(ObserverToken& token);

private:
    friend class detail::DistributedNotificationReceiver;

    struct Filter {
        QString name;
        DistributedNotificationSenders senders = DistributedNotificationSenders::AnyProcess;
    };
    using List = detail::ObserverList<Filter, DistributedNotification>;

    DistributedNotificationCenter();
    void received(const QDBusMessage& message);

    std::shared_ptr<List> m_observers;
    std::mutex m_connectMutex;
    bool m_connectAttempted = false;
    bool m_connected = false;
    QString m_uniqueName; // this process's name on the bus
    detail::DistributedNotificationReceiver* m_receiver = nullptr;
};

} // namespace platform
