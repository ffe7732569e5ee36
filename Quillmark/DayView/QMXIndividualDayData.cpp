// The individual-day page's data of one day, and its count of located visits.
#include "Quillmark/DayView/QMXIndividualDayData.h"

#include <algorithm>

int QMXIndividualDayData::locatedVisitCount() const
{
    return int(std::count_if(
        visits.begin(), visits.end(), [](const QMXDayPagePlace& visit) { return visit.coordinate.has_value(); }));
}
