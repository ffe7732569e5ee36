// The date options: a free-form date, an ISO 8601 date in UTC, and the entry's time zone.
#include "Shellwork/Options/DateOptions.h"

#include "Shellwork/Options/DateDetector.h"
#include "Shellwork/Options/NumberReading.h"

#include "QMXKit/DataModel/QMXProcessComposition.h"

#include "core/foundation/Scheduling/QMClock.h"

#include <QRegularExpression>

#include <unicode/timezone.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace shellwork {

std::optional<QTimeZone> timeZoneWithIdentifier(const QString& identifier)
{
    if (identifier.isEmpty())
        return std::nullopt;
    const QByteArray name = identifier.toUtf8();
    // Only names the zone database lists are handed to Qt, which takes any
    // other word as a POSIX rule ("AAAA") or as a file below the zone
    // folder ("../../../tmp/fifo", read until it ends).
    if (QTimeZone::isTimeZoneIdAvailable(name))
        return QTimeZone(name);
    const std::u16string id(reinterpret_cast<const char16_t*>(identifier.utf16()), size_t(identifier.size()));
    icu::UnicodeString canonical;
    UBool isSystemZone = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(icu::UnicodeString(id.data(), int32_t(id.size())), canonical, isSystemZone, status);
    if (U_FAILURE(status) || canonical.isEmpty())
        return std::nullopt;
    if (isSystemZone) {
        // A name of the database that Qt's list leaves out, such as a link
        // ("Australia/Victoria"): a plain name, never a path.
        const QTimeZone named(name);
        if (!named.isValid())
            return std::nullopt;
        return named;
    }
    // Offsets such as "GMT-0700" are ICU custom zones; Qt knows only its own spelling of them.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(canonical));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    const QTimeZone offset(zone->getRawOffset() / 1000);
    if (!offset.isValid())
        return std::nullopt;
    return offset;
}

std::optional<QDateTime> parseISODate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})Z$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

bool OptionTimeZone::acceptValues(const QStringList& words)
{
    if (words.isEmpty())
        return false;
    std::optional<QTimeZone> zone = timeZoneWithIdentifier(words.first());
    if (!zone)
        return false;
    m_value = *zone;
    return true;
}

static std::shared_ptr<DateDetector> sharedDateDetectorOrExit()
{
    static std::once_flag once;
    static QMResult<std::shared_ptr<DateDetector>> detector = QMError();
    std::call_once(once, [] { detector = DateDetector::create(); });
    if (!detector) {
        const QByteArray line = QStringLiteral("Could not allocate the date data detector due to error %1.\n")
                                    .arg(detector.error().description())
                                    .toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        // Not through main's return: the store work ends here.
        QMXEndStoreWork();
        std::exit(70);
    }
    return *detector;
}

bool OptionDateDetector::acceptValues(const QStringList& words)
{
    m_refusal.reset();
    if (words.isEmpty())
        return false;
    QString refused;
    const std::optional<QDateTime> date
        = sharedDateDetectorOrExit()->firstDate(words.first(), QMClock::currentDateUtc(), &refused);
    if (!date) {
        if (!refused.isEmpty())
            m_refusal = refused;
        return false;
    }
    m_value = *date;
    return true;
}

bool OptionDateISO::acceptValues(const QStringList& words)
{
    if (words.isEmpty())
        return false;
    const std::optional<QDateTime> date = parseISODate(words.first());
    if (!date)
        return false;
    m_value = *date;
    return true;
}

bool OptionCoordinate::acceptValues(const QStringList& words)
{
    if (words.size() < 2)
        return false;
    const QChar separator = currentDecimalSeparator();
    const std::optional<double> latitude = readCommandLineNumber(words.at(0), separator);
    const std::optional<double> longitude = readCommandLineNumber(words.at(1), separator);
    if (!latitude || !longitude)
        return false;
    if (*latitude < -90 || *latitude > 90 || *longitude < -180 || *longitude > 180)
        return false;
    m_value = Coordinate { *latitude, *longitude };
    return true;
}

} // namespace shellwork
