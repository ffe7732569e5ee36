// Which remote moments of given entries still wait for their file, and
// whether a remote moment is a given attachment's.

#include "core/entities/Attachments/Records/QMSyncAttachmentIdentifier.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include <gtest/gtest.h>

namespace remote_moment_queries_test {

using platform::ManagedObjectContext;

// Small graphs of journals, entries and moments are built in a temporary store, then queried
// through QMRemoteMoment. The helpers leave out whatever link or value a case needs to be missing,
// such as the journal, the upload date or the file digest. One test checks which moments
// promisedMoments returns for pairs of journal and entry identifiers, and in what order. The other
// checks that hasMomentID matches only when journal, entry and moment all agree.
QMRemoteEntry* remoteEntry(ManagedObjectContext& context, const QString& journalID, const QString& uuid)
{
    QMRemoteJournal* journal = nullptr;
    // A null string means that the entry gets no journal at all. An empty but non-null string
    // would still insert one.
    if (!journalID.isNull()) {
        journal = QMRemoteJournal::insertInManagedObjectContext(&context);
        journal->setJournalID(journalID);
    }
    QMRemoteEntry* entry = QMRemoteEntry::insertInManagedObjectContext(&context);
    entry->setUuid(uuid);
    entry->setJournal(journal);
    return entry;
}

// Leaves the upload date and file digest unset unless they are given, so a case can tell never
// uploaded from uploaded some minutes ago. The entry may be null, which makes a moment without a
// parent.
QMRemoteMoment* moment(ManagedObjectContext& context, QMRemoteEntry* entry, const QString& momentID,
    std::optional<int> uploadedMinutesAgo = std::nullopt, const QString& fileMD5 = {})
{
    QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context);
    moment->setMomentID(momentID);
    moment->setEntry(entry);
    // Minutes are turned into a negative offset in seconds: 31 gives -1860, a date 31 minutes in
    // the past.
    if (uploadedMinutesAgo)
        moment->setLastUploadDate(QDateTime::currentDateTimeUtc().addSecs(-60 * *uploadedMinutesAgo));
    if (!fileMD5.isNull())
        moment->setFileMD5(fileMD5);
    return moment;
}

QStringList idsOf(const QList<QMRemoteMoment*>& moments)
{
    QStringList ids;
    for (QMRemoteMoment* m : moments)
        ids.append(m->momentID());
    return ids;
}

// A moment counts as promised when it has no file digest and was either never uploaded or not
// uploaded recently. Moments of 29 and 31 minutes bracket the time limit from both sides. Those
// holding a digest stay out, whatever their date.
TEST(QMRemoteMoment, promised_moments_of_entry_pairs)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMRemoteEntry* e1 = remoteEntry(context, QStringLiteral("J1"), QStringLiteral("E1"));
    QMRemoteEntry* e2 = remoteEntry(context, QStringLiteral("J2"), QStringLiteral("E2"));
    moment(context, e1, QStringLiteral("never"));
    moment(context, e1, QStringLiteral("old"), 31);
    moment(context, e1, QStringLiteral("recent"), 29);
    moment(context, e1, QStringLiteral("held"), 31, QStringLiteral("abc"));
    moment(context, e1, QStringLiteral("held-never"), std::nullopt, QStringLiteral("abc"));
    moment(context, e2, QStringLiteral("second"));
    moment(context, nullptr, QStringLiteral("orphan"));
    QMTestStore::save(context);

    using Pairs = QList<QPair<QString, QString>>;
    struct Case {
        const char* name;
        Pairs pairs;
        QStringList expected; // sorted within each pair's group
    };
    // Results follow the order of the pairs, and a repeated pair yields its moments again. J2 with
    // E1 finds nothing although both exist, because the entry must belong to the journal named
    // with it.
    const std::vector<Case> cases = {
        { "one entry", { { "J1", "E1" } }, { "never", "old" } },
        { "input order", { { "J2", "E2" }, { "J1", "E1" } }, { "second", "never", "old" } },
        { "twice", { { "J2", "E2" }, { "J2", "E2" } }, { "second", "second" } },
        { "wrong journal", { { "J2", "E1" } }, {} },
        { "unknown entry", { { "J1", "E9" } }, {} },
        { "none", {}, {} },
    };
    for (const Case& c : cases) {
        // In the two cases sorted below, the last two ids are the E1 group. For the input order
        // case "second" stays in front unsorted, so the order of the pairs is still tested.
        QStringList ids = idsOf(QMRemoteMoment::promisedMoments(c.pairs, context));
        // Fetch order inside a group is not fixed: compare each group sorted.
        if (QByteArray(c.name) == "one entry" || QByteArray(c.name) == "input order")
            std::sort(ids.end() - 2, ids.end());
        EXPECT_EQ(ids, c.expected) << c.name;
    }
}

TEST(QMRemoteMoment, has_moment_id_needs_all_three_identifiers)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMRemoteMoment* linked
        = moment(context, remoteEntry(context, QStringLiteral("J1"), QStringLiteral("E1")), QStringLiteral("M1"));
    QMRemoteMoment* noJournal
        = moment(context, remoteEntry(context, QString(), QStringLiteral("E1")), QStringLiteral("M1"));
    QMRemoteMoment* noEntry = moment(context, nullptr, QStringLiteral("M1"));

    // From the matching row, one identifier at a time is changed. The last two rows use the right
    // moment identifier but lack a journal or an entry, and a missing link must give false.
    const std::vector<std::tuple<QMRemoteMoment*, QMSyncAttachmentIdentifier, bool>> cases = {
        { linked, { "J1", "E1", "M1" }, true },
        { linked, { "J2", "E1", "M1" }, false },
        { linked, { "J1", "E2", "M1" }, false },
        { linked, { "J1", "E1", "M2" }, false },
        { noJournal, { "J1", "E1", "M1" }, false },
        { noEntry, { "J1", "E1", "M1" }, false },
    };
    for (const auto& [remote, identifier, expected] : cases)
        EXPECT_EQ(remote->hasMomentID(identifier), expected)
            << identifier.journalID.toStdString() << "/" << identifier.entryID.toStdString() << "/"
            << identifier.attachmentID.toStdString();
}

} // namespace remote_moment_queries_test
