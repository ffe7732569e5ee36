// The migrations that hand their work to the search index and the
// attachment data files, run on fixture stores whose files live in the
// test's private container.

#include "MigrationTestSupport.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMLogFormatter.h"
#include "core/services/Migrations/QMCoreRepairMigrations.h"
#include "core/services/Migrations/QMMediaRepairMigrations.h"
#include "core/services/Migrations/QMNamedMigrationBlocks.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/WaitUntil.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace migrationtest;

using attachmenttest::jpegOfSize;

namespace {

// The ASSERT macros return from the function they stand in, so this must stay a void function, and
// a failed check ends the helper but not its caller. The folder of `url` has to exist already,
// because QFile creates a file but no folders.
void writeLocalFile(const QUrl& url, const QByteArray& bytes)
{
    ASSERT_TRUE(url.isLocalFile()) << url.toString().toStdString();
    QFile file(url.toLocalFile());
    // Truncate drops earlier content, so the file ends up exactly as long as `bytes`. An empty
    // array still creates a file, which the zero-byte case of the file size test needs.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.fileName().toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Waits (with the hang guard only) until `messages` holds `text` `count` times.
bool waitForLogLine(const storeside::LogCapture& logs, const QString& text, qsizetype count)
{
    // count() on a string list compares whole messages, so `text` must be the complete line and
    // not a part of it. With >= a surplus line does not make the wait hang.
    return testsupport::waitUntil([&] { return logs.messages().count(text) >= count; }, hangGuard);
}

// Counts the saves of every context while it lives.
class MigrationSaveCounter {
public:
    // The observer's lambda captures `this`, so the counter has to stay at one address while it is
    // registered.
    MigrationSaveCounter()
        : m_token(
            platform::NotificationCenter::defaultCenter().addObserver(platform::ManagedObjectContextDidSaveNotification,
                nullptr, {}, [this](const platform::Notification&) { ++m_saves; }))
    {
    }
    int saves() const { return m_saves; }

private:
    // Atomic, because a save may be announced on another thread than the one reading the count. It
    // is declared before m_token so that it exists before the first notification can arrive and is
    // destroyed after the token.
    std::atomic<int> m_saves { 0 };
    platform::ObserverToken m_token;
};

} // namespace

// ---- Full-text index rebuild ----

TEST(QMSearchRebuildMigrations, both_rebuild_migrations_queue_a_full_rebuild_of_the_store_index)
{
    const QList<std::pair<const char*, QMDataModelMigration::Block>> migrations = {
        { "rebuildSearchIndexForAdditionalSearchParameters", QMMigrationRebuildSearchIndex },
        { "rebuildSearchIndexMigrationCore", QMMigrationRebuildSearchIndexCore },
    };
    storeside::LogCapture logs;
    // One log capture serves both rounds, so the finished lines add up: the first round waits for
    // one line, the second for two. Waiting for one line again would be satisfied at once by the
    // first round's line.
    qsizetype rebuilds = 0;
    for (const auto& [name, block] : migrations) {
        SCOPED_TRACE(name);
        // The uuid differs per round while the text stays the same. If the second rebuild kept the
        // first round's rows, the search for "lighthouse" would return two uuids.
        const QString uuid = QStringLiteral("ENTRY-") + QString::fromLatin1(name);
        QMTestStore store;
        fixture(store, [&](platform::ManagedObjectContext& context) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setUuid(uuid);
            entry->setMarkdownText(QStringLiteral("A walk to the lighthouse"));
        });

        // A completion without error does not tell that the rebuild has ended; only the log line
        // does, so the index is read after the wait below.
        EXPECT_FALSE(runBlock(store, block));
        // The rebuild reads the store through its coordinator, so the store
        // stays until it has finished.
        ASSERT_TRUE(waitForLogLine(logs, QStringLiteral("Finished a search index rebuild."), ++rebuilds));

        // A separate index object opened on the default location reads what the rebuild stored
        // there, not what the rebuilding object may still hold in memory.
        QMSearchIndex index(QMSearchIndex::defaultSearchIndexURL());
        const QMStatus opened = index.openAndReturnError();
        ASSERT_TRUE(opened.ok()) << opened.error().description().toStdString();
        EXPECT_EQ(index.uuidsForSearchString(QStringLiteral("lighthouse")), QStringList { uuid })
            << "the index holds this store's entry and nothing of the previous store";
    }
}

TEST(QMSearchRebuildMigrations, without_a_store_coordinator_the_migrations_complete_at_once)
{
    for (const auto& block : { QMMigrationRebuildSearchIndex, QMMigrationRebuildSearchIndexCore }) {
        // This context is never given a coordinator, which is the condition under test.
        QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        bool completed = false;
        std::optional<QMError> error;
        // The lambda may capture locals by reference and the test needs no wait, since the
        // completion has to run inside the call.
        block(context, [&](const std::optional<QMError>& e) {
            completed = true;
            error = e;
        });
        EXPECT_TRUE(completed) << "the completion runs before the block returns";
        EXPECT_FALSE(error);
    }
}

// ---- Attachment file sizes ----

TEST(QMPopulateFileSize, attachments_with_data_take_the_size_of_their_data_file)
{
    // storedSize is the value before the migration, expected the one after it. The "pdf" row goes
    // from 3 to 5, while "no data" stays unset although a file of 50 bytes lies at its URL.
    struct Case {
        const char* label;
        const char* entity;
        QString md5;
        bool hasData;
        // Zero and none are different cases: 0 writes an empty file and turns a stored 9 into 0,
        // while none writes no file and the stored 9 stays.
        std::optional<qsizetype> fileBytes; // none: no file
        std::optional<qint64> storedSize;
        std::optional<qint64> expected;
    };
    const QList<Case> cases = {
        { "photo", "Photo", qm_MD5("p1"), true, 1234, std::nullopt, 1234 },
        { "audio", "Audio", qm_MD5("a1"), true, 77, std::nullopt, 77 },
        { "pdf", "PDFAttachment", qm_MD5("d1"), true, 5, 3, 5 },
        { "empty file", "Video", qm_MD5("v2"), true, 0, 9, 0 },
        { "file missing", "Video", qm_MD5("v1"), true, std::nullopt, 9, 9 },
        { "no data", "Photo", qm_MD5("p2"), false, 50, std::nullopt, std::nullopt },
        { "no md5", "Photo", QString(), true, std::nullopt, std::nullopt, std::nullopt },
    };
    QMTestStore store;
    fixture(store, [&](platform::ManagedObjectContext& context) {
        for (const Case& c : cases) {
            // Inserting by entity name gives a base pointer. The cast yields null when the
            // entity's class is no attachment, and the assertion then names the row.
            auto* attachment
                = dynamic_cast<QMAttachment*>(context.insertNewObjectForEntityForName(QString::fromLatin1(c.entity)));
            ASSERT_NE(attachment, nullptr) << c.label;
            attachment->setIdentifier(QString::fromLatin1(c.label));
            attachment->setMd5(c.md5);
            // The string_view compares the characters; == between two plain char pointers would
            // compare their addresses.
            if (std::string_view(c.entity) == "PDFAttachment")
                attachment->setType(QStringLiteral("pdf"));
            // Digest, type and data flag are all set before dataURL() is asked, so the file is
            // written where the finished attachment will look for it.
            attachment->setHasDataValue(c.hasData);
            attachment->setFileSize(c.storedSize);
            if (c.fileBytes)
                writeLocalFile(attachment->dataURL(), QByteArray(*c.fileBytes, 'x'));
        }
    });

    EXPECT_FALSE(runBlock(store, QMMigrationPopulateFileSize));

    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        // The request for the base entity brings photos, audios, videos and PDFs in one list. A
        // failed fetch becomes an empty list, which the size check below turns into a test
        // failure.
        const QList<QMAttachment*> attachments
            = QMMigrationFetch<QMAttachment>(context, QMAttachment::fetchRequest()).valueOr({});
        ASSERT_EQ(attachments.size(), cases.size());
        for (QMAttachment* attachment : attachments) {
            // The fetch states no order, so each attachment is paired with its row by identifier
            // and not by position.
            for (const Case& c : cases) {
                if (attachment->identifier() == QLatin1String(c.label)) {
                    EXPECT_EQ(attachment->fileSize(), c.expected) << c.label;
                }
            }
        }
    });
}

TEST(QMPopulateFileSize, saves_after_every_hundredth_attachment_and_once_at_the_end)
{
    QMTestStore store;
    fixture(store, [&](platform::ManagedObjectContext& context) {
        // 250 is two full hundreds and a remainder, so the saves during the loop and the final
        // save can be told apart.
        for (int i = 0; i < 250; ++i) {
            QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
            // Decimal digits are hexadecimal digits too: the digest carries the
            // file's expected size.
            audio->setMd5(QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0')));
            audio->setHasDataValue(true);
            writeLocalFile(audio->dataURL(), QByteArray(i + 1, 'a'));
        }
    });

    // Created after the fixture has saved, so that only the migration's own saves are counted.
    MigrationSaveCounter counter;
    EXPECT_FALSE(runBlock(store, QMMigrationPopulateFileSize));
    EXPECT_EQ(counter.saves(), 3) << "after the 100th and the 200th and once at the end";

    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        const QList<QMAudio*> audios = QMMigrationFetch<QMAudio>(context, QMAudio::fetchRequest()).valueOr({});
        ASSERT_EQ(audios.size(), 250);
        // The digest is read back as a decimal number: the audio made with i = 249 has a digest
        // ending in 249, and its file was written with 250 bytes.
        for (QMAudio* audio : audios)
            EXPECT_EQ(audio->fileSize(), audio->md5().toLongLong() + 1) << audio->md5().toStdString();
    });
}

// ---- Oversized thumbnails ----

TEST(QMShrinkOversizedThumbnails, thumbnails_the_server_does_not_know_are_replaced_by_smaller_ones)
{
    // A remote moment counts only when it is the photo's: same identifier,
    // remote entry with the entry's uuid and the image moment type.
    struct Moment {
        // The defaults describe a moment that matches the photo's entry and kind, so each row has
        // to spell out just what makes it differ. A moment with an empty digest does not protect
        // the thumbnail.
        QString thumbnailMD5;
        QString entryUUID = QStringLiteral("E");
        QString momentType = QStringLiteral("image");
    };
    struct Case {
        const char* identifier;
        QSize size;
        std::optional<Moment> moment;
        bool replaced;
    };
    // The rows put the limit between 640 and 641 pixels and apply it to either side: 641 x 400 is
    // too wide, 300 x 900 too tall, and 640 x 640 is kept.
    const QList<Case> cases = {
        { "wide-no-moment", { 641, 400 }, std::nullopt, true },
        { "tall-no-moment", { 300, 900 }, std::nullopt, true },
        { "wide-known-to-server", { 641, 400 }, Moment { QStringLiteral("digest") }, false },
        { "moment-without-digest", { 800, 600 }, Moment {}, true },
        { "moment-of-another-entry", { 800, 600 }, Moment { QStringLiteral("digest"), QStringLiteral("OTHER") }, true },
        { "moment-of-another-kind", { 800, 600 },
            Moment { QStringLiteral("digest"), QStringLiteral("E"), QStringLiteral("video") }, true },
        { "within-limit", { 640, 640 }, std::nullopt, false },
    };
    QMTestStore store;
    fixture(store, [&](platform::ManagedObjectContext& context) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setUuid(QStringLiteral("E"));
        QHash<QString, QMRemoteEntry*> remoteEntries;
        for (const QString& uuid : { QStringLiteral("E"), QStringLiteral("OTHER") }) {
            // Both uuids get a real remote entry, so the moment of "OTHER" is turned down for
            // belonging to the wrong entry and not for having none.
            remoteEntries[uuid] = QMRemoteEntry::insertInManagedObjectContext(&context);
            remoteEntries[uuid]->setUuid(uuid);
        }
        for (const Case& c : cases) {
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
            photo->setIdentifier(QString::fromLatin1(c.identifier));
            photo->setType(QStringLiteral("jpeg"));
            photo->setEntry(entry);
            QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context);
            photo->setThumbnail(thumbnail);
            // The same size must give the same bytes on each call, because the check after the
            // migration builds the image again and compares digests.
            const QByteArray jpeg = jpegOfSize(c.size.width(), c.size.height());
            ASSERT_TRUE(thumbnail->importThumbnailData(jpeg, qm_MD5(jpeg), c.size).ok());
            if (c.moment) {
                QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context);
                // The moment has the photo's identifier in each row that has one, so the digest,
                // the entry and the type alone decide the result.
                moment->setMomentID(QString::fromLatin1(c.identifier));
                moment->setThumbnailMD5(c.moment->thumbnailMD5);
                moment->setMomentType(c.moment->momentType);
                moment->setEntry(remoteEntries.value(c.moment->entryUUID));
            }
        }
    });

    EXPECT_FALSE(runBlock(store, QMMigrationShrinkOversizedThumbnails));

    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.identifier);
            QMPhoto* photo = QMPhoto::existingPhotoWithIdentifier(QString::fromLatin1(c.identifier), context);
            ASSERT_NE(photo, nullptr);
            QMPhotoThumbnail* thumbnail = photo->thumbnail();
            ASSERT_NE(thumbnail, nullptr);
            // An unchanged digest means the imported thumbnail is still in place; this does not
            // depend on the size, which is checked separately.
            const bool isOld = thumbnail->md5() == qm_MD5(jpegOfSize(c.size.width(), c.size.height()));
            EXPECT_EQ(!isOld, c.replaced);
            if (c.replaced) {
                EXPECT_FALSE(thumbnail->isOversized());
                EXPECT_GT(thumbnail->widthValue(), 0);
                EXPECT_FALSE(thumbnail->thumbnailData().isEmpty()) << "the new thumbnail has its file";
            } else {
                // A kept thumbnail must also keep its recorded dimensions, so a change of the size
                // without new image data would be noticed.
                EXPECT_EQ(QSize(int(thumbnail->widthValue()), int(thumbnail->heightValue())), c.size);
            }
        }
    });
}

// ---- Audio durations ----

namespace {

// MPEG-4 stores its numbers with the highest byte first. The shifts 24, 16, 8 and 0 write 1000 as
// the bytes 00 00 03 E8 on a machine of any byte order.
void appendBigEndian32(QByteArray& bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
}

// A minimal MPEG-4 audio file: "ftyp", then "moov" holding a version-0
// movie header of `duration` units at `timeScale` units per second.
QByteArray mp4WithDuration(quint32 timeScale, quint32 duration)
{
    QByteArray bytes;
    // A box's size includes its own size field: 4 bytes for it, 8 for "ftypM4A ", 4 for the zero
    // and 4 for the last brand make 20.
    appendBigEndian32(bytes, 20);
    bytes.append("ftypM4A ");
    appendBigEndian32(bytes, 0);
    bytes.append("M4A ");

    QByteArray header;
    // 108 is 8 bytes of size and type, five 4-byte fields and 80 bytes of filler. Adding a field
    // means changing this number too, or a parser would look for the next box in the wrong place.
    appendBigEndian32(header, 108);
    header.append("mvhd");
    appendBigEndian32(header, 0); // version and flags
    appendBigEndian32(header, 0); // creation time
    appendBigEndian32(header, 0); // modification time
    appendBigEndian32(header, timeScale);
    appendBigEndian32(header, duration);
    header.append(QByteArray(80, '\0'));

    // The outer box is written once the header is complete, because its size comes first and
    // depends on it: 8 + 108 = 116.
    appendBigEndian32(bytes, quint32(8 + header.size()));
    bytes.append("moov");
    bytes.append(header);
    return bytes;
}

} // namespace

TEST(QMAudioDurationMigration, audios_with_data_and_no_duration_take_the_duration_of_their_file)
{
    struct Case {
        const char* identifier;
        bool hasData;
        std::optional<double> storedDuration;
        std::optional<QByteArray> file; // none: no data file
        std::optional<double> expected;
    };
    // The expected length is units divided by time scale, so 2500 / 1000 gives 2.5 and 176400 /
    // 44100 gives 4.0. A missing or unreadable file ends as 0, "known" keeps 7.0 although its file
    // says 2.5, and "no-data" stays unset.
    const QList<Case> cases = {
        { "zero", true, 0.0, mp4WithDuration(1000, 2500), 2.5 },
        { "unset", true, std::nullopt, mp4WithDuration(44100, 44100 * 4), 4.0 },
        { "file-missing", true, std::nullopt, std::nullopt, 0.0 },
        { "not-a-movie", true, 0.0, QByteArray("garbage bytes"), 0.0 },
        { "known", true, 7.0, mp4WithDuration(1000, 2500), 7.0 },
        { "no-data", false, std::nullopt, mp4WithDuration(1000, 2500), std::nullopt },
    };
    QMTestStore store;
    EXPECT_FALSE(runBlock(store, QMMigrationAddMissingAudioDurationValues)) << "an empty store completes";
    fixture(store, [&](platform::ManagedObjectContext& context) {
        for (const Case& c : cases) {
            QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
            audio->setIdentifier(QString::fromLatin1(c.identifier));
            audio->setMd5(qm_MD5(QByteArray(c.identifier)));
            audio->setHasDataValue(c.hasData);
            audio->setDuration(c.storedDuration);
            if (c.file)
                writeLocalFile(audio->dataURL(), *c.file);
        }
    });

    // The progress lines are debug lines.
    const std::shared_ptr<QMLogFormatter>& formatter = QMLogFormatter::defaultFormatter();
    // The level belongs to the shared formatter, so the old value is kept here and put back after
    // the run; otherwise later tests would log at the raised level.
    const unsigned long savedLevel = formatter->logLevel();
    formatter->setLogLevel(QMLogLevelAll);
    storeside::LogCapture logs;
    EXPECT_FALSE(runBlock(store, QMMigrationAddMissingAudioDurationValues));
    // The messages are copied for the checks further down, which therefore do not depend on the
    // capture or on the level set back next.
    const QStringList messages = logs.messages();
    formatter->setLogLevel(savedLevel);

    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        for (const Case& c : cases) {
            QMAudio* audio = QMAudio::existingAudioWithIdentifier(QString::fromLatin1(c.identifier), context);
            ASSERT_NE(audio, nullptr) << c.identifier;
            EXPECT_EQ(audio->duration(), c.expected) << c.identifier;
        }
    });
    // Four audios have data and a duration of zero or none: "zero", "unset", "file-missing" and
    // "not-a-movie". The position counts from 0, hence 0 to 3 of 4.
    EXPECT_EQ(
        messages.filter(QRegularExpression(QStringLiteral("^Running migration for audio [0-3] of 4 with ID: "))).size(),
        4)
        << messages.join('\n').toStdString();
    EXPECT_EQ(
        messages.filter(QRegularExpression(QStringLiteral("^Setting audio duration 2\\.5 for audio with ID: "))).size(),
        1);
    // The two lines come from "file-missing" and "not-a-movie", so the fallback to 0 is logged
    // like a real duration.
    EXPECT_EQ(
        messages.filter(QRegularExpression(QStringLiteral("^Setting audio duration 0 for audio with ID: "))).size(), 2);
}
