// The session log header line: the User-Agent, then local and Denver time of one instant in the
// fixed en_US pattern.
#include "core/foundation/BuildAndDevice/QMLogHeader.h"

#include "core/foundation/BuildAndDevice/QMRequestHeaders.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <string>

namespace {

// Builds the session header line by formatting one instant twice, once in a local zone and once in
// this fixed one. One entry point takes agent, instant and zone from its caller, the other gathers
// them from the running system; both end in the same formatter.
const char* const kSecondZone = "America/Denver";

QString formatInZone(const QDateTime& instant, const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale("en_US");
    icu::SimpleDateFormat formatter(icu::UnicodeString(u"MM/dd/yyyy HH:mm:ss z(Z)"), locale, status);
    if (U_FAILURE(status))
        return {};
    // The formatter takes ownership of the calendar, so it is not deleted here.
    formatter.adoptCalendar(new icu::GregorianCalendar(zone, locale, status));
    if (U_FAILURE(status))
        return {};
    // Setting the zone acts on the formatter's current calendar, so it follows the adoption.
    formatter.setTimeZone(zone);
    icu::UnicodeString text;
    formatter.format(static_cast<UDate>(instant.toMSecsSinceEpoch()), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return QString::fromStdString(utf8);
}

QString formatInZone(const QDateTime& instant, const QByteArray& zoneID)
{
    // ICU hands the caller a new zone to own, and for an unknown identifier it returns a GMT-like
    // zone instead of null.
    const std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.toStdString())));
    return formatInZone(instant, *zone);
}

} // namespace

QString QMLogHeaderMessageForInstant(const QString& userAgent, const QDateTime& instant, const QByteArray& localZoneID)
{
    // Passing all three texts in one call keeps a "%2" inside the user agent from being taken for
    // a placeholder.
    return QStringLiteral("%1 <%2> <%3>")
        .arg(userAgent, formatInZone(instant, localZoneID), formatInZone(instant, QByteArray(kSecondZone)));
}

QString QMLogHeaderMessage()
{
    // The clock is read once, so both times show the same second.
    const QDateTime now = QMClock::currentDateUtc();
    const std::unique_ptr<icu::TimeZone> local(icu::TimeZone::detectHostTimeZone());
    const std::unique_ptr<icu::TimeZone> denver(icu::TimeZone::createTimeZone(kSecondZone));
    return QStringLiteral("%1 <%2> <%3>").arg(QMUserAgent(), formatInZone(now, *local), formatInZone(now, *denver));
}
