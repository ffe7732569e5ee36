#pragma once
// The faces a book's cover asks for by name. "Lato" and "Lato-Bold" are the
// packaged Lato (bookPageFont). The display face "Tungsten-Medium" and the
// label faces "Avenir" and "Avenir-Black" are not free: each is looked up
// under the family a PDF preference names (bookCoverDisplayFontName,
// "Tungsten-Medium" by default; bookCoverLabelFontName, "Avenir" by default;
// "-Black" asks for the family's black weight). When that font is not
// installed, the free face shipped with the application stands in: Roboto
// Condensed Medium for the display face, Lato and Lato Black for the label
// faces. Without any of them, the system font of the size.

#include "qmcoreservices_export.h"
#include <QFont>
#include <QString>

inline const QString QMCoverDisplayFaceName = QStringLiteral("Tungsten-Medium");
inline const QString QMCoverLabelFaceName = QStringLiteral("Avenir");
inline const QString QMCoverLabelBlackFaceName = QStringLiteral("Avenir-Black");

// Where the Roboto package puts the condensed faces.
inline const QString QMPackagedRobotoCondensedFolder = QStringLiteral("/usr/share/fonts/truetype/roboto/unhinted");

QMCORESERVICES_TESTING_EXPORT QFont coverFont(const QString& faceName, double size);
