#pragma once
// A session bus of the test's own for the intents service: a bus daemon
// whose only service folder is the build's (so the first call starts the
// program as the session would), and a stand-in xdg-open that writes down
// the links the service hands to the desktop.

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace intentsbus {

inline const QString kBusName = QStringLiteral("com.fernwright.quillmark.Intents");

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
        config.write(
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>%1</listen><servicedir>%2</servicedir>"
                           "<policy context=\"default\"><allow send_destination=\"*\"/><allow "
                           "receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n")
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
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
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
        QDBusMessage call = QDBusMessage::createMethodCall(
            kBusName, QStringLiteral("/com/fernwright/quillmark/Intents"), kBusName, QStringLiteral("Handle"));
        const QMResult<nlohmann::json> json = qm_JSONFromVariant(parameters);
        call << intentClass << QString::fromUtf8(qm_CompactJSONText(*json));
        const QDBusMessage reply = connection->call(call, QDBus::Block, 180'000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return { -1, { { QStringLiteral("error"), reply.errorName() } } };
        const QMResult<QVariant> response = qm_VariantFromJSONText(reply.arguments().value(1).toString().toUtf8());
        return { reply.arguments().value(0).toInt(), response ? response->toMap() : QVariantMap() };
    }

    // (code, answer) of Options, or the D-Bus error's name as the answer's
    // "error" with code -1.
    std::pair<int, QVariantMap> options(
        const QString& intentClass, const QString& parameter, const QVariantMap& parameters = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kBusName, QStringLiteral("/com/fernwright/quillmark/Intents"), kBusName, QStringLiteral("Options"));
        const QMResult<nlohmann::json> json = qm_JSONFromVariant(parameters);
        call << intentClass << parameter << QString::fromUtf8(qm_CompactJSONText(*json));
        const QDBusMessage reply = connection->call(call, QDBus::Block, 180'000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return { -1, { { QStringLiteral("error"), reply.errorName() } } };
        const QMResult<QVariant> answer = qm_VariantFromJSONText(reply.arguments().value(1).toString().toUtf8());
        return { reply.arguments().value(0).toInt(), answer ? answer->toMap() : QVariantMap() };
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

} // namespace intentsbus
