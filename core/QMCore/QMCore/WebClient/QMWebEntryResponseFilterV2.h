#pragma once
// The filter of entry replies: one line of JSON ("revision", "outcome"), a
// line feed, then the entry blob (the entry's JSON, its encrypted blob, or
// nothing). The result is a QMWebEntryResponseV2.

#include "qmcoresync_export.h"
#include "QMCore/WebClient/QMHTTPResponseFilter.h"
#include "QMCore/WebRecords/Entries/QMWebEntryResponseV2.h"

class QMCORESYNC_EXPORT QMWebEntryResponseFilterV2 : public QMHTTPResponseFilter {
public:
    std::optional<std::any> filterObject(
        const std::any& object, const QMURLResponse& response, QMError* error) const override;
};
