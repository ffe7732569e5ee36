#pragma once
// One element of an entry's moment list. Reading picks the kind from the
// element's "type"; an unknown or missing type, or a moment of a known kind
// that fails to read, gives an empty wrapper and a sync-log warning instead
// of failing the list. Only an element that is no object, or whose "type"
// is no string, fails.

#include "qmcoresync_export.h"
#include "core/sync/WebRecords/Moments/QMWebMoment.h"

#include <memory>

class QMJSONValueDecoder;
class QMJSONValueEncoder;

class QMCORESYNC_EXPORT QMWebMomentDecodingWrapper {
public:
    static constexpr const char* jsonTypeName = "QMWebMomentDecodingWrapper";

    QMWebMomentDecodingWrapper() = default;
    explicit QMWebMomentDecodingWrapper(std::shared_ptr<QMWebMoment> moment)
        : moment(std::move(moment))
    {
    }

    // Shared between copies of the wrapper (and of the entry holding it).
    std::shared_ptr<QMWebMoment> moment;

    void decodeJSON(QMJSONValueDecoder& decoder);
    // The moment's object, or null for an empty wrapper.
    void encodeJSON(QMJSONValueEncoder& encoder) const;

    bool operator==(const QMWebMomentDecodingWrapper& other) const { return QMWebMomentsEqual(moment, other.moment); }
    size_t hash() const;
};
