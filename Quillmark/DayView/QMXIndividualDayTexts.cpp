// The individual-day page's texts: item titles, permission rows and the on-this-day line.
#include "Quillmark/DayView/QMXIndividualDayTexts.h"

#include "core/foundation/Dates/QMRelativeDateFormatting.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Text/QMICUString.h"

#include <unicode/dtitvfmt.h>
#include <unicode/locid.h>

#include <memory>

using Feed = QMXIndividualDaySections::ActivityFeedType;
using Permission = QMXIndividualDaySections::PermissionsType;

// Supplies the wording of the day page's items, for showing them and for measuring their height.
// Feed items and permission rows are first mapped to a shared QMXDayItemKind, so a photo prompt
// and a photo item get the same title and icon. The layout and the page call the same functions,
// which keeps a measured height in step with the text shown. The on-this-day line is built from a
// formatted day, a year range from ICU and a localised sentence with two placeholders. The
// functions keep no state, so they can be called in any order.
QMXDayItemKind QMXDayItemKindFor(Feed type)
{
    switch (type) {
    case Feed::media:
        return QMXDayItemKind::media;
    case Feed::places:
        return QMXDayItemKind::places;
    case Feed::events:
        return QMXDayItemKind::events;
    case Feed::onThisDay:
        break;
    }
    return QMXDayItemKind::onThisDay;
}

// Permission rows name the data they ask for, so visits maps to the places kind. The last
// enumerator leaves the switch for the final return, and with no default a compiler can warn when
// a new enumerator is not handled.
QMXDayItemKind QMXDayItemKindFor(Permission type)
{
    switch (type) {
    case Permission::media:
        return QMXDayItemKind::media;
    case Permission::visits:
        return QMXDayItemKind::places;
    case Permission::events:
        break;
    }
    return QMXDayItemKind::events;
}

QString QMXDayItemTitle::measuredText() const
{
    // The symbol's name takes the room of the icon when the header is measured:
    // "mappin.and.ellipse" and two spaces put 20 characters before "Places". In a narrow column
    // that can wrap and make the header taller, so changing a symbol name can change item heights.
    // This text is for measuring, while rows show the plain title.
    return symbolName.isEmpty() ? title : symbolName + QStringLiteral("  ") + title;
}

QMXDayItemTitle QMXDayItemTitleFor(QMXDayItemKind kind)
{
    switch (kind) {
    case QMXDayItemKind::media:
        // The photo library here is the pictures folder of platform/photos.
        return { QStringLiteral("photo"),
            QMMainLocalizedString(QStringLiteral("Photo Library"),
                QStringLiteral("Section header for section displaying media from the user's "
                               "photo library")) };
    case QMXDayItemKind::places:
        return { QStringLiteral("mappin.and.ellipse"),
            QMMainLocalizedString(QStringLiteral("Places"),
                QStringLiteral("Section header for section displaying places in user's location history")) };
    case QMXDayItemKind::events:
        return { QStringLiteral("calendar"),
            QMMainLocalizedString(
                QStringLiteral("Events"), QStringLiteral("Section header for section displaying calendar events")) };
    case QMXDayItemKind::onThisDay:
        break;
    }
    return { QStringLiteral("calendar.circle"),
        QMMainLocalizedString(QStringLiteral("On This Day"),
            QStringLiteral("Section header for section displaying entries created on this day")) };
}

// These names go to setHeaderIconNamed; they are separate from symbolName in QMXDayItemTitle,
// which only takes part in measuring. A new kind needs both.
QString QMXDayItemIconName(QMXDayItemKind kind)
{
    switch (kind) {
    case QMXDayItemKind::media:
        return QStringLiteral("today-photo");
    case QMXDayItemKind::places:
        return QStringLiteral("today-places");
    case QMXDayItemKind::events:
        return QStringLiteral("today-events");
    case QMXDayItemKind::onThisDay:
        break;
    }
    return QStringLiteral("today-onthisday");
}

// permissionItemHeight measures this same text wrapped, so a longer translation makes its row
// taller without further changes.
QString QMXDayPermissionDescription(Permission type)
{
    switch (type) {
    case Permission::media:
        return QMMainLocalizedString(QStringLiteral("See your photo highlights from the day."),
            QStringLiteral("String describing why we need access to the user's photo library"));
    case Permission::visits:
        return QMMainLocalizedString(QStringLiteral("See a list of the places you've been for the day."),
            QStringLiteral("String describing why we need access to the user's calendar"));
    case Permission::events:
        break;
    }
    return QMMainLocalizedString(QStringLiteral("Pull in a summary of your calendar events for the day."),
        QStringLiteral("String describing why we need access to the user's calendar"));
}

QString QMXDayPermissionEnableText(Permission type, int locationStatus)
{
    // The status matters only for visits: 4, when-in-use, asks for the step up to "Always", while
    // 0 or 2 gives plain "Enable", as do photos and events at any status.
    if (type == Permission::visits && locationStatus == QMXIndividualDaySections::locationWhenInUse)
        return QMMainLocalizedString(QStringLiteral("Enable \"Always\""),
            QStringLiteral("Text for a button to enable the \"Always\" location permission"));
    return QMMainLocalizedString(QStringLiteral("Enable"), QStringLiteral("Text for a button to enable permission"));
}

QString QMXYearRangeText(const QDateTime& from, const QDateTime& to, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(icuLocaleIdentifier(locale).constData());
    std::unique_ptr<icu::DateIntervalFormat> formatter(
        icu::DateIntervalFormat::createInstance(icu::UnicodeString(u"y"), icuLocale, status));
    // Creation can fail by status or by a null result; either way the two years are joined with an
    // en dash, as in 2015–2023, without the locale's own pattern.
    if (U_FAILURE(status) || !formatter)
        return QString::number(from.date().year()) + QChar(0x2013) + QString::number(to.date().year());
    // The years as the entries' own zone read them are what the list shows;
    // UTC keeps the formatter from moving a date across a year boundary.
    formatter->setTimeZone(*icu::TimeZone::getGMT());
    const auto utcMillis = [](const QDateTime& date) {
        // Keeps the wall-clock date and time and relabels them as UTC. For example, 1 January 2020
        // 00:30 at UTC+2 is really 22:30 UTC on 31 December 2019; converted directly it would read
        // as 2019, but rebuilt this way it stays 2020.
        const QDateTime wall(date.date(), date.time(), QTimeZone::utc());
        return UDate(wall.toMSecsSinceEpoch());
    };
    const icu::DateInterval interval(utcMillis(from), utcMillis(to));
    icu::UnicodeString text;
    icu::FieldPosition position;
    formatter->format(&interval, text, position, status);
    // The same status variable serves again, since it was still a success after the check above; a
    // failure here can only come from formatting.
    if (U_FAILURE(status))
        return QString::number(from.date().year()) + QChar(0x2013) + QString::number(to.date().year());
    // The length is passed because ICU's buffer need not end in a null; QString copies the UTF-16
    // units, so the result outlives the local text.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString QMXOnThisDayDescription(const std::optional<QDateTime>& day, int entryCount,
    const std::optional<QDateTime>& firstYearDate, const std::optional<QDateTime>& lastYearDate, const QLocale& locale)
{
    // No day gives an empty string rather than a sentence with a gap in it.
    if (!day)
        return {};
    QMLocalizedDateFormatter formatter;
    formatter.setLocale(locale);
    formatter.setLocalizedDateFormatFromTemplate(QStringLiteral("MMMM d"));
    QString dayText = formatter.stringFromDate(*day);
    // The range needs both ends; with either one missing the sentence names only the day.
    if (firstYearDate && lastYearDate)
        dayText += QStringLiteral(" (") + QMXYearRangeText(*firstYearDate, *lastYearDate, locale) + QLatin1Char(')');
    // The placeholders are found by pattern, not position, so a translation may put the day before
    // the count. The count goes in first, so text inserted for the day is never searched for %d.
    // With 3 entries, March 5 and the years 2015 to 2023, the English line reads much like: You
    // have 3 entries on March 5 (2015–2023).
    return QMMainLocalizedString(QStringLiteral("You have %d entries on %@"),
        QStringLiteral("The number of entries a user has on a given date."))
        .replace(QStringLiteral("%d"), locale.toString(entryCount))
        .replace(QStringLiteral("%@"), dayText);
}
