// A position service for the window tests: answers on the bus it is given
// as the desktop's location service does (a manager that hands out one
// client, the client's start and stop, a location object with the
// coordinate of the command line), so the program under test reaches its
// position through QtPositioning exactly as on a desktop.
//   qm_fake_geoclue BUS_ADDRESS LATITUDE LONGITUDE ACCURACY_METRES
// Prints "ready" once the service name is owned. Every method call it
// takes (not property reads) is written to standard error (the test's log).

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QTextStream>

#include <cstdio>

namespace {

// Plays the location service with one object that answers for a whole path tree and tells manager,
// client and location apart by comparing path strings. main connects, registers that object and
// the service name, then runs the event loop, during which QtDBus passes incoming calls to
// handleMessage. Property reads are answered from property(), the rest from a short list of
// methods. m_started links the two: Start sets it and announces the location, and the manager's
// and client's properties change with it.
const QString serviceName = QStringLiteral("org.freedesktop.GeoClue2");
const QString root = QStringLiteral("/org/freedesktop/GeoClue2");
// Constants of one file are initialised from top to bottom, so root has to stay above the paths
// built from it.
const QString managerPath = root + QStringLiteral("/Manager");
const QString clientPath = root + QStringLiteral("/Client/1");
const QString locationPath = root + QStringLiteral("/Client/1/Location/1");
const QString managerInterface = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString clientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString locationInterface = QStringLiteral("org.freedesktop.GeoClue2.Location");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

class FakeLocationService : public QDBusVirtualObject {
public:
    FakeLocationService(QDBusConnection connection, double latitude, double longitude, double accuracy)
        : m_connection(std::move(connection))
        , m_latitude(latitude)
        , m_longitude(longitude)
        , m_accuracy(accuracy)
    {
    }

    QString introspect(const QString&) const override { return {}; }

    // Returns true also after an error reply: true tells QtDBus that the message is dealt with,
    // while false would make it send an error of its own. Property calls return before the log
    // line; the others are matched by path and member, without a look at the interface.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString path = message.path();
        const QString member = message.member();
        if (message.interface() == propertiesInterface) {
            const QVariantList arguments = message.arguments();
            if (member == QLatin1String("Get") && arguments.size() == 2) {
                const std::optional<QVariant> value = property(path, arguments.at(1).toString());
                if (!value)
                    return replyError(message, connection);
                // Get returns a D-Bus variant, so the value is wrapped; sent bare, a double would
                // go out as type d where the caller expects v. GetAll needs no such step, because
                // QtDBus writes a QVariantMap as a{sv}.
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(*value))));
                return true;
            }
            if (member == QLatin1String("Set")) {
                // Desktop id, accuracy and thresholds: taken and forgotten.
                connection.send(message.createReply());
                return true;
            }
            if (member == QLatin1String("GetAll") && arguments.size() == 1) {
                QVariantMap all;
                // A path without names gives an empty map, not an error as Get does.
                for (const QString& name : namesOf(path)) {
                    if (const std::optional<QVariant> value = property(path, name))
                        all.insert(name, *value);
                }
                connection.send(message.createReply(all));
                return true;
            }
            return replyError(message, connection);
        }
        std::fprintf(stderr, "fake position service: %s %s\n", qPrintable(path), qPrintable(member));
        if (path == managerPath && member == QLatin1String("GetClient")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(clientPath))));
            return true;
        }
        if (path == clientPath && (member == QLatin1String("Start") || member == QLatin1String("Stop"))) {
            m_started = member == QLatin1String("Start");
            connection.send(message.createReply());
            if (m_started) {
                // The reply to Start goes first, then the signal with the old and the new location
                // path, "/" standing for no earlier one. A second Start sends the same signal
                // again; Stop sends none.
                QDBusMessage updated
                    = QDBusMessage::createSignal(clientPath, clientInterface, QStringLiteral("LocationUpdated"));
                updated << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))
                        << QVariant::fromValue(QDBusObjectPath(locationPath));
                m_connection.send(updated);
            }
            return true;
        }
        return replyError(message, connection);
    }

private:
    // The names GetAll asks property() for. One added only there would answer Get but be absent
    // from GetAll.
    static QStringList namesOf(const QString& path)
    {
        if (path == managerPath)
            return { QStringLiteral("AvailableAccuracyLevel"), QStringLiteral("InUse") };
        if (path == clientPath)
            return { QStringLiteral("Location"), QStringLiteral("Active"), QStringLiteral("DesktopId") };
        if (path == locationPath)
            return { QStringLiteral("Latitude"), QStringLiteral("Longitude"), QStringLiteral("Accuracy"),
                QStringLiteral("Altitude"), QStringLiteral("Speed"), QStringLiteral("Heading"),
                QStringLiteral("Timestamp"), QStringLiteral("Description") };
        return {};
    }

    // An empty result means the property is not offered: Get turns it into an error, GetAll leaves
    // it out. The type inside the QVariant decides the D-Bus type sent, hence the explicit uint,
    // double and object path.
    std::optional<QVariant> property(const QString& path, const QString& name) const
    {
        if (path == managerPath) {
            if (name == QLatin1String("AvailableAccuracyLevel"))
                return QVariant::fromValue(uint(8));
            if (name == QLatin1String("InUse"))
                return QVariant(m_started);
        }
        if (path == clientPath) {
            // A D-Bus object path cannot be empty, so "/" is given before Start and again after
            // Stop.
            if (name == QLatin1String("Location"))
                return QVariant::fromValue(QDBusObjectPath(m_started ? locationPath : QStringLiteral("/")));
            if (name == QLatin1String("Active"))
                return QVariant(m_started);
            if (name == QLatin1String("DesktopId"))
                return QVariant(QString());
        }
        if (path == locationPath) {
            if (name == QLatin1String("Latitude"))
                return QVariant(m_latitude);
            if (name == QLatin1String("Longitude"))
                return QVariant(m_longitude);
            if (name == QLatin1String("Accuracy"))
                return QVariant(m_accuracy);
            // The service's "unknown" values.
            if (name == QLatin1String("Altitude"))
                return QVariant(-1.7976931348623157e308);
            if (name == QLatin1String("Speed") || name == QLatin1String("Heading"))
                return QVariant(-1.0);
            if (name == QLatin1String("Description"))
                return QVariant(QString());
            if (name == QLatin1String("Timestamp")) {
                // (seconds, microseconds) since 1970: now, so the fix is fresh.
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                // The two numbers travel as one (tt) structure. With now = 1700000000123 the
                // seconds are 1700000000, and the remaining 123 ms become 123000 microseconds.
                QDBusArgument stamp;
                stamp.beginStructure();
                stamp << quint64(now / 1000) << quint64((now % 1000) * 1000);
                stamp.endStructure();
                return QVariant::fromValue(stamp);
            }
        }
        return std::nullopt;
    }

    bool replyError(const QDBusMessage& message, const QDBusConnection& connection)
    {
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
            QStringLiteral("not offered by the fake position service")));
        return true;
    }

    QDBusConnection m_connection;
    double m_latitude;
    double m_longitude;
    double m_accuracy;
    bool m_started = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: qm_fake_geoclue BUS_ADDRESS LATITUDE LONGITUDE ACCURACY_METRES\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(arguments.at(1), QStringLiteral("fake-geoclue"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake position service: no bus at %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    FakeLocationService service(
        bus, arguments.at(2).toDouble(), arguments.at(3).toDouble(), arguments.at(4).toDouble());
    // SubPath brings in calls to the paths below root; without it the manager, client and location
    // would not be reached. The object is registered before the name is taken, so whoever sees the
    // name owned finds it answering.
    if (!bus.registerVirtualObject(root, &service, QDBusConnection::SubPath) || !bus.registerService(serviceName)) {
        std::fprintf(stderr, "fake position service: could not take the service name\n");
        return 1;
    }
    // Qt::endl also flushes, so a parent process reading a pipe sees the line at once.
    QTextStream(stdout) << "ready" << Qt::endl;
    return application.exec();
}
