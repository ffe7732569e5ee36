// Notifications between processes as session-bus signals: posting, observing, delivery on the main
// thread, and working without a bus.
#include "platform/foundation/Notifications/DistributedNotificationCenter.h"

#include "platform/foundation/Notifications/DistributedNotificationReceiver.h"
#include "platform/foundation/Notifications/DistributedNotificationWire.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>

namespace platform {

namespace {

const QString kConnectionName = QStringLiteral("quillmark-distributed-notifications");
const QString kWireSignature = QStringLiteral("sxa{sv}");
constexpr int kFlushTimeoutMs = 2000;

// A round trip to the bus, bounded so that a stuck bus cannot hold the
// caller for long.
void pingBus(QDBusConnection& connection)
{
    const QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    connection.call(ping, QDBus::Block, kFlushTimeoutMs);
}

} // namespace

DistributedNotificationCenter::DistributedNotificationCenter()
    : m_observers(std::make_shared<List>())
{
}

DistributedNotificationCenter& DistributedNotificationCenter::defaultCenter()
{
    // Leaked on purpose, like its receiver: D-Bus may deliver until the end.
    static DistributedNotificationCenter* center = new DistributedNotificationCenter;
    return *center;
}

bool DistributedNotificationCenter::isConnected()
{
    std::lock_guard lock(m_connectMutex);
    if (m_connectAttempted)
        return m_connected;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false; // try again once the application exists
    m_connectAttempted = true;
    // Without an address Qt would try to start a bus of its own.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;

    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
    if (!connection.isConnected()) {
        QDBusConnection::disconnectFromBus(kConnectionName);
        return false;
    }
    auto* receiver = new detail::DistributedNotificationReceiver(*this);
    receiver->moveToThread(app->thread());
    if (!connection.connect(QString(), kDistributedNotificationPath, kDistributedNotificationInterface,
            kDistributedNotificationMember, receiver, SLOT(handleSignal(QDBusMessage)))) {
        receiver->deleteLater();
        QDBusConnection::disconnectFromBus(kConnectionName);
        return false;
    }
    // The bus handles a connection's messages in order: once it answers,
    // the match rule is in place and no later notification is missed.
    pingBus(connection);
    m_receiver = receiver;
    m_uniqueName = connection.baseService();
    m_connected = true;
    return true;
}

QMStatus DistributedNotificationCenter::postNotification(const QString& name, const QVariantMap& userInfo)
{
    QMResult<QVariantMap> wire = detail::userInfoToWire(userInfo);
    if (!wire)
        return wire.error();
    if (!isConnected())
        return {};

    QDBusConnection connection(kConnectionName);
    QDBusMessage signal = QDBusMessage::createSignal(
        kDistributedNotificationPath, kDistributedNotificationInterface, kDistributedNotificationMember);
    signal << name << qint64(QCoreApplication::applicationPid()) << QVariant(*wire);
    if (!connection.send(signal))
        return {};
    // Messages leave in order: once the bus answers, the signal is out of
    // this process, even if it exits right away.
    pingBus(connection);
    return {};
}

ObserverToken DistributedNotificationCenter::addObserver(
    const QString& name, Executor executor, Block block, DistributedNotificationSenders senders)
{
    isConnected(); // sets up the receiver on first use
    return m_observers->add(Filter { name, senders }, std::move(executor), std::move(block));
}

void DistributedNotificationCenter::removeObserver(ObserverToken& token)
{
    token.reset();
}

void DistributedNotificationCenter::received(const QDBusMessage& message)
{
    if (message.signature() != kWireSignature)
        return;
    const QVariantList arguments = message.arguments();
    if (arguments.size() != 3)
        return;
    const std::optional<QVariantMap> userInfo = detail::userInfoFromWire(arguments.at(2));
    if (!userInfo)
        return;

    QString ownName;
    {
        std::lock_guard lock(m_connectMutex);
        ownName = m_uniqueName;
    }
    DistributedNotification notification;
    notification.name = arguments.at(0).toString();
    notification.senderProcessIdentifier = arguments.at(1).toLongLong();
    notification.fromThisProcess = !ownName.isEmpty() && message.service() == ownName;
    notification.userInfo = *userInfo;

    const auto entries = m_observers->matching([&](const Filter& filter) {
        return (filter.name.isEmpty() || filter.name == notification.name)
            && (filter.senders == DistributedNotificationSenders::AnyProcess || !notification.fromThisProcess);
    });
    List::deliver(entries, notification);
}

} // namespace platform
