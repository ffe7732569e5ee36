#pragma once
// Symbol images by name: the desktop's icon theme stands in for the
// system's symbol images ("document-edit", "view-list-symbolic"). Callers
// give theme icon names.

#include <QIcon>
#include <QString>

#include <optional>

// An icon with the text screen readers say for it (QIcon has no slot of
// its own for that text).
struct QMSymbolImage {
    QIcon icon;
    std::optional<QString> accessibilityDescription;
};

// The theme's icon `name`, or none when the theme (and its fallbacks) has
// no such icon.
std::optional<QMSymbolImage> qm_systemSymbolImage(const QString& name,
                                                  const std::optional<QString>& accessibilityDescription = std::nullopt);
