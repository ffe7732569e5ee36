// The dirty check: result descriptions and equality, the decision table, its log lines, missing
// tombstones and cancellation.
#include "core/sync/Sync/Operations/QMSyncDirtyCheckOperation.h"

#include "core/sync/NetServices/Transfers/QMNSWebEntryUpload.h"
#include "core/sync/Sync/tests/QMSyncEntryFixture.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

namespace dirty_check_test {

using DirtyKind = QMSyncDirtyCheckResult::Kind;

// Each kind has a fixed text, and two results are equal when both their kind and their upload
// request match. The request is compared by content, so the last part varies it three ways:
// absent, copied and changed in one argument.
TEST(QMSyncDirtyCheckResult, descriptions_and_equality)
{
    // The texts cannot be derived from the enumerator names: permanentlyDeleted reads
    // "PermanentlyDeletedEntry", while the others repeat their name with a capital.
    const std::vector<std::pair<DirtyKind, const char*>> texts = {
        { DirtyKind::dirty, "Dirty" },
        { DirtyKind::didNotComplete, "DidNotComplete" },
        { DirtyKind::remoteJournalNotFound, "RemoteJournalNotFound" },
        { DirtyKind::localJournalNotFound, "LocalJournalNotFound" },
        { DirtyKind::notDirty, "NotDirty" },
        { DirtyKind::entryMissing, "EntryMissing" },
        { DirtyKind::journalKeyMismatch, "JournalKeyMismatch" },
        { DirtyKind::permanentlyDeleted, "PermanentlyDeletedEntry" },
        { DirtyKind::ignore, "Ignore" },
    };
    for (const auto& [kind, text] : texts)
        EXPECT_EQ(QMSyncDirtyCheckResult(kind).description(), QString::fromLatin1(text));
    // A result nobody has decided yet already reads as didNotComplete. The cancelled check at the
    // end of these tests expects the same kind.
    EXPECT_EQ(QMSyncDirtyCheckResult().kind(), DirtyKind::didNotComplete);
    EXPECT_EQ(QMSyncDirtyCheckResult::dirty(), QMSyncDirtyCheckResult::dirty());
    EXPECT_NE(QMSyncDirtyCheckResult(DirtyKind::notDirty), QMSyncDirtyCheckResult(DirtyKind::ignore));
    auto revision = std::make_shared<QMNSWebUploadRevision>(QMWebRevision());
    auto request = QMNSEntryUploadRequest::uploadRequest("E", "J", revision, 4);
    // Both sides are dirty, so the presence of a request alone has to make them differ.
    EXPECT_NE(QMSyncDirtyCheckResult::dirty(request), QMSyncDirtyCheckResult::dirty());
    // The copy stands for a request built separately with the same content, so comparing the two
    // pointers would not be enough here.
    EXPECT_EQ(QMSyncDirtyCheckResult::dirty(request), QMSyncDirtyCheckResult::dirty(request->copy()));
    // Entry, journal and the shared revision object are the same on both sides; 4 against 5 in the
    // last argument is the whole difference.
    EXPECT_NE(QMSyncDirtyCheckResult::dirty(request),
        QMSyncDirtyCheckResult::dirty(QMNSEntryUploadRequest::uploadRequest("E", "J", revision, 5)));
}

// One case of the check: the store state of journal "J1" and entry "E1".
struct Case {
    // The rows below use designated initialisers, which C++ accepts only in declaration order.
    // Moving a field here stops the rows that set it from compiling.
    const char* label;
    // The defaults describe an entry "c2" in a journal known on both sides, with no fingerprints,
    // no remote entry and no tombstone. A row therefore names just what departs from a never
    // uploaded entry.
    bool localJournal = true;
    // A null fingerprint means the journal has none. The key test runs only when the local one is
    // set, and it ignores case: "ABC" against "abc" passes, "abc" against "abd" or against nothing
    // is a mismatch.
    QString localFingerprint = {};
    bool remoteJournal = true;
    QString remoteFingerprint = {};
    bool entry = true;
    QString entryChangeID = "c2";
    bool entryInTrash = false;
    // Rows that set this keep remoteJournal true, because prepare hands the remote journal's
    // pointer on to makeRemoteEntry.
    bool remoteEntry = false;
    QString remoteChangeID = {};
    // Expected back as the parent revision of the upload request; unset means the request must
    // have no parent.
    std::optional<qint64> remoteRevisionID = {};
    bool tombstone = false;
    QString tombstoneChangeID = {};
    // When set, it takes the place of the remote change identifier in the comparison. With the
    // remote at "c1" and "c3" expected, an entry at "c3" is not dirty and one at "c4" is.
    std::optional<QString> expectedChangeID = {};
    // Switching this off does more than drop the request: a deletion with tombstone "c5" then ends
    // as dirty instead of permanentlyDeleted.
    bool createRequest = true;
    DirtyKind result = DirtyKind::didNotComplete;
    // For dirty results with a request.
    QString revisionType = {};
};

class QMSyncDirtyCheck : public QMSyncEntryFixture {
protected:
    // Builds the stored state a case describes and returns the check configured but not started,
    // so that the caller decides when it runs. The order follows the links between the objects:
    // journals first, then the entry, then the remote entry and the tombstone that point to them.
    std::shared_ptr<QMSyncDirtyCheckOperation> prepare(const Case& c)
    {
        // Without a local journal the pointer stays null. The row that asks for this has no entry
        // and no tombstone either, so the null is not passed on.
        QMJournal* journal = c.localJournal ? makeJournal("J1", c.localFingerprint) : nullptr;
        QMRemoteJournal* remoteJournal = c.remoteJournal ? makeRemoteJournal("J1", c.remoteFingerprint) : nullptr;
        QMEntry* entry = nullptr;
        if (c.entry) {
            entry = makeEntry(journal, "E1", c.entryChangeID);
            if (c.entryInTrash) {
                // The entry is stored in its journal before it is trashed, so the move starts from
                // a saved entry as it would for a user.
                save();
                entry->moveToTrash();
                // Set again after the move, so that the check meets the identifier of the row
                // whatever the move did to it. The test compares it with the "changeID" of the
                // request.
                entry->setChangeID(c.entryChangeID);
            }
        }
        if (c.remoteEntry) {
            // For a deleted entry the local pointer is null here, and the remote record is tied to
            // it by the uuid "E1" alone.
            QMRemoteEntry* remote = makeRemoteEntry(remoteJournal, entry, "E1", c.remoteChangeID);
            remote->setRevisionID(c.remoteRevisionID);
        }
        if (c.tombstone)
            makeTombstone(journal, "E1", c.tombstoneChangeID);
        save();
        auto check = std::make_shared<QMSyncDirtyCheckOperation>(context(), "J1", "E1", c.expectedChangeID);
        // Has to be set before start(), since the choice affects the result the check arrives at.
        check->setCreateRequestForDirty(c.createRequest);
        return check;
    }
};

// Runs the check once for each row and compares the kind; a dirty result must also carry the right
// request, or none if the row asked for none.
TEST_F(QMSyncDirtyCheck, the_decision_table)
{
    // Rows that differ in one point belong together. For a deleted entry with tombstone "c5", an
    // accepted "c5" gives notDirty and an accepted "c1" gives permanentlyDeleted. Without a
    // tombstone, a remote entry or an expected identifier gives entryMissing, and having neither
    // gives notDirty, as there is no trace of an upload.
    const std::vector<Case> cases = {
        { .label = "never uploaded", .result = DirtyKind::dirty, .revisionType = "update" },
        { .label = "never uploaded, fingerprints match in another case",
            .localFingerprint = "ABC",
            .remoteFingerprint = "abc",
            .result = DirtyKind::dirty,
            .revisionType = "update" },
        { .label = "no local fingerprint skips the key test",
            .remoteFingerprint = "abc",
            .result = DirtyKind::dirty,
            .revisionType = "update" },
        { .label = "local fingerprint, remote journal without one",
            .localFingerprint = "abc",
            .result = DirtyKind::journalKeyMismatch },
        { .label = "fingerprints differ",
            .localFingerprint = "abc",
            .remoteFingerprint = "abd",
            .result = DirtyKind::journalKeyMismatch },
        { .label = "no remote journal, no remote entry",
            .remoteJournal = false,
            .result = DirtyKind::remoteJournalNotFound },
        { .label = "accepted, remote entry without change identifier",
            .remoteEntry = true,
            .result = DirtyKind::dirty,
            .revisionType = "update" },
        { .label = "same change identifier",
            .entryChangeID = "c1",
            .remoteEntry = true,
            .remoteChangeID = "c1",
            .result = DirtyKind::notDirty },
        { .label = "changed since accepted",
            .remoteEntry = true,
            .remoteChangeID = "c1",
            .remoteRevisionID = 7,
            .result = DirtyKind::dirty,
            .revisionType = "update" },
        { .label = "expected change identifier wins over the remote one",
            .entryChangeID = "c3",
            .remoteEntry = true,
            .remoteChangeID = "c1",
            .expectedChangeID = "c3",
            .result = DirtyKind::notDirty },
        { .label = "expected change identifier, entry changed again",
            .entryChangeID = "c4",
            .remoteEntry = true,
            .remoteChangeID = "c1",
            .expectedChangeID = "c3",
            .result = DirtyKind::dirty,
            .revisionType = "update" },
        { .label = "expected change identifier, nothing accepted yet",
            .entryChangeID = "c3",
            .expectedChangeID = "c3",
            .result = DirtyKind::notDirty },
        { .label = "dirty in the Trash", .entryInTrash = true, .result = DirtyKind::dirty, .revisionType = "delete" },
        { .label = "dirty without request", .createRequest = false, .result = DirtyKind::dirty },
        { .label = "dirty without change identifier", .entryChangeID = QString(), .result = DirtyKind::didNotComplete },
        { .label = "no local journal, no entry",
            .localJournal = false,
            .entry = false,
            .result = DirtyKind::localJournalNotFound },
        { .label = "deleted, tombstone with change identifier",
            .entry = false,
            .tombstone = true,
            .tombstoneChangeID = "c5",
            .result = DirtyKind::permanentlyDeleted },
        { .label = "deleted, tombstone, no requests",
            .entry = false,
            .tombstone = true,
            .tombstoneChangeID = "c5",
            .createRequest = false,
            .result = DirtyKind::dirty },
        { .label = "deleted, tombstone without change identifier",
            .entry = false,
            .tombstone = true,
            .result = DirtyKind::didNotComplete },
        { .label = "deleted after upload, no tombstone",
            .entry = false,
            .remoteEntry = true,
            .remoteChangeID = "c1",
            .result = DirtyKind::entryMissing },
        { .label = "deleted, never known anywhere", .entry = false, .result = DirtyKind::notDirty },
        { .label = "deleted, expected change identifier without tombstone",
            .entry = false,
            .expectedChangeID = "c5",
            .result = DirtyKind::entryMissing },
        { .label = "deletion already accepted (expected)",
            .entry = false,
            .tombstone = true,
            .tombstoneChangeID = "c5",
            .expectedChangeID = "c5",
            .result = DirtyKind::notDirty },
        { .label = "deletion already accepted (remote)",
            .entry = false,
            .remoteEntry = true,
            .remoteChangeID = "c5",
            .tombstone = true,
            .tombstoneChangeID = "c5",
            .result = DirtyKind::notDirty },
        { .label = "deletion newer than the accepted state",
            .entry = false,
            .remoteEntry = true,
            .remoteChangeID = "c1",
            .tombstone = true,
            .tombstoneChangeID = "c5",
            .result = DirtyKind::permanentlyDeleted },
    };
    for (const Case& c : cases) {
        // The rows share one test body, so the label in the trace is what tells which of them
        // failed.
        SCOPED_TRACE(c.label);
        // The rows reuse "J1" and "E1"; records left from the row before would change the decision
        // for the next one.
        resetStore();
        auto check = prepare(c);
        check->start();
        // The reference points into the operation, which the local pointer keeps alive until the
        // end of the round.
        const QMSyncDirtyCheckResult& result = check->result();
        // Comparing the texts instead of the kinds makes a failure print readable names. Nothing
        // is lost, since the texts of the kinds are all different.
        EXPECT_EQ(result.description().toStdString(), QMSyncDirtyCheckResult(c.result).description().toStdString());
        // The rest concerns the request of a dirty result. A wrong kind has been reported by the
        // line above, so skipping here hides nothing.
        if (result.kind() != DirtyKind::dirty)
            continue;
        // An empty revisionType marks the dirty rows that switch the request off.
        if (c.revisionType.isEmpty()) {
            EXPECT_FALSE(result.uploadRequest()) << "no request was asked for";
            continue;
        }
        const std::shared_ptr<QMNSEntryUploadRequest>& request = result.uploadRequest();
        // A failed ASSERT leaves the whole test, later rows included. It is needed because the
        // next lines dereference the request.
        ASSERT_TRUE(request);
        EXPECT_EQ(request->entryID(), "E1");
        EXPECT_EQ(request->journalID(), "J1");
        // "changed since accepted" expects 7 here; for a never uploaded entry both sides are
        // unset.
        EXPECT_EQ(request->parentRevisionID(), c.remoteRevisionID);
        // The maps are compared whole, so an additional key in the request fails too. The
        // identifier is the entry's own, not the last accepted one.
        EXPECT_EQ(request->userInfo(),
            (QVariantMap { { "changeID", c.entryChangeID }, { "proposedRevisionType", c.revisionType } }));
        // The cast gives null for another kind of revision, hence the check before the web
        // revision is read.
        auto revision = std::dynamic_pointer_cast<QMNSWebUploadRevision>(request->proposedRevision());
        ASSERT_TRUE(revision);
        // The revision type appears twice, as text in the user info and as a value in the
        // revision, and the two must agree: "delete" for an entry in the Trash, "update"
        // otherwise.
        EXPECT_EQ(QMRevisionTypeText(revision->webRevision().type), c.revisionType);
    }
}

// The comparison line needs an accepted change identifier to compare with. The first check has
// one, the second does not.
TEST_F(QMSyncDirtyCheck, logs_its_comparison_only_when_it_has_one)
{
    // The capture has to exist before the check starts, or the line would be missed.
    QMSyncLogCapture log;
    Case clean { .label = "clean",
        .entryChangeID = "c1",
        .remoteEntry = true,
        .remoteChangeID = "c1",
        .result = DirtyKind::notDirty };
    prepare(clean)->start();
    EXPECT_TRUE(log.logged("Entry is dirty: false, Change ID: c1, Entry change ID: c1"));

    resetStore();
    // Made after the first check has run, to keep that check's comparison line out of the messages
    // searched below.
    QMSyncLogCapture fresh;
    Case neverUploaded { .label = "never uploaded", .result = DirtyKind::dirty };
    // start() does its work before it returns, so the operation may go away at the end of this
    // statement; only its log lines matter here.
    prepare(neverUploaded)->start();
    for (const QString& line : fresh.messages())
        EXPECT_FALSE(line.startsWith("Entry is dirty")) << line.toStdString();
}

TEST_F(QMSyncDirtyCheck, warns_about_a_deletion_without_tombstone_and_a_cancelled_check_decides_nothing)
{
    QMSyncLogCapture log;
    // The server accepted "c1", the local entry is gone and no tombstone explains why, which is
    // the state that earns a warning.
    Case missing { .label = "missing",
        .entry = false,
        .remoteEntry = true,
        .remoteChangeID = "c1",
        .result = DirtyKind::entryMissing };
    auto check = prepare(missing);
    check->start();
    EXPECT_EQ(check->result().kind(), DirtyKind::entryMissing);
    EXPECT_TRUE(log.logged("Local entry delete without a tombstone J1/E1"));

    // It looks at the same store, where the check above ended as entryMissing. Getting
    // didNotComplete instead shows that the cancelled check did not reach a decision.
    auto cancelled = std::make_shared<QMSyncDirtyCheckOperation>(context(), "J1", "E1", std::nullopt);
    cancelled->cancel();
    cancelled->start();
    EXPECT_EQ(cancelled->result().kind(), DirtyKind::didNotComplete);
}

} // namespace dirty_check_test
