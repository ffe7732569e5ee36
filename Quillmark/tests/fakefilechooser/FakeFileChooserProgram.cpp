// A desktop file chooser for the window tests: answers on the session bus it
// is given as the desktop's file-chooser portal does, so the program under
// test shows its open and save panels through its platform theme exactly as
// on a desktop, and each panel "chooses" the file of the command line.
//   qm_fake_file_chooser BUS_ADDRESS FILE_URI
// Prints "ready" once the portal's name is owned, then one line for each
// panel asked for: "OpenFile" or "SaveFile", its title, and what it asked
// (folders, several files, its filters as "name: patterns" joined by " | ",
// the name it proposes).
// The answer goes out once the caller listens on the request it was handed
// (its match rule seen on the bus): sent earlier, it would be lost.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTextStream>

#include <cstdio>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The chooser's version: 3 takes folders as well as files.
constexpr uint chooserVersion = 3;

QVariant unwrapped(const QVariant& value)
{
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

// "name: pattern pattern | name: pattern" of the a(sa(us)) filter list, each name
// as a chooser shows it.
QString filtersText(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    QStringList filters;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString name;
        argument.beginStructure();
        argument >> name;
        QStringList patterns;
        argument.beginArray();
        while (!argument.atEnd()) {
            uint kind = 0;
            QString pattern;
            argument.beginStructure();
            argument >> kind >> pattern;
            argument.endStructure();
            patterns.append(pattern);
        }
        argument.endArray();
        argument.endStructure();
        filters.append(name.trimmed() + QStringLiteral(": ") + patterns.join(QLatin1Char(' ')));
    }
    argument.endArray();
    return filters.join(QStringLiteral(" | "));
}

class FakeFileChooser : public QDBusVirtualObject {
public:
    FakeFileChooser(QDBusConnection connection, QString answer)
        : m_connection(std::move(connection))
        , m_answer(std::move(answer))
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        if (message.interface() == propertiesInterface && message.path() == desktopPath) {
            if (member == QLatin1String("Get") && arguments.size() == 2
                && arguments.at(0).toString() == chooserInterface && arguments.at(1).toString() == "version") {
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(chooserVersion))));
                return true;
            }
            if (member == QLatin1String("GetAll") && arguments.size() == 1
                && arguments.at(0).toString() == chooserInterface) {
                connection.send(message.createReply(QVariantMap { { QStringLiteral("version"), chooserVersion } }));
                return true;
            }
            return replyError(message, connection);
        }
        if (message.interface() != chooserInterface || message.path() != desktopPath
            || (member != QLatin1String("OpenFile") && member != QLatin1String("SaveFile")) || arguments.size() != 3)
            return replyError(message, connection);

        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.at(2));
        const auto option = [&](const char* name) { return unwrapped(options.value(QString::fromLatin1(name))); };
        QTextStream(stdout) << member << "\ttitle=" << arguments.at(1).toString()
                            << "\tdirectory=" << (option("directory").toBool() ? "yes" : "no")
                            << "\tmultiple=" << (option("multiple").toBool() ? "yes" : "no")
                            << "\tfilters=" << filtersText(option("filters"))
                            << "\tname=" << option("current_name").toString() << Qt::endl;

        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString token = option("handle_token").toString();
        m_request = QStringLiteral("%1/request/%2/%3")
                        .arg(desktopPath, sender, token.isEmpty() ? QStringLiteral("r%1").arg(++m_count) : token);
        m_caller = message.service();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(m_request))));
        return true;
    }

    // A line of the bus monitor: a match rule on the pending request lets
    // the answer go.
    void monitored(const QString& line)
    {
        if (m_request.isEmpty() || !line.contains(QStringLiteral("path='%1'").arg(m_request)))
            return;
        QDBusMessage response
            = QDBusMessage::createTargetedSignal(m_caller, m_request, requestInterface, QStringLiteral("Response"));
        response << uint(0) << QVariantMap { { QStringLiteral("uris"), QStringList { m_answer } } };
        m_connection.send(response);
        QTextStream(stdout) << "answered\t" << m_answer << Qt::endl;
        m_request.clear();
    }

private:
    static bool replyError(const QDBusMessage& message, const QDBusConnection& connection)
    {
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
            QStringLiteral("not offered by the fake file chooser")));
        return true;
    }

    QDBusConnection m_connection;
    QString m_answer;
    QString m_request;
    QString m_caller;
    int m_count = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: qm_fake_file_chooser BUS_ADDRESS FILE_URI\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(arguments.at(1), QStringLiteral("fake-file-chooser"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake file chooser: no bus at %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    FakeFileChooser chooser(bus, arguments.at(2));

    // The bus's own monitor shows each match rule a caller adds.
    QProcess monitor;
    monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bool monitoring = false;
    QString pending;
    QObject::connect(&monitor, &QProcess::readyReadStandardOutput, &monitor, [&] {
        pending += QString::fromUtf8(monitor.readAllStandardOutput());
        qsizetype end = 0;
        while ((end = pending.indexOf(QLatin1Char('\n'))) >= 0) {
            const QString line = pending.left(end);
            pending.remove(0, end + 1);
            // It takes a name of its own, and gives it up, once it watches.
            if (line.contains(QStringLiteral("member=NameLost")))
                monitoring = true;
            chooser.monitored(line);
        }
    });
    QObject::connect(&monitor, &QProcess::finished, &application, [&] {
        std::fprintf(stderr, "fake file chooser: the bus monitor ended\n");
        application.exit(1);
    });
    monitor.start(QStringLiteral("dbus-monitor"),
        { QStringLiteral("--address"), arguments.at(1),
            QStringLiteral("type=method_call,interface=org.freedesktop.DBus,member=AddMatch") });
    if (!monitor.waitForStarted(10000)) {
        std::fprintf(stderr, "fake file chooser: no bus monitor\n");
        return 1;
    }
    const QDeadlineTimer deadline(20000);
    while (!monitoring && monitor.state() == QProcess::Running && !deadline.hasExpired())
        monitor.waitForReadyRead(int(deadline.remainingTime()));
    if (!monitoring) {
        std::fprintf(stderr, "fake file chooser: the bus monitor never started watching\n");
        return 1;
    }

    if (!bus.registerVirtualObject(desktopPath, &chooser) || !bus.registerService(serviceName)) {
        std::fprintf(stderr, "fake file chooser: could not take the portal's name\n");
        return 1;
    }
    QTextStream(stdout) << "ready" << Qt::endl;
    const int status = application.exec();
    monitor.terminate();
    monitor.waitForFinished(5000);
    return status;
}
