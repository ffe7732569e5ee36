#pragma once
// The filter of entry replies: one line of JSON ("revision", "outcome"), a
// line feed, then the entry blob (the entry's JSON, its encrypted blob, or
// nothing).

#include "QMCore/WebClient/QMHTTPResponseFilter.h"

#include <nlohmann/json.hpp>

// The reply cut into its parts; the header already parsed.
struct QMWebEntryReplyParts {
    nlohmann::json revision; // an object
    QByteArray entryBlob;
    std::optional<QString> outcome;
};

// Splits at the first line feed (without one, the whole body is the header
// and the blob is empty) and reads the header. Fails with the JSON parser's
// error, or -100 when the header is not an object or has no "revision"
// object.
QMResult<QMWebEntryReplyParts> QMSplitEntryReply(const QByteArray& body, const QMURLResponse& response);

class QMWebEntryResponseFilterV2 : public QMHTTPResponseFilter {
public:
    std::optional<std::any> filterObject(
        const std::any& object, const QMURLResponse& response, QMError* error) const override;
};
