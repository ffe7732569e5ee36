#pragma once
// The identifiers under which the four widgets are registered with the widget
// host and by which their timelines are reloaded.

#include "qmcoremodel_export.h"
#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

enum class QMWidgetKind {
    dailyPrompt,
    onThisDay,
    streak,
    today,
};

// Every kind, in declaration order.
inline constexpr std::array<QMWidgetKind, 4> QMWidgetKindAllCases {
    QMWidgetKind::dailyPrompt,
    QMWidgetKind::onThisDay,
    QMWidgetKind::streak,
    QMWidgetKind::today,
};

// The kind identifier, e.g. "com.fernwright.quillmark.widget.today".
QMCOREMODEL_EXPORT QString rawValue(QMWidgetKind kind);

// The kind whose identifier equals `rawValue` exactly (case-sensitive, no
// trimming); nothing otherwise.
QMCOREMODEL_EXPORT std::optional<QMWidgetKind> QMWidgetKindFromRawValue(const QString& rawValue);

inline size_t qHash(QMWidgetKind kind, size_t seed = 0) noexcept
{
    return qHash(rawValue(kind), seed);
}
