// The switcher's panes: from raw values, to and from work-pane tags, and their titles.
#include "Quillmark/Toolbar/QMXTimelineMode.h"

#include "core/foundation/Localization/QMLocalizedString.h"

// Converts the switcher's panes between raw value, enum and work-pane tag. The switch in
// QMXTimelineModeWorkPaneTag is the one table of tags, and the reverse lookup searches it, so both
// directions stay in step. A new pane also needs the bounds of 0 to 3 raised here and in that
// search, and a name in the image list.
std::optional<QMXTimelineMode> QMXTimelineModeFromRawValue(qint64 rawValue)
{
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return QMXTimelineMode(rawValue);
}

int QMXTimelineModeWorkPaneTag(QMXTimelineMode mode)
{
    switch (mode) {
    case QMXTimelineMode::timeline:
        return 4;
    case QMXTimelineMode::media:
        return 2;
    case QMXTimelineMode::map:
        return 3;
    case QMXTimelineMode::calendar:
        return 1;
    }
    // Reached only by a value cast from outside the enum, which gets the timeline's tag.
    return 4;
}

std::optional<QMXTimelineMode> QMXTimelineModeForWorkPaneTag(int tag)
{
    // Tag 2 fails for raw 0, whose tag is 4, and matches raw 1, media.
    for (qint64 raw = 0; raw <= 3; ++raw) {
        if (QMXTimelineModeWorkPaneTag(QMXTimelineMode(raw)) == tag)
            return QMXTimelineMode(raw);
    }
    return std::nullopt;
}

QString QMXTimelineModeTitle(QMXTimelineMode mode)
{
    switch (mode) {
    case QMXTimelineMode::timeline:
        return QMMainLocalizedString(
            QStringLiteral("Timeline"), QStringLiteral("Name of view that shows lots of entries in a timeline"));
    case QMXTimelineMode::media:
        return QMMainLocalizedString(
            QStringLiteral("Media Timeline"), QStringLiteral("View all of the media in a journal in a timeline"));
    case QMXTimelineMode::map:
        return QMMainLocalizedString(
            QStringLiteral("Map View"), QStringLiteral("View that shows all entry locations on a map"));
    case QMXTimelineMode::calendar:
        return QMMainLocalizedString(QStringLiteral("Calendar View"),
            QStringLiteral("Name of the view that shows a calendar of your journal entries"));
    }
    return QString();
}

QString QMXTimelineModeImageName(QMXTimelineMode mode)
{
    // Indexed by raw value, so the order must follow the enum's.
    static const char* const names[] = { "tab-timeline", "tab-media", "tab-map", "tab-calendar" };
    return QString::fromLatin1(names[int(mode)]);
}
