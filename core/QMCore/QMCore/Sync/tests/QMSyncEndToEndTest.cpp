// Two devices of one account, each a process of its own (QMSyncE2EClient
// beside this program) with its own container, against the fake sync
// server in this process.

#include "QMCore/Sync/tests/QMFakeSyncServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace sync_end_to_end_test {

using testsupport::QMFakeRequest;
using testsupport::QMFakeSyncServer;

// A bound for a broken run, not a timing check.
constexpr int kRunBoundMs = 180'000;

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

    // A run of device `device` ("A", "B"...) with `commands`; its container
    // lives as long as the test.
    DeviceRun run(const QString& device, const QStringList& commands)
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

        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProgram(m_client);
        process.setArguments(QStringList { QStringLiteral("--server"), server.baseURL().toString(),
                                 QStringLiteral("--ca"), m_caFile, QStringLiteral("--user"),
                                 QString::fromLatin1(QMFakeSyncServer::defaultUserID), QStringLiteral("--token"),
                                 QString::fromLatin1(QMFakeSyncServer::defaultToken) }
            + commands);
        process.start();
        DeviceRun result;
        if (!process.waitForStarted()) {
            result.errorOutput = process.errorString();
            ADD_FAILURE() << "device " << device.toStdString() << " did not start: " << result.errorOutput.toStdString();
            return result;
        }
        if (!process.waitForFinished(kRunBoundMs)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "device " << device.toStdString() << " did not finish " << commands.join(' ').toStdString();
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.errorOutput = QString::fromUtf8(process.readAllStandardError());
        for (const QByteArray& bytes : process.readAllStandardOutput().split('\n')) {
            const QJsonDocument document = QJsonDocument::fromJson(bytes);
            if (document.isObject())
                result.lines << document.object();
        }
        return result;
    }

    // What the run's "dump" command printed.
    static QJsonObject dumpOf(const DeviceRun& run) { return run.line(QStringLiteral("dump")).value(QStringLiteral("dump")).toObject(); }

    QMFakeSyncServer server;

private:
    QTemporaryDir m_scratch;
    QString m_caFile;
    QString m_client;
};

QStringList namesOf(const QJsonArray& journals)
{
    QStringList names;
    for (const QJsonValue& journal : journals)
        names << journal.toObject().value(QStringLiteral("name")).toString();
    names.sort();
    return names;
}

QJsonObject entryOf(const QJsonObject& dump, const QString& uuid)
{
    for (const QJsonValue& entry : dump.value(QStringLiteral("entries")).toArray()) {
        if (entry.toObject().value(QStringLiteral("uuid")).toString() == uuid)
            return entry.toObject();
    }
    return {};
}

TEST_F(QMSyncEndToEndTest, a_device_keeps_its_journals_and_entries_between_runs)
{
    const DeviceRun first = run(QStringLiteral("A"),
        { QStringLiteral("journal"), QStringLiteral("Garden"), QStringLiteral("plain"), QStringLiteral("entry"),
            QStringLiteral("Garden"), QStringLiteral("E1"), QStringLiteral("tomatoes"), QStringLiteral("entry"),
            QStringLiteral("Garden"), QStringLiteral("E1"), QStringLiteral("tomatoes and beans") });
    ASSERT_EQ(first.exitCode, 0) << first.describe().toStdString();

    const DeviceRun second = run(QStringLiteral("A"), { QStringLiteral("dump") });
    ASSERT_EQ(second.exitCode, 0) << second.describe().toStdString();
    const QJsonObject dump = dumpOf(second);
    EXPECT_TRUE(namesOf(dump.value(QStringLiteral("journals")).toArray()).contains(QStringLiteral("Garden")))
        << second.describe().toStdString();
    const QJsonObject entry = entryOf(dump, QStringLiteral("E1"));
    EXPECT_EQ(entry.value(QStringLiteral("text")).toString(), QStringLiteral("tomatoes and beans"));
    EXPECT_EQ(entry.value(QStringLiteral("journal")).toString(), QStringLiteral("Garden"));
}

TEST_F(QMSyncEndToEndTest, a_device_moves_an_entry_to_the_trash)
{
    const DeviceRun trashed = run(QStringLiteral("A"),
        { QStringLiteral("journal"), QStringLiteral("Garden"), QStringLiteral("plain"), QStringLiteral("entry"),
            QStringLiteral("Garden"), QStringLiteral("E1"), QStringLiteral("weeds"), QStringLiteral("trash"),
            QStringLiteral("E1"), QStringLiteral("dump") });
    ASSERT_EQ(trashed.exitCode, 0) << trashed.describe().toStdString();
    const QJsonObject entry = entryOf(dumpOf(trashed), QStringLiteral("E1"));
    EXPECT_NE(entry.value(QStringLiteral("journal")).toString(), QStringLiteral("Garden")) << trashed.describe().toStdString();
    EXPECT_FALSE(entry.isEmpty());
}

TEST_F(QMSyncEndToEndTest, the_seeded_sign_in_reaches_the_server_with_the_saved_token)
{
    const DeviceRun synced = run(QStringLiteral("A"), { QStringLiteral("sync") });
    ASSERT_EQ(synced.exitCode, 0) << synced.describe().toStdString();

    const QList<QMFakeRequest> requests = server.requests();
    const auto userFetch = std::find_if(requests.begin(), requests.end(),
        [](const QMFakeRequest& request) { return request.method == "GET" && request.path == "/api/users"; });
    ASSERT_NE(userFetch, requests.end()) << synced.describe().toStdString();
    EXPECT_TRUE(userFetch->header("Authorization").contains(QMFakeSyncServer::defaultToken));
}

TEST_F(QMSyncEndToEndTest, a_master_key_made_on_one_device_is_taken_as_typed_on_the_other)
{
    const DeviceRun made = run(QStringLiteral("A"), { QStringLiteral("create-master-key") });
    ASSERT_EQ(made.exitCode, 0) << made.describe().toStdString();
    const QString userString = made.line(QStringLiteral("userString")).value(QStringLiteral("userString")).toString();
    ASSERT_TRUE(userString.startsWith(QStringLiteral("Q7-U1-"))) << userString.toStdString();

    struct Case {
        const char* name;
        QString typed;
        bool accepted;
    };
    const QList<Case> cases {
        { "as shown", userString, true },
        { "with blanks around it", QStringLiteral("  ") + userString + QStringLiteral(" \n"), true },
        { "in lower case", userString.toLower(), false },
        { "one character short", userString.chopped(1), false },
        { "of another account", QString(userString).replace(QStringLiteral("Q7-U1-"), QStringLiteral("Q7-U2-")), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString device = QStringLiteral("B-") + QString::fromLatin1(c.name).replace(' ', '-');
        const DeviceRun entered = run(device, { QStringLiteral("enter-master-key"), c.typed });
        EXPECT_EQ(entered.exitCode == 0, c.accepted) << entered.describe().toStdString();
        const DeviceRun kept = run(device, { QStringLiteral("dump") });
        ASSERT_EQ(kept.exitCode, 0) << kept.describe().toStdString();
        const QJsonValue masterKey = dumpOf(kept).value(QStringLiteral("masterKey"));
        if (c.accepted) {
            EXPECT_EQ(masterKey.toString(), userString);
        } else {
            EXPECT_TRUE(masterKey.isNull()) << masterKey.toString().toStdString();
        }
    }
}

TEST_F(QMSyncEndToEndTest, a_plain_journal_goes_up_and_an_encrypted_one_never_in_the_clear)
{
    const DeviceRun made = run(QStringLiteral("A"), { QStringLiteral("create-master-key") });
    ASSERT_EQ(made.exitCode, 0) << made.describe().toStdString();
    const DeviceRun synced = run(QStringLiteral("A"),
        { QStringLiteral("journal"), QStringLiteral("Open Notes"), QStringLiteral("plain"), QStringLiteral("journal"),
            QStringLiteral("Secret Diary"), QStringLiteral("encrypted"), QStringLiteral("entry"),
            QStringLiteral("Secret Diary"), QStringLiteral("S1"), QStringLiteral("sealed words"), QStringLiteral("entry"),
            QStringLiteral("Open Notes"), QStringLiteral("P1"), QStringLiteral("open words"), QStringLiteral("sync"),
            QStringLiteral("dump") });
    ASSERT_EQ(synced.exitCode, 0) << synced.describe().toStdString();

    QString plainID;
    for (const QJsonValue& journal : dumpOf(synced).value(QStringLiteral("journals")).toArray()) {
        if (journal.toObject().value(QStringLiteral("name")).toString() == QStringLiteral("Open Notes"))
            plainID = journal.toObject().value(QStringLiteral("syncJournalID")).toString();
    }
    ASSERT_FALSE(plainID.isEmpty()) << synced.describe().toStdString();
    ASSERT_TRUE(server.journalIDs().contains(plainID));
    EXPECT_TRUE(server.journalAsReceived(plainID).value_or(QByteArray()).contains("\"Open Notes\""));
    // The plain entry goes up too, over the same trusted connection as the
    // journal.
    EXPECT_TRUE(server.entryIDs(plainID).contains(QStringLiteral("P1"))) << synced.describe().toStdString();

    for (const QByteArray& body : server.journalBodiesReceived())
        EXPECT_FALSE(body.contains("Secret Diary")) << body.constData();
    for (const QMFakeRequest& request : server.requests()) {
        EXPECT_FALSE(request.body.contains("Secret Diary")) << request.target().constData();
        EXPECT_FALSE(request.body.contains("sealed words")) << request.target().constData();
    }
}

} // namespace sync_end_to_end_test
