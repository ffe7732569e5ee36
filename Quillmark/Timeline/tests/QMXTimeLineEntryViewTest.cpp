// What an entry cell reads from its entry: the short or tall content height,
// the excerpt without colours, the date column in the entry's zone, the
// metadata line's date for pinned entries, the checklist counter, and the
// overlay of a concealed journal.

#include "Quillmark/Timeline/QMXTimeLineEntryView.h"

#include "QMXKit/DataModel/QMXImageCacheDatasource.h"
#include "QMXKit/Foundation/QMXExportedIdentifiers.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Preview/QMEntryPreviewCache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

class QMXTimeLineEntryViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setName(QStringLiteral("Work"));
    }
    QMEntry* entryWithText(const QString& text)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setUuid(QStringLiteral("E%1").arg(++count));
        entry->setJournal(journal);
        entry->setCreationDate(QDateTime(QDate(2024, 3, 5), QTime(23, 30), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(text);
        return entry;
    }
    QMXTimeLineEntryView display(QMEntry* entry)
    {
        QMXTimeLineEntryView cell;
        cell.entryTextCache = &cache;
        cell.displayDay = true;
        cell.displayEntry(entry);
        return cell;
    }

    QMTestStore store;
    QMJournal* journal = nullptr;
    QMEntryPreviewCache cache;
    int count = 0;
};

TEST_F(QMXTimeLineEntryViewTest, short_one_line_entries_get_the_short_height)
{
    struct Case {
        const char* name;
        QString text;
        bool photo;
        int height;
    };
    const Case cases[] = {
        { "80_characters", QString(80, u'a'), false, QMXTimeLineEntryView::shortContentHeight },
        { "81_characters", QString(81, u'a'), false, QMXTimeLineEntryView::tallContentHeight },
        { "a_line_break", QStringLiteral("one\ntwo"), false, QMXTimeLineEntryView::tallContentHeight },
        { "a_photo", QStringLiteral("short"), true, QMXTimeLineEntryView::tallContentHeight },
    };
    for (const Case& test : cases) {
        QMEntry* entry = entryWithText(test.text);
        if (test.photo) {
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
            photo->setEntry(entry);
        }
        EXPECT_EQ(display(entry).contentHeight(), test.height) << test.name;
    }
}

TEST_F(QMXTimeLineEntryViewTest, the_date_column_reads_the_day_in_the_entrys_zone)
{
    QMEntry* entry = entryWithText(QStringLiteral("Late"));
    QMXTimeLineEntryView utc = display(entry);
    EXPECT_EQ(utc.dayOfMonthText(), QStringLiteral("05"));
    entry->setTimeZone(QTimeZone("Asia/Tokyo"));
    QMXTimeLineEntryView tokyo = display(entry);
    EXPECT_EQ(tokyo.dayOfMonthText(), QStringLiteral("06"));
    EXPECT_EQ(tokyo.dayOfWeekText(), tokyo.dayOfWeekText().toUpper());
    EXPECT_FALSE(tokyo.dayOfWeekText().isEmpty());
}

TEST_F(QMXTimeLineEntryViewTest, the_excerpt_is_shown_without_colours_and_kept_in_the_shared_cache)
{
    QMEntry* entry = entryWithText(QStringLiteral("Morning walk by the lake"));
    // Only an entry of the store has a cache key.
    QMTestStore::save(store.mainContext());
    QMXTimeLineEntryView cell = display(entry);
    EXPECT_EQ(cell.colorStrippedText().string(), QStringLiteral("Morning walk by the lake"));
    bool coloured = false;
    for (const auto& run : cell.colorStrippedText().runs())
        coloured = coloured || run.attributes.contains(QStringLiteral("foregroundColor"));
    EXPECT_FALSE(coloured);
    entry->setMarkdownText(QStringLiteral("Changed"));
    EXPECT_EQ(display(entry).colorStrippedText().string(), QStringLiteral("Morning walk by the lake"))
        << "the cache answers until the entry's data is discarded";
    QMXTimeLineEntryView::discardCachedDataForEntry(*entry, &cache);
    EXPECT_EQ(display(entry).colorStrippedText().string(), QStringLiteral("Changed"));
}

TEST_F(QMXTimeLineEntryViewTest, a_pinned_entrys_line_carries_the_date)
{
    QMEntry* entry = entryWithText(QStringLiteral("Pinned"));
    const QString plain = display(entry).metadataText().string();
    entry->setIsPinnedValue(true);
    QMXTimeLineEntryView pinned = display(entry);
    EXPECT_TRUE(pinned.showsPin());
    EXPECT_GT(pinned.metadataText().string().size(), plain.size()) << pinned.metadataText().string().toStdString();
    EXPECT_TRUE(pinned.metadataText().string().contains(QStringLiteral("2024"))
        || pinned.metadataText().string().contains(QStringLiteral("Mar")));
}

TEST_F(QMXTimeLineEntryViewTest, a_completed_checklist_counts_done_items)
{
    QMXTimeLineEntryView cell = display(entryWithText(QStringLiteral("- [x] a\n- [X] b\n- [x] c")));
    ASSERT_TRUE(cell.media().shown);
    EXPECT_TRUE(cell.media().checklist);
    EXPECT_EQ(cell.media().checklistText, QStringLiteral("3/3"));
    EXPECT_TRUE(cell.media().checklistDone);
    QMXTimeLineEntryView open = display(entryWithText(QStringLiteral("- [x] a\n- [ ] b")));
    EXPECT_EQ(open.media().checklistText, QStringLiteral("1/2"));
    EXPECT_FALSE(open.media().checklistDone);
}

TEST_F(QMXTimeLineEntryViewTest, one_photo_alone_is_a_bare_thumbnail)
{
    QMEntry* entry = entryWithText(QStringLiteral("Photo"));
    QMPhoto::insertInManagedObjectContext(&store.mainContext())->setEntry(entry);
    const auto media = display(entry).media();
    EXPECT_TRUE(media.shown);
    EXPECT_TRUE(media.bare);
    EXPECT_FALSE(media.bareIsPDF);
}

// A real image cache in a scratch folder, shared while the test runs.
class QMXTimeLineEntryViewThumbnailTest : public QMXTimeLineEntryViewTest {
protected:
    void SetUp() override
    {
        QMXTimeLineEntryViewTest::SetUp();
        previous = QMImageCache::sharedImageCache();
        ASSERT_TRUE(scratch.isValid());
        images = QMImageCache::create(QUrl::fromLocalFile(QDir(scratch.path()).filePath(QStringLiteral("Images"))));
        images->setDatasource(std::make_shared<QMXImageCacheDatasource>());
        QMImageCache::setSharedImageCache(images);
    }
    void TearDown() override
    {
        QMImageCache::setSharedImageCache(previous);
        QMXTimeLineEntryViewTest::TearDown();
    }
    QMPhoto* photoOf(QMEntry* entry, const QColor& colour)
    {
        QImage image(240, 160, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "JPG", 95));
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
        photo->setEntry(entry);
        EXPECT_TRUE(photo->importPhotoData(bytes).ok());
        return photo;
    }
    // Runs the main queue until `done` or a generous bound.
    static bool runUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }

    QTemporaryDir scratch;
    std::shared_ptr<QMImageCache> previous;
    std::shared_ptr<QMImageCache> images;
};

TEST_F(QMXTimeLineEntryViewThumbnailTest, the_first_photo_arrives_later_and_repaints_the_row)
{
    QMEntry* entry = entryWithText(QStringLiteral("Lake"));
    photoOf(entry, QColor(200, 40, 40));
    photoOf(entry, QColor(40, 40, 200));
    QMTestStore::save(store.mainContext());
    const QList<QMAttachment*> visual = entry->orderedVisualMediaAttachments();
    ASSERT_EQ(visual.size(), 2);

    QMXTimeLineEntryView cell;
    cell.entryTextCache = &cache;
    int repaints = 0;
    cell.thumbnailArrived = [&repaints] { ++repaints; };
    cell.displayEntry(entry);
    EXPECT_TRUE(cell.requestedThumbnail());
    EXPECT_TRUE(cell.thumbnail().isNull()) << "made off the main thread, not during the display";
    ASSERT_TRUE(runUntil([&] { return !cell.thumbnail().isNull(); }));
    EXPECT_EQ(repaints, 1);
    // The thumbnail is of the first visual attachment in the entry's order.
    const QImage expected = images->imageForAttachment(visual.first(), QMCacheImageTypeTimelineThumbnail);
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(cell.thumbnail().size(), expected.size());
    const QColor centre = cell.thumbnail().pixelColor(cell.thumbnail().width() / 2, cell.thumbnail().height() / 2);
    const QColor wanted = expected.pixelColor(expected.width() / 2, expected.height() / 2);
    EXPECT_NEAR(centre.red(), wanted.red(), 12);
    EXPECT_NEAR(centre.blue(), wanted.blue(), 12);

    // Shown again, it comes from memory at once and asks for no repaint.
    QMXTimeLineEntryView again;
    again.entryTextCache = &cache;
    again.thumbnailArrived = [&repaints] { ++repaints; };
    again.displayEntry(entry);
    EXPECT_FALSE(again.thumbnail().isNull());
    EXPECT_EQ(repaints, 1);
}

TEST_F(QMXTimeLineEntryViewThumbnailTest, a_late_thumbnail_never_lands_in_a_cell_given_another_entry)
{
    QMEntry* lake = entryWithText(QStringLiteral("Lake"));
    photoOf(lake, QColor(200, 40, 40));
    QMEntry* words = entryWithText(QStringLiteral("Only words, and a checklist\n- [ ] one"));
    QMTestStore::save(store.mainContext());

    QMXTimeLineEntryView cell;
    cell.entryTextCache = &cache;
    cell.displayEntry(lake);
    ASSERT_TRUE(cell.requestedThumbnail());
    // Reused for an entry without photos before the image is made.
    cell.displayEntry(words);
    EXPECT_FALSE(cell.requestedThumbnail());
    // The lake's thumbnail is made all the same; the cell stays empty.
    QMXTimeLineEntryView witness;
    witness.entryTextCache = &cache;
    witness.displayEntry(lake);
    ASSERT_TRUE(runUntil([&] { return !witness.thumbnail().isNull(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(cell.thumbnail().isNull());
    EXPECT_TRUE(cell.media().shown) << "the checklist still shows";
}

TEST_F(QMXTimeLineEntryViewThumbnailTest, a_photo_without_its_file_shows_no_placeholder)
{
    QMEntry* entry = entryWithText(QStringLiteral("Not here yet"));
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    photo->setEntry(entry);
    QMTestStore::save(store.mainContext());
    ASSERT_FALSE(photo->hasDataValue());
    ASSERT_FALSE(images->datasource()
                     ->placeholderImage(*images, photo->identifier(), QMCacheImageTypeTimelineThumbnail)
                     .isNull())
        << "the data source does offer a placeholder";

    QMXTimeLineEntryView cell;
    cell.entryTextCache = &cache;
    cell.displayEntry(entry);
    EXPECT_TRUE(cell.requestedThumbnail());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(cell.thumbnail().isNull()) << "a placeholder is never shown as the photo";
}

TEST_F(QMXTimeLineEntryViewTest, a_concealed_journal_hides_the_entry_behind_the_overlay)
{
    journal->setConcealValue(true);
    QMXTimeLineEntryView cell = display(entryWithText(QStringLiteral("Secret")));
    EXPECT_TRUE(cell.showsConcealOverlay());
    EXPECT_EQ(cell.contentHeight(), QMXTimeLineEntryView::shortContentHeight - 8);
    EXPECT_FALSE(cell.concealMetadataText().string().isEmpty()) << "the time still shows";
}

TEST_F(QMXTimeLineEntryViewTest, a_deleted_entry_leaves_what_was_shown)
{
    QMEntry* entry = entryWithText(QStringLiteral("Gone soon"));
    QMXTimeLineEntryView cell;
    cell.entryTextCache = &cache;
    cell.displayEntry(entry);
    store.mainContext().deleteObject(entry);
    QMTestStore::save(store.mainContext());
    cell.displayEntry(entry);
    EXPECT_EQ(cell.entry(), nullptr);
    EXPECT_EQ(cell.colorStrippedText().string(), QStringLiteral("Gone soon"));
}

} // namespace
