// Response check log lines: missing responses follow the sync log switch, and updates without a
// sync ID are refused.
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/sync/WebClient/QMResponseChecks.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

namespace response_checks_log_test {

class QMResponseChecksLog : public ::testing::Test {
protected:
    QMSyncLogCapture m_capture;
};

// A reply without error and without response: sync error 1 always; the
// line only while developer sync logging is on.
TEST_F(QMResponseChecksLog, MissingResponseLinesFollowTheSyncLogSwitch)
{
    struct Case {
        QMResponseChecks::Flavor flavor;
        bool switchOn;
        long context;
        const char* ending;
    };
    const std::vector<Case> cases = {
        { QMResponseChecks::Flavor::Standard, true, 101, ", but no error. That's weird." },
        { QMResponseChecks::Flavor::Passthru, true, 101, ", but no error. That's unexpected." },
        { QMResponseChecks::Flavor::Juniper, true, 102, ", but no error. That's unexpected." },
        { QMResponseChecks::Flavor::Standard, false, 0, nullptr },
        { QMResponseChecks::Flavor::Juniper, false, 0, nullptr },
    };
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelDefault);
    QMURLRequest request;
    request.url = QUrl(QStringLiteral("https://h.example/api/x"));
    for (const Case& c : cases) {
        QMPrefs::sharedPrefs()->setDev_shouldShowSyncLogging(c.switchOn);
        const std::size_t before = m_capture.records().size();
        const QMResult<QByteArray> result = QMResponseChecks::checkedBody(request, {}, c.flavor);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().domain(), QMSyncErrorDomain);
        EXPECT_EQ(result.error().code(), 1);
        platform::Log::flush();
        const auto messages = m_capture.records();
        if (!c.ending) {
            EXPECT_EQ(messages.size(), before);
            continue;
        }
        ASSERT_EQ(messages.size(), before + 1);
        EXPECT_EQ(messages.back().message,
            QStringLiteral("We got a non-HTTP response to https://h.example/api/x") + QString::fromLatin1(c.ending));
        EXPECT_EQ(messages.back().context, c.context);
        EXPECT_EQ(messages.back().flag, 1u);
    }
}

// A record of the record sync that was never stored on the server.
struct UnsentRecord {
    std::optional<QString> name;
    std::optional<QString> syncID;
    std::optional<QString> clientID;
    QMResult<QByteArray> encoded() const { return QByteArray("{}"); }
    static QMResult<UnsentRecord> decoded(const QByteArray&, const QMWebRecordCodingInfo&) { return UnsentRecord {}; }
};

TEST_F(QMResponseChecksLog, AnUpdateWithoutSyncIDIsRefusedWithALine)
{
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelDefault);
    QMPrefs::sharedPrefs()->setDev_shouldShowSyncLogging(true);
    // Nothing listens there: the update must not even try.
    QMWebClient client(QMWebSession { QUrl(QStringLiteral("https://127.0.0.1:9")), std::nullopt });
    std::promise<QMResult<UnsentRecord>> done;
    client.updateRecord<UnsentRecord>(UnsentRecord { std::nullopt, std::nullopt, QStringLiteral("C-1") },
        [&](QMResult<UnsentRecord> result) { done.set_value(std::move(result)); });
    const QMResult<UnsentRecord> result = done.get_future().get();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain(), QMWebClientErrorDomain);
    EXPECT_EQ(result.error().code(), QMWebClientErrorMissingSyncID);
    platform::Log::flush();
    // Other lines may follow it (the client's first use of the keychain
    // warns when no secret service runs), so the line is looked for.
    const auto messages = m_capture.records();
    const QString line
        = QStringLiteral("We're trying to update a record without a syncID. We can't do that. UUID: C-1");
    const auto refused
        = std::find_if(messages.begin(), messages.end(), [&](const auto& record) { return record.message == line; });
    ASSERT_NE(refused, messages.end()) << messages.size() << " lines, none the refusal";
    EXPECT_EQ(refused->context, 102);
    EXPECT_EQ(refused->flag, 1u);
    EXPECT_EQ(
        std::count_if(messages.begin(), messages.end(), [&](const auto& record) { return record.message == line; }), 1);
}

} // namespace response_checks_log_test
