// An entry upload and its session request: the "entry-upload/<journal ID>/<entry ID>" identifier,
// copies and class registration.
#include "core/sync/NetServices/Transfers/QMNSEntryUploadRequest.h"

#include "core/foundation/Logging/QMLog.h"

#include <mutex>

// Makes upload requests and the session requests that carry them. The factory checks its arguments
// before filling a request, and the identifier it later reports is derived from its two IDs.
// Copies of a session request share one upload request, while a session request decoded from an
// archive has none.
std::shared_ptr<QMNSEntryUploadRequest> QMNSEntryUploadRequest::uploadRequest(const QString& entryID,
    const QString& journalID, std::shared_ptr<QMNSUploadRevision> proposedRevision,
    std::optional<qint64> parentRevisionID, const QVariantMap& userInfo)
{
    // Tests run in order and name just the first missing argument.
    const char* missing = entryID.isEmpty() ? "entryID"
        : journalID.isEmpty()               ? "journalID"
        : !proposedRevision                 ? "proposedRevision"
                                            : nullptr;
    if (missing) {
        QMLogError("Invalid parameter not satisfying: %@", missing);
        return nullptr;
    }
    auto request = std::make_shared<QMNSEntryUploadRequest>();
    request->m_entryID = entryID;
    request->m_journalID = journalID;
    request->m_proposedRevision = std::move(proposedRevision);
    request->m_parentRevisionID = parentRevisionID;
    request->m_userInfo = userInfo;
    return request;
}

QString QMNSEntryUploadRequest::absoluteIdentifierForEntryID(const QString& entryID, const QString& journalID)
{
    // The journal comes first, unlike in the parameters: entry "E1" in journal "J1" gives
    // "entry-upload/J1/E1". The two-argument arg() substitutes in one pass, so a "%2" inside an ID
    // stays as it is.
    return QStringLiteral("entry-upload/%1/%2").arg(journalID, entryID);
}

std::shared_ptr<QMNSURLSessionClientRequest> QMNSURLEntrySessionClientRequest::copy() const
{
    auto copy = std::make_shared<QMNSURLEntrySessionClientRequest>(requestIdentifier(), m_uploadRequest);
    // The constructor does not take the count, so without this the copy would lose the attempts
    // made.
    copy->setAttemptCount(attemptCount());
    return copy;
}

void QMNSURLEntrySessionClientRequest::registerClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerRequestClass(
            QStringLiteral("QMNSURLEntrySessionClientRequest"), [](platform::KeyedUnarchiver& unarchiver) {
                return std::make_shared<QMNSURLEntrySessionClientRequest>(unarchiver);
            });
    });
}
