// One completion for many PDF contents: counted contents and finish(),
// failures logged as they arrive and reported together.

#include "QMCore/PDFContext/QMPDFCompletionManager.h"
#include "QMCore/Store/tests/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Content = QMPDFCompletionManager::CompletedContent;

// Builds an error in the manager's own domain, so that a single failure and the combined error
// differ by code, not by domain.
QMError pdfError(int code, const char* text)
{
    return QMError::withDescription(QMPDFCompletionManager::pdfErrorDomain(), code, QString::fromLatin1(text));
}

// Records what the manager reports. The count exposes a second report, which the stored error
// alone would hide. The callback captures this object's address, so it must stay in place and
// outlive the manager's calls.
struct Reports {
    int count = 0;
    std::optional<QMError> error;
    QMPDFCompletionManager::Completion completion()
    {
        return [this](const std::optional<QMError>& reported) {
            ++count;
            error = reported;
        };
    }
};

// Runs each step string against a fresh manager and checks that the report comes at the last step
// and not before. In "qqqoxfo" the count goes 3, 2, 1; finish then finds one content outstanding
// and stays silent, and the final completion reports the single error. In "qoqof" the count
// reaches zero twice before finish, and neither time may report.
TEST(QMPDFCompletionManager, reports_once_when_finished_and_every_counted_content_completed)
{
    const QMError limitsBreached = pdfError(6, "limits breached");
    const QMError cancelled = pdfError(8, "cancelled");
    // Steps: 'q' counts a content, 'o' completes one, 'x' completes one with
    // the next error, 'f' finishes.
    const struct {
        const char* label;
        const char* steps;
        // Handed out one by one to the 'x' steps, so there must be at least as many errors as 'x'
        // steps. The two-failure case puts code 8 before code 6, which shows that arrival order
        // counts and not the code.
        QList<QMError> errors;
        int reportsBeforeLastStep;
        std::optional<QList<QMError>> expected; // none: no error; one: that error; more: combined
    } cases[] = {
        { "finish with nothing counted", "f", {}, 0, QList<QMError>{} },
        { "one failure of three", "qqqoxfo", { limitsBreached }, 0, QList<QMError>{ limitsBreached } },
        { "two failures in arrival order", "qqqxoxf", { cancelled, limitsBreached }, 0,
          QList<QMError>{ cancelled, limitsBreached } },
        { "all completed before finish", "qoqqoof", {}, 0, QList<QMError>{} },
        { "the count falls to zero and rises again", "qoqof", {}, 0, QList<QMError>{} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Reports reports;
        QMPDFCompletionManager manager(reports.completion());
        qsizetype nextError = 0;
        const QByteArray steps(c.steps);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // Checked before the last step runs, so a report that came too early fails here even
            // if the final count is right.
            if (i == steps.size() - 1) {
                EXPECT_EQ(reports.count, c.reportsBeforeLastStep);
            }
            switch (steps[i]) {
            case 'q':
                manager.countQueuedContent();
                break;
            case 'o':
                manager.contentCompleted(Content::content(QStringLiteral("page")), std::nullopt);
                break;
            case 'x':
                manager.contentCompleted(Content::content(QStringLiteral("page")), c.errors[nextError++]);
                break;
            case 'f':
                manager.finish();
                break;
            }
        }
        // An assertion that stops the test, since the checks below read the error left by that one
        // report.
        ASSERT_EQ(reports.count, 1);
        EXPECT_EQ(manager.queuedCount(), 0);
        // No failures must arrive as an absent error, not as a combined error with an empty list.
        if (c.expected->isEmpty()) {
            EXPECT_FALSE(reports.error.has_value());
        } else if (c.expected->size() == 1) {
            ASSERT_TRUE(reports.error.has_value());
            EXPECT_EQ(*reports.error, c.expected->first());
        } else {
            ASSERT_TRUE(reports.error.has_value());
            EXPECT_TRUE(reports.error->is(QMPDFCompletionManager::pdfErrorDomain(),
                                          QMPDFCompletionManager::multipleErrorsCode));
            // Compares whole lists, so a lost, repeated or reordered error fails.
            EXPECT_EQ(QMPDFCompletionManager::errorsOfMultipleErrors(*reports.error), *c.expected);
        }
    }
}

// Here finish comes before all completions, so the last completion has to trigger the report.
// Every seventh content fails, from 0 to 196, which makes 29 failures among 200; the last one,
// 199, succeeds, so the report must also carry errors gathered earlier.
TEST(QMPDFCompletionManager, many_completions_gather_every_failure)
{
    Reports reports;
    QMPDFCompletionManager manager(reports.completion());
    QList<QMError> failures;
    for (int i = 0; i < 200; ++i)
        manager.countQueuedContent();
    manager.finish();
    for (int i = 0; i < 200; ++i) {
        std::optional<QMError> error;
        if (i % 7 == 0) {
            error = pdfError(i, "failed");
            failures.append(*error);
        }
        // Checked before each completion, so the 200th must be the one that reports.
        EXPECT_EQ(reports.count, 0);
        manager.contentCompleted(Content::entry(QStringLiteral("E%1").arg(i)), error);
    }
    ASSERT_EQ(reports.count, 1);
    ASSERT_TRUE(reports.error.has_value());
    EXPECT_EQ(QMPDFCompletionManager::errorsOfMultipleErrors(*reports.error), failures);
    // The manager keeps its list after reporting.
    EXPECT_EQ(manager.errors(), failures);
}

// Covers the three wordings of the log message: an entry with a uuid, an entry without one, and a
// content known by its description. The fourth content succeeds and must log nothing.
TEST(QMPDFCompletionManager, each_failure_is_logged_as_it_arrives)
{
    storeside::LogCapture log;
    Reports reports;
    QMPDFCompletionManager manager(reports.completion());
    const QMError error = pdfError(6, "limits breached");
    for (int i = 0; i < 4; ++i)
        manager.countQueuedContent();
    manager.contentCompleted(Content::entry(QStringLiteral("ABC")), error);
    manager.contentCompleted(Content::entry(std::nullopt), error);
    manager.contentCompleted(Content::content(QStringLiteral("Summary page")), error);
    manager.contentCompleted(Content::content(QStringLiteral("Title page")), std::nullopt);

    const QString errorText = error.description();
    const QStringList expected = {
        QStringLiteral("Could not append entry (ABC) to PDF due to error (") + errorText + QStringLiteral(")."),
        QStringLiteral("Could not append entry (with nil uuid) to PDF due to error (") + errorText + QStringLiteral(")."),
        QStringLiteral("Could not append content (Summary page) to PDF due to error (") + errorText
            + QStringLiteral(")."),
    };
    QStringList logged;
    // Other messages may be captured too, so only those with the failure prefix are compared.
    for (const QString& message : log.messages()) {
        if (message.startsWith(QStringLiteral("Could not append")))
            logged.append(message);
    }
    EXPECT_EQ(logged, expected);
    // All four contents are done and the count is zero, yet the report has to wait for finish.
    EXPECT_EQ(reports.count, 0) << "not finished yet";
    manager.finish();
    EXPECT_EQ(reports.count, 1);
}

} // namespace
