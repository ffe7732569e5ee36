#pragma once
// The filter of entry replies: one line of JSON ("revision", "outcome"), a
// line feed, then the entry blob (the entry's JSON, its encrypted blob, or
// nothing). The result is a QMWebEntryResponseV2.

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMHTTPResponseFilter.h"
#include "core/sync/WebRecords/Entries/QMWebEntryResponseV2.h"

class QMCORESYNC_EXPORT QMWebEntryResponseFilterV2 : public QMHTTPResponseFilter {
public:
    std::optional<std::any> filterObject(
        const std::any& object, const QMURLResponse& response, QMError* error) const override;
};
