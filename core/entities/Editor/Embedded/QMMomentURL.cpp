// Moment URLs of attachments in entry text: reading identifier and kind from every "quillmark-
// moment:" form and building them.
#include "core/entities/Editor/Embedded/QMMomentURL.h"

#include "core/foundation/Logging/QMLog.h"

namespace {

void logUnreadable(const QUrl& url)
{
    QMLogError("When decoding momentType from URL (%@), no moment type could be decoded, there was not at least "
               "three path components (ie: remember starting '/').",
        url.toString(QUrl::FullyEncoded));
}

// An identifier is looked up in the store and may name a file, so it is
// refused when it could act as a path: empty, "." or "..", or holding a
// separator or NUL once decoded.
bool isSingleName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace

QStringList urlPathComponents(const QUrl& url)
{
    // Split the encoded path, so an encoded "/" stays inside its component.
    const QString path = url.path(QUrl::FullyEncoded);
    QStringList components;
    if (path.startsWith(QLatin1Char('/')))
        components.append(QStringLiteral("/"));
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.append(QUrl::fromPercentEncoding(part.toUtf8()));
    return components;
}

QString momentID(const QUrl& url)
{
    const QString host = url.host(QUrl::FullyDecoded);
    if (!host.isEmpty()) {
        if (url.scheme().compare(QMMomentURLScheme, Qt::CaseInsensitive) == 0)
            return host.toUpper();
        return host;
    }
    const QStringList components = urlPathComponents(url);
    if (components.size() > 2 && isSingleName(components.at(2)))
        return components.at(2);
    logUnreadable(url);
    return QStringLiteral("");
}

QString momentType(const QUrl& url)
{
    if (!url.host(QUrl::FullyDecoded).isEmpty())
        return QStringLiteral("image");
    const QStringList components = urlPathComponents(url);
    if (components.size() > 2)
        return components.at(1);
    logUnreadable(url);
    return QStringLiteral("");
}

QUrl urlWithMomentType(const QString& momentType, const QString& momentID)
{
    // Only URL-safe names make a moment URL: anything else could change the
    // URL's shape (another host, more path components, a query).
    const auto isURLSafe
        = [](const QString& name) { return !name.isEmpty() && QUrl::toPercentEncoding(name) == name.toLatin1(); };
    if (!isURLSafe(momentType) || !isURLSafe(momentID))
        return QUrl();
    if (momentType == QLatin1String("image"))
        return QUrl(QMMomentURLScheme + QStringLiteral("://") + momentID);
    return QUrl(QMMomentURLScheme + QStringLiteral(":///") + momentType + QLatin1Char('/') + momentID);
}

QString momentURLString(const QUrl& url)
{
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty() || url.scheme().compare(QMMomentURLScheme, Qt::CaseInsensitive) != 0)
        return url.toString(QUrl::FullyEncoded);
    const QString rest = url.toString(QUrl::FullyEncoded | QUrl::RemoveScheme | QUrl::RemoveAuthority);
    return url.scheme() + QStringLiteral("://") + host.toUpper() + rest;
}

QString embeddableEntryString(const QUrl& url)
{
    return QStringLiteral("![](") + momentURLString(url) + QLatin1Char(')');
}
