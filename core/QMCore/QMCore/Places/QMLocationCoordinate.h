#pragma once
// A latitude and longitude in degrees.

struct QMLocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const QMLocationCoordinate2D&) const = default;
};
