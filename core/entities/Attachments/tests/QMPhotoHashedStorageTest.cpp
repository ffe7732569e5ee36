// The move of photo files from identifier names to digest names.

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/QMPhotoHashedStorage.h"
#include "core/services/DataModel/tests/QMTestStore.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <future>

namespace {

// Runs the migration over a real store and real files, then compares the photo folder with what
// was laid down. A test inserts photos, writes files under old or new names, saves the main
// context, calls migrate and reads the folder again. The save has to come first, because the
// migration is given the store coordinator and not the context that holds the photos. File
// contents are short distinct texts, so a test can tell which of two candidate files survived.
class QMPhotoHashedStorageTest : public ::testing::Test {
protected:
    QMPhotoHashedStorageTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("photo-hashed-storage")))
        , store(std::make_unique<QMTestStore>(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite"))))
    {
    }

    QString photoFolder() const { return QDir(directory).filePath(QStringLiteral("QuillmarkPhotos")); }
    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        // The folder is made on demand, because the tests write into the photo folder before any
        // import could have created it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray readBytes(const QString& path)
    {
        QFile file(path);
        // A missing file reads as empty bytes, so a comparison with expected text fails for it
        // too.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A saved photo with data of that digest and type.
    QMPhoto* storedPhoto(const QString& md5, const QString& type)
    {
        // Only inserts the photo; the caller saves once all photos and files are in place.
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store->mainContext());
        photo->setMd5(md5);
        photo->setType(type);
        photo->setHasDataValue(true);
        return photo;
    }
    // Runs the migration and waits (with a watchdog against a hang) for it.
    std::pair<bool, std::optional<QMError>> migrate()
    {
        // The promise is shared with the completion, so it outlives whichever side finishes first,
        // and the lambda stays copyable although a promise is not.
        auto finished = std::make_shared<std::promise<std::optional<QMError>>>();
        const bool started = migrateAllPhotosToHashedStorageWithStoreCoordinator(
            store->coordinator(), [finished](std::optional<QMError> error) { finished->set_value(error); });
        // Taking the future after the start is fine: a value set earlier is kept in the promise's
        // shared state.
        auto future = finished->get_future();
        EXPECT_EQ(future.wait_for(std::chrono::minutes(2)), std::future_status::ready);
        return { started, future.get() };
    }

    QString directory;
    std::unique_ptr<QMTestStore> store;
};

} // namespace

TEST_F(QMPhotoHashedStorageTest, identifier_named_files_move_to_digest_names_once)
{
    const QString digestA = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    const QString digestB = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    // Three cases: a file that moves, a file whose digest name is already taken, and a photo whose
    // data flag is false.
    QMPhoto* moving = storedPhoto(digestA, QStringLiteral("png"));
    QMPhoto* alreadyThere = storedPhoto(digestB, QStringLiteral("jpg"));
    QMPhoto* withoutData = storedPhoto(QStringLiteral("cccccccccccccccccccccccccccccccc"), QStringLiteral("jpeg"));
    withoutData->setHasDataValue(false);
    const QDir folder(photoFolder());
    writeBytes(folder.filePath(moving->identifier() + QStringLiteral(".png")), "picture A");
    // Type "jpg" goes with the extension .jpeg, both for the identifier name here and for the
    // digest name below.
    writeBytes(folder.filePath(alreadyThere->identifier() + QStringLiteral(".jpeg")), "old B");
    writeBytes(folder.filePath(digestB + QStringLiteral(".jpeg")), "digest B");
    writeBytes(folder.filePath(withoutData->identifier() + QStringLiteral(".jpeg")), "not moved");
    QMTestStore::save(store->mainContext());

    const auto [started, error] = migrate();
    EXPECT_TRUE(started);
    EXPECT_FALSE(error);
    EXPECT_EQ(readBytes(folder.filePath(digestA + QStringLiteral(".png"))), QByteArray("picture A"));
    EXPECT_FALSE(folder.exists(moving->identifier() + QStringLiteral(".png")));
    EXPECT_EQ(readBytes(folder.filePath(digestB + QStringLiteral(".jpeg"))), QByteArray("digest B"))
        << "the digest file wins";
    EXPECT_FALSE(folder.exists(alreadyThere->identifier() + QStringLiteral(".jpeg")));
    EXPECT_TRUE(folder.exists(withoutData->identifier() + QStringLiteral(".jpeg"))) << "only photos with data move";

    // The mark that the move is done lives in the store's own metadata, not in a preference.
    const auto metadata
        = store->coordinator().metadataForPersistentStore(store->coordinator().persistentStores().first());
    EXPECT_TRUE(metadata.value(QMPhotosUseHashedStorageKey).toBool());

    // Once marked, nothing runs again and the completion comes at once.
    writeBytes(folder.filePath(moving->identifier() + QStringLiteral(".png")), "back again");
    bool calledAtOnce = false;
    EXPECT_FALSE(migrateAllPhotosToHashedStorageWithStoreCoordinator(
        store->coordinator(), [&](std::optional<QMError> error) { calledAtOnce = !error; }));
    EXPECT_TRUE(calledAtOnce);
    EXPECT_TRUE(folder.exists(moving->identifier() + QStringLiteral(".png")));
}

TEST_F(QMPhotoHashedStorageTest, hostile_names_never_leave_the_photo_folder)
{
    // From inside the photo folder, "../outside" plus .jpeg is exactly this file, one level up.
    const QString outside = QDir(directory).filePath(QStringLiteral("outside.jpeg"));
    writeBytes(outside, "keep me");
    QMPhoto* escapingIdentifier
        = storedPhoto(QStringLiteral("dddddddddddddddddddddddddddddddd"), QStringLiteral("jpeg"));
    escapingIdentifier->setIdentifier(QStringLiteral("../outside"));
    // Here the target name would lead out of the folder, so the file must stay under its
    // identifier name.
    QMPhoto* escapingDigest = storedPhoto(QStringLiteral("../../outside"), QStringLiteral("jpeg"));
    const QDir folder(photoFolder());
    writeBytes(folder.filePath(escapingDigest->identifier() + QStringLiteral(".jpeg")), "stays");
    QMPhoto* nulInType = storedPhoto(QStringLiteral("eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"), QStringLiteral("jpeg"));
    // The length 13 keeps the NUL and all that follows it; without it the string would end at
    // "jp".
    nulInType->setType(QString::fromLatin1("jp\0eg/../../x", 13));
    writeBytes(folder.filePath(nulInType->identifier() + QStringLiteral(".jpeg")), "falls back to jpeg");
    QMTestStore::save(store->mainContext());

    const auto [started, error] = migrate();
    EXPECT_TRUE(started);
    EXPECT_FALSE(error);
    EXPECT_EQ(readBytes(outside), QByteArray("keep me"));
    // The file outside is neither moved nor copied in under the photo's digest.
    EXPECT_FALSE(folder.exists(QStringLiteral("dddddddddddddddddddddddddddddddd.jpeg")));
    EXPECT_TRUE(folder.exists(escapingDigest->identifier() + QStringLiteral(".jpeg")));
    // The unusable type does not stop the move: the file is found as .jpeg and gets its digest
    // name with that extension.
    EXPECT_EQ(readBytes(folder.filePath(QStringLiteral("eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee.jpeg"))),
        QByteArray("falls back to jpeg"));
    const QStringList parent = QDir(directory).entryList(QDir::Files);
    EXPECT_EQ(parent.filter(QStringLiteral("outside")), QStringList { QStringLiteral("outside.jpeg") });
}
