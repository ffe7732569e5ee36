// One device of the end-to-end sync test: its container, store and keychain, signed in by token or
// new.
#include "core/sync/Sync/tests/e2eclient/QMSyncE2EDevice.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManagerSyncStore.h"
#include "core/sync/NetServices/Account/QMSyncCreateUserKeyOperation.h"
#include "core/sync/Encryption/UserKeys/QMUserKeyFetcher.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMConsoleLogger.h"
#include "core/foundation/Logging/QMLogFormatter.h"
#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"
#include "core/sync/NetServices/Account/QMWebAuthTokenKeychain.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/sync/Sync/Engine/QMSyncEngine.h"
#include "core/sync/Sync/QMSyncer.h"
#include "core/sync/Sync/tests/e2eclient/QMSyncE2EOutput.h"
#include "core/sync/Sync/tests/e2eclient/QMSyncE2EUserKey.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Account/QMWebUser.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Process/Container.h"
#include "platform/logging/Log.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslConfiguration>

#include <algorithm>
#include <atomic>
#include <optional>

namespace e2eclient {

namespace {

// Passes after which a sync that keeps bringing news is reported.
constexpr int kMaxPasses = 12;

// Puts a suite of its own in place as the shared preferences. open() calls this first because
// session() and createServices() later read the server URL through QMPrefs::shared().
void installPrefs()
{
    auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(QStringLiteral("com.quillmark.e2e"), QStringLiteral("QM"));
    if (!prefs)
        fail(QStringLiteral("preferences: ") + prefs.error().description());
    QMPrefs::setSharedPrefs(*prefs);
    // QM_E2E_LOG=1 in the environment of a run writes every log line,
    // the sync log's included, to stderr (for a failing run's report).
    if (qEnvironmentVariableIntValue("QM_E2E_LOG") == 1) {
        (*prefs)->setDev_shouldShowSyncLogging(true);
        // The level is set on the default formatter, and the console logger below is given that
        // same formatter, so the setting reaches its output.
        QMLogFormatter::defaultFormatter()->setLogLevel(0x1f);
        auto logger = std::make_shared<QMConsoleLogger>();
        logger->setLogFormatter(QMLogFormatter::defaultFormatter());
        platform::Log::addLogger(logger);
    }
}

// Text that is no number, or one too large for an int, clears ok; "0" and "-3" parse but fall
// below 1. The caller's word for the argument goes into the message.
int countArgument(const QString& text, const QString& what)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1)
        fail(what + QStringLiteral(" must be a positive number: ") + text);
    return value;
}

// Serves both coordinates of the region command, with one range whose ends, -180 and 180, are
// accepted.
double coordinateArgument(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value < -180 || value > 180)
        fail(QStringLiteral("not a coordinate: ") + text);
    return value;
}

// "<uuid>: " and a sentence repeated to `bytes` characters: texts long
// enough to fill feeds, and different for every entry.
QString fillerText(const QString& uuid, int bytes)
{
    QString text = uuid + QStringLiteral(": ");
    static const QString sentence = QStringLiteral("The heron waited at the weir while the rain came in. ");
    while (text.size() < bytes)
        text += sentence;
    // The loop overshoots by up to a sentence, so the text is cut back, but never into the prefix
    // that keeps entries different. For uuid "A-1" and 10 bytes the result is "A-1: The h"; for 2
    // bytes the limit becomes 3 + 2 = 5 and "A-1: " remains.
    text.truncate(qMax(bytes, static_cast<int>(uuid.size()) + 2));
    return text;
}

// Works on the JSON of a state, not on the store. No entries at all counts as synced, while an
// entry without the "synced" key counts as not synced.
bool allEntriesSynced(const QJsonObject& dump)
{
    const QJsonArray entries = dump.value(QStringLiteral("entries")).toArray();
    return std::all_of(entries.begin(), entries.end(),
        [](const QJsonValue& entry) { return entry.toObject().value(QStringLiteral("synced")).toBool(); });
}

} // namespace

Device::Device(DeviceOptions options)
    : m_options(std::move(options))
{
}

// The order matters: preferences, then the store, then the sign-in, since seedSignIn() writes a
// user into the store opened here. Every command relies on the m_model set on the way.
void Device::open()
{
    installPrefs();
    const QMResult<QString> root = platform::Container::root();
    if (!root)
        fail(QStringLiteral("no container: ") + root.error().description());
    const QString documents = *root + QStringLiteral("/Data/Documents");
    // On a first run the container has no such folder yet, and the store file needs one to be
    // created in. An existing folder is left as it is.
    QDir().mkpath(documents);
    QMResult<std::shared_ptr<QMDataModel>> model = QMDataModel::prepareBaseContextWithStoreURL(
        QUrl::fromLocalFile(documents + QStringLiteral("/Quillmark.sqlite")));
    if (!model)
        fail(QStringLiteral("store: ") + model.error().description());
    m_model = *model;
    QMDataModel::setSharedDataModel(m_model);
    // A seeded device returns here and leaves the process's TLS defaults alone; seedSignIn() gives
    // the authorities to its web client instead.
    if (seeded()) {
        seedSignIn();
        return;
    }
    // As an authority installed on the machine: every connection of the
    // process trusts it, whichever client makes it.
    loadAuthorities();
    // defaultConfiguration() returns a copy, so the added certificates count only once it is set
    // back. Starting from the copy keeps the authorities that were already there.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(m_authorities);
    QSslConfiguration::setDefaultConfiguration(tls);
}

// Runs the commands in the order given. The loop has no step of its own: each branch must advance
// index by one for the command plus one per argument, or the same command would run again. With
// "entry Work A1 hello sync", index goes from 0 to 4 and "sync" is next.
void Device::run(const QStringList& commands)
{
    for (int index = 0; index < commands.size();) {
        const QString& command = commands[index];
        // The offset counts from the command word, so 1 is its first argument. It reads index by
        // reference, hence each branch fetches its arguments before moving index on.
        auto argument = [&](int offset) {
            if (index + offset >= commands.size())
                fail(QStringLiteral("missing argument of ") + command);
            return commands[index + offset];
        };
        if (command == QStringLiteral("create-master-key")) {
            createMasterKey();
            index += 1;
        } else if (command == QStringLiteral("enter-master-key")) {
            enterMasterKey(argument(1));
            index += 2;
        } else if (command == QStringLiteral("server-url")) {
            setServerURL(argument(1));
            index += 2;
        } else if (command == QStringLiteral("sign-in")) {
            signIn(argument(1), argument(2));
            index += 3;
        } else if (command == QStringLiteral("type-master-key")) {
            typeMasterKey(argument(1));
            index += 2;
        } else if (command == QStringLiteral("sign-out")) {
            signOut();
            index += 1;
        } else if (command == QStringLiteral("template")) {
            addTemplate(argument(1));
            index += 2;
        } else if (command == QStringLiteral("region")) {
            addRegion(argument(1), coordinateArgument(argument(2)), coordinateArgument(argument(3)));
            index += 4;
        } else if (command == QStringLiteral("records")) {
            // A context made for this one read sees what is saved in the store, not what main()
            // holds. The JSON is built on the context's own queue and carried out in held.
            std::unique_ptr<QMManagedObjectContext> reader
                = m_model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            QJsonObject held;
            reader->performAndWait([&] { held = records(*reader); });
            printLine({ { QStringLiteral("records"), held } });
            index += 1;
        } else if (command == QStringLiteral("account")) {
            printLine({ { QStringLiteral("account"), account() } });
            index += 1;
        } else if (command == QStringLiteral("journal")) {
            addJournal(argument(1), argument(2));
            index += 3;
        } else if (command == QStringLiteral("entry")) {
            putEntry(argument(1), argument(2), argument(3));
            index += 4;
        } else if (command == QStringLiteral("entries")) {
            addEntries(argument(1), argument(2), countArgument(argument(3), QStringLiteral("count")),
                countArgument(argument(4), QStringLiteral("bytes")));
            index += 5;
        } else if (command == QStringLiteral("edit")) {
            editEntry(argument(1), argument(2));
            index += 3;
        } else if (command == QStringLiteral("trash")) {
            trashEntry(argument(1));
            index += 2;
        } else if (command == QStringLiteral("delete")) {
            deleteEntry(argument(1));
            index += 2;
        } else if (command == QStringLiteral("move")) {
            moveEntry(argument(1), argument(2));
            index += 3;
        } else if (command == QStringLiteral("sync")) {
            sync();
            index += 1;
        } else if (command == QStringLiteral("attach")) {
            attach(argument(1), argument(2), argument(3));
            index += 4;
        } else if (command == QStringLiteral("lose-file")) {
            loseFile(argument(1));
            index += 2;
        } else if (command == QStringLiteral("media-wait")) {
            syncMedia(countArgument(argument(1), QStringLiteral("count")));
            index += 2;
        } else if (command == QStringLiteral("media-sync")) {
            syncMedia();
            index += 1;
        } else if (command == QStringLiteral("media")) {
            printLine({ { QStringLiteral("media"), media() } });
            index += 1;
        } else if (command == QStringLiteral("dump")) {
            printLine({ { QStringLiteral("dump"), dump() } });
            index += 1;
        } else {
            // Nothing advances index here, so the loop depends on fail() not returning. The null
            // checks throughout this class depend on it too, as the lines after them use the
            // pointer.
            fail(QStringLiteral("unknown command ") + command);
        }
    }
}

void Device::close()
{
    // Commands such as journal or entry work on the store alone, so a run can end without services
    // ever having been made.
    if (!m_services)
        return;
    // Every service, so that none still works on the store when it closes.
    std::atomic<bool> stopped = false;
    m_services->netServicesRegister().stop([&] { stopped = true; });
    waitOnMain([&] { return stopped.load(); });
}

// A seeded device builds its session from the options and does not look in the keychain. Otherwise
// the keychain and the preferences are read anew at each call, so the result follows what earlier
// commands changed there.
QMWebSession Device::session() const
{
    if (seeded())
        return { m_options.server, QMWebAuthToken { m_options.userID, m_options.token, std::nullopt } };
    std::optional<QMWebAuthToken> token;
    // The result wraps an optional: a failed read and an empty keychain both end as a session
    // without a token.
    if (QMResult<std::optional<QMWebAuthToken>> saved = QMWebAuthTokenKeychain::savedToken(
            QMNetServices::keychainService(), QMBaseNetServices::keychainAccessGroup()))
        token = *saved;
    return { QMPrefs::shared().serverURL(), token };
}

// Asks three sources in turn: the options, the saved token, then the user record in the store. The
// result is empty when none knows an account, which dump() checks before it looks for a master
// key.
QString Device::accountID() const
{
    if (seeded())
        return m_options.userID;
    if (const std::optional<QMWebAuthToken> token = session().authToken)
        return token->userID;
    return storeUserID();
}

QString Device::storeUserID() const
{
    // The ID is copied out as a string because the user object belongs to the reader context,
    // which ends with this method.
    QString userID;
    std::unique_ptr<QMManagedObjectContext> reader
        = m_model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    reader->performAndWait([&] {
        if (QMUser* user = QMUser::currentUserInContext(*reader))
            userID = user->userID();
    });
    return userID;
}

// Callers are already inside a performAndWait() block of main(), as the save must run on that
// context's queue too. A failed save ends the run, so the line a command prints afterwards stands
// for a stored change.
void Device::save()
{
    if (const QMStatus saved = main().save(); !saved)
        fail(QStringLiteral("save: ") + saved.error().description());
}

// What a finished sign-in leaves: the current user's record in the store
// and the session token in the keychain.
void Device::seedSignIn()
{
    // The record is written as JSON and read back through QMWebUser, so the seeded user passes
    // through that record's own decoding. The upload address is added only if the option was
    // given.
    QJsonObject userRecord { { QStringLiteral("id"), m_options.userID } };
    if (m_options.mediaUpload.isValid())
        userRecord.insert(QStringLiteral("syncUploadBaseUrl"), m_options.mediaUpload.toString());
    const QByteArray userJSON = QJsonDocument(userRecord).toJson();
    QMResult<QMWebUser> webUser = QMWebUser::fromJSON(userJSON);
    if (!webUser)
        fail(QStringLiteral("user record: ") + webUser.error().description());
    main().performAndWait([&] {
        // On a later run over the same container the stored user stays as earlier commands and
        // syncs left it. The return leaves just this block; the token and the authorities below
        // are still set on every run.
        if (QMUser::currentUserInContext(main()))
            return;
        if (QMResult<QMUser*> user = QMUser::updateOrCreateCurrentUserWithWebUser(*webUser, main()); !user)
            fail(QStringLiteral("user: ") + user.error().description());
        save();
    });
    // Can be dereferenced because session() always fills in the token for a seeded device, and
    // open() calls this method for no other.
    const QMWebAuthToken token = *session().authToken;
    if (const QMStatus saved = QMWebAuthTokenKeychain::save(
            token, QMNetServices::keychainService(), QMBaseNetServices::keychainAccessGroup());
        !saved)
        fail(QStringLiteral("token: ") + saved.error().description());

    loadAuthorities();
    // Needs m_authorities filled by the call above. They go to the web client of this session, not
    // to the whole process.
    QMWebClient::clientForWebSession(session())->addCertificateAuthorities(m_authorities);
}

void Device::loadAuthorities()
{
    QFile caFile(m_options.caFile);
    if (!caFile.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + m_options.caFile);
    // fromData() reports no error: a file without a readable certificate just gives an empty list,
    // so the check below is what catches a wrong file before it shows up as a failed connection. A
    // file with several certificates yields them all.
    m_authorities = QSslCertificate::fromData(caFile.readAll(), QSsl::Pem);
    if (m_authorities.isEmpty())
        fail(QStringLiteral("no certificate in ") + m_options.caFile);
}

// Needs the current user's record in the store, so a sign-in or a seeded start must come before
// it.
void Device::setUserKeyFingerprint(const QString& fingerprint)
{
    main().performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(main());
        if (!user)
            fail(QStringLiteral("no signed-in user"));
        user->setUserKeyFingerprint(fingerprint);
        save();
    });
}

// As the account does when encryption is turned on: the master key, then
// the user key registered with the server.
void Device::createMasterKey()
{
    const UserMasterKey key = UserMasterKey::randomKey(accountID());
    // Saved first, because the operation below is handed a context and no key.
    if (const QMStatus saved = key.saveToKeychain(); !saved)
        fail(QStringLiteral("master key: ") + saved.error().description());
    // The operation reads the signed-in state from the running services.
    startServices();
    std::shared_ptr<QMManagedObjectContext> context
        = m_model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    platform::OperationQueue queue(QStringLiteral("e2e.createUserKey"));
    auto operation = std::make_shared<QMSyncCreateUserKeyOperation>(context);
    queue.addOperation(operation);
    // The queue is local, so the method must not go on before the operation has ended; its error
    // is read only after that.
    if (!waitOnMain([&] { return operation->isFinished(); }))
        fail(QStringLiteral("the user key was not made"));
    if (const std::optional<QMError> error = operation->error())
        fail(QStringLiteral("user key: ") + error->description());
    // This is the form that fromUserString() reads in enterMasterKey(), so another device can be
    // given the printed text.
    printLine({ { QStringLiteral("userString"), key.userString() } });
}

// As typed: surrounding blanks are forgiven, nothing else is.
void Device::enterMasterKey(const QString& typed)
{
    const std::optional<UserMasterKey> key = UserMasterKey::fromUserString(typed.trimmed());
    if (!key)
        fail(QStringLiteral("not a master key: ") + typed);
    // A key string carries its account's ID, so a key of someone else is refused here, before the
    // keychain or the server is touched.
    if (key->accountID() != accountID())
        fail(QStringLiteral("master key of another account"));
    // Stored before the user key is fetched, so a failed download leaves the new master key in the
    // keychain. typeMasterKey() works the other way round and saves last.
    if (const QMStatus saved = key->saveToKeychain(); !saved)
        fail(QStringLiteral("master key: ") + saved.error().description());
    // The download gets the sync key store to work with and returns the key's fingerprint, which
    // then goes into the user's record in the data store. The two stores are separate, so both
    // steps are needed.
    const QMResult<QString> fingerprint
        = downloadUserKey(*key, session(), std::make_shared<CryptoKeyManagerSyncStore>());
    if (!fingerprint)
        fail(fingerprint.error().description());
    setUserKeyFingerprint(*fingerprint);
    printLine({ { QStringLiteral("masterKey"), QStringLiteral("saved") } });
}

void Device::addJournal(const QString& name, const QString& kind)
{
    // Checked before the store is touched. It also lets the comparison further down treat whatever
    // is not "encrypted" as plain.
    if (kind != QStringLiteral("plain") && kind != QStringLiteral("encrypted"))
        fail(QStringLiteral("journal kind must be plain or encrypted"));
    main().performAndWait([&] {
        QMJournal* journal = QMJournal::insertJournalWithBaseName(name, main());
        if (!journal)
            fail(QStringLiteral("journal not made: ") + name);
        journal->setWantsEncryptionValue(kind == QStringLiteral("encrypted"));
        save();
    });
    printLine({ { QStringLiteral("journal"), name } });
}

// Creates or updates, depending on the uuid. For an existing entry the journal name is neither
// used nor checked: "entry Work A1 hi" and then "entry Home A1 ho" changes the text to "ho" and
// leaves the entry in Work.
void Device::putEntry(const QString& journalName, const QString& uuid, const QString& text)
{
    main().performAndWait([&] {
        QMEntry* entry = QMEntryQueries::entryForUUID(uuid, main());
        if (!entry) {
            QMJournal* journal = QMJournal::existingJournalWithName(journalName, main());
            if (!journal)
                fail(QStringLiteral("no journal ") + journalName);
            entry = QMEntry::insertInManagedObjectContext(&main());
            entry->setUuid(uuid);
            entry->setJournal(journal);
            entry->setCreationDate(QDateTime::currentDateTimeUtc());
        }
        entry->setMarkdownText(text);
        save();
    });
    printLine({ { QStringLiteral("entry"), uuid } });
}

// Makes the whole batch under one save, numbered from 1: prefix "A" and count 3 give A-1, A-2 and
// A-3.
void Device::addEntries(const QString& journalName, const QString& prefix, int count, int bytes)
{
    main().performAndWait([&] {
        QMJournal* journal = QMJournal::existingJournalWithName(journalName, main());
        if (!journal)
            fail(QStringLiteral("no journal ") + journalName);
        for (int number = 1; number <= count; ++number) {
            const QString uuid = prefix + QLatin1Char('-') + QString::number(number);
            // Unlike putEntry(), a uuid already in use is an error here. As the save comes after
            // the loop, a clash at any number ends the run with none of the batch stored.
            if (QMEntryQueries::entryForUUID(uuid, main()))
                fail(QStringLiteral("entry exists: ") + uuid);
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&main());
            entry->setUuid(uuid);
            entry->setJournal(journal);
            entry->setCreationDate(QDateTime::currentDateTimeUtc());
            entry->setMarkdownText(fillerText(uuid, bytes));
        }
        save();
    });
    printLine({ { QStringLiteral("entries"), count } });
}

// Changes existing entries only; a mistyped uuid fails instead of making a new entry as putEntry()
// would.
void Device::editEntry(const QString& uuid, const QString& text)
{
    main().performAndWait([&] {
        QMEntry* entry = QMEntryQueries::entryForUUID(uuid, main());
        if (!entry)
            fail(QStringLiteral("no entry ") + uuid);
        entry->setMarkdownText(text);
        save();
    });
    printLine({ { QStringLiteral("edited"), uuid } });
}

void Device::trashEntry(const QString& uuid)
{
    main().performAndWait([&] {
        QMEntry* entry = QMEntryQueries::entryForUUID(uuid, main());
        // The null test comes first, so moveToTrash() is called only on a found entry; its refusal
        // fails the command as well.
        if (!entry || !entry->moveToTrash())
            fail(QStringLiteral("cannot trash ") + uuid);
        save();
    });
    printLine({ { QStringLiteral("trashed"), uuid } });
}

void Device::deleteEntry(const QString& uuid)
{
    main().performAndWait([&] {
        QMEntry* entry = QMEntryQueries::entryForUUID(uuid, main());
        if (!entry)
            fail(QStringLiteral("no entry ") + uuid);
        // Removes the object from the store itself, while trashEntry() keeps the entry and has it
        // moved to the trash.
        main().deleteObject(entry);
        save();
    });
    printLine({ { QStringLiteral("deleted"), uuid } });
}

void Device::moveEntry(const QString& uuid, const QString& journalName)
{
    QString moved;
    main().performAndWait([&] {
        QMEntry* entry = QMEntryQueries::entryForUUID(uuid, main());
        QMJournal* journal = QMJournal::existingJournalWithName(journalName, main());
        if (!entry || !journal)
            fail(QStringLiteral("cannot move ") + uuid + QStringLiteral(" to ") + journalName);
        entry->setJournal(journal);
        save();
        // Read back from the entry after the save, not taken from the argument, so a uuid that
        // changed with the move is reported next to the one given.
        moved = entry->uuid();
    });
    printLine({ { QStringLiteral("moved"), uuid }, { QStringLiteral("uuid"), moved } });
}

// Makes and registers the services without starting them, which is what signIn() needs, since no
// one is signed in yet at that point. The server URL is taken at this moment and later calls
// return early, so a server-url command has to come before the first command that needs services.
void Device::createServices()
{
    if (m_services)
        return;
    m_services
        = QMNetServices::create(m_model->coordinator(), seeded() ? m_options.server : QMPrefs::shared().serverURL());
    QMNetServices::setQuillmarkServices(m_services);
}

// Does nothing once services exist, whether an earlier command started them or a sign-in in the
// same run did.
void Device::startServices()
{
    if (m_services)
        return;
    createServices();
    std::atomic<bool> started = false;
    std::optional<QMError> failure;
    // The flag is set last: the waiting side reads failure as soon as started is true.
    m_services->startIfSignedIn([&](std::optional<QMError> error) {
        failure = error;
        started = true;
    });
    if (!waitOnMain([&] { return started.load(); }))
        fail(QStringLiteral("the services did not start"));
    if (failure)
        fail(QStringLiteral("start: ") + failure->description());
    // The completion is not taken as proof that the engine runs, so its start is waited for
    // separately. sync() goes straight on to use the syncer.
    if (!waitOnMain([&] { return m_services->syncEnabled(); }))
        fail(QStringLiteral("the sync engine did not start"));
}

// Journal pass, entry pass, record passes, again, until a round changes
// nothing in the store, the engine reports no new data and the server holds
// every entry and record as it is here.
void Device::sync()
{
    startServices();
    std::shared_ptr<QMSyncer> syncer = m_services->syncer();
    // Taken before the first pass, so a device with nothing to exchange can finish in pass 1. If
    // pass 1 brings two entries and pass 2 changes nothing, the line printed says 2.
    QJsonObject before = syncState();
    for (int pass = 1; pass <= kMaxPasses; ++pass) {
        std::atomic<bool> journalsDone = false;
        syncer->syncJournalsNowAwaiting(true, [&](QMSyncCompletionHelperStatus) { journalsDone = true; });
        if (!waitOnMain([&] { return journalsDone.load(); }))
            fail(QStringLiteral("journal pass did not end"));
        std::atomic<bool> entriesDone = false;
        std::atomic<int> status = 0;
        // The status is stored before the flag, as the wait below ends on the flag and the status
        // is then used.
        syncer->syncNow([&](QMSyncCompletionHelperStatus reported) {
            status = static_cast<int>(reported);
            entriesDone = true;
        });
        if (!waitOnMain([&] { return entriesDone.load(); }))
            fail(QStringLiteral("entry pass did not end"));
        // The state is read only after the engine is idle and the record passes are through; work
        // still running could change the store after the comparison.
        waitUntilEngineIdle(*syncer);
        runRecordPasses();
        const QJsonObject after = syncState();
        // An unchanged store is not enough on its own: an entry the server has not accepted looks
        // the same in two passes running, but its "synced" is false and forces another pass.
        if (after == before && status.load() != static_cast<int>(QMSyncCompletionHelperStatus::newData)
            && allEntriesSynced(after) && allRecordsSent(after)) {
            printLine({ { QStringLiteral("synced"), pass } });
            return;
        }
        // Each pass is compared with the one before it, not with the start, so a pass that changed
        // something needs a quiet one after it.
        before = after;
    }
    fail(QStringLiteral("sync did not become quiet"));
}

void Device::waitUntilEngineIdle(QMSyncer& syncer)
{
    std::shared_ptr<QMSyncEngine> engine = syncer.engine();
    if (!engine)
        return;
    // The pass's completion came once its own work had settled; what the
    // saves and polls started meanwhile may still run. Each entry upload in
    // flight keeps its body in the upload cache until its reply is in.
    const QDir uploads(QDir(engine->workingDirectory()).filePath(QStringLiteral("UploadCache")));
    // All three must hold in the same check, because an operation that ends may leave an upload in
    // flight. A cache folder that does not exist lists no files and counts as empty.
    const auto idle = [&] {
        return engine->operationCount() == 0 && engine->pendingDirtyCheckCount() == 0
            && uploads.entryList(QDir::Files).isEmpty();
    };
    if (!waitOnMain(idle))
        fail(QStringLiteral("the engine stayed busy"));
    // The engine saves its context on a throttle: what that later work
    // applied reaches the store (and the dump) only with that save.
    platform::ManagedObjectContext* context = engine->managedObjectContext();
    if (!context)
        return;
    // Asked only after the engine is idle, since running work could add changes again. The context
    // is read on its own queue, and only the bool leaves it.
    const auto saved = [context] {
        bool changes = false;
        context->performAndWait([&] { changes = context->hasChanges(); });
        return !changes;
    };
    if (!waitOnMain(saved))
        fail(QStringLiteral("the engine did not save its changes"));
}

QJsonObject Device::dump()
{
    QJsonArray journals;
    QJsonArray entries;
    // A fresh context: it reads what the sync engine saved, whether or not
    // the main context merged it yet.
    std::unique_ptr<QMManagedObjectContext> reader
        = m_model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    QMManagedObjectContext& context = *reader;
    // Managed objects are used inside this block alone; what leaves it are JSON values, which stay
    // valid without the reader context.
    reader->performAndWait([&] {
        for (QMJournal* journal : QMJournal::allJournalsInContext(context)) {
            journals.append(QJsonObject {
                { QStringLiteral("name"), journal->name() },
                { QStringLiteral("syncJournalID"), journal->syncJournalID() },
                { QStringLiteral("wantsEncryption"), journal->wantsEncryptionValue() },
                { QStringLiteral("isTrash"), journal->isTrashJournalValue() },
            });
        }
        QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(QMEntry::fetchRequest());
        if (!fetched)
            fail(QStringLiteral("entries: ") + fetched.error().description());
        for (QMEntry* entry : objectsAs<QMEntry>(fetched->objects)) {
            QMJournal* journal = entry->journal();
            // An entry without a remote record gives false for "synced". So does one whose change
            // ID no longer matches the remote record's, as when it was changed after the last
            // upload.
            QMRemoteEntry* remote = entry->remoteEntry();
            // An entry without a journal is still listed, with an empty journal name and "inTrash"
            // false.
            entries.append(QJsonObject {
                { QStringLiteral("uuid"), entry->uuid() },
                { QStringLiteral("journal"), journal ? journal->name() : QString() },
                { QStringLiteral("inTrash"), journal && journal->isTrashJournalValue() },
                { QStringLiteral("text"), entry->markdownText() },
                // The server accepted the entry as it is now.
                { QStringLiteral("synced"), remote && remote->changeID() == entry->changeID() },
            });
        }
    });
    const QString userID = accountID();
    // The keychain is asked only when an account is known. No account and no saved key both come
    // out as a JSON null.
    const std::optional<UserMasterKey> masterKey
        = userID.isEmpty() ? std::nullopt : UserMasterKey::fromKeychain(userID);
    return { { QStringLiteral("journals"), journals }, { QStringLiteral("entries"), entries },
        { QStringLiteral("masterKey"), masterKey ? QJsonValue(masterKey->userString()) : QJsonValue() } };
}

} // namespace e2eclient
