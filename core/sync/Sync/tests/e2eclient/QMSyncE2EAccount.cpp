// The account commands of the end-to-end device: the server setting, the
// e-mail sign-in, the typed master key, sign-out and what the device keeps
// of the account.

#include "core/sync/Sync/tests/e2eclient/QMSyncE2EDevice.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManagerSyncStore.h"
#include "core/sync/Encryption/UserKeys/QMUserKeyFetcher.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/sync/Sync/tests/e2eclient/QMSyncE2EOutput.h"
#include "core/entities/Users/QMUser.h"

#include <atomic>
#include <optional>

namespace e2eclient {

void Device::setServerURL(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QStringLiteral("https"))
        fail(QStringLiteral("not a server URL: ") + url);
    QMPrefs::shared().setServerURL(parsed);
    printLine({ { QStringLiteral("serverURL"), QMPrefs::shared().serverURL().toString() } });
}

void Device::signIn(const QString& email, const QString& password)
{
    createServices();
    std::atomic<bool> done = false;
    std::optional<QMResult<QMWebUser>> outcome;
    m_services->authManager()->authenticate(email, password, [&](QMResult<QMWebUser> result) {
        outcome = std::move(result);
        done = true;
    });
    if (!waitOnMain([&] { return done.load(); }))
        fail(QStringLiteral("the sign-in did not end"));
    if (!outcome->ok())
        fail(QStringLiteral("sign-in: ") + outcome->error().description());
    // A finished sign-in starts the services, the sync engine among them.
    if (!waitOnMain([&] { return m_services->syncEnabled(); }))
        fail(QStringLiteral("the sync engine did not start after the sign-in"));
    // The user refresher's first fetch runs on its own; the device stores the
    // sign-in's record at once, as that refresh does, so what follows finds it.
    main().performAndWait([&] {
        if (QMResult<QMUser*> user = QMUser::updateOrCreateCurrentUserWithWebUser(**outcome, main()); !user)
            fail(QStringLiteral("user: ") + user.error().description());
        save();
    });
    printLine({ { QStringLiteral("signedIn"), (*outcome)->userID.value_or(QString()) } });
}

// The key is kept only once it opens the account's user key: a mistyped or
// stale key never replaces anything.
void Device::typeMasterKey(const QString& typed)
{
    const std::optional<UserMasterKey> key = UserMasterKey::fromUserString(typed.trimmed());
    if (!key)
        fail(QStringLiteral("not a master key: ") + typed);
    const QString userID = accountID();
    if (userID.isEmpty())
        fail(QStringLiteral("not signed in"));
    if (key->accountID() != userID)
        fail(QStringLiteral("master key of another account"));
    QMUserKeyFetcher fetcher(m_model->coordinator());
    std::atomic<bool> done = false;
    QMUserKeyFetcher::UserKeyResult outcome;
    fetcher.fetchUserKey(*key, session(), [&](const QMUserKeyFetcher::UserKeyResult& result) {
        outcome = result;
        done = true;
    });
    if (!waitOnMain([&] { return done.load(); }))
        fail(QStringLiteral("the account's user key was not checked"));
    switch (outcome.kind) {
    case QMUserKeyFetcher::UserKeyResult::Kind::existingKey:
    case QMUserKeyFetcher::UserKeyResult::Kind::downloadedNewKey:
        break;
    case QMUserKeyFetcher::UserKeyResult::Kind::noKeyOnAccount:
        fail(QStringLiteral("the account has no user key"));
    case QMUserKeyFetcher::UserKeyResult::Kind::error:
        fail(QStringLiteral("user key: ")
            + (outcome.error ? outcome.error->description() : QStringLiteral("unknown error")));
    }
    if (const QMStatus saved = key->saveToKeychain(); !saved)
        fail(QStringLiteral("master key: ") + saved.error().description());
    printLine({ { QStringLiteral("masterKey"), QStringLiteral("saved") } });
}

void Device::signOut()
{
    // Sign-out works on the process's running services.
    startServices();
    std::atomic<bool> done = false;
    QMNetServices::signOutCurrentUser([&] { done = true; });
    if (!waitOnMain([&] { return done.load(); }))
        fail(QStringLiteral("the sign-out did not end"));
    printLine({ { QStringLiteral("signedOut"), true } });
}

QJsonObject Device::account()
{
    const std::optional<QMWebAuthToken> token = session().authToken;
    const QString userID = accountID();
    const bool masterKey = !userID.isEmpty() && UserMasterKey::fromKeychain(userID).has_value();
    return { { QStringLiteral("token"), token ? QJsonValue(token->userID) : QJsonValue() },
        { QStringLiteral("keys"), static_cast<int>(CryptoKeyManagerSyncStore().listAvailableKeys().size()) },
        { QStringLiteral("masterKey"), masterKey } };
}

} // namespace e2eclient
