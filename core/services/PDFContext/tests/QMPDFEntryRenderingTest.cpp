// Rendering entries to PDF: numbered pages without cut lines, joined letters, page breaks, headers
// and stuck render loops.
#include "core/entities/Body/QMEditorTextToNodes.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/PDFContext/QMHeadlessEmbeddedContentHandler.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/tests/QMPDFTestSupport.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

using pdftest::makeContext;
using pdftest::makeEntry;
using pdftest::momentURL;
using pdftest::numberedLines;
using pdftest::pageTexts;
using pdftest::Rendered;
using pdftest::renderList;
using pdftest::runUntil;
using pdftest::setRichBody;

namespace {

// Adds up the hits page by page, so a text torn apart by a page break is not found, and one
// printed on two pages counts twice.
int countOf(const QStringList& pages, const QString& needle)
{
    int n = 0;
    for (const QString& page : pages)
        n += int(page.count(needle));
    return n;
}

} // namespace

// The three entries hold 40 + 5 + 30 = 75 lines, and the first alone is longer than a page, so
// both a break inside an entry and the passage from one entry to the next are covered. Progress
// counts entries, not pages, hence 3 at the end.
TEST(QMPDFEntryRendering, an_entry_list_runs_across_numbered_pages_without_cutting_a_line)
{
    EXPECT_WITH_FONTS({
        QMTestStore store;
        const std::shared_ptr<QMPDFContext> context = makeContext();
        QList<QMEntry*> entries { makeEntry(store, numberedLines(QStringLiteral("Alpha"), 40)),
            makeEntry(store, numberedLines(QStringLiteral("Beta"), 5)),
            makeEntry(store, numberedLines(QStringLiteral("Gamma"), 30)) };
        const Rendered rendered = renderList(*context, entries);
        EXPECT_FALSE(rendered.error);
        EXPECT_EQ(context->progress()->completedUnitCount(), 3);

        const QStringList pages = pageTexts(*context->pdfOutputDefaultMutableData());
        ASSERT_GE(pages.size(), 3) << "75 lines do not fit two 360-point pages";
        for (int i = 0; i < pages.size(); ++i)
            EXPECT_TRUE(pages[i].contains(QString::number(i + 1))) << "page " << i + 1 << " carries its number";
        // Every line is printed once and whole: a line cut at a page end
        // would lose its "end" or appear on two pages.
        for (const auto& [label, count] : { std::pair { "Alpha", 40 }, { "Beta", 5 }, { "Gamma", 30 } })
            for (int n = 1; n <= count; ++n) {
                const QString line = QStringLiteral("%1 line %2 end").arg(label).arg(n);
                // The line may be followed by a newline, a space or a carriage return, or be the
                // very end of the text. A single occurrence fits only one of the four terms, so
                // the sum is the number of clean prints: 0 if the line was cut or ran into other
                // text, 2 if it was repeated.
                EXPECT_EQ(countOf(pages, line + '\n') + countOf(pages, line + ' ')
                        + (pages.join('\n').endsWith(line) ? 1 : 0) + countOf(pages, line + '\r'),
                    1)
                    << line.toStdString();
            }
    });
}

// simplified() turns each run of white space into one space, so it does not matter where the
// sentence wraps in its column. Only a letter lost or replaced by a ligature sign makes the search
// fail.
TEST(QMPDFEntryRendering, letters_a_font_would_join_read_back_as_their_letters)
{
    EXPECT_WITH_FONTS({
        // Joined into one glyph (fi, fl, ffi, ti), they would come back as
        // a ligature sign or not at all when the text is searched or copied.
        QMTestStore store;
        const std::shared_ptr<QMPDFContext> context = makeContext();
        const QString line = QStringLiteral("The tide was out, fine flowers filled the office");
        const Rendered rendered = renderList(*context, { makeEntry(store, QStringLiteral("# Evening\n") + line) });
        EXPECT_FALSE(rendered.error);
        const QString text = pageTexts(*context->pdfOutputDefaultMutableData()).join(QLatin1Char('\n')).simplified();
        EXPECT_TRUE(text.contains(line)) << text.toStdString();
    });
}

TEST(QMPDFEntryRendering, an_entry_that_does_not_fit_the_rest_of_the_page_starts_on_the_next)
{
    EXPECT_WITH_FONTS({
        QMTestStore store;
        const std::shared_ptr<QMPDFContext> context = makeContext();
        context->style().useDate = false;
        context->style().useTime = false;
        // The first fills most of a page; the second would fit a page of its own.
        QList<QMEntry*> entries { makeEntry(store, numberedLines(QStringLiteral("First"), 15)),
            makeEntry(store, numberedLines(QStringLiteral("Second"), 10)) };
        const Rendered rendered = renderList(*context, entries);
        EXPECT_FALSE(rendered.error);
        const QStringList pages = pageTexts(*context->pdfOutputDefaultMutableData());
        ASSERT_EQ(pages.size(), 2);
        EXPECT_FALSE(pages[0].contains(QStringLiteral("Second line 1 ")));
        EXPECT_TRUE(pages[1].contains(QStringLiteral("Second line 1 end")));
        EXPECT_TRUE(pages[1].contains(QStringLiteral("Second line 10 end")));
    });
}

// headerString() is asked directly and nothing is printed. One entry with a journal and two tags
// serves each case, and only the switches and the all-day flag change. Names come out in capitals,
// and the bullet stands only between parts that are shown, so with everything off the string is
// empty and not a row of separators.
TEST(QMPDFEntryRendering, the_header_shows_the_parts_its_switches_allow_in_order)
{
    // The expected time has a narrow no-break space (U+202F) before AM, so an ordinary space there
    // would fail the comparison. After the table the creation date is set again with its zone,
    // Europe/Paris, and the time must read 9:30 whatever zone the machine runs in.
    EXPECT_WITH_FONTS({
        QMTestStore store;
        QMEntry* entry = makeEntry(store, QStringLiteral("Body text"));
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setName(QStringLiteral("Travel"));
        entry->setJournal(journal);
        entry->addTagsWithTagNames({ QStringLiteral("beach"), QStringLiteral("sun") });
        struct Case {
            const char* name;
            // The first four go to the context's style, allDay to the entry itself.
            bool useDate, useTime, useJournal, useTags, allDay;
            QString expected;
        };
        const QString dot = QStringLiteral(" \u2022 ");
        const QList<Case> cases {
            { "journal and tags", false, false, true, true, false,
                QStringLiteral("TRAVEL") + dot + "BEACH" + dot + "SUN" },
            { "one tag alone has no separator", false, false, false, true, false,
                QStringLiteral("BEACH") + dot + "SUN" },
            { "nothing", false, false, false, false, false, QString() },
            { "time only", false, true, false, false, false, QStringLiteral("9:30\u202FAM") },
            { "all-day entry without date shows no time", false, true, false, false, true, QString() },
        };
        for (const Case& c : cases) {
            // Set on each pass because the entry is shared: a value from the case before would
            // otherwise carry over.
            entry->setIsAllDayValue(c.allDay);
            // A new context for each case, so no switch stays set from the one before.
            const std::shared_ptr<QMPDFContext> context = makeContext();
            context->style().useDate = c.useDate;
            context->style().useTime = c.useTime;
            context->style().useJournal = c.useJournal;
            context->style().useTags = c.useTags;
            // The header is built from the entry in the context's state. Rendering is not run
            // here, so the test puts the entry there itself.
            context->state().entry = entry;
            EXPECT_EQ(context->headerString(false).string(), c.expected) << c.name;
        }
        // With the date on the header starts with the weekday in capitals.
        // Making it all-day moved it to midnight.
        entry->setIsAllDayValue(false);
        entry->setCreationDate(
            QDateTime(QDate(2021, 3, 14), QTime(9, 30), QTimeZone("Europe/Paris")), QTimeZone("Europe/Paris"));
        const std::shared_ptr<QMPDFContext> context = makeContext();
        context->state().entry = entry;
        const QString header = context->headerString(false).string();
        EXPECT_TRUE(header.startsWith(QStringLiteral("SUNDAY, MAR 14, 2021"))) << header.toStdString();
        EXPECT_TRUE(header.contains(QStringLiteral("2021 \u2022 9:30")))
            << "in the entry's own zone: " << header.toStdString();
    });
}

// Paper 100 points high with margins of 50 leaves 100 - 2 x 50 = 0 points to print on, so no step
// can move on through the entry. The page number above 500 shows that the loop really ran until
// the limit stopped it and was not refused at the start. The second item must then finish, since a
// failed entry may not block the queue.
TEST(QMPDFEntryRendering, a_render_loop_that_never_advances_is_stopped_and_the_next_item_runs)
{
    EXPECT_WITH_FONTS({
        QMTestStore store;
        const std::shared_ptr<QMPDFContext> context = makeContext();
        // No room at all between the margins: every step only ends a page.
        context->style().paper = QMPDFPageSetup::withSize(QSizeF(300, 100), 50);
        context->setLog(false);
        std::optional<QMPDFContextError> entryError;
        bool entryDone = false;
        bool nextDone = false;
        context->appendEntry(*makeEntry(store, QStringLiteral("Never printed")), false,
            [&](const std::optional<QMPDFContextError>& error) {
                entryError = error;
                // A flag of its own is needed: an empty error means success, so entryError alone
                // cannot tell "finished well" from "not called yet".
                entryDone = true;
            });
        context->appendContent(pdftest::pages(QStringLiteral("after"), 1),
            [&](const std::optional<QMPDFContextError>&) { nextDone = true; });
        ASSERT_TRUE(runUntil([&] { return entryDone && nextDone; }));
        ASSERT_TRUE(entryError);
        EXPECT_EQ(entryError->kind(), QMPDFContextError::Kind::appendEntry);
        EXPECT_TRUE(entryError->message().contains(QStringLiteral("has reached either 1000 render loops")));
        EXPECT_TRUE(
            entryError->message().contains(QStringLiteral("Stopping now because there is probably an infinite loop")));
        EXPECT_GT(context->state().pageNum, 500);
    });
}

// Two entries of 200 lines are queued and the cancel falls while the first prints. Both callbacks
// must still come, each with the cancelled kind, so that a caller waiting for the second entry is
// not left hanging. Afterwards the context must still close and give a readable PDF of the pages
// made so far.
TEST(QMPDFEntryRendering, cancelling_during_an_entry_ends_it_with_cancelled_and_drops_the_queue)
{
    // The limit of 3 pages leaves room for a step that was finished before the cancel was noticed.
    EXPECT_WITH_FONTS({
        QMTestStore store;
        const std::shared_ptr<QMPDFContext> context = makeContext();
        QList<std::optional<QMPDFContextError>> results;
        for (const QString& label : { QStringLiteral("Long"), QStringLiteral("Later") })
            context->appendEntry(*makeEntry(store, numberedLines(label, 200)), false,
                [&](const std::optional<QMPDFContextError>& error) { results.append(error); });
        ASSERT_TRUE(runUntil([&] {
            // The condition also does the work: it is looked at between steps of the rendering and
            // cancels once the second page is reached. It may cancel more than once before both
            // results are in.
            if (context->state().pageNum >= 2)
                context->progress()->cancel();
            // Waits for both callbacks, as the checks below read results[0] and results[1].
            return results.size() == 2;
        }));
        ASSERT_TRUE(results[0] && results[1]);
        EXPECT_EQ(results[0]->kind(), QMPDFContextError::Kind::cancelled);
        EXPECT_EQ(results[1]->kind(), QMPDFContextError::Kind::cancelled);
        ASSERT_TRUE(context->close().ok());
        const QStringList pages = pageTexts(*context->pdfOutputDefaultMutableData());
        EXPECT_LE(pages.size(), 3) << "200 lines would need many more pages";
        EXPECT_EQ(countOf(pages, QStringLiteral("Later line 1 ")), 0);
    });
}

// Photo and audio stand side by side in the body, and the switches decide which survives. What is
// checked is the text storage of the context's view after printing, so the result is seen as it
// was laid out, not only as page text.
TEST(QMPDFEntryRendering, style_switches_leave_media_kinds_out_and_keep_the_others_under_the_group)
{
    EXPECT_WITH_FONTS({
        QMTestStore store;
        struct Case {
            const char* name;
            bool usePhotos, useAudios;
            QStringList expectedTypes; // of the one remaining group, or empty: no group
        };
        const QList<Case> cases {
            { "everything", true, true, { "image", "audio" } },
            { "no photos", false, true, { "audio" } },
            { "no audio", true, false, { "image" } },
            { "neither", false, false, {} },
        };
        for (const Case& c : cases) {
            // A new entry for each case, so the body starts with both kinds again.
            QMEntry* entry = makeEntry(store, QString());
            // The group stands between "Before" with a newline after it and "After" with one
            // before it, which is what makes the blank-line check below possible.
            setRichBody(*entry, QStringLiteral("Before\n"),
                { momentURL(QMEmbeddedURLTypeImage, QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")),
                    momentURL(QMEmbeddedURLTypeAudio, QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB")) },
                QStringLiteral("\nAfter"));
            const std::shared_ptr<QMPDFContext> context = makeContext();
            context->style().usePhotos = c.usePhotos;
            context->style().useAudios = c.useAudios;
            const Rendered rendered = renderList(*context, { entry });
            EXPECT_FALSE(rendered.error) << c.name;
            // Still holds the last entry printed, which here is the only one, since each case has
            // its own context.
            QMEditorContentAnalyzer& analyzer = context->view().textStorage().analyzer();
            QStringList types;
            qsizetype groups = 0;
            analyzer.enumerateEmbeddedContent([&](const auto& content, platform::TextRange, qsizetype, bool&) {
                // Groups and URLs are counted apart: one group holding both kinds would give the
                // right types but a group count of 1 instead of 2.
                ++groups;
                for (const QMEmbeddedURLRef& url : content->embeddedURLs())
                    types.append(url->urlType());
            });
            // The order counts too: the image was put in first and must come first.
            EXPECT_EQ(types, c.expectedTypes) << c.name;
            EXPECT_EQ(groups, c.expectedTypes.size()) << c.name << ": photos and audio never share a group";
            const QString text = context->view().textStorage().string();
            // Taking out only the group would leave "Before", two newlines and "After", so one of
            // the newlines has to go with it. While a group remains, both are needed and nothing
            // is checked.
            if (c.expectedTypes.isEmpty()) {
                EXPECT_FALSE(text.contains(QStringLiteral("\n\n"))) << c.name << ": no empty line where the group was";
            }
            // Dropping media must not take the text behind it along.
            const QStringList pages = pageTexts(*context->pdfOutputDefaultMutableData());
            EXPECT_TRUE(pages.join(' ').contains(QStringLiteral("After"))) << c.name;
        }
    });
}

// Calls the filter on its own, without an entry or a context.
TEST(QMPDFEntryRendering, embedded_urls_to_drop_follow_the_kinds_given)
{
    // A video stands between two images, so the result shows both that other kinds are passed over
    // and that a second match is still found.
    const QList<QMEmbeddedURLRef> urls { momentURL(QMEmbeddedURLTypeImage, QStringLiteral("A1")),
        momentURL(QMEmbeddedURLTypeVideo, QStringLiteral("B2")),
        momentURL(QMEmbeddedURLTypeImage, QStringLiteral("C3")) };
    // Either list may be empty, and then nothing is dropped: no kinds named means that all URLs
    // stay.
    EXPECT_TRUE(QMPDFContext::embeddedURLsToDrop(urls, {}, nullptr).isEmpty());
    EXPECT_TRUE(QMPDFContext::embeddedURLsToDrop({}, { QMEmbeddedURLTypeImage }, nullptr).isEmpty());
    // Picks the first and third URL, in the order they had in the input.
    const QList<QMEmbeddedURLRef> dropped = QMPDFContext::embeddedURLsToDrop(urls, { QMEmbeddedURLTypeImage }, nullptr);
    ASSERT_EQ(dropped.size(), 2);
    EXPECT_EQ(dropped[0], urls[0]);
    EXPECT_EQ(dropped[1], urls[2]);
}

// At the column width of 260 a 4:3 photo is 260 x 3 / 4 = 195 points high, and after ten lines
// less than that is left on the page. The photo then gets a height limit of its own, found in the
// layout as an override for its identifier. Exactly one override and one frame are expected, as
// the entry has a single photo.
TEST(QMPDFEntryRendering, a_photo_crossing_the_page_end_with_room_above_is_shrunk_to_fit)
{
    EXPECT_WITH_FONTS({
        QMTestStore store;
        QMEntry* entry = makeEntry(store, QString());
        // Enough text to push a 4:3 photo (260 x 195 at this width) across
        // the first page's end while more than a quarter page is left.
        setRichBody(*entry, numberedLines(QStringLiteral("Text"), 10) + '\n',
            { momentURL(QMEmbeddedURLTypeImage, QStringLiteral("CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC")) },
            QStringLiteral("\nClosing words"));
        const std::shared_ptr<QMPDFContext> context = makeContext();
        context->style().useDate = false;
        context->style().useTime = false;
        const Rendered rendered = renderList(*context, { entry });
        EXPECT_FALSE(rendered.error);
        const auto& handlers = context->view().layoutManager().activeMomentHandlers();
        ASSERT_EQ(handlers.size(), 1u);
        QMVisualMediaCollectionViewLayout* layout = mediaCollectionViewLayout(*handlers.begin()->second);
        ASSERT_TRUE(layout && layout->layoutInfo);
        ASSERT_EQ(layout->layoutInfo->perItemIdentifierMaxHeightOverrides.size(), 1u);
        const double limit = layout->layoutInfo->perItemIdentifierMaxHeightOverrides.begin()->second;
        EXPECT_GT(limit, 0.25 * context->usablePageHeight() - 2);
        EXPECT_LT(limit, 195);
        ASSERT_EQ(layout->layoutInfo->layoutFrames.size(), 1u);
        EXPECT_LE(layout->layoutInfo->layoutFrames.front().second.height(), limit);
        const QStringList pages = pageTexts(*context->pdfOutputDefaultMutableData());
        ASSERT_GE(pages.size(), 1);
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Text line 10 end")));
    });
}

// Printing goes on slice by slice, with viewY telling how far it has come. 40 lines need more than
// one slice, which leaves a moment to narrow the view to a third of its width and lay it out
// again. The lines wrap, the text grows taller than first measured, and stopping at the old height
// would lose its end. The entry must therefore report an error, and the context must still close.
TEST(QMPDFEntryRendering, an_entry_whose_text_is_laid_out_again_while_it_prints_fails_rather_than_ending_short)
{
    EXPECT_WITH_FONTS({
        QMTestStore store;
        const std::shared_ptr<QMPDFContext> context = makeContext();
        QMEntry* entry = makeEntry(store, numberedLines(QStringLiteral("Harbour"), 40));
        std::optional<QMPDFContextError> error;
        bool done = false;
        context->appendEntry(*entry, false, [&](const std::optional<QMPDFContextError>& reported) {
            // Kept for the checks after the wait. The callback writes to locals of the test, so
            // the test has to run the loop until it has been called.
            error = reported;
            done = true;
        });
        // Once its first slice is printed, the view is narrowed under it: its
        // lines wrap and the text runs on below the height it was measured at.
        ASSERT_TRUE(runUntil([&] { return done || context->state().viewY > 0; }));
        ASSERT_FALSE(done) << "printed in one step";
        QRectF narrow = context->view().frame();
        narrow.setWidth(narrow.width() / 3);
        context->view().setFrame(narrow);
        context->view().forceLayout();
        ASSERT_TRUE(runUntil([&] { return done; }));
        ASSERT_TRUE(error) << "an entry cut short was reported as printed";
        EXPECT_EQ(error->kind(), QMPDFContextError::Kind::appendEntry);
        EXPECT_TRUE(error->message().contains(QStringLiteral("laid out again"))) << error->message().toStdString();
        EXPECT_TRUE(context->close().ok());
    });
}
