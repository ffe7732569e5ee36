#pragma once
// Fonts by name and by weight. Looking fonts up needs the font system of a
// GUI application (a QGuiApplication); without one, font() finds nothing.

#include "qmcorefoundation_export.h"
#include <QFont>
#include <QString>

#include <optional>

// The name that stands for the system font.
inline const QString QMSystemFontName = QStringLiteral(".AppleSystemUIFont");

// A font of `font`'s family and point size with `weight` on the scale from
// -1 (thinnest) through 0 (regular) to 1 (heaviest); italic and stretch are
// kept, the face is chosen by family and traits.
QMCOREFOUNDATION_EXPORT QFont withWeight(const QFont& font, double weight);

// The system font of `size` for QMSystemFontName; otherwise the installed
// family `name` at `size`, or nothing when it is not installed.
QMCOREFOUNDATION_EXPORT std::optional<QFont> font(const QString& name, double size);
QMCOREFOUNDATION_EXPORT std::optional<QFont> fontWithName(const QString& name, double fontSize);

// Whether fonts can be looked up: only a GUI application has a font system.
QMCOREFOUNDATION_EXPORT bool haveFontSystem();

// The system font at `size` points; without a font system, a default font
// of that size.
QMCOREFOUNDATION_EXPORT QFont systemFontOfSize(double size);

// The installed family the font matcher gives for "serif"; none without a
// font system or when that is the family `plain` already has (no serif face
// is installed).
QMCOREFOUNDATION_EXPORT std::optional<QString> serifFontFamily(const QFont& plain);

// The weight on Qt's 1–1000 scale for a weight on the -1…1 scale.
QMCOREFOUNDATION_EXPORT int qtFontWeight(double weight);
