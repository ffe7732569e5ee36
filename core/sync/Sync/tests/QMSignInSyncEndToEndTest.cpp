// Two devices that start as new installations: each stores the server URL
// setting, signs in with e-mail and password through the net services (the
// second then types the master key the first one made), and both edit
// entries with media until a round of syncs sends nothing new.

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/foundation/Support/tests/QMTestImages.h"
#include "core/sync/Sync/tests/QMSyncEndToEndFixture.h"
#include "core/sync/WebRecords/Records/QMWebNamedRegion.h"
#include "core/sync/WebRecords/Records/QMWebTemplate.h"
#include "core/sync/WebRecords/Records/QMWebVisit.h"
#include "core/sync/WebRecords/Records/QMWebVisitDevice.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace sync_end_to_end_test {

namespace {

// Runs the client program as devices A and B against one fake server in the test's process and
// reads the JSON lines the runs print. Each run is a new process, but a device's container lasts
// for the whole test, so a command list continues from where that device's previous run stopped.
// signInBoth puts both devices under one master key. The tests then edit, sync in rounds, and
// compare what the devices hold with each other and with the requests and records the server kept.
const QString kEmail = QStringLiteral("writer@example.com");
const QString kPassword = QStringLiteral("heron-at-the-weir");

// Every attachment a run's "media" command listed, by identifier.
std::map<QString, QJsonObject> mediaOf(const DeviceRun& run)
{
    // A run without a "media" line gives an empty map, since line() then returns an empty object.
    // Two attachments with the same identifier fall into one slot, so the caller's check of the
    // map's size notices both cases.
    std::map<QString, QJsonObject> listed;
    for (const QJsonValue& value : run.line(QStringLiteral("media")).value(QStringLiteral("media")).toArray())
        listed[value.toObject().value(QStringLiteral("identifier")).toString()] = value.toObject();
    return listed;
}

// What both devices must agree on for an attachment: its entry and the
// digests of the bytes they hold.
std::map<std::string, std::string> mediaDigests(const std::map<QString, QJsonObject>& media)
{
    std::map<std::string, std::string> digests;
    for (const auto& [identifier, medium] : media) {
        // The three values become one string, entry first, then the data digest and the thumbnail
        // digest, so a whole map can be compared with a single EXPECT_EQ. A value the device did
        // not report leaves its place empty but keeps the blanks.
        digests[identifier.toStdString()] = (medium.value(QStringLiteral("entry")).toString() + QStringLiteral(" ")
            + medium.value(QStringLiteral("dataMD5")).toString() + QStringLiteral(" ")
            + medium.value(QStringLiteral("thumbnailDataMD5")).toString())
                                                .toStdString();
    }
    return digests;
}

// Collects the identifiers in the order the run printed them. DeviceRun::line stops at the first
// match, so a run with two "attach" commands needs this walk over all of its lines.
QStringList attachedIn(const DeviceRun& run)
{
    QStringList identifiers;
    for (const QJsonObject& line : run.lines) {
        if (line.contains(QStringLiteral("attached")))
            identifiers << line.value(QStringLiteral("attached")).toString();
    }
    return identifiers;
}

} // namespace

// Replaces the base fixture's ready-made token with a sign-in by password: the server knows one
// user, and devices start without credentials. A test therefore has to pass signInCommands to a
// device before that device can sync.
class QMSignInSyncEndToEndTest : public QMSyncEndToEndTest {
protected:
    void SetUp() override
    {
        // The base writes the certificate file and locates the client program. A fatal failure in
        // there makes googletest skip the test body.
        QMSyncEndToEndTest::SetUp();
        // The ID is the server's default one because the tests compare it with what the client
        // reports after signing in. The upload address belongs in the user's record here, since
        // signInArguments no longer passes it as --media-upload.
        server.setUser(
            QJsonDocument(QJsonObject {
                              { QStringLiteral("id"), QString::fromLatin1(QMFakeSyncServer::defaultUserID) },
                              { QStringLiteral("email"), kEmail },
                              { QStringLiteral("realName"), QStringLiteral("Fake Writer") },
                              { QStringLiteral("syncUploadBaseUrl"), server.mediaUploadBaseURL().toString() },
                          })
                .toJson());
        server.setPassword(kPassword);
    }

    // Signed out: no token, no server address but the setting.
    QStringList signInArguments() const override { return {}; }

    // The setting and the sign-in, as a user does them on a new device.
    QStringList signInCommands() const
    {
        // The setting comes before the sign-in, which has no other way to learn the address.
        // Callers append to the returned list, so their further commands run in the same process,
        // after the sign-in.
        return { QStringLiteral("server-url"), server.baseURL().toString(), QStringLiteral("sign-in"), kEmail,
            kPassword };
    }

    // Asks in a process of its own, so the answer comes from what the device stored and not from
    // the memory of the run that signed it in or out. A failed run is reported and gives an empty
    // object.
    QJsonObject accountOf(const QString& device)
    {
        const DeviceRun listed = run(device, { QStringLiteral("account") });
        EXPECT_EQ(listed.exitCode, 0) << listed.describe().toStdString();
        return listed.line(QStringLiteral("account")).value(QStringLiteral("account")).toObject();
    }

    // The file is closed, and its buffer written out, when `file` goes out of scope, which is
    // before the client process that reads it starts. Opening truncates, so files needed at the
    // same time must have different names.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = scratchFile(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }

    // A makes the master key after its sign-in; B signs in and types it.
    // The user string A showed.
    QString signInBoth()
    {
        // A has to go first: the string B types is the one that A's "create-master-key" prints on
        // its "userString" line.
        const DeviceRun signedInA = run(QStringLiteral("A"), signInCommands() << QStringLiteral("create-master-key"));
        EXPECT_EQ(signedInA.exitCode, 0) << signedInA.describe().toStdString();
        EXPECT_EQ(signedInA.line(QStringLiteral("signedIn")).value(QStringLiteral("signedIn")).toString(),
            QString::fromLatin1(QMFakeSyncServer::defaultUserID));
        const QString userString
            = signedInA.line(QStringLiteral("userString")).value(QStringLiteral("userString")).toString();
        // The key is typed with a blank before it and a newline after it, so every test that uses
        // signInBoth also relies on the client accepting such input.
        const DeviceRun signedInB = run(QStringLiteral("B"),
            signInCommands() << QStringLiteral("type-master-key")
                             << QStringLiteral(" ") + userString + QStringLiteral("\n"));
        EXPECT_EQ(signedInB.exitCode, 0) << signedInB.describe().toStdString();
        return userString;
    }
};

TEST_F(QMSignInSyncEndToEndTest, the_sign_in_reaches_the_server_of_the_setting_and_keeps_the_issued_token)
{
    // The wrong password is tried while A has never been signed in, so a token found afterwards
    // could only have come from the refused attempt.
    const DeviceRun refused = run(QStringLiteral("A"),
        { QStringLiteral("server-url"), server.baseURL().toString(), QStringLiteral("sign-in"), kEmail,
            QStringLiteral("not the password") });
    EXPECT_NE(refused.exitCode, 0) << refused.describe().toStdString();
    // isNull is true for a JSON null alone. A missing "token" key reads as undefined and fails
    // here, so an account line that was never printed does not pass as signed out.
    EXPECT_TRUE(accountOf(QStringLiteral("A")).value(QStringLiteral("token")).isNull());

    const DeviceRun signedIn = run(QStringLiteral("A"), signInCommands() << QStringLiteral("sync"));
    ASSERT_EQ(signedIn.exitCode, 0) << signedIn.describe().toStdString();
    // The account command shows the user ID under "token". The token's own bytes are checked
    // against the recorded requests below.
    EXPECT_EQ(accountOf(QStringLiteral("A")).value(QStringLiteral("token")).toString(),
        QString::fromLatin1(QMFakeSyncServer::defaultUserID));

    // The login went to the server of the setting; every later call carried
    // the token it issued, never the server's built-in one.
    const QList<QMFakeRequest> requests = server.requests();
    // The recorded requests are not cleared between the two runs, so this finds the earliest
    // login, which may be the refused one. The walk that starts behind it still reaches the
    // accepted login and passes over calls without an Authorization header.
    const auto login = std::find_if(requests.begin(), requests.end(),
        [](const QMFakeRequest& request) { return request.method == "POST" && request.path == "/api/users/login"; });
    // Must be fatal: with no login found, login + 1 would point past the end of the list.
    ASSERT_NE(login, requests.end());
    const QByteArray issued = server.lastIssuedToken();
    ASSERT_FALSE(issued.isEmpty());
    int authorized = 0;
    for (auto request = login + 1; request != requests.end(); ++request) {
        const QByteArray authorization = request->header("Authorization");
        if (authorization.isEmpty())
            continue;
        ++authorized;
        EXPECT_EQ(authorization, issued) << request->target().constData();
    }
    // Without a single authorized call the loop would have compared nothing and still passed.
    EXPECT_GT(authorized, 0);
}

TEST_F(QMSignInSyncEndToEndTest, a_typed_master_key_is_kept_only_when_it_opens_the_account_key)
{
    const DeviceRun made = run(QStringLiteral("A"), signInCommands() << QStringLiteral("create-master-key"));
    ASSERT_EQ(made.exitCode, 0) << made.describe().toStdString();
    const QString userString = made.line(QStringLiteral("userString")).value(QStringLiteral("userString")).toString();
    // Both altered strings depend on this. Without the prefix, the replacement in the "of another
    // account" case would change nothing and the case would type the real key; with an empty
    // string, the index of the last character would be -1.
    ASSERT_TRUE(userString.startsWith(QStringLiteral("Q7-U1-"))) << userString.toStdString();
    // Well formed, of the same account, and not the key: only the account's
    // user key can tell.
    QString other = userString;
    const qsizetype last = other.size() - 1;
    // The result differs from the original whatever the last character was: a final A becomes B,
    // and a final K becomes A.
    other[last] = other[last] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    struct Case {
        const char* name;
        QString typed;
        bool kept;
    };
    // The right key has to stay last. B's container is kept from case to case, so once a key is
    // accepted the account would go on reporting it, and a refused string typed later could not be
    // told apart.
    const QList<Case> cases {
        { "another key of the account", other, false },
        { "of another account", QString(userString).replace(QStringLiteral("Q7-U1-"), QStringLiteral("Q7-U2-")),
            false },
        { "as shown, with blanks around it", QStringLiteral("  ") + userString + QStringLiteral("\n"), true },
    };
    const DeviceRun signedIn = run(QStringLiteral("B"), signInCommands());
    ASSERT_EQ(signedIn.exitCode, 0) << signedIn.describe().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceRun typed = run(QStringLiteral("B"), { QStringLiteral("type-master-key"), c.typed });
        EXPECT_EQ(typed.exitCode == 0, c.kept) << typed.describe().toStdString();
        const QJsonObject account = accountOf(QStringLiteral("B"));
        EXPECT_EQ(account.value(QStringLiteral("masterKey")).toBool(), c.kept);
        // The master key and the account's keys go together: a refused string leaves B with none,
        // an accepted one with at least one.
        EXPECT_EQ(account.value(QStringLiteral("keys")).toInt() > 0, c.kept)
            << QJsonDocument(account).toJson().constData();
    }
}

TEST_F(QMSignInSyncEndToEndTest, two_signed_in_devices_edit_entries_with_media_until_their_stores_agree)
{
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    ASSERT_NO_FATAL_FAILURE(signInBoth());

    // The images differ in colour so that their bytes and digests differ, and each can be
    // recognised both in the devices' listings and in the scan of the server's data.
    const QByteArray plainPhoto = QMTestJPEG(Qt::darkGreen, QSize(40, 30));
    const QByteArray sealedPhoto = QMTestJPEG(Qt::darkRed, QSize(40, 30));
    const QByteArray photoFromB = QMTestJPEG(Qt::darkCyan, QSize(40, 30));
    const QByteArray thumbnail = QMTestJPEG(Qt::yellow, QSize(8, 6));
    // One flat list of commands, each followed by its arguments: two journals, an entry in each, a
    // photo for each entry, then the two syncs. The last argument of "attach" is the thumbnail
    // file; "-" stands there for P1, which gets none, while S1 brings its own.
    const DeviceRun onA = run(a,
        { QStringLiteral("journal"), QStringLiteral("Open Notes"), QStringLiteral("plain"), QStringLiteral("journal"),
            QStringLiteral("Secret Diary"), QStringLiteral("encrypted"), QStringLiteral("entry"),
            QStringLiteral("Open Notes"), QStringLiteral("P1"), QStringLiteral("open words from A"),
            QStringLiteral("entry"), QStringLiteral("Secret Diary"), QStringLiteral("S1"),
            QStringLiteral("sealed words from A"), QStringLiteral("attach"), QStringLiteral("P1"),
            writeFile(QStringLiteral("plain.jpg"), plainPhoto), QStringLiteral("-"), QStringLiteral("attach"),
            QStringLiteral("S1"), writeFile(QStringLiteral("sealed.jpg"), sealedPhoto),
            writeFile(QStringLiteral("thumbnail.jpg"), thumbnail), QStringLiteral("sync"),
            QStringLiteral("media-sync") });
    ASSERT_EQ(onA.exitCode, 0) << onA.describe().toStdString();
    ASSERT_EQ(attachedIn(onA).size(), 2) << onA.describe().toStdString();

    // B takes it all, edits A's sealed entry and adds one with a photo.
    const DeviceRun onB = run(b,
        { QStringLiteral("sync"), QStringLiteral("media-sync"), QStringLiteral("edit"), QStringLiteral("S1"),
            QStringLiteral("sealed words, edited on B"), QStringLiteral("entry"), QStringLiteral("Secret Diary"),
            QStringLiteral("S2"), QStringLiteral("sealed words from B"), QStringLiteral("attach"), QStringLiteral("S2"),
            writeFile(QStringLiteral("from-b.jpg"), photoFromB), QStringLiteral("-"), QStringLiteral("sync"),
            QStringLiteral("media-sync") });
    ASSERT_EQ(onB.exitCode, 0) << onB.describe().toStdString();
    ASSERT_EQ(attachedIn(onB).size(), 1) << onB.describe().toStdString();

    // The sync comes first because S2 was made on B and must be on A before it can be put in the
    // Trash. There is none at the end, so both changes are still waiting on A when the rounds
    // below begin.
    const DeviceRun editedOnA = run(a,
        { QStringLiteral("sync"), QStringLiteral("edit"), QStringLiteral("P1"),
            QStringLiteral("open words, edited on A"), QStringLiteral("trash"), QStringLiteral("S2") });
    ASSERT_EQ(editedOnA.exitCode, 0) << editedOnA.describe().toStdString();

    // A goes first, so its waiting changes reach the server before B's turn in the same round.
    // That round has sent something, which makes the second the earliest that can count as quiet.
    ASSERT_TRUE(syncUntilQuiet({ a, b }));

    const std::map<std::string, std::string> expected {
        { "P1", "Open Notes | open words, edited on A" },
        { "S1", "Secret Diary | sealed words, edited on B" },
        { "S2", "(Trash) | sealed words from B" },
    };
    // Filled in the pass for A and compared in the pass for B, so A must stay first in the loop.
    std::map<std::string, std::string> digestsOnA;
    std::map<std::string, std::string> heldOnA;
    for (const QString& device : { a, b }) {
        SCOPED_TRACE("device " + device.toStdString());
        // The rounds above ran "sync" without "media-sync", so photos may still be missing here.
        // Fetching them has to come before "media" lists what the device holds, or hasData could
        // be false.
        const DeviceRun held
            = run(device, { QStringLiteral("media-sync"), QStringLiteral("media"), QStringLiteral("dump") });
        ASSERT_EQ(held.exitCode, 0) << held.describe().toStdString();
        const QJsonObject dump = dumpOf(held);
        EXPECT_EQ(
            journalsOf(dump), (std::map<std::string, bool> { { "Open Notes", false }, { "Secret Diary", true } }));
        const std::map<QString, QJsonObject> entries = entriesByUUID(dump);
        // Each text as written, followed by the links of its photos.
        const std::map<std::string, std::string> texts = heldOf(entries);
        ASSERT_EQ(texts.size(), expected.size());
        for (const auto& [uuid, written] : expected) {
            ASSERT_EQ(texts.count(uuid), 1u) << uuid;
            // rfind with position 0 can match only at the very start, which makes this a prefix
            // test that leaves room for the photo links behind the text.
            EXPECT_EQ(texts.at(uuid).rfind(written, 0), 0u) << texts.at(uuid);
            EXPECT_NE(texts.at(uuid).find("quillmark-moment://"), std::string::npos) << texts.at(uuid);
        }
        if (device == a)
            heldOnA = texts;
        else
            EXPECT_EQ(texts, heldOnA);
        EXPECT_EQ(unsyncedOf(entries), "");
        const std::map<QString, QJsonObject> media = mediaOf(held);
        // Two photos from A and one from B. The one on S2 still counts although its entry is in
        // the Trash.
        ASSERT_EQ(media.size(), 3u) << held.describe().toStdString();
        for (const auto& [identifier, medium] : media) {
            EXPECT_TRUE(medium.value(QStringLiteral("hasData")).toBool()) << identifier.toStdString();
        }
        if (device == a)
            digestsOnA = mediaDigests(media);
        else
            EXPECT_EQ(mediaDigests(media), digestsOnA);
    }
    // The photos arrived with the bytes they left with.
    QStringList digests;
    // A's lines are enough, since B's were compared with them in the loop. Joining them lets each
    // photo be looked up by digest without knowing its identifier.
    for (const auto& [identifier, line] : digestsOnA)
        digests << QString::fromStdString(line);
    for (const QByteArray& photo : { plainPhoto, sealedPhoto, photoFromB }) {
        EXPECT_TRUE(digests.join(' ').contains(md5Of(photo))) << digests.join('\n').toStdString();
    }

    // What the server stored and every request it took: the plain journal's
    // text in the clear, nothing of the encrypted one.
    QList<QByteArray> seen;
    for (const QMFakeRequest& request : server.requests())
        seen << request.body;
    seen << server.journalBodiesReceived() << server.mediaFiles().values();
    for (const QString& journalID : server.journalIDs()) {
        for (const QString& entryID : server.entryIDs(journalID)) {
            // Takes in every stored revision, not just the newest, so the words S1 had before B
            // edited it are covered as well.
            for (const QMFakeSyncServer::StoredRevision& revision : server.revisions(journalID, entryID))
                seen << revision.envelope << revision.payload << revision.thumbnails.values();
        }
    }
    // "sealed words" begins all three texts written to the encrypted journal, so one entry finds
    // each of them. The plain journal's photo is left out because nothing requires it to be
    // sealed.
    const QList<QByteArray> secrets { "Secret Diary", "sealed words", sealedPhoto, photoFromB, thumbnail };
    // Shows that the scan can find something: the plain journal's last text must turn up in the
    // same bytes in which the secrets must not.
    bool sawPlainText = false;
    for (const QByteArray& bytes : seen) {
        sawPlainText = sawPlainText || bytes.contains("open words, edited on A");
        for (const QByteArray& secret : secrets) {
            EXPECT_FALSE(bytes.contains(secret)) << bytes.left(200).toStdString();
        }
    }
    EXPECT_TRUE(sawPlainText) << "the scan would not see a plain text";
}

TEST_F(QMSignInSyncEndToEndTest, templates_and_named_regions_made_on_both_devices_reach_both)
{
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    ASSERT_NO_FATAL_FAILURE(signInBoth());
    // Both hold the account's content key before their first record push (a
    // create refused for want of one waits two minutes before it is tried
    // again): an encrypted journal makes it, and a sync brings it to B.
    const DeviceRun keyed = run(a,
        { QStringLiteral("journal"), QStringLiteral("Sealed"), QStringLiteral("encrypted"), QStringLiteral("sync") });
    ASSERT_EQ(keyed.exitCode, 0) << keyed.describe().toStdString();
    // B goes first because A has just synced, so the key made with the journal is already there
    // for B to fetch.
    ASSERT_TRUE(syncUntilQuiet({ b, a }));
    // This run has no "sync" command, so its "records" line shows what A holds of its own making,
    // and the two records are still to be sent.
    const DeviceRun made = run(a,
        { QStringLiteral("template"), QStringLiteral("Gratitude"), QStringLiteral("region"), QStringLiteral("Home"),
            QStringLiteral("52.52"), QStringLiteral("13.405"), QStringLiteral("records") });
    ASSERT_EQ(made.exitCode, 0) << made.describe().toStdString();
    const QJsonObject madeRecords = made.line(QStringLiteral("records")).value(QStringLiteral("records")).toObject();
    EXPECT_EQ(madeRecords.value(QStringLiteral("templates")).toArray(), QJsonArray { QStringLiteral("Gratitude") });
    EXPECT_EQ(madeRecords.value(QStringLiteral("regions")).toArray(), QJsonArray { QStringLiteral("Home") });

    const DeviceRun onB = run(b,
        { QStringLiteral("template"), QStringLiteral("Evening Review"), QStringLiteral("region"),
            QStringLiteral("Office"), QStringLiteral("48.137"), QStringLiteral("11.575"), QStringLiteral("sync") });
    ASSERT_EQ(onB.exitCode, 0) << onB.describe().toStdString();
    // The quiet check counts journal bodies and entry revisions, not records, so a round can pass
    // as quiet while records travel. The order of the devices makes up for that: A sends its
    // records and can take those B sent at the end of its run, B then takes A's, and A gets a
    // second turn.
    ASSERT_TRUE(syncUntilQuiet({ a, b, a }));
    for (const QString& device : { a, b }) {
        SCOPED_TRACE("device " + device.toStdString());
        const DeviceRun held = run(device, { QStringLiteral("records") });
        ASSERT_EQ(held.exitCode, 0) << held.describe().toStdString();
        const QJsonObject records = held.line(QStringLiteral("records")).value(QStringLiteral("records")).toObject();
        // JSON arrays compare element by element, so both devices are expected to list the names
        // in the same alphabetical order, whichever device made them.
        EXPECT_EQ(records.value(QStringLiteral("templates")).toArray(),
            (QJsonArray { QStringLiteral("Evening Review"), QStringLiteral("Gratitude") }));
        EXPECT_EQ(records.value(QStringLiteral("regions")).toArray(),
            (QJsonArray { QStringLiteral("Home"), QStringLiteral("Office") }));
    }
    // One record from each device. A third would mean that one was stored twice on its way between
    // them.
    EXPECT_EQ(server.recordIDs(QMWebTemplate::kind()).size(), 2);
    EXPECT_EQ(server.recordIDs(QMWebNamedRegion::kind()).size(), 2);
    // What the server holds of the sealed kinds it cannot read: no title or
    // name in the clear, every blob sealed.
    for (const QString& kind :
        { QMWebTemplate::kind(), QMWebNamedRegion::kind(), QMWebVisit::kind(), QMWebVisitDevice::kind() }) {
        // No number is asserted for visits and visit devices; their records are checked if the
        // server holds any.
        for (const QString& syncID : server.recordIDs(kind)) {
            SCOPED_TRACE((kind + QStringLiteral(" ") + syncID).toStdString());
            const std::optional<QByteArray> served = server.record(syncID);
            ASSERT_TRUE(served);
            QJsonObject clear = QJsonDocument::fromJson(*served).object();
            // take() also removes the blob from `clear`, so what is searched for names below is
            // the rest of the record.
            const QJsonValue blob = clear.take(QStringLiteral("blob"));
            ASSERT_TRUE(blob.isString()) << served->toStdString();
            // The fields beside the blob; the blob's Base64 text is random
            // and holds a short word such as "Home" now and then.
            const QByteArray fields = QJsonDocument(clear).toJson(QJsonDocument::Compact);
            for (const char* plain : { "Gratitude", "Evening Review", "Home", "Office" })
                EXPECT_FALSE(fields.contains(plain)) << served->toStdString();
            // Inside the JSON the blob is Base64 text; it is decoded first because the check is
            // made on the sealed bytes themselves.
            EXPECT_TRUE(QMSyncSymmetricCryptor::isDataEncrypted(QByteArray::fromBase64(blob.toString().toLatin1())));
        }
    }
}

TEST_F(QMSignInSyncEndToEndTest, signing_out_removes_the_token_and_the_keys_and_leaves_the_other_device_signed_in)
{
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    ASSERT_NO_FATAL_FAILURE(signInBoth());
    // The encrypted journal gives A a key beside its user key, so the later drop to 0 has to cover
    // more than one kind.
    const DeviceRun wrote = run(a,
        { QStringLiteral("journal"), QStringLiteral("Secret Diary"), QStringLiteral("encrypted"),
            QStringLiteral("entry"), QStringLiteral("Secret Diary"), QStringLiteral("S1"),
            QStringLiteral("sealed words"), QStringLiteral("sync") });
    ASSERT_EQ(wrote.exitCode, 0) << wrote.describe().toStdString();
    const QJsonObject before = accountOf(a);
    ASSERT_EQ(before.value(QStringLiteral("token")).toString(), QString::fromLatin1(QMFakeSyncServer::defaultUserID));
    // The user key and the journal's key.
    ASSERT_GE(before.value(QStringLiteral("keys")).toInt(), 2) << QJsonDocument(before).toJson().constData();

    // Leaves only the sign-out run's requests in the list, so the logout found below is A's.
    server.clearRequests();
    const DeviceRun signedOut = run(a, { QStringLiteral("sign-out") });
    ASSERT_EQ(signedOut.exitCode, 0) << signedOut.describe().toStdString();
    const QList<QMFakeRequest> requests = server.requests();
    const auto logout = std::find_if(requests.begin(), requests.end(),
        [](const QMFakeRequest& request) { return request.path == "/api/users/logout"; });
    ASSERT_NE(logout, requests.end());
    // Taken from the request because the account command shows a user ID instead of the token, and
    // because the token issued last is B's, which signed in after A.
    const QByteArray tokenOfA = logout->header("Authorization");
    EXPECT_FALSE(tokenOfA.isEmpty());

    const QJsonObject after = accountOf(a);
    EXPECT_TRUE(after.value(QStringLiteral("token")).isNull()) << QJsonDocument(after).toJson().constData();
    EXPECT_EQ(after.value(QStringLiteral("keys")).toInt(), 0) << QJsonDocument(after).toJson().constData();
    // A device without a token syncs nothing.
    server.clearRequests();
    const DeviceRun syncAfter = run(a, { QStringLiteral("sync") });
    EXPECT_NE(syncAfter.exitCode, 0) << syncAfter.describe().toStdString();
    // Calls without a token, or with another one, are allowed here; what must not appear again is
    // the token A had before it signed out.
    for (const QMFakeRequest& request : server.requests()) {
        EXPECT_NE(request.header("Authorization"), tokenOfA) << request.target().constData();
    }

    // B's own session goes on.
    const DeviceRun onB = run(b, { QStringLiteral("sync"), QStringLiteral("dump") });
    ASSERT_EQ(onB.exitCode, 0) << onB.describe().toStdString();
    EXPECT_EQ(heldOf(entriesByUUID(dumpOf(onB))),
        (std::map<std::string, std::string> { { "S1", "Secret Diary | sealed words" } }));
}

} // namespace sync_end_to_end_test
