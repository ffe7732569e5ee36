// An entry's metadata line: journal, tags, date and time or relative edit time, place and weather,
// per display kind.
#include "core/services/Import/QMEntryMetadataFormatter.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/QMFormatFilling.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Dates/QMRelativeDateFormatting.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Journals/QMJournalDisplayName.h"

#include "platform/text/TextValues.h"

#include <QLocale>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

namespace entry_metadata_formatting {

// Opacity of the listed tag names; the "N Tags" count is drawn at full strength.
constexpr double tagAlpha = 0.69;
// Apple's semibold on the -1…1 weight scale.
constexpr double semiboldWeight = 0.3;

AttributedString coloured(const QString& text, const QColor& color)
{
    return AttributedString(text, { { platform::AttributeName::foregroundColor, QVariant::fromValue(color) } });
}

// Works on its own copy, so the formatter's colour members keep their opacity.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Accepts a null journal; that and a journal without a valid colour both fall back to the same
// blue, so callers need no check.
QColor journalColor(QMJournal* journal)
{
    if (journal) {
        const QColor color = journal->color();
        if (color.isValid())
            return color;
    }
    return qmi_quillmarkBlueColor();
}

// Turns an invalid zone into nullopt. The date formatters are members reused from entry to entry,
// so formattedFields sets the zone anew before each use.
std::optional<QTimeZone> zoneOf(QMEntry& entry)
{
    const QTimeZone zone = entry.timeZone();
    return zone.isValid() ? std::optional<QTimeZone>(zone) : std::nullopt;
}

// The present pieces with text, in order, joined by the separator.
AttributedString joinPieces(
    std::initializer_list<const std::optional<AttributedString>*> pieces, const AttributedString& separator)
{
    MutableAttributedString line;
    for (const std::optional<AttributedString>* piece : pieces) {
        // A piece can be present yet empty: formattedFields sets the place even when all its parts
        // were blank. Testing the length too keeps such a piece from leaving a stray separator.
        if (!*piece || (*piece)->length() == 0)
            continue;
        if (line.length() > 0)
            line.append(separator);
        line.append(**piece);
    }
    return line;
}

// The pieces already carry their own foreground colours, so callers pass only other attributes,
// such as font and paragraph style, to lie over the whole line. An empty line is left alone.
void addOverAll(MutableAttributedString& line, const platform::TextAttributes& attributes)
{
    if (line.length() > 0)
        line.addAttributes(attributes, TextRange(0, line.length()));
}

} // namespace entry_metadata_formatting

namespace emf = entry_metadata_formatting;

const QString& QMEntryMetadataFormatter::timeTemplate()
{
    static const QString text = QStringLiteral("j:mm a");
    return text;
}

const QString& QMEntryMetadataFormatter::timeWithZoneTemplate()
{
    static const QString text = QStringLiteral("j:mm a z");
    return text;
}

const QString& QMEntryMetadataFormatter::dateTemplate()
{
    static const QString text = QStringLiteral("E, MMM d, y");
    return text;
}

QColor QMEntryMetadataFormatter::emphasizedTextColorMetadataString()
{
    return QColor(0x4A, 0x4A, 0x4A);
}

QMEntryMetadataFormatter::QMEntryMetadataFormatter(QMEntryMetadataComponents components)
    : m_components(components)
    , m_emphasizedColor(emphasizedTextColorMetadataString())
    , m_textColor(qmi_charcoal())
    , m_secondaryTextColor(qmi_charcoal())
{
    m_dateFormatter.setDateStyle(QMLocalizedDateFormatter::Style::fullStyle);
    m_timeFormatter.setTimeStyle(QMLocalizedDateFormatter::Style::shortStyle);
    // Remembers which preference value the combined template was built with, so that
    // metadataString can notice a later change.
    m_shouldUseTimezone = QMPrefs::shared().showTimezone();
    configureDateFormatters();
}

void QMEntryMetadataFormatter::configureDateFormatters()
{
    // Builds the template of the combined formatter from the chosen components, time first. With
    // both components and no zone it is "j:mm aE, MMM d, y"; a date-only formatter gets just the
    // date part.
    QString fieldTemplate;
    if (m_components & QMEntryMetadataComponentTime)
        fieldTemplate += QMPrefs::shared().showTimezone() ? timeWithZoneTemplate() : timeTemplate();
    if (m_components & QMEntryMetadataComponentDate)
        fieldTemplate += dateTemplate();
    m_dateAndTimeFormatter.setLocalizedDateFormatFromTemplate(fieldTemplate);
    m_dateFormatter.setDateStyle(QMLocalizedDateFormatter::Style::fullStyle);
    m_timeFormatter.setTimeStyle(QMLocalizedDateFormatter::Style::shortStyle);
}

std::optional<QString> QMEntryMetadataFormatter::relativeModifiedDateString(QMEntry& entry) const
{
    const QDateTime modified = entry.modifiedDate();
    if (!modified.isValid())
        return std::nullopt;
    // m_now, when set, replaces the clock, which lets the caller fix the current moment.
    const QDateTime now = m_now ? m_now() : QMClock::currentDateUtc();
    // A modified date in the future gives a negative difference and so also reads as "Just Now".
    // At 59 seconds the label is still used; from 60 on the phrase is computed.
    if (modified.secsTo(now) < 60)
        return QMCoreLocalizedString(
            QStringLiteral("Just Now"), QStringLiteral("Label for entry time saying edit happened just now"));
    // The phrase is worked out in the system's time zone, not the entry's, since it is relative to
    // the reader's present.
    const QMCalendar calendar(QCalendar::System::Gregorian, QLocale(), QTimeZone::systemTimeZone());
    return capitalizedWords(relativeDateTimePhrase(calendar, modified, now), QLocale());
}

// Fills only the fields whose component is chosen and whose value exists; the rest stay unset and
// joinPieces skips them. The two styles divide the date differently: the single-entry style puts
// the time inside the date field, while the other fills time and date separately.
QMFormattedEntryFields QMEntryMetadataFormatter::formattedFields(QMEntry& entry, bool singleEntryStyle)
{
    QMFormattedEntryFields fields;
    QMJournal* effective = entry.effectiveJournal();

    if ((m_components & QMEntryMetadataComponentJournal) && effective) {
        const QString name = QMJournalDisplayName(effective);
        if (!name.isNull())
            fields.journal = emf::coloured(name, emf::journalColor(effective));
    }

    if (m_components & QMEntryMetadataComponentTags) {
        const QStringList names = entry.tagNames();
        if (!names.isEmpty()) {
            // With the limit on, three tags show as a count, "3 Tags", while two are still listed
            // by name.
            if (names.size() >= 3 && m_limitTags) {
                fields.tags = emf::coloured(fillingFormat(QMCoreLocalizedString(QStringLiteral("%ld Tags"),
                                                              QStringLiteral("The number of tags")),
                                                { QLocale().toString(names.size()) }),
                    m_textColor);
            } else if (singleEntryStyle) {
                fields.tags = emf::coloured(names.join(QStringLiteral(", ")),
                    emf::withAlpha(emf::journalColor(entry.journal()), emf::tagAlpha));
            } else {
                fields.tags = emf::coloured(
                    names.join(QStringLiteral(" • ")), emf::withAlpha(m_secondaryTextColor, emf::tagAlpha));
            }
        }
    }

    const QDateTime created = entry.creationDate();
    // The creation date gates the relative form as well, although that text comes from the
    // modified date. If the modified date is invalid, the date field stays unset.
    if ((m_components & (QMEntryMetadataComponentTime | QMEntryMetadataComponentDate)) && created.isValid()) {
        if (m_showDateAsRelative) {
            if (const std::optional<QString> relative = relativeModifiedDateString(entry))
                fields.date = emf::coloured(*relative, m_textColor);
        } else if (!singleEntryStyle) {
            m_timeFormatter.setTimeZone(emf::zoneOf(entry));
            m_dateFormatter.setTimeZone(emf::zoneOf(entry));
            if (!entry.isAllDayValue())
                fields.time = emf::coloured(m_timeFormatter.stringFromDate(created), m_textColor);
            fields.date = emf::coloured(m_dateFormatter.stringFromDate(created), m_secondaryTextColor);
        } else {
            // An all-day entry must not show a time, so it never uses the combined formatter. It
            // gets the date-only one if the date component is chosen, and otherwise no date: an
            // all-day entry with just the time component shows nothing here.
            QMLocalizedDateFormatter* chosen = nullptr;
            if (!entry.isAllDayValue())
                chosen = &m_dateAndTimeFormatter;
            else if (m_components & QMEntryMetadataComponentDate)
                chosen = &m_dateFormatter;
            if (chosen) {
                chosen->setTimeZone(emf::zoneOf(entry));
                fields.date = emf::coloured(chosen->stringFromDate(created), m_textColor);
            }
        }
    }

    QMLocation* location = entry.location();
    const bool placeWanted = m_components & (QMEntryMetadataComponentPlaceName | QMEntryMetadataComponentLocality);
    if (location && placeWanted) {
        QStringList parts;
        QColor partColor = m_textColor;
        if (!singleEntryStyle) {
            partColor = m_secondaryTextColor;
            const QString region = QMNamedRegion::nameForLocation(location);
            // A named region stands in for both the locality and the administrative area, so an
            // entry in one shows only the region's name.
            if (!region.isEmpty()) {
                parts.append(region);
            } else {
                if (m_components & QMEntryMetadataComponentLocality)
                    parts.append(location->localityName());
                parts.append(location->administrativeArea());
            }
        } else {
            if (m_components & QMEntryMetadataComponentPlaceName)
                parts.append(location->displayName());
            if (m_components & QMEntryMetadataComponentLocality)
                parts.append(location->localityName());
        }
        MutableAttributedString place;
        for (const QString& part : parts) {
            // Blank parts are dropped before the comma is added, so a location with no locality
            // but an area of "Ohio" gives "Ohio" and not ", Ohio".
            if (part.isEmpty())
                continue;
            if (place.length() > 0)
                place.append(emf::coloured(QStringLiteral(", "), m_textColor));
            place.append(emf::coloured(part, partColor));
        }
        fields.place = place;
    }

    if ((m_components & QMEntryMetadataComponentWeather) && entry.weather())
        fields.weather = emf::coloured(m_weatherFormatter.stringFromWeather(entry.weather()), m_textColor);
    return fields;
}

AttributedString QMEntryMetadataFormatter::metadataString(QMEntry& entry)
{
    return metadataString(entry, withWeight(systemFontOfSize(11), emf::semiboldWeight));
}
namespace {

// One line, cut at its end when too long for the cell.
platform::ParagraphStyle metadataLineParagraphStyle()
{
    platform::ParagraphStyle style;
    style.lineBreakMode = platform::LineBreakMode::ByTruncatingTail;
    // Keeps the letter spacing as it is; a line that is too long goes straight to the ellipsis
    // instead of being squeezed first.
    style.allowsDefaultTighteningForTruncation = false;
    return style;
}

} // namespace

AttributedString QMEntryMetadataFormatter::metadataString(QMEntry& entry, const QFont& font)
{
    // The preference may have changed since the template was built. The template must be rebuilt
    // before formattedFields uses it, and as the two flags differ, flipping the stored one makes
    // them equal again. multiEntryMetadataString does without this step because its time and date
    // formatters use fixed styles that don't depend on the preference.
    if (m_shouldUseTimezone != QMPrefs::shared().showTimezone()) {
        configureDateFormatters();
        m_shouldUseTimezone = !m_shouldUseTimezone;
    }
    const QMFormattedEntryFields fields = formattedFields(entry, true);
    // The time field is not listed because the single-entry style never fills it; the time is
    // already part of the date text.
    MutableAttributedString line(
        emf::joinPieces({ &fields.journal, &fields.tags, &fields.date, &fields.place, &fields.weather },
            emf::coloured(QStringLiteral(",  "), m_textColor)));
    emf::addOverAll(line,
        { { platform::AttributeName::paragraphStyle, QVariant::fromValue(metadataLineParagraphStyle()) },
            { platform::AttributeName::font, QVariant::fromValue(font) } });
    return line;
}

AttributedString QMEntryMetadataFormatter::multiEntryMetadataString(QMEntry& entry, const QFont& /*font*/)
{
    QMFormattedEntryFields fields = formattedFields(entry, false);
    // formattedFields colours the commas between place parts with the main text colour. Rebuilding
    // the place from its plain string gives the whole of it the secondary colour.
    if (fields.place)
        fields.place = emf::coloured(fields.place->string(), m_secondaryTextColor);
    MutableAttributedString line(
        emf::joinPieces({ &fields.time, &fields.date, &fields.journal, &fields.tags, &fields.weather, &fields.place },
            emf::coloured(QStringLiteral(" • "), m_secondaryTextColor)));
    // Only the paragraph style is laid over this line; no font attribute is set, unlike in
    // metadataString.
    emf::addOverAll(
        line, { { platform::AttributeName::paragraphStyle, QVariant::fromValue(metadataLineParagraphStyle()) } });
    return line;
}
