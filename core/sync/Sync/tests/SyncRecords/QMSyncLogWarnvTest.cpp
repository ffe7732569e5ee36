// Sync log warnings: one warning handed to the log, and silence while sync logging is off.
#include "core/model/SyncRecords/QMSyncLog.h"

#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

namespace qm_sync_log_warnv_test {

// Calls the warning entry directly with ready argument lists and checks the text, flag and context
// of the message that arrives. Every row has its own capture, built with the row's switch state,
// so exactly one message is expected each time. The second test uses the guarded call with the
// switch off and expects none.
TEST(QMSyncLogWarnv, hands_one_warning_of_the_sync_context_to_the_log)
{
    const struct {
        bool syncLoggingOn;
        QVariantList arguments;
        const char* format;
        // Null in the row whose expected text is taken from an error value instead.
        const char* message;
    } cases[] = {
        { true, { QStringLiteral("just this") }, "%@", "just this" },
        { true, {}, "no placeholders", "no placeholders" },
        { true, { 3, QStringLiteral("x") }, "%d then %@", "3 then x" },
        { true,
            { QVariant::fromValue(QMError::fromRecord(
                QStringLiteral("D"), 7, { { QMLocalizedDescriptionKey, QStringLiteral("went wrong") } })) },
            "%@", nullptr },
        // Its callers ask the switch; the entry itself does not.
        { false, { QStringLiteral("still") }, "%@", "still" },
    };
    for (const auto& c : cases) {
        QMSyncLogCapture capture(c.syncLoggingOn);
        QMSyncLogWarnv(c.arguments, QString::fromUtf8(c.format));
        const auto messages = capture.syncMessages();
        ASSERT_EQ(messages.size(), 1u) << c.format;
        // The error row is compared with the description of an equal error built afresh, so the
        // test does not fix the wording of that description.
        const QString expected = c.message ? QString::fromUtf8(c.message)
                                           : QMError::fromRecord(QStringLiteral("D"), 7,
                                               { { QMLocalizedDescriptionKey, QStringLiteral("went wrong") } })
                                                 .description();
        EXPECT_EQ(messages[0].message, expected);
        EXPECT_EQ(messages[0].flag, QMLogFlagWarning);
        EXPECT_EQ(messages[0].context, QMSyncLogContext);
    }
}

TEST(QMSyncLogWarnv, the_guarded_form_is_silent_while_sync_logging_is_off)
{
    QMSyncLogCapture capture(false);
    // This form asks the switch before it reaches the log, unlike the direct entry above.
    QMSyncEngineLogWarn("%@", QStringLiteral("hidden"));
    EXPECT_TRUE(capture.syncMessages().empty());
}

} // namespace qm_sync_log_warnv_test
