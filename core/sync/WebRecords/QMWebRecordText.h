#pragma once
// How the records' optional texts meet the store's: the store keeps an
// absent text as the null QString.

#include <QString>

#include <optional>

// A null text as absent; any other, the empty one included, as present.
inline std::optional<QString> QMWebPresentText(const QString& text)
{
    return text.isNull() ? std::nullopt : std::optional(text);
}
