#pragma once
// One section of the day page laid out in flowing columns: the frames of
// its items, each item going to the column that ends highest, at the
// column width the usable width allows, 12 points apart. The frames start
// at (0, 0); the page moves them into its section.

#include <QList>
#include <QRectF>

#include <functional>

namespace QMXIndividualDayColumns {

// `height(item, columnWidth)`. An empty list for no items or no width.
QList<QRectF> frames(int itemCount, double usableWidth, const std::function<double(int item, double width)>& height);

} // namespace QMXIndividualDayColumns
