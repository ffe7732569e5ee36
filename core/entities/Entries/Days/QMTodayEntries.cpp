// The today model's slots with titles, places and word counts, and its cache record in the shared
// preferences.
#include "core/entities/Entries/Days/QMTodayEntries.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/foundation/Archives/KeyedArchiver.h"

#include <QCalendar>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <mutex>

// Turns one entry into a small display slot and stores lists of such slots in a dated cache
// record. A slot is filled from an entry, and its title stays empty until title() computes and
// keeps it or encode() writes the computed text. The record nests as dates, then model, then
// slots, and each level writes its own keys and reads the same ones back in its unarchiver
// constructor. allowedClasses() registers the class names below, so it has to run before a record
// is decoded.
const QString QMTodayEntriesSlot::archivedClassName = QStringLiteral("QMTodayEntriesSlot");
const QString QMTodayEntries::archivedClassName = QStringLiteral("QMTodayEntries");
const QString QMTodayCoder::archivedClassName = QStringLiteral("QMTodayCoder");
const QString QMTodayEntriesCoder::archivedClassName = QStringLiteral("QMTodayEntriesCoder");

namespace {

// Each key is shared by an encode() and the matching constructor. A value stored under a different
// key reads as absent, with no error.
const QString kSlotTitleKey = QStringLiteral("text");
const QString kSlotUUIDKey = QStringLiteral("uuid");
const QString kSlotDateKey = QStringLiteral("normalizedGMTDate");
const QString kSlotLocationKey = QStringLiteral("locationString");
const QString kSlotWordCountKey = QStringLiteral("wordCount");
const QString kTodayEntrySlotsKey = QStringLiteral("entrySlots");
const QString kTodayLastModifiedDateKey = QStringLiteral("kTodayCoderLastModifiedDateKey");
const QString kTodayCacheingDateKey = QStringLiteral("kTodayCoderCacheingDateKey");
const QString kTodayEntriesKey = QStringLiteral("kTodayEntriesCoderEntriesKey");

// A stored value only when it has the expected type: an archive from
// elsewhere must not put a number where a string belongs.
QString todayDecodedString(platform::KeyedUnarchiver& unarchiver, const QString& key)
{
    const QVariant value = unarchiver.decodeValue(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Anything but a QDateTime, a missing key included, gives an invalid date, which the rest of the
// code treats as no date.
QDateTime todayDecodedDate(platform::KeyedUnarchiver& unarchiver, const QString& key)
{
    const QVariant value = unarchiver.decodeValue(key);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

// Accepts several numeric types because the stored type need not match the one encode() wrote. A
// negative number reads as no count, since a cast to quint64 would make it huge.
std::optional<quint64> todayDecodedCount(platform::KeyedUnarchiver& unarchiver, const QString& key)
{
    const QVariant value = unarchiver.decodeValue(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        const qint64 number = value.toLongLong();
        return number < 0 ? std::nullopt : std::optional<quint64>(quint64(number));
    }
    default:
        return std::nullopt;
    }
}

struct TodayYearMonthDay {
    int year = 0;
    int month = 0;
    int day = 0;
};

// The zone decides the day. An entry's normalised date carries its wall-clock time as if it were
// GMT, so 00:30 on 1 March must be read in UTC; read in a zone west of it, the day would become
// the last of February.
TodayYearMonthDay todayGregorianDay(const QDateTime& date, const QTimeZone& zone)
{
    const QDate day = date.toTimeZone(zone).date();
    return { day.year(), day.month(), day.day() };
}

} // namespace

// ---- Slot ----

QMTodayEntriesSlot::QMTodayEntriesSlot(platform::KeyedUnarchiver& unarchiver)
    : uuid(todayDecodedString(unarchiver, kSlotUUIDKey))
    , normalizedGMTDate(todayDecodedDate(unarchiver, kSlotDateKey))
    , locationString(todayDecodedString(unarchiver, kSlotLocationKey))
    , wordCount(todayDecodedCount(unarchiver, kSlotWordCountKey))
    , m_title(todayDecodedString(unarchiver, kSlotTitleKey))
{
}

std::shared_ptr<QMTodayEntriesSlot> QMTodayEntriesSlot::slotWithEntry(QMEntry* entry, std::weak_ptr<QMClock> clock)
{
    if (!entry)
        return nullptr;
    auto slot = std::make_shared<QMTodayEntriesSlot>();
    slot->m_clock = std::move(clock);
    slot->uuid = entry->uuid();
    slot->normalizedGMTDate = entry->normalizedGMTDate();
    slot->locationString = locationStringForLocation(entry->location());
    slot->wordCount = quint64(entry->wordCount());
    return slot;
}

QString QMTodayEntriesSlot::locationStringForLocation(QMLocation* location)
{
    if (!location)
        return {};
    if (!location->userLabel().isEmpty())
        return location->userLabel();
    // Two empty strings are equal too, so a location with neither a place name nor an address also
    // gets the area text. "Lyon" and "Rhône" give "Lyon, Rhône"; with no locality the result is
    // "Rhône" alone.
    if (location->placeName() == location->address()) {
        QStringList parts;
        for (const QString& part : { location->localityName(), location->administrativeArea() }) {
            if (!part.isEmpty())
                parts.append(part);
        }
        return parts.join(QStringLiteral(", "));
    }
    return location->placeName();
}

QString QMTodayEntriesSlot::titleForEntryWithGMTDate(const QDateTime& gmtDate, const QDateTime& localDate)
{
    if (!gmtDate.isValid() || !localDate.isValid())
        return {};
    const TodayYearMonthDay entry = todayGregorianDay(gmtDate, QTimeZone::utc());
    const TodayYearMonthDay local = todayGregorianDay(localDate, QTimeZone::systemTimeZone());
    // Whole years: one less while the local day has not reached the entry's
    // month and day.
    qint64 years = local.year - entry.year;
    // The pairs compare month first, then day. An entry of 15 June 2020 seen on 14 June 2024
    // starts at 4 and drops to 3, because (6, 14) is before (6, 15); a day later it stays 4.
    if (std::make_pair(local.month, local.day) < std::make_pair(entry.month, entry.day))
        --years;
    if (years == 1)
        return QMCoreLocalizedString(
            QStringLiteral("ONE YEAR AGO"), QStringLiteral("Label in Today Extension for an entry from last year"));
    if (years == 0)
        return QMCoreLocalizedString(
            QStringLiteral("TODAY"), QStringLiteral("Label in Today Extension for an entry from this year"));
    return QMCoreLocalizedString(
        QStringLiteral("%li YEARS AGO"), QStringLiteral("Label in Today Extension for an entry from n years ago"))
        .replace(QStringLiteral("%li"), QString::number(years));
}

QString QMTodayEntriesSlot::currentTitle() const
{
    // A set, decoded or already kept title wins over the computed one, which is how the
    // one-month-ago and random slots keep their own labels.
    if (!m_title.isEmpty())
        return m_title;
    if (!normalizedGMTDate.isValid())
        return QStringLiteral(" ");
    const std::shared_ptr<QMClock> clock = m_clock.lock();
    const QDateTime now = clock ? clock->now() : QMClock::currentDateUtc();
    const QString computed = titleForEntryWithGMTDate(normalizedGMTDate, now);
    return computed.isEmpty() ? QStringLiteral(" ") : computed;
}

QString QMTodayEntriesSlot::title()
{
    const QString current = currentTitle();
    // The blank placeholder is not kept, so a slot that receives its date later can still compute
    // a real title. Once kept, a computed title no longer follows the clock.
    if (m_title.isEmpty() && current != QStringLiteral(" "))
        m_title = current;
    return current;
}

QString QMTodayEntriesSlot::wordsString() const
{
    // Only an absent count gives an empty string; a count of 0 is still shown as a number.
    if (!wordCount)
        return {};
    QLocale locale = QLocale::system();
    // Clearing the omit flag forces grouping even where the system locale turns it off: 1234
    // becomes "1,234" in a US English locale.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return QMCoreLocalizedString(QStringLiteral("%@ words"), QStringLiteral("label for word count"))
        .replace(QStringLiteral("%@"), locale.toString(qulonglong(*wordCount)));
}

// isRandom is not written, so a decoded slot has it false whatever it was before.
void QMTodayEntriesSlot::encode(platform::KeyedArchiver& archiver) const
{
    // The title as read, so a computed one is kept with the record.
    archiver.encode(kSlotTitleKey, currentTitle());
    archiver.encode(kSlotUUIDKey, uuid);
    if (normalizedGMTDate.isValid())
        archiver.encode(kSlotDateKey, normalizedGMTDate);
    archiver.encode(kSlotLocationKey, locationString);
    // Stored as a signed 64-bit number, one of the types todayDecodedCount() accepts.
    if (wordCount)
        archiver.encode(kSlotWordCountKey, QVariant::fromValue(qint64(*wordCount)));
}

// ---- Model ----

QMTodayEntries::QMTodayEntries(platform::KeyedUnarchiver& unarchiver)
    : entrySlots(unarchiver.decodeObjectsOfClass<QMTodayEntriesSlot>(kTodayEntrySlotsKey))
{
}

void QMTodayEntries::encode(platform::KeyedArchiver& archiver) const
{
    archiver.encodeObjects(kTodayEntrySlotsKey, entrySlots);
}

// ---- Cache record ----

QMTodayCoder::QMTodayCoder(platform::KeyedUnarchiver& unarchiver)
    : lastModifiedDate(todayDecodedDate(unarchiver, kTodayLastModifiedDateKey))
    , cacheingDate(todayDecodedDate(unarchiver, kTodayCacheingDateKey))
{
}

void QMTodayCoder::encode(platform::KeyedArchiver& archiver) const
{
    // An invalid date is left out and so decodes as invalid again; the cache check then refuses
    // the record.
    if (lastModifiedDate.isValid())
        archiver.encode(kTodayLastModifiedDateKey, lastModifiedDate);
    if (cacheingDate.isValid())
        archiver.encode(kTodayCacheingDateKey, cacheingDate);
}

QMTodayEntriesCoder::QMTodayEntriesCoder(platform::KeyedUnarchiver& unarchiver)
    : QMTodayCoder(unarchiver)
    , entries(unarchiver.decodeObjectOfClass<QMTodayEntries>(kTodayEntriesKey))
{
}

void QMTodayEntriesCoder::encode(platform::KeyedArchiver& archiver) const
{
    // The base part writes the two dates into the same archiver. Without this call the record
    // would decode with invalid dates and never be accepted from the cache.
    QMTodayCoder::encode(archiver);
    archiver.encodeObject(kTodayEntriesKey, entries);
}

const QSet<QString>& QMTodayEntriesCoder::allowedClasses()
{
    static std::once_flag registered;
    // Registration runs once even when several threads ask for the set at the same time.
    std::call_once(registered, [] {
        platform::KeyedArchive::registerClass<QMTodayEntriesCoder>(QMTodayEntriesCoder::archivedClassName);
        platform::KeyedArchive::registerClass<QMTodayEntries>(QMTodayEntries::archivedClassName);
        platform::KeyedArchive::registerClass<QMTodayEntriesSlot>(QMTodayEntriesSlot::archivedClassName);
    });
    // QMTodayCoder is not listed because a record is archived under the derived class name that
    // className() returns. A new class nested in the record must be added both here and to the
    // registration above.
    static const QSet<QString> classes = { QMTodayEntriesCoder::archivedClassName, QMTodayEntries::archivedClassName,
        QMTodayEntriesSlot::archivedClassName };
    return classes;
}
