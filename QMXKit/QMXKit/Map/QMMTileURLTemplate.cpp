// Parsing a tile URL template with {z}, {x} and {y}, and filling in a tile's address.
#include "QMXKit/Map/QMMTileURLTemplate.h"

#include <QRegularExpression>

namespace {

// Accepts a template by checks on its raw text and one trial URL, then builds each tile's address
// by plain text replacement. The constructor is private, so urlForTile can rely on parse having
// found all three placeholders and no host part that varies with the tile.
const QString kTilePlaceholderZ = QStringLiteral("{z}");
const QString kTilePlaceholderX = QStringLiteral("{x}");
const QString kTilePlaceholderY = QStringLiteral("{y}");

// Replaces every occurrence of each placeholder. The digits put in hold no braces, so one
// replacement cannot form a placeholder for the next.
QString substitutedTileURL(const QString& text, int z, int x, int y)
{
    QString result = text;
    result.replace(kTilePlaceholderZ, QString::number(z));
    result.replace(kTilePlaceholderX, QString::number(x));
    result.replace(kTilePlaceholderY, QString::number(y));
    return result;
}

} // namespace

std::optional<QMMTileURLTemplate> QMMTileURLTemplate::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const qsizetype schemeEnd = trimmed.indexOf(QStringLiteral("://"));
    if (schemeEnd < 0)
        return std::nullopt;
    const QString scheme = trimmed.left(schemeEnd).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    // The authority ends at the first "/", "?" or "#" after the scheme.
    static const QRegularExpression authorityEnd(QStringLiteral("[/?#]"));
    // With "http" and a four-letter host, schemeEnd is 4, the search starts at 7, the slash is at
    // 11 and the length is 11 - 4 - 3 = 4. Without a path, -1 takes the rest.
    const qsizetype pathStart = trimmed.indexOf(authorityEnd, schemeEnd + 3);
    const QString authority = trimmed.mid(schemeEnd + 3, pathStart < 0 ? -1 : pathStart - schemeEnd - 3);
    if (authority.isEmpty() || authority.contains(QLatin1Char('{')) || authority.contains(QLatin1Char('}')))
        return std::nullopt;
    if (!trimmed.contains(kTilePlaceholderZ) || !trimmed.contains(kTilePlaceholderX)
        || !trimmed.contains(kTilePlaceholderY))
        return std::nullopt;
    // A placeholder such as {s} keeps its braces here and is refused.
    QString rest = trimmed;
    rest.remove(kTilePlaceholderZ).remove(kTilePlaceholderX).remove(kTilePlaceholderY);
    if (rest.contains(QLatin1Char('{')) || rest.contains(QLatin1Char('}')))
        return std::nullopt;
    // Tile 0/0/0 exists at level 0, so it serves as the trial. The host test also refuses an
    // authority that holds only a port.
    const QUrl sample(substitutedTileURL(trimmed, 0, 0, 0), QUrl::StrictMode);
    if (!sample.isValid() || sample.host().isEmpty())
        return std::nullopt;
    return QMMTileURLTemplate(trimmed);
}

std::optional<QUrl> QMMTileURLTemplate::urlForTile(int z, int x, int y) const
{
    if (z < 0 || z > 30)
        return std::nullopt;
    // The level is checked first because shifting by a negative count is undefined. Level 3 gives
    // 8, so x and y run from 0 to 7.
    const long long count = 1LL << z;
    if (x < 0 || y < 0 || x >= count || y >= count)
        return std::nullopt;
    QUrl url(substitutedTileURL(m_text, z, x, y), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
