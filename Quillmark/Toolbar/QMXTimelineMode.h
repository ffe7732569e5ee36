#pragma once
// The four panes the toolbar's switcher offers, and their work-pane tags in
// the list column's host (1 calendar, 2 photos, 3 map, 4 timeline).

#include <QString>

#include <optional>

enum class QMXTimelineMode : qint64 { timeline = 0, media = 1, map = 2, calendar = 3 };

// None outside 0-3.
std::optional<QMXTimelineMode> QMXTimelineModeFromRawValue(qint64 rawValue);
int QMXTimelineModeWorkPaneTag(QMXTimelineMode mode);
std::optional<QMXTimelineMode> QMXTimelineModeForWorkPaneTag(int tag);
// The segment's title (a localisation key) and image name.
QString QMXTimelineModeTitle(QMXTimelineMode mode);
QString QMXTimelineModeImageName(QMXTimelineMode mode);
