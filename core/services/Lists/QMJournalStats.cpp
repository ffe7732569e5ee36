// Fourteen live counts over a filter's entries: entries, days, this week, today, starred,
// attachments, media, drawings, tags and places.
#include "core/services/Lists/QMJournalStats.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/model/History/QMHistoryReplay.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextChanges.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMPredicateRelationship.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/model/SyncRecords/Coding/QMCountForKey.h"
#include "core/entities/Tags/QMTag.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"

#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Dates/QMDateExtensions.h"

#include "_QMAttachment.h"
#include "_QMEntry.h"
#include "_QMPhoto.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <QTimeZone>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

using platform::Expression;
using platform::FetchRequest;
using platform::ManagedObjectContext;
using platform::Predicate;

namespace {

constexpr double kStatsWorkInterval = 3.0;

struct StatsRegistry {
    std::mutex mutex;
    QHash<QString, std::weak_ptr<QMJournalStats>> statsByPredicateText;
};

StatsRegistry& statsRegistry()
{
    static StatsRegistry* instance = new StatsRegistry;
    return *instance;
}

struct StatsSharedContext {
    std::mutex mutex;
    std::weak_ptr<QMStoreStack> stack;
    std::shared_ptr<QMManagedObjectContext> context;
};

StatsSharedContext& statsContextSlot()
{
    static StatsSharedContext* instance = new StatsSharedContext;
    return *instance;
}

// The calculations asked for while held, with whether each must announce
// its results even unchanged.
struct HeldCalculations {
    std::mutex mutex;
    bool held = false;
    std::vector<std::pair<std::weak_ptr<QMJournalStats>, bool>> waiting;
};

HeldCalculations& heldCalculations()
{
    static HeldCalculations* instance = new HeldCalculations;
    return *instance;
}

platform::OperationQueue& statsOperationQueue()
{
    static platform::OperationQueue* queue = [] {
        auto* made = new platform::OperationQueue(QStringLiteral("QMJournalStats"));
        made->setMaxConcurrentOperationCount(1);
        return made;
    }();
    return *queue;
}

quint64 statsCount(ManagedObjectContext& context, const QString& entityName, const Predicate& predicate)
{
    FetchRequest request;
    request.entityName = entityName;
    request.predicate = predicate;
    request.resultType = platform::FetchRequestResultType::Count;
    quint64 result = 0;
    context.performAndWait([&] { result = safeCountForFetchRequest(context, request); });
    return result;
}

// Up to this many matching objects, counts go by their identifiers; a
// longer list of identifiers costs the store more than the filter itself.
std::atomic<qsizetype> statsMaxIdentifiers { 1000 };

// The identifiers `request` finds, or none when it fails or finds more than
// the short list allows.
std::optional<QList<platform::ManagedObjectID>> statsShortIdentifierList(
    ManagedObjectContext& context, FetchRequest request)
{
    request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    request.sortDescriptors.clear();
    const qsizetype limit = statsMaxIdentifiers.load();
    request.fetchLimit = int(limit) + 1;
    std::optional<QList<platform::ManagedObjectID>> identifiers;
    context.performAndWait([&] {
        const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
        if (!fetched.ok()) {
            QMLogWarn("fetch request error - %@", fetched.error().description());
            return;
        }
        if (fetched->objectIDs.size() <= limit)
            identifiers = fetched->objectIDs;
    });
    return identifiers;
}

// The matching entries: a short list by primary key, which spares each count
// evaluating the filter (journal and tag lookups for every row) again.
Predicate statsEntryScope(const std::optional<QList<platform::ManagedObjectID>>& entries, const Predicate& predicate)
{
    if (!entries)
        return predicate;
    if (entries->isEmpty())
        return Predicate::falsePredicate();
    return Expression::evaluatedObject().in(*entries);
}

// The attachments of the matching entries. Seen through each attachment's
// entry, the filter costs the store a lookup of that entry (and its journal
// and tags) for every attachment row; and with the entries' identifiers
// alone, a count of one kind of attachment still walks every attachment of
// that kind. A short list of the attachments' own identifiers is read by
// primary key instead.
Predicate statsAttachmentsOfEntries(ManagedObjectContext& context,
    const std::optional<QList<platform::ManagedObjectID>>& entries, const Predicate& predicate)
{
    if (!entries)
        return predicateForRelationshipWithPrefix(predicate, QMAttachmentRelationships::entry());
    if (entries->isEmpty())
        return Predicate::falsePredicate();
    const Predicate ofEntries = Expression::keyPath(QMAttachmentRelationships::entry()).in(*entries);
    FetchRequest request = QMAttachment::fetchRequest();
    request.predicate = ofEntries;
    const std::optional<QList<platform::ManagedObjectID>> attachments = statsShortIdentifierList(context, request);
    if (!attachments)
        return ofEntries;
    return statsEntryScope(attachments, ofEntries);
}

bool statsStoreIsSQLite(ManagedObjectContext& context)
{
    platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
    if (!coordinator || coordinator->persistentStores().isEmpty())
        return false;
    return coordinator->persistentStores().first()->type() == platform::SQLiteStoreType;
}

// The current week of the GMT calendar holding now's wall-clock reading,
// as [start, end) of normalised dates.
std::pair<QDateTime, QDateTime> statsCurrentWeek()
{
    const QMCalendar local = QMCalendar::current();
    const QDateTime now = QMClock::currentDateUtc();
    const QDateTime moved = preservingWallClockTime(now, local.timeZone(), QTimeZone::utc());
    const QDate day = moved.toUTC().date();
    const int firstWeekday = int(local.locale().firstDayOfWeek());
    const int back = (day.dayOfWeek() - firstWeekday + 7) % 7;
    const QDateTime start(day.addDays(-back), QTime(0, 0), QTimeZone::utc());
    return { start, start.addDays(7) };
}

// The five counts of the entries themselves. One pass over the matching
// rows grouped by their day: each group is a day with entries, and is
// counted whole, for this week, for today and for the starred. A count of
// its own each, the same rows were read five times.
struct StatsEntryCounts {
    quint64 entries = 0;
    quint64 days = 0;
    quint64 thisWeek = 0;
    quint64 today = 0;
    quint64 starred = 0;
};

StatsEntryCounts statsEntryCounts(ManagedObjectContext& context, const Predicate& predicate)
{
    const auto [weekStart, weekEnd] = statsCurrentWeek();
    const QString all = QStringLiteral("entries");
    const QString week = QStringLiteral("thisWeek");
    const QString today = QStringLiteral("today");
    const QString starred = QStringLiteral("starred");
    const auto counted = [](const QString& name, std::optional<Predicate> condition) {
        return platform::ExpressionDescription { name, Expression::evaluatedObject(),
            platform::ExpressionDescription::Function::Count, std::move(condition) };
    };
    FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(predicate);
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { QMEntryAttributes::gregorianDay(), QMEntryAttributes::gregorianMonth(),
        QMEntryAttributes::gregorianYear() };
    request.propertiesToGroupBy = request.propertiesToFetch;
    request.sortDescriptors.clear();
    request.expressions = {
        counted(all, std::nullopt),
        counted(week, QMEntryQueries::predicateForNormalizedDateBetweenStartDate(weekStart, weekEnd)),
        counted(today, QMEntryQueries::predicateForInSameDayAsDate(QMClock::currentDateUtc())),
        counted(starred, QMEntryQueries::predicateForIsStarred()),
    };
    StatsEntryCounts counts;
    context.performAndWait([&] {
        const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
        if (!fetched.ok()) {
            QMLogWarn("fetch request error - %@", fetched.error().description());
            return;
        }
        for (const QVariantMap& day : fetched->dictionaries) {
            counts.entries += quint64(countForKey(day, all));
            counts.thisWeek += quint64(countForKey(day, week));
            counts.today += quint64(countForKey(day, today));
            counts.starred += quint64(countForKey(day, starred));
        }
        // Only a file store knows the days of its rows.
        if (statsStoreIsSQLite(context))
            counts.days = quint64(fetched->dictionaries.size());
    });
    return counts;
}

// The places of the matching entries. Where no entry has a place, the
// located entries counted through their own index tell so at once; the
// places' grouping would read every matching entry's row to find none.
quint64 statsPlaceCount(ManagedObjectContext& context, const Predicate& predicate)
{
    const Predicate located = Expression::keyPath(QMEntryRelationships::location()).notEqualTo(Expression(nullptr));
    if (statsCount(context, QMEntry::entityName(), located) == 0)
        return 0;
    return quint64(QMLocation::uniqueLocationsWithEntryPredicate(predicate, context).size());
}

// The recordings and their whole seconds in one read of each recording's
// duration as a plain value (no attachment object is loaded): a row per
// recording, the sum truncated.
std::pair<quint64, quint64> statsAudioCountAndSeconds(ManagedObjectContext& context, const Predicate& attachments)
{
    FetchRequest request = QMAudio::fetchRequest();
    request.predicate = attachments;
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { QMAttachmentAttributes::duration() };
    double total = 0;
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched.ok()) {
        QMLogError("Unable to fetch audio duration");
        return { 0, 0 };
    }
    for (const QVariantMap& row : fetched->dictionaries)
        total += row.value(QMAttachmentAttributes::duration()).toDouble();
    return { quint64(fetched->dictionaries.size()), total > 0 ? quint64(total) : 0 };
}

// The photos, those that are no drawing and the drawings, in one pass over
// the photos grouped by their drawing flag. A photo never marked either way
// is no drawing: an unset flag counts with the photos, not with neither.
struct StatsPhotoCounts {
    quint64 photos = 0;
    quint64 notDrawings = 0;
    quint64 drawings = 0;
};

StatsPhotoCounts statsPhotoCounts(ManagedObjectContext& context, const Predicate& attachments)
{
    const Expression sketch = Expression::keyPath(QMPhotoAttributes::isSketch());
    const QString all = QStringLiteral("photos");
    const QString notDrawings = QStringLiteral("notDrawings");
    const QString drawings = QStringLiteral("drawings");
    const auto counted = [](const QString& name, std::optional<Predicate> condition) {
        return platform::ExpressionDescription { name, Expression::evaluatedObject(),
            platform::ExpressionDescription::Function::Count, std::move(condition) };
    };
    FetchRequest request = QMPhoto::fetchRequest();
    request.predicate = attachments;
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { QMPhotoAttributes::isSketch() };
    request.propertiesToGroupBy = request.propertiesToFetch;
    request.expressions = {
        counted(all, std::nullopt),
        counted(notDrawings, sketch.equalTo(Expression::constant(false)) || sketch.equalTo(Expression(nullptr))),
        counted(drawings, sketch.equalTo(Expression::constant(true))),
    };
    StatsPhotoCounts counts;
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched.ok()) {
        QMLogWarn("fetch request error - %@", fetched.error().description());
        return counts;
    }
    for (const QVariantMap& group : fetched->dictionaries) {
        counts.photos += quint64(countForKey(group, all));
        counts.notDrawings += quint64(countForKey(group, notDrawings));
        counts.drawings += quint64(countForKey(group, drawings));
    }
    return counts;
}

} // namespace

const std::array<QString, QMJournalStatCount>& QMJournalStats::statNames()
{
    static const std::array<QString, QMJournalStatCount> names = {
        QStringLiteral("entryCount"),
        QStringLiteral("daysWithEntriesCount"),
        QStringLiteral("entryCountForThisWeek"),
        QStringLiteral("entryCountForToday"),
        QStringLiteral("entryCountForStarred"),
        QStringLiteral("attachmentCount"),
        QStringLiteral("videoCount"),
        QStringLiteral("audioCount"),
        QStringLiteral("audioDuration"),
        QStringLiteral("photoCount"),
        QStringLiteral("photoCountExcludingDrawings"),
        QStringLiteral("drawingCount"),
        QStringLiteral("tagCount"),
        QStringLiteral("placeCount"),
    };
    return names;
}

const QSet<QString>& QMJournalStats::relevantEntityNames()
{
    static const QSet<QString> names
        = { QMEntry::entityName(), QMJournal::entityName(), QMAttachment::entityName(), QMTag::entityName() };
    return names;
}

std::shared_ptr<QMManagedObjectContext> QMJournalStats::sharedJournalStatsContext()
{
    StatsSharedContext& slot = statsContextSlot();
    const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    std::lock_guard lock(slot.mutex);
    if (!stack) {
        slot.stack.reset();
        slot.context.reset();
        return nullptr;
    }
    if (!slot.context || slot.stack.lock() != stack) {
        slot.context = std::shared_ptr<QMManagedObjectContext>(
            stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue));
        // The counts read every matching entry: on a connection of their
        // own they neither wait for the window's rows nor hold them up.
        slot.context->setReadsOnSideConnection(true);
        slot.stack = stack;
    }
    return slot.context;
}

QMJournalStatValues QMJournalStats::calculate(const Predicate& filter, ManagedObjectContext& context)
{
    QMJournalStatValues values {};
    const auto set = [&values](QMJournalStat stat, quint64 value) { values[size_t(stat)] = value; };
    const std::optional<QList<platform::ManagedObjectID>> shortList
        = statsShortIdentifierList(context, QMEntryQueries::fetchRequestWithPredicate(filter));
    const Predicate predicate = statsEntryScope(shortList, filter);
    const StatsEntryCounts entries = statsEntryCounts(context, predicate);
    set(QMJournalStat::entryCount, entries.entries);
    set(QMJournalStat::daysWithEntriesCount, entries.days);
    QMLogDebug("journal stats got %ld results this week", qint64(entries.thisWeek));
    set(QMJournalStat::entryCountForThisWeek, entries.thisWeek);
    set(QMJournalStat::entryCountForToday, entries.today);
    set(QMJournalStat::entryCountForStarred, entries.starred);

    const Predicate attachments = statsAttachmentsOfEntries(context, shortList, filter);
    set(QMJournalStat::attachmentCount, statsCount(context, QMAttachment::entityName(), attachments));
    set(QMJournalStat::videoCount, statsCount(context, QMVideo::entityName(), attachments));
    context.performAndWait([&] {
        const auto [recordings, seconds] = statsAudioCountAndSeconds(context, attachments);
        set(QMJournalStat::audioCount, recordings);
        set(QMJournalStat::audioDuration, seconds);
        const StatsPhotoCounts photos = statsPhotoCounts(context, attachments);
        set(QMJournalStat::photoCount, photos.photos);
        set(QMJournalStat::photoCountExcludingDrawings, photos.notDrawings);
        set(QMJournalStat::drawingCount, photos.drawings);
    });
    set(QMJournalStat::tagCount, QMTag::tagCountForEntryPredicate(predicate, context));
    set(QMJournalStat::placeCount, statsPlaceCount(context, predicate));
    return values;
}

qsizetype QMJournalStats::shortListLimit()
{
    return statsMaxIdentifiers.load();
}

void QMJournalStats::setShortListLimit(qsizetype limit)
{
    statsMaxIdentifiers.store(limit);
}

std::shared_ptr<QMJournalStats> QMJournalStats::statsWithJournals(const QSet<QMJournal*>& journals)
{
    Q_ASSERT_X(!journals.isEmpty(), "QMJournalStats", "journals.count > 0");
    const std::shared_ptr<QMManagedObjectContext> context = sharedJournalStatsContext();
    std::shared_ptr<QMJournalStats> stats;
    if (!context) {
        // Without a store there is nothing to count; the caller still gets
        // an object that reads zero.
        stats = std::make_shared<QMJournalStats>(Passkey(), Predicate::falsePredicate(), QString());
        return stats;
    }
    context->performAndWait([&] {
        std::shared_ptr<QMFilteredEntriesCriteria> criteria
            = QMFilteredEntriesCriteria::criteriaWithContext(context.get());
        criteria->setJournals(journals);
        stats = statsWithCriteria(*criteria);
    });
    return stats;
}

std::shared_ptr<QMJournalStats> QMJournalStats::statsWithCriteria(const QMFilteredEntriesCriteria& criteria)
{
    const Predicate predicate = criteria.predicate();
    const QString key = predicate.format();
    StatsRegistry& shared = statsRegistry();
    std::lock_guard lock(shared.mutex);
    if (std::shared_ptr<QMJournalStats> live = shared.statsByPredicateText.value(key).lock())
        return live;
    QStringList names;
    if (const auto journals = criteria.journals()) {
        for (QMJournal* journal : *journals)
            names.append(journal->name());
    }
    names.sort();
    auto stats = std::make_shared<QMJournalStats>(Passkey(), predicate, names.join(QStringLiteral(", ")));
    shared.statsByPredicateText.insert(key, stats);
    stats->start();
    return stats;
}

QMJournalStats::QMJournalStats(Passkey, Predicate predicate, QString journalNames)
    : m_predicate(std::move(predicate))
    , m_journalNames(std::move(journalNames))
{
}

QMJournalStats::~QMJournalStats()
{
    // The observers hold the object weakly; ending them here is enough. The
    // registry's entry has expired already and is replaced on next use.
    m_saveObserver.reset();
    m_historyObserver.reset();
    if (m_workThrottle)
        m_workThrottle->cancelScheduledWork();
}

void QMJournalStats::start()
{
    const std::weak_ptr<QMJournalStats> weak = weak_from_this();
    triggerRecalculation(false);
    m_workThrottle = QMBlockThrottle::create(
        platform::DispatchQueue::global(platform::QualityOfService::Background), kStatsWorkInterval, [weak] {
            if (std::shared_ptr<QMJournalStats> self = weak.lock())
                self->triggerRecalculation(false);
        });
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    m_saveObserver = center.addObserver(platform::ManagedObjectContextDidSaveNotification, nullptr, {},
        [weak](const platform::Notification& notification) {
            if (std::shared_ptr<QMJournalStats> self = weak.lock())
                self->contextDidSave(notification);
        });
    // Other processes' saves arrive as merged history, which posts no save.
    m_historyObserver = center.addObserver(QMHistoryReplayDidMergeTransactionsNotification, nullptr, {},
        [weak](const platform::Notification& notification) {
            if (std::shared_ptr<QMJournalStats> self = weak.lock())
                self->historyDidMerge(notification);
        });
}

QMJournalStatValues QMJournalStats::values() const
{
    QMJournalStatValues result {};
    for (int i = 0; i < QMJournalStatCount; ++i)
        result[size_t(i)] = m_values[size_t(i)].load();
    return result;
}

void QMJournalStats::contextDidSave(const platform::Notification& notification)
{
    ManagedObjectContext* context = managedObjectContext(notification);
    if (!context || context->parentContext() || !isQuillmarkContext(*context))
        return;
    // The object's own entity: a photo whose caption changed does not count
    // by itself; adding one changes its entry too.
    for (const platform::ManagedObjectID& id : managedObjectIDs(notification)) {
        if (relevantEntityNames().contains(id.entityName())) {
            m_workThrottle->scheduleWork();
            return;
        }
    }
}

void QMJournalStats::historyDidMerge(const platform::Notification& notification)
{
    const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack || notification.object != &stack->coordinator())
        return;
    for (const platform::PersistentHistoryTransaction& transaction : QMHistoryReplayMergedTransactions(notification)) {
        for (const platform::PersistentHistoryChange& change : transaction.changes) {
            if (relevantEntityNames().contains(change.changedObjectID.entityName())) {
                m_workThrottle->scheduleWork();
                return;
            }
        }
    }
}

void QMJournalStats::requestStatsWhenCalculated(std::function<void()> completion)
{
    if (hasInitialStats()) {
        completion();
        return;
    }
    const std::function<void()> runOnce = scheduleCompletionHandler(std::move(completion));
    // Published between the check and the registration: the observer would
    // wait for a later publication, so the block runs now instead.
    if (hasInitialStats())
        platform::DispatchQueue::main().async(runOnce);
}

void QMJournalStats::recalculate()
{
    triggerRecalculation(true);
}

void QMJournalStats::recalculateWithCompletion(std::function<void()> completion)
{
    (void)scheduleCompletionHandler(std::move(completion));
    triggerRecalculation(true);
}

std::function<void()> QMJournalStats::scheduleCompletionHandler(std::function<void()> completion)
{
    // One shot: whichever comes first (the notification or the caller's
    // late call) runs the block; the token is ended with it.
    struct Once {
        std::mutex mutex;
        std::function<void()> block;
        platform::ObserverToken token;
    };
    auto once = std::make_shared<Once>();
    once->block = std::move(completion);
    const std::function<void()> runOnce = [once] {
        std::function<void()> block;
        platform::ObserverToken token;
        {
            std::lock_guard lock(once->mutex);
            block = std::move(once->block);
            once->block = nullptr;
            token = std::move(once->token);
        }
        token.reset();
        if (block)
            block();
    };
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QMJournalStatsDidChangeNotification, this, {}, [runOnce](const platform::Notification&) { runOnce(); });
    std::lock_guard lock(once->mutex);
    if (once->block)
        once->token = std::move(token);
    return runOnce;
}

void QMJournalStats::holdCalculations()
{
    HeldCalculations& slot = heldCalculations();
    std::lock_guard lock(slot.mutex);
    slot.held = true;
}

void QMJournalStats::releaseCalculations(std::function<void()> afterThem)
{
    std::vector<std::pair<std::weak_ptr<QMJournalStats>, bool>> waiting;
    {
        HeldCalculations& slot = heldCalculations();
        std::lock_guard lock(slot.mutex);
        slot.held = false;
        waiting.swap(slot.waiting);
    }
    for (const auto& [weak, unconditionalNotification] : waiting) {
        if (const std::shared_ptr<QMJournalStats> stats = weak.lock())
            stats->triggerRecalculation(unconditionalNotification);
    }
    // One calculation at a time, in the order queued: this comes after them.
    if (afterThem)
        statsOperationQueue().addOperation(std::move(afterThem));
}

void QMJournalStats::triggerRecalculation(bool unconditionalNotification)
{
    const std::weak_ptr<QMJournalStats> weak = weak_from_this();
    {
        HeldCalculations& slot = heldCalculations();
        std::lock_guard lock(slot.mutex);
        if (slot.held) {
            // One calculation each once released.
            for (auto& [waiting, unconditional] : slot.waiting) {
                if (!waiting.owner_before(weak) && !weak.owner_before(waiting)) {
                    unconditional = unconditional || unconditionalNotification;
                    return;
                }
            }
            slot.waiting.emplace_back(weak, unconditionalNotification);
            return;
        }
    }
    statsOperationQueue().addOperation([weak, unconditionalNotification] {
        const std::shared_ptr<QMJournalStats> self = weak.lock();
        const std::shared_ptr<QMManagedObjectContext> context = sharedJournalStatsContext();
        if (!self || !context)
            return;
        // One calculation after another on the one context: the operation
        // waits for its perform, so the queue's single slot orders them.
        context->performAndWait([&] {
            QElapsedTimer timer;
            timer.start();
            const QMJournalStatValues values = calculate(self->m_predicate, *context);
            bool changed = false;
            for (int i = 0; i < QMJournalStatCount; ++i)
                changed = changed || values[size_t(i)] != self->m_values[size_t(i)].load();
            QMLogDebug("Stats calculation for [%@] took %0.2f seconds", self->m_journalNames,
                double(timer.nsecsElapsed()) / 1e9);
            if (!self->hasInitialStats() || changed || unconditionalNotification)
                platform::OperationQueue::main().addOperation([weak, values] {
                    if (const std::shared_ptr<QMJournalStats> live = weak.lock())
                        live->publish(values);
                });
        });
    });
}

void QMJournalStats::publish(const QMJournalStatValues& values)
{
    for (int i = 0; i < QMJournalStatCount; ++i)
        m_values[size_t(i)].store(values[size_t(i)]);
    m_hasInitialStats.store(true);
    platform::NotificationCenter::defaultCenter().post(QMJournalStatsDidChangeNotification, this);
}
