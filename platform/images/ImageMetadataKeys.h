#pragma once
// Keys of an image's property dictionary (QVariantMap): the top level holds
// the pixel size, the orientation and one sub-dictionary per metadata
// group; the groups hold the camera values under their tag names.

#include <QString>

namespace platform::imagekeys {

inline const QString PixelWidth = QStringLiteral("PixelWidth");
inline const QString PixelHeight = QStringLiteral("PixelHeight");
// 1..8 as the orientation tag defines it; absent when the image has none.
inline const QString Orientation = QStringLiteral("Orientation");
// Serialised adjustment data (XMP) of an edited picture, as text.
inline const QString AdjustmentXMP = QStringLiteral("AdjustmentXMP");

// Sub-dictionaries.
inline const QString Exif = QStringLiteral("Exif");
inline const QString TIFF = QStringLiteral("TIFF");
inline const QString GPS = QStringLiteral("GPS");

// Exif group: dates are text "yyyy:MM:dd HH:mm:ss"; ISOSpeedRatings is a
// list of integers; the others are numbers or text.
inline const QString DateTimeOriginal = QStringLiteral("DateTimeOriginal");
inline const QString DateTimeDigitized = QStringLiteral("DateTimeDigitized");
// The fraction of the second of DateTimeOriginal, as decimal digits ("7"
// and "700" both mean 0.7 s).
inline const QString SubsecTimeOriginal = QStringLiteral("SubsecTimeOriginal");
inline const QString ExposureProgram = QStringLiteral("ExposureProgram");
inline const QString ExposureTime = QStringLiteral("ExposureTime");
inline const QString FNumber = QStringLiteral("FNumber");
inline const QString FocalLength = QStringLiteral("FocalLength");
inline const QString LensMake = QStringLiteral("LensMake");
inline const QString LensModel = QStringLiteral("LensModel");
inline const QString ISOSpeedRatings = QStringLiteral("ISOSpeedRatings");
inline const QString ExposureBiasValue = QStringLiteral("ExposureBiasValue");

// TIFF group.
inline const QString DateTime = QStringLiteral("DateTime");
inline const QString Make = QStringLiteral("Make");
inline const QString Model = QStringLiteral("Model");

// GPS group: Latitude and Longitude in unsigned decimal degrees with their
// "N"/"S" and "E"/"W" references; Altitude in metres, AltitudeRef 0 above
// and 1 below sea level.
inline const QString Latitude = QStringLiteral("Latitude");
inline const QString LatitudeRef = QStringLiteral("LatitudeRef");
inline const QString Longitude = QStringLiteral("Longitude");
inline const QString LongitudeRef = QStringLiteral("LongitudeRef");
inline const QString Altitude = QStringLiteral("Altitude");
inline const QString AltitudeRef = QStringLiteral("AltitudeRef");
inline const QString DateStamp = QStringLiteral("DateStamp");
inline const QString ImgDirection = QStringLiteral("ImgDirection");
inline const QString ImgDirectionRef = QStringLiteral("ImgDirectionRef");
inline const QString Speed = QStringLiteral("Speed");
inline const QString SpeedRef = QStringLiteral("SpeedRef");
inline const QString HPositioningError = QStringLiteral("HPositioningError");

} // namespace platform::imagekeys
