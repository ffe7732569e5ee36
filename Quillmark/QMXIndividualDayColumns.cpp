/*
 * Places day view items in columns of equal width, each item in the column that is shortest so
 * far, and returns the frames in item order; no items or no width gives an empty list.
 */
#include "Quillmark/QMXIndividualDayColumns.h"

#include "Quillmark/QMXIndividualDayLayout.h"

#include <algorithm>
#include <cmath>

namespace QMXIndividualDayColumns {

QList<QRectF> frames(int itemCount, double usableWidth, const std::function<double(int item, double width)>& height)
{
    QList<QRectF> result;
    if (itemCount <= 0 || usableWidth <= 0)
        return result;
    constexpr double maxColumnWidth = 415;
    const double spacing = QMXIndividualDayLayout::itemSpacing;
    // Rounding up keeps columns within the maximum: 900 / 415 is 2.17, so 3 columns.
    const int columns = std::max(1, int(std::ceil(usableWidth / maxColumnWidth)));
    const double width = std::max(0.0, (usableWidth - (columns - 1) * spacing) / columns);
    QList<double> bottoms(columns, 0);
    for (int item = 0; item < itemCount; ++item) {
        // The first of equal bottoms wins, so ties go to the leftmost column.
        const int column = int(std::min_element(bottoms.begin(), bottoms.end()) - bottoms.begin());
        const double top = bottoms[column];
        const double itemHeight = std::max(0.0, height(item, width));
        result.append(QRectF(column * (width + spacing), top, width, itemHeight));
        bottoms[column] = top + itemHeight + spacing;
    }
    return result;
}

} // namespace QMXIndividualDayColumns
