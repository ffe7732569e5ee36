#pragma once
// One element of the account record's list of server-side features the
// user is enrolled in.
//
// The wire record: {"id"?: integer, "feature"?: text, "isActive": Boolean,
// "statusMessage"?: text}, read strictly (a missing "isActive" or a
// mistyped member fails it); absent members are left out when written.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class QMFeatureEnrollment;

struct QMCORESYNC_EXPORT QMWebFeatureEnrollment {
    static constexpr const char* jsonTypeName = "QMWebFeatureEnrollment";

    std::optional<qint64> enrollmentID;
    std::optional<QString> feature;
    bool isActive = false;
    std::optional<QString> statusMessage;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "id", &QMWebFeatureEnrollment::enrollmentID },
            QMJSONField { "feature", &QMWebFeatureEnrollment::feature },
            QMJSONField { "isActive", &QMWebFeatureEnrollment::isActive },
            QMJSONField { "statusMessage", &QMWebFeatureEnrollment::statusMessage });
    }

    // The account record's lenient reading of one element: absent or
    // mistyped members stay unset (a non-object gives an empty record).
    static QMWebFeatureEnrollment fromJSON(const nlohmann::json& json);
    // The wire form of a local enrollment (no number: no identifier). Call
    // on the enrollment's queue.
    static QMWebFeatureEnrollment fromEnrollment(QMFeatureEnrollment& enrollment);

    // The local enrollment of this record: none when the record has no
    // enrollment identifier or no feature name; otherwise the first one
    // with the same enrollmentID and feature, or a new one inserted when
    // none is found (or the fetch fails), with the four values copied from
    // the record (an absent message clears the stored one). Not saved.
    // Call on the context's queue.
    QMFeatureEnrollment* updateOrInsertEnrollmentInContext(platform::ManagedObjectContext& context) const;

    bool operator==(const QMWebFeatureEnrollment&) const = default;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebFeatureEnrollment& enrollment, size_t seed = 0);
