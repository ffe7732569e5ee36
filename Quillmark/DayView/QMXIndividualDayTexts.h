#pragma once
// The texts of the individual-day page: the item titles (an icon name and
// the localised title), the permission rows' descriptions and enable
// labels, and the on-this-day line ("You have 4 entries on June 3
// (2019–2023)").

#include "Quillmark/DayView/QMXIndividualDaySections.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The kinds an item title is made for: the permission rows share the
// title of the feed item they ask for (the location row uses "Places").
enum class QMXDayItemKind { media, places, events, onThisDay };

QMXDayItemKind QMXDayItemKindFor(QMXIndividualDaySections::ActivityFeedType type);
QMXDayItemKind QMXDayItemKindFor(QMXIndividualDaySections::PermissionsType type);

struct QMXDayItemTitle {
    // The symbol shown before the title.
    QString symbolName;
    QString title;
    // The symbol's name, two spaces and the title: the text the title
    // field measures.
    QString measuredText() const;
};

QMXDayItemTitle QMXDayItemTitleFor(QMXDayItemKind kind);
// The icon the cell shows beside its header ("today-photo" …).
QString QMXDayItemIconName(QMXDayItemKind kind);

QString QMXDayPermissionDescription(QMXIndividualDaySections::PermissionsType type);
// "Enable", and for location "Enable \"Always\"" when access is granted
// only while the application is in use.
QString QMXDayPermissionEnableText(QMXIndividualDaySections::PermissionsType type, int locationStatus);

// Empty without a day. `firstYearDate` and `lastYearDate` are the sorting
// dates of the first and last on-this-day entries; the year range is added
// only when both are known.
QString QMXOnThisDayDescription(const std::optional<QDateTime>& day, int entryCount,
    const std::optional<QDateTime>& firstYearDate, const std::optional<QDateTime>& lastYearDate,
    const QLocale& locale = QLocale());

// The years of two dates as the locale writes a range ("2019–2023"; one
// year alone when both fall in it).
QString QMXYearRangeText(const QDateTime& from, const QDateTime& to, const QLocale& locale = QLocale());
