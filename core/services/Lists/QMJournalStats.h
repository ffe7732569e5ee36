#pragma once
// Fourteen live counts over the entries a filter selects: entries, days
// with entries, this week's and today's entries, starred entries,
// attachments, videos, audio recordings and their length, photos with and
// without drawings, drawings, tags and places.
//
// Every count is a store-side query over the filter's predicate, run on one
// private context shared by all statistics of the process, one calculation
// at a time. Saves to the shared store (and other processes' transactions
// merged by history replay) that touch entries, journals, attachments or
// tags recompute the counts through a 3-second throttle. Results are written
// on the main queue, then QMJournalStatsDidChangeNotification is posted with
// the statistics as object; a recalculation that changed nothing posts
// nothing.
//
// Statistics for the same predicate text are shared: asking twice while the
// first is held gives the same object.

#include "qmcoreservices_export.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/predicate/Predicate.h"

#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QMBlockThrottle;
class QMDataModel;
class QMFilteredEntriesCriteria;
class QMJournal;

inline const QString QMJournalStatsDidChangeNotification = QStringLiteral("QMJournalStatsDidChangeNotification");

// The statistics in declaration order; the index of a value in values().
enum class QMJournalStat : int {
    entryCount,
    daysWithEntriesCount,
    entryCountForThisWeek,
    entryCountForToday,
    entryCountForStarred,
    attachmentCount,
    videoCount,
    audioCount,
    audioDuration,
    photoCount,
    photoCountExcludingDrawings,
    drawingCount,
    tagCount,
    placeCount,
};
inline constexpr int QMJournalStatCount = 14;
using QMJournalStatValues = std::array<quint64, QMJournalStatCount>;

class QMCORESERVICES_EXPORT QMJournalStats : public std::enable_shared_from_this<QMJournalStats> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // The statistics of these journals (at least one: an empty set is a
    // programming error).
    static std::shared_ptr<QMJournalStats> statsWithJournals(const QSet<QMJournal*>& journals);
    // The live statistics registered for an equal predicate text, or new
    // ones whose first calculation is queued. The criteria is copied.
    static std::shared_ptr<QMJournalStats> statsWithCriteria(const QMFilteredEntriesCriteria& criteria);

    // While held, calculations wait and run once released, in the order
    // asked. Not held by default: the counts read through a connection of
    // their own (sharedJournalStatsContext), so a program's start need not
    // hold them for its window's rows. `afterThem`, when
    // given, runs on the statistics' queue once the calculations that waited
    // have ended (at once there when none waited).
    static void holdCalculations();
    static void releaseCalculations(std::function<void()> afterThem = {});

    // Up to this many matching entries or attachments (1,000), counts go by
    // their identifiers, past it by the filter. Tests set a short one to
    // reach its edge with a few entries.
    static qsizetype shortListLimit();
    static void setShortListLimit(qsizetype limit);

    QMJournalStats(Passkey, platform::Predicate predicate, QString journalNames);
    ~QMJournalStats();
    QMJournalStats(const QMJournalStats&) = delete;
    QMJournalStats& operator=(const QMJournalStats&) = delete;

    quint64 entryCount() const { return value(QMJournalStat::entryCount); }
    quint64 daysWithEntriesCount() const { return value(QMJournalStat::daysWithEntriesCount); }
    quint64 entryCountForThisWeek() const { return value(QMJournalStat::entryCountForThisWeek); }
    quint64 entryCountForToday() const { return value(QMJournalStat::entryCountForToday); }
    quint64 entryCountForStarred() const { return value(QMJournalStat::entryCountForStarred); }
    quint64 attachmentCount() const { return value(QMJournalStat::attachmentCount); }
    quint64 videoCount() const { return value(QMJournalStat::videoCount); }
    quint64 audioCount() const { return value(QMJournalStat::audioCount); }
    // Whole seconds, the sum truncated.
    quint64 audioDuration() const { return value(QMJournalStat::audioDuration); }
    quint64 photoCount() const { return value(QMJournalStat::photoCount); }
    quint64 photoCountExcludingDrawings() const { return value(QMJournalStat::photoCountExcludingDrawings); }
    quint64 drawingCount() const { return value(QMJournalStat::drawingCount); }
    quint64 tagCount() const { return value(QMJournalStat::tagCount); }
    quint64 placeCount() const { return value(QMJournalStat::placeCount); }
    quint64 value(QMJournalStat stat) const { return m_values[size_t(stat)].load(); }
    QMJournalStatValues values() const;
    // The property names, in declaration order ("entryCount", …).
    static const std::array<QString, QMJournalStatCount>& statNames();

    const platform::Predicate& predicate() const { return m_predicate; }
    // False until the first calculation was published (on the main queue).
    bool hasInitialStats() const { return m_hasInitialStats.load(); }

    // At once on the caller's thread when published already; else once, on
    // the main queue, after the first publication.
    void requestStatsWhenCalculated(std::function<void()> completion);
    // A calculation whose results are published and announced even when
    // nothing changed.
    void recalculate();
    // `completion` runs once, after the next publication.
    void recalculateWithCompletion(std::function<void()> completion);

    // The one private context every calculation runs on: a context of the
    // shared data model, made again when that model was replaced, reading
    // through the store's side reader.
    static std::shared_ptr<QMManagedObjectContext> sharedJournalStatsContext();
    // The classes whose saves matter (exact entity names, sub-entities not
    // included: an attachment's change reaches the counts through its entry).
    static const QSet<QString>& relevantEntityNames();

    // Each count on its own, on `context`'s queue (the calculations).
    static QMJournalStatValues calculate(const platform::Predicate& predicate, platform::ManagedObjectContext& context);

private:
    void start();
    // Registers `completion` for the next publication; answers a call that
    // runs it now instead (at most one of the two ever runs it).
    std::function<void()> scheduleCompletionHandler(std::function<void()> completion);
    void triggerRecalculation(bool unconditionalNotification);
    void publish(const QMJournalStatValues& values);
    void contextDidSave(const platform::Notification& notification);
    void historyDidMerge(const platform::Notification& notification);

    const platform::Predicate m_predicate;
    const QString m_journalNames;
    std::array<std::atomic<quint64>, QMJournalStatCount> m_values {};
    std::atomic<bool> m_hasInitialStats { false };
    std::shared_ptr<QMBlockThrottle> m_workThrottle;
    platform::ObserverToken m_saveObserver;
    platform::ObserverToken m_historyObserver;
};
