#pragma once
// The three layers of a map pin, drawn in code at twice the point size:
// "map-pin-shadow" (the soft shadow under the pin), "map-pin-color" (the
// pin's shape in white, to be tinted with a journal's colour) and
// "map-pin-entry" (the white disc the entry count is written on). Each is
// kQMXMapPinSize points; the pin's tip is the middle of its bottom edge.

#include <QImage>
#include <QSize>
#include <QString>

inline constexpr QSize kQMXMapPinSize { 24, 32 };

// A null image for any other name.
QImage QMXMapPinImage(const QString& name);
