// Computing book statistics on a private context, with cancellation and supersession, and writing
// results back into the book.
#include "core/services/Books/QMBookStats.h"

#include "core/services/Books/QMBook.h"
#include "core/foundation/Appearance/QMFont.h"
#include "core/services/Books/QMBookMonthText.h"
#include "core/services/Books/QMBookPageFont.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/Coding/QMCountForKey.h"

#include "_QMAttachment.h"
#include "_QMPhoto.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QFont>
#include <QFontMetricsF>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using platform::Expression;
using platform::FetchRequest;
using platform::FetchRequestResultType;
using platform::ManagedObjectContextConcurrencyType;
using platform::ManagedObjectID;
using platform::Predicate;

namespace {

// Turns a book's selection, or a fixed list of entry identifiers, into counts, month texts and a
// page estimate. calculateStats() queues the steps on a private context; each leaves its result in
// members, and the last step combines earlier results into the page estimate. recalculate() first
// queues the new selection, so that it lands between the steps of the old calculation and those of
// the new one. A counter behind a mutex tells each step, when its turn comes, whether it has been
// superseded. Results reach the book through updateBook(), which changes to the book's own
// context.
const QString kEntryCountKey = QStringLiteral("entryCount");

// Builds the key path from an entry to an attribute of its location. findCommonCities() uses the
// same string to request and group the attribute and then to look it up in the result rows, so all
// of these must match.
QString locationPath(const QString& key)
{
    return QMEntryRelationships::location() + QLatin1Char('.') + key;
}

constexpr double kMeasuringWidth = 320;
constexpr double kMeasuringPointSize = 8;

// "Lato" at 8 points when installed, else the system font at 8 points.
QFont measuringFont()
{
    return bookPageFont(QStringLiteral("Lato"), kMeasuringPointSize);
}

// The height of the text wrapped at 320 points. A process without a font
// system (no GUI application) cannot lay text out; it estimates with an
// average glyph of half the size and lines of 1.2 times the size.
double measuredTextHeight(const QString& text)
{
    if (haveFontSystem()) {
        const QFontMetricsF metrics(measuringFont());
        // The huge height is only a bound that text will not reach; the width is what forces the
        // wrapping.
        return metrics.boundingRect(QRectF(0, 0, kMeasuringWidth, 10'000'000), Qt::TextWordWrap, text).height();
    }
    // 320 / (8 × 0.5) gives 80 characters a line.
    const double glyphsPerLine = kMeasuringWidth / (kMeasuringPointSize * 0.5);
    double lines = 0;
    // A paragraph of 200 characters takes ceil(200 / 80) = 3 lines. An empty paragraph still
    // counts as one line, so blank lines add height.
    for (const QStringView paragraph : QStringView(text).split(QLatin1Char('\n')))
        lines += std::max(1.0, std::ceil(double(paragraph.size()) / glyphsPerLine));
    return lines * kMeasuringPointSize * 1.2;
}

} // namespace

QMBookStats::QMBookStats(QMBook* book)
    : m_book(book)
{
    // Without a book, or with a book outside any context, this context gets neither a parent nor a
    // store.
    m_backgroundContext = std::make_unique<QMManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    if (book && book->managedObjectContext())
        m_backgroundContext->setParentContext(book->managedObjectContext());
}

QMBookStats::QMBookStats(platform::ManagedObjectContext& context, QList<ManagedObjectID> entryIDs, bool wait,
    std::function<void()> completion)
{
    m_backgroundContext = std::make_unique<QMManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    m_backgroundContext->setPersistentStoreCoordinator(context.persistentStoreCoordinator());

    QList<QMEntry*> entries;
    for (const ManagedObjectID& id : entryIDs) {
        // An identifier that does not lead to an entry is left out of the journal query, but it
        // stays in the explicit selection below.
        if (auto* entry = dynamic_cast<QMEntry*>(context.objectWithID(id)))
            entries.append(entry);
    }
    const QMResult<qint64> journals = context.countForFetchRequest(
        QMJournal::fetchRequestWithPredicate(QMJournal::predicateForJournalsOfEntries(entries)));
    m_journalCount = journals ? *journals : 0;

    // Must be set before the steps are queued, because they read the selection from the private
    // queue without a lock. The list is moved away here, so the loop above has to come first.
    m_selection.explicitEntryIDs = std::move(entryIDs);
    calculateStats(std::move(completion));
    // The empty block lines up behind the nine queued steps, so its return means that they have
    // all finished.
    if (wait)
        m_backgroundContext->performAndWait([] {});
}

QMBookStats::~QMBookStats()
{
    // The steps use this object: the pending ones are skipped, the running
    // one is waited for. A step may itself wait for the book's main-queue
    // context, so the main thread keeps serving its queue meanwhile.
    {
        // Set under the mutex that isCancelled() takes, so a step that checks afterwards sees it.
        // The closing step of a calculation still runs, but drops its completion.
        std::lock_guard lock(m_countMutex);
        m_discarded = true;
    }
    if (!platform::DispatchQueue::isMainThread()) {
        m_backgroundContext->performAndWait([] {});
        return;
    }
    // The flag is shared, not a member, so the marker block needs nothing from the object being
    // destroyed.
    auto drained = std::make_shared<std::atomic<bool>>(false);
    m_backgroundContext->perform([drained] { *drained = true; });
    // Blocking here could deadlock: a completion on the private queue may be waiting in
    // updateBook() for the main queue, which this thread has to serve. It yields when there was
    // nothing to run.
    while (!*drained) {
        if (platform::DispatchQueue::drainMainQueue() == 0)
            std::this_thread::yield();
    }
}

bool QMBookStats::isCancelled() const
{
    std::lock_guard lock(m_countMutex);
    // A calculation counts itself, so 1 means that it runs alone. If B starts while A is pending,
    // the count is 2 and A's remaining steps are skipped; A's closing step brings it back to 1,
    // and B's steps, queued behind it, then run.
    return m_discarded || m_recalcOperations >= 2;
}

void QMBookStats::startOperation()
{
    std::lock_guard lock(m_countMutex);
    ++m_recalcOperations;
}

void QMBookStats::endOperation()
{
    // Behind every step queued so far: a calculation started during the
    // operation is superseded even when its steps run after this call.
    submit([this] { finishOperation(); });
}

void QMBookStats::finishOperation()
{
    std::lock_guard lock(m_countMutex);
    // The floor of zero matters for surplus calls: at -1, two overlapping calculations would only
    // reach 1, and the older one would not be superseded.
    m_recalcOperations = std::max(0, m_recalcOperations - 1);
}

void QMBookStats::submit(std::function<void()> step)
{
    m_backgroundContext->perform(std::move(step));
}

void QMBookStats::recalculate(bool persistBookStats, std::function<void()> completion)
{
    if (!m_book) {
        // Callers wait for their completion; without a book there is
        // nothing to compute, but they are still told.
        if (completion)
            completion();
        return;
    }
    platform::ManagedObjectContext* bookContext = m_book->managedObjectContext();
    // A book without a context keeps the selection and journal count held so far, and the
    // calculation still runs on them.
    if (bookContext) {
        QMBookSelection selection;
        qint64 journals = 0;
        // The book may only be read on its own context's queue, so the caller waits while the
        // values are copied out.
        bookContext->performAndWait([&] {
            selection = QMBookSelection::ofBook(*m_book);
            journals = m_book->journals().size();
        });
        // Replaced in the queue's order: older steps still read the old one.
        submit([this, selection, journals] {
            m_selection = selection;
            m_journalCount = journals;
        });
    }
    // This runs inside the closing step on the private queue, so the book is written and saved
    // before the caller hears of it. A superseded calculation does neither.
    calculateStats([this, persistBookStats, completion = std::move(completion)] {
        if (persistBookStats)
            updateBook(true);
        if (completion)
            completion();
    });
}

void QMBookStats::calculateStats(std::function<void()> completion)
{
    // Raised before anything is queued, so the pending steps of an older calculation give way at
    // once.
    startOperation();
    const auto step = [this](void (QMBookStats::*run)()) {
        submit([this, run] {
            // Tested when the step's turn comes, not when it is queued; a calculation can be
            // superseded between any two steps.
            if (!isCancelled())
                (this->*run)();
        });
    };
    step(&QMBookStats::countEntries);
    step(&QMBookStats::countPhotos);
    step(&QMBookStats::findCommonCities);
    step(&QMBookStats::countMonths);
    step(&QMBookStats::makeMonthRangeStrings);
    step(&QMBookStats::countDays);
    step(&QMBookStats::countWordsAndTextHeight);
    // Has to follow the entry, photo, month and text steps, whose results it adds up.
    step(&QMBookStats::updateEstimatedNumberOfPages);
    submit([this, completion = std::move(completion)] {
        // The completion runs before the count drops. If it starts another calculation, the count
        // goes to 2 and returns to 1 just below, before the new steps get their turn.
        if (!isCancelled() && completion)
            completion();
        // Runs even when superseded. If it were skipped, the count would never fall back and later
        // calculations would all count as cancelled.
        finishOperation();
    });
}

Predicate QMBookStats::basePredicate()
{
    return m_selection.entryPredicate(*m_backgroundContext);
}

FetchRequest QMBookStats::entryRequest(bool newestFirst)
{
    return QMEntryQueries::fetchRequestWithPredicate(basePredicate(), newestFirst);
}

void QMBookStats::countEntries()
{
    const QMResult<qint64> count = m_backgroundContext->countForFetchRequest(entryRequest());
    m_entryCount = count ? *count : 0;
}

void QMBookStats::countPhotos()
{
    FetchRequest request;
    request.entityName = _QMPhoto::entityName();
    request.predicate = m_selection.attachmentPredicate();
    const QMResult<qint64> count = m_backgroundContext->countForFetchRequest(request);
    m_photoCount = count ? *count : 0;
}

void QMBookStats::findCommonCities()
{
    FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(
        basePredicate() && QMEntryQueries::predicateForHasLocation(), false);
    request.resultType = FetchRequestResultType::Dictionaries;
    const QString locality = locationPath(QMLocationAttributes::localityName());
    const QString label = locationPath(QMLocationAttributes::userLabel());
    request.propertiesToFetch = { locality, label };
    // Counts the entries in each group through their location relationship; the result is the sort
    // key below.
    request.expressions = { { kEntryCountKey, Expression::keyPath(QMEntryRelationships::location()),
        platform::ExpressionDescription::Function::Count } };
    request.propertiesToGroupBy = { locality, label };
    // Groups come back in the store's order; the sort below is stable.
    request.sortDescriptors.clear();
    const auto groups = m_backgroundContext->executeFetchRequest(request);
    if (!groups || isCancelled())
        return;
    QList<QVariantMap> sorted = groups->dictionaries;
    // Most entries first; groups with equal counts keep the order in which they were fetched.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return countForKey(a, kEntryCountKey) > countForKey(b, kEntryCountKey);
    });
    QStringList names;
    for (qsizetype i = 0; i < std::min<qsizetype>(sorted.size(), maxCommonCityNames); ++i) {
        const QVariant userLabel = sorted.at(i).value(label);
        const QVariant localityName = sorted.at(i).value(locality);
        // The user's own label wins over the locality name. The type test tells a stored string
        // from a missing value; a group with neither adds no name, so the list can be shorter than
        // its limit.
        if (userLabel.metaType() == QMetaType::fromType<QString>())
            names.append(userLabel.toString());
        else if (localityName.metaType() == QMetaType::fromType<QString>())
            names.append(localityName.toString());
    }
    m_commonCityNames = names;
    // Counts groups, not names or distinct localities: one locality with the labels Home and Work
    // makes two.
    m_cityCount = sorted.size();
}

void QMBookStats::countMonths()
{
    const auto entries = m_backgroundContext->executeFetchRequest(entryRequest());
    if (!entries)
        return;
    QSet<QString> months;
    for (platform::ManagedObject* object : entries->objects) {
        // The year is part of the key, so "3-2023" and "3-2024" are two months, while more entries
        // in the same month change nothing.
        if (auto* entry = dynamic_cast<QMEntry*>(object))
            months.insert(QString::number(entry->gregorianMonthValue()) + QLatin1Char('-')
                + QString::number(entry->gregorianYearValue()));
    }
    // Assigned only after a successful fetch; a failed one keeps the earlier count, where
    // countEntries() falls back to 0.
    m_monthCount = months.size();
}

void QMBookStats::makeMonthRangeStrings()
{
    // Finds one end of the span by letting the store sort and return a single row: ascending order
    // gives the oldest date, descending the newest.
    const auto boundaryDate = [this](bool newestFirst) -> std::optional<QDateTime> {
        FetchRequest request = entryRequest(newestFirst);
        request.resultType = FetchRequestResultType::Dictionaries;
        request.propertiesToFetch = { QMEntryAttributes::normalizedGMTDate() };
        request.fetchLimit = 1;
        const auto rows = m_backgroundContext->executeFetchRequest(request);
        if (!rows || rows->dictionaries.isEmpty())
            return std::nullopt;
        const QVariant date = rows->dictionaries.first().value(QMEntryAttributes::normalizedGMTDate());
        if (date.metaType() != QMetaType::fromType<QDateTime>())
            return std::nullopt;
        return date.toDateTime();
    };
    const std::optional<QDateTime> first = boundaryDate(false);
    const std::optional<QDateTime> last = boundaryDate(true);
    if (!first || !last)
        return;
    const QDate firstDay = first->toLocalTime().date();
    const QDate lastDay = last->toLocalTime().date();
    // A span within one month needs no range, so both texts become the same full month, without
    // abbreviation.
    if (firstDay.year() == lastDay.year() && firstDay.month() == lastDay.month()) {
        m_monthRangeString = QMBookMonthText::fullMonth(*first).toUpper();
        m_abvMonthRangeString = m_monthRangeString;
        return;
    }
    // The placeholders are numbered, so a translation can put the later month first.
    const QString pattern = QMCoreLocalizedString(QStringLiteral("%1$@ - %2$@"), QStringLiteral("Date range"));
    m_abvMonthRangeString = QMBookMonthText::fillRange(
        pattern, QMBookMonthText::abbreviatedMonth(*first), QMBookMonthText::abbreviatedMonth(*last))
                                .toUpper();
    m_monthRangeString
        = QMBookMonthText::fillRange(pattern, QMBookMonthText::fullMonth(*first), QMBookMonthText::fullMonth(*last))
              .toUpper();
}

void QMBookStats::countDays()
{
    FetchRequest request = entryRequest();
    request.resultType = FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { QMEntryAttributes::gregorianDay(), QMEntryAttributes::gregorianMonth(),
        QMEntryAttributes::gregorianYear() };
    // Two entries on the same day give identical day, month and year values and collapse into one
    // row, so the number of rows is the number of days.
    request.returnsDistinctResults = true;
    const auto days = m_backgroundContext->executeFetchRequest(request);
    m_dayCount = days ? days->dictionaries.size() : 0;
}

void QMBookStats::countWordsAndTextHeight()
{
    const auto entries = m_backgroundContext->executeFetchRequest(entryRequest());
    if (!entries)
        return;
    // Sums are kept in locals, so a calculation abandoned in mid-loop leaves the members as they
    // were.
    qint64 words = 0;
    double height = 0;
    for (platform::ManagedObject* object : entries->objects) {
        // This step walks through every entry, so it also checks between entries instead of only
        // at its start.
        if (isCancelled())
            return;
        auto* entry = dynamic_cast<QMEntry*>(object);
        if (!entry)
            continue;
        // Words are added before the text is looked at, so an entry without text still contributes
        // its count.
        words += qint64(entry->wordCount());
        const std::optional<QString> text = entry->entryTextByRemovingEmbeddedMoments();
        if (!text)
            continue;
        if (!isCancelled()) {
            height += measuredTextHeight(*text);
            // Keeps memory flat over a long book.
            m_backgroundContext->refreshObject(entry, false);
        }
    }
    m_wordCount = words;
    m_textHeight = height;
}

qint64 QMBookStats::estimatedPages(
    double textHeight, qint64 monthCount, qint64 entryCount, qint64 photoCount, bool includeSectionPages)
{
    // Example with height 1200, 3 months, 50 entries, 10 photos and section pages: 3 base +
    // ceil(2.37) = 3 + ceil(2.4) = 3 + ceil(2.27) = 3 + 10 + 2 gives 24 pages. With nothing
    // selected, the 3 base pages remain.
    const qint64 textPages = qint64(std::ceil(float(textHeight / approximatePageHeight)));
    const qint64 monthPages = qint64(std::ceil(float(monthCount) * 0.8f));
    const qint64 headerPages = qint64(std::ceil(float(entryCount) / float(approximateEntryHeadersPerPage)));
    const qint64 photoPages = photoCount / approximatePhotosPerPage;
    // The test for months keeps an empty selection from subtracting a page.
    const qint64 sectionPages = includeSectionPages && monthCount > 0 ? monthCount - 1 : 0;
    return basePages + textPages + monthPages + headerPages + photoPages + sectionPages;
}

void QMBookStats::updateEstimatedNumberOfPages()
{
    m_estimatedNumberOfPages
        = estimatedPages(m_textHeight, m_monthCount, m_entryCount, m_photoCount, m_selection.includeSectionPages);
}

void QMBookStats::updateBook(bool persistChanges)
{
    if (!m_book || !m_book->managedObjectContext())
        return;
    m_book->managedObjectContext()->performAndWait([&] { writeStats(*m_book, persistChanges); });
}

void QMBookStats::writeStats(QMBook& book, bool persistChanges)
{
    bool changed = false;
    const auto write = [&](std::optional<qint32> current, qint64 value, void (QMBook::*set)(std::optional<qint32>)) {
        // Writes only a missing or different value and remembers that it did; the flag later
        // decides whether the cover image is still current.
        if (!current || *current != qint32(value)) {
            (book.*set)(qint32(value));
            changed = true;
        }
    };
    write(book.wordCount(), m_wordCount, &QMBook::setWordCount);
    write(book.dayCount(), m_dayCount, &QMBook::setDayCount);
    write(book.entryCount(), m_entryCount, &QMBook::setEntryCount);
    write(book.photoCount(), m_photoCount, &QMBook::setPhotoCount);
    write(book.cityCount(), m_cityCount, &QMBook::setCityCount);
    book.setAbbreviatedMonthString(m_abvMonthRangeString);
    // The estimate stands in only while neither file is available; once one is, the stored page
    // count is left alone.
    if (!book.contentsFileAvailableValue() && !book.coverFileAvailableValue()) {
        book.setPageCountValue(qint32(m_estimatedNumberOfPages));
        QMLogInfo("page count set for book: %@ count: %@", book.uuid().isNull() ? QString() : book.uuid(),
            QString::number(book.pageCountValue()));
    }
    book.setDefaultSubtitle(m_monthRangeString);
    // A custom subtitle is never overwritten, so only changed counts outdate the cover. The same
    // holds when the subtitle already equals the month range. The null test there is needed
    // because Qt treats null and empty strings as equal; an unset subtitle must go on to the last
    // branch.
    if (book.customSubtitleValue()) {
        if (changed)
            book.setCoverImageAvailableValue(false);
    } else if (book.subtitle() == m_monthRangeString && !book.subtitle().isNull()) {
        if (changed)
            book.setCoverImageAvailableValue(false);
    } else {
        // The subtitle itself changes here, so the cover is outdated even if every count stayed
        // the same.
        book.setSubtitle(m_monthRangeString);
        book.setCoverImageAvailableValue(false);
    }
    // Comes last, so one save takes in all the changes above.
    if (persistChanges)
        saveIfPossible(*book.managedObjectContext());
}
