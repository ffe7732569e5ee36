// One device of the end-to-end sync test: a process with its own container
// (QUILLMARK_HOME, set by the test), its own store and keychain, signed in
// to the test sync server the way a finished sign-in leaves a device (the
// saved token and the current user record), driven by commands given as
// arguments and run in order:
//
//   create-master-key            prints {"userString": ...}
//   enter-master-key <typed>     the key as the user typed it
//   journal <name> plain|encrypted
//   entry <journal> <uuid> <text>   adds the entry or replaces its text
//   trash <uuid>
//   sync                         passes until one brings nothing new
//   dump                         the store's journals and entries and the
//                                kept master key as JSON
//
// Options (before the commands): --server <url> --ca <PEM file>
// --user <ID> --token <token>. Every command prints one JSON line on
// stdout; a failing command prints {"error": ...} and ends the run with
// exit status 1.

#include "QMCore/DataModel/QMDataModel.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Entries/QMEntryQueries.h"
#include "QMCore/Encryption/UserMasterKey.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Objects/QMObjectsAs.h"
#include "QMCore/NetServices/QMNetServices.h"
#include "QMCore/NetServices/QMWebAuthTokenKeychain.h"
#include "QMCore/Preferences/QMPrefs.h"
#include "QMCore/Sync/QMSyncer.h"
#include "QMCore/Users/QMUser.h"
#include "QMCore/WebClient/QMWebClient.h"
#include "QMCore/WebRecords/QMWebUser.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/foundation/Container.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

// How long one step may take before the run gives up (a bound for a
// broken run, never a timing check).
constexpr auto kStepBound = 60s;
// Passes after which a sync that keeps bringing news is reported.
constexpr int kMaxPasses = 12;

// Result of the command line: the first four fields must be given, while `commands` holds the
// remaining words unparsed and may be empty, in which case the run only opens and closes the
// device.
struct Options {
    QUrl server;
    QString caFile;
    QString userID;
    QString token;
    QStringList commands;
};

// Compact JSON escapes line breaks inside strings, so one call gives exactly one output line even
// for an entry text of several lines. The flush hands the line to a reader on a pipe at once
// instead of when the buffer fills.
void printLine(const QJsonObject& line)
{
    std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Ends the process on the spot, from inside a context block or callback too: no destructors run
// and Device::close() is not reached. _Exit need not flush stdio, so the line must be flushed
// first. Since it does not return, callers use the checked value right after the `if` without an
// else.
[[noreturn]] void fail(const QString& message)
{
    printLine({ { QStringLiteral("error"), message } });
    std::fflush(stdout);
    std::_Exit(1);
}

// Runs the main queue until `done` holds or the bound of 60 seconds passes, and returns false in
// the latter case. Callbacks delivered on the main queue can run only while something like this
// drives it, so a plain blocking wait here would hold up the very work it waits for. Work left on
// the queue is drained in both cases.
bool waitOnMain(const std::function<bool()>& done)
{
    const bool held = platform::runMainQueueUntil(done, kStepBound);
    platform::DispatchQueue::drainMainQueue();
    return held;
}

// Reads name and value pairs from index 1, after the program name, up to the first word without
// leading dashes. With "--server U --ca F --user I --token T sync dump" the loop stops at index 9
// and the commands are "sync" and "dump". An option given twice keeps its last value; an unknown
// one rejects the whole line.
std::optional<Options> parseOptions(const QStringList& arguments)
{
    Options options;
    int index = 1;
    for (; index + 1 < arguments.size() && arguments[index].startsWith(QStringLiteral("--")); index += 2) {
        const QString& name = arguments[index];
        const QString& value = arguments[index + 1];
        if (name == QStringLiteral("--server"))
            options.server = QUrl(value);
        else if (name == QStringLiteral("--ca"))
            options.caFile = value;
        else if (name == QStringLiteral("--user"))
            options.userID = value;
        else if (name == QStringLiteral("--token"))
            options.token = value;
        else
            return std::nullopt;
    }
    // A dashed word at the very end has no value, so the loop leaves it here as a command, and
    // run() then refuses it as unknown.
    options.commands = arguments.mid(index);
    // A server that was not given is a default QUrl, which is invalid, so this check covers
    // missing options as well as malformed ones.
    if (!options.server.isValid() || options.caFile.isEmpty() || options.userID.isEmpty() || options.token.isEmpty())
        return std::nullopt;
    return options;
}

// Holds the state of one run. open() must come first, since the commands work on the model it
// sets; run() then carries out the commands, and close() stops the services. These are created by
// the first "sync", so a run without one makes no server contact through them.
class Device {
public:
    explicit Device(Options options)
        : m_options(std::move(options))
    {
    }

    void open()
    {
        installPrefs();
        const QMResult<QString> root = platform::Container::root();
        if (!root)
            fail(QStringLiteral("no container: ") + root.error().description());
        const QString documents = *root + QStringLiteral("/Data/Documents");
        QDir().mkpath(documents);
        QMResult<std::shared_ptr<QMDataModel>> model = QMDataModel::prepareBaseContextWithStoreURL(
            QUrl::fromLocalFile(documents + QStringLiteral("/Quillmark.sqlite")));
        if (!model)
            fail(QStringLiteral("store: ") + model.error().description());
        // The model must be set before seedSignIn(), which reaches the store through main().
        m_model = *model;
        QMDataModel::setSharedDataModel(m_model);
        seedSignIn();
    }

    void run(const QStringList& commands)
    {
        // Each branch moves the index past the command and its arguments, so the loop header has
        // no step of its own. For "entry J U T sync" the arguments are read at offsets 1 to 3, the
        // index grows by 4, and the next round finds "sync".
        for (int index = 0; index < commands.size();) {
            const QString& command = commands[index];
            // Arguments are taken by position alone. Running past the end of the list ends the
            // process before the command has changed anything.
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
            } else if (command == QStringLiteral("journal")) {
                addJournal(argument(1), argument(2));
                index += 3;
            } else if (command == QStringLiteral("entry")) {
                putEntry(argument(1), argument(2), argument(3));
                index += 4;
            } else if (command == QStringLiteral("trash")) {
                trashEntry(argument(1));
                index += 2;
            } else if (command == QStringLiteral("sync")) {
                sync();
                index += 1;
            } else if (command == QStringLiteral("dump")) {
                printLine({ { QStringLiteral("dump"), dump() } });
                index += 1;
            } else {
                fail(QStringLiteral("unknown command ") + command);
            }
        }
    }

    void close()
    {
        // Without a "sync" command no services were created, so there is nothing to stop.
        if (!m_services)
            return;
        // Every service, so that none still works on the store when it closes.
        std::atomic<bool> stopped = false;
        m_services->netServicesRegister().stop([&] { stopped = true; });
        waitOnMain([&] { return stopped.load(); });
    }

private:
    QMManagedObjectContext& main() { return m_model->mainContext(); }

    // Called inside performAndWait() on the main context. A failed save ends the process, so a
    // command's success line is printed only after its data was saved.
    void save()
    {
        if (const QMStatus saved = main().save(); !saved)
            fail(QStringLiteral("save: ") + saved.error().description());
    }

    static void installPrefs()
    {
        auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(QStringLiteral("com.quillmark.e2e"), QStringLiteral("QM"));
        if (!prefs)
            fail(QStringLiteral("preferences: ") + prefs.error().description());
        QMPrefs::setSharedPrefs(*prefs);
    }

    // What a finished sign-in leaves: the current user's record in the
    // store and the session token in the keychain.
    void seedSignIn()
    {
        // The ID is the only field given for the user record.
        const QByteArray userJSON = QJsonDocument(QJsonObject { { QStringLiteral("id"), m_options.userID } }).toJson();
        QMResult<QMWebUser> webUser = QMWebUser::fromJSON(userJSON);
        if (!webUser)
            fail(QStringLiteral("user record: ") + webUser.error().description());
        // The container outlives the process, so a later run on the same device finds its user and
        // keeps the record. The return leaves only this block; the token and the certificates
        // below are still set up on every run.
        main().performAndWait([&] {
            if (QMUser::currentUserInContext(main()))
                return;
            if (QMResult<QMUser*> user = QMUser::updateOrCreateCurrentUserWithWebUser(*webUser, main()); !user)
                fail(QStringLiteral("user: ") + user.error().description());
            save();
        });
        // The token goes through the keychain because startServices() gives the services only the
        // store's coordinator and the server address.
        const QMWebAuthToken token { m_options.userID, m_options.token, std::nullopt };
        if (const QMStatus saved = QMWebAuthTokenKeychain::save(
                token, QMNetServices::keychainService(), QMBaseNetServices::keychainAccessGroup());
            !saved)
            fail(QStringLiteral("token: ") + saved.error().description());

        QFile caFile(m_options.caFile);
        if (!caFile.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read ") + m_options.caFile);
        // fromData() gives an empty list when the file has no PEM certificate, so the check below
        // catches a file that can be read but holds the wrong content.
        m_authorities = QSslCertificate::fromData(caFile.readAll(), QSsl::Pem);
        if (m_authorities.isEmpty())
            fail(QStringLiteral("no certificate in ") + m_options.caFile);
        // Built from the same server and token as the run's sign-in, and done during open(),
        // before a command can start the services.
        QMWebClient::clientForWebSession({ m_options.server, token })->addCertificateAuthorities(m_authorities);
    }

    // The key is saved before its string is printed, so a string the test reads belongs to a key
    // this device already keeps. That string can be passed to "enter-master-key" on another
    // device.
    void createMasterKey()
    {
        const UserMasterKey key = UserMasterKey::randomKey(m_options.userID);
        if (const QMStatus saved = key.saveToKeychain(); !saved)
            fail(QStringLiteral("master key: ") + saved.error().description());
        printLine({ { QStringLiteral("userString"), key.userString() } });
    }

    // As typed: surrounding blanks are forgiven, nothing else is.
    void enterMasterKey(const QString& typed)
    {
        const std::optional<UserMasterKey> key = UserMasterKey::fromUserString(typed.trimmed());
        if (!key)
            fail(QStringLiteral("not a master key: ") + typed);
        // The typed string carries the account ID as well as the key, so a well-formed key of a
        // different account can be told apart and is refused before it reaches the keychain.
        if (key->accountID() != m_options.userID)
            fail(QStringLiteral("master key of another account"));
        if (const QMStatus saved = key->saveToKeychain(); !saved)
            fail(QStringLiteral("master key: ") + saved.error().description());
        printLine({ { QStringLiteral("masterKey"), QStringLiteral("saved") } });
    }

    void addJournal(const QString& name, const QString& kind)
    {
        // Checked before the store is touched, so a misspelled kind leaves no journal behind.
        if (kind != QStringLiteral("plain") && kind != QStringLiteral("encrypted"))
            fail(QStringLiteral("journal kind must be plain or encrypted"));
        main().performAndWait([&] {
            QMJournal* journal = QMJournal::insertJournalWithBaseName(name, main());
            if (!journal)
                fail(QStringLiteral("journal not made: ") + name);
            // Set before the save, so the journal is not stored first without its encryption
            // choice. The line printed afterwards repeats the name as given, while dump() shows
            // the name as stored.
            journal->setWantsEncryptionValue(kind == QStringLiteral("encrypted"));
            save();
        });
        printLine({ { QStringLiteral("journal"), name } });
    }

    // Adds or edits, depending on whether the UUID is known. For a known entry the journal
    // argument is not looked at: "entry A U1 x" followed by "entry B U1 y" leaves U1 in A with the
    // text y, and its creation date is not set again.
    void putEntry(const QString& journalName, const QString& uuid, const QString& text)
    {
        main().performAndWait([&] {
            QMEntry* entry = QMEntryQueries::entryForUUID(uuid, main());
            if (!entry) {
                QMJournal* journal = QMJournal::existingJournalWithName(journalName, main());
                if (!journal)
                    fail(QStringLiteral("no journal ") + journalName);
                // The new entry gets its UUID, journal and date, and below its text, before the
                // single save, so no half-filled entry is stored.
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

    void trashEntry(const QString& uuid)
    {
        main().performAndWait([&] {
            QMEntry* entry = QMEntryQueries::entryForUUID(uuid, main());
            // The null check comes first, so moveToTrash() is called only on an entry that was
            // found. An unknown UUID and a refused move end the run with the same message.
            if (!entry || !entry->moveToTrash())
                fail(QStringLiteral("cannot trash ") + uuid);
            save();
        });
        printLine({ { QStringLiteral("trashed"), uuid } });
    }

    void startServices()
    {
        // Later "sync" commands of the same run go on with the services the first one started.
        if (m_services)
            return;
        m_services = QMNetServices::create(m_model->coordinator(), m_options.server);
        QMNetServices::setQuillmarkServices(m_services);
        std::atomic<bool> started = false;
        std::optional<QMError> failure;
        m_services->startIfSignedIn([&](std::optional<QMError> error) {
            // The error is written before the flag, so it is complete once the wait below sees
            // `started`.
            failure = error;
            started = true;
        });
        if (!waitOnMain([&] { return started.load(); }))
            fail(QStringLiteral("the services did not start"));
        if (failure)
            fail(QStringLiteral("start: ") + failure->description());
        // The start callback is not taken as proof that syncing is on; the flag is polled
        // separately, with a time bound of its own.
        if (!waitOnMain([&] { return m_services->syncEnabled(); }))
            fail(QStringLiteral("the sync engine did not start"));
    }

    // Journal pass, entry pass, again, until a round changes nothing in
    // the store and the engine reports no new data.
    void sync()
    {
        startServices();
        std::shared_ptr<QMSyncer> syncer = m_services->syncer();
        // Taken before the first pass, so a device that is already up to date can finish with
        // "synced": 1. If pass 1 brings an entry, its dump becomes the new base and pass 2 is the
        // earliest that can be quiet.
        QJsonObject before = dump();
        for (int pass = 1; pass <= kMaxPasses; ++pass) {
            std::atomic<bool> journalsDone = false;
            // The status of the journal pass is ignored; changes it makes to journals show up when
            // the dumps are compared.
            syncer->syncJournalsNowAwaiting(true, [&](QMSyncCompletionHelperStatus) { journalsDone = true; });
            if (!waitOnMain([&] { return journalsDone.load(); }))
                fail(QStringLiteral("journal pass did not end"));
            std::atomic<bool> entriesDone = false;
            std::atomic<int> status = 0;
            syncer->syncNow([&](QMSyncCompletionHelperStatus reported) {
                // Stored before `entriesDone`, so the status read after the wait is the one this
                // pass reported.
                status = static_cast<int>(reported);
                entriesDone = true;
            });
            if (!waitOnMain([&] { return entriesDone.load(); }))
                fail(QStringLiteral("entry pass did not end"));
            // The engine may still have operations or dirty checks going when the pass reports its
            // end. Waiting for them puts what they write into this round's dump, not the next
            // one's.
            waitUntilEngineIdle(*syncer);
            const QJsonObject after = dump();
            // Neither test is enough alone: the dump shows only the fields it lists, and the
            // status covers only the entry pass. JSON arrays compare in order, so the same entries
            // listed in a different order also count as a change and cost another pass.
            if (after == before && status.load() != static_cast<int>(QMSyncCompletionHelperStatus::newData)) {
                printLine({ { QStringLiteral("synced"), pass } });
                return;
            }
            before = after;
        }
        // Reached when all 12 passes brought a change or new data, for example when two passes
        // keep undoing each other.
        fail(QStringLiteral("sync did not become quiet"));
    }

    // Both counts must be zero in the same check. Without an engine there is nothing to wait for.
    static void waitUntilEngineIdle(QMSyncer& syncer)
    {
        std::shared_ptr<QMSyncEngine> engine = syncer.engine();
        if (!engine)
            return;
        if (!waitOnMain([&] { return engine->operationCount() == 0 && engine->pendingDirtyCheckCount() == 0; }))
            fail(QStringLiteral("the engine stayed busy"));
    }

    // Serves both as the output of "dump" and as the state sync() compares, so a field added here
    // also becomes part of what has to settle before a sync ends.
    QJsonObject dump()
    {
        QJsonArray journals;
        QJsonArray entries;
        // A fresh context: it reads what the sync engine saved, whether or
        // not the main context merged it yet.
        std::unique_ptr<QMManagedObjectContext> reader
            = m_model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        QMManagedObjectContext& context = *reader;
        // The objects belong to this context, so they are read only inside the block, which copies
        // their values into JSON. The call waits for the block, so the arrays are filled when it
        // returns.
        reader->performAndWait([&] {
            for (QMJournal* journal : QMJournal::allJournalsInContext(context)) {
                journals.append(QJsonObject {
                    { QStringLiteral("name"), journal->name() },
                    { QStringLiteral("syncJournalID"), journal->syncJournalID() },
                    { QStringLiteral("wantsEncryption"), journal->wantsEncryptionValue() },
                });
            }
            QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(QMEntry::fetchRequest());
            if (!fetched)
                fail(QStringLiteral("entries: ") + fetched.error().description());
            for (QMEntry* entry : objectsAs<QMEntry>(fetched->objects)) {
                // An entry without a journal is listed with an empty journal name instead of being
                // left out.
                QMJournal* journal = entry->journal();
                entries.append(QJsonObject {
                    { QStringLiteral("uuid"), entry->uuid() },
                    { QStringLiteral("journal"), journal ? journal->name() : QString() },
                    { QStringLiteral("text"), entry->markdownText() },
                });
            }
        });
        // Read from the keychain each time, not remembered from a command. Without a kept key the
        // field is JSON null, so it is present in every dump.
        const std::optional<UserMasterKey> masterKey = UserMasterKey::fromKeychain(m_options.userID);
        return { { QStringLiteral("journals"), journals }, { QStringLiteral("entries"), entries },
            { QStringLiteral("masterKey"), masterKey ? QJsonValue(masterKey->userString()) : QJsonValue() } };
    }

    Options m_options;
    // Declared before the services, so that on destruction the services are released first and the
    // model after them.
    std::shared_ptr<QMDataModel> m_model;
    std::shared_ptr<QMNetServices> m_services;
    QList<QSslCertificate> m_authorities;
};

} // namespace

// Exit status 2 with a usage text on stderr means the command line was refused before a device was
// opened; status 1 comes from fail() with a JSON line on stdout.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parseOptions(app.arguments());
    if (!options) {
        std::fputs("usage: QMSyncE2EClient --server URL --ca FILE --user ID --token TOKEN command...\n", stderr);
        return 2;
    }
    // Created after the application object and so destroyed before it, which keeps the Qt event
    // machinery there for as long as the device exists.
    Device device(*options);
    device.open();
    device.run(options->commands);
    device.close();
    return 0;
}
