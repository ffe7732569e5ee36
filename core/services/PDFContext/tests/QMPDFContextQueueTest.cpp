// The PDF queue: probing between page limits, order, kept styles, cancelling and documents that
// cannot start.
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/tests/QMPDFTestSupport.h"

#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

using Error = QMPDFContextError;
using pdftest::makeContext;
using pdftest::pages;

namespace {

// Turns a completion's argument into a comparable word: no error becomes "ok", and an error
// without payload is just its kind, such as "limitsReached".
QString outcome(const std::optional<Error>& error)
{
    return error ? error->description() : QStringLiteral("ok");
}

// Pages of successive items add up whether or not the last page is ended: 2 + 3 + 3 gives 8 with
// the default, and 8 ended pages + 1 + 1 give 10.
struct Item {
    QString label;
    int pages;
    bool endLastPage = false;
};

// Appends the items, runs the queue to its end, closes; the outcome of each
// item and the page texts of the document.
struct QueueRun {
    // One slot per item, in the order of appending, whatever order the completions come in.
    QStringList outcomes;
    QStringList texts;
};

QueueRun runItems(const QMPDFContextLimits& limits, const std::vector<Item>& items)
{
    const std::shared_ptr<QMPDFContext> context = makeContext(limits);
    QueueRun run;
    int finished = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The slot is made before the item is appended, so the completion can write to its index
        // whenever it runs.
        run.outcomes.append(QString());
        // The index is captured by value because the loop moves on before the completion runs. run
        // and finished are captured by reference and have to stay alive until the waits below are
        // over.
        context->appendContent(pages(items[i].label, items[i].pages, items[i].endLastPage),
            [&run, &finished, i](const std::optional<Error>& error) {
                run.outcomes[qsizetype(i)] = outcome(error);
                ++finished;
            });
    }
    EXPECT_TRUE(pdftest::runUntil([&] { return finished == int(items.size()); }));
    // The last completion may arrive while the runner is still marked busy, so this second wait
    // keeps close() from cutting into its turn.
    EXPECT_TRUE(pdftest::runUntil([&] { return !context->state().currentlyExecutingContent; }));
    EXPECT_TRUE(context->close().ok());
    // Read after close(), since a PDF's closing structures are written at the end and the pages
    // could not be parsed before.
    run.texts = pdftest::pageTexts(*context->pdfOutputDefaultMutableData());
    return run;
}

} // namespace

// With a soft limit of 8 and a hard limit of 10, an item after A's 3 pages is judged by its own
// length: 3 + 8 = 11 is too long, so B gets limitsReached. C is refused as well, though 3 + 1
// would fit, because a refusal ends the queue.
TEST(QMPDFContextQueue, probe_decides_between_the_soft_and_hard_limits)
{
    // Once page 8 is reached, the whole rest of the queue is judged together. 8 + 1 + 1 = 10 lets
    // B and C run, but one more item makes 11 and none of the three starts, even though B alone
    // would fit. In an empty document the 12-page item is drawn anyway and stops with
    // limitsBreached at page 10.
    EXPECT_WITH_FONTS({
        const QMPDFContextLimits limits { 8, 10, true };
        struct Case {
            const char* name;
            std::vector<Item> items;
            QStringList outcomes;
            // Pages in the closed document. Refused items add none, while a breaching item leaves
            // the pages it drew up to the hard limit.
            int pageCount;
        };
        const QString reached = QStringLiteral("limitsReached");
        const QString ok = QStringLiteral("ok");
        const std::vector<Case> cases = {
            { "an item that would end on page 11 is not started", { { "A", 3 }, { "B", 8 }, { "C", 1 } },
                { ok, reached, reached }, 3 },
            { "an empty document renders up to the hard limit", { { "A", 12 } }, { QStringLiteral("limitsBreached") },
                10 },
            { "after page 8 the rest fits by page 10", { { "A", 8, true }, { "B", 1 }, { "C", 1 } }, { ok, ok, ok },
                10 },
            { "after page 8 the rest would not fit", { { "A", 8, true }, { "B", 1 }, { "C", 1 }, { "D", 1 } },
                { ok, reached, reached, reached }, 8 },
            { "below the soft limit an item runs while it fits", { { "A", 2 }, { "B", 3 }, { "C", 3 } }, { ok, ok, ok },
                8 },
        };
        for (const Case& c : cases) {
            const QueueRun run = runItems(limits, c.items);
            EXPECT_EQ(run.outcomes, c.outcomes) << c.name;
            EXPECT_EQ(run.texts.size(), c.pageCount) << c.name;
        }
        // The pages rendered are whole items: the first case holds A's pages only.
        const QueueRun first = runItems(limits, { { "A", 3 }, { "B", 8 } });
        ASSERT_EQ(first.texts.size(), 3);
        EXPECT_TRUE(first.texts[2].contains(QStringLiteral("A page 3")));
    });
}

// A soft limit alone refuses nothing: A's 3 pages already pass the limit of 2, yet B still runs
// and the document ends with 3 + 2 = 5 pages. The log is captured before the run so that a
// "Probing." line could not be missed.
TEST(QMPDFContextQueue, without_a_hard_limit_nothing_is_probed)
{
    EXPECT_WITH_FONTS({
        pdftest::LogCapture capture;
        const QueueRun run = runItems({ 2, std::nullopt, true }, { { "A", 3 }, { "B", 2 } });
        EXPECT_EQ(run.outcomes, (QStringList { QStringLiteral("ok"), QStringLiteral("ok") }));
        EXPECT_EQ(run.texts.size(), 5);
        EXPECT_FALSE(capture.lines().join('\n').contains(QStringLiteral("Probing.")));
    });
}

TEST(QMPDFContextQueue, items_run_in_order_one_block_at_a_time)
{
    // The queue goes from A to A, B and then, with C put in front, to C, A, B. When A completes, D
    // joins behind B, which gives C, A, B, D. Each item adds one progress unit, D included, hence
    // 4 of 4.
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = makeContext();
        QStringList order;
        bool done = false;
        context->appendContent(pages(QStringLiteral("A"), 1), [&](const std::optional<Error>&) {
            order.append(QStringLiteral("A"));
            // Appending from a completion joins the queue behind what waits.
            context->appendContent(pages(QStringLiteral("D"), 1), [&](const std::optional<Error>&) {
                // D is the last to finish, so waiting for its completion covers all four items.
                order.append(QStringLiteral("D"));
                done = true;
            });
        });
        EXPECT_TRUE(context->state().currentlyExecutingContent) << "the runner started";
        EXPECT_EQ(context->state().queuedContent.size(), 1u) << "but runs on a later main-queue turn";
        context->appendContent(pages(QStringLiteral("B"), 1), [&](const std::optional<Error>&) { order.append("B"); });
        context->enqueue(pages(QStringLiteral("C"), 1), true, [&](const std::optional<Error>&) { order.append("C"); });
        ASSERT_TRUE(pdftest::runUntil([&] { return done; }));
        // C went to the front while A was still waiting.
        EXPECT_EQ(order, (QStringList { "C", "A", "B", "D" }));
        EXPECT_EQ(context->progress()->completedUnitCount(), 4);
        EXPECT_EQ(context->progress()->totalUnitCount(), 4);
    });
}

TEST(QMPDFContextQueue, items_keep_the_style_they_were_enqueued_with)
{
    // The switch is already off for the context when the first item runs, because items start on a
    // later turn. A runner that read the live style would leave both pages without numbers; the
    // trailing 1 in "Numbered page 1 1" is the page number.
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = makeContext();
        context->style().usePageNumbers = true;
        int finished = 0;
        context->appendContent(
            pages(QStringLiteral("Numbered"), 1, true), [&](const std::optional<Error>&) { ++finished; });
        context->style().usePageNumbers = false;
        context->appendContent(
            pages(QStringLiteral("Plain"), 1, true), [&](const std::optional<Error>&) { ++finished; });
        ASSERT_TRUE(pdftest::runUntil([&] { return finished == 2; }));
        ASSERT_TRUE(context->close().ok());
        EXPECT_EQ(pdftest::pageTexts(*context->pdfOutputDefaultMutableData()),
            (QStringList { QStringLiteral("Numbered page 1 1"), QStringLiteral("Plain page 1") }));
    });
}

TEST(QMPDFContextQueue, cancelling_completes_the_running_item_and_drops_the_rest)
{
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = makeContext({ 8, 10, true });
        QStringList outcomes;
        context->appendContent(pages(QStringLiteral("A"), 1), [&](const std::optional<Error>& error) {
            // Recorded before the cancel, so A's "ok" stands first in the list. A had already
            // succeeded and keeps that result, while B and C, still waiting, each get their own
            // completion with "cancelled".
            outcomes.append(outcome(error));
            context->progress()->cancel();
        });
        for (const char* label : { "B", "C" })
            context->appendContent(pages(QString::fromLatin1(label), 1),
                [&](const std::optional<Error>& error) { outcomes.append(outcome(error)); });
        ASSERT_TRUE(pdftest::runUntil([&] { return outcomes.size() == 3; }));
        EXPECT_EQ(outcomes, (QStringList { "ok", "cancelled", "cancelled" }));
        EXPECT_FALSE(context->state().currentlyExecutingContent);
        EXPECT_EQ(context->progress()->completedUnitCount(), 1) << "dropped items are not counted";

        // Cancelled before it runs: the item itself completes with the error.
        const std::shared_ptr<QMPDFContext> second = makeContext();
        second->progress()->cancel();
        std::optional<QString> result;
        second->appendContent(
            pages(QStringLiteral("X"), 1), [&](const std::optional<Error>& error) { result = outcome(error); });
        ASSERT_TRUE(pdftest::runUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, QStringLiteral("cancelled"));
    });
}

TEST(QMPDFContextQueue, an_item_whose_document_cannot_start_fails_once)
{
    // The bad path raises no error when it is set; it surfaces through the items' completions. The
    // wait is for the runner to go idle, not for a count, so that the size check can catch an item
    // completed twice as well as one never completed.
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = makeContext();
        context->setPdfOutput(QMPDFDataConsumer::toFile(QStringLiteral("/nonexistent-dir/out.pdf")));
        QStringList outcomes;
        for (const char* label : { "A", "B" })
            context->appendContent(pages(QString::fromLatin1(label), 1),
                [&](const std::optional<Error>& error) { outcomes.append(outcome(error)); });
        ASSERT_TRUE(pdftest::runUntil([&] { return !context->state().currentlyExecutingContent; }));
        ASSERT_EQ(outcomes.size(), 2) << outcomes.join('|').toStdString();
        EXPECT_TRUE(outcomes[0].startsWith(QStringLiteral("dataConsumer")));
        EXPECT_TRUE(outcomes[1].startsWith(QStringLiteral("dataConsumer")));
    });
}
