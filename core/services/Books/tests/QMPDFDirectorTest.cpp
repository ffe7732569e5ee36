// The PDF director: monthly summaries, calendar-year month titles, journal titles, and operations
// without a shared data model.
#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookPageFont.h"
#include "core/services/Books/QMBookSeries.h"
#include "core/services/Books/QMPDFContentSummaryPage.h"
#include "core/services/Books/QMPDFContentTitlePage.h"
#include "core/services/Books/QMPDFDirector.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/tests/QMPDFTestSupport.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTimeZone>

#include <atomic>

using pdftest::pageTexts;
using pdftest::runUntil;

namespace {

// An in-memory shared data model for the length of a test, the earlier one
// restored afterwards, and entries saved into it.
class DirectorStore {
public:
    // The earlier shared model is read in the initializer list, before the body installs the new
    // one, so the destructor has the right model to put back.
    DirectorStore()
        : m_previous(QMDataModel::sharedDataModel())
    {
        m_model = std::make_shared<QMDataModel>();
        // The static counter gives each store in the process its own path, director-1, director-2
        // and so on, so a test that makes a store per case never prepares two of them at the same
        // URL.
        static std::atomic<int> serial = 0;
        EXPECT_TRUE(
            m_model->prepareStoreAtURL(QUrl::fromLocalFile(QStringLiteral("/dev/null/director-%1").arg(++serial)))
                .ok());
        // The director finds its data context through the shared model. Without this line its
        // operations would end with noDataModel, as the test further down shows when the shared
        // model is null.
        QMDataModel::setSharedDataModel(m_model);
    }
    // Runs on an early return from a failed ASSERT too, so the next test finds the shared model as
    // it was.
    ~DirectorStore() { QMDataModel::setSharedDataModel(m_previous); }
    // A copy would also restore the earlier model in its destructor, taking the shared model away
    // while the first object is still in use.
    DirectorStore(const DirectorStore&) = delete;
    DirectorStore& operator=(const DirectorStore&) = delete;

    QMManagedObjectContext& context() { return m_model->mainContext(); }

    QMJournal* journal(const QString& name)
    {
        QMJournal* made = QMJournal::insertInManagedObjectContext(&context());
        made->setName(name);
        return made;
    }

    // Noon UTC falls on the same calendar date in zones from UTC-12 to just below UTC+12, and the
    // zone is handed over as well, so the month an entry is filed under does not hang on the
    // machine's time zone. The entry is not saved here.
    QMEntry* entry(QMJournal* journal, QDate day, const QString& text)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context());
        made->setJournal(journal);
        made->setCreationDate(QDateTime(day, QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
        made->setMarkdownText(text);
        return made;
    }

    // Tests that render entries or a book from this store call this after setting up all objects
    // and before rendering. Tests that only ask static helpers about the objects, such as
    // journalName, do without it.
    void save() { QMTestStore::save(context()); }

private:
    std::shared_ptr<QMDataModel> m_previous;
    std::shared_ptr<QMDataModel> m_model;
};

// Title page, month statistics, no maps (nothing leaves the machine).
std::shared_ptr<QMPDFContext> directorContext()
{
    // Each call makes a new context, so a test may change the style afterwards, as the author
    // header test does when it turns the title page and statistics off, without touching another
    // test.
    std::shared_ptr<QMPDFContext> context = pdftest::makeContext();
    context->style().useCoverPage = true;
    context->style().useMonthSummaryStats = true;
    context->style().useMaps = false;
    return context;
}

// An empty error alone does not mean success, because it is also empty when the completion was
// never called. Only done tells the two apart. pages holds the extracted text of each page, with
// the first page at index 0.
struct Outcome {
    bool done = false;
    std::optional<QMPDFContextError> error;
    QStringList pages;
};

// Wraps an asynchronous operation into a plain call: start receives a completion, the loop runs
// until that completion has been called, then the document is closed and its text read back. The
// completion writes to the local outcome by reference, so it has to run before this function
// returns.
Outcome renderDocument(QMPDFContext& context, const std::function<void(QMPDFContext::Completion)>& start)
{
    Outcome outcome;
    start([&](const std::optional<QMPDFContextError>& error) {
        outcome.error = error;
        outcome.done = true;
    });
    // The ASSERT macros of GoogleTest work only in functions returning void, so a timeout is
    // recorded with EXPECT here and a caller that depends on the result asserts done itself.
    EXPECT_TRUE(runUntil([&] { return outcome.done; }));
    // Closing finishes the PDF. The output must not be parsed before this, since an unfinished PDF
    // lacks its closing tables.
    EXPECT_TRUE(context.close().ok());
    outcome.pages = pageTexts(*context.pdfOutputDefaultMutableData());
    return outcome;
}

// The index of the first page from `from` on containing `text`, -1 when
// none does.
int pageWith(const QStringList& pages, const QString& text, int from = 0)
{
    // The search is case-sensitive, so TRAVEL finds the capitals of a title page and not the name
    // Travel. With from = 2 it skips the title page and the summary of all entries. A from beyond
    // the last page gives -1.
    for (int i = from; i < pages.size(); ++i)
        if (pages[i].contains(text))
            return i;
    return -1;
}

// Month names and week rules follow the default locale, so a test that looks for English month
// titles fixes it for its own scope. The old default is copied before the constructor body
// replaces it, and comes back on each way out of the scope.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale)
        : m_saved(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace

// The table covers both sides of the limit. Two days in March give three pages: title, summary of
// all entries, and one page with both entries. An April and a March day give six: title at 0,
// summary at 1, March at 2 with its entry at 3, April at 4 with its entry at 5.
TEST(QMPDFDirector, monthly_summaries_only_with_two_or_more_months_before_each_months_entries)
{
    EXPECT_WITH_FONTS({
        const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
        struct Case {
            // In the order handed to the director. The number in a body text is the index in this
            // list, so in the second case Body0 is the April entry and Body1 the March one, and
            // the sorting by month shows in the pages.
            QList<QDate> days;
            // Oldest month first, unlike the days above. An empty list means that no monthly
            // summary may appear.
            QStringList monthTitles;
        };
        const QList<Case> cases {
            { { QDate(2021, 3, 5), QDate(2021, 3, 20) }, {} },
            { { QDate(2021, 4, 2), QDate(2021, 3, 5) },
                { QStringLiteral("MARCH 2021"), QStringLiteral("APRIL 2021") } },
        };
        for (const Case& test : cases) {
            // A store per case: it is destroyed at the end of the turn, which puts the earlier
            // shared model back before the next case starts.
            DirectorStore store;
            QMJournal* travel = store.journal(QStringLiteral("Travel"));
            QList<QMEntry*> entries;
            for (int i = 0; i < test.days.size(); ++i)
                entries.append(store.entry(travel, test.days[i], QStringLiteral("Body%1 text").arg(i)));
            store.save();
            const std::shared_ptr<QMPDFContext> context = directorContext();
            const Outcome outcome = renderDocument(*context, [&](QMPDFContext::Completion done) {
                context->appendEntriesAndWithOtherPages(entries, std::move(done));
            });
            // If the completion never ran, the page checks below would say nothing about the
            // director, so the test stops here.
            ASSERT_TRUE(outcome.done);
            EXPECT_FALSE(outcome.error);
            const QStringList& pages = outcome.pages;
            const int body0 = pageWith(pages, QStringLiteral("Body0"));
            const int body1 = pageWith(pages, QStringLiteral("Body1"));
            // Asserted, because a -1 for a text not found would make the order comparisons below
            // pass or fail for the wrong reason.
            ASSERT_GE(body0, 0);
            ASSERT_GE(body1, 0);
            // The title page shows the journal's name in capitals, which is why the search is for
            // TRAVEL although the journal is called Travel.
            EXPECT_EQ(pageWith(pages, QStringLiteral("TRAVEL")), 0) << "the title page comes first";
            EXPECT_GE(pageWith(pages, QStringLiteral("ENTRIES")), 1) << "the summary of all entries";
            // The title page and the summary of all entries name the range;
            // a monthly summary is a page of its own after them.
            if (test.monthTitles.isEmpty()) {
                // The search starts at 2 because pages 0 and 1 may name March 2021 as the range of
                // the whole document.
                EXPECT_EQ(pageWith(pages, QStringLiteral("MARCH 2021"), 2), -1);
                // The page count also rules out a summary page with an unexpected title, which the
                // text search above would not notice.
                EXPECT_EQ(pages.size(), 3) << pages.join(QStringLiteral(" | ")).toStdString();
                continue;
            }
            // Again from page 2, so that the range on the title page or the general summary is not
            // taken for a monthly summary.
            const int march = pageWith(pages, test.monthTitles[0], 2);
            const int april = pageWith(pages, test.monthTitles[1], 2);
            ASSERT_GE(march, 0) << pages.join(QStringLiteral(" | ")).toStdString();
            ASSERT_GE(april, 0);
            // Oldest month first, each summary right before its entries.
            EXPECT_LT(march, body1);
            EXPECT_LT(body1, april);
            EXPECT_LT(april, body0);
            // Stricter than the order checks above: the entries start on the very next page, with
            // no blank page between, unlike the blank pages a book gets after its title and its
            // general summary.
            EXPECT_EQ(march + 1, body1);
            EXPECT_EQ(april + 1, body0);
        }
    });
}

// A title built from the week year of the first of the month would read JANUARY 2020 for the first
// case and JANUARY 2026 for the second. March 2021, where both kinds of year agree, is the
// ordinary case beside them.
TEST(QMPDFDirector, month_titles_use_the_calendar_year_not_the_week_year)
{
    // In British weeks 1 January 2021 and 1 January 2027 belong to the last
    // week of the year before; 29 December 2025 belongs to the first of 2026.
    const LocaleScope british(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The title is looked up under the British locale set above, whose weeks start on Monday, so
    // the difference between the two kinds of year can show at all.
    struct Case {
        int year;
        int month;
        const char* title;
    };
    for (const Case& test : { Case { 2021, 1, "JANUARY 2021" }, Case { 2027, 1, "JANUARY 2027" },
             Case { 2025, 12, "DECEMBER 2025" }, Case { 2021, 3, "MARCH 2021" } })
        EXPECT_EQ(QMPDFDirector::monthTitle(test.year, test.month), QString::fromLatin1(test.title));
}

// The same rule, checked through a whole rendering. The two titles that must not occur are what
// week years would produce: 1 January 2027 lies in the last week of 2026 and would give JANUARY
// 2026, while 29 December 2025 lies in the first week of 2026 and would give DECEMBER 2026.
TEST(QMPDFDirector, a_document_across_new_year_titles_each_month_with_its_own_year)
{
    // The searches start at page 0, so they cover the range on the title page and on the general
    // summary as well as the monthly pages.
    EXPECT_WITH_FONTS({
        const LocaleScope british(QLocale(QLocale::English, QLocale::UnitedKingdom));
        DirectorStore store;
        QMJournal* travel = store.journal(QStringLiteral("Travel"));
        const QList<QMEntry*> entries { store.entry(travel, QDate(2025, 12, 29), QStringLiteral("Late text")),
            store.entry(travel, QDate(2027, 1, 1), QStringLiteral("Early text")) };
        store.save();
        const std::shared_ptr<QMPDFContext> context = directorContext();
        const Outcome outcome = renderDocument(
            *context, [&](QMPDFContext::Completion done) { context->appendEntriesAndWithOtherPages(entries, done); });
        EXPECT_FALSE(outcome.error);
        EXPECT_GE(pageWith(outcome.pages, QStringLiteral("DECEMBER 2025")), 0);
        EXPECT_GE(pageWith(outcome.pages, QStringLiteral("JANUARY 2027")), 0);
        EXPECT_EQ(pageWith(outcome.pages, QStringLiteral("JANUARY 2026")), -1);
        EXPECT_EQ(pageWith(outcome.pages, QStringLiteral("DECEMBER 2026")), -1);
    });
}

// The journal's own name is used only if all entries belong to one journal and that journal has a
// name. Two journals, an unnamed journal and an empty list all fall back to Journal.
TEST(QMPDFDirector, title_names_the_one_journal_or_says_journal)
{
    DirectorStore store;
    QMJournal* travel = store.journal(QStringLiteral("Travel"));
    QMJournal* work = store.journal(QStringLiteral("Work"));
    // A null name, to reach the fallback with a single journal.
    QMJournal* unnamed = store.journal(QString());
    QMEntry* a = store.entry(travel, QDate(2021, 3, 5), QStringLiteral("a"));
    QMEntry* b = store.entry(travel, QDate(2021, 3, 6), QStringLiteral("b"));
    QMEntry* c = store.entry(work, QDate(2021, 3, 7), QStringLiteral("c"));
    QMEntry* d = store.entry(unnamed, QDate(2021, 3, 8), QStringLiteral("d"));
    struct Case {
        QList<QMEntry*> entries;
        const char* name;
    };
    // The list c, a, b starts with the odd one out and ends with two entries of the same journal,
    // so comparing only the last two entries would wrongly give Travel.
    for (const Case& test : { Case { { a, b }, "Travel" }, Case { { a, c }, "Journal" },
             Case { { c, a, b }, "Journal" }, Case { { d }, "Journal" }, Case { {}, "Journal" } })
        EXPECT_EQ(QMPDFDirector::journalName(test.entries), QString::fromLatin1(test.name));
}

// Ties the fallback name to the drawn page. The cover page is on in directorContext, so page 0 is
// the title page, and there the fallback appears in capitals.
TEST(QMPDFDirector, entries_of_two_journals_get_the_journal_title_in_capitals)
{
    // No locale is fixed here because no month name is looked for.
    EXPECT_WITH_FONTS({
        DirectorStore store;
        const QList<QMEntry*> entries { store.entry(store.journal(QStringLiteral("Travel")), QDate(2021, 3, 5),
                                            QStringLiteral("One text")),
            store.entry(store.journal(QStringLiteral("Work")), QDate(2021, 3, 6), QStringLiteral("Two text")) };
        store.save();
        const std::shared_ptr<QMPDFContext> context = directorContext();
        const Outcome outcome = renderDocument(
            *context, [&](QMPDFContext::Completion done) { context->appendEntriesAndWithOtherPages(entries, done); });
        ASSERT_FALSE(outcome.pages.isEmpty());
        EXPECT_TRUE(outcome.pages[0].contains(QStringLiteral("JOURNAL"))) << outcome.pages[0].toStdString();
        EXPECT_FALSE(outcome.pages[0].contains(QStringLiteral("TRAVEL")));
    });
}

// The first page of a journal's PDF, as a reader sees it: the journal's name
// and the entries' months above, and the four colophon lines at its foot,
// the second the renderer's version followed by the program's and core's.
TEST(QMPDFDirector, the_title_page_reads_back_with_the_journal_its_months_and_the_colophon)
{
    // Each piece of the title page is searched for on its own, so the check does not depend on how
    // text extraction orders or breaks the lines. The website comes from a default title page and
    // the build part from buildVersionString, so the test follows them when they change. The
    // entries in March and May give the two ends of the month range.
    EXPECT_WITH_FONTS({
        DirectorStore store;
        QMJournal* travel = store.journal(QStringLiteral("Travel"));
        const QList<QMEntry*> entries { store.entry(travel, QDate(2021, 3, 5), QStringLiteral("One text")),
            store.entry(travel, QDate(2021, 5, 6), QStringLiteral("Two text")) };
        store.save();
        const std::shared_ptr<QMPDFContext> context = directorContext();
        const Outcome outcome = renderDocument(
            *context, [&](QMPDFContext::Completion done) { context->appendEntriesAndWithOtherPages(entries, done); });
        ASSERT_FALSE(outcome.pages.isEmpty());
        const QString& first = outcome.pages[0];
        const QMPDFContentTitlePage defaults;
        for (const QString& shown : { QStringLiteral("TRAVEL"), QStringLiteral("MAR"), QStringLiteral("MAY"),
                 QStringLiteral("2021"), QStringLiteral("Quillmark Book"),
                 QStringLiteral("Presswick 1.0.") + QMPDFContentTitlePage::buildVersionString(),
                 QStringLiteral("Printed on "), defaults.website })
            EXPECT_TRUE(first.contains(shown)) << shown.toStdString() << " not in: " << first.toStdString();
        EXPECT_FALSE(first.contains(QStringLiteral("One text"))) << "the entries begin on later pages";
    });
}

// Covers entries, a whole book and a single summary page. Each has to report noDataModel through
// its completion rather than stay silent or queue pages that nobody could fill.
TEST(QMPDFDirector, without_a_shared_data_model_every_operation_completes_with_no_data_model)
{
    // Held here so that the earlier model stays alive while the shared one is null.
    const std::shared_ptr<QMDataModel> previous = QMDataModel::sharedDataModel();
    QMDataModel::setSharedDataModel(nullptr);
    // The entry and the book still need a context to live in. DirectorStore would not do, because
    // it installs its model as the shared one, which this test needs to be null.
    QMTestStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setCreationDate(QDateTime(QDate(2021, 3, 5), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
    QMBook* book = QMBook::insertInManagedObjectContext(&store.mainContext());
    // One context serves all three operations. That works because none of them may leave anything
    // queued in it, which is checked at the end of each turn.
    const std::shared_ptr<QMPDFContext> context = pdftest::makeContext();
    // Kept as functions on a director so that each operation runs on a fresh one with its own
    // completion.
    const std::vector<std::function<void(QMPDFDirector&)>> operations {
        [&](QMPDFDirector& director) { director.doEntriesAndWithOtherPages({ entry }); },
        [&](QMPDFDirector& director) { director.doBook(*book); },
        [&](QMPDFDirector& director) { director.addSummaryPageIfNeeded(*book); },
    };
    for (const auto& operation : operations) {
        std::optional<QMPDFContextError> error;
        // Declared inside the loop, so a call counted for one operation cannot hide a silent
        // completion in the next.
        int calls = 0;
        const std::shared_ptr<QMPDFDirector> director
            = QMPDFDirector::create(context, [&](const std::optional<QMPDFContextError>& e) {
                  error = e;
                  ++calls;
              });
        // The director already has no data context before an operation starts.
        EXPECT_EQ(director->dataContext(), nullptr);
        operation(*director);
        // No event loop runs between the operation and this check, so the completion must be
        // called before the operation returns, and exactly once.
        EXPECT_EQ(calls, 1) << "at once";
        // Asserted because the next line reads through the optional.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), QMPDFContextError::Kind::noDataModel);
        // After the failure the director must no longer be kept alive by its own work. What
        // remains is the pointer held in this loop.
        EXPECT_FALSE(director->isKeptAlive());
        EXPECT_TRUE(context->state().queuedContent.empty());
    }
    QMDataModel::setSharedDataModel(previous);
}

// Neither argument is required: with a null context the director makes one that already has an
// entry view, and an empty completion is accepted when nothing is started.
TEST(QMPDFDirector, a_director_made_without_a_context_makes_its_own)
{
    const std::shared_ptr<QMPDFDirector> director = QMPDFDirector::create(nullptr, {});
    ASSERT_TRUE(director->pdfContext());
    EXPECT_TRUE(director->pdfContext()->sharedView()) << "the default entry view";
}

namespace {

// Counts the requests it is given and answers none of them with an image.
class CountingClient final : public QMHTTPClient {
public:
    // Atomic, so the count stays right if requests are sent from a thread other than the one that
    // reads it.
    std::atomic<int> requests = 0;
    QMResult<QMHTTPResponse> send(const QMHTTPRequest&) override
    {
        // Counted before the answer is made, so a request shows up even though the 404 yields
        // nothing to draw.
        ++requests;
        return QMHTTPResponse { 404, {}, {} };
    }
};

// The colour in the middle of the top edge of a page, rendered at 72 dpi.
QColor topColour(const QByteArray& pdf, int page)
{
    // Pages count from 0. An unreadable document or a page past the end gives an invalid QColor,
    // which equals none of the colours the tests compare with, so the comparison fails instead of
    // the test crashing.
    const std::unique_ptr<Poppler::Document> document = pdftest::readPDF(pdf);
    if (!document || page >= document->numPages())
        return {};
    // At 72 dpi one pixel is one PDF point.
    const QImage image = document->page(page)->renderToImage(72, 72);
    // Three rows down from the very edge, halfway across the page.
    return image.pixelColor(image.width() / 2, 3);
}

} // namespace

// Eight pages are expected: title, blank, summary, blank, March, Body0, April, Body1. The
// summaries at 2, 4 and 6 carry the book's colour, monthly ones included, while blank pages follow
// only the title and the general summary. Afterwards the context's style must hold no customizer,
// so that a later operation on the same context is not drawn with this book's settings.
TEST(QMPDFDirector, a_book_has_blank_pages_after_its_title_and_summary_its_colour_and_volume_number)
{
    EXPECT_WITH_FONTS({
        const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
        DirectorStore store;
        QMJournal* travel = store.journal(QStringLiteral("Travel"));
        store.entry(travel, QDate(2021, 3, 5), QStringLiteral("Body0 text"));
        store.entry(travel, QDate(2021, 4, 2), QStringLiteral("Body1 text"));
        QMBookSeries* series = QMBookSeries::insertInManagedObjectContext(&store.context());
        QMBook* book = nullptr;
        for (int i = 0; i < 3; ++i) {
            // After the loop this points to the third book. The earlier two exist only to give it
            // position 3 in the series.
            book = QMBook::insertInManagedObjectContext(&store.context());
            // The order of adding sets the volume number: index 2 in the series reads Volume 3.
            series->addBooksObject(book);
        }
        book->setJournals({ travel });
        book->setDateSelection(*QMBookDateSelection::withYears({ 2021 }));
        book->setTitle(QStringLiteral("Our Trips"));
        book->setColor(QColor(200, 30, 40));
        store.save();

        const std::shared_ptr<QMPDFContext> context = directorContext();
        const Outcome outcome
            = renderDocument(*context, [&](QMPDFContext::Completion done) { context->appendBook(*book, done); });
        EXPECT_FALSE(outcome.error);
        const QStringList& pages = outcome.pages;
        ASSERT_EQ(pages.size(), 8) << pages.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Our Trips"))) << "the title page from the book";
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Volume 3"))) << pages[0].toStdString();
        EXPECT_TRUE(pages[1].trimmed().isEmpty()) << "blank after the title page";
        EXPECT_TRUE(pages[2].contains(QStringLiteral("ENTRIES")));
        EXPECT_TRUE(pages[3].trimmed().isEmpty()) << "blank after the book's summary";
        EXPECT_TRUE(pages[4].contains(QStringLiteral("MARCH 2021")));
        EXPECT_TRUE(pages[5].contains(QStringLiteral("Body0"))) << "no blank page after a monthly summary";
        EXPECT_TRUE(pages[6].contains(QStringLiteral("APRIL 2021")));
        EXPECT_TRUE(pages[7].contains(QStringLiteral("Body1")));
        for (const int summary : { 2, 4, 6 })
            EXPECT_EQ(topColour(*context->pdfOutputDefaultMutableData(), summary), QColor(200, 30, 40)) << summary;
        EXPECT_EQ(context->style().contentCustomizer, nullptr) << "the book customizer stays in the queued pages";
    });
}

// First how the lines are joined, then which fields a book overwrites, then how volumes are
// numbered.
TEST(QMPDFDirector, title_page_lines_skip_missing_fields_and_number_the_volume)
{
    // The order of the fields is the order of the lines. A field without a value leaves no empty
    // line behind: volume V and author A alone give V, a line break, then A. With no field at all
    // the block is an empty string.
    struct Case {
        std::optional<QString> volume, subtitle, title, author;
        const char* block;
    };
    const QList<Case> cases {
        { {}, {}, {}, {}, "" },
        { {}, {}, QStringLiteral("T"), {}, "T" },
        { QStringLiteral("V"), {}, {}, QStringLiteral("A"), "V\nA" },
        { QStringLiteral("V"), QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("A"), "V\nS\nT\nA" },
    };
    for (const Case& test : cases) {
        // A new page for each case, so no field carries over from the one before.
        QMPDFContentTitlePage page;
        page.volume = test.volume;
        page.subtitle = test.subtitle;
        page.title = test.title;
        page.author = test.author;
        EXPECT_EQ(page.upperBlockText(), QString::fromLatin1(test.block));
    }

    // The store is needed from here on, for the books and the series. The cases above use plain
    // values only.
    DirectorStore store;
    QMBook* alone = QMBook::insertInManagedObjectContext(&store.context());
    alone->setTitle(QStringLiteral("Alone"));
    QMPDFContentTitlePage kept;
    // Set beforehand to show that updating from a book outside any series leaves this line alone,
    // while the title is replaced by the book's.
    kept.volume = QStringLiteral("Old");
    kept.updateFromBook(*alone);
    EXPECT_EQ(kept.volume, QStringLiteral("Old")) << "a book without a series keeps the volume line";
    EXPECT_EQ(kept.title, QStringLiteral("Alone"));

    QMBookSeries* series = QMBookSeries::insertInManagedObjectContext(&store.context());
    QList<QMBook*> books;
    for (int i = 0; i < 3; ++i) {
        books.append(QMBook::insertInManagedObjectContext(&store.context()));
        series->addBooksObject(books.last());
    }
    // The number is the position in the series counted from one: index 0 gives Volume 1 and index
    // 2 gives Volume 3.
    EXPECT_EQ(QMPDFContentTitlePage::from(*books[0]).volume, QStringLiteral("Volume 1"));
    EXPECT_EQ(QMPDFContentTitlePage::from(*books[2]).volume, QStringLiteral("Volume 3"));
    // Four parts after splitting mean exactly three line breaks, with none trailing after the last
    // line.
    EXPECT_EQ(QMPDFContentTitlePage::from(*books[2]).colophonText().split('\n').size(), 4);
}

// Maps are on and the page has a coordinate and a client, yet its map settings are left at their
// defaults, and in that state no request may be sent. The page still draws in its background
// colour. The other page has neither statistics nor places and adds no page to the PDF.
TEST(QMPDFDirector, a_summary_page_without_map_settings_takes_its_colour_and_asks_nobody)
{
    // Both completions must be called, even for the page that draws nothing, or a caller waiting
    // for it would never go on. The empty page is queued first, so if it did produce a page, the
    // coloured one would no longer be at index 0.
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = directorContext();
        context->style().useMaps = true;
        const auto client = std::make_shared<CountingClient>();
        auto page = std::make_shared<QMPDFContentSummaryPage>();
        page->coordinates = { QMLocationCoordinate2D { 48.85, 2.35 } };
        page->mapSettings = QMSummaryPageMapSettings {};
        page->mapClient = client;
        page->pageBackgroundColor = QColor(10, 120, 60);
        auto empty = std::make_shared<QMPDFContentSummaryPage>();
        int completed = 0;
        context->appendContent(empty, [&](const std::optional<QMPDFContextError>& error) {
            EXPECT_FALSE(error);
            ++completed;
        });
        context->appendContent(page, [&](const std::optional<QMPDFContextError>& error) {
            EXPECT_FALSE(error);
            ++completed;
        });
        ASSERT_TRUE(runUntil([&] { return completed == 2; }));
        ASSERT_TRUE(context->close().ok());
        EXPECT_EQ(client->requests.load(), 0);
        const QByteArray& pdf = *context->pdfOutputDefaultMutableData();
        ASSERT_EQ(pageTexts(pdf).size(), 1) << "a page without statistics and places draws nothing";
        EXPECT_EQ(topColour(pdf, 0), QColor(10, 120, 60));
    });
}

// Counts below 1000 are shown in full. From 1000 on the thousands are cut off rather than rounded,
// so 1999 gives 1k and 25400 gives 25k.
TEST(QMPDFDirector, summary_word_counts_show_thousands_as_k)
{
    for (const auto& [words, text] :
        { std::pair<qint64, const char*> { 0, "0" }, { 999, "999" }, { 1000, "1k" }, { 1999, "1k" }, { 25400, "25k" } })
        EXPECT_EQ(QMPDFContentSummaryPage::wordCountText(words), QString::fromLatin1(text)) << words;
}

namespace {

// A book "Our Trips" of the Travel journal in 2021 with text, dates, page
// numbers, the title page and month statistics on, maps off.
QMBook* travelBook(DirectorStore& store, QMJournal* travel)
{
    // The book is not saved here, so the caller saves once all its entries exist too.
    QMBook* book = QMBook::insertInManagedObjectContext(&store.context());
    book->setJournals({ travel });
    // Picks entries by year: one dated 30 December 2020 in the same journal stays out of the book.
    book->setDateSelection(*QMBookDateSelection::withYears({ 2021 }));
    book->setTitle(QStringLiteral("Our Trips"));
    // A subtitle of the book's own takes the place of the month range on the title page.
    book->setSubtitle(QStringLiteral("Spring and more"));
    // The test that uses this book sets no style by hand. It makes its context with forBook, so
    // these switches do the work that directorContext does elsewhere.
    book->setIncludeTextValue(true);
    book->setIncludeDateValue(true);
    book->setIncludeCoverPageValue(true);
    book->setIncludeSummaryStatsValue(true);
    book->setIncludePageNumbersValue(true);
    book->setIncludeMapsValue(false);
    return book;
}

} // namespace

// Here the context is made from the book. The number in each body text is its expected place,
// while the entries are created April first, so the order on the pages cannot come from the order
// of creation. Each page must measure 396 by 612 points, which at 72 points to the inch is 5.5 by
// 8.5 inches.
TEST(QMPDFDirector, a_book_context_lays_out_the_book_on_book_paper_month_by_month)
{
    // The two March entries share page 5, so their order is read from their positions within that
    // page's text, not from page numbers.
    EXPECT_WITH_FONTS({
        const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
        DirectorStore store;
        QMJournal* travel = store.journal(QStringLiteral("Travel"));
        // Given out of order; the book holds them oldest first, month by month.
        store.entry(travel, QDate(2021, 4, 2), QStringLiteral("Body2 text"));
        store.entry(travel, QDate(2021, 3, 20), QStringLiteral("Body1 text"));
        store.entry(travel, QDate(2021, 3, 5), QStringLiteral("Body0 text"));
        store.entry(travel, QDate(2020, 12, 30), QStringLiteral("Outside text"));
        QMBook* book = travelBook(store, travel);
        store.save();

        const std::shared_ptr<QMPDFContext> context = QMPDFContext::forBook(*book);
        const Outcome outcome
            = renderDocument(*context, [&](QMPDFContext::Completion done) { context->appendBook(*book, done); });
        ASSERT_TRUE(outcome.done);
        EXPECT_FALSE(outcome.error);
        const QStringList& pages = outcome.pages;
        const std::string all = pages.join(QStringLiteral(" | ")).toStdString();
        // Title, blank, summary, blank, then March (summary, its entries) and
        // April (summary, its entry).
        ASSERT_EQ(pages.size(), 8) << all;
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Our Trips"))) << all;
        // The book's own subtitle replaces the month range the director gave.
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Spring and more"))) << all;
        EXPECT_FALSE(pages[0].contains(QStringLiteral("MAR 2021"))) << all;
        EXPECT_TRUE(pages[1].trimmed().isEmpty()) << all;
        EXPECT_TRUE(pages[2].contains(QStringLiteral("ENTRIES"))) << all;
        EXPECT_FALSE(pages[2].contains(QStringLiteral("MARCH 2021"))) << "the summary of all entries is no month's";
        EXPECT_TRUE(pages[3].trimmed().isEmpty()) << all;
        EXPECT_TRUE(pages[4].contains(QStringLiteral("MARCH 2021"))) << all;
        EXPECT_TRUE(pages[5].contains(QStringLiteral("Body0"))) << all;
        EXPECT_LT(pages[5].indexOf(QStringLiteral("Body0")), pages[5].indexOf(QStringLiteral("Body1")))
            << "both March entries on one page, oldest first: " << all;
        EXPECT_TRUE(pages[6].contains(QStringLiteral("APRIL 2021"))) << all;
        EXPECT_TRUE(pages[7].contains(QStringLiteral("Body2"))) << all;
        EXPECT_EQ(pageWith(pages, QStringLiteral("Outside")), -1) << "an entry of another year is not in the book";

        const std::unique_ptr<Poppler::Document> document = pdftest::readPDF(*context->pdfOutputDefaultMutableData());
        ASSERT_TRUE(document);
        for (int i = 0; i < document->numPages(); ++i)
            EXPECT_EQ(document->page(i)->pageSizeF(), QSizeF(396, 612)) << "page " << i;
        // The colophon is set in the packaged Lato when it is installed.
        if (QFile::exists(QMPackagedLatoFolder + QStringLiteral("/Lato-Bold.ttf"))) {
            // An embedded font's name can carry a subset tag in front and a style behind, as in
            // ABCDEF+Lato-Bold, so the family name is searched for within the joined names instead
            // of compared.
            QStringList fonts;
            for (const Poppler::FontInfo& font : document->fonts())
                fonts.append(font.name());
            EXPECT_TRUE(fonts.join(QLatin1Char(' ')).contains(QStringLiteral("Lato")))
                << fonts.join(QLatin1Char(' ')).toStdString();
        }
    });
}

namespace {

// A participant named `name` with the user ID `userID` in `journal`'s
// sharing information.
void addParticipant(DirectorStore& store, QMJournal* journal, const QString& userID, const QString& name)
{
    // The first participant of a journal creates the sharing information and later ones reuse it.
    // Creating it each time would replace the object that holds the earlier participants.
    QMSharedJournalInfo* info = journal->sharedJournalInfo();
    if (!info) {
        info = QMSharedJournalInfo::insertInManagedObjectContext(&store.context());
        journal->setSharedJournalInfo(info);
    }
    QMParticipant* participant = QMParticipant::insertInManagedObjectContext(&store.context());
    participant->setUserID(userID);
    participant->setName(name);
    // This is a local copy of the list, so appending alone changes nothing in the journal. The
    // list has to be set back: after two calls it holds Ann and Bob.
    QList<QMParticipant*> participants = info->participantSet();
    participants.append(participant);
    info->setParticipantSet(participants);
}

// The writer is recorded on the remote entry, not on the entry itself. An entry for which this is
// not called has no writer.
void setCreator(DirectorStore& store, QMEntry* entry, const QString& userID)
{
    QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&store.context());
    remote->setCreatorUserID(userID);
    entry->setRemoteEntry(remote);
}

} // namespace

// The rule counts written entries, not different writers: two entries by U1 in a shared journal
// show the author, while one written entry beside an unwritten one does not. A personal journal
// never shows it. Each case is checked twice, in the static rule and in the drawn text.
TEST(QMPDFDirector, entry_headers_name_the_author_only_for_several_written_entries_of_shared_journals)
{
    EXPECT_WITH_FONTS({
        struct Case {
            const char* name;
            QMJournalType type;
            QStringList creators; // the writer of each entry, empty for none
            bool authorsShown;
        };
        const QList<Case> cases {
            { "shared, two writers", QMJournalType::shared, { QStringLiteral("U1"), QStringLiteral("U2") }, true },
            { "shared, one writer twice", QMJournalType::shared, { QStringLiteral("U1"), QStringLiteral("U1") }, true },
            { "shared, one written entry", QMJournalType::shared, { QStringLiteral("U1"), QString() }, false },
            { "personal", QMJournalType::personal, { QStringLiteral("U1"), QStringLiteral("U2") }, false },
        };
        for (const Case& test : cases) {
            DirectorStore store;
            QMJournal* journal = store.journal(QStringLiteral("Family"));
            // The participants below are added for the personal journal too, so the journal type
            // is the only thing that sets that case apart from the first one.
            journal->setJournalType(test.type);
            // The header shows a name, while an entry stores only a user ID. U1 is printed as Ann
            // and U2 as Bob through these participants.
            addParticipant(store, journal, QStringLiteral("U1"), QStringLiteral("Ann"));
            addParticipant(store, journal, QStringLiteral("U2"), QStringLiteral("Bob"));
            QList<QMEntry*> entries;
            for (int i = 0; i < test.creators.size(); ++i) {
                // The days run on from 5 March, so the two entries fall on the 5th and the 6th.
                QMEntry* entry = store.entry(journal, QDate(2021, 3, 5 + i), QStringLiteral("Body%1 text").arg(i));
                // An empty creator gets no remote entry at all, rather than one with an empty ID.
                if (!test.creators[i].isEmpty())
                    setCreator(store, entry, test.creators[i]);
                entries.append(entry);
            }
            store.save();
            EXPECT_EQ(QMPDFDirector::shouldShowAuthorInEntryHeaders(entries), test.authorsShown) << test.name;

            const std::shared_ptr<QMPDFContext> context = directorContext();
            // With the title page and statistics off, the text searched below comes from the
            // entries.
            context->style().useCoverPage = false;
            context->style().useMonthSummaryStats = false;
            const Outcome outcome = renderDocument(*context,
                [&](QMPDFContext::Completion done) { context->appendEntriesAndWithOtherPages(entries, done); });
            EXPECT_FALSE(outcome.error) << test.name;
            const QString text = outcome.pages.join(QLatin1Char('\n'));
            EXPECT_TRUE(text.contains(QStringLiteral("Body0"))) << test.name;
            if (test.authorsShown) {
                EXPECT_TRUE(text.contains(QStringLiteral("Author: Ann"))) << test.name << ": " << text.toStdString();
                // Bob may appear only when U2 wrote an entry: true in the first case, false in the
                // second, where U1 wrote both although Bob is a participant.
                EXPECT_EQ(text.contains(QStringLiteral("Author: Bob")), test.creators.contains(QStringLiteral("U2")))
                    << test.name;
            } else {
                // Searches for the label without a name, so a header with an empty or wrong name
                // would be caught as well.
                EXPECT_FALSE(text.contains(QStringLiteral("Author:"))) << test.name << ": " << text.toStdString();
            }
        }
    });
}
