#pragma once
// The end-to-end sync tests' harness: each device is a process of its own
// (QMSyncE2EClient beside the test program) with its own container, run
// against the fake sync server in the test's process, and the helpers that
// read the devices' dumps.

#include "core/sync/Sync/tests/QMFakeSyncServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace sync_end_to_end_test {

using testsupport::QMFakeRequest;
using testsupport::QMFakeSyncServer;

// A bound for a broken run, not a timing check.
constexpr int kRunBoundMs = 600'000;

struct DeviceRun {
    int exitCode = -1;
    QList<QJsonObject> lines;
    QString errorOutput;

    // The first line holding `key`; an empty object when none does.
    QJsonObject line(const QString& key) const
    {
        for (const QJsonObject& line : lines) {
            if (line.contains(key))
                return line;
        }
        return {};
    }
    QString describe() const
    {
        QStringList texts;
        for (const QJsonObject& line : lines)
            texts << QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
        return QStringLiteral("exit %1\nstdout:\n%2\nstderr (tail):\n%3")
            .arg(exitCode)
            .arg(texts.join(QLatin1Char('\n')), errorOutput.right(4000));
    }
};

class QMSyncEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        m_caFile = m_scratch.filePath(QStringLiteral("server-ca.pem"));
        QFile ca(m_caFile);
        ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
        ca.write(QMFakeSyncServer::certificate().toPem());
        ca.close();
        m_client = QCoreApplication::applicationDirPath() + QStringLiteral("/QMSyncE2EClient");
        ASSERT_TRUE(QFile::exists(m_client)) << m_client.toStdString();
    }

    // How a device starts: signed in with the server's default token and
    // the account's media upload address.
    virtual QStringList signInArguments() const
    {
        return { QStringLiteral("--server"), server.baseURL().toString(), QStringLiteral("--user"),
            QString::fromLatin1(QMFakeSyncServer::defaultUserID), QStringLiteral("--token"),
            QString::fromLatin1(QMFakeSyncServer::defaultToken), QStringLiteral("--media-upload"),
            server.mediaUploadBaseURL().toString() };
    }

    // Options every device run of the test gets before its commands.
    QStringList deviceOptions;

    // A run of device `device` ("A", "B"...) with `commands`, to its end;
    // its container lives as long as the test.
    DeviceRun run(const QString& device, const QStringList& commands)
    {
        std::unique_ptr<QProcess> process = start(device, commands);
        return finish(device, commands, *process);
    }

    // The same run, started and left running.
    std::unique_ptr<QProcess> start(const QString& device, const QStringList& commands)
    {
        const QString home = m_scratch.filePath(QStringLiteral("device-") + device);
        QDir().mkpath(home);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/xdg-data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/xdg-config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/xdg-cache"));
        environment.insert(QStringLiteral("QM_KEYCHAIN_STORE"), QStringLiteral("file"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProgram(m_client);
        process->setArguments(
            QStringList { QStringLiteral("--ca"), m_caFile } + signInArguments() + deviceOptions + commands);
        process->start();
        return process;
    }

    // What a started run printed once it ended.
    DeviceRun finish(const QString& device, const QStringList& commands, QProcess& process)
    {
        DeviceRun result;
        if (!process.waitForStarted()) {
            result.errorOutput = process.errorString();
            ADD_FAILURE() << "device " << device.toStdString()
                          << " did not start: " << result.errorOutput.toStdString();
            return result;
        }
        if (!process.waitForFinished(kRunBoundMs)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "device " << device.toStdString() << " did not finish "
                          << commands.join(' ').toStdString();
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.errorOutput = QString::fromUtf8(process.readAllStandardError());
        // QM_E2E_DEBUG_LOG names a file that collects every run's stderr
        // (with QM_E2E_LOG=1, the devices' full logs): how a passing run got
        // a later run into trouble.
        if (const QString debugLog = qEnvironmentVariable("QM_E2E_DEBUG_LOG"); !debugLog.isEmpty()) {
            QFile file(debugLog);
            if (file.open(QIODevice::Append)) {
                file.write(("===== device " + device + ": " + commands.join(' ').left(200) + '\n').toUtf8());
                file.write(result.errorOutput.toUtf8());
            }
        }
        for (const QByteArray& bytes : process.readAllStandardOutput().split('\n')) {
            const QJsonDocument document = QJsonDocument::fromJson(bytes);
            if (document.isObject())
                result.lines << document.object();
        }
        return result;
    }

    // Device "A" makes the master key, every other device of `others`
    // enters it as shown.
    void shareMasterKey(const QStringList& others)
    {
        const DeviceRun made = run(QStringLiteral("A"), { QStringLiteral("create-master-key") });
        ASSERT_EQ(made.exitCode, 0) << made.describe().toStdString();
        const QString userString
            = made.line(QStringLiteral("userString")).value(QStringLiteral("userString")).toString();
        for (const QString& device : others) {
            const DeviceRun entered = run(device, { QStringLiteral("enter-master-key"), userString });
            ASSERT_EQ(entered.exitCode, 0) << entered.describe().toStdString();
        }
    }

    // Every revision the server holds and every journal body it took: what
    // a pass that sends anything adds to.
    int serverChangeCount() const
    {
        int count = static_cast<int>(server.journalBodiesReceived().size());
        for (const QString& journalID : server.journalIDs()) {
            for (const QString& entryID : server.entryIDs(journalID))
                count += static_cast<int>(server.revisions(journalID, entryID).size());
        }
        return count;
    }

    // Sync runs of `devices` in turn until a whole round sends the server
    // nothing new. False (with a failure) when a run fails or `rounds`
    // rounds all sent something.
    bool syncUntilQuiet(const QStringList& devices, int rounds = 4)
    {
        for (int round = 1; round <= rounds; ++round) {
            const int before = serverChangeCount();
            for (const QString& device : devices) {
                const DeviceRun synced = run(device, { QStringLiteral("sync") });
                if (synced.exitCode != 0) {
                    ADD_FAILURE() << "sync of " << device.toStdString() << " in round " << round << ": "
                                  << synced.describe().toStdString();
                    return false;
                }
            }
            if (serverChangeCount() == before)
                return true;
        }
        ADD_FAILURE() << "the devices still sent changes after " << rounds << " rounds";
        return false;
    }

    // The dump of `device` now.
    QJsonObject dumpDevice(const QString& device)
    {
        const DeviceRun dumped = run(device, { QStringLiteral("dump") });
        EXPECT_EQ(dumped.exitCode, 0) << dumped.describe().toStdString();
        return dumpOf(dumped);
    }

    // What the run's "dump" command printed.
    static QJsonObject dumpOf(const DeviceRun& run)
    {
        return run.line(QStringLiteral("dump")).value(QStringLiteral("dump")).toObject();
    }

    QString scratchFile(const QString& name) const { return m_scratch.filePath(name); }

    QMFakeSyncServer server;

private:
    QTemporaryDir m_scratch;
    QString m_caFile;
    QString m_client;
};

inline QStringList namesOf(const QJsonArray& journals)
{
    QStringList names;
    for (const QJsonValue& journal : journals)
        names << journal.toObject().value(QStringLiteral("name")).toString();
    names.sort();
    return names;
}

inline QJsonObject entryOf(const QJsonObject& dump, const QString& uuid)
{
    for (const QJsonValue& entry : dump.value(QStringLiteral("entries")).toArray()) {
        if (entry.toObject().value(QStringLiteral("uuid")).toString() == uuid)
            return entry.toObject();
    }
    return {};
}

// The entries of a dump by UUID; a UUID the store holds twice is a failure.
inline std::map<QString, QJsonObject> entriesByUUID(const QJsonObject& dump)
{
    std::map<QString, QJsonObject> entries;
    for (const QJsonValue& value : dump.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString uuid = entry.value(QStringLiteral("uuid")).toString();
        EXPECT_EQ(entries.count(uuid), 0u) << "entry " << uuid.toStdString() << " is stored twice";
        entries[uuid] = entry;
    }
    return entries;
}

// What two devices must agree on for an entry: its journal (the Trash is
// each device's own, so only "in the Trash" counts there) and its text.
inline std::string placeAndText(const QJsonObject& entry)
{
    const QString place = entry.value(QStringLiteral("inTrash")).toBool()
        ? QStringLiteral("(Trash)")
        : entry.value(QStringLiteral("journal")).toString();
    return (place + QStringLiteral(" | ") + entry.value(QStringLiteral("text")).toString()).toStdString();
}

// Journal name -> wants encryption, the Trash left out.
inline std::map<std::string, bool> journalsOf(const QJsonObject& dump)
{
    std::map<std::string, bool> journals;
    for (const QJsonValue& value : dump.value(QStringLiteral("journals")).toArray()) {
        const QJsonObject journal = value.toObject();
        if (!journal.value(QStringLiteral("isTrash")).toBool())
            journals[journal.value(QStringLiteral("name")).toString().toStdString()]
                = journal.value(QStringLiteral("wantsEncryption")).toBool();
    }
    return journals;
}

inline QString syncJournalIDOf(const QJsonObject& dump, const QString& name)
{
    for (const QJsonValue& journal : dump.value(QStringLiteral("journals")).toArray()) {
        if (journal.toObject().value(QStringLiteral("name")).toString() == name)
            return journal.toObject().value(QStringLiteral("syncJournalID")).toString();
    }
    return {};
}

// The UUIDs of entries the server has not taken as they are, joined.
inline std::string unsyncedOf(const std::map<QString, QJsonObject>& entries)
{
    QStringList unsynced;
    for (const auto& [uuid, entry] : entries) {
        if (!entry.value(QStringLiteral("synced")).toBool())
            unsynced << uuid;
    }
    return unsynced.join(QLatin1Char(' ')).toStdString();
}

// Place and text of every entry a device holds, by UUID.
inline std::map<std::string, std::string> heldOf(const std::map<QString, QJsonObject>& entries)
{
    std::map<std::string, std::string> held;
    for (const auto& [uuid, entry] : entries)
        held[uuid.toStdString()] = placeAndText(entry);
    return held;
}

// The digest the devices report for a file's bytes.
inline QString md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace sync_end_to_end_test
