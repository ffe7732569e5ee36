#pragma once
// One element of the account record's list of server-side features the
// user is enrolled in.

#include "QMCore/SyncRecords/QMJSONCoding.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class QMFeatureEnrollment;

struct QMWebFeatureEnrollment {
    static constexpr const char* jsonTypeName = "QMWebFeatureEnrollment";

    std::optional<qint64> enrollmentID;
    std::optional<QString> feature;
    bool isActive = false;
    std::optional<QString> statusMessage;

    bool operator==(const QMWebFeatureEnrollment&) const = default;

    // The strict form the account record is read and written in: optional
    // members left out when absent, "isActive" required.
    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "id", &QMWebFeatureEnrollment::enrollmentID },
            QMJSONField { "feature", &QMWebFeatureEnrollment::feature },
            QMJSONField { "isActive", &QMWebFeatureEnrollment::isActive },
            QMJSONField { "statusMessage", &QMWebFeatureEnrollment::statusMessage });
    }

    // The record's JSON object: "id" (integer), "feature", "isActive",
    // "statusMessage"; absent or mistyped members stay unset (a non-object
    // gives an empty record).
    static QMWebFeatureEnrollment fromJSON(const nlohmann::json& json);

    // The local enrollment of this record: none when the record has no
    // enrollment identifier or no feature name; otherwise the first one
    // with the same enrollmentID and feature, or a new one inserted when
    // none is found (or the fetch fails), with the four values copied from
    // the record. Not saved. Call on the context's queue.
    QMFeatureEnrollment* updateOrInsertEnrollmentInContext(platform::ManagedObjectContext& context) const;
};
