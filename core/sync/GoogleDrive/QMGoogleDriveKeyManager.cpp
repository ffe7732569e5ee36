// The master key's drive backup: sealed under the backup wrapping key, uploaded when needed and
// imported back.
#include "core/sync/WebClient/QMUserKeyLocation.h"
#include "core/sync/GoogleDrive/QMGoogleDriveKeyManager.h"

#include "core/sync/Encryption/UserKeys/QMSyncFetchUserKeyOperation.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/GoogleDrive/QMGoogleAuthError.h"
#include "core/sync/GoogleDrive/QMGoogleDriveClient.h"
#include "core/sync/GoogleDrive/QMGoogleOAuth.h"
#include "core/sync/GoogleDrive/QMLoopbackRedirect.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Account/QMWebUserKey.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace {

std::shared_ptr<QMWebClient> sharedSessionClient()
{
    const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    if (!services || !services->authToken())
        return nullptr;
    return QMWebClient::clientForWebSession(QMWebSession { services->serverURL(), services->authToken() });
}

} // namespace

QMGoogleDriveKeyManager& QMGoogleDriveKeyManager::shared()
{
    static QMGoogleDriveKeyManager* manager = new QMGoogleDriveKeyManager(Services {});
    return *manager;
}

QMGoogleDriveKeyManager::QMGoogleDriveKeyManager(Services services)
    : m_services(std::move(services))
{
    if (!m_services.googleTransport)
        m_services.googleTransport = std::make_shared<QMNetwork>();
    if (!m_services.syncClient)
        m_services.syncClient = sharedSessionClient;
}

QMGoogleDriveKeyManager::Presenter QMGoogleDriveKeyManager::browserPresenter()
{
    return [](const QUrl& url) { platform::DispatchQueue::main().async([url] { QDesktopServices::openUrl(url); }); };
}

void QMGoogleDriveKeyManager::importKeyFromGoogleDrive(Presenter presenter, Completion completion)
{
    platform::DispatchQueue::global().async(
        [this, presenter = std::move(presenter), completion = std::move(completion)] {
            QMStatus status = importKeyNow(presenter);
            if (completion)
                completion(std::move(status));
        });
}

void QMGoogleDriveKeyManager::uploadEncryptionKeyIfNeeded(Presenter presenter, Completion completion)
{
    platform::DispatchQueue::global().async(
        [this, presenter = std::move(presenter), completion = std::move(completion)] {
            QMStatus status = uploadKeyIfNeededNow(presenter);
            if (completion)
                completion(std::move(status));
        });
}

QString QMGoogleDriveKeyManager::keyFileName(const QString& userID)
{
    return QStringLiteral("Master Key - ") + userID;
}

bool QMGoogleDriveKeyManager::nameMatchesUser(const std::optional<QString>& name, const QString& userID)
{
    if (!name || userID.isEmpty())
        return false;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return name->split(whiteSpace, Qt::SkipEmptyParts).contains(userID);
}

std::optional<UserMasterKey> QMGoogleDriveKeyManager::keyFromFile(const QByteArray& content, const QString& userID)
{
    const std::optional<QMSyncSymmetricCryptor> cryptor
        = QMSyncSymmetricCryptor::initWithKeyData(UserMasterKey::backupWrappingKey(userID));
    std::optional<QByteArray> bytes = cryptor ? cryptor->decryptData(content) : std::nullopt;
    if (!bytes || bytes->size() != 31)
        return std::nullopt;
    for (const char byte : *bytes) {
        if (!UserMasterKey::alphabet().contains(QLatin1Char(byte)))
            return std::nullopt;
    }
    return UserMasterKey(userID, *bytes);
}

bool QMGoogleDriveKeyManager::opensUserKey(const UserMasterKey& key, const QMWebUserKey& userKey)
{
    if (!userKey.encryptedPrivateKey)
        return false;
    const std::optional<QMSyncSymmetricCryptor> cryptor = key.cryptor();
    std::optional<QByteArray> pem = cryptor ? cryptor->decryptData(userKey.encryptedPrivateKey->data) : std::nullopt;
    if (!pem)
        return false;
    const bool isPrivateKey = pem->startsWith("-----BEGIN");
    pem->fill('\0');
    return isPrivateKey;
}

QMResult<QByteArray> QMGoogleDriveKeyManager::encryptedMasterKey(const UserMasterKey& key, const QString& userID)
{
    const std::optional<QMSyncSymmetricCryptor> cryptor
        = QMSyncSymmetricCryptor::initWithKeyData(UserMasterKey::backupWrappingKey(userID));
    const std::optional<QByteArray> sealed = cryptor ? cryptor->encryptData(key.keyBytes()) : std::nullopt;
    if (!sealed) {
        QMSyncEngineLogWarn("Unable to encrypt master key for storing in Google Drive");
        return QMSyncErrorMake(QMSyncError::encryptionFailed);
    }
    return *sealed;
}

std::shared_ptr<QMWebClient> QMGoogleDriveKeyManager::syncClient() const
{
    return m_services.syncClient();
}

QMResult<QString> QMGoogleDriveKeyManager::currentUserID() const
{
    const std::shared_ptr<QMWebClient> client = syncClient();
    const std::optional<QMWebAuthToken> token = client ? client->authToken() : std::nullopt;
    if (!token || token->userID.isEmpty())
        return QMGoogleAuthErrorMake(QMGoogleAuthError::quillmarkUserNotSignedIn);
    return token->userID;
}

QMResult<QString> QMGoogleDriveKeyManager::signIn(const Presenter& presenter) const
{
    if (!presenter)
        return QMGoogleAuthErrorMake(QMGoogleAuthError::missingPresentationAnchor);
    QMLoopbackRedirect redirect;
    if (QMStatus listening = redirect.listen(); !listening)
        return listening.error();
    const QMGoogleAuthorization authorization = QMGoogleAuthorization::make(redirect.redirectURI());
    presenter(authorization.url);
    const QMResult<QUrl> returned = redirect.waitForRedirect(m_services.signInLimit);
    if (!returned) {
        QMLogError("Error authenticating with Google Drive: %@.", returned.error().description());
        return returned.error();
    }
    const QMResult<QString> code = QMGoogleOAuth::codeFromRedirect(*returned, authorization.state);
    if (!code)
        return code.error();
    return QMGoogleOAuth::accessTokenFromReply(
        m_services.googleTransport->data(QMGoogleOAuth::codeExchangeRequest(*code, authorization)));
}

QMResult<QList<GoogleWebFile>> QMGoogleDriveKeyManager::fetchKeyFiles(
    const QString& accessToken, const QString& userID) const
{
    const QMResult<GoogleFilesResponse> listing
        = QMGoogleDriveClient(m_services.googleTransport, accessToken).listAppDataFiles();
    if (!listing)
        return listing.error();
    if (listing->nextPageToken)
        QMLogError("We have a page size of 1000, but somehow have more Quillmark files than that in our Google Drive "
                   "appdata folder. We just pulled %@ files. Something is probably wrong. We will attempt to import "
                   "the files we found.",
            QString::number(listing->files.size()));
    QList<GoogleWebFile> matching;
    for (const GoogleWebFile& file : listing->files) {
        if (nameMatchesUser(file.name, userID))
            matching.append(file);
    }
    return matching;
}

QMResult<std::optional<QMWebUserKey>> QMGoogleDriveKeyManager::fetchAccountUserKey() const
{
    const std::shared_ptr<QMWebClient> client = syncClient();
    if (!client)
        return QMGoogleAuthErrorMake(QMGoogleAuthError::quillmarkUserNotSignedIn);
    const QMURLRequest request = client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/users/key"));
    return QMSyncFetchUserKeyOperation::parseReply(request, client->network()->data(request));
}

void QMGoogleDriveKeyManager::reportStorageLocation(bool stored) const
{
    const std::shared_ptr<QMWebClient> client = syncClient();
    if (!client)
        return;
    const QString location = QStringLiteral("drive");
    if (stored)
        QMLogInfo("Running request to update user key location: %@", location);
    else
        QMLogInfo("Running request to delete user key location: %@", location);
    const QMResult<QByteArray> reply
        = QMUpdateUserKeyLocation(*client, QMWebUser::UserKeyStorageLocation::drive, stored);
    if (reply && stored)
        return;
    if (!reply && stored)
        QMLogError("Error updating user key location: %@", reply.error().description());
    else if (!reply)
        QMLogError("Error deleting user key location: %@", reply.error().description());
}

QMResult<QMGoogleDriveKeyManager::SignedInKeyFiles> QMGoogleDriveKeyManager::signInForKeyFiles(
    const Presenter& presenter) const
{
    const QMResult<QString> userID = currentUserID();
    if (!userID)
        return userID.error();
    const QMResult<QString> accessToken = signIn(presenter);
    if (!accessToken)
        return accessToken.error();
    QMResult<QList<GoogleWebFile>> files = fetchKeyFiles(*accessToken, *userID);
    if (!files)
        return files.error();
    return SignedInKeyFiles { *userID, *accessToken, std::move(*files) };
}

QMStatus QMGoogleDriveKeyManager::importKeyNow(const Presenter& presenter)
{
    const QMResult<SignedInKeyFiles> signedIn = signInForKeyFiles(presenter);
    if (!signedIn)
        return signedIn.error();
    const QString& userID = signedIn->userID;
    const QString& accessToken = signedIn->accessToken;
    const QList<GoogleWebFile>& files = signedIn->files;
    if (files.isEmpty()) {
        reportStorageLocation(false);
        return QMGoogleAuthErrorMake(QMGoogleAuthError::noKeysFoundMatchingUserID);
    }

    // Every candidate is checked against the account's user key: a copy
    // that opens under the wrapping key but is stale must not replace a key.
    const QMResult<std::optional<QMWebUserKey>> userKey = fetchAccountUserKey();
    if (!userKey)
        return userKey.error();
    if (!*userKey)
        return QMGoogleAuthErrorMake(QMGoogleAuthError::noValidKeyFound,
            QStringLiteral("The account holds no user key to check a Drive copy against."));
    const QMResult<std::optional<UserMasterKey>> local = UserMasterKey::lookUpInKeychain(userID);
    if (!local)
        return local.error(); // an unreadable keychain is not an empty one
    const bool localVerified = *local && opensUserKey(**local, **userKey);

    QMGoogleDriveClient drive(m_services.googleTransport, accessToken);
    bool anyOpened = false;
    for (const GoogleWebFile& file : files) {
        if (!file.id) {
            QMLogWarn("Skipping a Google Drive key file without an ID");
            continue;
        }
        const QMResult<QByteArray> content = drive.download(*file.id);
        if (!content)
            return content.error();
        const std::optional<UserMasterKey> candidate = keyFromFile(*content, userID);
        if (!candidate) {
            QMLogWarn("Skipping a Google Drive key file that does not open as a master key");
            continue;
        }
        anyOpened = true;
        if (!opensUserKey(*candidate, **userKey)) {
            QMLogWarn("Skipping a Google Drive key file whose key does not open the account's user key");
            continue;
        }
        // A local key that opens the account's key too is this same key.
        if (localVerified && **local == *candidate)
            return {};
        return candidate->saveToKeychain();
    }
    return QMGoogleAuthErrorMake(
        anyOpened ? QMGoogleAuthError::noValidKeyFound : QMGoogleAuthError::couldNotDecryptKey);
}

QMStatus QMGoogleDriveKeyManager::uploadKeyIfNeededNow(const Presenter& presenter)
{
    const QMResult<SignedInKeyFiles> signedIn = signInForKeyFiles(presenter);
    if (!signedIn)
        return signedIn.error();
    const QString& userID = signedIn->userID;
    const QString& accessToken = signedIn->accessToken;
    const QList<GoogleWebFile>& files = signedIn->files;
    if (!files.isEmpty()) {
        QMLogInfo("Skipping key upload because we already have a key file for userID: %@", userID);
        reportStorageLocation(true);
        return {};
    }
    const QMResult<std::optional<UserMasterKey>> local = UserMasterKey::lookUpInKeychain(userID);
    if (!local)
        return local.error();
    if (!*local)
        return QMGoogleAuthErrorMake(QMGoogleAuthError::missingLocalEncryptionKey);
    const QMResult<QByteArray> sealed = encryptedMasterKey(**local, userID);
    if (!sealed)
        return sealed.error();
    if (QMStatus uploaded
        = QMGoogleDriveClient(m_services.googleTransport, accessToken).upload(keyFileName(userID), *sealed);
        !uploaded)
        return uploaded;
    reportStorageLocation(true);
    return {};
}
