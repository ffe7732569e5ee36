#pragma once
// Why a link preview fetch failed, with what its log line names. Every text
// that could carry the service token (the request's components, the
// service's own words) holds it redacted already, so an error can be shown
// or logged as it stands.

#include "qmcoreentities_export.h"
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

struct QMCOREENTITIES_TESTING_EXPORT QMEmbeddedURLPreviewFetcherError {
    // In this order; the raw values are the positions.
    enum class Kind {
        couldntRetrieveComponents,
        couldntRetrieveURLFromComponents,
        invalidURLForFetching,
        unknownResponse,
        urlUnfetchable,
        urlUnfetchableInvalidData,
        urlUnfetchableNilJSONDict,
        invalidJSONFromPreviewService,
    };

    Kind kind = Kind::unknownResponse;
    // The link as stored for the two repair failures; otherwise the URL that
    // was sent to the service.
    QUrl url;
    // The repaired components (couldntRetrieveURLFromComponents) or the
    // request's components (invalidURLForFetching), as text.
    QString components;
    // unknownResponse: the response's description; none without a response.
    std::optional<QString> responseDescription;
    // urlUnfetchable: the HTTP status.
    int statusCode = 0;
    // invalidJSONFromPreviewService: the answer and what the parser said.
    QByteArray data;
    QString parseError;

    static QMEmbeddedURLPreviewFetcherError couldntRetrieveComponents(const QUrl& link);
    static QMEmbeddedURLPreviewFetcherError couldntRetrieveURLFromComponents(
        const QString& components, const QUrl& link);
    static QMEmbeddedURLPreviewFetcherError invalidURLForFetching(const QString& requestComponents);
    static QMEmbeddedURLPreviewFetcherError unknownResponse(
        const QUrl& target, const std::optional<QString>& responseDescription);
    static QMEmbeddedURLPreviewFetcherError urlUnfetchable(int statusCode, const QUrl& target);
    static QMEmbeddedURLPreviewFetcherError urlUnfetchableInvalidData(const QUrl& target);
    static QMEmbeddedURLPreviewFetcherError urlUnfetchableNilJSONDict(const QUrl& target);
    static QMEmbeddedURLPreviewFetcherError invalidJSONFromPreviewService(
        const QByteArray& data, const QString& parseError, const QUrl& target);

    // The line the fetcher logs at error level for this failure.
    QString logMessage() const;

    bool operator==(const QMEmbeddedURLPreviewFetcherError&) const = default;
};

// The short description of bytes that log lines use:
// "{length = 3, bytes = 0x616263}", the bytes cut after 24 with "...".
QMCOREENTITIES_TESTING_EXPORT QString QMEmbeddedURLPreviewBytesDescription(const QByteArray& data);
