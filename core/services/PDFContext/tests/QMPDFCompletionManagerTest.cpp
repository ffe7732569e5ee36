// One completion for many PDF contents: counted contents and finish(),
// failures logged as they arrive and reported together.

#include "core/services/PDFContext/QMPDFCompletionManager.h"
#include "core/model/Store/tests/LogCapture.h"

#include <gtest/gtest.h>

namespace completiontest {

// A content of another kind than an entry.
struct TitlePage final : QMPDFContent { };

// An entry content with or without its entry's uuid.
struct EntryContent final : QMPDFContent {
    explicit EntryContent(std::optional<QString> uuid)
        : uuid(std::move(uuid))
    {
    }
    // True even when the uuid is empty: such a content is still logged as an entry, with "with nil
    // uuid" in place of the uuid, and not by its class name.
    bool isEntryContent() const override { return true; }
    std::optional<QString> entryUUID() const override { return uuid; }
    std::optional<QString> uuid;
};

} // namespace completiontest

namespace {

using completiontest::EntryContent;
using completiontest::TitlePage;

// Records what a manager reports. The completion keeps a pointer to this object, so it must stay
// in place and outlive the manager; the tests declare it first for that reason.
struct Reports {
    int count = 0;
    std::optional<QMPDFContextError> error;
    QMPDFCompletionManager::Completion completion()
    {
        return [this](const std::optional<QMPDFContextError>& reported) {
            // Counts every call, so a second report shows up as 2 even if it carries the same
            // error.
            ++count;
            error = reported;
        };
    }
};

TEST(QMPDFCompletionManager, reports_once_when_finished_and_every_counted_content_completed)
{
    const QMPDFContextError limitsBreached = QMPDFContextError::limitsBreached();
    const QMPDFContextError cancelled = QMPDFContextError::cancelled();
    // Steps: 'q' counts a content, 'o' completes one, 'x' completes one with
    // the next error, 'f' finishes.
    const struct {
        const char* label;
        // One character per call on the manager, run from left to right.
        const char* steps;
        // Used up in order, one for each 'x', so a case needs as many errors as it has 'x' steps.
        QList<QMPDFContextError> errors;
        // 0 in each case: the report must come from the last step itself, whether that is finish()
        // or a completion.
        int reportsBeforeLastStep;
        std::optional<QList<QMPDFContextError>> expected; // none: no error; one: that error; more: combined
    } cases[] = {
        { "finish with nothing counted", "f", {}, 0, QList<QMPDFContextError> {} },
        { "one failure of three", "qqqoxfo", { limitsBreached }, 0, QList<QMPDFContextError> { limitsBreached } },
        { "two failures in arrival order", "qqqxoxf", { cancelled, limitsBreached }, 0,
            QList<QMPDFContextError> { cancelled, limitsBreached } },
        { "all completed before finish", "qoqqoof", {}, 0, QList<QMPDFContextError> {} },
        { "the count falls to zero and rises again", "qoqof", {}, 0, QList<QMPDFContextError> {} },
    };
    // In "qqqoxfo" three contents are counted and two completed when finish() comes, so nothing is
    // reported until the last 'o' brings the count to 0. In "qoqof" the count reaches 0 twice, but
    // without finish() that is no end, since more contents may follow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Reports reports;
        QMPDFCompletionManager manager({}, reports.completion());
        qsizetype nextError = 0;
        const QByteArray steps(c.steps);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // Checked before the last step runs; the check after the loop then shows that this
            // step made the one report.
            if (i == steps.size() - 1) {
                EXPECT_EQ(reports.count, c.reportsBeforeLastStep);
            }
            switch (steps[i]) {
            case 'q':
                manager.countQueuedContent();
                break;
            case 'o':
                manager.contentCompleted(TitlePage(), std::nullopt);
                break;
            case 'x':
                manager.contentCompleted(TitlePage(), c.errors[nextError++]);
                break;
            case 'f':
                manager.finish();
                break;
            }
        }
        // The loop stops at a wrong count, as the error examined below would then be missing or
        // come from another report.
        ASSERT_EQ(reports.count, 1);
        EXPECT_EQ(manager.queuedCount(), 0);
        // The error's form depends on how many failures there were: none gives no error, a single
        // one is passed on as it is, and two or more are wrapped in a multipleErrors that lists
        // them.
        if (c.expected->isEmpty()) {
            EXPECT_FALSE(reports.error.has_value());
        } else if (c.expected->size() == 1) {
            ASSERT_TRUE(reports.error.has_value());
            EXPECT_EQ(*reports.error, c.expected->first());
        } else {
            ASSERT_TRUE(reports.error.has_value());
            EXPECT_EQ(reports.error->kind(), QMPDFContextError::Kind::multipleErrors);
            EXPECT_EQ(reports.error->errors(), *c.expected);
        }
    }
}

TEST(QMPDFCompletionManager, many_completions_gather_every_failure)
{
    Reports reports;
    QMPDFCompletionManager manager({}, reports.completion());
    QList<QMPDFContextError> failures;
    for (int i = 0; i < 200; ++i)
        manager.countQueuedContent();
    // Finishing while all 200 contents are still open must not report; from here on only the
    // falling count can trigger it.
    manager.finish();
    for (int i = 0; i < 200; ++i) {
        std::optional<QMPDFContextError> error;
        // Fails for i = 0, 7, 14 and so on up to 196, which makes 29 failures.
        if (i % 7 == 0) {
            error = QMPDFContextError::appendEntry(QStringLiteral("failed %1").arg(i));
            failures.append(*error);
        }
        // Looked at before each completion, so a report after 199 or fewer of them would be
        // caught.
        EXPECT_EQ(reports.count, 0);
        manager.contentCompleted(EntryContent(QStringLiteral("E%1").arg(i)), error);
    }
    ASSERT_EQ(reports.count, 1);
    ASSERT_TRUE(reports.error.has_value());
    EXPECT_EQ(reports.error->kind(), QMPDFContextError::Kind::multipleErrors);
    // List equality covers the order as well: failures are reported as they arrived. The manager
    // still holds them after its report.
    EXPECT_EQ(reports.error->errors(), failures);
    EXPECT_EQ(manager.errors(), failures);
}

TEST(QMPDFCompletionManager, each_failure_is_logged_as_it_arrives)
{
    // Created before the manager, so that the capture is in place when the first failure is
    // logged.
    storeside::LogCapture log;
    Reports reports;
    QMPDFCompletionManager manager({}, reports.completion());
    const QMPDFContextError error = QMPDFContextError::limitsBreached();
    // Four are counted for three failures and one success, which brings the count back to 0 before
    // finish() is called.
    for (int i = 0; i < 4; ++i)
        manager.countQueuedContent();
    manager.contentCompleted(EntryContent(QStringLiteral("ABC")), error);
    manager.contentCompleted(EntryContent(std::nullopt), error);
    manager.contentCompleted(TitlePage(), error);
    manager.contentCompleted(TitlePage(), std::nullopt);

    const QString errorText = error.description();
    // A content that is no entry is named by its class with the namespace. The test types
    // therefore live in a named namespace: in an unnamed one the logged name would be different.
    const QStringList expected = {
        QStringLiteral("Could not append entry (ABC) to PDF due to error (") + errorText + QStringLiteral(")."),
        QStringLiteral("Could not append entry (with nil uuid) to PDF due to error (") + errorText
            + QStringLiteral(")."),
        QStringLiteral("Could not append content (completiontest::TitlePage) to PDF due to error (") + errorText
            + QStringLiteral(")."),
    };
    // Other messages may be captured too, so only those with the common prefix are compared. The
    // successful content must add none, or the lists would differ in length.
    QStringList logged;
    for (const QString& message : log.messages()) {
        if (message.startsWith(QStringLiteral("Could not append")))
            logged.append(message);
    }
    EXPECT_EQ(logged, expected);
    EXPECT_EQ(reports.count, 0) << "not finished yet";
    manager.finish();
    EXPECT_EQ(reports.count, 1);
}

} // namespace
