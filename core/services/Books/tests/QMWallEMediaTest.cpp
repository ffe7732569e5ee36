// Media clean-up: unused attachments and old unreferenced files go, referenced and young files
// stay, failures are logged, storeless models fail.
#include "core/sync/Sync/CleanUp/QMWallE.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/services/Books/QMBook.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/tests/LogCapture.h"

#include "platform/objectstore/store/PersistentStore.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The folder is made first because QFile::open creates a file but not its missing parent
// directories. A failed ASSERT_TRUE returns from this helper alone: it marks the test as failed,
// but the caller carries on with its next statement.
void writeMediaFile(const QUrl& url)
{
    QDir().mkpath(QFileInfo(url.toLocalFile()).absolutePath());
    QFile file(url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bytes");
}

// Builds a digest of 32 equal characters, the length of an MD5 in hex, so 'a' gives "aaaa…a".
// SetUp uses a different lower-case letter from a to e for each attachment, which keeps their
// digests, and so their files, apart.
QString wallEDigest(char c)
{
    return QString(32, QLatin1Char(c));
}

// A file store with: a photo of an entry (with a thumbnail), a photo and an
// audio recording of no entry, and a photo of no entry that is a book's
// front cover; each with its data file, plus stray files nothing names.
class WallEMediaTest : public ::testing::Test {
protected:
    // The order matters here. The rows are saved before their IDs are noted, because exists()
    // later looks those IDs up through another context. The data URLs are read only after each
    // digest has been set, because an attachment's file is named after its digest.
    void SetUp() override
    {
        const QString folder = testsupport::makeScratchDirectory(QStringLiteral("walle"));
        QMResult<std::shared_ptr<QMDataModel>> opened
            = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(folder + "/Quillmark.sqlite"));
        ASSERT_TRUE(opened.ok());
        m_dataModel = *opened;
        platform::ManagedObjectContext& context = m_dataModel->mainContext();

        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        QMPhoto* kept = QMPhoto::insertInManagedObjectContext(&context);
        kept->setMd5(wallEDigest('a'));
        kept->setEntry(entry);
        QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context);
        thumbnail->setMd5(wallEDigest('b'));
        kept->setThumbnail(thumbnail);

        // Neither this photo nor the audio recording below is tied to an entry or a book, so both
        // rows are expected to be collected.
        QMPhoto* unused = QMPhoto::insertInManagedObjectContext(&context);
        unused->setMd5(wallEDigest('c'));
        QMAudio* unusedAudio = QMAudio::insertInManagedObjectContext(&context);
        unusedAudio->setMd5(wallEDigest('d'));
        QMPhoto* cover = QMPhoto::insertInManagedObjectContext(&context);
        cover->setMd5(wallEDigest('e'));
        // This link is all that separates the cover from the unused photo above: it has no entry
        // either, yet must survive.
        cover->setBookFrontCover(QMBook::insertInManagedObjectContext(&context));
        ASSERT_TRUE(context.save().ok());

        m_keptID = kept->objectID();
        m_unusedID = unused->objectID();
        m_unusedAudioID = unusedAudio->objectID();
        m_coverID = cover->objectID();
        for (const QUrl& url :
            { kept->dataURL(), thumbnail->dataURL(), unused->dataURL(), unusedAudio->dataURL(), cover->dataURL() })
            writeMediaFile(url);
        m_keptFile = kept->dataURL().toLocalFile();
        m_thumbnailFile = thumbnail->dataURL().toLocalFile();
        m_unusedFile = unused->dataURL().toLocalFile();
        m_coverFile = cover->dataURL().toLocalFile();
        // The stray files lie in the same folders as the real photo and thumbnail, so the
        // collector meets them side by side. Their names match no stored digest.
        m_strayPhoto = QFileInfo(m_keptFile).absolutePath() + "/stray.jpeg";
        m_strayThumbnail = QFileInfo(m_thumbnailFile).absolutePath() + "/stray-thumbnail.jpeg";
        writeMediaFile(QUrl::fromLocalFile(m_strayPhoto));
        writeMediaFile(QUrl::fromLocalFile(m_strayThumbnail));
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp stopped at a failed assertion, so the model may
        // still be null here.
        if (m_dataModel)
            m_dataModel->deleteDataModel();
    }

    bool exists(const platform::ManagedObjectID& id)
    {
        // A new context is used for each lookup, because the main context still holds the objects
        // SetUp inserted and could answer for rows that are already gone from the store.
        auto fresh
            = m_dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        bool found = false;
        // performAndWait returns only after the block has run, which is why the block may write to
        // the local variable by reference and the result can be returned directly.
        fresh->performAndWait([&] { found = fresh->existingObjectWithID(id).ok(); });
        return found;
    }

    std::shared_ptr<QMDataModel> m_dataModel;
    platform::ManagedObjectID m_keptID, m_unusedID, m_unusedAudioID, m_coverID;
    QString m_keptFile, m_thumbnailFile, m_unusedFile, m_coverFile, m_strayPhoto, m_strayThumbnail;
};

} // namespace

TEST_F(WallEMediaTest, unused_attachments_and_old_unreferenced_files_go)
{
    QMWallE collector(m_dataModel);
    // The files were written a moment ago by SetUp. With a period of 0 they already count as old;
    // under the default period they would all stay, as files_younger_than_the_immunity_period_stay
    // shows.
    collector.setMediaFileImmunityPeriod(0);
    const QMStatus collected = collector.collect();
    // The text after << is evaluated only when the assertion fails, so error() is not asked of a
    // successful status.
    ASSERT_TRUE(collected.ok()) << collected.error().description().toStdString();

    EXPECT_TRUE(exists(m_keptID));
    EXPECT_TRUE(exists(m_coverID));
    EXPECT_FALSE(exists(m_unusedID));
    EXPECT_FALSE(exists(m_unusedAudioID));

    // Each row pairs a file with whether it should survive. The name goes into SCOPED_TRACE, so a
    // failure in the loop says which file it was about.
    const struct {
        const char* name;
        QString path;
        bool kept;
    } files[] = {
        { "photo of an entry", m_keptFile, true },
        { "its thumbnail", m_thumbnailFile, true },
        { "book cover", m_coverFile, true },
        { "photo of no entry", m_unusedFile, false },
        { "stray photo", m_strayPhoto, false },
        { "stray thumbnail", m_strayThumbnail, false },
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(QFileInfo::exists(file.path), file.kept);
    }
}

TEST_F(WallEMediaTest, a_file_named_by_a_stored_digest_of_another_form_stays)
{
    // An upper-case digest names no data URL, but its file is still the
    // attachment's bytes.
    platform::ManagedObjectContext& context = m_dataModel->mainContext();
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    photo->setMd5(QString(32, QLatin1Char('F')));
    photo->setEntry(QMEntry::insertInManagedObjectContext(&context));
    ASSERT_TRUE(context.save().ok());
    // Checks the premise of the test. If an upper-case digest did give a data URL, the file would
    // be protected in the ordinary way and the test would prove nothing. It is also why the path
    // below is put together by hand from the photo folder and the digest.
    ASSERT_TRUE(photo->dataURL().isEmpty());
    const QString file = QFileInfo(m_keptFile).absolutePath() + QLatin1Char('/') + photo->md5() + ".jpeg";
    writeMediaFile(QUrl::fromLocalFile(file));

    QMWallE collector(m_dataModel);
    collector.setMediaFileImmunityPeriod(0);
    ASSERT_TRUE(collector.collect().ok());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(m_strayPhoto)) << "stray files still go";
}

TEST_F(WallEMediaTest, a_file_that_will_not_go_is_logged_and_the_others_still_go)
{
    QMWallE collector(m_dataModel);
    collector.setMediaFileImmunityPeriod(0);
    QStringList tried;
    // Notes each path before deciding, so that a refused file still shows up as tried. For the
    // stray photo the && stops before QFile::remove: the remover reports failure and the file
    // stays on disk. Other paths are really deleted.
    collector.setFileRemover([&](const QString& path) {
        tried.append(path);
        return path != m_strayPhoto && QFile::remove(path);
    });
    storeside::LogCapture log;
    const QMStatus collected = collector.collect();
    // A file that cannot be removed does not fail the collection as a whole; it shows only in the
    // log and on disk.
    ASSERT_TRUE(collected.ok()) << collected.error().description().toStdString();

    EXPECT_TRUE(QFileInfo::exists(m_strayPhoto));
    EXPECT_TRUE(tried.contains(m_strayPhoto));
    for (const QString& path : { m_unusedFile, m_strayThumbnail })
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_keptFile));

    const QStringList messages = log.messages();
    // The log names files relative to the folder that holds the store. The expected text is
    // therefore derived from the store's own URL, and the check that it has no leading slash makes
    // sure a relative path is really being compared.
    const QString storeFolder
        = QFileInfo(m_dataModel->coordinator().persistentStores().first()->URL().toLocalFile()).absolutePath();
    const QString shown = QDir(storeFolder).relativeFilePath(m_strayPhoto);
    EXPECT_FALSE(shown.startsWith(QLatin1Char('/')));
    // The two filters keep messages that contain both the opening words and this file's path.
    // Exactly one must remain, so the failure is neither lost nor logged twice.
    EXPECT_EQ(messages.filter(QStringLiteral("WallE removing file added on ")).filter(" -- " + shown).size(), 1)
        << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Collecting 4 photo/thumbnail files.")))
        << messages.join('\n').toStdString();
}

TEST_F(WallEMediaTest, files_younger_than_the_immunity_period_stay)
{
    QMWallE collector(m_dataModel);
    EXPECT_EQ(collector.mediaFileImmunityPeriod(), 900);
    ASSERT_TRUE(collector.collect().ok());
    // The immunity covers files, not rows. The unused photo's row goes at once, while its file,
    // now referenced by nothing, stays until it is old enough for a later collection.
    EXPECT_FALSE(exists(m_unusedID));
    for (const QString& path : { m_unusedFile, m_strayPhoto, m_strayThumbnail, m_keptFile })
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

// Uses plain TEST because the fixture would open a store. A default-constructed model has none,
// and collect() must answer with an error status.
TEST(WallEMedia, a_data_model_without_a_store_fails_with_missing_coordinator)
{
    QMWallE collector(std::make_shared<QMDataModel>());
    const QMStatus collected = collector.collect();
    ASSERT_FALSE(collected.ok());
    EXPECT_EQ(collected.error().domain(), QMWallEErrorDomain);
    EXPECT_EQ(collected.error().code(), QMWallEMissingCoordinatorError);
}
