/*
 * Looks for the exact face first, then for the family named before the first "-" with the weight
 * set on it, and last takes the system font.
 */
#include "QMCore/Books/QMBookPageFont.h"

#include "QMCore/Appearance/QMFont.h"

QFont bookPageFont(const QString& faceName, double size)
{
    if (std::optional<QFont> exact = font(faceName, size))
        return *exact;
    // Installed families are named without the face: "Lato" with its Bold.
    const qsizetype dash = faceName.indexOf(QLatin1Char('-'));
    // A name that starts with "-" has no family part to ask for.
    if (dash > 0) {
        if (std::optional<QFont> family = font(faceName.left(dash), size)) {
            const QString face = faceName.mid(dash + 1);
            if (face == QLatin1String("Bold"))
                family->setWeight(QFont::Bold);
            else if (face == QLatin1String("Medium"))
                family->setWeight(QFont::Medium);
            return *family;
        }
    }
    return systemFontOfSize(size);
}
