#pragma once
// Colour constructors from byte components and packed hexadecimal values,
// and the reverse conversions. Every colour made here is in sRGB.

#include "qmcorefoundation_export.h"
#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

// Components 0–255, alpha 1 (RGB) or as given (RGBA).
QMCOREFOUNDATION_EXPORT QColor RGB(int red, int green, int blue);
QMCOREFOUNDATION_EXPORT QColor RGBA(int red, int green, int blue, double alpha);
// 0xRRGGBB, alpha 1; bits above 23 are ignored.
QMCOREFOUNDATION_EXPORT QColor RGBHex(uint32_t value);
// 0xRRGGBBAA; bits above 31 are ignored.
QMCOREFOUNDATION_EXPORT QColor RGBAHex(uint64_t value);
// 0xRRGGBB with the alpha given (note: not RRGGBBAA like the one-argument form).
QMCOREFOUNDATION_EXPORT QColor RGBAHex(uint64_t value, double alpha);

// The colour in RGB, or nothing when it cannot be converted (an invalid colour).
QMCOREFOUNDATION_EXPORT std::optional<QColor> colorInRGBSpace(const QColor& color);
// 0xRRGGBB / 0xRRGGBBAA of colorInRGBSpace, each component times 255
// truncated toward zero; 0 when there is no RGB form.
QMCOREFOUNDATION_EXPORT uint32_t rgbHex(const QColor& color);
QMCOREFOUNDATION_EXPORT uint32_t rgbaHex(const QColor& color);
// Six upper-case hex digits RRGGBB, each component times 255 rounded to the
// nearest integer (halves away from zero). Colours of other models are
// converted to RGB first.
QMCOREFOUNDATION_EXPORT QString hexString(const QColor& color);

// The colour of a hexadecimal text: one leading "#" is dropped, the rest is
// read as an unsigned 64-bit hexadecimal number (digits 0-9, a-f, A-F, an
// optional leading "+") and its low 24 bits give RGBHex. Nothing for a null
// or empty text, a text with any other character, or a value beyond 64 bits.
QMCOREFOUNDATION_EXPORT std::optional<QColor> colorWithHexColor(const QString& hexColor);
