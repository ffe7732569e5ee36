// A session client request: registering decodable classes, copying, and archiving into and out of a
// task's description.
#include "core/sync/NetServices/Sessions/QMNSURLSessionClientRequest.h"

#include "platform/foundation/Archives/QMBase64.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/foundation/Archives/KeyedArchiver.h"

#include <QByteArray>

#include <mutex>

namespace {

// These two names are the stored format: encode() writes them and the unarchiving constructor
// reads them. Text archived under other names would come back without an identifier and be
// refused.
const QString kClientRequestIdentifierKey = QStringLiteral("requestIdentifier");
const QString kClientRequestAttemptCountKey = QStringLiteral("attemptCount");

// Descriptions come from disk (a background session's task table), so they
// are outside input: bounded, strictly Base64, and decoded into allowed
// classes only.
constexpr qsizetype kMaxClientRequestDescriptionLength = 64 * 1024;

// Guards the set of allowed class names below. It is not recursive, so code holding it must not
// call registerRequestClass().
std::mutex& clientRequestRegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

QSet<QString>& clientRequestAllowedClasses()
{
    static QSet<QString> classes;
    return classes;
}

// Runs on the first decode; call_once makes concurrent callers wait until the base class is
// registered.
void registerBaseClientRequestClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QMNSURLSessionClientRequest::registerRequestClass(
            QStringLiteral("QMNSURLSessionClientRequest"), [](platform::KeyedUnarchiver& unarchiver) {
                return std::make_shared<QMNSURLSessionClientRequest>(unarchiver);
            });
    });
}

} // namespace

QMNSURLSessionClientRequest::QMNSURLSessionClientRequest(platform::KeyedUnarchiver& unarchiver)
    : m_requestIdentifier(unarchiver.decodeString(kClientRequestIdentifierKey))
{
    const qint64 attempts = unarchiver.decodeInt64(kClientRequestAttemptCountKey);
    // Out-of-range counts become 0 instead of wrapping in the cast: 4294967297 would otherwise
    // turn into 1, and -1 into 4294967295.
    m_attemptCount = attempts < 0 || attempts > 0xFFFFFFFFLL ? 0 : static_cast<unsigned>(attempts);
    // A constructor has no return value to signal failure with, so the error goes to the
    // unarchiver.
    if (m_requestIdentifier.isEmpty())
        unarchiver.failWithError(QMError::withDescription(
            QMCocoaErrorDomain, QMCoderValueNotFoundError, QStringLiteral("A request needs an identifier")));
}

std::shared_ptr<QMNSURLSessionClientRequest> QMNSURLSessionClientRequest::copy() const
{
    // Builds a plain base-class object from the two fields; state added by a subclass is not
    // carried over.
    auto copy = std::make_shared<QMNSURLSessionClientRequest>(m_requestIdentifier);
    copy->setAttemptCount(m_attemptCount);
    return copy;
}

void QMNSURLSessionClientRequest::encode(platform::KeyedArchiver& archiver) const
{
    archiver.encode(kClientRequestIdentifierKey, m_requestIdentifier);
    archiver.encode(kClientRequestAttemptCountKey, static_cast<qint64>(m_attemptCount));
}

QMResult<QString> QMNSURLSessionClientRequest::archivedDescription() const
{
    QMResult<QByteArray> archive = platform::KeyedArchive::encode(*this);
    if (!archive)
        return archive.error();
    return QMBase64EncodeText(*archive);
}

std::shared_ptr<QMNSURLSessionClientRequest> QMNSURLSessionClientRequest::fromArchivedDescription(
    const QString& description)
{
    // Must come before the registry lock is taken below, since registering takes the same mutex.
    registerBaseClientRequestClass();
    if (description.isEmpty() || description.size() > kMaxClientRequestDescriptionLength)
        return nullptr;
    const std::optional<QByteArray> decoded = QMBase64Decode(description);
    if (!decoded)
        return nullptr;
    QSet<QString> allowed;
    {
        // Decoding works on a snapshot, so the mutex is not held while factories run, and one that
        // registers a class cannot deadlock here.
        std::lock_guard lock(clientRequestRegistryMutex());
        allowed = clientRequestAllowedClasses();
    }
    platform::KeyedArchiveLimits limits;
    // Base64 turns 4 characters into 3 bytes, so the 65536 characters accepted above give at most
    // 49152 bytes, within this limit.
    limits.maxInputSize = kMaxClientRequestDescriptionLength;
    limits.maxObjectCount = 64;
    limits.maxDepth = 8;
    auto request = platform::KeyedArchive::decodeObjectOfClass<QMNSURLSessionClientRequest>(*decoded, allowed, limits);
    // Any decoding error is dropped here; callers see only null.
    return request ? *request : nullptr;
}

void QMNSURLSessionClientRequest::registerRequestClass(
    const QString& className, platform::KeyedUnarchiver::Factory factory)
{
    // The factory goes in before the name is allowed, so a concurrent decode never finds an
    // allowed name whose factory is still to be registered.
    platform::KeyedArchive::registerClass(className, std::move(factory));
    std::lock_guard lock(clientRequestRegistryMutex());
    clientRequestAllowedClasses().insert(className);
}
