// The unread-markers pull against the fake sync server: the server's list
// of unread shared entries mirrored onto the local entries.

#include "core/sync/Sync/Sharing/QMSyncPullUnreadMarkersOperation.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/sync/WebClient/QMWebClient.h"

#include <gtest/gtest.h>

#include <map>

using testsupport::QMFakeSyncServer;

namespace pull_unread_markers_test {

// Local entries E1..E3 of journal 1001, and the marker each carries at first
// (a null text: none).
const std::map<QString, QString> kLocalMarkers {
    { QStringLiteral("E1"), QStringLiteral("old-1") },
    { QStringLiteral("E2"), QString() },
    { QStringLiteral("E3"), QStringLiteral("kept-3") },
};

// A marker as the fake server will serve it. The case table writes these as plain literals, and
// pull() turns them into QString before handing them to the server.
struct Marker {
    const char* id;
    const char* entryID;
};

struct Case {
    const char* name;
    std::vector<Marker> served;
    // The request fails with this status; 0: it succeeds.
    int failure;
    // Keyed by entry UUID, where a null text means that the entry has no marker. Use only the
    // UUIDs of kLocalMarkers here, because pull() reports just those and the test's stored.at()
    // throws for another key.
    std::map<QString, QString> expected;
};

// Runs a pull from start to finish for one case: it fills a fake server and a new store, lets the
// operation run, and reads the result back through a second context. Nothing is shared between
// calls, so a case can't see the markers or requests of the one before it.
class QMSyncPullUnreadMarkers : public ::testing::Test {
protected:
    // The markers stored after one pull of `served` over kLocalMarkers.
    static std::map<QString, QString> pull(const Case& c)
    {
        QMFakeSyncServer server;
        for (const Marker& marker : c.served)
            server.addUnreadMarker(
                QString::fromLatin1(marker.id), QStringLiteral("1001"), QString::fromLatin1(marker.entryID));
        // One request is set to fail. The request count of 1 checked further down then also shows
        // that the operation doesn't try again by itself after, say, a 503.
        if (c.failure)
            server.failNextRequests("/api/shares/unread-entries", 1, c.failure);
        auto client = std::make_shared<QMWebClient>(QMWebSession { server.baseURL(),
            QMWebAuthToken { QStringLiteral("U1"), QString::fromLatin1(QMFakeSyncServer::defaultToken), {} } });
        // The client has to know the fake server's own certificate before the operation sends its
        // request.
        client->addCertificateAuthorities({ QMFakeSyncServer::certificate() });

        QMTestStore store;
        QMManagedObjectContext& main = store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
        journal->setSyncJournalID(QStringLiteral("1001"));
        for (const auto& [uuid, markerID] : kLocalMarkers) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
            entry->setUuid(uuid);
            entry->setJournal(journal);
            entry->setUnreadMarkerID(markerID);
        }
        // The entries are built in the main context, while the operation works in a private one,
        // so they have to be saved before it starts.
        QMTestStore::save(main);

        auto operation = std::make_shared<QMSyncPullUnreadMarkersOperation>(
            std::shared_ptr<platform::ManagedObjectContext>(store.newPrivateContext()), client);
        operation->start();
        operation->waitUntilFinished();
        EXPECT_TRUE(operation->isFinished()) << c.name;
        // This holds for failed pulls as well as for successful ones, and also when the served
        // list is empty.
        EXPECT_EQ(server.requestCount(), 1) << c.name;

        // What was saved, read on a context of its own.
        std::map<QString, QString> stored;
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        reader->performAndWait([&] {
            // The loop asks for the known UUIDs, so the result has exactly the keys of
            // kLocalMarkers.
            for (const auto& [uuid, unused] : kLocalMarkers) {
                QMEntry* entry = QMEntryQueries::entryForUUID(uuid, *reader);
                // An entry that has disappeared gets a text of its own. Otherwise it would look
                // the same as an entry whose marker was cleared.
                stored[uuid] = entry ? entry->unreadMarkerID() : QStringLiteral("(no entry)");
            }
        });
        return stored;
    }
};

TEST_F(QMSyncPullUnreadMarkers, the_served_list_is_mirrored_onto_the_local_entries)
{
    // In the second case E1 loses old-1 because the list doesn't name it, E2 gains new-2, E3 is
    // listed with the marker it already has, and E9 has no local entry. In the third case m-b
    // replaces m-a because it comes later in the list.
    const Case cases[] = {
        { "an empty list clears every marker", {}, 0,
            { { "E1", QString() }, { "E2", QString() }, { "E3", QString() } } },
        { "listed entries take their markers and stale ones go; unknown entries change nothing",
            { { "new-2", "E2" }, { "kept-3", "E3" }, { "far-9", "E9" } }, 0,
            { { "E1", QString() }, { "E2", "new-2" }, { "E3", "kept-3" } } },
        { "two markers for one entry: the later one is stored", { { "m-a", "E2" }, { "m-b", "E2" } }, 0,
            { { "E1", QString() }, { "E2", "m-b" }, { "E3", QString() } } },
        { "a failed request leaves every marker as it was", { { "new-2", "E2" } }, 503, kLocalMarkers },
    };
    for (const Case& c : cases) {
        // Created before the pull so that it catches the operation's lines, and anew for each case
        // so that the count of error lines below starts from zero.
        QMSyncLogCapture log;
        const std::map<QString, QString> stored = pull(c);
        for (const auto& [uuid, markerID] : c.expected) {
            EXPECT_EQ(stored.at(uuid).toStdString(), markerID.toStdString()) << c.name << ": " << uuid.toStdString();
            // A null and an empty QString both become an empty std::string, so the comparison
            // above can't tell them apart. A cleared marker must be null.
            EXPECT_EQ(stored.at(uuid).isNull(), markerID.isNull()) << c.name << ": " << uuid.toStdString();
        }
        EXPECT_EQ(
            log.messages().filter(QStringLiteral("UNREAD MARKERS - Fetch with Error: ")).size(), c.failure ? 1 : 0)
            << c.name;
    }
}

// Whether the operation saved is seen from the outside: an unsaved journal is put into its context
// first. A save by the operation takes the journal along and leaves the context without changes;
// without a save the journal is still pending.
TEST(QMSyncPullUnreadMarkersSaving, the_context_is_saved_only_when_a_marker_changed)
{
    QMFakeSyncServer server;
    server.addUnreadMarker(QStringLiteral("m1"), QStringLiteral("1001"), QStringLiteral("E1"));
    auto client = std::make_shared<QMWebClient>(QMWebSession { server.baseURL(),
        QMWebAuthToken { QStringLiteral("U1"), QString::fromLatin1(QMFakeSyncServer::defaultToken), {} } });
    client->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    QMTestStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setUuid(QStringLiteral("E1"));
    QMTestStore::save(store.mainContext());
    // Both runs use this one context and the same server list. The second run has to meet the
    // marker stored by the first, or it would have something to change too.
    std::shared_ptr<platform::ManagedObjectContext> context(store.newPrivateContext());

    // The order matters: the first run takes E1 from no marker to m1, and the second finds m1
    // already there.
    const struct {
        const char* name;
        bool saved;
    } runs[] = { { "the marker arrives", true }, { "the list is unchanged", false } };
    for (const auto& run : runs) {
        // Work of someone else that waits in the context for its own save.
        context->performAndWait(
            [&] { QMJournal::insertInManagedObjectContext(context.get())->setName(QString::fromLatin1(run.name)); });
        auto operation = std::make_shared<QMSyncPullUnreadMarkersOperation>(context, client);
        operation->start();
        operation->waitUntilFinished();
        bool pending = false;
        // The context is a private one, so its state is read inside performAndWait, like the
        // insertion above.
        context->performAndWait([&] { pending = context->hasChanges(); });
        EXPECT_EQ(pending, !run.saved) << run.name;
    }
}

} // namespace pull_unread_markers_test
