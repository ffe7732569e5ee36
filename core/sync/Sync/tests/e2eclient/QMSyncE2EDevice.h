#pragma once
// One device of the end-to-end sync test: its own container (QUILLMARK_HOME,
// set by the test), store and keychain. Given a token, it is signed in to the
// test sync server the way a finished sign-in leaves a device (the saved
// token and the current user record); without one it starts as a new
// installation does and signs in through the net services' sign-in manager
// against the server of its server URL setting. It trusts the test server's
// authority like any other on the machine. Driven by commands run in order:
//
//   server-url <url>             stores the server URL setting
//   sign-in <email> <password>   the e-mail sign-in of the net services
//                                (created from the setting, as the
//                                application does); prints {"signedIn": ID}
//   type-master-key <typed>      the key as the user typed it, checked
//                                against the account's user key (downloaded
//                                and opened) before it is kept
//   sign-out                     signs the current user out
//   template <title>             adds a template of the user's
//   region <name> <lat> <lon>    adds a named region
//   records                      {"records": {"templates": titles,
//                                "regions": names}}, each sorted
//   account                      {"account": {"token": saved token's user or
//                                null, "keys": keys in the key store,
//                                "masterKey": kept or not}}
//
//   create-master-key            makes the master key and the account's
//                                user key (starting the services first);
//                                prints {"userString": ...}
//   enter-master-key <typed>     the key as the user typed it; takes the
//                                account's user key from the server
//   journal <name> plain|encrypted
//   entry <journal> <uuid> <text>   adds the entry or replaces its text
//   entries <journal> <prefix> <count> <bytes>
//                                adds entries <prefix>-1... with texts of
//                                about <bytes> bytes each
//   edit <uuid> <text>           replaces the text of an existing entry
//   trash <uuid>
//   delete <uuid>                deletes the entry for good (from any
//                                journal, the Trash included)
//   move <uuid> <journal>        moves the entry to another journal; it
//                                takes a new uuid there, printed as "uuid"
//   attach <uuid> <file> <thumbnail JPEG>
//                                adds the file to the entry as the
//                                attachment its extension stands for, with
//                                that thumbnail ("-": none); prints
//                                {"attached": id}
//   sync                         passes (journals, entries, then every
//                                record kind) until a round brings
//                                nothing new and the server took every
//                                entry, template and named region
//   lose-file <attachment>       removes the attachment's data file, as
//                                when something else deleted it
//   media-wait <count>           entry passes until <count> attachments
//                                are complete as media-sync asks (others
//                                may stay without their file)
//   media-sync                   entry passes until every attachment has
//                                its file and any thumbnail and the server has
//                                every file of this device
//   dump                         the store's journals and entries and the
//                                kept master key as JSON
//   media                        every attachment: identifier, entry,
//                                type, digests, whether file and thumbnail
//                                are here and the digests of their bytes
//
// Every command prints one JSON line; a failing one prints {"error": ...}
// and ends the process with status 1.

#include "core/services/DataModel/QMDataModel.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/WebClient/QMWebSession.h"

#include <QJsonObject>
#include <QSslCertificate>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QMRecordSyncerBase;
class QMSyncer;

namespace e2eclient {

struct DeviceOptions {
    QUrl server;
    // The user's media upload endpoint; none: the user has none.
    QUrl mediaUpload;
    QString caFile;
    QString userID;
    QString token;
};

class Device {
public:
    explicit Device(DeviceOptions options);

    // Opens the store and seeds the sign-in; a failure ends the process.
    void open();
    void run(const QStringList& commands);
    // Stops the sync engine when it was started.
    void close();

private:
    QMManagedObjectContext& main() { return m_model->mainContext(); }
    QMWebSession session() const;
    // The signed-in account: the seeded one, else the saved token's, else
    // the store's current user; empty when none.
    QString accountID() const;
    // The store's current user; empty when none.
    QString storeUserID() const;
    bool seeded() const { return !m_options.token.isEmpty(); }
    void save();
    void seedSignIn();
    void loadAuthorities();
    void setUserKeyFingerprint(const QString& fingerprint);

    void createMasterKey();
    void enterMasterKey(const QString& typed);
    void addJournal(const QString& name, const QString& kind);
    void putEntry(const QString& journalName, const QString& uuid, const QString& text);
    void addEntries(const QString& journalName, const QString& prefix, int count, int bytes);
    void editEntry(const QString& uuid, const QString& text);
    void trashEntry(const QString& uuid);
    void deleteEntry(const QString& uuid);
    void moveEntry(const QString& uuid, const QString& journalName);
    void setServerURL(const QString& url);
    void signIn(const QString& email, const QString& password);
    void typeMasterKey(const QString& typed);
    void signOut();
    QJsonObject account();
    void addTemplate(const QString& title);
    void addRegion(const QString& name, double latitude, double longitude);
    QJsonObject records(QMManagedObjectContext& context);
    // dump() with the records and how many of them still wait for upload.
    QJsonObject syncState();
    static bool allRecordsSent(const QJsonObject& state);
    // One pass of every record syncer, in the register's order, each waited
    // for to its end.
    void runRecordPasses();
    static void runRecordPass(QMRecordSyncerBase& syncer);
    // The net services of this process, created and installed, not started.
    void createServices();
    void startServices();
    void sync();
    void attach(const QString& uuid, const QString& file, const QString& thumbnailFile);
    // Entry passes until `count` attachments (all when none) have their
    // file, any thumbnail and their file on the server.
    void syncMedia(std::optional<int> count = std::nullopt);
    void loseFile(const QString& identifier);
    // Every attachment with its flags; with digests, also the MD5 of its
    // file and thumbnail as stored here (each file read whole).
    QJsonArray media(bool withDigests = true);
    static void waitUntilEngineIdle(QMSyncer& syncer);
    QJsonObject dump();

    DeviceOptions m_options;
    std::shared_ptr<QMDataModel> m_model;
    std::shared_ptr<QMNetServices> m_services;
    QList<QSslCertificate> m_authorities;
};

} // namespace e2eclient
