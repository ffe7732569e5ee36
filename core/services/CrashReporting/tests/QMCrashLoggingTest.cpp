// Crash logging by the user's choice: opted-in capture, nothing sent without a choice, and helpers
// following the main application.
#include "core/services/CrashReporting/QMCrashLogging.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/ClientConfiguration/Secrets.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/services/CrashReporting/CrashSignalHandler.h"
#include "core/services/CrashReporting/FaultlineClient.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Files/AtomicFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using testsupport::FakeHTTPServer;

namespace {

// The glue as the application starts it: the service address comes from the
// service keys, the user's choice from the crash-logging cache.
class QMCrashLoggingTest : public ::testing::Test {
protected:
    // Prepares what start() will find: an empty report directory with one waiting crash file, no
    // cached user, and service keys that point at the local server. The ASSERT lines stop a test
    // whose files could not be written.
    void SetUp() override
    {
        m_directory = CrashLogging::reportsDirectory();
        QDir(m_directory).removeRecursively();
        QDir().mkpath(m_directory);
        QMCrashLoggingCache::discardUserCache();
        // The port differs by server, so the address is built at run time. Its last path part, 3,
        // comes back in the request target /api/3/crash-reports that the opted-in test expects.
        const QByteArray keys
            = QStringLiteral(R"({"crashReportingDSN": "http://00112233445566778899aabbccddeeff@127.0.0.1:%1/3"})")
                  .arg(m_server.baseURL().port())
                  .toUtf8();
        ASSERT_TRUE(platform::AtomicFile::write(Secrets::settingsFilePath(), keys, 0600).ok());
        // The keys must be on disk before this call, which makes Secrets take up the new address.
        Secrets::reload();
        // The QFile closes when SetUp returns, so its text is written out before the test body
        // starts. Tests watch for this file's disappearance to learn that the crash was dealt
        // with.
        QFile pending(m_directory + QStringLiteral("/100-1.qmcrash"));
        ASSERT_TRUE(pending.open(QIODevice::WriteOnly));
        pending.write("an earlier crash");
    }
    // The signal handler, cache and keys are shared by the whole process and would otherwise reach
    // the next test. The settings file goes before the reload, so that Secrets does not pick up
    // the test address again.
    void TearDown() override
    {
        platform::CrashSignalHandler::uninstall();
        QMCrashLoggingCache::discardUserCache();
        QFile::remove(Secrets::settingsFilePath());
        Secrets::reload();
        QDir(m_directory).removeRecursively();
    }

    QString m_directory;
    // Each test gets its own fixture object and thus its own server, so request counts start at
    // zero.
    FakeHTTPServer m_server;
};

} // namespace

TEST_F(QMCrashLoggingTest, an_opted_in_user_gets_capture_and_earlier_reports_sent)
{
    // The last field is false for a user who agreed to reporting; true would mean the opposite
    // choice.
    QMCrashLoggingCache::saveUser({ QStringLiteral("user-7"), QStringLiteral("seven@example.com"), false });
    QMCrashLogging crashLogging(std::make_shared<QMNetworkHTTPClient>());
    crashLogging.start();
    EXPECT_TRUE(platform::CrashSignalHandler::isInstalled());
    EXPECT_EQ(CrashLogging::current(), crashLogging.crashLoggingPointer());
    EXPECT_TRUE(FaultlineClient::shared().options().enableAutoSessionTracking);
    // Sending needs the main queue to run. The wait ends as soon as the waiting file is gone, or
    // fails after 60 seconds.
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] { return !QFile::exists(m_directory + QStringLiteral("/100-1.qmcrash")); }, std::chrono::seconds(60)));
    // ASSERT rather than EXPECT, because the lines below index the first request and must not run
    // on an empty list.
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_EQ(m_server.requests()[0].target, "/api/3/crash-reports");
    EXPECT_TRUE(m_server.requests()[0].body.contains("\"id\":\"user-7\""));
    EXPECT_FALSE(m_server.requests()[0].body.contains("seven@example.com")) << "e-mail addresses stay home";
}

TEST_F(QMCrashLoggingTest, without_a_recorded_choice_nothing_is_sent_and_earlier_crashes_are_dropped)
{
    // The first pass has no cached record at all; the second has one that holds an email but no
    // choice. Both must behave as if the user had not agreed.
    for (const bool withRecord : { false, true }) {
        if (withRecord)
            QMCrashLoggingCache::setEmail(QStringLiteral("unasked@example.com"));
        QMCrashLogging crashLogging(std::make_shared<QMNetworkHTTPClient>());
        crashLogging.start();
        EXPECT_FALSE(crashLogging.dataProvider()->performanceTracking().isEnabled());
        crashLogging.crashLogging().logMessage(QStringLiteral("not for the service"));
        // Flushing with a zero timeout is polled until nothing is left to send. Without this wait,
        // an empty request list could just mean that the message had not gone out yet.
        ASSERT_TRUE(platform::runMainQueueUntil(
            [] { return FaultlineClient::shared().flush(std::chrono::milliseconds(0)); }, std::chrono::seconds(30)));
        EXPECT_TRUE(m_server.requests().isEmpty());
        EXPECT_FALSE(QFile::exists(m_directory + QStringLiteral("/100-1.qmcrash")));
        // The start above removed the file, so it is put back for the second pass to drop again.
        QFile pending(m_directory + QStringLiteral("/100-1.qmcrash"));
        ASSERT_TRUE(pending.open(QIODevice::WriteOnly));
        pending.write("an earlier crash");
    }
}

TEST_F(QMCrashLoggingTest, a_helper_program_reports_under_the_choice_the_main_application_keeps)
{
    // The main application's defaults hold the opted-in user; this
    // process's own hold nothing.
    const QString mainDomain = QStringLiteral("com.example.crash-main");
    // The record is written to this process's own defaults first, so that its stored form can be
    // lifted out and placed in the other domain without being built by hand.
    QMCrashLoggingCache::saveUser({ QStringLiteral("user-9"), std::nullopt, false });
    const QVariantMap kept { { QMCrashLoggingCacheKey,
        platform::UserDefaults::standard().objectForKey(QMCrashLoggingCacheKey) } };
    // With its own record gone, the helper can find user-9 only through the read domain.
    QMCrashLoggingCache::discardUserCache();
    platform::UserDefaults::standard().setPersistentDomain(kept, mainDomain);

    QMCrashLoggingCache::setReadDomain(mainDomain);
    const std::optional<QMCrashLoggingCache::User> read = QMCrashLoggingCache::loadUser();
    QMCrashLogging crashLogging(std::make_shared<QMNetworkHTTPClient>());
    crashLogging.start();
    const bool sent = platform::runMainQueueUntil(
        [&] { return !QFile::exists(m_directory + QStringLiteral("/100-1.qmcrash")); }, std::chrono::seconds(60));
    // Both settings outlast the test, so they are undone before the first ASSERT, which would
    // return early and leave them in place. This is why the results are kept in read and sent
    // until then.
    QMCrashLoggingCache::setReadDomain(std::nullopt);
    platform::UserDefaults::standard().removePersistentDomainForName(mainDomain);

    ASSERT_TRUE(read);
    EXPECT_EQ(read->userID, QStringLiteral("user-9"));
    ASSERT_TRUE(sent);
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_TRUE(m_server.requests()[0].body.contains("\"id\":\"user-9\""));
    EXPECT_FALSE(QMCrashLoggingCache::loadUser()) << "read from its own defaults again, it knows no choice";
}
