/*
 * Converts between attachment URLs and their kind and identifier, with one test choosing the form:
 * whether the URL has a host. With a host, the kind is fixed and the host is the identifier;
 * without one, both come from the split path. Text output uses the same identifier lookup, so both
 * agree on its case.
 */
#include "QMCore/Body/QMMomentURL.h"

#include <QStringList>

namespace {

// The path components the platform way: "/" first, then the names.
QStringList pathComponents(const QUrl& url)
{
    const QString path = url.path();
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    QStringList components{ QStringLiteral("/") };
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.append(part);
    return components;
}

} // namespace

QString momentType(const QUrl& url)
{
    if (!url.host().isEmpty())
        return QStringLiteral("image");
    const QStringList components = pathComponents(url);
    // Both names must be present: "/audio/AB12" splits into "/", "audio" and "AB12", while
    // "/audio" gives two pieces and so no kind.
    return components.size() > 2 ? components.at(1) : QString(QLatin1String(""));
}

QString momentID(const QUrl& url)
{
    // Hosts lose their case in a URL; identifiers are upper-case hexadecimal.
    if (!url.host().isEmpty())
        return url.host(QUrl::FullyDecoded).toUpper();
    const QStringList components = pathComponents(url);
    return components.size() > 2 ? components.at(2) : QString(QLatin1String(""));
}

QString embeddableEntryString(const QUrl& url)
{
    return QStringLiteral("![](") + momentURLString(url) + QLatin1Char(')');
}

QString momentURLString(const QUrl& url)
{
    if (url.host().isEmpty())
        return url.toString(QUrl::FullyEncoded);
    // Assembled by hand because QUrl::toString would give the host in lower case.
    return url.scheme() + QStringLiteral("://") + momentID(url) + url.path(QUrl::FullyEncoded);
}

QUrl momentURLWithType(const QString& momentType, const QString& identifier)
{
    if (momentType == QLatin1String("image"))
        return QUrl(QMMomentURLScheme + QStringLiteral("://") + identifier);
    return QUrl(QMMomentURLScheme + QStringLiteral(":///") + momentType + QLatin1Char('/') + identifier);
}
