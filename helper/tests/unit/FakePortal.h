/*
 * Serves the portal's path with one virtual object, so every method call there passes through a
 * single handler. The handler sends the method reply first and the Response signal after it, and
 * leaves what it was asked in public members for the test to read. The constructor takes the bus
 * name and the destructor gives it back, so a test can put up one portal after another under the
 * same connection name.
 */
#pragma once
// The desktop portal's global shortcuts on the test's private session bus:
// it opens sessions, records the shortcuts it is asked to bind (granting
// each with the trigger "Ctrl+Shift+Q"), answers each request with the
// Response signal of the request object the caller's token names, and
// presses a shortcut on request. It may also refuse, or lack the
// interface.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

namespace agenttest {

// Travels as a D-Bus structure of a string and a string-to-variant map, so the two operators below
// must handle the fields in the same order.
struct FakeShortcut {
    QString id;
    QVariantMap properties;
};

inline QDBusArgument& operator<<(QDBusArgument& argument, const FakeShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, FakeShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace agenttest

// These declarations must stand outside the namespace and ahead of the code that registers the
// types, which is why the namespace is closed and opened again.
Q_DECLARE_METATYPE(agenttest::FakeShortcut)
Q_DECLARE_METATYPE(QList<agenttest::FakeShortcut>)

namespace agenttest {

inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

class FakePortal : public QDBusVirtualObject {
public:
    // A refusing portal still replies and records the request, and only its Response says no; one
    // that lacks shortcuts answers every method call with an error.
    enum class Mode { grants, refuses, lacksShortcuts };

    explicit FakePortal(Mode mode)
        : m_mode(mode)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")))
    {
        qDBusRegisterMetaType<FakeShortcut>();
        qDBusRegisterMetaType<QList<FakeShortcut>>();
        // The object is registered before the name is taken, so whoever finds the service finds
        // the object too. Running stays false if the name could not be had.
        m_bus.registerVirtualObject(portalPath, this);
        m_running = m_bus.registerService(portalService);
    }
    ~FakePortal() override
    {
        m_bus.unregisterService(portalService);
        m_bus.unregisterObject(portalPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }
    bool isRunning() const { return m_running; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false leaves the message unhandled; true tells Qt that an answer has been
        // sent.
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        if (m_mode == Mode::lacksShortcuts || message.interface() != shortcutsInterface) {
            connection.send(
                message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("No such interface")));
            return true;
        }
        const QList<QVariant> arguments = message.arguments();
        // The options map is the last argument of both calls, so a call needs at least one
        // argument to get this far.
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.last());
        QString sender = message.service();
        // Turns the caller's unique bus name into a path element: ":1.42" becomes "1_42". With the
        // token "t1" the request path then ends in "/request/1_42/t1", which the caller can work
        // out beforehand and listen on.
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/')
            + options.value(QStringLiteral("handle_token")).toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QVariantMap results;
        if (message.member() == QLatin1String("CreateSession")) {
            session = portalPath + QStringLiteral("/session/") + sender + QLatin1Char('/')
                + options.value(QStringLiteral("session_handle_token")).toString();
            // The handle goes back as a plain string, while the binding call below hands it in as
            // an object path.
            results.insert(QStringLiteral("session_handle"), session);
        } else if (message.member() == QLatin1String("BindShortcuts")) {
            boundSession = arguments.at(0).value<QDBusObjectPath>().path();
            // Reading into the list clears it first, so it holds the latest binding's shortcuts
            // and not a sum of all of them.
            arguments.at(1).value<QDBusArgument>() >> asked;
            QList<FakeShortcut> granted;
            for (const FakeShortcut& shortcut : std::as_const(asked))
                granted.append(
                    { shortcut.id, { { QStringLiteral("trigger_description"), QStringLiteral("Ctrl+Shift+Q") } } });
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(granted));
        }
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // Code 0 means granted and 1 refused. The results are filled in either way, so a caller
        // must go by the code.
        response << uint(m_mode == Mode::refuses ? 1 : 0) << results;
        connection.send(response);
        return true;
    }

    // The user presses the shortcut `id` of `inSession`.
    void press(const QString& inSession, const QString& id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(inSession)) << id << qulonglong(1234) << QVariantMap();
        m_bus.send(signal);
    }

    QString session;
    QString boundSession;
    QList<FakeShortcut> asked;

private:
    Mode m_mode;
    QDBusConnection m_bus;
    bool m_running = false;
};

} // namespace agenttest
