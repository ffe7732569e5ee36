/*
 * Looks a name up in the current icon theme and pairs the icon with the caller's description.
 */
#include "QMCore/Appearance/QMSymbolImage.h"

std::optional<QMSymbolImage> qm_systemSymbolImage(const QString& name,
                                                  const std::optional<QString>& accessibilityDescription)
{
    // For a missing name fromTheme would give a null icon, not an absent one.
    if (name.isEmpty() || !QIcon::hasThemeIcon(name))
        return std::nullopt;
    return QMSymbolImage { QIcon::fromTheme(name), accessibilityDescription };
}
