// New identifiers and what moves with them, moment URLs and sync identifiers.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Entries/Media/QMPersistentMediaDownloadRequest.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/model/Store/tests/LogCapture.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Member order matters here: the store path and the pending folder are both built from
// `directory`, and `context` refers into `store`. The store is given a file path so that
// PendingMedia can lie beside it, which is where the attachments look for waiting files.
struct PendingMediaFixture {
    QString directory = testsupport::makeScratchDirectory(QStringLiteral("attachment-identity"));
    QMTestStore store { QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")) };
    platform::ManagedObjectContext& context = store.mainContext();
    QDir pending { QDir(directory).filePath(QStringLiteral("PendingMedia")) };

    // The `pending` member only names the folder; it is created on disk here, so `write` can open
    // files in it.
    PendingMediaFixture() { QDir(directory).mkpath(QStringLiteral("PendingMedia")); }

    // The content is the file's own name. The function returns void because `ASSERT_TRUE` needs
    // that, and a failed open leaves just this helper, not the calling test.
    void write(const QDir& folder, const QString& name)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }

    // The names come back sorted, so an expected list has to be in sorted order too.
    QStringList pendingFiles() const { return pending.entryList(QDir::Files, QDir::Name); }
};

// Collects the identifier-change notifications from the moment it is constructed. The observer
// captures `this`, so the recorder must stay where it was built. `posted` is declared before
// `token`, so the list exists before the observer is registered and outlives the token.
struct IdentifierChangeRecorder {
    QList<platform::Notification> posted;
    platform::ObserverToken token
        = platform::NotificationCenter::defaultCenter().addObserver(QMAttachmentDidChangeIdentifierNotification,
            nullptr, {}, [this](const platform::Notification& n) { posted.append(n); });
};

} // namespace

TEST(QMAttachmentIdentity, first_identifier_moves_nothing_and_posts_nothing)
{
    PendingMediaFixture f;
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&f.context);
    // Insertion already gives an attachment an identifier, so it is cleared here to make the
    // generated one count as the first.
    photo->setIdentifier(QString());
    // This file stands for another attachment's waiting media. With no old identifier there is
    // nothing to match it against, so it must keep its name.
    f.write(f.pending, QStringLiteral("A.jpeg"));
    // Created after the setup and just before the call, so that only what `generateNewIdentifier`
    // posts is recorded.
    IdentifierChangeRecorder recorder;

    photo->generateNewIdentifier();

    EXPECT_TRUE(QMIsAttachmentIdentifier(photo->identifier()));
    EXPECT_TRUE(recorder.posted.isEmpty());
    EXPECT_EQ(f.pendingFiles(), QStringList({ QStringLiteral("A.jpeg") }));
}

TEST(QMAttachmentIdentity, new_identifier_renames_exactly_the_old_identifiers_pending_files_and_announces_it)
{
    PendingMediaFixture f;
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&f.context);
    photo->setIdentifier(QStringLiteral("A"));
    // The set covers two files of the same identifier, a longer identifier with the same
    // beginning, a name without an extension and an unrelated file.
    for (const char* name : { "A.jpeg", "A.mov", "AX.png", "A", "B.jpeg" })
        f.write(f.pending, QString::fromLatin1(name));
    IdentifierChangeRecorder recorder;

    photo->generateNewIdentifier();

    const QString now = photo->identifier();
    ASSERT_NE(now, QStringLiteral("A"));
    // "AX.png" belongs to identifier AX, which begins with A but is not A.
    QStringList expected { now + QStringLiteral(".jpeg"), now + QStringLiteral(".mov"), QStringLiteral("AX.png"),
        now + QStringLiteral("."), QStringLiteral("B.jpeg") };
    // The new identifier is generated, so where its names fall relative to AX.png and B.jpeg is
    // not known beforehand; without sorting, the comparison would depend on its first letters. The
    // file named plain "A" comes out with a trailing dot, because the new name is formed as
    // identifier, dot, extension even when the extension is empty.
    expected.sort();
    EXPECT_EQ(f.pendingFiles(), expected);
    // Three files are renamed but a single notification is posted: it announces the change of
    // identifier, not each file. The size is asserted because the lines below index the first
    // element.
    ASSERT_EQ(recorder.posted.size(), 1);
    EXPECT_EQ(recorder.posted[0].object, static_cast<const platform::ManagedObject*>(photo));
    EXPECT_EQ(recorder.posted[0].userInfo.value(QMAttachmentOldIdentifierKey).toString(), QStringLiteral("A"));
    EXPECT_EQ(recorder.posted[0].userInfo.value(QMAttachmentNewIdentifierKey).toString(), now);
    // The literal texts are pinned as well, so changing the value of one of these constants fails
    // here even if all the code that uses the constant still agrees with itself.
    EXPECT_EQ(QMAttachmentDidChangeIdentifierNotification, QStringLiteral("QMAttachmentDidChangeIdentifier"));
    EXPECT_EQ(QMAttachmentOldIdentifierKey, QStringLiteral("QMAttachmentOldIdentifier"));
    EXPECT_EQ(QMAttachmentNewIdentifierKey, QStringLiteral("QMAttachmentNewIdentifier"));
}

// A store beside which nothing ever waited has no pending folder: a new
// identifier then has nothing to move, which is no failure to warn of (an
// import gave each of its photos such a warning).
TEST(QMAttachmentIdentity, a_new_identifier_without_a_pending_folder_moves_nothing_and_warns_of_nothing)
{
    PendingMediaFixture f;
    // The fixture's constructor made the folder, so it has to be removed to get the state this
    // test is about.
    ASSERT_TRUE(f.pending.removeRecursively());
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&f.context);
    photo->setIdentifier(QStringLiteral("A"));
    storeside::LogCapture log;

    photo->generateNewIdentifier();

    EXPECT_NE(photo->identifier(), QStringLiteral("A"));
    // Only messages containing "pending media" count, so unrelated log output does not fail the
    // test. All captured messages are printed if it does.
    EXPECT_TRUE(log.messages().filter(QStringLiteral("pending media")).isEmpty())
        << log.messages().join(u'\n').toStdString();
    EXPECT_FALSE(f.pending.exists()) << "the folder is not made here";
}

TEST(QMAttachmentIdentity, hostile_identifiers_never_reach_files_outside_the_pending_folder)
{
    PendingMediaFixture f;
    // A file beside the pending folder that a path-like identifier would name.
    f.write(QDir(f.directory), QStringLiteral("victim.jpeg"));
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&f.context);
    // Joined to the pending folder, "../victim" would resolve to the stem of victim.jpeg one level
    // up, so a rename that used the identifier as a path would move that file. ".." and "/tmp/x"
    // try a bare parent step and an absolute path.
    for (const QString& hostile : { QStringLiteral("../victim"), QStringLiteral(".."), QStringLiteral("/tmp/x") }) {
        SCOPED_TRACE(hostile.toStdString());
        // The photo is reused, and each pass overwrites the identifier generated in the pass
        // before, so the path-like text is the old identifier when the new one is made.
        photo->setIdentifier(hostile);
        photo->generateNewIdentifier();
        EXPECT_TRUE(QFile::exists(QDir(f.directory).filePath(QStringLiteral("victim.jpeg"))));
        EXPECT_TRUE(f.pendingFiles().isEmpty());
    }

    // Nor may a renaming target leave the folder.
    f.write(f.pending, QStringLiteral("A.jpeg"));
    // `generateNewIdentifier` picks its own target name, so the rename is called directly to
    // supply a bad one. The source A.jpeg does exist, which means it is the target that stops the
    // rename, and the file keeps its old name.
    photo->renamePendingMedia(QStringLiteral("A"), QStringLiteral("../escaped"));
    EXPECT_EQ(f.pendingFiles(), QStringList({ QStringLiteral("A.jpeg") }));
    EXPECT_FALSE(QFile::exists(QDir(f.directory).filePath(QStringLiteral("escaped.jpeg"))));
}

TEST(QMAttachmentIdentity, new_identifier_requests_the_servers_file_only_for_attachments_without_data)
{
    const QString remoteDigest = QStringLiteral("fedcba9876543210fedcba9876543210");
    // A request needs both conditions: the attachment has no data of its own and the remote moment
    // knows a file hash. With data present there is nothing to fetch, and with an empty hash there
    // is no file to ask for.
    const struct {
        bool hasData;
        QString fileMD5;
        bool requested;
    } cases[] = {
        { false, remoteDigest, true },
        { true, remoteDigest, false },
        { false, QString(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hasData " << c.hasData << " fileMD5 " << c.fileMD5.toStdString());
        // Each case gets a new store, so a remote moment or request left by an earlier case cannot
        // be found by a later one.
        QMTestStore store;
        auto& context = store.mainContext();
        QMVideo* video = QMVideo::insertInManagedObjectContext(&context);
        video->setIdentifier(QStringLiteral("OLD"));
        video->setHasDataValue(c.hasData);
        // The remote moment is filed under the old identifier and must exist before the call,
        // since the hash for the request is taken from it.
        QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context);
        moment->setMomentID(QStringLiteral("OLD"));
        moment->setFileMD5(c.fileMD5);

        video->generateNewIdentifier();

        // The request is looked up by the new identifier, the one the video carries after the
        // call, although the server's record is still known as OLD.
        QMPersistentMediaDownloadRequest* request
            = QMPersistentMediaDownloadRequest::existingRequestForMomentID(video->identifier(), context);
        // Asserted as a comparison so that a request that is missing and one that should not exist
        // both fail; the block below then runs only for the case that has one.
        ASSERT_EQ(request != nullptr, c.requested);
        if (request) {
            EXPECT_EQ(request->remoteFileHash(), remoteDigest);
            EXPECT_EQ(request->mediaType(), QStringLiteral("attachment"));
        }
    }
}

TEST(QMAttachmentIdentity, moment_urls_by_type)
{
    const struct {
        QString identifier;
        QString type;
        QString text;
    } cases[] = {
        { QStringLiteral("ABC"), QStringLiteral("image"), QStringLiteral("quillmark-moment://ABC") },
        { QStringLiteral("ABC"), QStringLiteral("audio"), QStringLiteral("quillmark-moment:/audio/ABC") },
        { QStringLiteral("ABC"), QStringLiteral("video"), QStringLiteral("quillmark-moment:/video/ABC") },
        { QStringLiteral("ABC"), QStringLiteral("pdfAttachment"),
            QStringLiteral("quillmark-moment:/pdfAttachment/ABC") },
    };
    // Identifiers from elsewhere stay one component and read back as such.
    for (const QString& hostile : { QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a?b#c") }) {
        SCOPED_TRACE(hostile.toStdString());
        const QUrl url = QMAttachment::momentURLWithIdentifier(hostile, QStringLiteral("audio"));
        // A path of the form /audio/<identifier> has exactly two slashes. A third would mean that
        // the slash in "a/b" or "../x" had split the identifier into further components. The query
        // and fragment checks do the same for the "?" and "#" in "a?b#c".
        EXPECT_EQ(url.path(QUrl::FullyEncoded).count(QLatin1Char('/')), 2);
        EXPECT_TRUE(url.query().isEmpty());
        EXPECT_TRUE(url.fragment().isEmpty());
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        const QUrl url = QMAttachment::momentURLWithIdentifier(c.identifier, c.type);
        // The host's case is not kept by URLs; entry text writes it upper-case.
        EXPECT_EQ(url.toString().compare(c.text, Qt::CaseInsensitive), 0) << url.toString().toStdString();
        // Unlike the URL's own text, the markdown is compared with its case intact, and `momentID`
        // must give back "ABC" even where the identifier sat in the host. Code that needs the
        // identifier should go through these functions and not read the URL's host.
        EXPECT_EQ(embeddableEntryString(url), QStringLiteral("![](") + c.text + QLatin1Char(')'));
        EXPECT_EQ(momentID(url), c.identifier);
    }

    QMTestStore store;
    auto& context = store.mainContext();
    // The same forms again, this time from real objects: each class has to supply its own type to
    // `momentURL`, with the photo using the host form.
    const struct {
        QMAttachment* attachment;
        QString text;
    } kinds[] = {
        { QMPhoto::insertInManagedObjectContext(&context), QStringLiteral("quillmark-moment://ID1") },
        { QMAudio::insertInManagedObjectContext(&context), QStringLiteral("quillmark-moment:/audio/ID1") },
        { QMVideo::insertInManagedObjectContext(&context), QStringLiteral("quillmark-moment:/video/ID1") },
        { QMPDFAttachment::insertInManagedObjectContext(&context),
            QStringLiteral("quillmark-moment:/pdfAttachment/ID1") },
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.text.toStdString());
        k.attachment->setIdentifier(QStringLiteral("ID1"));
        EXPECT_EQ(embeddableEntryString(k.attachment->momentURL()), QStringLiteral("![](") + k.text + QLatin1Char(')'));
    }
    // An attachment without an identifier still gives a valid URL, with "(missing)" in the
    // identifier's place, so callers cannot use validity to tell whether an identifier is set.
    QMAudio* unnamed = QMAudio::insertInManagedObjectContext(&context);
    unnamed->setIdentifier(QString());
    EXPECT_TRUE(unnamed->momentURL().isValid());
    EXPECT_EQ(unnamed->momentURL().toString(), QStringLiteral("quillmark-moment:/audio/(missing)"));
    QMPhoto* unnamedPhoto = QMPhoto::insertInManagedObjectContext(&context);
    unnamedPhoto->setIdentifier(QString());
    EXPECT_TRUE(unnamedPhoto->momentURL().isValid());
    // For a photo the placeholder lands in the host, so it is read back through `momentID` and
    // `momentType` instead of being compared as text.
    EXPECT_EQ(momentID(unnamedPhoto->momentURL()), QStringLiteral("(missing)"));
    EXPECT_EQ(momentType(unnamedPhoto->momentURL()), QStringLiteral("image"));
}

TEST(QMAttachmentIdentity, sync_identifier_needs_journal_sync_id_entry_uuid_and_identifier)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setSyncJournalID(QStringLiteral("J1"));
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setUuid(QStringLiteral("E1"));
    entry->setJournal(journal);
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    photo->setIdentifier(QStringLiteral("P1"));
    // The photo has an identifier but no entry yet, and so no journal either. The result is an
    // empty optional, not a partly filled identifier.
    EXPECT_EQ(photo->syncIdentifier(), std::nullopt);

    photo->setEntry(entry);
    EXPECT_EQ(photo->syncIdentifier(),
        (QMSyncAttachmentIdentifier { QStringLiteral("J1"), QStringLiteral("E1"), QStringLiteral("P1") }));

    // From here each of the three parts is emptied in turn and restored before the next, so every
    // empty result has a single cause. An empty string counts as missing, just as an absent entry
    // does.
    photo->setIdentifier(QString());
    EXPECT_EQ(photo->syncIdentifier(), std::nullopt);
    photo->setIdentifier(QStringLiteral("P1"));
    entry->setUuid(QString());
    EXPECT_EQ(photo->syncIdentifier(), std::nullopt);
    entry->setUuid(QStringLiteral("E1"));
    journal->setSyncJournalID(QString());
    EXPECT_EQ(photo->syncIdentifier(), std::nullopt);
}
