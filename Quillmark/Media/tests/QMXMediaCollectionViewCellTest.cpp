// The media grid's cells: what each kind shows, the hover video and its
// reuse, the date badge's zone, the veil and the border.

#include "MediaPaneFixture.h"

#include "Quillmark/Media/QMXMediaCollectionViewCell.h"
#include "Quillmark/Media/QMXMediaContentView.h"
#include "Quillmark/Media/QMXMediaInfoViews.h"
#include "Quillmark/Media/QMXMediaTimelineVideoPlayerView.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMFakePlayer.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <QBuffer>
#include <QLabel>

namespace {

// One cell per test, made under a parent widget that these tests do not show. Qt reports every
// child of an unshown parent as not visible, so the tests ask isHidden(), which tells whether the
// view itself was hidden.
class QMXMediaCollectionViewCellTest : public MediaPaneFixture {
protected:
    void SetUp() override
    {
        MediaPaneFixture::SetUp();
        parent.resize(400, 400);
        cell = std::make_unique<QMXMediaCollectionViewCell>(&parent);
        // The size is set by hand, since nothing here shows the parent.
        cell->mediaContentView()->resize(200, 200);
    }
    void TearDown() override
    {
        // The cell goes first, while the attachments it was configured with and the shared manager
        // still stand; the base fixture is taken down last.
        cell.reset();
        // The manager is shared by the whole process, so the reveal in veil_and_border would
        // otherwise carry over into later tests.
        QMConcealedJournalsManager::shared().reset();
        MediaPaneFixture::TearDown();
    }
    QMXMediaInfoView* info() const { return cell->infoView(); }

    // Built with the fixture and so in place before SetUp() makes the cell. Its made list is how
    // the tests count players.
    QMFakePlayerFactory players;
    QWidget parent;
    // Declared after the parent, so it is destroyed before it. A QObject takes itself off its
    // parent's list when deleted, so the parent does not delete the cell again.
    std::unique_ptr<QMXMediaCollectionViewCell> cell;
};

TEST_F(QMXMediaCollectionViewCellTest, each_kind_fills_the_strip_and_picture)
{
    auto* audio = static_cast<QMAudio*>(attachments.value(QStringLiteral("a1")));
    audio->setDurationValue(65);
    auto* video = static_cast<QMVideo*>(attachments.value(QStringLiteral("v1")));
    // A duration of 0 counts as unknown here: the strip shows, but its duration label is hidden,
    // as the v1 row expects.
    video->setDurationValue(0);
    work->setColor(QColor(0x12, 0x80, 0x40));
    save();
    // The two label flags matter just where the strip shows, and an empty duration means that the
    // text is not compared.
    struct Case {
        const char* name;
        bool stripHidden;
        bool durationHidden;
        bool clockHidden;
        QString duration;
    };
    const QList<Case> cases = {
        { "p1", true, false, false, {} },
        { "d1", true, false, false, {} },
        { "v1", false, true, true, {} },
        { "a1", false, false, true, QStringLiteral("0:01:05") },
    };
    // One cell runs through all four kinds without prepareForReuse() in between, so each
    // configuration has to undo what the one before it showed or hid.
    for (const Case& c : cases) {
        cell->configureForAttachment(attachments.value(QString::fromLatin1(c.name)));
        EXPECT_EQ(info()->isHidden(), c.stripHidden) << c.name;
        if (c.stripHidden)
            continue;
        EXPECT_EQ(info()->mediaDurationLabel()->isHidden(), c.durationHidden) << c.name;
        EXPECT_EQ(info()->audioTimeLabel()->isHidden(), c.clockHidden) << c.name;
        EXPECT_FALSE(info()->mediaTypeImageView()->pixmap().isNull()) << c.name;
        if (!c.duration.isEmpty()) {
            EXPECT_EQ(info()->mediaDurationLabel()->text(), c.duration) << c.name;
        }
    }
    // Audio: a plain fill in the journal's colour.
    cell->configureForAttachment(audio);
    // The centre pixel stands for the whole fill. Comparing rgb() values leaves transparency out.
    const QImage picture = cell->mediaContentView()->backgroundImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2).rgb(), QColor(0x12, 0x80, 0x40).rgb());
    EXPECT_EQ(cell->attachment(), audio);
    // photoID() is the attachment's object ID for any kind, here a sound.
    EXPECT_EQ(cell->photoID(), audio->objectID());
}

TEST_F(QMXMediaCollectionViewCellTest, durations_and_clock_times)
{
    // Seconds are rounded before they are split: 59.6 becomes 60 and carries into the minutes as
    // 0:01:00. 3725.4 becomes 3725, which is 3600 + 2 × 60 + 5, so 1:02:05. Hours have no leading
    // zero and are written even when 0.
    const QList<std::pair<double, QString>> durations = { { 65, QStringLiteral("0:01:05") },
        { 0, QStringLiteral("0:00:00") }, { 3725.4, QStringLiteral("1:02:05") }, { 59.6, QStringLiteral("0:01:00") } };
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(QMXMediaInfoView::formattedDuration(seconds), text) << seconds;

    const QTimeZone zone("Europe/Berlin");
    const QDateTime start(QDate(2024, 1, 10), QTime(9, 5), zone);
    // 30 × 60 seconds after 9:05 is 9:35. The checks look for the two times and compare the
    // lengths on either side of the first hyphen, so the spelling of the zone is left open.
    const QString times = QMXMediaInfoView::audioClockTimes(start, 30 * 60, zone);
    EXPECT_TRUE(times.startsWith(QStringLiteral("9:05"))) << times.toStdString();
    EXPECT_TRUE(times.contains(QStringLiteral("-9:35"))) << times.toStdString();
    // The end carries its zone; the start does not.
    EXPECT_GT(times.section(QLatin1Char('-'), 1).size(), times.section(QLatin1Char('-'), 0, 0).size());

    auto* audio = static_cast<QMAudio*>(attachments.value(QStringLiteral("a1")));
    audio->setDurationValue(1800);
    audio->setDate(start);
    cell->configureForAttachment(audio);
    EXPECT_FALSE(info()->audioTimeLabel()->isHidden());
    // The cell writes its times in the system's zone, not in the Berlin zone of the start date.
    // Building the expected text with the same zone keeps the test independent of the machine it
    // runs on.
    EXPECT_EQ(
        info()->audioTimeLabel()->text(), QMXMediaInfoView::audioClockTimes(start, 1800, QTimeZone::systemTimeZone()));
}

TEST_F(QMXMediaCollectionViewCellTest, hover_video_plays_muted_loops_and_goes_with_reuse)
{
    auto* video = static_cast<QMVideo*>(attachments.value(QStringLiteral("v1")));
    // The bytes need not be a movie because the fake player stands in for playback. What counts is
    // that the attachment has a file.
    ASSERT_TRUE(video->importDataBytes(QByteArray("not really a movie")).ok());
    save();
    cell->configureForAttachment(video);
    // The view belongs to the cell and outlives reuse, so this pointer is still good for the
    // checks after prepareForReuse().
    QMXMediaTimelineVideoPlayerView* player = cell->videoPlayerView();
    ASSERT_EQ(players.made.size(), 1);
    // A QPointer turns null when its object is deleted, which lets the test ask about the player
    // after the cell has let go of it.
    QPointer<QMFakePlayer> fake = players.made.first();
    EXPECT_FALSE(player->isHidden());
    // Configuring prepares the player but does not start it; that waits for the pointer.
    EXPECT_TRUE(fake->muted);
    EXPECT_TRUE(fake->isPaused());

    player->mouseEntered();
    EXPECT_TRUE(fake->isPlaying());
    fake->finish();
    // Exactly one seek, back to the start, is the loop. The list would also show a seek made
    // earlier, on configuring or on entering.
    EXPECT_EQ(fake->seeks, QList<double> { 0 });
    player->mouseExited();
    EXPECT_TRUE(fake->isPaused());

    // The same cell reused for a photo: no player, nothing shown.
    cell->prepareForReuse();
    cell->configureForAttachment(attachments.value(QStringLiteral("p1")));
    EXPECT_TRUE(player->isHidden());
    EXPECT_EQ(player->player(), nullptr);
    // Either outcome will do: the player is deleted, or it lives on with its file unloaded.
    EXPECT_TRUE(fake.isNull() || fake->url().isEmpty());

    // A video without its file shows no player.
    auto* missing = attach<QMVideo>(QStringLiteral("JAN20"), 1, QStringLiteral("v2"));
    cell->configureForAttachment(missing);
    EXPECT_TRUE(player->isHidden());
    // Still the one player from the first video: neither the photo nor the video without a file
    // asked the factory for another.
    EXPECT_EQ(players.made.size(), 1);
}

TEST_F(QMXMediaCollectionViewCellTest, gif_shows_its_own_file_only_when_present)
{
    auto* gif = static_cast<QMPhoto*>(attachments.value(QStringLiteral("p2")));
    gif->setType(QStringLiteral("gif"));
    QImage frame(12, 12, QImage::Format_RGB32);
    frame.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt's own GIF support reads but does not write, so the PNG attempt is the one expected to
    // supply the bytes. The attachment counts as a GIF through its type, set above, not through
    // its contents.
    ASSERT_TRUE(frame.save(&buffer, "GIF") || frame.save(&buffer, "PNG"));
    ASSERT_TRUE(gif->importDataBytes(bytes).ok());
    save();
    cell->configureForAttachment(gif);
    // 12 × 12 is the file's own size, not that of the 200 × 200 view, so the picture came straight
    // from the file.
    EXPECT_EQ(cell->mediaContentView()->backgroundImage().size(), QSize(12, 12));

    // Without its file it asks the image cache (none here), not the file.
    const std::shared_ptr<QMImageCache> shared = QMImageCache::sharedImageCache();
    QMImageCache::setSharedImageCache(nullptr);
    // Just the flag is cleared; the test does not remove the imported bytes. The flag therefore
    // decides whether the cell turns to the file.
    gif->setHasDataValue(false);
    cell->configureForAttachment(gif);
    EXPECT_TRUE(cell->mediaContentView()->backgroundImage().isNull());
    // The cache is shared by the process and must be put back. The check above is an EXPECT, which
    // carries on after a failure, so this line is still reached.
    QMImageCache::setSharedImageCache(shared);
}

TEST_F(QMXMediaCollectionViewCellTest, date_badge_in_the_entry_zone)
{
    QMEntry* entry = entries.value(QStringLiteral("JAN10"));
    // 23:30 UTC on 9 January is already the 10th in Tokyo.
    entry->setCreationDate(QDateTime(QDate(2024, 1, 9), QTime(23, 30), QTimeZone::utc()), QTimeZone("Asia/Tokyo"));
    save();
    cell->configureForAttachment(attachments.value(QStringLiteral("p1")));
    // 23:30 UTC plus nine hours is 08:30 on the 10th; a badge in UTC would read 9.
    EXPECT_EQ(cell->dateView()->dateNumberField()->text(), QStringLiteral("10"));
    // Comparing the text with its own upper-case form checks the capitals without fixing the
    // language of the month.
    EXPECT_EQ(cell->dateView()->monthYearField()->text(), cell->dateView()->monthYearField()->text().toUpper());
    EXPECT_TRUE(cell->dateView()->monthYearField()->text().contains(QStringLiteral("2024")));
}

TEST_F(QMXMediaCollectionViewCellTest, veil_and_border)
{
    work->setConcealValue(true);
    save();
    QMXMediaContentView* content = cell->mediaContentView();
    cell->configureForAttachment(attachments.value(QStringLiteral("p1")));
    EXPECT_FALSE(content->concealView()->isHidden());
    // Above picture and player, below badge and strip.
    const QObjectList layers = content->children();
    // Qt paints sibling widgets in the order of children(), later ones on top, so a higher index
    // means nearer to the viewer.
    const auto position = [&](QObject* child) { return layers.indexOf(child); };
    EXPECT_GT(position(content->concealView()), position(content->videoPlayerView()));
    EXPECT_GT(position(content->concealView()), position(content->backgroundImageView()));
    EXPECT_LT(position(content->concealView()), position(content->dateView()));
    EXPECT_LT(position(content->concealView()), position(content->infoView()));

    QMConcealedJournalsManager::shared().temporarilyRevealEntry(entries.value(QStringLiteral("JAN10")));
    // The veil is brought up to date by this call, made after the manager has been told of the
    // reveal.
    cell->updateConcealView();
    EXPECT_TRUE(content->concealView()->isHidden());

    // Nothing selected and no menu open: no border. Either state alone gives 3 points, with the
    // colour telling them apart.
    EXPECT_EQ(content->drawnBorderWidth(), 0);
    cell->setSelected(true);
    EXPECT_EQ(content->drawnBorderWidth(), 3);
    EXPECT_EQ(content->drawnBorderColor(), QMXMediaContentView::charcoalTextColor());
    cell->setSelected(false);
    content->willOpenMenu();
    EXPECT_EQ(content->drawnBorderWidth(), 3);
    EXPECT_EQ(content->drawnBorderColor(), qmi_midnightColor());
    content->didCloseMenu();
    EXPECT_EQ(content->drawnBorderWidth(), 0);

    cell->setHighlightColor(QColor(1, 2, 3));
    // The colour is stored at once, though no border is drawn at this moment.
    EXPECT_EQ(content->borderColor(), QColor(1, 2, 3));
    // The selection colour is the selected border's; the open menu's stays midnight.
    cell->setSelected(true);
    EXPECT_EQ(content->drawnBorderColor(), QColor(1, 2, 3));
    // With selection and open menu together, the menu's colour wins.
    content->willOpenMenu();
    EXPECT_EQ(content->drawnBorderColor(), qmi_midnightColor());
    content->didCloseMenu();
    cell->setSelected(false);
    // Reuse drops both the attachment and the picture, so a recycled cell cannot show the previous
    // item's photo.
    cell->prepareForReuse();
    EXPECT_EQ(cell->attachment(), nullptr);
    EXPECT_TRUE(content->backgroundImage().isNull());
}

} // namespace
