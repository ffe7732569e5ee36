#pragma once
// A backup copy of the user's master key in the hidden application-data
// folder of the user's Google Drive: a file "Master Key - <user ID>" whose
// content is the key sealed under the backup wrapping key of the user ID
// (UserMasterKey::backupWrappingKey, the same that protects the cloud
// database copy; see the note there on what it does not protect against).
//
// Each operation signs the user in to Google anew in the browser (OAuth with
// PKCE and a random state, redirect to a loopback port of 127.0.0.1) and
// drops the access token at its end; no Google token is stored.
//
// Import: every key file of the user is downloaded and checked before
// anything is saved: it must open under the wrapping key, hold 31
// characters of the key alphabet and open the account's user key on the
// sync server. The first file that passes wins. A key on this device that
// already opens the account's user key is never replaced: only a key that
// opens it too is saved, and that is the same key. Nothing here deletes a
// master key or writes the account's user key.
//
// Upload: when the user's Drive holds no key file of the user yet, the local
// key is sealed and uploaded. The sync server then hears that a copy is in
// Drive (storage location "drive"); an import that finds no key file
// withdraws it. Failures of those two calls are ignored.
//
// The operations block their thread; the asynchronous forms run them on a
// global queue and call the completion there. One at a time is expected.

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMNetwork.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QMWebClient;
class UserMasterKey;
struct GoogleWebFile;
struct QMWebUserKey;

class QMCORESYNC_EXPORT QMGoogleDriveKeyManager {
public:
    // Shows the sign-in page (the caller's window decides how: the default
    // opens the user's browser). Must return at once.
    using Presenter = std::function<void(const QUrl& authorizationURL)>;
    using Completion = std::function<void(QMStatus)>;

    struct Services {
        // Google's requests; none: a QMNetwork of its own.
        std::shared_ptr<QMWebTransport> googleTransport;
        // The signed-in session's client of the sync server; none when
        // signed out. The default takes the shared net services' session.
        std::function<std::shared_ptr<QMWebClient>()> syncClient;
        // How long the browser may take to come back.
        std::chrono::milliseconds signInLimit = std::chrono::minutes(5);
    };

    static QMGoogleDriveKeyManager& shared();
    explicit QMGoogleDriveKeyManager(Services services);

    // The default presenter: opens the page in the user's browser.
    static Presenter browserPresenter();

    void importKeyFromGoogleDrive(Presenter presenter, Completion completion);
    void uploadEncryptionKeyIfNeeded(Presenter presenter, Completion completion);
    QMStatus importKeyNow(const Presenter& presenter);
    QMStatus uploadKeyIfNeededNow(const Presenter& presenter);

    // Whether a Drive file name holds `userID` as a whole word (pieces split
    // at white space, compared exactly).
    static bool nameMatchesUser(const std::optional<QString>& name, const QString& userID);
    // The key a downloaded file holds, when it opens under the wrapping key
    // of `userID` and is 31 characters of the key alphabet.
    static std::optional<UserMasterKey> keyFromFile(const QByteArray& content, const QString& userID);
    // Whether `key` opens the account's user key.
    static bool opensUserKey(const UserMasterKey& key, const QMWebUserKey& userKey);
    // The sealed file content of `key` for `userID`: encryptionFailed (a
    // sync error) when sealing fails.
    static QMResult<QByteArray> encryptedMasterKey(const UserMasterKey& key, const QString& userID);
    static QString keyFileName(const QString& userID); // "Master Key - <user ID>"

private:
    std::shared_ptr<QMWebClient> syncClient() const;
    QMResult<QString> currentUserID() const;
    // Signs in and exchanges the code: the operation's access token.
    QMResult<QString> signIn(const Presenter& presenter) const;
    QMResult<QList<GoogleWebFile>> fetchKeyFiles(const QString& accessToken, const QString& userID) const;
    // The start both operations share: the user, a sign-in, the Drive's
    // key files of that user.
    struct SignedInKeyFiles {
        QString userID;
        QString accessToken;
        QList<GoogleWebFile> files;
    };
    QMResult<SignedInKeyFiles> signInForKeyFiles(const Presenter& presenter) const;
    QMResult<std::optional<QMWebUserKey>> fetchAccountUserKey() const;
    void reportStorageLocation(bool stored) const;

    Services m_services;
};
