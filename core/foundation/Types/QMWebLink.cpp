// Recognising text that is exactly one web link.
#include "core/foundation/Types/QMWebLink.h"

#include <QRegularExpression>

namespace {

// Host: dotted labels ending in a letter-only top-level label, an IPv4
// address, or localhost. A path, query or fragment may follow; it may not end
// in punctuation that usually closes the surrounding sentence.
const QString kHost = QStringLiteral("(?:(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+[A-Za-z]{2,63}"
                                     "|(?:\\d{1,3}\\.){3}\\d{1,3}|localhost)");
const QString kRest = QStringLiteral("(?::\\d{1,5})?(?:[/?#][^\\s]*[^\\s.,;:!?'\")\\]}>])?[/?#]?");

} // namespace

std::optional<QUrl> webLinkSpanning(const QString& text)
{
    static const QRegularExpression withScheme(
        QStringLiteral("^(?i:https?|ftp)://(?:[^\\s@/]+@)?") + kHost + kRest + QStringLiteral("$"));
    static const QRegularExpression withoutScheme(QStringLiteral("^(?i:www)\\.") + kHost + kRest + QStringLiteral("$"));

    if (text.isEmpty())
        return std::nullopt;
    QString candidate;
    if (withScheme.match(text).hasMatch())
        candidate = text;
    else if (withoutScheme.match(text).hasMatch())
        candidate = QStringLiteral("http://") + text;
    else
        return std::nullopt;

    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid() || url.isLocalFile() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isWebURL(const QString& text)
{
    return webLinkSpanning(text).has_value();
}
