#pragma once
// The address of map tiles: an http or https URL with the placeholders
// {z}, {x} and {y}, such as "https://tiles.example.org/{z}/{x}/{y}.png".
// Only tile numbers are put in, as decimal digits within their level, and
// only into the path and query: the server a template names is the server
// every tile comes from. A template with any other placeholder, a
// placeholder in the host part, a missing placeholder or another scheme is
// refused.

#include "qmxkit_export.h"
#include <QString>
#include <QUrl>

#include <optional>

class QMXKIT_EXPORT QMMTileURLTemplate {
public:
    // None for a refused or empty template.
    static std::optional<QMMTileURLTemplate> parse(const QString& text);

    const QString& text() const { return m_text; }
    // The tile's address; none for a level outside [0, 30] or a tile
    // number outside the level.
    std::optional<QUrl> urlForTile(int z, int x, int y) const;

private:
    explicit QMMTileURLTemplate(const QString& text)
        : m_text(text)
    {
    }
    QString m_text;
};
