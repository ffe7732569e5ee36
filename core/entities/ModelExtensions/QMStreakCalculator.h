#pragma once
// Writing streaks: the number of consecutive days, ending on a reference
// day or the day before it, with at least one entry that counts for
// streaks; whether a length is a milestone; and the per-day rows of streak
// displays.
//
// A day is the entry's own wall-clock day: its stored Gregorian year, month
// and day, taken in the zone it was written in. The reference day and its
// boundary are taken in the calculator's zone (the device's unless set).
// Nothing is cached; every request reads the store.
//
// The streak walk runs on the calculator's context: asynchronously with the
// completion on a global queue, or, for a testing calculator on a main
// context, synchronously with the completion before the call returns. The
// completion is called exactly once on every path.

#include "qmcoreentities_export.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/objectstore/predicate/Predicate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QMJournal;
class QMStoreStack;

// One day of a streak row.
struct QMCOREENTITIES_EXPORT StreakDay {
    StreakDay(std::optional<QDateTime> date, bool hasEntry);
    // A new UUID string for every day made.
    QString id;
    bool hasEntry = false;
    std::optional<QDateTime> date;
};

// One day of a streak history with its count of counting entries.
struct QMCOREENTITIES_EXPORT StreakItem {
    StreakItem(QMWallClockDate date, qint64 count)
        : date(std::move(date))
        , count(count)
    {
    }
    // From a row of the grouped history fetch ("entryCount", "gregorianYear",
    // "gregorianMonth", "gregorianDay", all integers): the start of that day
    // in a Gregorian calendar of `zone`; none when a value is missing.
    static std::optional<StreakItem> fromQueryDict(
        const QVariantMap& row, const QTimeZone& zone = QTimeZone::systemTimeZone());
    // Same wall-clock reading and count.
    bool operator==(const StreakItem& other) const { return date == other.date && count == other.count; }

    QMWallClockDate date;
    qint64 count = 0;
};

class QMCOREENTITIES_EXPORT QMStreakCalculator {
public:
    using Completion = std::function<void(qint64)>;

    // The process's calculator on a private context of the shared store
    // stack; null while no stack is installed (made on the first use after).
    static std::shared_ptr<QMStreakCalculator> shared();
    // A calculator on `context`, which must outlive it.
    explicit QMStreakCalculator(platform::ManagedObjectContext& context);
    // With `isTesting` the stack's main context and synchronous work; else
    // a new private context of the stack.
    QMStreakCalculator(bool isTesting, QMStoreStack& stack);

    bool isTesting() const { return m_isTesting; }
    platform::ManagedObjectContext& context() const { return *m_context; }
    // The zone the reference day is taken in; the system zone by default.
    const QTimeZone& timeZone() const { return m_timeZone; }
    void setTimeZone(const QTimeZone& zone) { m_timeZone = zone; }

    // The streak ending on `from`'s day; `predicate` replaces the default
    // streak entries when given.
    void calculateStreak(
        const std::optional<platform::Predicate>& predicate, const QDateTime& from, Completion completion);
    // The streak of one journal ending now.
    void calculateStreak(QMJournal* journal, Completion completion);
    // The same, waiting for the length.
    qint64 calculateStreakAndWait(const std::optional<platform::Predicate>& predicate, const QDateTime& from);

    // 3, 7, 14, 30, 45, 60, 75, 90, 100, 120, 150, 180, 200, 250, 300, 350,
    // 365, 400, 450, 500, and every multiple of 100 above 500.
    static bool isStreakMilestone(qint64 streak);

    // Whether `date`'s day (system zone) has a counting entry in a visible
    // journal that also matches `entryPredicate`. Waits for the context.
    bool hasEntry(const QDateTime& date, const std::optional<platform::Predicate>& entryPredicate = std::nullopt);
    // `numberOfDays` days newest first, each at its midday, from `date`'s day back.
    QList<StreakDay> generateDaysEndingInDate(const QDateTime& date, qint64 numberOfDays);
    // The `days` days ending with `lastDay` (of `journal` only when given),
    // one item per day in day order, 0 for days without entries; delivered
    // on the main queue, also empty when there is no store.
    void fetchStreakItems(qint64 days, const QMWallClockDate& lastDay, QMJournal* journal,
        std::function<void(QList<StreakItem>)> completion);

    // The walk itself, on the calling thread (the context's queue).
    static qint64 streakLength(platform::ManagedObjectContext& context, const platform::Predicate& predicate,
        const QDateTime& from, const QTimeZone& zone);

private:
    bool m_isTesting = false;
    std::shared_ptr<platform::ManagedObjectContext> m_context;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
};

// The key of the window layer's shared streak calculator; its default is the
// process's calculator, the same object on every read once one is made.
struct StreakCalculatorKey {
    static std::shared_ptr<QMStreakCalculator> defaultValue() { return QMStreakCalculator::shared(); }
};
