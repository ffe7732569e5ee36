// Whether the session has a tray host, asked of the bus directly, and `available` emitted once a
// watcher with a host arrives.
#include "AgentTrayHost.h"

#include "AgentX11.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <cstdlib>

namespace {

const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
// A panel that does not answer soon is taken as not there.
constexpr int kPropertyTimeoutMs = 2000;

} // namespace

const QString AgentTrayHost::watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// An empty `xembedTray` is replaced by the X server query, so m_xembedTray can be called without a
// check.
AgentTrayHost::AgentTrayHost(QDBusConnection bus, std::function<bool()> xembedTray, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_xembedTray(xembedTray ? std::move(xembedTray) : std::function<bool()>(&AgentTrayHost::x11TrayOwned))
{
}

// m_serviceWatcher doubles as the sign that follow() ran, and so that there is a signal
// subscription to undo. The watcher itself is a child and goes with this object.
AgentTrayHost::~AgentTrayHost()
{
    if (m_serviceWatcher)
        m_bus.disconnect(QString(), watcherPath, watcherInterface, QStringLiteral("StatusNotifierHostRegistered"), this,
            SLOT(check()));
}

// The name's owner is looked up first, so a session without a watcher is answered without waiting
// on the property call. An error, a timeout or an empty reply counts as no host.
bool AgentTrayHost::hasStatusNotifierHost() const
{
    if (!m_bus.isConnected() || !m_bus.interface() || !m_bus.interface()->isServiceRegistered(watcherService))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, kPropertyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // Properties.Get wraps its result in a variant, which has to be unwrapped before the bool can
    // be read.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool AgentTrayHost::isAvailable() const
{
    // The X11 tray is asked only when no notifier host was found.
    return hasStatusNotifierHost() || m_xembedTray();
}

// A second call does nothing. Both subscriptions are made before the direct check(), so a host
// that arrives in between is still noticed. The empty service name accepts the signal from any
// sender.
void AgentTrayHost::follow()
{
    if (m_serviceWatcher)
        return;
    m_serviceWatcher = new QDBusServiceWatcher(watcherService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this, &AgentTrayHost::check);
    // A watcher that came up before its host says when the host arrives.
    m_bus.connect(
        QString(), watcherPath, watcherInterface, QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(check()));
    // It may have come while the watch was being set up.
    check();
}

// Runs on the watcher's registration, on a host's registration and directly from follow(), so
// several queries can be under way at once. m_announced is therefore tested here and again when a
// reply comes.
void AgentTrayHost::check()
{
    if (m_announced || !m_bus.isConnected() || !m_bus.interface()
        || !m_bus.interface()->isServiceRegistered(watcherService))
        return;
    // Asked without blocking: the helper's events go on meanwhile.
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    // A child of this object, so a reply still pending at destruction is dropped with it.
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(get, kPropertyTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // A watcher without a host is not polled: the StatusNotifierHostRegistered signal brings
        // the next check().
        if (m_announced || reply.isError() || !reply.value().variant().toBool())
            return;
        // Set before the signal, so a slot that leads back into check() cannot cause a second one.
        m_announced = true;
        emit available();
    });
}

bool AgentTrayHost::x11TrayOwned()
{
    xcb_connection_t* connection = agentX11Connection();
    if (!connection)
        return false;
    const QByteArray name = QByteArrayLiteral("_NET_SYSTEM_TRAY_S0");
    // The 1 asks only for an atom that already exists. If no client has ever used the name, the
    // answer is XCB_ATOM_NONE and there can be no owner. The 0 in the name is the screen's number.
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, name.size(), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    // Read out before the reply is freed; xcb replies are the caller's to release with free().
    const bool owned = owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}
