// The link preview fetch errors and their log texts, with the service token already redacted.
#include "core/entities/Editor/Embedded/QMEmbeddedURLPreviewFetcherError.h"

namespace {

QString previewURLText(const QUrl& url)
{
    // The fully encoded form percent-encodes spaces and non-ASCII characters, so the address stays
    // one unbroken word in the log line.
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

// Each of these builders fills only the fields its kind uses and leaves the rest at their
// defaults. Equality compares all fields, so two errors built alike from equal arguments are
// equal.
QMEmbeddedURLPreviewFetcherError QMEmbeddedURLPreviewFetcherError::couldntRetrieveComponents(const QUrl& link)
{
    QMEmbeddedURLPreviewFetcherError error;
    error.kind = Kind::couldntRetrieveComponents;
    error.url = link;
    return error;
}

QMEmbeddedURLPreviewFetcherError QMEmbeddedURLPreviewFetcherError::couldntRetrieveURLFromComponents(
    const QString& components, const QUrl& link)
{
    QMEmbeddedURLPreviewFetcherError error;
    error.kind = Kind::couldntRetrieveURLFromComponents;
    // The text is kept as given and goes into the log line unchanged, so the caller must pass it
    // already redacted.
    error.components = components;
    error.url = link;
    return error;
}

QMEmbeddedURLPreviewFetcherError QMEmbeddedURLPreviewFetcherError::invalidURLForFetching(
    const QString& requestComponents)
{
    QMEmbeddedURLPreviewFetcherError error;
    error.kind = Kind::invalidURLForFetching;
    // There is no usable address for this kind, so `url` stays empty; the log line names the
    // components alone.
    error.components = requestComponents;
    return error;
}

QMEmbeddedURLPreviewFetcherError QMEmbeddedURLPreviewFetcherError::unknownResponse(
    const QUrl& target, const std::optional<QString>& responseDescription)
{
    QMEmbeddedURLPreviewFetcherError error;
    error.kind = Kind::unknownResponse;
    error.url = target;
    // No description and an empty one stay distinct: the first is logged as "nil", the second as
    // empty parentheses.
    error.responseDescription = responseDescription;
    return error;
}

QMEmbeddedURLPreviewFetcherError QMEmbeddedURLPreviewFetcherError::urlUnfetchable(int statusCode, const QUrl& target)
{
    QMEmbeddedURLPreviewFetcherError error;
    error.kind = Kind::urlUnfetchable;
    // The status is stored without a range check. The other kinds leave it at 0, so it means
    // something only together with this kind.
    error.statusCode = statusCode;
    error.url = target;
    return error;
}

QMEmbeddedURLPreviewFetcherError QMEmbeddedURLPreviewFetcherError::urlUnfetchableInvalidData(const QUrl& target)
{
    QMEmbeddedURLPreviewFetcherError error;
    error.kind = Kind::urlUnfetchableInvalidData;
    error.url = target;
    return error;
}

QMEmbeddedURLPreviewFetcherError QMEmbeddedURLPreviewFetcherError::urlUnfetchableNilJSONDict(const QUrl& target)
{
    QMEmbeddedURLPreviewFetcherError error;
    error.kind = Kind::urlUnfetchableNilJSONDict;
    error.url = target;
    return error;
}

QMEmbeddedURLPreviewFetcherError QMEmbeddedURLPreviewFetcherError::invalidJSONFromPreviewService(
    const QByteArray& data, const QString& parseError, const QUrl& target)
{
    QMEmbeddedURLPreviewFetcherError error;
    error.kind = Kind::invalidJSONFromPreviewService;
    // The answer is kept whole here; only the log line shortens it.
    error.data = data;
    error.parseError = parseError;
    error.url = target;
    return error;
}

QString QMEmbeddedURLPreviewFetcherError::logMessage() const
{
    const QString link = previewURLText(url);
    // The switch has no default, so a compiler that checks enum switches can point out a kind
    // added without a message.
    switch (kind) {
    case Kind::couldntRetrieveComponents:
        return QStringLiteral("Couldn't retrieve components for URL (") + link + QStringLiteral(").");
    case Kind::couldntRetrieveURLFromComponents:
        return QStringLiteral("Couldn't retrieve URL from components (") + components + QStringLiteral(") of URL (")
            + link + QStringLiteral(").");
    case Kind::invalidURLForFetching:
        return QStringLiteral("Couldn't retrieve a valid URL to fetch a URL Preview with, with components (")
            + components + QStringLiteral(").");
    case Kind::urlUnfetchable:
        return QStringLiteral("URL Preview Unfetchable (") + link + QStringLiteral(") with status code (")
            + QString::number(statusCode) + QStringLiteral(").");
    case Kind::urlUnfetchableInvalidData:
        return QStringLiteral("URL Preview Unfetchable (") + link + QStringLiteral(") with nil or empty data.");
    case Kind::urlUnfetchableNilJSONDict:
        return QStringLiteral("URL Preview Unfetchable (") + link + QStringLiteral(") with nil JSONDict response.");
    case Kind::invalidJSONFromPreviewService:
        // The answer is shown as a length and hexadecimal bytes, not as text, because it failed to
        // parse and may hold line breaks or binary data that would garble the log.
        return QStringLiteral("Got back invalid JSON from URL Preview service (")
            + QMEmbeddedURLPreviewBytesDescription(data) + QStringLiteral("), with error (") + parseError
            + QStringLiteral(") for url (") + link + QStringLiteral(").");
    case Kind::unknownResponse:
        return QStringLiteral("URL Preview Unfetchable (") + link + QStringLiteral(") due to unknown response (")
            + responseDescription.value_or(QStringLiteral("nil")) + QStringLiteral(").");
    }
    // Reached only when `kind` holds a value outside the enumeration.
    return {};
}

QString QMEmbeddedURLPreviewBytesDescription(const QByteArray& data)
{
    // The limit counts bytes, and each byte gives two hexadecimal digits, so at most 48 digits
    // appear however large the answer is.
    constexpr qsizetype shown = 24;
    QString text = QStringLiteral("{length = ") + QString::number(data.size()) + QStringLiteral(", bytes = 0x")
        + QString::fromLatin1(data.left(shown).toHex());
    // The length printed is always the full one. With 24 bytes all are shown and no dots follow;
    // with 25 the text reads length = 25, then the first 24 bytes and "...". Empty data gives
    // "{length = 0, bytes = 0x}".
    if (data.size() > shown)
        text += QStringLiteral("...");
    return text + QLatin1Char('}');
}
