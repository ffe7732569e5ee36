#pragma once
// The small today model of a compact display: slots naming one entry each
// with a title ("ONE YEAR AGO", "TODAY", "%li YEARS AGO", or the title of a
// one-month-ago or random slot), its place and its word count; and the
// cache record that keeps a model in the shared preferences until the
// journal changes or the day ends.
//
// Archived with the keyed archive under the class names below; decoding
// accepts only these classes and only a string, date or number where each
// belongs (anything else reads as absent).

#include "qmcoreentities_export.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/Archives/Codable.h"
#include "platform/foundation/Archives/KeyedUnarchiver.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QMEntry;
class QMLocation;

class QMCOREENTITIES_EXPORT QMTodayEntriesSlot : public platform::Codable {
public:
    QMTodayEntriesSlot() = default;
    explicit QMTodayEntriesSlot(platform::KeyedUnarchiver& unarchiver);

    // A slot for the entry: its uuid, normalised date, place and word count.
    // A computed title is taken against `clock`'s now while the clock lives
    // (held weakly, like the manager that made the slot); a decoded slot or
    // one without a clock uses the system clock.
    static std::shared_ptr<QMTodayEntriesSlot> slotWithEntry(QMEntry* entry, std::weak_ptr<QMClock> clock = {});
    // The user's label; else, when the place name equals the address, the
    // locality and administrative area joined by ", " (each when not empty);
    // else the place name. Empty without a location.
    static QString locationStringForLocation(QMLocation* location);
    // "ONE YEAR AGO" for one whole year between the entry's wall-clock day
    // (read from the GMT date in GMT) and the local date's day (system
    // zone), "TODAY" for none, "%li YEARS AGO" otherwise; empty when either
    // date is invalid.
    static QString titleForEntryWithGMTDate(const QDateTime& gmtDate, const QDateTime& localDate);

    // The set title, or one computed against now and kept from then on;
    // " " without a date.
    QString title();
    void setTitle(const QString& title) { m_title = title; }
    // The word count in the user's locale with grouping, in "%@ words";
    // empty without a count.
    QString wordsString() const;

    QString uuid;
    QDateTime normalizedGMTDate;
    QString locationString;
    std::optional<quint64> wordCount;
    bool isRandom = false;

    static const QString archivedClassName;
    QString className() const override { return archivedClassName; }
    void encode(platform::KeyedArchiver& archiver) const override;

private:
    // The title as title() would give it, without storing it.
    QString currentTitle() const;

    QString m_title;
    std::weak_ptr<QMClock> m_clock;
};

class QMCOREENTITIES_EXPORT QMTodayEntries : public platform::Codable {
public:
    QMTodayEntries() = default;
    explicit QMTodayEntries(platform::KeyedUnarchiver& unarchiver);

    // Not archived.
    qint64 numberOfSlots = 0;
    QList<std::shared_ptr<QMTodayEntriesSlot>> entrySlots;

    static const QString archivedClassName;
    QString className() const override { return archivedClassName; }
    void encode(platform::KeyedArchiver& archiver) const override;
};

// The dates a cache record is checked by.
class QMCOREENTITIES_EXPORT QMTodayCoder : public platform::Codable {
public:
    QMTodayCoder() = default;
    explicit QMTodayCoder(platform::KeyedUnarchiver& unarchiver);

    QDateTime lastModifiedDate;
    QDateTime cacheingDate;

    static const QString archivedClassName;
    QString className() const override { return archivedClassName; }
    void encode(platform::KeyedArchiver& archiver) const override;
};

// The record stored in todayEntriesData: the dates, then the model.
class QMCOREENTITIES_EXPORT QMTodayEntriesCoder : public QMTodayCoder {
public:
    QMTodayEntriesCoder() = default;
    explicit QMTodayEntriesCoder(platform::KeyedUnarchiver& unarchiver);

    std::shared_ptr<QMTodayEntries> entries;

    static const QString archivedClassName;
    QString className() const override { return archivedClassName; }
    void encode(platform::KeyedArchiver& archiver) const override;

    // The classes a record may hold; registers them for decoding.
    static const QSet<QString>& allowedClasses();
};
