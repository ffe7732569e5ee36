// The session client request for one media request: its identifier, copies sharing the media
// request, and archiving.
#include "core/sync/NetServices/Sessions/QMNSURLMediaSessionClientRequest.h"

#include "platform/foundation/Archives/KeyedArchiver.h"

// A null media request gives an empty identifier. The base is initialised before the member, so
// the parameter is read before it is moved from.
QMNSURLMediaSessionClientRequest::QMNSURLMediaSessionClientRequest(
    std::shared_ptr<QMNSMediaClientRequest> clientRequest)
    : QMNSURLSessionClientRequest(clientRequest ? clientRequest->absoluteIdentifier() : QString())
    , m_clientRequest(std::move(clientRequest))
{
}

QMNSURLMediaSessionClientRequest::QMNSURLMediaSessionClientRequest(platform::KeyedUnarchiver& unarchiver)
    : QMNSURLSessionClientRequest(unarchiver)
    , m_clientRequest(unarchiver.decodeObjectOfClass<QMNSMediaClientRequest>(QStringLiteral("clientRequest")))
{
    // The identifier is archived by the base and also follows from the media request. A missing
    // media request or a mismatch between the two fails the unarchiving.
    if (!m_clientRequest || m_clientRequest->absoluteIdentifier() != requestIdentifier())
        unarchiver.failWithError(QMError::withDescription(QMCocoaErrorDomain, QMCoderValueNotFoundError,
            QStringLiteral("A media session request needs the media request it names")));
}

std::shared_ptr<QMNSURLSessionClientRequest> QMNSURLMediaSessionClientRequest::copy() const
{
    // The constructor derives the identifier again from the shared media request, so only the
    // attempt count is carried over. The progress is not; addRequest gives its copy a new one.
    auto copy = std::make_shared<QMNSURLMediaSessionClientRequest>(m_clientRequest);
    copy->setAttemptCount(attemptCount());
    return copy;
}

void QMNSURLMediaSessionClientRequest::encode(platform::KeyedArchiver& archiver) const
{
    // The base writes its own part, which the unarchiving constructor reads back through the base
    // constructor.
    QMNSURLSessionClientRequest::encode(archiver);
    archiver.encodeObject(QStringLiteral("clientRequest"), m_clientRequest);
}
