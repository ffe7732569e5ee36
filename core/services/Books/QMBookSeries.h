#pragma once
// A stored "BookSeries" record: the volumes made from one long date
// selection, in order (a volume's number is its position from 1).

#include "qmcoreservices_export.h"
#include "_QMBookSeries.h"

#include <optional>

class QMCORESERVICES_EXPORT QMBookSeries : public _QMBookSeries {
public:
    // The series' whole range, none when unset; a null selection given to
    // the setter unsets the attribute.
    std::optional<QMBookDateSelection> seriesDateSelection();
    void setOriginalDateSelection(const QMBookDateSelection& value) override;

    // Appends a copy of the last volume that covers the part of the series'
    // range after the last volume's latest date, with its statistics,
    // subtitle, print files, digests and price cleared. Null, changing
    // nothing, for a series without volumes, without a range, or whose last
    // volume has no latest date. Not saved.
    QMBook* createNextBookInSeries();
};
