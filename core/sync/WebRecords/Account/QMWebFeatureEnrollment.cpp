// Feature enrollment records: reading them from JSON, making them from stored ones, and updating or
// inserting them.
#include "core/sync/WebRecords/Account/QMWebFeatureEnrollment.h"

#include "core/entities/Users/QMFeatureEnrollment.h"

#include <QHashFunctions>

#include <nlohmann/json.hpp>

using platform::Expression;

QMWebFeatureEnrollment QMWebFeatureEnrollment::fromJSON(const nlohmann::json& json)
{
    QMWebFeatureEnrollment record;
    if (!json.is_object())
        return record;
    if (auto it = json.find("id"); it != json.end() && it->is_number_integer())
        record.enrollmentID = it->get<qint64>();
    if (auto it = json.find("feature"); it != json.end() && it->is_string())
        record.feature = QString::fromStdString(it->get<std::string>());
    if (auto it = json.find("isActive"); it != json.end() && it->is_boolean())
        record.isActive = it->get<bool>();
    if (auto it = json.find("statusMessage"); it != json.end() && it->is_string())
        record.statusMessage = QString::fromStdString(it->get<std::string>());
    return record;
}

QMFeatureEnrollment* QMWebFeatureEnrollment::updateOrInsertEnrollmentInContext(
    platform::ManagedObjectContext& context) const
{
    if (!enrollmentID || !feature)
        return nullptr;
    platform::FetchRequest request = QMFeatureEnrollment::fetchRequest();
    request.predicate = Expression::keyPath(QMFeatureEnrollmentAttributes::enrollmentID()).equalTo(*enrollmentID)
        && Expression::keyPath(QMFeatureEnrollmentAttributes::feature()).equalTo(*feature);
    request.fetchLimit = 1;
    QMFeatureEnrollment* enrollment = nullptr;
    if (QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
        found && !found->objects.isEmpty())
        enrollment = dynamic_cast<QMFeatureEnrollment*>(found->objects.first());
    if (!enrollment)
        enrollment = QMFeatureEnrollment::insertInManagedObjectContext(&context);
    if (!enrollment)
        return nullptr;
    enrollment->setEnrollmentIDValue(*enrollmentID);
    enrollment->setFeature(*feature);
    enrollment->setIsActiveValue(isActive);
    enrollment->setStatusMessage(statusMessage.value_or(QString()));
    return enrollment;
}

QMWebFeatureEnrollment QMWebFeatureEnrollment::fromEnrollment(QMFeatureEnrollment& enrollment)
{
    QMWebFeatureEnrollment record;
    record.enrollmentID = enrollment.enrollmentID();
    const QString feature = enrollment.feature();
    if (!feature.isNull())
        record.feature = feature;
    record.isActive = enrollment.isActiveValue();
    const QString message = enrollment.statusMessage();
    if (!message.isNull())
        record.statusMessage = message;
    return record;
}

size_t qHash(const QMWebFeatureEnrollment& enrollment, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, enrollment.enrollmentID.value_or(0));
    seed = combine(seed, enrollment.enrollmentID.has_value());
    seed = combine(seed, enrollment.feature.value_or(QString()));
    seed = combine(seed, enrollment.feature.has_value());
    seed = combine(seed, enrollment.isActive);
    seed = combine(seed, enrollment.statusMessage.value_or(QString()));
    return combine(seed, enrollment.statusMessage.has_value());
}
