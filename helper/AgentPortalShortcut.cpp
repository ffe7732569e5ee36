// The quick-entry shortcut through the desktop portal: one session, the "quick-entry" binding, and
// the action on each activation.
#include "AgentPortalShortcut.h"

#include "QMXKit/Logging/QMXLog.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One shortcut as the portal passes them: an id and its properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)
Q_DECLARE_METATYPE(PortalShortcuts)

namespace {

void registerPortalTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcuts>();
        return true;
    }();
    (void)registered;
}

QString keyName(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    switch (key) {
    case Qt::Key_Space:
        return QStringLiteral("space");
    case Qt::Key_Return:
        return QStringLiteral("Return");
    case Qt::Key_Tab:
        return QStringLiteral("Tab");
    case Qt::Key_Backspace:
        return QStringLiteral("BackSpace");
    case Qt::Key_Escape:
        return QStringLiteral("Escape");
    case Qt::Key_Delete:
        return QStringLiteral("Delete");
    case Qt::Key_Left:
        return QStringLiteral("Left");
    case Qt::Key_Up:
        return QStringLiteral("Up");
    case Qt::Key_Right:
        return QStringLiteral("Right");
    case Qt::Key_Down:
        return QStringLiteral("Down");
    case Qt::Key_Home:
        return QStringLiteral("Home");
    case Qt::Key_End:
        return QStringLiteral("End");
    case Qt::Key_Minus:
        return QStringLiteral("minus");
    case Qt::Key_Equal:
        return QStringLiteral("equal");
    case Qt::Key_BracketLeft:
        return QStringLiteral("bracketleft");
    case Qt::Key_BracketRight:
        return QStringLiteral("bracketright");
    case Qt::Key_Backslash:
        return QStringLiteral("backslash");
    case Qt::Key_Semicolon:
        return QStringLiteral("semicolon");
    case Qt::Key_Apostrophe:
        return QStringLiteral("apostrophe");
    case Qt::Key_Comma:
        return QStringLiteral("comma");
    case Qt::Key_Period:
        return QStringLiteral("period");
    case Qt::Key_Slash:
        return QStringLiteral("slash");
    case Qt::Key_QuoteLeft:
        return QStringLiteral("grave");
    default:
        return {};
    }
}

} // namespace

QString AgentPortalShortcut::preferredTrigger(const AgentShortcut& shortcut)
{
    const QString key = keyName(shortcut.key);
    if (key.isEmpty())
        return {};
    QStringList parts;
    if (shortcut.modifiers & Qt::ControlModifier)
        parts.append(QStringLiteral("CTRL"));
    if (shortcut.modifiers & Qt::AltModifier)
        parts.append(QStringLiteral("ALT"));
    if (shortcut.modifiers & Qt::ShiftModifier)
        parts.append(QStringLiteral("SHIFT"));
    if (shortcut.modifiers & Qt::MetaModifier)
        parts.append(QStringLiteral("LOGO"));
    parts.append(key);
    return parts.join(QLatin1Char('+'));
}

AgentPortalShortcut::AgentPortalShortcut(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    registerPortalTypes();
}

AgentPortalShortcut::~AgentPortalShortcut()
{
    close();
}

QString AgentPortalShortcut::nextToken()
{
    return QStringLiteral("quillmark%1").arg(++m_tokenCounter);
}

void AgentPortalShortcut::callWithRequest(const QString& method, QList<QVariant> arguments, QVariantMap options,
    std::function<void(uint, const QVariantMap&)> answered, std::function<void()> failed)
{
    if (!m_bus.isConnected()) {
        failed();
        return;
    }
    // The answer comes as a signal of a request object whose path follows
    // from our bus name and the token; listen there before asking.
    const QString token = nextToken();
    QString sender = m_bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    if (!m_pendingRequest.isEmpty())
        m_bus.disconnect(portalService, m_pendingRequest, requestInterface, QStringLiteral("Response"), this,
            SLOT(requestAnswered(QDBusMessage)));
    m_pendingRequest = requestPath;
    m_pendingAnswer = std::move(answered);
    m_bus.connect(portalService, requestPath, requestInterface, QStringLiteral("Response"), this,
        SLOT(requestAnswered(QDBusMessage)));
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, requestPath, failed] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            QMXLogInfo("The desktop portal has no global shortcuts: %@", reply.error().message());
            if (m_pendingRequest == requestPath) {
                m_bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"), this,
                    SLOT(requestAnswered(QDBusMessage)));
                m_pendingRequest.clear();
                m_pendingAnswer = nullptr;
            }
            failed();
            return;
        }
        // An older portal may answer on a path of its own choosing.
        const QString actual = reply.value().path();
        if (m_pendingRequest == requestPath && actual != requestPath) {
            m_bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"), this,
                SLOT(requestAnswered(QDBusMessage)));
            m_pendingRequest = actual;
            m_bus.connect(portalService, actual, requestInterface, QStringLiteral("Response"), this,
                SLOT(requestAnswered(QDBusMessage)));
        }
    });
}

void AgentPortalShortcut::requestAnswered(const QDBusMessage& message)
{
    if (message.path() != m_pendingRequest || message.arguments().size() < 2)
        return;
    m_bus.disconnect(portalService, m_pendingRequest, requestInterface, QStringLiteral("Response"), this,
        SLOT(requestAnswered(QDBusMessage)));
    m_pendingRequest.clear();
    const uint response = message.arguments().at(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(message.arguments().at(1));
    if (std::function<void(uint, const QVariantMap&)> answer = std::exchange(m_pendingAnswer, nullptr))
        answer(response, results);
}

void AgentPortalShortcut::bind(const AgentShortcut& shortcut, std::function<void(bool)> done)
{
    if (preferredTrigger(shortcut).isEmpty()) {
        done(false);
        return;
    }
    if (hasSession()) {
        bindInSession(shortcut, std::move(done));
        return;
    }
    QVariantMap options { { QStringLiteral("session_handle_token"), nextToken() } };
    callWithRequest(
        QStringLiteral("CreateSession"), {}, options,
        [this, shortcut, done](uint response, const QVariantMap& results) {
            const QString session = results.value(QStringLiteral("session_handle")).toString();
            if (response != 0 || session.isEmpty()) {
                done(false);
                return;
            }
            m_session = session;
            if (!m_listening) {
                m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                    SLOT(shortcutActivated(QDBusMessage)));
                m_listening = true;
            }
            bindInSession(shortcut, done);
        },
        [done] { done(false); });
}

void AgentPortalShortcut::bindInSession(const AgentShortcut& shortcut, std::function<void(bool)> done)
{
    const PortalShortcuts shortcuts { { shortcutID,
        { { QStringLiteral("description"),
              QMMainLocalizedString(QStringLiteral("Show the Quillmark quick entry"),
                  QStringLiteral("What the quick-entry shortcut does, in the desktop's shortcut settings")) },
            { QStringLiteral("preferred_trigger"), preferredTrigger(shortcut) } } } };
    callWithRequest(
        QStringLiteral("BindShortcuts"),
        { QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString() }, {},
        [this, done](uint response, const QVariantMap& results) {
            if (response != 0) {
                done(false);
                return;
            }
            PortalShortcuts bound;
            const QVariant list = results.value(QStringLiteral("shortcuts"));
            if (list.canConvert<QDBusArgument>())
                list.value<QDBusArgument>() >> bound;
            m_boundTrigger.clear();
            for (const PortalShortcut& one : std::as_const(bound)) {
                if (one.id == shortcutID)
                    m_boundTrigger = one.properties.value(QStringLiteral("trigger_description")).toString();
            }
            done(true);
        },
        [done] { done(false); });
}

void AgentPortalShortcut::shortcutActivated(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || m_session.isEmpty())
        return;
    if (arguments.at(0).value<QDBusObjectPath>().path() != m_session || arguments.at(1).toString() != shortcutID)
        return;
    if (action)
        action();
}

void AgentPortalShortcut::close()
{
    if (m_listening) {
        m_bus.disconnect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
            SLOT(shortcutActivated(QDBusMessage)));
        m_listening = false;
    }
    if (!m_session.isEmpty() && m_bus.isConnected()) {
        m_bus.send(QDBusMessage::createMethodCall(
            portalService, m_session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
    }
    m_session.clear();
    m_boundTrigger.clear();
}
