// "entryIDs.json": journal and entry listing, local and remote media hashes,
// fixed texts for missing values, chunked reading.

#include "core/services/Diagnostics/QMDiagnosticEntryIDsFileGenerator.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using platform::ManagedObjectContext;

namespace {

// Builds small graphs of journals, entries, photos and remote moments in a test store, runs the
// entry ID generator over them and compares the JSON it writes. The free helpers insert objects
// into the context they are given and leave saving to the test, which has to save before
// generating because the generator reads through a separate private context. The fixture holds the
// store and a scratch directory, and its writeAndRead() runs the generator into that directory and
// hands back the parsed file. Data thus goes from the main context through the store and the
// private context to disk, and back as JSON values.
QMJournal* storedJournal(ManagedObjectContext& context, const QString& name, const QString& syncID, bool hidden = false)
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(name);
    journal->setSyncJournalID(syncID);
    journal->setHidden(hidden);
    return journal;
}

// A null uuid or model is a legal argument and stands for a value the entry lacks; the file then
// shows "(missing)" for "entryID" or "createdOn".
QMEntry* entryCreatedOn(ManagedObjectContext& context, QMJournal* journal, const QString& uuid, const QString& model)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(journal);
    entry->setUuid(uuid);
    entry->setCreationDeviceModel(model);
    return entry;
}

// The thumbnail argument has three cases: nullopt makes no thumbnail object, a null string makes a
// thumbnail without a hash, and other text makes one with that hash. The first two both end up as
// "(null)" in the file.
QMPhoto* storedPhoto(ManagedObjectContext& context, QMEntry* entry, const QString& identifier, const QString& md5,
    bool hasData, const std::optional<QString>& thumbnailMD5)
{
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    photo->setEntry(entry);
    photo->setIdentifier(identifier);
    photo->setMd5(md5);
    photo->setHasData(hasData);
    if (thumbnailMD5) {
        QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context);
        thumbnail->setMd5(*thumbnailMD5);
        photo->setThumbnail(thumbnail);
    }
    return photo;
}

// Inserts a new remote entry on every call, so two calls with the same entry UUID leave two remote
// entries that share it. The generator has to find a moment by entry UUID and moment ID together,
// whichever of those remote entries holds it.
void addRemoteMoment(ManagedObjectContext& context, const QString& entryUUID, const QString& identifier,
    const QString& fileMD5, const QString& thumbnailMD5)
{
    QMRemoteEntry* remoteEntry = QMRemoteEntry::insertInManagedObjectContext(&context);
    remoteEntry->setUuid(entryUUID);
    QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context);
    moment->setEntry(remoteEntry);
    moment->setMomentID(identifier);
    moment->setMomentType(QStringLiteral("image"));
    moment->setFileMD5(fileMD5);
    moment->setThumbnailMD5(thumbnailMD5);
}

// GoogleTest constructs a new fixture for each test, so no test sees another one's store contents.
class EntryIDsFile : public ::testing::Test {
protected:
    QMTestStore store;
    QString directory = testsupport::makeScratchDirectory(QStringLiteral("entryids"));

    QMDiagnosticEntryIDsFileGenerator generator()
    {
        // The lambda keeps a pointer to the fixture and makes a new private context on each call,
        // so a generator from here must not outlive the test.
        return QMDiagnosticEntryIDsFileGenerator([this] { return store.newPrivateContext(); });
    }

    // Uses EXPECT rather than ASSERT because ASSERT needs a function returning void. A failed
    // write or open is therefore recorded first, and the parse is still tried.
    nlohmann::json writeAndRead()
    {
        const QUrl url = QUrl::fromLocalFile(QDir(directory).filePath(QStringLiteral("entryIDs.json")));
        QMDiagnosticEntryIDsFileGenerator writer = generator();
        QMStatus status = writer.generateFileAtURL(url);
        EXPECT_TRUE(status.ok()) << (status.ok() ? QString() : status.error().description()).toStdString();
        QFile file(url.toLocalFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return nlohmann::json::parse(file.readAll().toStdString());
    }

    // Returns a reference into the journal passed in, so the caller must keep that journal alive
    // and not pass a temporary.
    static const nlohmann::json& entryWithID(const nlohmann::json& journal, const std::string& id)
    {
        for (const nlohmann::json& entry : journal["entries"])
            if (entry["entryID"] == id)
                return entry;
        ADD_FAILURE() << "no entry " << id;
        // Static, so that the reference returned after a failed lookup stays valid.
        static const nlohmann::json none;
        return none;
    }
};

} // namespace

TEST_F(EntryIDsFile, names_its_file)
{
    EXPECT_EQ(generator().fileName(), QStringLiteral("entryIDs.json"));
}

// An empty store still yields a file, holding an empty array rather than null.
TEST_F(EntryIDsFile, no_journals_give_an_empty_array)
{
    EXPECT_EQ(writeAndRead(), nlohmann::json::array());
}

// A factory that returns a null context means there is nothing to list: the call reports success
// and creates no file.
TEST_F(EntryIDsFile, without_a_store_nothing_is_written_and_it_succeeds)
{
    QMDiagnosticEntryIDsFileGenerator noStore([] { return std::unique_ptr<QMManagedObjectContext>(); });
    const QString path = QDir(directory).filePath(QStringLiteral("none.json"));
    EXPECT_TRUE(noStore.generateFileAtURL(QUrl::fromLocalFile(path)).ok());
    EXPECT_FALSE(QFile::exists(path));
}

// The four photos of E1 each stand for one mix of local and remote values, and the cases further
// down spell out the texts expected for each.
TEST_F(EntryIDsFile, lists_visible_journals_with_their_entries_and_media)
{
    ManagedObjectContext& context = store.mainContext();
    QMJournal* synced = storedJournal(context, QStringLiteral("Synced"), QStringLiteral("J1"));
    QMJournal* local = storedJournal(context, QStringLiteral("Local"), QString());
    // The hidden journal has an ID and an entry of its own, so only its hidden flag can keep it
    // out; the size check of 2 shows that it was skipped.
    QMJournal* hidden = storedJournal(context, QStringLiteral("Hidden"), QStringLiteral("J3"), true);
    entryCreatedOn(context, hidden, QStringLiteral("H1"), QStringLiteral("Laptop"));

    QMEntry* withMedia = entryCreatedOn(context, synced, QStringLiteral("E1"), QStringLiteral("Desktop"));
    storedPhoto(context, withMedia, QStringLiteral("M-remote"), QStringLiteral("f1"), true, QStringLiteral("t1"));
    storedPhoto(context, withMedia, QStringLiteral("M-remote-empty"), QString(), false, std::nullopt);
    storedPhoto(context, withMedia, QStringLiteral("M-no-remote"), QStringLiteral("f3"), true, QString());
    // Without an identifier this photo cannot be matched to a remote moment, and its ID is written
    // as "(missing)".
    storedPhoto(context, withMedia, QString(), QStringLiteral("f4"), true, std::nullopt);
    addRemoteMoment(
        context, QStringLiteral("E1"), QStringLiteral("M-remote"), QStringLiteral("rf1"), QStringLiteral("rt1"));
    addRemoteMoment(context, QStringLiteral("E1"), QStringLiteral("M-remote-empty"), QString(), QString());
    // A remote moment of another entry does not match.
    addRemoteMoment(
        context, QStringLiteral("OTHER"), QStringLiteral("M-no-remote"), QStringLiteral("x"), QStringLiteral("y"));
    entryCreatedOn(context, local, QString(), QString());
    QMTestStore::save(context);

    const nlohmann::json file = writeAndRead();
    ASSERT_EQ(file.size(), 2u);
    // Keyed by ID so that the checks do not depend on the order in which journals are written.
    std::map<std::string, nlohmann::json> journals;
    for (const nlohmann::json& record : file)
        journals[record["journalID"]] = record;
    ASSERT_TRUE(journals.count("J1"));
    ASSERT_TRUE(journals.count("(journal not synced)"));

    const nlohmann::json& unsyncedEntries = journals["(journal not synced)"]["entries"];
    ASSERT_EQ(unsyncedEntries.size(), 1u);
    // Whole objects are compared, so an extra or renamed member would fail here as well.
    EXPECT_EQ(unsyncedEntries[0],
        (nlohmann::json {
            { "entryID", "(missing)" }, { "createdOn", "(missing)" }, { "moments", nlohmann::json::array() } }));

    const nlohmann::json& e1 = entryWithID(journals["J1"], "E1");
    EXPECT_EQ(e1["createdOn"], "Desktop");
    std::map<std::string, nlohmann::json> moments;
    for (const nlohmann::json& moment : e1["moments"])
        moments[moment["momentID"]] = moment;
    ASSERT_EQ(moments.size(), 4u);

    struct Case {
        std::string id;
        nlohmann::json expected;
    };
    // "(null)" means the object or remote moment was looked at and has no hash, while "(unknown)"
    // means no remote moment matched. M-remote-empty has a match without hashes and gets "(null)";
    // M-no-remote has its only namesake under entry OTHER and gets "(unknown)".
    const std::vector<Case> cases {
        { "M-remote",
            { { "momentID", "M-remote" }, { "momentType", "image" }, { "fileHash", "f1" }, { "hasLocalData", true },
                { "thumbnailHash", "t1" }, { "remoteFileHash", "rf1" }, { "remoteThumbnailHash", "rt1" } } },
        { "M-remote-empty",
            { { "momentID", "M-remote-empty" }, { "momentType", "image" }, { "fileHash", "(null)" },
                { "hasLocalData", false }, { "thumbnailHash", "(null)" }, { "remoteFileHash", "(null)" },
                { "remoteThumbnailHash", "(null)" } } },
        { "M-no-remote",
            { { "momentID", "M-no-remote" }, { "momentType", "image" }, { "fileHash", "f3" }, { "hasLocalData", true },
                { "thumbnailHash", "(null)" }, { "remoteFileHash", "(unknown)" },
                { "remoteThumbnailHash", "(unknown)" } } },
        { "(missing)",
            { { "momentID", "(missing)" }, { "momentType", "image" }, { "fileHash", "f4" }, { "hasLocalData", true },
                { "thumbnailHash", "(null)" }, { "remoteFileHash", "(unknown)" },
                { "remoteThumbnailHash", "(unknown)" } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(moments[c.id], c.expected) << c.id;
}

TEST_F(EntryIDsFile, file_is_indented_one_member_per_line)
{
    ManagedObjectContext& context = store.mainContext();
    // The journal needs an entry, because the expected text has a line break right after the
    // opening bracket of "entries".
    entryCreatedOn(
        context, storedJournal(context, QStringLiteral("J"), QStringLiteral("J1")), QStringLiteral("E"), QString());
    QMTestStore::save(context);
    writeAndRead();
    // Reads the raw text again, since the value parsed by writeAndRead() no longer has any white
    // space.
    QFile file(QDir(directory).filePath(QStringLiteral("entryIDs.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\n  {\n    \"entries\": [\n"))) << text.toStdString();
}

TEST_F(EntryIDsFile, reads_entries_in_chunks_of_one_hundred_and_lists_them_all)
{
    // 250 splits into two full chunks and a rest of 50. An exact multiple such as 100 must not add
    // an empty chunk at the end, and a count of 0 gives no chunk at all.
    EXPECT_EQ(QMDiagnosticEntryIDsFileGenerator::chunkSizesForCount(250), (QList<int> { 100, 100, 50 }));
    EXPECT_EQ(QMDiagnosticEntryIDsFileGenerator::chunkSizesForCount(100), (QList<int> { 100 }));
    EXPECT_TRUE(QMDiagnosticEntryIDsFileGenerator::chunkSizesForCount(0).isEmpty());

    ManagedObjectContext& context = store.mainContext();
    QMJournal* big = storedJournal(context, QStringLiteral("Big"), QStringLiteral("B"));
    for (int i = 0; i < 250; ++i)
        entryCreatedOn(context, big, QStringLiteral("E%1").arg(i), QStringLiteral("Model"));
    QMTestStore::save(context);

    const nlohmann::json file = writeAndRead();
    ASSERT_EQ(file.size(), 1u);
    // Counts distinct IDs, so an entry lost where one chunk meets the next would leave fewer than
    // 250.
    std::set<std::string> ids;
    for (const nlohmann::json& e : file[0]["entries"])
        ids.insert(e["entryID"].get<std::string>());
    EXPECT_EQ(ids.size(), 250u);
    EXPECT_TRUE(ids.count("E0") && ids.count("E249"));
}

// The parent folders do not exist and the generator does not create them, so the failed write must
// come back as an error in the Cocoa domain.
TEST_F(EntryIDsFile, an_unwritable_destination_is_an_error)
{
    QMDiagnosticEntryIDsFileGenerator writer = generator();
    QMStatus status
        = writer.generateFileAtURL(QUrl::fromLocalFile(QDir(directory).filePath(QStringLiteral("no/such/dir/x.json"))));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().domain(), QMCocoaErrorDomain);
}
