// The video player manager over a fake player: when players are made and
// let go, the position kept meanwhile, rewinding at the end, mute state,
// notifications and the still handed to teardown observers.

#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoAutoplayManager.h"
#include "core/entities/Attachments/Video/QMVideoPlayerManager.h"
#include "core/entities/Attachments/Video/QMVideoPlayerNotifications.h"
#include "core/entities/Attachments/tests/QMFakePlayer.h"
#include "core/entities/Attachments/tests/QMMediaTestSupport.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

namespace {

class RecordingTeardownObserver : public QMVideoTeardownObserver {
public:
    void videoPlayerWillTeardown(const std::optional<QImage>& coverImage) override { covers.append(coverImage); }
    QList<std::optional<QImage>> covers;
};

class QMVideoPlayerManagerTest : public QMMediaTestBase {
protected:
    QMVideoPlayerManagerTest()
        : QMMediaTestBase(QStringLiteral("video-player-manager"))
    {
        // Two seconds at ten frames a second; each frame's lower half has
        // its own grey.
        const QString path = sourcePath(QStringLiteral("clip.mp4"));
        EXPECT_TRUE(avfixtures::writeMovie(path, avfixtures::movie(32, 16, 20)));
        video = QMVideo::insertInManagedObjectContext(&context());
        EXPECT_TRUE(video->importDataFromURL(QUrl::fromLocalFile(path)).ok());
        factory.length = video->durationValue();
        for (const QString& name :
            { videoPlayerDidPlay, videoPlayerDidPause, videoPlayerFinishedPlaying, videoPlayerDidToggleMute })
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, {}, [this](const platform::Notification& posted) {
                    posts.append(posted.name);
                    senders.append(posted.object);
                }));
    }

    QMFakePlayer* player(QMVideoPlayerManager& manager) { return static_cast<QMFakePlayer*>(manager.player()); }
    bool waitForCovers(const RecordingTeardownObserver& observer, int count)
    {
        return waitFor([&] { return observer.covers.size() >= count; });
    }

    QMFakePlayerFactory factory;
    QMVideo* video = nullptr;
    QStringList posts;
    QList<const void*> senders;
    std::vector<platform::ObserverToken> tokens;
};

} // namespace

TEST_F(QMVideoPlayerManagerTest, a_video_without_its_file_never_plays)
{
    QMVideo* empty = QMVideo::insertInManagedObjectContext(&context());
    QMVideoPlayerManager manager(empty);
    manager.play();
    EXPECT_EQ(manager.player(), nullptr);
    EXPECT_TRUE(factory.made.isEmpty());
    EXPECT_TRUE(posts.isEmpty());
    EXPECT_TRUE(manager.isPaused());
    EXPECT_FALSE(manager.isPlaying());
}

TEST_F(QMVideoPlayerManagerTest, play_makes_a_player_at_the_kept_position_with_the_managers_mute_state)
{
    QMVideoAutoplayManager autoplay;
    const struct {
        QMVideoAutoplayManager* manager;
        bool shouldBeMuted;
        bool expectMuted;
    } cases[] = { { nullptr, false, true }, { &autoplay, false, false }, { &autoplay, true, true } };
    for (const auto& row : cases) {
        autoplay.setShouldBeMuted(row.shouldBeMuted);
        QMVideoPlayerManager manager(video);
        manager.setAutoPlayManager(row.manager);
        EXPECT_EQ(manager.isMuted(), row.expectMuted) << "without a player";
        manager.seek(0.5);
        manager.play();
        ASSERT_NE(player(manager), nullptr);
        EXPECT_EQ(player(manager)->muted, row.expectMuted);
        EXPECT_DOUBLE_EQ(player(manager)->position, 0.5);
        EXPECT_TRUE(manager.isPlaying());
        EXPECT_EQ(posts.last(), videoPlayerDidPlay);
        EXPECT_EQ(senders.last(), &manager);
    }
}

TEST_F(QMVideoPlayerManagerTest, a_pause_keeps_the_position_and_lets_go_of_the_player)
{
    QMVideoPlayerManager manager(video);
    manager.play();
    player(manager)->position = 1.25;
    manager.pause();
    EXPECT_EQ(manager.player(), nullptr) << "no teardown observer: let go at once";
    EXPECT_DOUBLE_EQ(manager.savedPlayerTime(), 1.25);
    EXPECT_EQ(posts, (QStringList { videoPlayerDidPlay, videoPlayerDidPause }));

    manager.play();
    EXPECT_DOUBLE_EQ(player(manager)->position, 1.25) << "resumes where it paused";

    // A pause without a player forgets the position.
    QMVideoPlayerManager idle(video);
    idle.seek(1.5);
    idle.pause();
    EXPECT_DOUBLE_EQ(idle.savedPlayerTime(), 0);
}

TEST_F(QMVideoPlayerManagerTest, playing_at_the_end_starts_again_from_zero)
{
    QMVideoPlayerManager manager(video);
    manager.setShouldDeallocatePlayerWhenPaused(false);
    manager.play();
    QMFakePlayer* fake = player(manager);
    fake->finish();
    EXPECT_DOUBLE_EQ(manager.savedPlayerTime(), 0);
    EXPECT_EQ(posts.last(), videoPlayerFinishedPlaying);
    ASSERT_EQ(manager.player(), fake) << "kept: deallocation is off";
    EXPECT_TRUE(manager.timeIsAtEnd());
    manager.play();
    EXPECT_EQ(fake->seeks.last(), 0);
    EXPECT_DOUBLE_EQ(fake->position, 0);
}

TEST_F(QMVideoPlayerManagerTest, the_end_of_another_item_is_ignored)
{
    QMVideoPlayerManager manager(video);
    manager.play();
    manager.playbackFinished(QUrl::fromLocalFile(sourcePath(QStringLiteral("other.mp4"))));
    EXPECT_FALSE(posts.contains(videoPlayerFinishedPlaying));
    EXPECT_NE(manager.player(), nullptr);
}

TEST_F(QMVideoPlayerManagerTest, turning_deallocation_on_lets_go_only_of_a_paused_player)
{
    QMVideoPlayerManager manager(video);
    manager.setShouldDeallocatePlayerWhenPaused(false);
    manager.play();
    manager.setShouldDeallocatePlayerWhenPaused(true);
    EXPECT_NE(manager.player(), nullptr) << "it plays";
    manager.setShouldDeallocatePlayerWhenPaused(false);
    player(manager)->pause();
    manager.setShouldDeallocatePlayerWhenPaused(true);
    EXPECT_EQ(manager.player(), nullptr);
}

TEST_F(QMVideoPlayerManagerTest, mute_without_a_player_only_posts)
{
    QMVideoAutoplayManager autoplay;
    autoplay.setShouldBeMuted(false);
    QMVideoPlayerManager manager(video);
    manager.setAutoPlayManager(&autoplay);
    manager.mute();
    EXPECT_EQ(posts, QStringList { videoPlayerDidToggleMute });
    manager.play();
    EXPECT_FALSE(player(manager)->muted) << "the new player takes the manager's setting";
    manager.mute();
    EXPECT_TRUE(player(manager)->muted);
    manager.unmute();
    EXPECT_FALSE(player(manager)->muted);
}

TEST_F(QMVideoPlayerManagerTest, the_time_observer_ticks_on_the_current_player_only)
{
    QMVideoPlayerManager manager(video);
    int ticks = 0;
    manager.addTimeObserverToCurrentPlayer([&] { ++ticks; });
    EXPECT_FALSE(manager.hasTimeObserver()) << "no player yet";
    manager.setShouldDeallocatePlayerWhenPaused(false);
    manager.play();
    manager.addTimeObserverToCurrentPlayer([&] { ++ticks; });
    EXPECT_DOUBLE_EQ(player(manager)->lastInterval, 10.0 / 600.0);
    player(manager)->tick();
    EXPECT_EQ(ticks, 1);
    manager.removeTimeObserverForCurrentPlayer();
    player(manager)->tick();
    EXPECT_EQ(ticks, 1);
}

TEST_F(QMVideoPlayerManagerTest, teardown_observers_get_a_still_once_per_position)
{
    RecordingTeardownObserver observer;
    QMVideoPlayerManager manager(video);
    manager.addTeardownObserver(&observer);
    manager.setShouldDeallocatePlayerWhenPaused(false);
    manager.play();
    player(manager)->position = 1.5;
    manager.pause();
    ASSERT_TRUE(waitForCovers(observer, 1));
    ASSERT_TRUE(observer.covers[0].has_value());
    EXPECT_NEAR(qGray(observer.covers[0]->pixel(16, 12)), avfixtures::movieFrameGray(15), 20) << "the frame at 1.5 s";

    manager.pause();
    platform::runMainQueueUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(observer.covers.size(), 1) << "the same position hands out no new still";

    // Released at the first pause, the next pause starts from zero.
    manager.setShouldDeallocatePlayerWhenPaused(true);
    EXPECT_EQ(manager.player(), nullptr);
    manager.pause();
    ASSERT_TRUE(waitForCovers(observer, 2));
    ASSERT_TRUE(observer.covers[1].has_value());
    EXPECT_NEAR(qGray(observer.covers[1]->pixel(16, 12)), avfixtures::movieFrameGray(0), 20) << "the first frame";
}

TEST_F(QMVideoPlayerManagerTest, after_the_end_the_still_shows_the_first_frame)
{
    RecordingTeardownObserver observer;
    QMVideoPlayerManager manager(video);
    manager.addTeardownObserver(&observer);
    manager.play();
    player(manager)->finish();
    ASSERT_TRUE(waitForCovers(observer, 1));
    ASSERT_TRUE(observer.covers[0].has_value());
    EXPECT_NEAR(qGray(observer.covers[0]->pixel(16, 12)), avfixtures::movieFrameGray(0), 20) << "the first frame";
    EXPECT_EQ(manager.player(), nullptr);
}
