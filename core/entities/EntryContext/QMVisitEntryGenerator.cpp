// The markdown body of a day's visits entry: the date title, each visit's clipped time and its
// place line.
#include "core/entities/EntryContext/QMVisitEntryGenerator.h"

#include "core/entities/EntryContext/QMActivityFeedDurationFormatter.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Places/Records/QMLocation.h"

#include <QLocale>

// Builds the text in one pass over the visits, in the order given, with dates and places going
// through four replaceable formatters whose defaults are made first. Each visit is clipped to the
// local day of the requested date, then adds its time and, if there is one, a place line. Visits
// are not checked against that day, so the caller must pass only those that touch it.
QMVisitEntryGenerator::DateFormatter QMVisitEntryGenerator::defaultTitleDateFormatter()
{
    return [](const QDateTime& date) { return QLocale().toString(date.toLocalTime().date(), QLocale::LongFormat); };
}

QMVisitEntryGenerator::DateFormatter QMVisitEntryGenerator::defaultSingleDateFormatter()
{
    return [](const QDateTime& date) { return QLocale().toString(date.toLocalTime().time(), QLocale::ShortFormat); };
}

QMVisitEntryGenerator::IntervalFormatter QMVisitEntryGenerator::defaultDateIntervalFormatter()
{
    return [](const QDateTime& start, const QDateTime& end) {
        return QMActivityFeedDurationFormatter::durationString(start, end, QTimeZone::systemTimeZone());
    };
}

QMVisitEntryGenerator::LocationFormatter QMVisitEntryGenerator::defaultLocationFormatter()
{
    return [](QMLocation* location) { return location->displayNameOrGPSCoordinates(); };
}

namespace {

// A stored location takes precedence even when its formatter gives empty text; the visit's own
// coordinate is used only without one. An unset location formatter yields no place line, whereas
// the title and time formatters are called unchecked and must be set.
QString visitPlaceText(QMVisit* visit, const QMVisitEntryGenerator::LocationFormatter& formatter)
{
    if (QMLocation* location = visit->storedLocation())
        return formatter ? formatter(location) : QString();
    const double latitude = visit->latitude().value_or(0);
    const double longitude = visit->longitude().value_or(0);
    // A missing coordinate counts as 0, and the line needs both values to differ from 0. For
    // example 48.85837 and 2.29448 give "48.858, 2.294".
    if (latitude != 0 && longitude != 0)
        return QString::asprintf("%0.3f, %0.3f", latitude, longitude);
    return {};
}

} // namespace

QString QMVisitEntryGenerator::createMarkdownEntryText(const QList<QMVisit*>& visits, const QDateTime& date) const
{
    const QDate day = date.toLocalTime().date();
    const QDateTime dayStart = day.startOfDay();
    // The last whole second of the day is taken from the start of the next one, so days of 23 or
    // 25 hours also end correctly.
    const QDateTime dayEnd = day.addDays(1).startOfDay().addSecs(-1);
    QString text = titleDateFormatter(date);
    for (QMVisit* visit : visits) {
        const QDateTime arrival = visit->arrivalDate();
        if (!arrival.isValid())
            continue;
        // A stay from yesterday 22:00 to today 09:30 is shown from the start of today until 09:30.
        const QDateTime start = arrival.toLocalTime().date() == day ? arrival : dayStart;
        const QDateTime departure = visit->departureDate();
        QString timeText;
        if (!departure.isValid()) {
            timeText = singleDateFormatter(start);
        } else {
            // A departure on another day is cut to the end of this one, or to the requested date
            // itself if the day's end is not a valid time.
            const QDateTime end
                = departure.toLocalTime().date() == day ? departure : (dayEnd.isValid() ? dayEnd : date);
            timeText = dateIntervalFormatter(start, end);
        }
        text += QStringLiteral("\n\n") + timeText;
        const QString place = visitPlaceText(visit, locationFormatter);
        if (!place.isEmpty())
            text += QLatin1Char('\n') + place;
    }
    // Some locales put a narrow no-break space (U+202F) into time text, for instance before AM or
    // PM; the entry keeps plain spaces instead.
    return text.replace(QChar(0x202F), QLatin1Char(' '));
}
