/*
 * Carries a named region's name and coordinates between the stored object, a record of optional
 * values and JSON. Reading is lenient and keeps whatever fits, so a record may be partial;
 * applyToNamedRegion is where completeness is demanded.
 */
#include "QMCore/WebRecords/QMWebNamedRegion.h"

#include "QMCore/Logging/QMLog.h"
#include "QMCore/Places/QMNamedRegion.h"

#include <nlohmann/json.hpp>

QMWebNamedRegion QMWebNamedRegion::fromNamedRegion(QMNamedRegion& region)
{
    QMWebNamedRegion record;
    const QString name = region.name();
    // A null name stays absent, while an empty one is kept and later written as "".
    if (!name.isNull())
        record.name = name;
    record.latitude = region.latitude();
    record.longitude = region.longitude();
    return record;
}

QMWebNamedRegion QMWebNamedRegion::fromJSON(const nlohmann::json& json)
{
    QMWebNamedRegion record;
    // Anything but an object gives a record with no values, and a member of the wrong type is
    // passed over without affecting the others. Whole numbers count as coordinates: 12 is read as
    // 12.0, but the text "12" is not.
    if (!json.is_object())
        return record;
    if (auto it = json.find("name"); it != json.end() && it->is_string())
        record.name = QString::fromStdString(it->get<std::string>());
    if (auto it = json.find("latitude"); it != json.end() && it->is_number())
        record.latitude = it->get<double>();
    if (auto it = json.find("longitude"); it != json.end() && it->is_number())
        record.longitude = it->get<double>();
    return record;
}

nlohmann::json QMWebNamedRegion::toJSON() const
{
    nlohmann::json json = nlohmann::json::object();
    if (name)
        json["name"] = name->toStdString();
    if (latitude)
        json["latitude"] = *latitude;
    if (longitude)
        json["longitude"] = *longitude;
    return json;
}

void QMWebNamedRegion::applyToNamedRegion(QMNamedRegion& region) const
{
    // All or nothing: the check comes before the first setter, so a partial record never leaves
    // the region half changed.
    if (!name || !latitude || !longitude) {
        QMLogInfo("Received named region record without full data; ignoring it.");
        return;
    }
    region.setName(*name);
    // Unchanged coordinates are not written, so they count as no edit.
    if (region.latitude() != latitude)
        region.setLatitude(latitude);
    if (region.longitude() != longitude)
        region.setLongitude(longitude);
}
