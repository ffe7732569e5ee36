#pragma once
// Helpers used by several Appearance tests. Kept here once: the tests of a
// folder are compiled together, where two file-local copies would collide.

#include <QColor>
#include <QString>

namespace appearancetest {

// The colour as "red,green,blue,alpha" in 0-255 components, for readable failures.
inline QString rgba(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return QStringLiteral("%1,%2,%3,%4").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue()).arg(rgb.alpha());
}

} // namespace appearancetest
