// Media repair values: requests, the pending list, attempt outcomes with run summaries, and the
// matchmaker's errors.
#include "core/services/MediaRepair/QMMediaRepairRecords.h"

#include <QHash>
#include <QStringList>

// The text also goes into the description and the hash of a request. Reading it back with
// QMRepairRequestTypeFromRawValue gives the same type.
QString QMRepairRequestTypeRawValue(QMRepairRequestType type)
{
    return type == QMRepairRequestType::video ? QStringLiteral("video") : QStringLiteral("photo");
}

std::optional<QMRepairRequestType> QMRepairRequestTypeFromRawValue(const QString& raw)
{
    if (raw == QLatin1String("photo"))
        return QMRepairRequestType::photo;
    if (raw == QLatin1String("video"))
        return QMRepairRequestType::video;
    return std::nullopt;
}

int QMRepairRequestTypeMediaType(QMRepairRequestType type)
{
    // This leans on the order of the enum: photo is 0 and gives 1, video is 1 and gives 2. A case
    // put before them would shift both media types.
    return static_cast<int>(type) + 1;
}

bool QMRepairRequest::operator==(const QMRepairRequest& other) const
{
    // Dates compare as instants, so 12:00 at UTC+2 equals 10:00 UTC. Validity is compared
    // separately because an invalid date still converts to some number, which alone could make an
    // undated request equal a dated one.
    return mediaIdentifier == other.mediaIdentifier && entryIdentifier == other.entryIdentifier
        && dateToMatch.toMSecsSinceEpoch() == other.dateToMatch.toMSecsSinceEpoch()
        && dateToMatch.isValid() == other.dateToMatch.isValid() && type == other.type;
}

QString QMRepairRequest::description() const
{
    return QStringLiteral("RepairRequest(mediaIdentifier: \"%1\", entryIdentifier: \"%2\", dateToMatch: %3, type: %4)")
        .arg(mediaIdentifier, entryIdentifier, dateToMatch.toUTC().toString(Qt::ISODateWithMs),
            QMRepairRequestTypeRawValue(type));
}

size_t qHash(const QMRepairRequest& request, size_t seed)
{
    // Uses the same milliseconds as the comparison, so equal requests hash alike. Validity is left
    // out, which at worst gives two unequal requests the same hash.
    return qHashMulti(seed, request.mediaIdentifier, request.entryIdentifier, request.dateToMatch.toMSecsSinceEpoch(),
        QMRepairRequestTypeRawValue(request.type));
}

QList<QMRepairRequest> QMRepairRequests::requests() const
{
    const std::lock_guard lock(m_mutex);
    // The caller gets its own copy and can walk through it while remove() shortens the list.
    return m_requests;
}

qsizetype QMRepairRequests::count() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void QMRepairRequests::remove(const QMRepairRequest& request)
{
    const std::lock_guard lock(m_mutex);
    // Search and removal share one lock, so the index cannot go stale in between. If the same
    // request is listed twice, one of the two stays.
    const qsizetype at = m_requests.indexOf(request);
    if (at >= 0)
        m_requests.removeAt(at);
}

QMMediaRepairModification QMMediaRepairModification::resolved(const QMRepairRequest& request)
{
    // The values follow the field order of the struct. The two identifiers have the same type, so
    // swapping those fields there would still compile and mix them up here.
    return { Result::resolved, std::nullopt, request.mediaIdentifier, request.entryIdentifier };
}

QMMediaRepairModification QMMediaRepairModification::noMatchFound(const QMRepairRequest& request)
{
    return { Result::noMatchFound, std::nullopt, request.mediaIdentifier, request.entryIdentifier };
}

QMMediaRepairModification QMMediaRepairModification::failed(const QMRepairRequest& request, const QMError& error)
{
    return { Result::error, error, request.mediaIdentifier, request.entryIdentifier };
}

bool QMMediaRepairModification::sameResult(const QMMediaRepairModification& a, const QMMediaRepairModification& b)
{
    if (a.result != b.result)
        return false;
    // Identifiers play no part: photo A resolved and photo B resolved are the same result.
    if (a.result != Result::error)
        return true;
    // An error result without a stored error is compared as a default QMError, so a missing value
    // is never dereferenced.
    const QMError left = a.error.value_or(QMError());
    const QMError right = b.error.value_or(QMError());
    return left.domain() == right.domain() && left.code() == right.code();
}

QString QMMediaRepairModification::resultString(
    const QList<QMMediaRepairModification>& modifications, bool hasCompletedAllRepairRequests)
{
    int unmatched = 0;
    int failed = 0;
    QStringList pairs;
    for (const QMMediaRepairModification& modification : modifications) {
        switch (modification.result) {
        case Result::noMatchFound:
            ++unmatched;
            break;
        case Result::error:
            ++failed;
            break;
        case Result::resolved:
            // Resolved items are counted through this list, which keeps the order of the
            // modifications.
            pairs.append(modification.mediaIdentifier + QLatin1Char('-') + modification.entryIdentifier);
            break;
        }
    }
    const QString body = QString::number(pairs.size()) + QStringLiteral(" media were resolved, ")
        + QString::number(unmatched) + QStringLiteral(" media did not have a match, and ") + QString::number(failed)
        + QStringLiteral(" media had errors. Repaired attachment identifiers and entry identifiers: ")
        + pairs.join(QStringLiteral(", "));
    if (hasCompletedAllRepairRequests)
        return QStringLiteral("[Local Media Matchmaker] Match making operations for all videos and photos missing "
                              "media have been completed: ")
            + body;
    // The batch size is the number of outcomes: 2 resolved, 1 unmatched and 1 failed make "a batch
    // of 4 media".
    return QStringLiteral("[Local Media Matchmaker] Match making operations were completed for a batch of ")
        + QString::number(modifications.size()) + QStringLiteral(" media: ") + body;
}

QMError QMMatchmakerErrorMake(QMMatchmakerError error)
{
    // The names stand in the order of the error codes, so code 1 picks "mediaNotFound". A new case
    // needs its name at the same position.
    static const char* const names[] = { "assetDownloadOperationErrorUnknown", "mediaNotFound",
        "cannotReplaceExistingImage", "cannotCreateRepairRequest", "cannotFindExistingMediaInContext",
        "doesNotMeetRepairRequirements", "replacementAttachmentMissingUUID" };
    const int code = static_cast<int>(error);
    return QMError::withDescription(QMMatchmakerErrorDomain, error, QString::fromLatin1(names[code]));
}

bool QMMatchmakerErrorIs(const QMError& error, QMMatchmakerError which)
{
    return error.is(QMMatchmakerErrorDomain, which);
}
