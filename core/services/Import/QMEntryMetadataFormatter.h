#pragma once
// An entry's metadata as one line of attributed text: journal, tags, date
// and time (or how long ago it was edited), place and weather. Lists use the
// multi-entry line ("9:41 AM • Tuesday, March 2, 2021 • Travel • …"),
// headers and toolbars the single-entry line, and metadata panels the
// separate pieces (metadataAttributes()).
//
// A formatter is made once per view with a fixed set of components and then
// called for each entry shown; its date, relative and weather formatters
// are reused, and only the date template is rebuilt when the showTimezone
// preference changed. Pieces are joined in a fixed order; empty pieces are
// left out, so a line never ends in a separator.
//
// Thread: the queue of the entries' context (the main queue for lists). The
// place of the multi-entry line blocks on the shared region-lookup context.

#include "qmcoreservices_export.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/services/Import/QMWeatherFormatter.h"

#include "platform/text/AttributedString.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QMEntry;

// The pieces a formatter shows.
enum QMEntryMetadataComponent : std::uint64_t {
    QMEntryMetadataComponentJournal = 1,
    QMEntryMetadataComponentTags = 2,
    QMEntryMetadataComponentTime = 4,
    QMEntryMetadataComponentDate = 8,
    QMEntryMetadataComponentPlaceName = 16, // the location's display name (single-entry style); enables the place
    QMEntryMetadataComponentLocality = 32, // enables the place
    QMEntryMetadataComponentWeather = 64,
};
using QMEntryMetadataComponents = std::uint64_t;

// The pieces of one entry, each absent when it has nothing to show. The
// formatter never fills `share`.
struct QMFormattedEntryFields {
    std::optional<platform::AttributedString> journal;
    std::optional<platform::AttributedString> tags;
    std::optional<platform::AttributedString> date;
    std::optional<platform::AttributedString> time;
    std::optional<platform::AttributedString> place;
    std::optional<platform::AttributedString> weather;
    std::optional<platform::AttributedString> share;
};

class QMCORESERVICES_EXPORT QMEntryMetadataFormatter {
public:
    // The template fields of the single-entry line.
    static const QString& timeTemplate(); // "j:mm a"
    static const QString& timeWithZoneTemplate(); // "j:mm a z"
    static const QString& dateTemplate(); // "E, MMM d, y"
    // The colour callers use for emphasised metadata
    // ("EmphasizedTextColorMetadataString").
    static QColor emphasizedTextColorMetadataString();

    explicit QMEntryMetadataFormatter(QMEntryMetadataComponents components);
    QMEntryMetadataFormatter(const QMEntryMetadataFormatter&) = delete;
    QMEntryMetadataFormatter& operator=(const QMEntryMetadataFormatter&) = delete;

    QMEntryMetadataComponents components() const { return m_components; }

    // The date shows how long ago the entry was last modified (default off).
    bool showDateAsRelative() const { return m_showDateAsRelative; }
    void setShowDateAsRelative(bool relative) { m_showDateAsRelative = relative; }
    // Kept for callers; the formatter never reads it.
    QHash<QString, platform::AttributedString>& attributedStringComponentsDict()
    {
        return m_attributedStringComponentsDict;
    }
    // Kept for callers, not used in the formatter's own output.
    const QColor& emphasizedColor() const { return m_emphasizedColor; }
    void setEmphasizedColor(const QColor& color) { m_emphasizedColor = color; }
    const QColor& textColor() const { return m_textColor; }
    void setTextColor(const QColor& color) { m_textColor = color; }
    const QColor& secondaryTextColor() const { return m_secondaryTextColor; }
    void setSecondaryTextColor(const QColor& color) { m_secondaryTextColor = color; }
    // Three or more tags are shown as a count (default on).
    bool limitTags() const { return m_limitTags; }
    void setLimitTags(bool limit) { m_limitTags = limit; }

    // The clock of the relative date; the system clock unless set (tests).
    void setNowProvider(std::function<QDateTime()> now) { m_now = std::move(now); }

    // The single-entry line in the system font of 11 points, semibold.
    platform::AttributedString metadataString(QMEntry& entry);
    // The single-entry line: journal, tags, date, place, weather joined by
    // ",  " in textColor(), the font and a paragraph style over all. Rebuilds
    // the date template first when the showTimezone preference changed.
    platform::AttributedString metadataString(QMEntry& entry, const QFont& font);
    // The multi-entry line: time, date, journal, tags, weather, place joined
    // by " • " in secondaryTextColor(); a paragraph style over all and no
    // font (the text takes the font of the control that shows it).
    platform::AttributedString multiEntryMetadataString(QMEntry& entry, const QFont& font = {});
    // The single-entry pieces, not joined.
    QMFormattedEntryFields metadataAttributes(QMEntry& entry) { return formattedFields(entry, true); }

    // ---- Steps ----

    QMFormattedEntryFields formattedFields(QMEntry& entry, bool singleEntryStyle);
    // The template from the components and the showTimezone preference.
    void configureDateFormatters();
    // Nothing without a modification date; "Just Now" under a minute (a
    // date in the future included); else the relative phrase, capitalised.
    std::optional<QString> relativeModifiedDateString(QMEntry& entry) const;

    // The pattern of the single-entry date (tests).
    QString dateAndTimeFormat() const { return m_dateAndTimeFormatter.dateFormat(); }

private:
    QMEntryMetadataComponents m_components;
    QMWeatherFormatter m_weatherFormatter;
    QMLocalizedDateFormatter m_dateAndTimeFormatter;
    QMLocalizedDateFormatter m_dateFormatter;
    QMLocalizedDateFormatter m_timeFormatter;
    bool m_shouldUseTimezone = false;
    bool m_showDateAsRelative = false;
    QHash<QString, platform::AttributedString> m_attributedStringComponentsDict;
    QColor m_emphasizedColor;
    QColor m_textColor;
    QColor m_secondaryTextColor;
    bool m_limitTags = true;
    std::function<QDateTime()> m_now;
};
