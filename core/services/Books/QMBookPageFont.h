#pragma once
// The fonts of the book pages, asked for by their face names
// ("Tungsten-Medium", "Lato-Bold", "Lato"). Lato is free and comes from the
// system's font packages; when the font database does not list it, its
// files are added from the package's folder once. A face that still cannot
// be had (Tungsten is not free and is not shipped) gives the system font of
// the same size, so a page always has a font.

#include "qmcoreservices_export.h"
#include <QFont>
#include <QString>

#include <optional>

QMCORESERVICES_TESTING_EXPORT QFont bookPageFont(const QString& faceName, double size);
// The same face when it is installed ("Family-Face" also as the family with
// the face's weight: Medium, Bold, Black), else none.
QMCORESERVICES_TESTING_EXPORT std::optional<QFont> installedBookPageFont(const QString& faceName, double size);

// Where the Lato package puts its files.
inline const QString QMPackagedLatoFolder = QStringLiteral("/usr/share/fonts/truetype/lato");
