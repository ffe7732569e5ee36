// Damaged files of every kind, as a hostile or broken source hands them
// over: the imports end with an error or a stored file, never a crash or a
// hang, and a failed import never claims data.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/services/DataModel/tests/QMTestStore.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/pdf/tests/PdfTestFixtures.h"
#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Cut short at several lengths, and with a run of bytes in the middle
// overwritten.
QList<QByteArray> damagedCopies(const QByteArray& bytes)
{
    // An input of 150 bytes gives cuts of 1, 12, 100, 75 and 149 bytes and then the scrambled
    // copy, six in all and not sorted by length. An empty input still gives one copy, itself
    // empty, because the scrambled copy is appended without a check.
    QList<QByteArray> copies;
    // Lengths that would not shorten the input are dropped: 80 bytes skip the cut at 100 and keep
    // 1, 12, 40 and 79. The lower bound drops the 0 and -1 that inputs of one or no bytes produce.
    for (const qsizetype length : { qsizetype(1), qsizetype(12), qsizetype(100), bytes.size() / 2, bytes.size() - 1 })
        if (length > 0 && length < bytes.size())
            copies.append(bytes.left(length));
    QByteArray scrambled = bytes;
    // The run starts a third of the way in and stops after 64 bytes or at the end of the data: 300
    // bytes change at 100 to 163, 80 bytes at 26 to 79. XOR with a nonzero value alters each byte
    // it touches.
    for (qsizetype i = scrambled.size() / 3; i < qMin(scrambled.size(), scrambled.size() / 3 + 64); ++i)
        scrambled[i] = char(0xA5 ^ scrambled[i]);
    copies.append(scrambled);
    return copies;
}

QByteArray damagedMediaFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class QMDamagedMediaTest : public ::testing::Test {
protected:
    QMDamagedMediaTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("damaged-media")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
    }
    QString fileWith(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(directory).filePath(name);
        // The file object is destroyed on return, which closes it, so the bytes are written out
        // before the caller hands the path to an import.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
        return path;
    }
    // Must stay declared before the store: members are built in declaration order, and the store's
    // path is made from this one.
    QString directory;
    QMTestStore store;
};

} // namespace

TEST_F(QMDamagedMediaTest, damaged_pictures_and_documents_fail_cleanly_or_are_stored)
{
    auto& context = store.mainContext();
    const struct {
        const char* name;
        QByteArray bytes;
        bool photo;
    } sources[] = {
        { "jpeg", phototest::jpegWithMetadata(64, 48, {}), true },
        { "png", phototest::encodedImage(phototest::bandedImage(40, 30), "PNG"), true },
        { "gif", phototest::encodedImage(phototest::bandedImage(40, 30), "GIF"), true },
        { "heic", phototest::heicOfSize(64, 48), true },
        { "pdf", pdftest::pdfWithPages({ QSizeF(200, 300) }), false },
    };
    for (const auto& source : sources) {
        if (source.bytes.isEmpty())
            continue; // no encoder for this format here
        for (const QByteArray& damaged : damagedCopies(source.bytes)) {
            SCOPED_TRACE(std::string(source.name) + " of " + std::to_string(damaged.size()) + " bytes");
            // Each damaged copy gets a new attachment, so an earlier import can't have set what
            // hasData() reports. The casts give both branches one common type.
            QMAttachment* attachment = source.photo
                ? static_cast<QMAttachment*>(QMPhoto::insertInManagedObjectContext(&context))
                : static_cast<QMAttachment*>(QMPDFAttachment::insertInManagedObjectContext(&context));
            const QMStatus imported = attachment->importData(damaged);
            if (!imported) {
                // Only a definite true fails here; false and an unset value both pass. A
                // successful import is not checked further, since some damage still leaves a file
                // that can be stored.
                EXPECT_NE(attachment->hasData(), std::optional<bool>(true));
            }
        }
    }
}

TEST_F(QMDamagedMediaTest, damaged_sounds_and_movies_fail_cleanly_or_are_stored)
{
    auto& context = store.mainContext();
    const QString movie = QDir(directory).filePath(QStringLiteral("source.mp4"));
    ASSERT_TRUE(avfixtures::writeMovie(movie, avfixtures::movie(32, 24, 3)));
    const QString sound = QDir(directory).filePath(QStringLiteral("source.m4a"));
    ASSERT_TRUE(avfixtures::writeSound(sound, avfixtures::tone(0.3, 32000, 1, "ipod")));
    const QString wave = QDir(directory).filePath(QStringLiteral("source.wav"));
    ASSERT_TRUE(avfixtures::writeSound(wave, avfixtures::tone(0.3)));

    // Counts on across the three sources, so no damaged file overwrites an earlier one. The
    // source's suffix is kept in the name.
    int index = 0;
    for (const QString& source : { movie, sound, wave }) {
        const bool isMovie = source == movie;
        for (const QByteArray& damaged : damagedCopies(damagedMediaFileBytes(source))) {
            const QString path
                = fileWith(QStringLiteral("damaged-%1.%2").arg(++index).arg(QFileInfo(source).suffix()), damaged);
            SCOPED_TRACE(path.toStdString());
            QMAttachment* attachment = isMovie
                ? static_cast<QMAttachment*>(QMVideo::insertInManagedObjectContext(&context))
                : static_cast<QMAttachment*>(QMAudio::insertInManagedObjectContext(&context));
            // The completion writes to these two locals by reference, so the wait below has to
            // come before the end of the iteration.
            int completions = 0;
            std::optional<QMError> reported;
            attachment->importDataFromURL(QUrl::fromLocalFile(path), [&](std::optional<QMError> error) {
                ++completions;
                reported = std::move(error);
            });
            // A conversion answers later, on its queue and then the context's.
            EXPECT_TRUE(platform::runMainQueueUntil([&] { return completions > 0; }, testsupport::kWaitLimit));
            // The wait ends as soon as one completion has arrived; this also catches an import
            // that has answered twice by then.
            EXPECT_EQ(completions, 1);
            if (reported) {
                EXPECT_NE(attachment->hasData(), std::optional<bool>(true));
            }
        }
    }
}
