#pragma once
// The synced content of a named region, record kind "namedRegion": a JSON
// object with "name" (string), "latitude" and "longitude" (numbers), each
// left out when missing.

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class QMNamedRegion;

struct QMWebNamedRegion {
    std::optional<QString> name;
    std::optional<double> latitude;
    std::optional<double> longitude;

    // The region's name and centre.
    static QMWebNamedRegion fromNamedRegion(QMNamedRegion& region);
    // Absent or mistyped members stay unset (a non-object gives an empty
    // record).
    static QMWebNamedRegion fromJSON(const nlohmann::json& json);
    nlohmann::json toJSON() const;

    // With name, latitude and longitude all present: sets the name, and the
    // latitude and longitude where they differ. Otherwise logs "Received
    // named region record without full data; ignoring it." and changes
    // nothing. Call on the region's queue.
    void applyToNamedRegion(QMNamedRegion& region) const;
};
