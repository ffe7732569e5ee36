// The toolbar's one-line text: the entry's metadata, "On This Day" counts, the day view date, or a
// range with count.
#include "core/services/Import/QMToolbarMetadataFormatter.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/foundation/Dates/QMRelativeDateFormatting.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Days/QMTodayEntriesManager.h"
#include "core/services/Import/QMEntryMetadataFormatter.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Places/QMWallClockDate.h"

#include "platform/text/TextValues.h"

#include <unicode/dtitvfmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <memory>
#include <vector>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

namespace {

QMEntryMetadataFormatter& toolbarEntryMetadataFormatter()
{
    // One instance serves the whole process, so whatever a caller sets on it is still there for
    // the next caller.
    static QMEntryMetadataFormatter formatter(QMEntryMetadataComponentTime | QMEntryMetadataComponentDate);
    return formatter;
}

QMLocalizedDateFormatter& toolbarOnThisDayFormatter()
{
    // The template is applied once, inside the initialiser, so callers get a formatter that is
    // ready to use. The day view's formatter below is made bare and gets its template on each
    // call.
    static QMLocalizedDateFormatter formatter = [] {
        QMLocalizedDateFormatter made;
        made.setLocalizedDateFormatFromTemplate(QStringLiteral("MMMM d"));
        return made;
    }();
    return formatter;
}

QMLocalizedDateFormatter& toolbarDayViewFormatter()
{
    static QMLocalizedDateFormatter formatter;
    return formatter;
}

QFont toolbarFont()
{
    return systemFontOfSize(12);
}

AttributedString toolbarAttributed(const QString& text)
{
    platform::ParagraphStyle style;
    style.lineBreakMode = platform::LineBreakMode::ByTruncatingTail;
    style.allowsDefaultTighteningForTruncation = false;
    MutableAttributedString line(text);
    line.addAttributes({ { platform::AttributeName::font, QVariant::fromValue(toolbarFont()) },
                           { platform::AttributeName::paragraphStyle, QVariant::fromValue(style) } },
        TextRange(0, line.length()));
    return line;
}

} // namespace

// Moves the instant by the difference between two zone offsets, so code that reads the result in
// the current zone sees the original clock time and day. The result is a different moment from the
// one stored, fit for display and day lookups rather than for saving.
QDateTime QMToolbarMetadataFormatter::localDate(const QMWallClockDate& date)
{
    const QDateTime instant = date.date();
    if (!instant.isValid())
        return instant;
    // Without a valid zone of its own the date counts as one of the current zone: both offsets are
    // then equal and the shift is zero.
    const QTimeZone own = date.timeZone().isValid() ? date.timeZone() : QTimeZone::systemTimeZone();
    const int ownOffset = own.offsetFromUtc(instant);
    const int currentOffset = QTimeZone::systemTimeZone().offsetFromUtc(instant);
    // For 09:00 at UTC+9 the instant is 00:00 UTC. With the current zone at UTC+1 the shift is
    // 32400 - 3600 = 28800 seconds, giving 08:00 UTC, which reads as 09:00 there.
    return instant.addSecs(ownOffset - currentOffset);
}

QString QMToolbarMetadataFormatter::entryCountText(qint64 count)
{
    const QString key = QStringLiteral("%d entries");
    QString format = QMMainLocalizedString(key, QStringLiteral("# of entries"));
    // Without a translation the English forms apply: one entry, else entries.
    if (format == key && count == 1)
        format = QStringLiteral("%d entry");
    return format.replace(QStringLiteral("%d"), QLocale().toString(count));
}

QString QMToolbarMetadataFormatter::dateIntervalText(const QDateTime& from, const QDateTime& to)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(icuLocaleIdentifier(QLocale()).constData());
    // The skeleton names the fields only; ICU chooses their order for the locale and writes fields
    // common to both ends once.
    std::unique_ptr<icu::DateIntervalFormat> formatter(
        icu::DateIntervalFormat::createInstance(icu::UnicodeString(u"yMMMMd"), icuLocale, status));
    // When ICU fails, here or while formatting, the text falls back to the start date alone.
    if (U_FAILURE(status) || !formatter)
        return QLocale().toString(from.toLocalTime().date(), QLocale::LongFormat);
    const QByteArray zoneID = QTimeZone::systemTimeZoneId();
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.constData())));
    // Set explicitly so that the days are cut in the system zone that Qt reports. The formatter
    // takes a copy, so `zone` keeps its ownership.
    formatter->setTimeZone(*zone);
    const icu::DateInterval interval(UDate(from.toMSecsSinceEpoch()), UDate(to.toMSecsSinceEpoch()));
    icu::UnicodeString text;
    icu::FieldPosition position;
    formatter->format(&interval, text, position, status);
    if (U_FAILURE(status))
        return QLocale().toString(from.toLocalTime().date(), QLocale::LongFormat);
    // The ICU buffer need not end in a null, so the length goes along; QString copies the text
    // before the local buffer goes away.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

AttributedString QMToolbarMetadataFormatter::singleEntryString(QMEntry& entry, const QColor& baseColor) const
{
    QMEntryMetadataFormatter& formatter = toolbarEntryMetadataFormatter();
    // Set before every use, since the shared formatter still has the colour of the previous call.
    formatter.setTextColor(baseColor);
    return formatter.metadataString(entry, toolbarFont());
}

AttributedString QMToolbarMetadataFormatter::onThisDayString(
    const QMWallClockDate& date, QMTodayEntriesManager& manager) const
{
    // The same shifted date gives both the text and the day that is counted, so the two agree even
    // when the entry was written in another zone.
    const QDateTime local = localDate(date);
    const QString dateText = toolbarOnThisDayFormatter().stringFromDate(local);
    const qint64 count = manager.allEntriesFromAllYearsOnDay(local).size();
    QString text = QMMainLocalizedString(QStringLiteral("On This Day: %@ (%@)"),
        QStringLiteral("The date and number of entries on this day, including previous years. In English it would "
                       "look like 'On This Day: June 24 (5 entries)' or 'On This Day: January 3 (1 entry)'"));
    // Filled in one pass, so a "%@" inside the date text stays as it is.
    const qsizetype first = text.indexOf(QStringLiteral("%@"));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QStringLiteral("%@"), first + 2);
    // A translation with fewer than two placeholders is shown unfilled.
    if (second >= 0) {
        // The later placeholder is filled first because its index would otherwise go stale. In the
        // English text they sit at 13 and 17; putting "June 24" in at 13 would push the second one
        // to 22.
        text.replace(second, 2, entryCountText(count));
        text.replace(first, 2, dateText);
    }
    return toolbarAttributed(text);
}

AttributedString QMToolbarMetadataFormatter::dayViewString(const QMWallClockDate& date) const
{
    QMLocalizedDateFormatter& formatter = toolbarDayViewFormatter();
    formatter.setLocalizedDateFormatFromTemplate(QStringLiteral("E, MMM d, yyyy"));
    return toolbarAttributed(formatter.stringFromDate(localDate(date)));
}

QString QMToolbarMetadataFormatter::multipleEntriesString(const QSet<QMEntry*>& entries) const
{
    // Each sorting date is read once and kept beside its entry, so the comparisons don't ask the
    // entries again. A null entry gets an invalid date.
    std::vector<std::pair<QMEntry*, QDateTime>> sorted;
    sorted.reserve(size_t(entries.size()));
    for (QMEntry* entry : entries)
        sorted.emplace_back(entry, entry ? entry->sortingDate() : QDateTime());
    // An entry without a sorting date is in order with any other.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        if (!a.second.isValid() || !b.second.isValid())
            return false;
        return a.second < b.second;
    });
    QString rangeText;
    if (!sorted.empty() && sorted.front().second.isValid() && sorted.back().second.isValid())
        rangeText = dateIntervalText(sorted.front().second, sorted.back().second);
    // Counts the whole set, including entries without a date. An empty set has no range and gives
    // just the count text for zero.
    const QString countText = entryCountText(qint64(entries.size()));
    if (rangeText.isEmpty())
        return countText;
    return rangeText + QStringLiteral(" (") + countText + QLatin1Char(')');
}
