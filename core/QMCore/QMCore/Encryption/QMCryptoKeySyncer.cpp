#include "QMCore/Encryption/QMCryptoKeySyncer.h"

#include "QMCore/Product/QMBuildConfiguration.h"
#include "QMCore/Store/QMContextMarks.h"
#include "QMCore/Store/QMContextSaving.h"
#include "QMCore/Store/QMManagedObjectContext.h"
#include "QMCore/Sync/QMSyncError.h"
#include "QMCore/Sync/QMSyncLog.h"
#include "QMCore/SyncRecords/QMSyncGlobals.h"
#include "QMCore/Timing/QMBlockThrottle.h"
#include "QMCore/Users/QMUser.h"

#include "platform/dispatch/DispatchGroup.h"

#include <QSet>

namespace {

std::mutex& importDateMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<QDateTime>& importDate()
{
    static std::optional<QDateTime> date;
    return date;
}

QMError webError(int status, const QByteArray& body)
{
    QString text = QString::fromUtf8(body.left(512)).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("HTTP status %1").arg(status);
    return QMError::withDescription(QMCryptoKeySyncer::webErrorDomain(), status, text);
}

// The request's URL: the route appended to the base URL's own path, so a base
// URL with a path prefix keeps it.
QUrl routeURL(const QUrl& baseURL, const QString& encodedRoute)
{
    QString base = baseURL.toString(QUrl::FullyEncoded | QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + encodedRoute, QUrl::StrictMode);
}

} // namespace

QMCryptoKeySyncer::QMCryptoKeySyncer(Passkey, QUrl clientURL, platform::PersistentStoreCoordinator& coordinator,
    std::shared_ptr<QMSyncCryptoService> cryptoService, std::shared_ptr<QMCryptoKeySyncStatusBoard> status,
    std::shared_ptr<QMHTTPClient> http)
    : m_clientURL(std::move(clientURL))
    , m_coordinator(coordinator)
    , m_cryptoService(std::move(cryptoService))
    , m_status(std::move(status))
    , m_http(std::move(http))
{
}

QMCryptoKeySyncer::~QMCryptoKeySyncer()
{
    platform::NotificationCenter::defaultCenter().removeObserver(m_pollingObserver);
    if (m_transferThrottle)
        m_transferThrottle->cancelScheduledWork();
}

std::shared_ptr<QMCryptoKeySyncer> QMCryptoKeySyncer::create(QUrl clientURL,
    platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<QMSyncCryptoService> cryptoService,
    std::shared_ptr<QMCryptoKeySyncStatusBoard> status, std::shared_ptr<QMHTTPClient> http, double throttleInterval)
{
    auto syncer = std::make_shared<QMCryptoKeySyncer>(
        Passkey(), std::move(clientURL), coordinator, std::move(cryptoService), std::move(status), std::move(http));
    std::weak_ptr<QMCryptoKeySyncer> weak = syncer;
    syncer->m_transferThrottle = QMBlockThrottle::create(
        platform::DispatchQueue::global(platform::QualityOfService::Utility), throttleInterval, [weak] {
            if (std::shared_ptr<QMCryptoKeySyncer> strong = weak.lock())
                strong->performTransfer();
        });
    syncer->m_pollingObserver = platform::NotificationCenter::defaultCenter().addObserver(
        pollNowNotificationName(), nullptr, {}, [weak](const platform::Notification&) {
            std::shared_ptr<QMCryptoKeySyncer> strong = weak.lock();
            if (!strong)
                return;
            // Only a failed transfer is retried on a poll.
            if (strong->m_status->juniperStatus(cryptoKeyStatusKind()).state == QMCryptoKeySyncStatus::State::error)
                strong->requestUpdatedKeys();
        });
    return syncer;
}

std::optional<QDateTime> QMCryptoKeySyncer::lastKeyImportDate()
{
    std::lock_guard lock(importDateMutex());
    return importDate();
}

void QMCryptoKeySyncer::setLastKeyImportDate(std::optional<QDateTime> date)
{
    std::lock_guard lock(importDateMutex());
    importDate() = std::move(date);
}

void QMCryptoKeySyncer::start(const QMCryptoKeySyncerSession& session, const std::function<void()>& completion)
{
    {
        std::lock_guard lock(m_mutex);
        m_client = session;
    }
    performTransfer();
    if (completion)
        completion();
}

void QMCryptoKeySyncer::stop(const std::function<void()>& completion)
{
    {
        std::lock_guard lock(m_mutex);
        m_client.reset();
    }
    if (completion)
        completion();
}

void QMCryptoKeySyncer::reset(const std::function<void()>& completion) { stop(completion); }

void QMCryptoKeySyncer::requestUpdatedKeys()
{
    if (m_transferThrottle)
        m_transferThrottle->scheduleWork();
}

std::optional<QMCryptoKeySyncerSession> QMCryptoKeySyncer::client() const
{
    std::lock_guard lock(m_mutex);
    return m_client;
}

QMManagedObjectContext& QMCryptoKeySyncer::syncContext()
{
    std::lock_guard lock(m_mutex);
    if (!m_syncContext) {
        m_syncContext
            = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        m_syncContext->setPersistentStoreCoordinator(&m_coordinator);
        m_syncContext->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
        setMakesAutomatedChanges(*m_syncContext, true);
    }
    return *m_syncContext;
}

void QMCryptoKeySyncer::setStatus(const QMCryptoKeySyncStatus& status)
{
    m_status->setJuniperStatus(cryptoKeyStatusKind(), status);
}

void QMCryptoKeySyncer::performTransfer()
{
    std::lock_guard transfer(m_transferMutex);
    const QDateTime startDate = QDateTime::currentDateTimeUtc();
    const std::optional<QMCryptoKeySyncerSession> session = client();
    if (!session)
        return;
    setStatus(QMCryptoKeySyncStatus::checking());
    handleKeyRecordFetch(fetchNamedRecord(*session), startDate);
}

void QMCryptoKeySyncer::reportTransferError(const QMError& error)
{
    if (QMSyncErrorIs(error, QMSyncError::encryptionKeyNotFound)) {
        QMSync2LogInfo("Missing user encryption key when attempting to upload content keys");
        setStatus(QMCryptoKeySyncStatus::failed(QMSyncErrorMake(QMSyncError::encryptionKeyNotFound)));
        return;
    }
    QMSync2LogWarn("Error when pushing encryption keys: %@", error.localizedDescription());
    setStatus(QMCryptoKeySyncStatus::failed(error));
}

void QMCryptoKeySyncer::handleKeyRecordFetch(const QMResult<QMCryptoKeyRecord>& result, const QDateTime& startDate)
{
    setStatus(QMCryptoKeySyncStatus::idle(QDateTime::currentDateTimeUtc()));
    if (!result) {
        if (result.error().is(webErrorDomain(), 404)) {
            // The account has no key record yet.
            if (QMStatus pushed = pushKeysIfNeeded(std::nullopt, startDate); !pushed)
                reportTransferError(pushed.error());
            return;
        }
        QMSync2LogWarn("Unable to fetch keys: %@", result.error().localizedDescription());
        setStatus(QMCryptoKeySyncStatus::failed(result.error()));
        return;
    }
    const QMCryptoKeyRecord& record = *result;
    if (!record.content)
        return;

    const QMResult<bool> imported = m_cryptoService->importContentKeyVault(*record.content);
    if (!imported) {
        if (QMSyncErrorIs(imported.error(), QMSyncError::decryptionFailed) && UserMasterKey::keyForCurrentUser()) {
            // Replacing the record would destroy keys that other devices
            // may still open; the user decides what happens to it.
            QMSync2LogWarn("Found a crypto key record that could not be decrypted, "
                           "despite having the master key. "
                           "The record is kept until the user decides");
            setStatus(QMCryptoKeySyncStatus::failed(imported.error()));
            return;
        }
        reportTransferError(imported.error());
        return;
    }
    setLastKeyImportDate(QDateTime::currentDateTimeUtc());
    saveKeyFingerprints(record);
    if (*imported)
        QMSync2LogInfo("Imported new keys from juniper");
    if (QMStatus pushed = pushKeysIfNeeded(record, startDate); !pushed)
        reportTransferError(pushed.error());
}

QMStatus QMCryptoKeySyncer::pushKeysIfNeeded(
    const std::optional<QMCryptoKeyRecord>& existing, const QDateTime& startDate)
{
    const std::optional<QMWebContentKeyVault> content = existing ? existing->content : std::nullopt;
    QSet<QString> localSet;
    for (const CryptoKeyID& keyID : m_cryptoService->keyStore()->listAvailableKeys()) {
        if (keyID.keyUsage.keyType == CryptoKeyUsage::KeyType::content)
            localSet.insert(keyID.keyFingerprint.toLower());
    }
    QSet<QString> remoteSet;
    if (content) {
        for (const QMJuniperContentKey& key : content->contentKeys)
            remoteSet.insert(key.fingerprint);
    }

    const std::optional<QMCryptoKeySyncerSession> session = client();
    if (!session)
        return QMSyncErrorMake(QMSyncError::notSignedIn);

    bool signedIn = false;
    bool needsPush = true;
    QMManagedObjectContext& context = syncContext();
    context.performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(context);
        if (!user)
            return;
        signedIn = true;
        const QString localUserKey = user->userKeyFingerprint().toLower();
        const QString remoteUserKey = content ? content->userKey.fingerprint.toLower() : QString();
        const bool userKeysMatch = localUserKey == remoteUserKey;
        const QString localActive = user->activeContentKeyFingerprint().toLower();
        const QString remoteActive = content ? content->activeContentKeyFingerprint.toLower() : QString();
        const bool activeMatch = !localActive.isEmpty() && localActive == remoteActive;
        needsPush = !(userKeysMatch && activeMatch && localSet == remoteSet && localSet.contains(localActive));
    });
    if (!signedIn)
        return QMSyncErrorMake(QMSyncError::notSignedIn);
    if (!needsPush)
        return {};
    pushKeyRecord(makeJuniperUserKey(content), existing, startDate, *session);
    return {};
}

QMResult<QMJuniperUserKey> QMCryptoKeySyncer::makeJuniperUserKey(const std::optional<QMWebContentKeyVault>& content)
{
    QString userID;
    QString host;
    QMManagedObjectContext& context = syncContext();
    context.performAndWait([&] {
        if (QMUser* user = QMUser::currentUserInContext(context))
            userID = user->userID();
        if (QMSyncGlobals* globals = QMSyncGlobals::existingGlobalsInContext(context))
            host = globals->serverURL().host();
    });
    if (userID.isEmpty() || host.isEmpty())
        return QMSyncErrorMake(QMSyncError::notSignedIn);
    const std::optional<UserMasterKey> masterKey = UserMasterKey::keyForCurrentUser();
    if (!masterKey)
        return QMSyncErrorMake(QMSyncError::masterKeyRequired);

    const std::shared_ptr<QMSyncCryptoKeyStore>& keyStore = m_cryptoService->keyStore();
    QMResult<std::shared_ptr<CryptoKeyPair>> pair = QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
    if (content) {
        if (std::shared_ptr<CryptoKeyPair> found
            = keyStore->existingKeyPairWithFingerprint(content->userKey.fingerprint))
            pair = found;
    } else {
        for (const CryptoKeyID& keyID : keyStore->listAvailableKeys()) {
            if (keyID.keyUsage.keyType != CryptoKeyUsage::KeyType::user || keyID.keyUsage.objectID != userID)
                continue;
            if (std::shared_ptr<CryptoKeyPair> found = keyStore->existingKeyPairForKeyID(keyID))
                pair = found;
            break;
        }
        if (!pair) {
            // The account's first user key; another transfer follows so that
            // everything built on it is published too.
            auto generated = std::make_shared<std::optional<QMResult<std::shared_ptr<CryptoKeyPair>>>>();
            auto mutex = std::make_shared<std::mutex>();
            platform::DispatchGroup group;
            group.enter();
            std::weak_ptr<QMCryptoKeySyncer> weak = weak_from_this();
            m_cryptoService->generateKeyForUsage(CryptoKeyUsage::forUserID(userID),
                [generated, mutex, group, weak](QMResult<std::shared_ptr<CryptoKeyPair>> result) {
                    {
                        std::lock_guard lock(*mutex);
                        *generated = std::move(result);
                    }
                    if (std::shared_ptr<QMCryptoKeySyncer> strong = weak.lock())
                        strong->requestUpdatedKeys();
                    group.leave();
                });
            group.wait(keyGenerationTimeout);
            std::lock_guard lock(*mutex);
            if (*generated)
                pair = **generated;
        }
    }
    if (!pair)
        return pair.error();
    return QMSyncCryptoService::juniperUserKey(**pair, *masterKey);
}

QMResult<QMCryptoKeyRecord> QMCryptoKeySyncer::makeKeyRecord(
    const std::optional<QMCryptoKeyRecord>& existing, const QMJuniperUserKey& userKey)
{
    if (QMStatus generated = m_cryptoService->generateContentKeyIfNeeded(); !generated)
        return generated.error();
    QList<CryptoKeyID> contentKeyIDs;
    for (const CryptoKeyID& keyID : m_cryptoService->keyStore()->listAvailableKeys()) {
        if (keyID.keyUsage.keyType == CryptoKeyUsage::KeyType::content)
            contentKeyIDs.append(keyID);
    }
    QMResult<QList<QMJuniperContentKey>> contentKeys = m_cryptoService->signedContentKeys(contentKeyIDs);
    if (!contentKeys)
        return contentKeys.error();

    QString active;
    const std::optional<QMWebContentKeyVault> existingContent = existing ? existing->content : std::nullopt;
    if (existingContent) {
        for (const QMJuniperContentKey& key : *contentKeys) {
            if (key.fingerprint == existingContent->activeContentKeyFingerprint)
                active = key.fingerprint;
        }
    }
    if (active.isEmpty()) {
        if (contentKeyIDs.isEmpty())
            return QMSyncErrorMake(QMSyncError::noActiveContentKey);
        active = contentKeyIDs.first().keyFingerprint;
    }

    QMCryptoKeyRecord record;
    record.userEditDate = QDateTime::currentDateTimeUtc();
    record.kind = QMWebContentKeyVault::kind();
    record.syncID = existing ? existing->syncID : std::nullopt;
    record.clientID = recordName();
    record.content = QMWebContentKeyVault { userKey, active, *contentKeys };
    return record;
}

void QMCryptoKeySyncer::pushKeyRecord(const QMResult<QMJuniperUserKey>& userKey,
    const std::optional<QMCryptoKeyRecord>& existing, const QDateTime& startDate,
    const QMCryptoKeySyncerSession& client)
{
    const auto fail = [this](const QMError& error) {
        setStatus(QMCryptoKeySyncStatus::failed(error));
        QMSync2LogWarn("Error while updating encryption keys: %@", error.description());
    };
    if (!userKey) {
        fail(userKey.error());
        return;
    }
    QMResult<QMCryptoKeyRecord> record = makeKeyRecord(existing, *userKey);
    if (!record) {
        fail(record.error());
        return;
    }
    record->userEditDate = startDate;
    setStatus(QMCryptoKeySyncStatus::uploading(1));
    if (record->syncID) {
        QMSync2LogInfo("Updating existing key record on server");
        const QString path
            = QStringLiteral("/api/v4/sync/") + QString::fromLatin1(QUrl::toPercentEncoding(*record->syncID));
        handleContentKeyPushResult(send(client, "PUT", path, *record));
        return;
    }
    QMSync2LogInfo("Pushing new key record to server");
    handleContentKeyPushResult(send(client, "POST", QStringLiteral("/api/v4/sync/named/") + recordName(), *record));
}

void QMCryptoKeySyncer::handleContentKeyPushResult(const QMResult<QMCryptoKeyRecord>& result)
{
    setStatus(QMCryptoKeySyncStatus::idle(QDateTime::currentDateTimeUtc()));
    if (!result) {
        setStatus(QMCryptoKeySyncStatus::failed(result.error()));
        QMSync2LogWarn("Failure updating context keys on server: %@", result.error().description());
        return;
    }
    QMSync2LogInfo("Pushed new content keys to the server");
    saveKeyFingerprints(*result);
}

void QMCryptoKeySyncer::saveKeyFingerprints(const QMCryptoKeyRecord& record)
{
    QMManagedObjectContext& context = syncContext();
    context.performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(context);
        if (user && record.content) {
            const QString userKey = record.content->userKey.fingerprint.toUpper();
            if (user->userKeyFingerprint() != userKey)
                user->setUserKeyFingerprint(userKey);
            if (user->activeContentKeyFingerprint() != record.content->activeContentKeyFingerprint)
                user->setActiveContentKeyFingerprint(record.content->activeContentKeyFingerprint);
        }
        saveIfPossible(context);
    });
}

QMResult<QMCryptoKeyRecord> QMCryptoKeySyncer::fetchNamedRecord(const QMCryptoKeySyncerSession& client)
{
    return send(client, "GET", QStringLiteral("/api/v4/sync/named/") + recordName(), std::nullopt);
}

QMResult<QMCryptoKeyRecord> QMCryptoKeySyncer::send(const QMCryptoKeySyncerSession& client, const QByteArray& method,
    const QString& path, const std::optional<QMCryptoKeyRecord>& record)
{
    QMHTTPRequest request;
    request.method = method;
    request.url = routeURL(client.baseURL, path);
    request.timeout = std::chrono::seconds(60);
    for (auto [name, value] : QMBuildConfiguration::defaultHTTPHeaders().asKeyValueRange())
        request.headers.append(qMakePair(name.toUtf8(), value.toUtf8()));
    if (record) {
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
        request.body = record->toJSONData();
    }
    if (!client.authToken.isEmpty())
        request.headers.append(qMakePair(QByteArray("Authorization"), client.authToken.toUtf8()));
    const QMResult<QMHTTPResponse> response = m_http->send(request);
    if (!response)
        return response.error();
    if (!response->isSuccess())
        return webError(response->statusCode, response->body);
    return QMCryptoKeyRecord::fromJSONData(response->body);
}
