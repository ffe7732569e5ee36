// The intents service as the session starts it: a private bus daemon that
// knows only the build's .service file, the program started on the first
// call, create-entry leaving an entry in the shared store, continue-in-app
// handing the activity to the application, and the answers without a
// store or a handler.

#include "QMIntents/QMUserActivityLink.h"

#include "QMCore/DataModel/QMDataModel.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Entries/QMEntryQueries.h"
#include "QMCore/Tags/QMTag.h"

#include "QMXKit/DataModel/QMXDataModel.h"

#include "platform/foundation/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString kBusName = QStringLiteral("com.fernwright.quillmark.Intents");

// A bus daemon of the test's own, with the build's service folder and a
// stand-in xdg-open that writes down what it was asked to open.
class PrivateBus {
public:
    explicit PrivateBus(const QString& home)
    {
        const QString socket = m_dir.filePath(QStringLiteral("bus"));
        address = QStringLiteral("unix:path=") + socket;
        opened = m_dir.filePath(QStringLiteral("opened.txt"));
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        const QString opener = m_dir.filePath(QStringLiteral("bin/xdg-open"));
        QFile script(opener);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$QM_TEST_OPENED_FILE\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>%1</listen><servicedir>%2</servicedir>"
            "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(address, QStringLiteral(QM_INTENTS_SERVICE_DIR))
                         .toUtf8());
        config.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        environment.insert(QStringLiteral("QM_TEST_OPENED_FILE"), opened);
        environment.insert(QStringLiteral("PATH"),
                           m_dir.filePath(QStringLiteral("bin")) + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        m_daemon.setProcessEnvironment(environment);
        // The daemon prints its address once it listens; connecting earlier
        // would be refused.
        m_daemon.start(QStringLiteral("dbus-daemon"), { QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                                       QStringLiteral("--config-file=") + config.fileName() });
        const QDeadlineTimer deadline(30'000);
        while (!m_daemon.canReadLine() && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        EXPECT_TRUE(m_daemon.canReadLine()) << m_daemon.readAllStandardError().toStdString();
        connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, m_dir.path()));
    }

    ~PrivateBus()
    {
        const QString name = connection->name();
        QDBusConnection::disconnectFromBus(name);
        connection.reset();
        m_daemon.terminate();
        m_daemon.waitForFinished(10'000);
    }

    bool serviceRunning() const { return connection->interface()->isServiceRegistered(kBusName).value(); }
    uint servicePid() const { return connection->interface()->servicePid(kBusName).value(); }

    // (code, response) of Handle, or the D-Bus error's name as the response
    // with code -1.
    std::pair<int, QVariantMap> handle(const QString& intentClass, const QVariantMap& parameters)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kBusName, QStringLiteral("/com/fernwright/quillmark/Intents"),
                                                           kBusName, QStringLiteral("Handle"));
        const QMResult<nlohmann::json> json = qm_JSONFromVariant(parameters);
        call << intentClass << QString::fromUtf8(qm_CompactJSONText(*json));
        const QDBusMessage reply = connection->call(call, QDBus::Block, 180'000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return { -1, { { QStringLiteral("error"), reply.errorName() } } };
        const QMResult<QVariant> response = qm_VariantFromJSONText(reply.arguments().value(1).toString().toUtf8());
        return { reply.arguments().value(0).toInt(), response ? response->toMap() : QVariantMap() };
    }

    QStringList openedLinks() const
    {
        QFile file(opened);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString address;
    QString opened;
    std::unique_ptr<QDBusConnection> connection;

private:
    // A short path: a socket's address holds at most 107 bytes.
    QTemporaryDir m_dir { QStringLiteral("/tmp/qmbus-XXXXXX") };
    QProcess m_daemon;
};

QVariantMap createParameters(const QString& text, bool showInApp)
{
    return { { QStringLiteral("content"), text },
             { QStringLiteral("tags"), QVariantList { QStringLiteral(" bus ") } },
             { QStringLiteral("showInApp"), showInApp } };
}

TEST(QMIntentsServiceTest, the_service_starts_on_demand_and_its_entries_reach_the_shared_store)
{
    // The store the application would have made.
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
    PrivateBus bus(QString::fromLocal8Bit(qgetenv("QUILLMARK_HOME")));
    ASSERT_TRUE(bus.connection->isConnected());
    EXPECT_FALSE(bus.serviceRunning()) << "nothing runs before the first call";

    const auto [code, response] = bus.handle(QStringLiteral("CreateEntryIntent"),
                                             createParameters(QStringLiteral("From the bus"), false));
    ASSERT_EQ(code, 4) << qm_CompactJSONText(*qm_JSONFromVariant(response)).toStdString();
    EXPECT_TRUE(bus.serviceRunning());
    const uint firstPid = bus.servicePid();
    const QString uuid = response.value(QStringLiteral("entry")).toMap().value(QStringLiteral("identifier")).toString();
    ASSERT_FALSE(uuid.isEmpty());

    auto reader = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    reader->performAndWait([&] {
        QMEntry* entry = QMEntryQueries::entryForUUID(uuid, *reader);
        ASSERT_TRUE(entry) << "the entry is in the store the test opened";
        EXPECT_TRUE(entry->markdownText().contains(QStringLiteral("From the bus")));
        ASSERT_EQ(entry->tags().size(), 1);
        EXPECT_EQ(entry->tags().first()->name(), QStringLiteral("bus"));
    });

    // Continue in app: the answer carries the viewing activity, and the
    // application is asked to continue it.
    const auto [shownCode, shown] = bus.handle(QStringLiteral("CreateEntryIntent"),
                                               createParameters(QStringLiteral("Show me"), true));
    ASSERT_EQ(shownCode, 2);
    EXPECT_EQ(bus.servicePid(), firstPid) << "one process, one prepared store";
    const QString shownUUID = shown.value(QStringLiteral("entry")).toMap().value(QStringLiteral("identifier")).toString();
    const QDeadlineTimer deadline(20'000);
    while (bus.openedLinks().isEmpty() && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(bus.openedLinks().size(), 1);
    const std::optional<platform::UserActivity> activity = QMUserActivityFromContinueURL(QUrl(bus.openedLinks().first()));
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityType(), QStringLiteral("com.fernwright.quillmark.viewingentry"));
    EXPECT_EQ(activity->userInfo()->value(QStringLiteral("entryIDs")).toStringList(), QStringList { shownUUID });

    // No content and no images: the request needs a value.
    const auto [emptyCode, empty] = bus.handle(QStringLiteral("CreateEntryIntent"), {});
    EXPECT_EQ(emptyCode, 5);
    EXPECT_EQ(empty.value(QStringLiteral("unresolvedParameters")).toStringList(), QStringList { QStringLiteral("content") });
    // An intent whose handler comes later, and a class that is no intent.
    EXPECT_EQ(bus.handle(QStringLiteral("FindEntriesIntent"), {}).first, 5);
    EXPECT_EQ(bus.handle(QStringLiteral("Nonsense"), {}).second.value(QStringLiteral("error")).toString(),
              QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
}

TEST(QMIntentsServiceTest, without_a_store_the_service_asks_for_the_application_and_creates_nothing)
{
    QTemporaryDir emptyHome;
    PrivateBus bus(emptyHome.path());
    const auto [code, response] = bus.handle(QStringLiteral("CreateEntryIntent"),
                                             createParameters(QStringLiteral("nowhere"), false));
    EXPECT_EQ(code, 6);
    EXPECT_TRUE(bus.serviceRunning()) << "the process keeps serving";
    QDirIterator stores(emptyHome.path(), { QStringLiteral("Quillmark.sqlite") }, QDir::Files,
                        QDirIterator::Subdirectories);
    EXPECT_FALSE(stores.hasNext()) << "no store is created";
}

TEST(QMIntentsServiceTest, the_installed_service_file_names_the_program_and_the_bus_name)
{
    QFile file(QStringLiteral(QM_INTENTS_SERVICE_DIR "/com.fernwright.quillmark.Intents.service"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[D-BUS Service]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=com.fernwright.quillmark.Intents\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("/QMIntentsExtension\n")));
    QFile installed(QStringLiteral(QM_INTENTS_SERVICE_TEMPLATE));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(installed.readAll()).contains(QStringLiteral("Exec=@QM_INTENTS_EXTENSION_EXEC@")));
}

} // namespace
