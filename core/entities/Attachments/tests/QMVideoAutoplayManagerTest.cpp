// The autoplay manager over fake video views: which video starts on its
// own, one playing at a time, handing over at the end, mute state, and the
// preference that turns it all off.

#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoAutoplayManager.h"
#include "core/entities/Attachments/Video/QMVideoPlayerNotifications.h"
#include "core/entities/Attachments/tests/QMFakePlayer.h"
#include "core/entities/Attachments/tests/QMMediaTestSupport.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

namespace {

// A video view with its own player, as the kit's views are.
class FakeVideoItem : public QObject, public QMPlayerItem {
public:
    explicit FakeVideoItem(QMVideo* video)
        : m_video(video)
        , m_player(QUrl(QStringLiteral("file:///v.mov")))
    {
    }

    // The interface's getter is const but hands out a player that can be changed, so the constness
    // of the member is cast away.
    platform::Player* player() const override { return const_cast<QMFakePlayer*>(&m_player); }
    QMVideoPlayerManager* playerManager() const override { return nullptr; }
    QMVideo* video() const override { return m_video; }
    void setVideo(QMVideo* video) override { m_video = video; }
    QMVideoAutoplayManager* autoPlayManager() const override { return m_manager; }
    void setAutoPlayManager(QMVideoAutoplayManager* manager) override { m_manager = manager; }
    // Records the source, starts the player and only then posts, so an observer finds the item
    // already playing. The notification carries the player, by which a manager can tell whose
    // start it was. A manager that calls this method itself is notified before the call returns.
    void playWithSource(QMVideoPlaySource source) override
    {
        sources.append(source);
        m_player.play();
        // Starting a player is announced, as the kit's views do.
        platform::NotificationCenter::defaultCenter().post(videoPlayerDidPlay, player());
    }
    void pause() override
    {
        ++pauses;
        m_player.pause();
    }
    // Pauses the player without raising the counter, so pauses counts calls of pause() alone.
    void stop() override { m_player.pause(); }
    bool isPlaying() const override { return m_player.isPlaying(); }
    // The first handler stays and later ones are dropped, so repeated updates cannot make one end
    // of a video hand over several times.
    void addPlaybackFinishedHandler(std::function<void()> handler) override
    {
        if (!finished)
            finished = std::move(handler);
    }
    QObject* playerItemObject() override { return this; }

    // Plays the end of the video: the player has stopped before the handler runs, and pauses is
    // not raised, since nobody asked for a pause.
    void reachEnd()
    {
        m_player.pause();
        if (finished)
            finished();
    }

    QList<QMVideoPlaySource> sources;
    int pauses = 0;
    std::function<void()> finished;
    QMFakePlayer& fakePlayer() { return m_player; }

private:
    QMVideo* m_video;
    QMFakePlayer m_player;
    // Managers are locals of the tests and go before the fixture's items do; the QPointer then
    // turns null instead of dangling.
    QPointer<QMVideoAutoplayManager> m_manager;
};

// Holds three items whose videos have data and one whose video has none. The items belong to the
// fixture, so they outlive a manager declared in a test body unless a test resets one on purpose.
class QMVideoAutoplayManagerTest : public QMMediaTestBase {
protected:
    QMVideoAutoplayManagerTest()
        : QMMediaTestBase(QStringLiteral("video-autoplay"))
    {
        // The preference is shared by the whole process. Its old value is read before it is
        // overwritten and put back by the destructor, so other tests don't inherit the change.
        savedAutoplay = QMPrefs::shared().shouldAutoplayVideo();
        QMPrefs::shared().setShouldAutoplayVideo(true);
        for (int i = 0; i < 3; ++i)
            items.push_back(std::make_unique<FakeVideoItem>(video(true)));
        noData = std::make_unique<FakeVideoItem>(video(false));
    }
    ~QMVideoAutoplayManagerTest() override { QMPrefs::shared().setShouldAutoplayVideo(savedAutoplay); }

    QMVideo* video(bool hasData)
    {
        QMVideo* made = QMVideo::insertInManagedObjectContext(&context());
        // Only the flag is set and no media is imported, as the fake players need no file.
        made->setHasDataValue(hasData);
        return made;
    }
    QList<QMPlayerItem*> all() const
    {
        QList<QMPlayerItem*> list;
        for (const auto& item : items)
            list.append(item.get());
        return list;
    }
    static void drainMainQueue()
    {
        // The condition is never true, so the queue runs for the full 50 milliseconds. That gives
        // queued blocks time to run, including ones that a test expects to change nothing.
        platform::runMainQueueUntil([] { return false; }, std::chrono::milliseconds(50));
    }

    std::vector<std::unique_ptr<FakeVideoItem>> items;
    std::unique_ptr<FakeVideoItem> noData;
    bool savedAutoplay = false;
};

} // namespace

TEST_F(QMVideoAutoplayManagerTest, an_update_starts_the_first_visible_video_muted_as_the_manager_says)
{
    QMVideoAutoplayManager manager;
    EXPECT_TRUE(manager.shouldBeMuted()) << "follows the preference";
    EXPECT_FALSE(manager.isPaused()) << "no current item";
    // The first list holds the items to manage, the second the visible ones. With all three
    // visible, list order makes items[0] the one to start.
    manager.updateWithItems(all(), all());
    EXPECT_EQ(items[0]->sources, QList<QMVideoPlaySource> { QMVideoPlaySource::autoplay });
    EXPECT_TRUE(items[0]->fakePlayer().muted);
    EXPECT_EQ(manager.currentItem(), items[0].get());
    EXPECT_TRUE(items[1]->sources.isEmpty());
    for (const auto& item : items)
        EXPECT_EQ(item->autoPlayManager(), &manager);
}

TEST_F(QMVideoAutoplayManagerTest, videos_without_data_take_no_part)
{
    QMVideoAutoplayManager manager;
    // The item is passed as managed and as visible, so its missing data is the only reason left to
    // skip it.
    manager.updateWithItems({ noData.get() }, { noData.get() });
    EXPECT_TRUE(noData->sources.isEmpty());
    EXPECT_EQ(noData->autoPlayManager(), nullptr) << "not even attached";
    EXPECT_EQ(manager.currentItem(), nullptr);
    EXPECT_TRUE(manager.allItems().isEmpty());
}

TEST_F(QMVideoAutoplayManagerTest, without_autoplay_scrolling_away_pauses_and_coming_back_resumes)
{
    QMVideoAutoplayManager manager;
    // Autoplay is still on here, so this update starts items[0]. It has to come before the switch
    // below, or there would be nothing to pause.
    manager.updateWithItems(all(), { items[0].get() });
    manager.setShouldAutoplay(false);
    manager.updateWithItems(all(), { items[1].get() });
    EXPECT_EQ(items[0]->pauses, 1);
    EXPECT_FALSE(items[1]->isPlaying());
    EXPECT_EQ(manager.currentItem(), items[0].get()) << "the paused item stays current";
    EXPECT_TRUE(manager.isPaused());
    manager.updateWithItems(all(), { items[0].get(), items[1].get() });
    // The first start and the resumption make two. items[1] is visible as well, but without
    // autoplay only the paused current item is started again.
    EXPECT_EQ(items[0]->sources.size(), 2);
    EXPECT_TRUE(items[0]->isPlaying());
}

TEST_F(QMVideoAutoplayManagerTest, a_video_the_user_starts_pauses_the_other_and_hands_over_at_its_end)
{
    QMVideoAutoplayManager manager;
    manager.updateWithItems(all(), all());
    ASSERT_TRUE(items[0]->isPlaying());
    // Nothing is drained before the checks, because the manager reacts while the notification is
    // being posted.
    items[1]->playWithSource(QMVideoPlaySource::user);
    EXPECT_FALSE(items[0]->isPlaying());
    EXPECT_EQ(manager.currentItem(), items[1].get());
    // The item after the one that ended takes over, so items[2] follows and not items[0], which
    // was playing earlier.
    items[1]->reachEnd();
    drainMainQueue();
    EXPECT_EQ(manager.currentItem(), items[2].get());
    EXPECT_TRUE(items[2]->isPlaying());
    EXPECT_EQ(items[2]->sources.last(), QMVideoPlaySource::autoplay);
}

TEST_F(QMVideoAutoplayManagerTest, play_next_wraps_around_and_mutes_the_one_before)
{
    QMVideoAutoplayManager manager;
    manager.updateWithItems(all(), all());
    manager.setShouldBeMuted(false);
    // Set against the manager's state on purpose, so that only the step to the next video can
    // explain the change.
    items[0]->fakePlayer().muted = true;
    manager.playNext();
    drainMainQueue();
    EXPECT_FALSE(items[0]->fakePlayer().muted) << "the one before takes the manager's mute state";
    // items[1] is current now. Two more steps lead to items[2] and then past the end of the list,
    // back to items[0].
    manager.playNext();
    manager.playNext();
    drainMainQueue();
    EXPECT_EQ(manager.currentItem(), items[0].get()) << "after the last comes the first";

    QMVideoAutoplayManager single;
    single.updateWithItems({ items[1].get() }, { items[1].get() });
    // Counted after the update, so a start made by the update is not mistaken for the one from
    // playNext().
    const qsizetype before = items[1]->sources.size();
    single.playNext();
    drainMainQueue();
    EXPECT_EQ(single.currentItem(), items[1].get());
    EXPECT_EQ(items[1]->sources.size(), before + 1) << "a single video starts again";
}

TEST_F(QMVideoAutoplayManagerTest, switching_the_preference_off_pauses_and_stops_autoplay)
{
    QMVideoAutoplayManager manager;
    manager.updateWithItems(all(), all());
    QMPrefs::shared().setShouldAutoplayVideo(false);
    // The manager learns of the changed preference through the main queue, so its state is checked
    // only after draining.
    drainMainQueue();
    EXPECT_FALSE(items[0]->isPlaying());
    // Unlike scrolling away, which keeps the paused item current, switching the preference off
    // gives the current item up.
    EXPECT_EQ(manager.currentItem(), nullptr);
    EXPECT_FALSE(manager.shouldAutoplay());
    EXPECT_FALSE(manager.shouldBeMuted());
    QMPrefs::shared().setShouldAutoplayVideo(true);
    drainMainQueue();
    // Switching the preference back on restores the mute state alone.
    EXPECT_TRUE(manager.shouldBeMuted());
    EXPECT_FALSE(manager.shouldAutoplay()) << "until the editor sets it again";
}

TEST_F(QMVideoAutoplayManagerTest, a_player_of_no_item_pauses_the_playing_video)
{
    QMVideoAutoplayManager manager;
    manager.updateWithItems(all(), all());
    // This player belongs to none of the manager's items, as when a video is started in some other
    // view.
    QMFakePlayer elsewhere(QUrl(QStringLiteral("file:///other.mov")));
    platform::NotificationCenter::defaultCenter().post(videoPlayerDidPlay, &elsewhere);
    EXPECT_FALSE(items[0]->isPlaying());
    EXPECT_EQ(items[0]->pauses, 1);
}

TEST_F(QMVideoAutoplayManagerTest, play_first_starts_later_without_pausing_and_a_gone_item_is_forgotten)
{
    QMVideoAutoplayManager manager;
    // With autoplay off the update starts nothing, so the start seen below can come only from
    // playFirst(), which works regardless of that setting.
    manager.setShouldAutoplay(false);
    manager.updateWithItems(all(), all());
    manager.playFirst();
    EXPECT_TRUE(items[0]->sources.isEmpty()) << "asynchronous";
    drainMainQueue();
    EXPECT_EQ(items[0]->sources, QList<QMVideoPlaySource> { QMVideoPlaySource::autoplay });
    EXPECT_EQ(manager.currentItem(), items[0].get());
    // The manager does not own its items and drops one that is destroyed, which leaves two of the
    // three. The vector keeps an empty slot, so all() would list a null item from here on.
    items[0].reset();
    EXPECT_EQ(manager.currentItem(), nullptr);
    EXPECT_EQ(manager.allItems().size(), 2);
    manager.resetManager();
    EXPECT_TRUE(manager.playerItems().isEmpty());
    // Raw values are checked on conversion: 2 still names a source, while 3 gives no value.
    EXPECT_EQ(QMVideoPlaySourceFromRawValue(3), std::nullopt);
    EXPECT_EQ(QMVideoPlaySourceFromRawValue(2), QMVideoPlaySource::reserved);
}
