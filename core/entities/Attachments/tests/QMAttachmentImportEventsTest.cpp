// Each kind counts its failed imports, and audio and video their
// successful ones, as "mac_attachment_import" events.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMAttachmentImportEvents.h"
#include "core/services/DataModel/tests/QMTestStore.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// `directory` must stay declared before `store`, because the store's path is built from it during
// construction. Each test gets its own instance and so its own store.
class QMAttachmentImportEventsTest : public ::testing::Test {
protected:
    QMAttachmentImportEventsTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("import-events")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
    }
    QString directory;
    QMTestStore store;
};

} // namespace

TEST_F(QMAttachmentImportEventsTest, failed_imports_of_every_kind_are_counted)
{
    auto& context = store.mainContext();
    // Nothing is ever written to this path, so the video import fails for want of a source file.
    const QUrl missing = QUrl::fromLocalFile(QDir(directory).filePath(QStringLiteral("missing.mov")));
    QMAttachmentImportEvents events;

    EXPECT_FALSE(QMPhoto::insertInManagedObjectContext(&context)->importData(QByteArray()));
    // Counts only callbacks that carry an error, so 2 means both URL imports reported a failure.
    // The total is read straight after the calls without waiting, so the completions have to run
    // before `importDataFromURL` returns.
    int completions = 0;
    QMVideo::insertInManagedObjectContext(&context)->importDataFromURL(
        missing, [&completions](std::optional<QMError> error) { completions += error ? 1 : 0; });
    QMAudio::insertInManagedObjectContext(&context)->importDataFromURL(
        QUrl::fromLocalFile(QDir(directory).filePath(QStringLiteral("missing.m4a"))),
        [&completions](std::optional<QMError> error) { completions += error ? 1 : 0; });

    EXPECT_EQ(completions, 2);
    // The order is that of the three calls above; comparing the whole list also catches a failure
    // that is counted twice.
    EXPECT_EQ(events.statuses(),
        (QStringList {
            QStringLiteral("image:failed"), QStringLiteral("video:failed"), QStringLiteral("audio:failed") }));
}

TEST_F(QMAttachmentImportEventsTest, a_successful_audio_import_is_counted_once)
{
    const QString source = QDir(directory).filePath(QStringLiteral("memo.m4a"));
    ASSERT_TRUE(avfixtures::writeSound(source, avfixtures::tone(0.3, 32000, 1, "ipod")));
    QMAttachmentImportEvents events;
    // Starts out holding an error, so the check below fails if the completion is never called; an
    // empty start would look like success.
    std::optional<QMError> reported = QMError();
    QMAudio::insertInManagedObjectContext(&store.mainContext())
        ->importDataFromURL(
            QUrl::fromLocalFile(source), [&reported](std::optional<QMError> error) { reported = error; });
    EXPECT_FALSE(reported.has_value());
    // Compared with the full list, so a second success event or an additional failure would show.
    EXPECT_EQ(events.statuses(), QStringList { QStringLiteral("audio:success") });
}
