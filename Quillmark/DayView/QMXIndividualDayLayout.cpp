// The individual-day page's measures: section insets and headers, the column width and each item's
// height.
#include "Quillmark/DayView/QMXIndividualDayLayout.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Appearance/QMFont.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace QMXIndividualDayLayout {

namespace {

using SectionType = QMXIndividualDaySections::SectionType;

double fittingHeight(const QString& text, const QFont& font, double width, bool wraps)
{
    QLabel label;
    label.setFont(font);
    label.setWordWrap(wraps);
    label.setText(text);
    const int columnWidth = std::max(1, int(std::floor(width)));
    if (wraps)
        return label.heightForWidth(columnWidth);
    return label.sizeHint().height();
}

QFont semiboldFont(double size)
{
    return withWeight(QMXScaledSystemFont(size), 0.3);
}

} // namespace

QMargins sectionInsets(SectionType type, bool isLastSection)
{
    return QMargins(horizontalInset, type == SectionType::permissions ? permissionsTopInset : 0, horizontalInset,
        isLastSection ? horizontalInset : 0);
}

bool sectionHasHeader(SectionType type)
{
    return type == SectionType::entries;
}

double usableWidth(double containerWidth)
{
    return containerWidth - 2 * horizontalInset;
}

double headerHeight(QMXDayItemKind kind, double width)
{
    // The title shares its row with the two 12-point margins and the
    // chevron; the symbol's name stands in for the icon before it.
    return fittingHeight(QMXDayItemTitleFor(kind).measuredText(), semiboldFont(14), width - 2 * 12 - 20, true) + 9 + 7;
}

double rowsHeight(int count, double spacing, double width)
{
    const double row = fittingHeight(QStringLiteral("dummy text"), QMXScaledSystemFont(12), width, false);
    return count * (row + spacing);
}

double textHeight(const QString& text, double width)
{
    return fittingHeight(text, QMXScaledSystemFont(12), width, true);
}

double mediaItemHeight(double width)
{
    return headerHeight(QMXDayItemKind::media, width) + photoAreaHeight + 8;
}

double placesItemHeight(double width, bool hasMappablePlaces, int locatedVisitCount)
{
    const double map = hasMappablePlaces ? headerHeight(QMXDayItemKind::places, width) + mapAreaHeight : 0;
    if (locatedVisitCount > 0)
        return map + rowsHeight(locatedVisitCount, 0, width) + 14 + 12;
    return map + 8;
}

double eventsItemHeight(double width, std::optional<int> eventCount)
{
    if (!eventCount)
        return 0;
    return headerHeight(QMXDayItemKind::events, width) + rowsHeight(*eventCount, 4, width) + 12 + 6;
}

double onThisDayItemHeight(double width, const QString& description)
{
    // The description wraps between the card's 12-point left margin and its
    // 37-point right one (beside the chevron).
    return textHeight(description, width - 12 - 37) + 12 + headerHeight(QMXDayItemKind::onThisDay, width) + 6;
}

double permissionItemHeight(double width, QMXIndividualDaySections::PermissionsType type)
{
    // Every row's header is measured as the photos title: the titles are
    // one line each, and rows of one section line up.
    // The description wraps within the 12- and 16-point margins of a row
    // without its chevron.
    return textHeight(QMXDayPermissionDescription(type), width - 12 - 16) + headerHeight(QMXDayItemKind::media, width)
        + 12 + 6;
}

} // namespace QMXIndividualDayLayout
