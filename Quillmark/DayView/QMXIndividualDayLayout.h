#pragma once
// The measures of the individual-day page: each section's insets and
// header, the column width the flowing columns are laid out in, and the
// height of every item kind at a column width. Heights of text are
// measured on throw-away labels in the fonts the cells use, so a wrapped
// description or a long title grows its item; the fixed parts (photo area,
// map area, margins) are those of the cells in QMXDayViewViews.

#include "Quillmark/DayView/QMXIndividualDaySections.h"
#include "Quillmark/DayView/QMXIndividualDayTexts.h"

#include <QMargins>
#include <QString>

#include <optional>

namespace QMXIndividualDayLayout {

inline constexpr int horizontalInset = 12;
inline constexpr int itemSpacing = 12;
inline constexpr int entriesHeaderHeight = 46;
inline constexpr int permissionsTopInset = 60;
inline constexpr int photoAreaHeight = 177;
inline constexpr int mapAreaHeight = 147;
inline constexpr int estimatedGroupHeight = 200;

// Only the permissions section is set off from the feed above it, and only
// the last section keeps a margin below.
QMargins sectionInsets(QMXIndividualDaySections::SectionType type, bool isLastSection);
// Only the entries section has a header (46 points, full width).
bool sectionHasHeader(QMXIndividualDaySections::SectionType type);
// The width the columns share: the container less both insets.
double usableWidth(double containerWidth);

// The item title in a card `width` wide (semibold 14, beside the margins
// and the chevron) plus its margins above and below.
double headerHeight(QMXDayItemKind kind, double width);
// `count` rows of one 12-point line each, each followed by `spacing`.
double rowsHeight(int count, double spacing, double width);
// `text` wrapped at `width` in the 12-point font.
double textHeight(const QString& text, double width);

double mediaItemHeight(double width);
// `locatedVisitCount`: visits whose place has a usable coordinate.
double placesItemHeight(double width, bool hasMappablePlaces, int locatedVisitCount);
// No count: no summary yet.
double eventsItemHeight(double width, std::optional<int> eventCount);
double onThisDayItemHeight(double width, const QString& description);
double permissionItemHeight(double width, QMXIndividualDaySections::PermissionsType type);

} // namespace QMXIndividualDayLayout
