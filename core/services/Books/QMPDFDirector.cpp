// Directing a PDF of entries or a book: the title page, summaries, month titles, entry pages and
// journal names.
#include "core/services/Books/QMPDFDirector.h"

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookMonthText.h"
#include "core/services/Books/QMBookStats.h"
#include "core/services/Books/QMEntryGroup.h"
#include "core/services/Books/QMPDFContentBlankPage.h"
#include "core/services/Books/QMPDFContentSummaryPage.h"
#include "core/services/Books/QMPDFContentTitlePage.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/PDFContext/QMPDFCompletionManager.h"
#include "core/services/PDFContext/QMPDFContentEntry.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Users/QMUser.h"
#include "core/entities/Journals/QMJournalDisplayName.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

using platform::DispatchQueue;

namespace {

QDateTime entryDistantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// Puts `style` into the context until the scope ends, then the one that was
// there: the director never leaves its style behind.
class StyleScope {
public:
    // The old style is copied in the initialiser list, before the body replaces it. The context is
    // held by reference and must outlive the scope.
    StyleScope(QMPDFContext& context, QMPDFContextStyle style)
        : m_context(context)
        , m_saved(context.style())
    {
        m_context.setStyle(std::move(style));
    }
    ~StyleScope() { m_context.setStyle(std::move(m_saved)); }
    // A copy would put the saved style back a second time, perhaps over a style set in between.
    StyleScope(const StyleScope&) = delete;
    StyleScope& operator=(const StyleScope&) = delete;

private:
    QMPDFContext& m_context;
    QMPDFContextStyle m_saved;
};

// The same queued item drawing another content.
QMPDFQueuedContent withContent(const QMPDFQueuedContent& queued, QMPDFContentRef content)
{
    QMPDFQueuedContent replaced = queued;
    replaced.content = std::move(content);
    return replaced;
}

} // namespace

// The completion is wrapped after construction because the wrapper needs a weak pointer to the
// finished director. A strong one would make the director own itself through its own completion
// and never go away.
std::shared_ptr<QMPDFDirector> QMPDFDirector::create(std::shared_ptr<QMPDFContext> pdfContext, Completion completion)
{
    auto director = std::make_shared<QMPDFDirector>(PrivateKey {}, std::move(pdfContext), nullptr);
    std::weak_ptr<QMPDFDirector> weak = director;
    director->m_completion = [weak, completion = std::move(completion)](const std::optional<QMPDFContextError>& error) {
        // The locked pointer keeps the director alive while its own reference is dropped;
        // otherwise the reset could destroy the object that holds the member being reset.
        if (const std::shared_ptr<QMPDFDirector> self = weak.lock())
            self->m_keepAlive.reset();
        if (completion)
            completion(error);
    };
    return director;
}

// Public only because make_shared needs it; the private key leaves create() as the way in. With no
// shared store m_dataContext stays null, which the list and book operations test before they
// start.
QMPDFDirector::QMPDFDirector(PrivateKey, std::shared_ptr<QMPDFContext> pdfContext, Completion completion)
    : m_pdfContext(pdfContext ? std::move(pdfContext) : QMPDFContext::create())
    , m_completion(std::move(completion))
{
    if (const std::shared_ptr<QMStoreStack> model = QMStoreStack::shared())
        m_dataContext = model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
}

void QMPDFDirector::reportNoDataModel()
{
    // Called through a copy: the completion may release the last reference to this director, and
    // the member would be destroyed while it runs.
    const Completion completion = m_completion;
    if (completion)
        completion(QMPDFContextError::noDataModel());
}

void QMPDFDirector::queueCounted(QMPDFContentRef content, const std::shared_ptr<QMPDFCompletionManager>& manager)
{
    // Counted before it is queued, so that no completion can reach the manager ahead of its count.
    manager->countQueuedContent();
    m_pdfContext->enqueue(content, false, [manager, content](const std::optional<QMPDFContextError>& error) {
        manager->contentCompleted(*content, error);
    });
}

// A single content needs no completion manager: its own completion is the completion of the
// request, and it also ends the self-reference taken here.
void QMPDFDirector::doEntry(QMEntry& entry, bool shouldShowAuthor)
{
    m_keepAlive = shared_from_this();
    m_pdfContext->enqueue(std::make_shared<QMPDFContentEntry>(entry, shouldShowAuthor), false, m_completion);
}

QString QMPDFDirector::journalName(const QList<QMEntry*>& sortedEntries)
{
    QMJournal* journal = nullptr;
    bool single = !sortedEntries.isEmpty();
    for (QMEntry* entry : sortedEntries) {
        // One entry without a journal, or with a second journal, settles the answer, so the search
        // stops there. An empty list starts as not single and skips the loop.
        QMJournal* own = entry ? entry->journal() : nullptr;
        if (!own || (journal && own != journal)) {
            single = false;
            break;
        }
        journal = own;
    }
    // A single journal whose name is empty takes the fallback too.
    if (single && journal && !journal->name().isEmpty())
        return QMJournalDisplayName(journal);
    return QMCoreLocalizedString(QStringLiteral("Journal"), QStringLiteral("Multiple Journals"));
}

bool QMPDFDirector::shouldShowAuthorInEntryHeaders(const QList<QMEntry*>& entries)
{
    int creators = 0;
    for (QMEntry* entry : entries) {
        QMJournal* journal = entry ? entry->journal() : nullptr;
        // Counts entries, not different people: two shared entries by the same creator already
        // give 2 and show the author, while one shared entry among many private ones gives 1 and
        // does not.
        if (journal && journal->isShared() && entry->creatorParticipant())
            ++creators;
    }
    return creators > 1;
}

QString QMPDFDirector::monthTitle(int year, int month)
{
    // The calendar year ("y"): the week-based year would put the first days
    // of some Januaries into the year before.
    const QDate first(year, month, 1);
    // A month outside 1 to 12 gives an empty title, which queueSummaryPage takes as a sign to keep
    // the title it has.
    if (!first.isValid())
        return {};
    // Uses the start of the day and not 00:00, because some time zones skip midnight when their
    // clocks change.
    return QLocale().toUpper(QMBookMonthText::fullMonth(first.startOfDay(QTimeZone::systemTimeZone())));
}

// Expects the group's statistics to be ready, so callers come here from a withStats callback. The
// title is the statistics' date range at first; a group with a month key replaces it with the
// month's name and is marked as monthly, which later decides whether a book adds a blank page.
void QMPDFDirector::queueSummaryPage(QMEntryGroup& group, const std::shared_ptr<QMPDFCompletionManager>& manager)
{
    const Style& style = m_pdfContext->style();
    if (!style.useMaps && !style.useMonthSummaryStats)
        return;
    auto page = std::make_shared<QMPDFContentSummaryPage>();
    if (group.stats() && style.useMonthSummaryStats) {
        page->stats = group.stats();
        page->title = group.stats()->abvMonthRangeString();
    }
    if (const std::optional<QMEntryGroup::MonthKey>& key = group.dateComps()) {
        const QString title = monthTitle(key->era == 0 ? 1 - key->year : key->year, key->month);
        if (!title.isEmpty()) {
            page->title = title;
            page->isMonthlySummary = true;
        }
    }
    // Coordinates are left empty when maps are off, so a page wanted only for its statistics
    // carries no locations.
    page->coordinates = style.useMaps ? group.entryLocations() : QList<QMLocationCoordinate2D> {};
    queueCounted(page, manager);
}

void QMPDFDirector::doEntriesAndWithOtherPages(const QList<QMEntry*>& entries)
{
    if (!m_dataContext) {
        reportNoDataModel();
        return;
    }
    // Taken after the check for a data context: the early return above must not leave a director
    // that holds itself.
    m_keepAlive = shared_from_this();

    // Each date is read once and paired with its entry, so the sort compares plain values and does
    // not go back to the entries.
    QList<std::pair<QDateTime, QMEntry*>> dated;
    for (QMEntry* entry : entries) {
        const QDateTime created = entry ? entry->creationDate() : QDateTime();
        dated.append({ created.isValid() ? created : entryDistantPast(), entry });
    }
    // Newest first, and stable, so entries with equal dates keep the caller's order. Entries from
    // 3 May, without a date, and from 5 May come out as 5 May, 3 May, without a date.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QMEntry*> sorted;
    for (const auto& item : dated)
        sorted.append(item.second);

    const QMEntryGroup::Groups groups = QMEntryGroup::makeGroups(sorted);
    auto manager = std::make_shared<QMPDFCompletionManager>(m_pdfContext, m_completion);
    // Copied now because the callbacks below may run after the caller has put another style back.
    // That is how doBook's style reaches pages queued later.
    const Style captured = m_pdfContext->style();
    // Progress is credited per entry; title and summary pages add nothing to the total here.
    m_pdfContext->addProgressTotalCredit(groups.allEntries->entries().size());

    std::shared_ptr<QMPDFDirector> self = shared_from_this();
    groups.allEntries->withStats(
        *m_dataContext, [self, groups, manager, captured, sorted](const std::shared_ptr<QMBookStats>& stats) {
            QMPDFContext& context = *self->m_pdfContext;
            // Sets the captured style again for this callback, since queueSummaryPage reads its
            // options from the context and not from a parameter.
            const StyleScope scope(context, captured);
            if (captured.useCoverPage) {
                auto title = std::make_shared<QMPDFContentTitlePage>();
                title->title = journalName(sorted).toUpper();
                if (const std::shared_ptr<QMStoreStack> model = QMStoreStack::shared()) {
                    QMUser* user = QMUser::currentUserInContext(model->mainContext());
                    if (user && !user->realName().isEmpty())
                        title->author = user->realName().toUpper();
                }
                // Without statistics the title page is still queued, only with no date range.
                if (stats)
                    title->subtitle = stats->abvMonthRangeString().toUpper();
                self->queueCounted(title, manager);
            }
            self->queueSummaryPage(*groups.allEntries, manager);

            const bool showAuthor = shouldShowAuthorInEntryHeaders(sorted);
            // With entries from March alone the summary of all entries already covers the month;
            // with March and April there are two groups and each gets its own summary.
            const bool monthlySummaries = groups.months.size() >= 2;
            for (const std::shared_ptr<QMEntryGroup>& month : groups.months) {
                // Asked for inside the outer callback, so the title page and the overall summary
                // are queued before any month. The month's statistics are not taken from the
                // parameter: queueSummaryPage reads them from the group.
                month->withStats(*self->m_dataContext,
                    [self, month, manager, captured, showAuthor, monthlySummaries](
                        const std::shared_ptr<QMBookStats>&) {
                        const StyleScope monthScope(*self->m_pdfContext, captured);
                        if (monthlySummaries)
                            self->queueSummaryPage(*month, manager);
                        for (QMEntry* entry : month->entries())
                            self->queueCounted(std::make_shared<QMPDFContentEntry>(*entry, showAuthor), manager);
                    });
            }
            // After the last month on the same serial queue, so it comes last.
            self->m_dataContext->perform([manager] { DispatchQueue::main().async([manager] { manager->finish(); }); });
        });
}

// A missing store, a failed fetch and a book without entries all give an empty list, so callers
// cannot tell them apart. The fetch runs on the main context, not on the private one used for
// statistics.
QList<QMEntry*> QMPDFDirector::fetchBookEntries(QMBook& book) const
{
    const std::shared_ptr<QMStoreStack> model = QMStoreStack::shared();
    if (!model)
        return {};
    platform::FetchRequest request = QMBookStats::entryFetchRequestForBook(&book);
    request.resultType = platform::FetchRequestResultType::ManagedObjects;
    const auto fetched = model->mainContext().executeFetchRequest(request);
    if (!fetched.ok())
        return {};
    QList<QMEntry*> entries;
    for (platform::ManagedObject* object : fetched->objects)
        if (auto* entry = dynamic_cast<QMEntry*>(object))
            entries.append(entry);
    return entries;
}

std::optional<QMPDFQueuedContent> QMPDFDirector::customizeBookContent(
    const QMPDFQueuedContent& queued, QMBook& book, const Style& baseStyle, QMPDFContext& context)
{
    QMPDFQueuedContent result = queued;
    // Queued directly and not through queueCounted, so the completion manager does not count blank
    // pages.
    const auto blankPageNext
        = [&context] { context.enqueue(std::make_shared<QMPDFContentBlankPage>(), true, nullptr); };
    if (const auto* summary = dynamic_cast<const QMPDFContentSummaryPage*>(queued.content.get())) {
        // Works on a copy, so the content that was queued keeps its own colours.
        auto coloured = std::make_shared<QMPDFContentSummaryPage>(*summary);
        coloured->entryPinColor = book.color();
        coloured->pageBackgroundColor = book.color();
        result = withContent(queued, coloured);
        // Monthly summaries get the book's colour but no blank page after them.
        if (!summary->isMonthlySummary)
            blankPageNext();
    } else if (const auto* title = dynamic_cast<const QMPDFContentTitlePage*>(queued.content.get())) {
        auto updated = std::make_shared<QMPDFContentTitlePage>(*title);
        updated->updateFromBook(book);
        result = withContent(queued, updated);
        blankPageNext();
    }
    // Runs last, so the base customizer sees the book's version and may replace it. The blank page
    // has been queued by then and stays even if the content is replaced. No value from the
    // customizer means the book's version is kept.
    if (baseStyle.contentCustomizer) {
        if (std::optional<QMPDFQueuedContent> replaced = baseStyle.contentCustomizer(result, context))
            result = std::move(*replaced);
    }
    return result;
}

void QMPDFDirector::doBook(QMBook& book)
{
    if (!m_dataContext) {
        reportNoDataModel();
        return;
    }
    m_keepAlive = shared_from_this();
    const QList<QMEntry*> entries = fetchBookEntries(book);

    QMPDFContext& context = *m_pdfContext;
    const Style remembered = context.style();
    Style bookStyle = remembered;
    // Weak, because the style sits in the context and the context is owned by the director: a
    // strong pointer would close a cycle.
    std::weak_ptr<QMPDFDirector> weak = weak_from_this();
    QMBook* bookPointer = &book;
    // The base is the style from before this customizer was added; passing bookStyle instead would
    // make the customizer call itself. The book is held as a plain pointer, so it must live until
    // its pages are drawn.
    bookStyle.contentCustomizer = [weak, base = remembered, bookPointer](const QMPDFQueuedContent& queued,
                                      QMPDFContext& drawing) -> std::optional<QMPDFQueuedContent> {
        const std::shared_ptr<QMPDFDirector> director = weak.lock();
        if (!director)
            return std::nullopt;
        return director->customizeBookContent(queued, *bookPointer, base, drawing);
    };
    // Has to be in place for the call below, which copies the context's style before it returns.
    const StyleScope scope(context, bookStyle);
    doEntriesAndWithOtherPages(entries);
}

void QMPDFDirector::addSummaryPageIfNeeded(QMBook& book)
{
    const std::shared_ptr<QMStoreStack> model = QMStoreStack::shared();
    if (!model || !m_dataContext) {
        reportNoDataModel();
        return;
    }
    m_keepAlive = shared_from_this();
    const QMEntryGroup::Groups groups = QMEntryGroup::makeGroups(fetchBookEntries(book));
    auto manager = std::make_shared<QMPDFCompletionManager>(m_pdfContext, m_completion);

    QMPDFContext& context = *m_pdfContext;
    const Style remembered = context.style();
    Style bookStyle = remembered;
    std::shared_ptr<QMPDFDirector> self = shared_from_this();
    QMBook* bookPointer = &book;
    bookStyle.contentCustomizer = [self, base = remembered, bookPointer](const QMPDFQueuedContent& queued,
                                      QMPDFContext& drawing) -> std::optional<QMPDFQueuedContent> {
        // Blank pages get neither the book's changes nor the base customizer.
        if (dynamic_cast<const QMPDFContentBlankPage*>(queued.content.get()))
            return std::nullopt;
        return self->customizeBookContent(queued, *bookPointer, base, drawing);
    };
    // Set without a StyleScope, because the style must last until the statistics callback has
    // queued the page. That callback puts the old one back, and with it drops the customizer's
    // strong reference to the director from the context.
    context.setStyle(bookStyle);
    groups.allEntries->withStats(
        *m_dataContext, [self, all = groups.allEntries, manager, remembered](const std::shared_ptr<QMBookStats>&) {
            self->queueSummaryPage(*all, manager);
            self->m_pdfContext->setStyle(remembered);
            // Called even when the style asks for neither maps nor statistics and no page was
            // queued.
            manager->finish();
        });
}
