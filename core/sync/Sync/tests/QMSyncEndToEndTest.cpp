// Two devices of one account, each a process of its own (QMSyncE2EClient
// beside this program) with its own container, against the fake sync
// server in this process, both started signed in with the server's token.

#include "core/foundation/Support/tests/QMTestImages.h"
#include "core/sync/Sync/tests/QMSyncEndToEndFixture.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/testsupport/WaitUntil.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace sync_end_to_end_test {

// Each run() starts a new process, and the second one here only dumps, so whatever it prints must
// have come through A's container and not from memory. No sync command is given, so the test is
// about local storage alone. The arguments form one flat list: a command word followed by its own
// arguments, such as "journal", a name and a kind, or "entry", a journal, an id and a text.
TEST_F(QMSyncEndToEndTest, a_device_keeps_its_journals_and_entries_between_runs)
{
    // E1 is entered twice in one run. The second "entry" with the same id must replace the text,
    // not add a second entry, which is why the later run is expected to hold "tomatoes and beans".
    const DeviceRun first = run(QStringLiteral("A"),
        { QStringLiteral("journal"), QStringLiteral("Garden"), QStringLiteral("plain"), QStringLiteral("entry"),
            QStringLiteral("Garden"), QStringLiteral("E1"), QStringLiteral("tomatoes"), QStringLiteral("entry"),
            QStringLiteral("Garden"), QStringLiteral("E1"), QStringLiteral("tomatoes and beans") });
    ASSERT_EQ(first.exitCode, 0) << first.describe().toStdString();

    const DeviceRun second = run(QStringLiteral("A"), { QStringLiteral("dump") });
    ASSERT_EQ(second.exitCode, 0) << second.describe().toStdString();
    const QJsonObject dump = dumpOf(second);
    // This asks only that Garden is among the journals, so a container that lists others as well
    // still passes.
    EXPECT_TRUE(namesOf(dump.value(QStringLiteral("journals")).toArray()).contains(QStringLiteral("Garden")))
        << second.describe().toStdString();
    const QJsonObject entry = entryOf(dump, QStringLiteral("E1"));
    EXPECT_EQ(entry.value(QStringLiteral("text")).toString(), QStringLiteral("tomatoes and beans"));
    EXPECT_EQ(entry.value(QStringLiteral("journal")).toString(), QStringLiteral("Garden"));
}

// Trashing has to take the entry out of its journal and still keep it. The dump is made by the
// same process that trashed the entry, so this test does not show that the move survives a
// restart.
TEST_F(QMSyncEndToEndTest, a_device_moves_an_entry_to_the_trash)
{
    const DeviceRun trashed = run(QStringLiteral("A"),
        { QStringLiteral("journal"), QStringLiteral("Garden"), QStringLiteral("plain"), QStringLiteral("entry"),
            QStringLiteral("Garden"), QStringLiteral("E1"), QStringLiteral("weeds"), QStringLiteral("trash"),
            QStringLiteral("E1"), QStringLiteral("dump") });
    ASSERT_EQ(trashed.exitCode, 0) << trashed.describe().toStdString();
    const QJsonObject entry = entryOf(dumpOf(trashed), QStringLiteral("E1"));
    EXPECT_NE(entry.value(QStringLiteral("journal")).toString(), QStringLiteral("Garden"))
        << trashed.describe().toStdString();
    // Needed beside the check above: an empty object gives an empty journal name, which also
    // differs from "Garden", so an entry lost altogether would pass without this line.
    EXPECT_FALSE(entry.isEmpty());
}

TEST_F(QMSyncEndToEndTest, the_seeded_sign_in_reaches_the_server_with_the_saved_token)
{
    const DeviceRun synced = run(QStringLiteral("A"), { QStringLiteral("sync") });
    ASSERT_EQ(synced.exitCode, 0) << synced.describe().toStdString();

    const QList<QMFakeRequest> requests = server.requests();
    // The begin, the end and the result must be iterators of one list, hence the local copy of the
    // requests. The path is compared whole, so a longer path or one below it does not count as the
    // user fetch.
    const auto userFetch = std::find_if(requests.begin(), requests.end(),
        [](const QMFakeRequest& request) { return request.method == "GET" && request.path == "/api/users"; });
    // Must be fatal, because the next line dereferences the iterator and the end iterator may not
    // be dereferenced.
    ASSERT_NE(userFetch, requests.end()) << synced.describe().toStdString();
    EXPECT_TRUE(userFetch->header("Authorization").contains(QMFakeSyncServer::defaultToken));
}

// The key is made once on A and then typed in five ways, each on a device that has never run
// before. For each way two things are checked: the exit code of the entering run, and what a later
// run finds stored.
TEST_F(QMSyncEndToEndTest, a_master_key_made_on_one_device_is_taken_as_typed_on_the_other)
{
    const DeviceRun made = run(QStringLiteral("A"), { QStringLiteral("create-master-key") });
    ASSERT_EQ(made.exitCode, 0) << made.describe().toStdString();
    const QString userString = made.line(QStringLiteral("userString")).value(QStringLiteral("userString")).toString();
    // The last case below swaps this prefix for another. If the string did not start with it, the
    // replacement would change nothing and a valid key would be fed in as one to be refused.
    ASSERT_TRUE(userString.startsWith(QStringLiteral("Q7-U1-"))) << userString.toStdString();

    // One way of typing the key. The name labels failures and also becomes part of the device's
    // name, so two cases with the same name would share a container.
    struct Case {
        const char* name;
        QString typed;
        bool accepted;
    };
    // Blanks and a line end around the key are forgiven, and the stored key must then equal the
    // string without them. Letter case is not forgiven: the same characters in lower case are
    // refused, as are a shortened key and one with a different account prefix.
    const QList<Case> cases {
        { "as shown", userString, true },
        { "with blanks around it", QStringLiteral("  ") + userString + QStringLiteral(" \n"), true },
        { "in lower case", userString.toLower(), false },
        { "one character short", userString.chopped(1), false },
        { "of another account", QString(userString).replace(QStringLiteral("Q7-U1-"), QStringLiteral("Q7-U2-")),
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "with blanks around it" becomes device "B-with-blanks-around-it". A container for each
        // case keeps a key accepted in one from being found in the next, which would spoil the
        // null check for refused input.
        const QString device = QStringLiteral("B-") + QString::fromLatin1(c.name).replace(' ', '-');
        const DeviceRun entered = run(device, { QStringLiteral("enter-master-key"), c.typed });
        // Compares two booleans, so a refused key must make the client exit with an error;
        // reporting the refusal and still exiting with 0 fails here.
        EXPECT_EQ(entered.exitCode == 0, c.accepted) << entered.describe().toStdString();
        // A run of its own reads the key back, so an accepted key must have been saved and a
        // refused one must have left nothing behind. This run has to succeed in both cases.
        const DeviceRun kept = run(device, { QStringLiteral("dump") });
        ASSERT_EQ(kept.exitCode, 0) << kept.describe().toStdString();
        const QJsonValue masterKey = dumpOf(kept).value(QStringLiteral("masterKey"));
        if (c.accepted) {
            EXPECT_EQ(masterKey.toString(), userString);
        } else {
            // The dump has to carry an explicit null. A key left out of the object would read as
            // undefined, for which isNull() is false.
            EXPECT_TRUE(masterKey.isNull()) << masterKey.toString().toStdString();
        }
    }
}

// Both journals go through one sync on the same device, so the plain one shows that uploads work
// while the encrypted one is searched for in what was sent. Without the plain half, a client that
// sent nothing would pass.
TEST_F(QMSyncEndToEndTest, a_plain_journal_goes_up_and_an_encrypted_one_never_in_the_clear)
{
    const DeviceRun made = run(QStringLiteral("A"), { QStringLiteral("create-master-key") });
    ASSERT_EQ(made.exitCode, 0) << made.describe().toStdString();
    const DeviceRun synced = run(QStringLiteral("A"),
        { QStringLiteral("journal"), QStringLiteral("Open Notes"), QStringLiteral("plain"), QStringLiteral("journal"),
            QStringLiteral("Secret Diary"), QStringLiteral("encrypted"), QStringLiteral("entry"),
            QStringLiteral("Secret Diary"), QStringLiteral("S1"), QStringLiteral("sealed words"),
            QStringLiteral("entry"), QStringLiteral("Open Notes"), QStringLiteral("P1"), QStringLiteral("open words"),
            QStringLiteral("sync"), QStringLiteral("dump") });
    ASSERT_EQ(synced.exitCode, 0) << synced.describe().toStdString();

    QString plainID;
    for (const QJsonValue& journal : dumpOf(synced).value(QStringLiteral("journals")).toArray()) {
        // The server knows journals by sync ID and not by name, so the ID is looked up in the
        // dump. It stays empty if the journal is not listed or has not been given an ID, and the
        // assertion after the loop stops the test then.
        if (journal.toObject().value(QStringLiteral("name")).toString() == QStringLiteral("Open Notes"))
            plainID = journal.toObject().value(QStringLiteral("syncJournalID")).toString();
    }
    ASSERT_FALSE(plainID.isEmpty()) << synced.describe().toStdString();
    ASSERT_TRUE(server.journalIDs().contains(plainID));
    // If the server has no body for this journal, value_or supplies an empty one, so the check
    // fails in the ordinary way and no absent value is read.
    EXPECT_TRUE(server.journalAsReceived(plainID).value_or(QByteArray()).contains("\"Open Notes\""));
    // The plain entry goes up too, over the same trusted connection as the
    // journal.
    EXPECT_TRUE(server.entryIDs(plainID).contains(QStringLiteral("P1"))) << synced.describe().toStdString();

    for (const QByteArray& body : server.journalBodiesReceived())
        EXPECT_FALSE(body.contains("Secret Diary")) << body.constData();
    // Wider than the loop above: it covers the bodies of all recorded requests, whatever their
    // path, and looks for the entry's text as well as the journal's name.
    for (const QMFakeRequest& request : server.requests()) {
        EXPECT_FALSE(request.body.contains("Secret Diary")) << request.target().constData();
        EXPECT_FALSE(request.body.contains("sealed words")) << request.target().constData();
    }
}

// The runs alternate so that each device changes things the other made: B edits P1 and S1 and
// trashes P2, all from A, then A edits P3 and trashes S3, both from B. Each kind of change is
// thereby carried in both directions.
TEST_F(QMSyncEndToEndTest, two_devices_with_edits_and_trash_on_both_sides_end_with_the_same_journals_and_entries)
{
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    // A fatal failure inside a helper returns only from that helper. The macro makes it end this
    // test too, so that no device runs on without the shared key.
    ASSERT_NO_FATAL_FAILURE(shareMasterKey({ b }));

    const DeviceRun firstA = run(a,
        { QStringLiteral("journal"), QStringLiteral("Open Notes"), QStringLiteral("plain"), QStringLiteral("journal"),
            QStringLiteral("Secret Diary"), QStringLiteral("encrypted"), QStringLiteral("entry"),
            QStringLiteral("Open Notes"), QStringLiteral("P1"), QStringLiteral("open words one"),
            QStringLiteral("entry"), QStringLiteral("Open Notes"), QStringLiteral("P2"),
            QStringLiteral("open words two"), QStringLiteral("entry"), QStringLiteral("Secret Diary"),
            QStringLiteral("S1"), QStringLiteral("sealed words one"), QStringLiteral("entry"),
            QStringLiteral("Secret Diary"), QStringLiteral("S2"), QStringLiteral("sealed words two"),
            QStringLiteral("sync") });
    ASSERT_EQ(firstA.exitCode, 0) << firstA.describe().toStdString();

    // B takes everything, then edits, trashes and adds on both journals.
    const DeviceRun onB = run(b,
        { QStringLiteral("sync"), QStringLiteral("edit"), QStringLiteral("P1"),
            QStringLiteral("open words one, edited on B"), QStringLiteral("edit"), QStringLiteral("S1"),
            QStringLiteral("sealed words one, edited on B"), QStringLiteral("trash"), QStringLiteral("P2"),
            QStringLiteral("entry"), QStringLiteral("Open Notes"), QStringLiteral("P3"),
            QStringLiteral("open words three from B"), QStringLiteral("entry"), QStringLiteral("Secret Diary"),
            QStringLiteral("S3"), QStringLiteral("sealed words three from B"), QStringLiteral("sync") });
    ASSERT_EQ(onB.exitCode, 0) << onB.describe().toStdString();

    // A edits and trashes what B sent.
    const DeviceRun onA = run(a,
        { QStringLiteral("sync"), QStringLiteral("edit"), QStringLiteral("S2"),
            QStringLiteral("sealed words two, edited on A"), QStringLiteral("edit"), QStringLiteral("P3"),
            QStringLiteral("open words three, edited on A"), QStringLiteral("trash"), QStringLiteral("S3"),
            QStringLiteral("sync") });
    ASSERT_EQ(onA.exitCode, 0) << onA.describe().toStdString();

    // A's last run changed S2, P3 and S3 after B had last synced, so B is still behind here. The
    // comparison below makes sense only once neither device has anything left to pass on.
    ASSERT_TRUE(syncUntilQuiet({ b, a }));

    // Each value is the place and the text, as placeAndText joins them. Trashed entries keep their
    // text and change only their place: P2 is listed with "open words two" under "(Trash)", where
    // its journal's name would otherwise stand.
    const std::map<std::string, std::string> expected {
        { "P1", "Open Notes | open words one, edited on B" },
        { "P2", "(Trash) | open words two" },
        { "P3", "Open Notes | open words three, edited on A" },
        { "S1", "Secret Diary | sealed words one, edited on B" },
        { "S2", "Secret Diary | sealed words two, edited on A" },
        { "S3", "(Trash) | sealed words three from B" },
    };
    // The flag tells whether the journal is encrypted: false for the one made "plain", true for
    // the other.
    const std::map<std::string, bool> expectedJournals { { "Open Notes", false }, { "Secret Diary", true } };
    for (const QString& device : { a, b }) {
        SCOPED_TRACE("device " + device.toStdString());
        const QJsonObject dump = dumpDevice(device);
        EXPECT_EQ(journalsOf(dump), expectedJournals);
        const std::map<QString, QJsonObject> entries = entriesByUUID(dump);
        std::map<std::string, std::string> held;
        // Whole maps are compared, so an entry too many fails just as a lost or altered one does,
        // and a failure prints both sides in full.
        for (const auto& [uuid, entry] : entries)
            held[uuid.toStdString()] = placeAndText(entry);
        EXPECT_EQ(held, expected);
        EXPECT_EQ(unsyncedOf(entries), "");
    }

    // The server saw the plain journal's texts, and nothing of the
    // encrypted one in the clear, in any request.
    bool sawPlainText = false;
    for (const QMFakeRequest& request : server.requests()) {
        sawPlainText = sawPlainText || request.body.contains("open words three, edited on A");
        EXPECT_FALSE(request.body.contains("Secret Diary")) << request.target().constData();
        EXPECT_FALSE(request.body.contains("sealed words")) << request.target().constData();
    }
    // The two checks in the loop pass by themselves if bodies cannot be searched as text. Finding
    // a known plain text, the one A wrote last into P3, proves that the same scan would have found
    // the sealed words had they been sent openly.
    EXPECT_TRUE(sawPlainText) << "the scan would not see a plain text";
}

// The test needs B to die with some of the feed stored and some not. It therefore holds the feed
// on the server, watches B's store from a second process until something is in it, kills the first
// and lets a new run finish the job.
TEST_F(QMSyncEndToEndTest, a_device_killed_in_the_middle_of_a_feed_takes_every_entry_once_after_a_restart)
{
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    // With 4000 as the size given to each entry, the feed comes to at least 60 × 4000 = 240,000
    // bytes. The hold below at 150,000 then falls after at most 37 whole entries, since 37 × 4000
    // = 148,000. Changing either number means checking that the hold still lands well inside the
    // feed.
    constexpr int kEntries = 60;
    // With the short spacing of dirty checks, A's second run comes while the
    // first uploads of its new entries are in flight (or their replies not
    // yet applied) and finds them dirty still: each change goes up once all
    // the same.
    ASSERT_NO_FATAL_FAILURE(shareMasterKey({ b }));
    const DeviceRun written = run(a,
        { QStringLiteral("journal"), QStringLiteral("Long Road"), QStringLiteral("plain"), QStringLiteral("entries"),
            QStringLiteral("Long Road"), QStringLiteral("L"), QString::number(kEntries), QStringLiteral("4000"),
            QStringLiteral("sync"), QStringLiteral("dump") });
    ASSERT_EQ(written.exitCode, 0) << written.describe().toStdString();
    const QString journalID = syncJournalIDOf(dumpOf(written), QStringLiteral("Long Road"));
    ASSERT_FALSE(journalID.isEmpty()) << written.describe().toStdString();
    // The whole set must be on the server before B starts, or the final count on B could fall
    // short for reasons that have nothing to do with the kill.
    ASSERT_EQ(server.entryIDs(journalID).size(), kEntries);

    // About 240 kB of feed; B gets more than one parse batch of it, then the
    // server stalls.
    server.holdNextFeedAfter(journalID, 150'000);
    const QStringList syncCommand { QStringLiteral("sync") };
    // Unlike run(), start() hands back a process that is still going, so the test can look at the
    // server and at B's store while B syncs.
    std::unique_ptr<QProcess> syncing = start(b, syncCommand);
    const QByteArray feedPath = "/api/v2p5/sync/entries/" + journalID.toUtf8() + "/feed";
    // Asks the server for its requests anew at each call, so it can be polled. The path holds the
    // journal's sync ID, so a feed request for another journal does not count.
    const auto feedAsked = [&] {
        const QList<QMFakeRequest> requests = server.requests();
        return std::any_of(
            requests.begin(), requests.end(), [&](const QMFakeRequest& request) { return request.path == feedPath; });
    };
    // Bounds for a broken run, not timing checks.
    (void)testsupport::waitUntil(
        [&] { return feedAsked() || syncing->state() == QProcess::NotRunning; }, std::chrono::minutes(2));
    // The message is evaluated only when the assertion fails, so finish() is not called on a B
    // that is syncing as it should; that process has to stay alive for the steps below.
    ASSERT_TRUE(feedAsked()) << finish(b, syncCommand, *syncing).describe().toStdString();

    // B's store holds part of the feed (read by another process of B's)
    // before B dies.
    qsizetype partial = 0;
    // Each round starts a whole dump process, which spaces the tries without a sleep. The loop
    // ends at the first dump that shows an entry, or after 100 tries with partial still 0, which
    // the assertion after the kill reports.
    for (int attempt = 0; attempt < 100 && partial == 0; ++attempt)
        partial = static_cast<qsizetype>(entriesByUUID(dumpDevice(b)).size());
    // On Unix kill() sends SIGKILL, so the client gets no chance to close its store or save its
    // progress. Waiting for the end matters as well: the restart below must not meet the old
    // process still at work on the same container.
    syncing->kill();
    syncing->waitForFinished();
    ASSERT_GT(partial, 0) << "B stored nothing of the feed before it was killed";
    // With all 60 already stored the kill would have interrupted nothing, and the checks after the
    // restart would prove little. Together the two checks demand at least 1 and at most 59
    // entries.
    EXPECT_LT(partial, kEntries) << "the feed was not held";

    const DeviceRun restarted = run(b, { QStringLiteral("sync"), QStringLiteral("dump") });
    ASSERT_EQ(restarted.exitCode, 0) << restarted.describe().toStdString();
    const std::map<QString, QJsonObject> onB = entriesByUUID(dumpOf(restarted));
    const std::map<QString, QJsonObject> onA = entriesByUUID(dumpOf(written));
    ASSERT_EQ(onB.size(), static_cast<size_t>(kEntries));
    // B has as many entries as A should have, and each of A's ids is looked up on B, so none was
    // lost in the interruption. One revision on the server for each entry also shows that neither
    // A's repeated run nor B's restart uploaded it again.
    for (const auto& [uuid, entry] : onA) {
        SCOPED_TRACE(uuid.toStdString());
        // Fatal because at() on the next line throws for an id that B does not hold.
        ASSERT_EQ(onB.count(uuid), 1u);
        EXPECT_EQ(placeAndText(onB.at(uuid)), placeAndText(entry));
        // Pulled entries are not sent back.
        EXPECT_EQ(server.revisions(journalID, uuid).size(), 1);
    }
    EXPECT_EQ(unsyncedOf(onB), "");
    EXPECT_EQ(journalsOf(dumpOf(restarted)), (std::map<std::string, bool> { { "Long Road", false } }));
}

// Which draft wins is left open; the devices only have to agree on one of the two. The plain and
// the encrypted case travel in the same runs, so both conflicts are settled side by side.
TEST_F(QMSyncEndToEndTest, conflicting_edits_of_one_entry_converge_to_one_text_on_both_devices)
{
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    ASSERT_NO_FATAL_FAILURE(shareMasterKey({ b }));
    // One contested entry in a journal of its own. The kind is passed to the "journal" command and
    // later decides whether the server's copy can be read.
    struct Case {
        QString journal;
        QString kind;
        QString uuid;
    };
    const QList<Case> cases { { QStringLiteral("Plans"), QStringLiteral("plain"), QStringLiteral("C1") },
        { QStringLiteral("Vault"), QStringLiteral("encrypted"), QStringLiteral("C2") } };
    // The loop fills one command list for each run. A's first run becomes "journal Plans plain
    // entry Plans C1 ..." followed by the same for Vault and C2, and sync and dump are added to
    // the end when it starts.
    QStringList writeOnA;
    // Edits in runs of their own: no engine runs while they are made.
    QStringList editOnA;
    QStringList editOnB;
    for (const Case& c : cases) {
        writeOnA << QStringLiteral("journal") << c.journal << c.kind << QStringLiteral("entry") << c.journal << c.uuid
                 << QStringLiteral("first draft");
        editOnA << QStringLiteral("edit") << c.uuid << QStringLiteral("draft from A");
        editOnB << QStringLiteral("edit") << c.uuid << QStringLiteral("draft from B");
    }
    const DeviceRun written = run(a, writeOnA << QStringLiteral("sync") << QStringLiteral("dump"));
    ASSERT_EQ(written.exitCode, 0) << written.describe().toStdString();
    // Both first drafts must be on the server before B pulls. Otherwise B might have no entry to
    // edit, or the two edits might not start from the same version.
    ASSERT_EQ(unsyncedOf(entriesByUUID(dumpOf(written))), "") << written.describe().toStdString();
    const DeviceRun pulled = run(b, { QStringLiteral("sync") });
    ASSERT_EQ(pulled.exitCode, 0) << pulled.describe().toStdString();
    // Both devices edit the same version before either hears of the other.
    const DeviceRun editedOnB = run(b, editOnB);
    ASSERT_EQ(editedOnB.exitCode, 0) << editedOnB.describe().toStdString();
    const DeviceRun editedOnA = run(a, editOnA);
    ASSERT_EQ(editedOnA.exitCode, 0) << editedOnA.describe().toStdString();

    ASSERT_TRUE(syncUntilQuiet({ a, b }));

    const QJsonObject dumpA = dumpDevice(a);
    const std::map<QString, QJsonObject> onA = entriesByUUID(dumpA);
    const std::map<QString, QJsonObject> onB = entriesByUUID(dumpDevice(b));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        ASSERT_EQ(onA.count(c.uuid), 1u);
        ASSERT_EQ(onB.count(c.uuid), 1u);
        // A's text is taken as the outcome and must be one of the two drafts, which rules out a
        // return to "first draft" or a blend. B is then compared with that text, so agreement is
        // required whichever draft won.
        const QString text = onA.at(c.uuid).value(QStringLiteral("text")).toString();
        EXPECT_TRUE(text == QStringLiteral("draft from A") || text == QStringLiteral("draft from B"))
            << text.toStdString();
        EXPECT_EQ(onB.at(c.uuid).value(QStringLiteral("text")).toString().toStdString(), text.toStdString());
        EXPECT_TRUE(onA.at(c.uuid).value(QStringLiteral("synced")).toBool());
        EXPECT_TRUE(onB.at(c.uuid).value(QStringLiteral("synced")).toBool());
        // Only the plain entry's payload holds text that can be compared on the server. There the
        // newest revision must carry the agreed draft, so the devices have not settled on
        // something the server does not have.
        if (c.kind == QStringLiteral("plain")) {
            const QList<QMFakeSyncServer::StoredRevision> revisions
                = server.revisions(syncJournalIDOf(dumpA, c.journal), c.uuid);
            ASSERT_FALSE(revisions.isEmpty());
            EXPECT_TRUE(revisions.last().payload.contains(text.toUtf8())) << revisions.last().payload.constData();
        }
    }
}

// The places and texts alone, sorted: what moves (new UUIDs) must keep.
std::vector<std::string> placesAndTexts(const std::map<QString, QJsonObject>& entries)
{
    std::vector<std::string> values;
    // The map yields entries in the order of their ids, and a move gives an entry a new one. That
    // order cannot be predicted, hence the sort below; duplicates are kept, so an entry that
    // arrived twice would show.
    for (const auto& [uuid, entry] : entries)
        values.push_back(placeAndText(entry));
    std::sort(values.begin(), values.end());
    return values;
}

// Every entry the server holds, as "<journal>/<entry>".
QStringList serverEntries(const QMFakeSyncServer& server)
{
    // Entries whose last revision is a deletion are listed too: the test of moves counts on
    // finding the three old identities here beside the three new ones.
    QStringList names;
    for (const QString& journalID : server.journalIDs()) {
        for (const QString& entryID : server.entryIDs(journalID))
            names << journalID + QLatin1Char('/') + entryID;
    }
    return names;
}

// Covers deletion straight from a journal (D1 on A, D3 on B), deletion by way of the trash (D2)
// and deletion racing an edit (R1). K1 is left alone, to show that nothing else goes with them.
TEST_F(QMSyncEndToEndTest, entries_deleted_for_good_on_either_device_leave_the_server_and_the_other_device)
{
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    ASSERT_NO_FATAL_FAILURE(shareMasterKey({ b }));
    const DeviceRun written = run(a,
        { QStringLiteral("journal"), QStringLiteral("Open Notes"), QStringLiteral("plain"), QStringLiteral("journal"),
            QStringLiteral("Secret Diary"), QStringLiteral("encrypted"), QStringLiteral("entry"),
            QStringLiteral("Open Notes"), QStringLiteral("D1"), QStringLiteral("deleted on A"), QStringLiteral("entry"),
            QStringLiteral("Secret Diary"), QStringLiteral("D2"), QStringLiteral("trashed, then deleted on A"),
            QStringLiteral("entry"), QStringLiteral("Open Notes"), QStringLiteral("D3"), QStringLiteral("deleted on B"),
            QStringLiteral("entry"), QStringLiteral("Open Notes"), QStringLiteral("R1"), QStringLiteral("first words"),
            QStringLiteral("entry"), QStringLiteral("Secret Diary"), QStringLiteral("K1"), QStringLiteral("kept"),
            QStringLiteral("sync"), QStringLiteral("dump") });
    ASSERT_EQ(written.exitCode, 0) << written.describe().toStdString();
    const QString openID = syncJournalIDOf(dumpOf(written), QStringLiteral("Open Notes"));
    const QString secretID = syncJournalIDOf(dumpOf(written), QStringLiteral("Secret Diary"));
    // Both IDs are needed further down to ask the server for the revisions. An empty one would
    // look up the wrong journal and give a misleading failure.
    ASSERT_FALSE(openID.isEmpty() || secretID.isEmpty()) << written.describe().toStdString();
    const DeviceRun pulled = run(b, { QStringLiteral("sync") });
    ASSERT_EQ(pulled.exitCode, 0) << pulled.describe().toStdString();

    // B edits R1 while A deletes it; each device deletes what the other
    // still holds.
    const DeviceRun onB = run(b,
        { QStringLiteral("edit"), QStringLiteral("R1"), QStringLiteral("edited on B"), QStringLiteral("delete"),
            QStringLiteral("D3") });
    ASSERT_EQ(onB.exitCode, 0) << onB.describe().toStdString();
    const DeviceRun onA = run(a,
        { QStringLiteral("delete"), QStringLiteral("D1"), QStringLiteral("trash"), QStringLiteral("D2"),
            QStringLiteral("delete"), QStringLiteral("D2"), QStringLiteral("delete"), QStringLiteral("R1") });
    ASSERT_EQ(onA.exitCode, 0) << onA.describe().toStdString();

    // B's edit reaches the server first; A's deletion, made without it,
    // still wins.
    ASSERT_TRUE(syncUntilQuiet({ b, a }));

    // K1 is all that may be left. The comparison is with everything the device holds, so a deleted
    // entry that only went to the trash would fail as well.
    const std::map<std::string, std::string> expected { { "K1", "Secret Diary | kept" } };
    for (const QString& device : { a, b }) {
        SCOPED_TRACE("device " + device.toStdString());
        const std::map<QString, QJsonObject> entries = entriesByUUID(dumpDevice(device));
        EXPECT_EQ(heldOf(entries), expected);
        EXPECT_EQ(unsyncedOf(entries), "");
    }
    // Gone for good: a purged deletion is the last word on each, and no
    // revision keeps its content.
    const QList<QPair<QString, QString>> gone { { openID, QStringLiteral("D1") }, { secretID, QStringLiteral("D2") },
        { openID, QStringLiteral("D3") }, { openID, QStringLiteral("R1") } };
    // Deletion does not erase the server's record of an entry: the revisions are still listed, the
    // last one being the deletion. What must be gone is the payload, from the earlier revisions as
    // well as the last.
    for (const auto& [journalID, entryID] : gone) {
        SCOPED_TRACE(entryID.toStdString());
        const QList<QMFakeSyncServer::StoredRevision> revisions = server.revisions(journalID, entryID);
        // Fatal because last() may not be called on an empty list.
        ASSERT_FALSE(revisions.isEmpty());
        EXPECT_TRUE(revisions.last().isDeletion);
        EXPECT_TRUE(revisions.last().revisionJSON.contains("purgeCompleted"))
            << revisions.last().revisionJSON.constData();
        for (const QMFakeSyncServer::StoredRevision& revision : revisions)
            EXPECT_TRUE(revision.payload.isEmpty()) << revision.revisionID;
    }
    // The counterpart to the loop above: the untouched entry's newest revision must still be an
    // ordinary one.
    EXPECT_FALSE(server.revisions(secretID, QStringLiteral("K1")).last().isDeletion);
}

// A move shows up as a deletion under the old journal and id plus an entry with a new id in the
// target journal. The test follows both halves, on the devices and on the server, and has B edit
// M3 before it hears of the move.
TEST_F(QMSyncEndToEndTest, moved_entries_end_once_in_their_new_journal_on_both_devices_with_a_racing_edit_kept)
{
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    ASSERT_NO_FATAL_FAILURE(shareMasterKey({ b }));
    const QString intoVault = QStringLiteral("moved into the vault");
    const DeviceRun written = run(a,
        { QStringLiteral("journal"), QStringLiteral("Plain One"), QStringLiteral("plain"), QStringLiteral("journal"),
            QStringLiteral("Plain Two"), QStringLiteral("plain"), QStringLiteral("journal"), QStringLiteral("Vault"),
            QStringLiteral("encrypted"), QStringLiteral("entry"), QStringLiteral("Plain One"), QStringLiteral("M1"),
            QStringLiteral("moved between plain journals"), QStringLiteral("entry"), QStringLiteral("Plain One"),
            QStringLiteral("M2"), intoVault, QStringLiteral("entry"), QStringLiteral("Plain One"), QStringLiteral("M3"),
            QStringLiteral("raced by an edit"), QStringLiteral("sync"), QStringLiteral("dump") });
    ASSERT_EQ(written.exitCode, 0) << written.describe().toStdString();
    const QString plainOneID = syncJournalIDOf(dumpOf(written), QStringLiteral("Plain One"));
    ASSERT_FALSE(plainOneID.isEmpty()) << written.describe().toStdString();
    // M2 has to have been on the server in its plain journal first. Only then does the search at
    // the end, which must not find its text, say something about what the move cleaned up.
    ASSERT_TRUE(server.entryIDs(plainOneID).contains(QStringLiteral("M2")));
    const DeviceRun pulled = run(b, { QStringLiteral("sync") });
    ASSERT_EQ(pulled.exitCode, 0) << pulled.describe().toStdString();

    // A moves all three; B, not knowing, edits the third.
    const DeviceRun moved = run(a,
        { QStringLiteral("move"), QStringLiteral("M1"), QStringLiteral("Plain Two"), QStringLiteral("move"),
            QStringLiteral("M2"), QStringLiteral("Vault"), QStringLiteral("move"), QStringLiteral("M3"),
            QStringLiteral("Plain Two") });
    ASSERT_EQ(moved.exitCode, 0) << moved.describe().toStdString();
    const DeviceRun edited
        = run(b, { QStringLiteral("edit"), QStringLiteral("M3"), QStringLiteral("raced by an edit, edited on B") });
    ASSERT_EQ(edited.exitCode, 0) << edited.describe().toStdString();

    // B's edit reaches the server before the move does.
    ASSERT_TRUE(syncUntilQuiet({ b, a }));

    // Must be written in sorted order, because placesAndTexts sorts what it returns and the two
    // vectors are compared item by item. M3 is expected with B's text, so the edit has to follow
    // the entry into its new journal.
    const std::vector<std::string> expected { "Plain Two | moved between plain journals",
        "Plain Two | raced by an edit, edited on B", "Vault | moved into the vault" };
    const std::map<QString, QJsonObject> onA = entriesByUUID(dumpDevice(a));
    const std::map<QString, QJsonObject> onB = entriesByUUID(dumpDevice(b));
    EXPECT_EQ(placesAndTexts(onA), expected);
    // Stricter than the line above: heldOf keeps the ids, so both devices must know each moved
    // entry under the same new id. Ids that differed would mean that each device had made its own
    // copy.
    EXPECT_EQ(heldOf(onB), heldOf(onA)) << "the devices hold different entries";
    EXPECT_EQ(unsyncedOf(onA), "");
    EXPECT_EQ(unsyncedOf(onB), "");

    // The old identities are gone from the server; the vault's copy is
    // sealed, and no revision anywhere keeps the moved text in the clear.
    for (const QString& old : { QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M3") }) {
        SCOPED_TRACE(old.toStdString());
        const QList<QMFakeSyncServer::StoredRevision> revisions = server.revisions(plainOneID, old);
        ASSERT_FALSE(revisions.isEmpty());
        EXPECT_TRUE(revisions.last().isDeletion);
        EXPECT_TRUE(revisions.last().revisionJSON.contains("purgeCompleted"));
    }
    // Three old identities, which remain as deletions, and three new ones make 6. A seventh would
    // be a second copy of some moved entry.
    EXPECT_EQ(serverEntries(server).size(), 6) << serverEntries(server).join(' ').toStdString();
    // The names are split again at the first slash: section 0 is the journal, and all that follows
    // is the entry. This relies on journal IDs holding no slash. M2's old revisions are among
    // those searched, so the text it was first uploaded with must be gone from them too.
    for (const QString& name : serverEntries(server)) {
        for (const QMFakeSyncServer::StoredRevision& revision :
            server.revisions(name.section(QLatin1Char('/'), 0, 0), name.section(QLatin1Char('/'), 1))) {
            EXPECT_FALSE(revision.payload.contains(intoVault.toUtf8())) << name.toStdString();
            EXPECT_FALSE(revision.envelope.contains(intoVault.toUtf8())) << name.toStdString();
        }
    }
}

// Seven files hang on one encrypted entry: four that must arrive whole, and three that go wrong in
// different ways. A uploads, the test alters two of the stored blobs, and B then has to take the
// good files and turn down the altered ones.
TEST_F(QMSyncEndToEndTest, media_of_an_encrypted_journal_reach_the_other_device_whole_and_the_server_only_sealed)
{
    // A photo, a video, a recording and a PDF, each with distinct bytes; the
    // thumbnails are small JPEGs of their own colours.
    const auto writeFile = [&](const QString& name, const QByteArray& bytes) {
        // The file is closed when the lambda returns, so its bytes are on disk before a client is
        // given the path. EXPECT is used because gtest's ASSERT macros need a function that
        // returns nothing.
        const QString path = scratchFile(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    // A colour of its own gives each picture different bytes. The digests and the searches below
    // rely on that: two equal files could be taken for one another.
    const auto jpeg = [](Qt::GlobalColor colour) { return QMTestJPEG(colour, QSize(40, 30)); };
    // The source bytes are kept next to the name, so the test can later look for them in requests
    // and compare digests without reading the files again.
    struct Medium {
        QString file;
        QByteArray bytes;
        QByteArray thumbnail; // empty: the one its import makes, if any
    };
    // The movie and sound writers need a path, so they write to a "made-" file whose bytes are
    // read back. The bytes are written once more under the plain name when the file is attached,
    // which lets all media be handled alike.
    const auto recorded = [&](const QString& name, const std::function<bool(const QString&)>& write) {
        const QString path = scratchFile(QStringLiteral("made-") + name);
        EXPECT_TRUE(write(path)) << name.toStdString();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const auto pdf = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.fillRect(100, 100, 400, 300, Qt::darkRed);
        // Ending the painter completes the PDF in the buffer. Left to the destructors, that could
        // happen only after the bytes had been returned.
        painter.end();
        return bytes;
    };
    const QList<Medium> media {
        { QStringLiteral("photo.jpg"), jpeg(Qt::darkGreen), jpeg(Qt::red) },
        { QStringLiteral("clip.mp4"),
            recorded(QStringLiteral("clip.mp4"),
                [](const QString& path) { return avfixtures::writeMovie(path, avfixtures::movie(64, 48, 10)); }),
            jpeg(Qt::blue) },
        { QStringLiteral("voice.m4a"),
            recorded(QStringLiteral("voice.m4a"),
                [](const QString& path) {
                    return avfixtures::writeSound(path, avfixtures::tone(1.0, 44100, 1, "ipod"));
                }),
            {} },
        // A PDF keeps the first-page thumbnail its import renders.
        { QStringLiteral("paper.pdf"), pdf(), {} },
    };
    // Three more photos: one whose file is deleted before it goes up, and
    // two the server will hand back damaged and in the clear.
    const QList<Medium> troubled {
        { QStringLiteral("lost.jpg"), jpeg(Qt::darkMagenta), jpeg(Qt::cyan) },
        { QStringLiteral("tag.jpg"), jpeg(Qt::darkYellow), jpeg(Qt::magenta) },
        { QStringLiteral("clear.jpg"), jpeg(Qt::darkBlue), jpeg(Qt::green) },
    };
    QStringList attachCommands { QStringLiteral("journal"), QStringLiteral("Album"), QStringLiteral("encrypted"),
        QStringLiteral("entry"), QStringLiteral("Album"), QStringLiteral("M1"), QStringLiteral("with media") };
    // The order counts: the identifiers are collected in the order of attaching, and the code
    // below finds a file's identifier by its position. A "-" stands where no thumbnail is given;
    // otherwise photo.jpg, for example, is paired with thumb-photo.jpg.jpg.
    for (const Medium& medium : media + troubled) {
        attachCommands << QStringLiteral("attach") << QStringLiteral("M1") << writeFile(medium.file, medium.bytes)
                       << (medium.thumbnail.isEmpty()
                                  ? QStringLiteral("-")
                                  : writeFile(QStringLiteral("thumb-") + medium.file + QStringLiteral(".jpg"),
                                      medium.thumbnail));
    }

    const DeviceRun made = run(QStringLiteral("A"), { QStringLiteral("create-master-key") });
    ASSERT_EQ(made.exitCode, 0) << made.describe().toStdString();
    const QString userString = made.line(QStringLiteral("userString")).value(QStringLiteral("userString")).toString();
    const DeviceRun attached = run(QStringLiteral("A"), attachCommands);
    ASSERT_EQ(attached.exitCode, 0) << attached.describe().toStdString();
    QStringList identifiers;
    for (const QJsonObject& line : attached.lines) {
        if (line.contains(QStringLiteral("attached")))
            identifiers << line.value(QStringLiteral("attached")).toString();
    }
    ASSERT_EQ(identifiers.size(), media.size() + troubled.size()) << attached.describe().toStdString();
    // With four good files, the troubled ones sit at positions 4, 5 and 6, in the order in which
    // they are listed above.
    const QString lostID = identifiers[media.size()], tagID = identifiers[media.size() + 1],
                  clearID = identifiers[media.size() + 2];
    // Four good files and the two that are altered only after upload make 6. The lost one is left
    // out, since its file is gone before the sync.
    const int whole = int(media.size()) + 2;
    // The file is removed before the sync within the same run, so there is no moment at which it
    // could still go up. Waiting for 6 and not 7 keeps the run from waiting for an upload that
    // cannot come.
    const DeviceRun sent = run(QStringLiteral("A"),
        { QStringLiteral("lose-file"), lostID, QStringLiteral("sync"), QStringLiteral("media-wait"),
            QString::number(whole), QStringLiteral("media") });
    ASSERT_EQ(sent.exitCode, 0) << sent.describe().toStdString();

    // The server held sealed blobs only: files, thumbnails and bodies; the
    // lost file never went up and did not hold the others back.
    const QList<QMFakeSyncServer::MediaUpload> uploads = server.mediaUploads();
    QStringList uploadedMoments;
    for (const QMFakeSyncServer::MediaUpload& upload : uploads)
        uploadedMoments << upload.momentID + QLatin1Char(' ') + upload.md5;
    EXPECT_EQ(uploads.size(), whole) << uploadedMoments.join(QStringLiteral(", ")).toStdString();
    QMap<QString, QString> uploadedHash; // moment -> hash
    for (const QMFakeSyncServer::MediaUpload& upload : uploads) {
        EXPECT_EQ(upload.contentType, QByteArray("vnd/quillmark-encrypted"));
        uploadedHash.insert(upload.momentID, upload.md5);
    }
    EXPECT_FALSE(uploadedHash.contains(lostID));
    // Looks at what the server stores, not only at what the upload announced: the content type
    // checked above is a label, while this prefix is in the stored bytes themselves.
    const QMap<QString, QByteArray> held = server.mediaFiles();
    for (auto file = held.cbegin(); file != held.cend(); ++file)
        EXPECT_TRUE(file->startsWith("Q7")) << file.key().toStdString();
    for (const QMFakeRequest& request : server.requests()) {
        for (const Medium& medium : media + troubled) {
            EXPECT_FALSE(request.body.contains(medium.bytes)) << request.target().constData();
            // contains() is true for an empty search term, so media without a thumbnail of their
            // own have to be skipped or the check would fail on each request.
            if (!medium.thumbnail.isEmpty()) {
                EXPECT_FALSE(request.body.contains(medium.thumbnail)) << request.target().constData();
            }
        }
    }

    // What the other device is served: one blob with its GCM tag flipped
    // (its digest made to match again), one file in the clear.
    ASSERT_TRUE(uploadedHash.contains(tagID) && uploadedHash.contains(clearID));
    QByteArray flipped = held.value(uploadedHash.value(tagID));
    // Ensures that the offsets counted back from the end fall inside the blob.
    ASSERT_GT(flipped.size(), 48);
    // The blob ends in a 16-byte tag followed by a 16-byte MD5, so size - 32 is the tag's first
    // byte. In a blob of 100 bytes that is byte 68, with the tag in 68 to 83 and the digest in 84
    // to 99. The exclusive or changes a single bit.
    flipped[flipped.size() - 32] = char(flipped[flipped.size() - 32] ^ 0x01);
    // The old digest is cut off and a new one made over the altered bytes. With the old one left
    // in place, a digest check could refuse the blob and the tag would never be put to the test.
    flipped.chop(16);
    flipped += QCryptographicHash::hash(flipped, QCryptographicHash::Md5);
    // Both replacements keep the name of the blob they displace, so B asks for them just as it
    // would for the real ones.
    server.putMediaFile(uploadedHash.value(tagID), flipped);
    server.putMediaFile(uploadedHash.value(clearID), troubled[2].bytes);
    // Clears A's traffic, so that requests found after B's run are B's own. This has to come after
    // the search for clear bytes above, which needs A's uploads.
    server.clearRequests();

    // B waits for the four good files only, as the other three are never to arrive. The second
    // sync comes after that wait and before the listing, so the listing also shows what a further
    // sync leaves of the refused files.
    const DeviceRun received = run(QStringLiteral("B"),
        { QStringLiteral("enter-master-key"), userString, QStringLiteral("sync"), QStringLiteral("media-wait"),
            QString::number(media.size()), QStringLiteral("sync"), QStringLiteral("media") });
    ASSERT_EQ(received.exitCode, 0) << received.describe().toStdString();

    // Each file and thumbnail arrives with the bytes it left with.
    const auto byIdentifier = [](const DeviceRun& run) {
        std::map<QString, QJsonObject> listed;
        for (const QJsonValue& value : run.line(QStringLiteral("media")).value(QStringLiteral("media")).toArray())
            listed[value.toObject().value(QStringLiteral("identifier")).toString()] = value.toObject();
        return listed;
    };
    const std::map<QString, QJsonObject> there = byIdentifier(sent), here = byIdentifier(received);
    // All seven are expected on both sides, the lost one included: B must learn of each medium
    // even when it cannot have its data.
    ASSERT_EQ(there.size(), size_t(identifiers.size())) << sent.describe().toStdString();
    ASSERT_EQ(here.size(), there.size()) << received.describe().toStdString();
    QStringList sentDigests;
    for (const Medium& medium : media)
        sentDigests << md5Of(medium.bytes);
    // Runs over the four good files only; they were attached first, so the index fits both lists.
    for (qsizetype index = 0; index < media.size(); ++index) {
        const QJsonObject& original = there.at(identifiers[index]);
        SCOPED_TRACE(QJsonDocument(original).toJson(QJsonDocument::Compact).toStdString());
        ASSERT_EQ(here.count(identifiers[index]), 1u);
        const QJsonObject& copy = here.at(identifiers[index]);
        SCOPED_TRACE(QJsonDocument(copy).toJson(QJsonDocument::Compact).toStdString());
        const QString sentDigest = original.value(QStringLiteral("md5")).toString();
        EXPECT_EQ(sentDigest, md5Of(media[index].bytes));
        EXPECT_EQ(copy.value(QStringLiteral("dataMD5")).toString(), sentDigest);
        // Thumbnails are compared between the devices and not with the source, because for some
        // media the import makes the thumbnail and the test has no bytes of its own to compare.
        EXPECT_EQ(copy.value(QStringLiteral("thumbnailDataMD5")), original.value(QStringLiteral("thumbnailDataMD5")));
        EXPECT_EQ(copy.value(QStringLiteral("hasThumbnailData")), original.value(QStringLiteral("hasThumbnailData")));
    }

    // The damaged and the plain file were fetched and refused.
    for (const QString& refused : { tagID, clearID }) {
        SCOPED_TRACE(refused.toStdString());
        const QByteArray path = "/" + uploadedHash.value(refused).toLatin1();
        const QList<QMFakeRequest> asked = server.requests();
        // Without proof of a request, missing data could simply mean that B never asked. The path
        // is matched by its end, the blob's hash, whatever comes before it.
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
            [&](const QMFakeRequest& request) { return request.method == "GET" && request.path.endsWith(path); }));
        EXPECT_FALSE(here.at(refused).value(QStringLiteral("hasData")).toBool());
    }
    // No fetch is looked for here, since this file was never uploaded; B just has to list it as
    // having no data.
    EXPECT_FALSE(here.at(lostID).value(QStringLiteral("hasData")).toBool());
}

} // namespace sync_end_to_end_test
