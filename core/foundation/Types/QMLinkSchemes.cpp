// Which link schemes from entry text may become clickable.
#include "core/foundation/Types/QMLinkSchemes.h"

// Decides whether a link value may be clickable: the value is turned into a URL, which must then
// pass the scheme list and a check for that scheme.
const QStringList& allowedLinkSchemes()
{
    static const QStringList schemes { QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
        QStringLiteral("quillmark"), QStringLiteral("quillmark2") };
    return schemes;
}

bool isAllowedLinkURL(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (!allowedLinkSchemes().contains(scheme))
        return false;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // QUrl keeps a mail address in the path, as a mailto link has no host.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return true;
}

QUrl allowedLinkURLFromValue(const QVariant& value)
{
    // A value of any other type leaves this empty, and the check below refuses an empty URL.
    QUrl url;
    if (value.metaType() == QMetaType::fromType<QUrl>())
        url = value.toUrl();
    else if (value.metaType() == QMetaType::fromType<QString>())
        url = QUrl(value.toString(), QUrl::StrictMode);
    return isAllowedLinkURL(url) ? url : QUrl();
}
