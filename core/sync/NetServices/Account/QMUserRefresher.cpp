// Keeping the local user in step with the server's account at each start and poll, and the user's
// key pair.
#include "core/sync/NetServices/Account/QMUserRefresher.h"

#include "core/sync/Encryption/QMCloudKit.h"
#include "core/sync/Encryption/UserKeys/QMUserKeyFetcher.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Network/QMNetPollingManager.h"
#include "core/sync/NetServices/Account/QMSyncCreateUserKeyOperation.h"
#include "core/sync/NetServices/Account/QMUserRefresherDelegate.h"
#include "core/sync/NetServices/Account/QMUserRefresherNetworkDelegate.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMContextFetching.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMNotificationNames.h"
#include "core/foundation/Support/QMTestingProcess.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMUserKeyLocation.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Account/QMWebUser.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

// Does no store work: the context and the key fetcher are built on first use by context(), which
// needs the net services to be alive at that moment.
QMUserRefresher::QMUserRefresher(std::weak_ptr<QMBaseNetServices> netServices)
    : m_netServices(std::move(netServices))
{
}

QMUserRefresher::~QMUserRefresher()
{
    platform::NotificationCenter::defaultCenter().removeObserver(m_pollObserver);
}

// The weak pointer is made strong under the lock and returned, so callers use the delegate with
// the lock released and must expect null.
std::shared_ptr<QMUserRefresherNetworkDelegate> QMUserRefresher::netDelegate() const
{
    const std::lock_guard lock(m_mutex);
    return m_netDelegate.lock();
}

void QMUserRefresher::setNetDelegate(std::weak_ptr<QMUserRefresherNetworkDelegate> delegate)
{
    const std::lock_guard lock(m_mutex);
    m_netDelegate = std::move(delegate);
}

std::shared_ptr<QMUserRefresherDelegate> QMUserRefresher::delegate() const
{
    const std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void QMUserRefresher::setDelegate(std::weak_ptr<QMUserRefresherDelegate> delegate)
{
    const std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

bool QMUserRefresher::isGeneratingKey() const
{
    const std::lock_guard lock(m_mutex);
    return m_generatingKey;
}

QMUserRefresher::RunState QMUserRefresher::runState() const
{
    // Returns a copy of the running flag, session and client taken together, so a caller never
    // combines the session of one start with the client of another.
    const std::lock_guard lock(m_mutex);
    return m_state;
}

QMManagedObjectContext& QMUserRefresher::context()
{
    // Builds the context and m_userKeyFetcher together, exactly once, whichever thread comes
    // first. The fetcher is null until then, so code that uses it has to call context()
    // beforehand.
    std::call_once(m_contextOnce, [this] {
        const std::shared_ptr<QMBaseNetServices> owner = netServices();
        Q_ASSERT_X(owner, "QMUserRefresher", "the refresher outlived its net services");
        // The assertion above vanishes in builds without assertions; this check still stops the
        // process there, before the null owner is dereferenced.
        if (!owner)
            qFatal("The user refresher was used without its net services.");
        m_context
            = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        m_context->setPersistentStoreCoordinator(&owner->persistentStoreCoordinator());
        // When a save conflicts with the store, the properties changed in this context win and the
        // others keep the store's values.
        m_context->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
        setMakesAutomatedChanges(*m_context, true);
        m_userKeyFetcher = std::make_unique<QMUserKeyFetcher>(owner->persistentStoreCoordinator());
    });
    return *m_context;
}

// Takes effect only while stopped. A second start keeps the first session and client and merely
// runs its completion, so changing the session takes a stop first. The completion does not wait
// for the user to be fetched.
void QMUserRefresher::start(const QMWebSession& session, Completion completion)
{
    bool startNow = false;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_state.running) {
            m_state.running = true;
            m_state.session = session;
            m_state.client = QMWebClient::clientForWebSession(session);
            startNow = true;
        }
    }
    if (startNow) {
        std::weak_ptr<QMUserRefresher> weak = weak_from_this();
        // Drops any earlier registration before m_pollObserver is overwritten; otherwise its token
        // would be lost and one notification would trigger two refreshes.
        platform::NotificationCenter::defaultCenter().removeObserver(m_pollObserver);
        // The block holds the refresher weakly, since a strong pointer kept by the notification
        // center would stop the destructor, and its removal of the observer, from ever running.
        m_pollObserver = platform::NotificationCenter::defaultCenter().addObserver(
            QMNetServicesPollNowNotification, nullptr, {}, [weak](const platform::Notification&) {
                if (std::shared_ptr<QMUserRefresher> self = weak.lock())
                    self->updateUser();
            });
        updateUser();
    }
    if (completion)
        completion();
}

// Ends the session at once but holds back the completion while a key generation or a cloud save is
// still running, so that the caller does not go on while they still write.
void QMUserRefresher::stop(Completion completion)
{
    bool wasRunning = false;
    bool awaitGeneration = false;
    {
        const std::lock_guard lock(m_mutex);
        wasRunning = m_state.running;
        // Clearing the whole state makes updateUser return early and makes a user reply still on
        // its way fail its session check.
        m_state = RunState {};
        if ((m_generatingKey || m_cloudSavesUnderWay > 0) && completion) {
            m_stopsAwaitingGeneration.push_back(std::move(completion));
            awaitGeneration = true;
        }
    }
    if (wasRunning)
        platform::NotificationCenter::defaultCenter().removeObserver(m_pollObserver);
    // Called outside the lock, because the completion may call back into the refresher and m_mutex
    // is not recursive.
    if (!awaitGeneration && completion)
        completion();
}

// The deletions run on the context's queue, after the work already waiting there. When the save
// fails, they are discarded with work.reset() so that a later save does not carry them along. The
// completion runs in both cases.
void QMUserRefresher::reset(Completion completion)
{
    QMManagedObjectContext& work = context();
    work.perform([&work, completion = std::move(completion)] {
        QMSyncEngineLogInfo("Signing out user");
        qm_deleteAllInstancesOfEntity(work, QStringLiteral("User"));
        qm_deleteAllInstancesOfEntity(work, QStringLiteral("FeatureEnrollment"));
        if (const QMStatus saved = work.save(); !saved) {
            QMSyncEngineLogError("Error clearing user refresher data: %@", saved.error().description());
            work.reset();
        }
        if (completion)
            completion();
    });
}

void QMUserRefresher::updateUser(std::function<void(bool)> completion)
{
    const RunState state = runState();
    if (!state.client || !state.session)
        return;
    std::weak_ptr<QMUserRefresher> weak = weak_from_this();
    // Shared because the success and the failure callback both need the one completion. It may
    // hold an empty function, hence the test of *shared before each call.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(completion));
    const QMWebSession session = *state.session;
    bool checkCopy = false;
    {
        const std::lock_guard lock(m_mutex);
        // m_keyStoredInCloud has three states: none for not known yet, else whether a copy exists.
        // The cloud is asked again at each refresh until the answer is known.
        checkCopy = !m_keyStoredInCloud.has_value();
    }
    // Not waited for. If its answer comes after the user reply, syncUserKeyLocation finds the
    // state unknown and leaves the report to a later refresh.
    if (checkCopy)
        checkCloudKeyCopy(session);
    state.client->fetchCurrentUser(
        [weak, shared, session](const QMWebUser& webUser) {
            if (std::shared_ptr<QMUserRefresher> self = weak.lock()) {
                // The running flag alone would not do: after a stop and a start for another
                // account it is true again, and the old reply would overwrite the new account's
                // user.
                const RunState now = self->runState();
                // A reply for a session that has ended is not applied.
                if (now.running && now.session == session)
                    self->applyWebUser(webUser, session);
            }
            if (*shared)
                (*shared)(true);
        },
        [weak, shared](const QMError& error) {
            std::shared_ptr<QMUserRefresher> self = weak.lock();
            // A cancelled request, or an error arriving after stop, is neither logged nor shown,
            // yet the completion still gets false.
            const bool cancelled = error.code() == QMUserCancelledError;
            if (self && self->runState().running && !cancelled) {
                QMSyncEngineLogWarn("USER SYNC - Failed to fetch current user: %@", error.description());
                if (const std::shared_ptr<QMUserRefresherDelegate> ui = self->delegate())
                    ui->userRefresherDidReceiveError(*self, error);
            }
            if (*shared)
                (*shared)(false);
        });
}

// Does the work on the user record in one blocking pass on the context's queue, gathering what is
// to follow in created, saved and resets. The resets, the key location report and the first sync
// come after that pass.
void QMUserRefresher::applyWebUser(const QMWebUser& webUser, const QMWebSession& session)
{
    const std::shared_ptr<QMUserRefresherNetworkDelegate> delegate = netDelegate();
    if (delegate)
        delegate->clearErrorForAccount();

    bool created = false;
    bool saved = true;
    SyncResets resets;
    QMManagedObjectContext& work = context();
    work.performAndWait([&] {
        bool changed = false;
        QMUser* user = QMUser::currentUserInContext(work);
        if (user) {
            changed = user->updateFromWebUser(webUser);
        } else if (QMResult<QMUser*> made = QMUser::updateOrCreateCurrentUserWithWebUser(webUser, work); made) {
            user = *made;
            // A new user counts as changed too, or it would not reach the save below.
            changed = created = true;
        }
        // The platform account's record name goes into the request headers:
        // asked again for a changed user, else only while none is kept.
        if (!isTestingProcess() && netServices())
            QMCloudKit::fetchUserRecordIDIfNecessary(
                QMCloudKit::loginContainerIdentifier(), changed, [](std::optional<QString>) {});
        // With no user found or made, created is still false and resets is empty, so neither a
        // first sync nor a reset follows.
        if (!user)
            return;

        if (user->encryptionEnabled() && session.authToken) {
            // Brings this device's key pair up to date with the account's.
            if (const std::optional<UserMasterKey> key = UserMasterKey::fromKeychain(session.authToken->userID))
                m_userKeyFetcher->fetchUserKey(*key, session);
        }

        if (changed) {
            QMSyncEngineLogInfo("USER SYNC - Updated user %@", user->userID());
            if (delegate)
                delegate->updateJournalOrderIfNecessary(*user);
            // A failed save leaves the block before the encryption step, so no key is generated
            // for a user record that is not stored. The saved flag also holds back the first sync.
            if (const QMStatus result = work.save(); !result) {
                QMSyncEngineLogWarn("USER SYNC - Error updating user: %@", result.error().description());
                if (const std::shared_ptr<QMUserRefresherDelegate> ui = this->delegate())
                    ui->userRefresherDidReceiveError(*this, result.error());
                saved = false;
                return;
            }
            platform::DispatchQueue::main().async(
                [] { platform::NotificationCenter::defaultCenter().post(QMNotificationName::userWasUpdated); });
        } else {
            QMSyncEngineLogVerbose("No change to user");
        }
        // Reached for an unchanged user as well, so each poll can retry a key generation or a
        // recovery that failed earlier.
        checkSignInWithAppleUpgrade(*user);
        configureEncryption(*user, session);
        resets = syncResetsRequested(webUser, work);
    });
    // The block above only reads which resets are due; they are carried out here, once it has
    // released the context's queue.
    resetSyncStates(resets);
    syncUserKeyLocation(webUser);
    if (saved && created && delegate)
        delegate->syncJournalsAndEntriesNow();
}

namespace {

// A request date later than the device's last reset (none counts as
// earliest) asks for one more reset; an equal date has had it.
bool resetIsRequested(const std::optional<QDateTime>& requested, const QDateTime& lastReset)
{
    // With a last reset at 10:00, a request of 10:05 gives true and one of 10:00 gives false.
    // Without any last reset, every valid request gives true.
    return requested && requested->isValid() && (!lastReset.isValid() || lastReset < *requested);
}

QString resetDateText(const QDateTime& date)
{
    return date.isValid() ? date.toString(Qt::ISODateWithMs) : QStringLiteral("null");
}

} // namespace

QMUserRefresher::SyncResets QMUserRefresher::syncResetsRequested(
    const QMWebUser& webUser, QMManagedObjectContext& context)
{
    QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(context);
    if (!globals)
        return {};
    // The resets stamp their dates from contexts of their own; this one
    // must read what they saved, or it would ask for the same reset again.
    context.refreshObject(globals, true);
    SyncResets resets;
    const QDateTime lastBasalt = globals->lastBasaltResetDate();
    if (resetIsRequested(webUser.basaltSyncResetRequested, lastBasalt)) {
        QMSyncEngineLogInfo(
            "Resetting basalt sync state because the server basalt request date (%@) is beyond our local one (%@)",
            resetDateText(*webUser.basaltSyncResetRequested), resetDateText(lastBasalt));
        resets.basalt = true;
    }
    const QDateTime lastJuniper = globals->lastJuniperResetDate();
    if (resetIsRequested(webUser.juniperSyncResetRequested, lastJuniper)) {
        QMSyncEngineLogInfo(
            "Resetting juniper sync state because the server juniper request date (%@) is beyond our local one (%@)",
            resetDateText(*webUser.juniperSyncResetRequested), resetDateText(lastJuniper));
        resets.juniper = true;
    }
    return resets;
}

void QMUserRefresher::resetSyncStates(const SyncResets& resets)
{
    // Nothing is stamped when the delegate is missing, so the stored dates stay behind the
    // server's and a later refresh finds the same request again.
    const std::shared_ptr<QMUserRefresherNetworkDelegate> delegate = netDelegate();
    if (!delegate)
        return;
    if (resets.basalt)
        delegate->resetBasaltSyncState({});
    if (resets.juniper)
        delegate->resetJuniperSyncState();
}

void QMUserRefresher::checkSignInWithAppleUpgrade(QMUser& user)
{
    // Compares the whole list, so an account that has a second way to sign in besides the Apple ID
    // does not match, nor does one with no types.
    if (user.typedAuthTypes() != QList<QMUserAuthType> { QMUserAuthTypeAppleID })
        return;
    QMPrefs& prefs = QMPrefs::shared();
    if (!prefs.shouldShowCloudkitUpgrade())
        return;
    // Cleared before the offer, so that it is made once whatever the answer.
    prefs.setShouldShowCloudkitUpgrade(false);
    if (const std::shared_ptr<QMUserRefresherDelegate> ui = delegate())
        ui->userRefresherRequestsSignInWithAppleUpgrade(*this);
}

void QMUserRefresher::configureEncryption(QMUser& user, const QMWebSession& session)
{
    // An account without a user key gets one (and a master key with it).
    if (!user.encryptionEnabled()) {
        generateUserKey();
        return;
    }
    if (!session.authToken) {
        QMSyncEngineLogWarn("Unable to configure encryption: %@", QStringLiteral("No user is currently signed in."));
        return;
    }
    // An account with encryption whose master key is missing on this device goes to the cloud
    // copy. A new key is not made, since it could not open the private key sealed by the old one.
    const std::optional<UserMasterKey> key = UserMasterKey::fromKeychain(session.authToken->userID);
    if (!key) {
        recoverMasterKeyFromCloud(session);
        return;
    }
    if (QMPrefs::shared().onlyStoreMasterKeyLocally() || !cloudCopyIsPossible())
        return;
    std::weak_ptr<QMUserRefresher> weak = weak_from_this();
    // Queued, not called directly, so it runs after applyWebUser's block has ended and still on
    // the context's queue, which saveMasterKeyToCloudIfNeeded needs to read the user.
    context().perform([weak, key = *key] {
        if (std::shared_ptr<QMUserRefresher> self = weak.lock())
            self->saveMasterKeyToCloudIfNeeded(key);
    });
}

bool QMUserRefresher::cloudCopyIsPossible()
{
    return QMCloudKit::clientContainer().currentUserRecordName().ok();
}

void QMUserRefresher::checkCloudKeyCopy(const QMWebSession& session)
{
    if (!session.authToken) {
        const std::lock_guard lock(m_mutex);
        // Without a token there is no user ID to look a copy up by, so the state is settled as "no
        // copy" and not left unknown.
        m_keyStoredInCloud = false;
        return;
    }
    std::weak_ptr<QMUserRefresher> weak = weak_from_this();
    UserMasterKey::fetchCloudKitRecord(
        session.authToken->userID, [weak](std::optional<UserMasterKey> key, std::optional<QMError> error) {
            std::shared_ptr<QMUserRefresher> self = weak.lock();
            if (!self)
                return;
            if (error) {
                // Unknown stays unknown: the next refresh asks again.
                QMLogError(
                    "We tried to fetch the master key from CloudKit, but there was an error: %@", error->description());
                return;
            }
            const std::lock_guard lock(self->m_mutex);
            // Set only while still unknown: a save or a recovery may have stored true since this
            // question was asked, and an older "no copy" answer must not undo that.
            if (!self->m_keyStoredInCloud)
                self->m_keyStoredInCloud = key.has_value();
        });
}

void QMUserRefresher::recoverMasterKeyFromCloud(const QMWebSession& session)
{
    // Dereferences the token without a test, so the caller must have checked it, as
    // configureEncryption does.
    const QString userID = session.authToken->userID;
    std::weak_ptr<QMUserRefresher> weak = weak_from_this();
    UserMasterKey::fetchCloudKitRecord(
        userID, [weak, session](std::optional<UserMasterKey> key, std::optional<QMError> error) {
            std::shared_ptr<QMUserRefresher> self = weak.lock();
            if (!self)
                return;
            if (key) {
                // The keychain comes first. If the key cannot be kept, no state is changed and
                // nothing is posted, and the next refresh finds the key still missing and tries
                // again.
                if (const QMStatus saved = key->saveToKeychain(); !saved) {
                    QMSyncEngineLogInfo(
                        "Fetched master key from CloudKit, but encountered an error while trying to save it: %@",
                        saved.error().localizedDescription());
                    QMSyncEngineLogWarn("Unable to configure encryption: %@", saved.error().localizedDescription());
                    return;
                }
                QMSyncEngineLogInfo("Fetched master key from CloudKit");
                {
                    const std::lock_guard lock(self->m_mutex);
                    self->m_keyStoredInCloud = true;
                }
                // This device's key pair follows the account's with the key.
                self->context();
                // The call to context() before this line is made for its side effect, as it
                // creates m_userKeyFetcher.
                self->m_userKeyFetcher->fetchUserKey(*key, session);
                platform::DispatchQueue::main().async([] {
                    platform::NotificationCenter::defaultCenter().post(
                        QMNotificationName::encryptionKeyStatusDidChangeNotification);
                });
                return;
            }
            // An error does not show that the copy is missing, so the user's flag is left alone;
            // only an answer with neither key nor error goes on to clear it.
            if (error) {
                QMSyncEngineLogWarn("Unable to configure encryption: %@", error->description());
                return;
            }
            // No copy: a flag saying otherwise is wrong.
            self->context().perform([weak] {
                const std::shared_ptr<QMUserRefresher> owner = weak.lock();
                if (!owner)
                    return;
                QMManagedObjectContext& work = owner->context();
                QMUser* user = QMUser::currentUserInContext(work);
                if (user && user->hasSavedMasterKeyToCloudKitValue()) {
                    // Clearing the flag lets saveMasterKeyToCloudIfNeeded upload again once this
                    // device has a key; while it is set, that method returns early.
                    user->setHasSavedMasterKeyToCloudKitValue(false);
                    saveIfPossible(work);
                }
            });
            QMSyncEngineLogWarn(
                "Unable to configure encryption: %@", QStringLiteral("A master encryption key is required"));
        });
}

void QMUserRefresher::saveMasterKeyToCloudIfNeeded(const UserMasterKey& key)
{
    QMManagedObjectContext& work = context();
    QMUser* user = QMUser::currentUserInContext(work);
    // The flag is kept on the user record, so a copy made once is not uploaded again at every
    // poll.
    if (!user || user->hasSavedMasterKeyToCloudKitValue())
        return;
    QMSyncEngineLogInfo("Saving master key to CloudKit");
    {
        const std::lock_guard lock(m_mutex);
        // Counted before the request starts, so a stop arriving from now on waits for it. Each way
        // out of the callback with a living refresher must reach endCloudSave once, or that stop
        // would never complete.
        ++m_cloudSavesUnderWay;
    }
    std::weak_ptr<QMUserRefresher> weak = weak_from_this();
    key.saveToCloudKit([weak](std::optional<QMError> error) {
        std::shared_ptr<QMUserRefresher> self = weak.lock();
        if (!self)
            return;
        // This error means that the record is already there, so it is handled as a success: the
        // flag is set just as after a save of our own.
        const bool exists = error && error->is(platform::CloudErrorDomain, platform::CloudErrorServerRecordChanged);
        if (error && !exists) {
            QMSyncEngineLogWarn("Unable to save master key to CloudKit: %@", error->description());
            self->endCloudSave();
            return;
        }
        if (exists)
            QMSyncEngineLogInfo("Master key already exists in CloudKit");
        else
            QMSyncEngineLogInfo("Saved master key to CloudKit");
        {
            const std::lock_guard lock(self->m_mutex);
            self->m_keyStoredInCloud = true;
        }
        self->context().perform([weak] {
            const std::shared_ptr<QMUserRefresher> owner = weak.lock();
            if (!owner)
                return;
            QMManagedObjectContext& work = owner->context();
            if (QMUser* current = QMUser::currentUserInContext(work)) {
                current->setHasSavedMasterKeyToCloudKitValue(true);
                saveIfPossible(work);
            }
            platform::DispatchQueue::main().async([] {
                platform::NotificationCenter::defaultCenter().post(QMNotificationName::userKeyWasSavedToCloudKit);
            });
            // Ended only after the flag has been saved, and also when there is no user any more.
            // Ending it in the outer callback would let a waiting stop complete with this write
            // still queued.
            owner->endCloudSave();
        });
    });
}

// The caller must hold m_mutex. With two saves running and no generation, the first to end leaves
// the count at 1 and gets an empty list; the second brings it to 0 and gets the waiting stops. The
// swap empties the member, so each stop is run once.
std::vector<QMUserRefresher::Completion> QMUserRefresher::takeStopsIfIdleLocked()
{
    std::vector<Completion> stops;
    if (!m_generatingKey && m_cloudSavesUnderWay == 0)
        stops.swap(m_stopsAwaitingGeneration);
    return stops;
}

void QMUserRefresher::endCloudSave()
{
    std::vector<Completion> stops;
    {
        const std::lock_guard lock(m_mutex);
        --m_cloudSavesUnderWay;
        stops = takeStopsIfIdleLocked();
    }
    // Run after the lock is released, for a completion that starts the refresher again would
    // otherwise block on m_mutex.
    for (const Completion& stopped : stops)
        stopped();
}

void QMUserRefresher::syncUserKeyLocation(const QMWebUser& webUser)
{
    std::optional<bool> stored;
    std::shared_ptr<QMWebClient> client;
    {
        const std::lock_guard lock(m_mutex);
        stored = m_keyStoredInCloud;
        client = m_state.client;
    }
    // Nothing is reported while the cloud's answer is unknown, as a guess could delete a correct
    // entry, or after stop has cleared the client.
    if (!stored || !client)
        return;
    const bool listed = webUser.isUserKeyStoredInCloudKit();
    // When the server sends a location list, a difference is reported: stored but not listed adds
    // the entry, listed but not stored removes it. When it sends none, only an existing copy is
    // worth reporting.
    const bool report = webUser.masterKeyStorageLocations ? *stored != listed : *stored;
    if (!report)
        return;
    // The update returns its answer directly, so it runs on a global queue to keep the caller from
    // waiting. It captures the client and not the refresher, and so completes even if the
    // refresher goes away.
    platform::DispatchQueue::global().async([client, kept = *stored] {
        const QMResult<QByteArray> answered
            = QMUpdateUserKeyLocation(*client, QMWebUser::UserKeyStorageLocation::cloudKit, kept);
        if (!answered && kept)
            QMLogError("Error updating user key location: %@", answered.error().description());
        else if (!answered)
            QMLogError("Error deleting user key location: %@", answered.error().description());
    });
}

void QMUserRefresher::generateUserKey()
{
    {
        const std::lock_guard lock(m_mutex);
        // Tested and set under one lock, so two refreshes close together cannot both start an
        // operation.
        if (m_generatingKey) {
            QMSyncEngineLogDebug("Skipping key generation because it's already in progress");
            return;
        }
        m_generatingKey = true;
    }
    // Shared by all refreshers and never deleted, so a running operation does not lose its queue
    // when its refresher is destroyed.
    static platform::OperationQueue* queue = new platform::OperationQueue(QStringLiteral("QMUserRefresher.userKey"));
    // Called so that m_context exists, because the next statement reads the member directly.
    context();
    auto operation = std::make_shared<QMSyncCreateUserKeyOperation>(
        std::static_pointer_cast<platform::ManagedObjectContext>(m_context));
    std::weak_ptr<QMUserRefresher> weak = weak_from_this();
    // The block belongs to the operation; a strong pointer to it in there would be a cycle that
    // keeps the operation alive.
    std::weak_ptr<QMSyncCreateUserKeyOperation> weakOperation = operation;
    operation->setCompletionBlock([weak, weakOperation] {
        std::shared_ptr<QMUserRefresher> self = weak.lock();
        if (!self)
            return;
        const std::shared_ptr<QMSyncCreateUserKeyOperation> finished = weakOperation.lock();
        const std::optional<QMError> error = finished ? finished->error() : std::nullopt;
        // Looks for the master key and not at the error, since an operation can fail after the key
        // was saved. The result affects the log alone.
        if (!UserMasterKey::keyForCurrentUser()) {
            if (error)
                QMSyncEngineLogWarn("Unable to configure encryption: %@", error->description());
            else
                QMSyncEngineLogWarn("Unable to generate a user key, but we have no information about why.");
        }
        std::vector<Completion> stops;
        {
            const std::lock_guard lock(self->m_mutex);
            // Cleared after success and failure alike, so a later refresh can try again. Taking
            // the waiting stops under the same lock means that a stop arriving now is either in
            // the list or sees the flag already false.
            self->m_generatingKey = false;
            stops = self->takeStopsIfIdleLocked();
        }
        for (const Completion& stopped : stops)
            stopped();
    });
    // Added last, because the operation may start and finish at once and its completion block has
    // to be set by then.
    queue->addOperation(operation);
}
