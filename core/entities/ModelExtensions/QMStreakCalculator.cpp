// Writing streaks: the counted entries, consecutive days to a reference day, milestones and the
// per-day display rows.
#include "core/entities/ModelExtensions/QMStreakCalculator.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/entities/Users/QMUserIdentifierCache.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Dates/QMDateExtensions.h"

#include "_QMEntry.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <mutex>

using platform::Expression;
using platform::FetchRequest;
using platform::Predicate;

namespace {

// Counts writing streaks by fetching the distinct written days one calendar year at a time and
// joining runs across New Year. calculateStreak() puts that walk on m_context's queue and reports
// through a completion, which calculateStreakAndWait() turns into a blocking call. hasEntry() and
// generateDaysEndingInDate() ask day by day, while fetchStreakItems() fills a whole range on a
// context of its own. A failed fetch counts as no entries. Rows arrive as dictionaries, and only
// integer columns are accepted, so a missing or textual value drops the row and is not read as 0.
std::optional<qint64> streakIntegerValue(const QVariantMap& row, const QString& key)
{
    const QVariant value = row.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

// The user ID is read at each call, so a predicate built after a change of user counts for the new
// one.
Predicate streakDefaultPredicate()
{
    return QMEntryQueries::predicateForEntriesThatShouldBeCountedInStreak(
        QMUserIdentifierCache::shared().currentUserID());
}

// The calendar days of `year` with a counting entry, as day-of-year ordinals.
QList<int> streakWrittenDaysOfYear(platform::ManagedObjectContext& context, int year, const Predicate& predicate)
{
    FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(
        Expression::keyPath(QMEntryAttributes::gregorianYear()).equalTo(qint64(year)) && predicate);
    // The days are sorted below as ordinals, so the store need not order them.
    request.sortDescriptors.clear();
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { QMEntryAttributes::gregorianDay(), QMEntryAttributes::gregorianMonth() };
    // Several entries on one day share day and month and come back as a single row.
    request.returnsDistinctResults = true;
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    // A failed fetch reads as a year without entries: the caller only ever
    // gets a length.
    if (!fetched.ok())
        return {};
    QSet<int> ordinals;
    for (const QVariantMap& row : fetched->dictionaries) {
        const std::optional<qint64> day = streakIntegerValue(row, QMEntryAttributes::gregorianDay());
        const std::optional<qint64> month = streakIntegerValue(row, QMEntryAttributes::gregorianMonth());
        if (!day || !month)
            continue;
        // Stored parts that form no real date, such as 30 February, are left out.
        const QDate date(year, int(*month), int(*day));
        // Ordinals make neighbouring days differ by one across month ends: in 2023, 28 February is
        // 59 and 1 March is 60.
        if (date.isValid())
            ordinals.insert(date.dayOfYear());
    }
    QList<int> sorted(ordinals.begin(), ordinals.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace

// Each instance draws a fresh identifier, so two values for the same day still differ in id.
StreakDay::StreakDay(std::optional<QDateTime> date, bool hasEntry)
    : id(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
    , hasEntry(hasEntry)
    , date(std::move(date))
{
}

// Gives a value only when the count and all three date parts are integers and form a real date.
std::optional<StreakItem> StreakItem::fromQueryDict(const QVariantMap& row, const QTimeZone& zone)
{
    const std::optional<qint64> count = streakIntegerValue(row, QStringLiteral("entryCount"));
    const std::optional<qint64> year = streakIntegerValue(row, QMEntryAttributes::gregorianYear());
    const std::optional<qint64> month = streakIntegerValue(row, QMEntryAttributes::gregorianMonth());
    const std::optional<qint64> day = streakIntegerValue(row, QMEntryAttributes::gregorianDay());
    if (!count || !year || !month || !day)
        return std::nullopt;
    const QDate date { int(*year), int(*month), int(*day) };
    if (!date.isValid())
        return std::nullopt;
    // startOfDay() gives the first moment that exists on that day in the zone, which is later than
    // 00:00 where a clock change skips midnight.
    return StreakItem(QMWallClockDate(date.startOfDay(zone), zone), *count);
}

// Returns null while there is no shared stack and tries again on the next call; once made, the
// same calculator is returned from then on.
std::shared_ptr<QMStreakCalculator> QMStreakCalculator::shared()
{
    static std::mutex mutex;
    static std::shared_ptr<QMStreakCalculator> calculator;
    std::lock_guard lock(mutex);
    if (!calculator) {
        if (const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared())
            calculator = std::make_shared<QMStreakCalculator>(false, *stack);
    }
    return calculator;
}

// The pointer is built with an empty owner and only borrows the context, which must outlive the
// calculator and any walk still queued.
QMStreakCalculator::QMStreakCalculator(platform::ManagedObjectContext& context)
    : m_context(std::shared_ptr<platform::ManagedObjectContext>(), &context)
{
}

QMStreakCalculator::QMStreakCalculator(bool isTesting, QMStoreStack& stack)
    : m_isTesting(isTesting)
{
    // A test borrows the stack's main context and gets its answers before calculateStreak()
    // returns. Otherwise the calculator owns a private-queue context, and answers arrive later.
    if (isTesting)
        m_context = std::shared_ptr<platform::ManagedObjectContext>(
            std::shared_ptr<platform::ManagedObjectContext>(), &stack.mainContext());
    else
        m_context = std::shared_ptr<platform::ManagedObjectContext>(
            stack.contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue));
}

bool QMStreakCalculator::isStreakMilestone(qint64 streak)
{
    static const QSet<qint64> milestones
        = { 3, 7, 14, 30, 45, 60, 75, 90, 100, 120, 150, 180, 200, 250, 300, 350, 365, 400, 450, 500 };
    // Up to 500 the list decides, beyond it every full hundred: 600 is a milestone, 650 is not.
    return milestones.contains(streak) || (streak > 500 && streak % 100 == 0);
}

// Starts in the year of the reference day and takes the last run of written days. It goes back a
// year only when that run, or an unwritten reference day, reaches 1 January. It fetches directly,
// so call it on the context's queue.
qint64 QMStreakCalculator::streakLength(
    platform::ManagedObjectContext& context, const Predicate& predicate, const QDateTime& from, const QTimeZone& zone)
{
    const QMCalendar calendar(QCalendar::System::Gregorian, QLocale::system(), zone);
    // Taking the start of the next day as the limit keeps the whole reference day: for 10 March at
    // 15:00, entries before 11 March 00:00 count.
    const std::optional<QDateTime> dayAfter = calendar.dateByAdding(QMCalendarUnit::day, 1, from);
    if (!dayAfter)
        return 0;
    // The next day's start as a wall-clock reading in GMT: entries are
    // compared by their own normalised dates.
    const QDateTime boundary = preservingWallClockTime(calendar.startOfDay(*dayAfter), zone, QTimeZone::utc());
    const Predicate walked
        = predicate && Expression::keyPath(QMEntryAttributes::normalizedGMTDate()).lessThan(boundary);

    QDate reference = from.toTimeZone(zone).date();
    int year = reference.year();
    qint64 streak = 0;
    for (;;) {
        const QList<int> ordinals = streakWrittenDaysOfYear(context, year, walked);
        const QDate januaryFirst(year, 1, 1);
        if (!ordinals.isEmpty()) {
            // The last run of consecutive days: [lo, hi).
            const int hi = ordinals.last() + 1;
            // Walks back while each ordinal is one less than the last. Days 60, 66, 67 and 68 give
            // lo 66 and hi 69, a run of three.
            int lo = ordinals.last();
            for (qsizetype i = ordinals.size() - 2; i >= 0 && ordinals[i] == lo - 1; --i)
                lo = ordinals[i];
            // The last written day has ordinal hi - 1 and so lies hi - 2 days after 1 January.
            // With 10 March 2023 as reference and 9 March written, hi is 69 and the gap is 1, so a
            // day not yet written does not end the streak. With 8 March as the last day the gap is
            // 2, and it does.
            const qint64 gap = januaryFirst.addDays(hi - 2).daysTo(reference);
            if (gap >= 2)
                break;
            streak += hi - lo;
            // The run's first day becomes the new reference, so the previous year must end on 31
            // December to connect.
            reference = januaryFirst.addDays(lo - 1);
        }
        // Only a run that touches 1 January can continue in the year before. This also ends the
        // loop after a year without entries, since the reference then lies in a later year.
        if (reference != januaryFirst)
            break;
        --year;
    }
    return streak;
}

// The completion runs on the calling thread for a date that cannot be advanced and in tests,
// otherwise on a global queue. Callers must cope with both.
void QMStreakCalculator::calculateStreak(
    const std::optional<Predicate>& predicate, const QDateTime& from, Completion completion)
{
    QElapsedTimer timer;
    timer.start();
    const Predicate used = predicate.value_or(streakDefaultPredicate());
    const QTimeZone zone = m_timeZone;
    const QMCalendar calendar(QCalendar::System::Gregorian, QLocale::system(), zone);
    if (!calendar.dateByAdding(QMCalendarUnit::day, 1, from)) {
        completion(0);
        return;
    }
    // The block captures copies of the context pointer, zone and predicate, not the calculator,
    // which may be gone when the walk runs.
    const std::shared_ptr<platform::ManagedObjectContext> context = m_context;
    const auto walk = [context, used, from, zone, timer] {
        const qint64 streak = streakLength(*context, used, from, zone);
        // The timer started before the block was queued, so the figure includes the wait for the
        // context's queue.
        QMLogDebug("Streak calculation took %0.2f seconds", double(timer.nsecsElapsed()) / 1e9);
        return streak;
    };
    if (m_isTesting) {
        qint64 streak = 0;
        context->performAndWait([&] { streak = walk(); });
        completion(streak);
        return;
    }
    // The completion leaves the context's queue first, so a slow one does not hold up other work
    // on that context.
    context->perform([walk, completion = std::move(completion)] {
        const qint64 streak = walk();
        platform::DispatchQueue::global().async([completion, streak] { completion(streak); });
    });
}

void QMStreakCalculator::calculateStreak(QMJournal* journal, Completion completion)
{
    Predicate predicate = streakDefaultPredicate();
    // Without a journal the predicate stays as it is, and the streak spans all journals.
    if (journal)
        predicate = predicate && QMEntryQueries::predicateForInAnyJournal(QList<QMJournal*> { journal });
    calculateStreak(predicate, QMClock::currentDateUtc(), std::move(completion));
}

// Do not call this on the calculator's own private queue: the walk would wait behind the caller,
// and the caller would wait for the walk.
qint64 QMStreakCalculator::calculateStreakAndWait(const std::optional<Predicate>& predicate, const QDateTime& from)
{
    struct Delivery {
        platform::DispatchSemaphore done { 0 };
        qint64 streak = 0;
    };
    auto delivery = std::make_shared<Delivery>();
    calculateStreak(predicate, from, [delivery](qint64 streak) {
        // The value is stored before the signal, so the waiting thread reads a finished result.
        delivery->streak = streak;
        delivery->done.signal();
    });
    delivery->done.wait();
    return delivery->streak;
}

bool QMStreakCalculator::hasEntry(const QDateTime& date, const std::optional<Predicate>& entryPredicate)
{
    QList<Predicate> parts;
    if (entryPredicate)
        parts.append(*entryPredicate);
    parts.append(QMEntryQueries::predicateForInSameDayAsDate(date));
    bool found = false;
    m_context->performAndWait([&] {
        // The streak rules are added even to a caller's predicate, which can only narrow the
        // answer and never widen it.
        parts.append(streakDefaultPredicate());
        FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(Predicate::andPredicate(parts));
        // One match settles the question, so counting stops there.
        request.fetchLimit = 1;
        const QMResult<qint64> counted = m_context->countForFetchRequest(request);
        found = counted.ok() && *counted > 0;
    });
    return found;
}

// Lists the newest day first: three days ending on the 10th give the 10th, 9th and 8th. Zero or
// fewer days give an empty list. Each day costs one blocking count.
QList<StreakDay> QMStreakCalculator::generateDaysEndingInDate(const QDateTime& date, qint64 numberOfDays)
{
    QList<StreakDay> days;
    // Stepping from midday keeps a clock change of an hour from moving a step into a neighbouring
    // day.
    const QDateTime midday = QMCalendar::current().middayForDate(date);
    for (qint64 offset = 0; offset > -numberOfDays; --offset) {
        const std::optional<QDateTime> day = QMCalendar::current().dateByAdding(QMCalendarUnit::day, offset, midday);
        if (!day)
            continue;
        days.append(StreakDay(*day, hasEntry(*day)));
    }
    return days;
}

// Delivers the days of the range oldest first, on the main queue, with a count of 0 for days
// without entries.
void QMStreakCalculator::fetchStreakItems(
    qint64 days, const QMWallClockDate& lastDay, QMJournal* journal, std::function<void(QList<StreakItem>)> completion)
{
    // Sorting is needed because the zero rows are appended after the fetched ones.
    const auto deliver = [completion](QList<StreakItem> items) {
        platform::DispatchQueue::main().async([completion, items = std::move(items)]() mutable {
            std::sort(
                items.begin(), items.end(), [](const StreakItem& a, const StreakItem& b) { return a.date < b.date; });
            completion(items);
        });
    };
    const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    // Even an empty answer goes through deliver, so the completion never runs inside this call.
    if (days <= 0 || !stack) {
        deliver({});
        return;
    }
    QMCalendar gmt = QMCalendar::current();
    // In UTC a day has no clock changes, so the addDays(1) steps below land on midnight each time.
    gmt.setTimeZone(QTimeZone::utc());
    const QDateTime last = lastDay.dateIn(QTimeZone::utc());
    const std::optional<QDateTime> next = gmt.dateByAdding(QMCalendarUnit::day, 1, last);
    const QDateTime end = next ? gmt.startOfDay(*next) : last;
    // The range includes start and excludes end. Seven days ending on 10 March step back six days,
    // so it runs from 4 March up to 11 March 00:00.
    const QDateTime start = gmt.startOfDay(gmt.dateByAdding(QMCalendarUnit::day, 1 - days, last).value_or(last));
    const FetchRequest request
        = QMEntryQueries::streakFetchRequest(days, lastDay, journal, QMUserIdentifierCache::shared().currentUserID());
    const QTimeZone zone = m_timeZone;
    std::shared_ptr<platform::ManagedObjectContext> context(
        stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue));
    // The block keeps the context (and the stack it was made from) alive
    // until it has run; the context is let go there, off its own queue.
    context->perform([context, stack, request, start, end, zone, deliver]() mutable {
        QList<StreakItem> items;
        const QMResult<platform::FetchRequestResult> fetched = context->executeFetchRequest(request);
        // A failed fetch leaves the list empty, and the loop below then reports every day with a
        // count of 0.
        if (fetched.ok()) {
            for (const QVariantMap& row : fetched->dictionaries) {
                if (std::optional<StreakItem> item = StreakItem::fromQueryDict(row, zone))
                    items.append(*item);
            }
        }
        for (QDateTime day = start; day < end; day = day.addDays(1)) {
            const QMWallClockDate midnight(day, QTimeZone::utc());
            const bool listed = std::any_of(
                items.begin(), items.end(), [&](const StreakItem& item) { return item.date == midnight; });
            if (!listed)
                items.append(StreakItem(midnight, 0));
        }
        deliver(std::move(items));
        // The block is mutable so that its reference can be moved out; a copy would leave one
        // behind to be released on the context's own queue.
        platform::DispatchQueue::global().async([context = std::move(context)] {});
    });
}
