#pragma once
// The values the local media matchmaker works with: the request to repair
// one photo or video missing its data, the pending list of requests, the
// outcome of one attempt with the summary line of a run, and the
// matchmaker's own errors. They live only while a matchmaker lives.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

enum class QMRepairRequestType { photo, video };

// "photo", "video".
QMCORESERVICES_EXPORT QString QMRepairRequestTypeRawValue(QMRepairRequestType type);
// Exactly "photo" or "video"; none for any other text ("Photo" included).
QMCORESERVICES_EXPORT std::optional<QMRepairRequestType> QMRepairRequestTypeFromRawValue(const QString& raw);
// The photo library's media type searched: image (1) or video (2).
QMCORESERVICES_EXPORT int QMRepairRequestTypeMediaType(QMRepairRequestType type);

struct QMCORESERVICES_EXPORT QMRepairRequest {
    QString mediaIdentifier; // the attachment's identifier
    QString entryIdentifier; // its entry's uuid
    QDateTime dateToMatch; // the attachment's capture date
    QMRepairRequestType type = QMRepairRequestType::photo;

    // All four fields; dates as exact instants.
    bool operator==(const QMRepairRequest& other) const;
    // The four fields, as the skip line shows them.
    QString description() const;
};

QMCORESERVICES_EXPORT size_t qHash(const QMRepairRequest& request, size_t seed = 0);

// The pending list of one matchmaker. Every read and change is serialised
// by its own lock; it only ever shrinks.
class QMCORESERVICES_EXPORT QMRepairRequests {
public:
    explicit QMRepairRequests(QList<QMRepairRequest> requests)
        : m_requests(std::move(requests))
    {
    }
    QList<QMRepairRequest> requests() const;
    qsizetype count() const;
    // Takes out the first request equal to `request`; none there: no change.
    void remove(const QMRepairRequest& request);

private:
    mutable std::mutex m_mutex;
    QList<QMRepairRequest> m_requests;
};

struct QMCORESERVICES_EXPORT QMMediaRepairModification {
    enum class Result { error, noMatchFound, resolved };
    Result result = Result::noMatchFound;
    // For `error`.
    std::optional<QMError> error;
    QString mediaIdentifier; // of the attachment that was missing
    QString entryIdentifier;

    static QMMediaRepairModification resolved(const QMRepairRequest& request);
    static QMMediaRepairModification noMatchFound(const QMRepairRequest& request);
    static QMMediaRepairModification failed(const QMRepairRequest& request, const QMError& error);

    // Results compare by kind; two errors by domain and code, not message.
    static bool sameResult(const QMMediaRepairModification& a, const QMMediaRepairModification& b);

    // The line a run logs for its modifications.
    static QString resultString(
        const QList<QMMediaRepairModification>& modifications, bool hasCompletedAllRepairRequests);
};

// The matchmaker's own errors: the code is the case's position, the domain
// the type's name.
enum class QMMatchmakerError : int;
inline const QMErrorDomainOf<QMMatchmakerError> QMMatchmakerErrorDomain
    = QStringLiteral("QMLocalMediaMatchmaker.MatchmakerError");
enum class QMMatchmakerError : int {
    assetDownloadOperationErrorUnknown = 0,
    mediaNotFound = 1,
    cannotReplaceExistingImage = 2,
    cannotCreateRepairRequest = 3,
    cannotFindExistingMediaInContext = 4,
    doesNotMeetRepairRequirements = 5,
    replacementAttachmentMissingUUID = 6,
};
QMCORESERVICES_EXPORT QMError QMMatchmakerErrorMake(QMMatchmakerError error);
QMCORESERVICES_EXPORT bool QMMatchmakerErrorIs(const QMError& error, QMMatchmakerError which);
