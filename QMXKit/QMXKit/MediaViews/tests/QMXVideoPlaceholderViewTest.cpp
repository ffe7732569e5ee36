// The video placeholder over fake players: when the player view is built,
// muting by play source, clicks and double clicks, the end of playback,
// and what a screen reader hears holding the keys after a click on Play.

#include "QMXKit/MediaViews/QMXVideoPlaceholderView.h"
#include "QMXKit/MediaViews/tests/MediaViewTestSupport.h"

#include "core/entities/Attachments/Video/QMVideoPlayerNotifications.h"
#include "core/entities/Attachments/tests/QMFakePlayer.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/testing/FakeUiClock.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace {

class RecordingQuickLook : public QMXQuickLookDelegate {
public:
    // Keeps the URLs it is given and opens no panel, so a test can compare the exact list of
    // previews asked for.
    void presentQuickLookForMediaURL(const QUrl& url) override { shown << url; }
    QList<QUrl> shown;
};

// Gives the tests a saved clip and a view that takes its time from a fake clock. Nothing is set on
// the view yet: a test calls setVideo first, and that call is what builds the player view.
class QMXVideoPlaceholderViewTest : public MediaViewTest {
protected:
    QMXVideoPlaceholderViewTest()
    {
        clip = video(QStringLiteral("clip.mp4"));
        QMTestStore::save(context());
        view = std::make_unique<QMXVideoPlaceholderView>(nullptr, clock);
        view->resize(320, 180);
    }
    // The cast is unchecked and relies on the factory below making the players. Before setVideo,
    // or for a video without a file, player() is null, so the result may be dereferenced only once
    // a clip with a file is set.
    QMFakePlayer* fake() const { return static_cast<QMFakePlayer*>(view->player()); }

    // Members go in reverse order of declaration, so the view is destroyed before the clock it
    // refers to and before the player factory.
    QMFakePlayerFactory players;
    platform::uitest::FakeUiClock clock;
    QMVideo* clip = nullptr;
    std::unique_ptr<QMXVideoPlaceholderView> view;
};

} // namespace

TEST_F(QMXVideoPlaceholderViewTest, a_video_without_its_file_shows_only_its_cover)
{
    // Inserted without any data, so there is no file to play. The empty list of made players shows
    // that none was even asked for.
    QMVideo* missing = QMVideo::insertInManagedObjectContext(&context());
    view->setVideo(missing);
    EXPECT_EQ(view->videoView(), nullptr);
    EXPECT_EQ(view->player(), nullptr);
    EXPECT_TRUE(players.made.isEmpty());
}

TEST_F(QMXVideoPlaceholderViewTest, the_same_file_keeps_its_player_view)
{
    view->setVideo(clip);
    QMXVideoPlayerView* first = view->videoView();
    ASSERT_NE(first, nullptr);
    view->setVideo(clip);
    EXPECT_EQ(view->videoView(), first);
    // An equal pointer alone could hide a rebuilt player inside the same view; the count of one
    // rules that out.
    EXPECT_EQ(players.made.size(), 1);
}

TEST_F(QMXVideoPlaceholderViewTest, the_user_plays_with_sound_and_autoplay_follows_the_manager)
{
    view->setVideo(clip);
    view->playWithSource(QMVideoPlaySource::autoplay);
    EXPECT_TRUE(fake()->muted) << "no manager: muted";
    QMVideoAutoplayManager manager;
    manager.setShouldBeMuted(false);
    view->setAutoPlayManager(&manager);
    // Pausing first makes the next call a new start, in which the sound is chosen again from the
    // play source.
    view->pause();
    view->playWithSource(QMVideoPlaySource::autoplay);
    EXPECT_FALSE(fake()->muted);
    view->pause();
    // The manager now asks for silence, so sound in the next check can come only from the user
    // source and not from the manager.
    manager.setShouldBeMuted(true);
    view->playWithSource(QMVideoPlaySource::user);
    EXPECT_FALSE(fake()->muted) << "a click plays with sound";
    EXPECT_TRUE(view->isPlaying());
    EXPECT_FALSE(view->videoView()->toggleSoundButton()->isHidden()) << "shown while playing";
    view->pause();
    EXPECT_TRUE(view->videoView()->toggleSoundButton()->isHidden());
}

TEST_F(QMXVideoPlaceholderViewTest, playing_at_the_end_starts_again)
{
    view->setVideo(clip);
    // The position equals the whole duration, so there is nothing left to play and starting has to
    // seek back to 0.
    fake()->position = clip->durationValue();
    view->playWithSource(QMVideoPlaySource::user);
    ASSERT_FALSE(fake()->seeks.isEmpty());
    EXPECT_EQ(fake()->seeks.last(), 0);
}

TEST_F(QMXVideoPlaceholderViewTest, a_click_waits_for_a_double_click_and_toggles_play)
{
    view->setVideo(clip);
    view->show();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_FALSE(view->isPlaying()) << "not before a double click is ruled out";
    // The wait runs on the fake clock: with an interval of 400 ms it moves 401, just past the
    // moment when a second click could still make a double one.
    clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval() + 1));
    EXPECT_TRUE(view->isPlaying());
    // The first click's wait has already run out, so this one counts as a new single click and
    // pauses.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(40, 40));
    clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval() + 1));
    EXPECT_FALSE(view->isPlaying());
}

TEST_F(QMXVideoPlaceholderViewTest, a_click_on_play_gives_the_keys_to_an_object_a_reader_can_name)
{
    view->setVideo(clip);
    view->show();
    view->activateWindow();
    // Qt reports a focus widget only while one of its windows is active, so without this wait the
    // check below could find null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    ASSERT_NE(view->videoView(), nullptr);
    // The keys elsewhere than on the button, as in an entry's text: the
    // button takes none from a click, the video under it does.
    view->setFocus();
    QTest::mouseClick(view->videoView()->playPauseButton(), Qt::LeftButton);
    QWidget* holder = QApplication::focusWidget();
    ASSERT_NE(holder, nullptr) << "no widget took the keys";
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(holder);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->text(QAccessible::Name).isEmpty())
        << "the " << holder->metaObject()->className() << " that took the keys has no name";
}

TEST_F(QMXVideoPlaceholderViewTest, a_double_click_previews_the_file_and_pauses_every_video)
{
    RecordingQuickLook preview;
    view->qlDelegate = &preview;
    view->setVideo(clip);
    // A second view, sharing the clock and already playing, shows that the pause reaches views
    // other than the one clicked.
    QMXVideoPlaceholderView other(nullptr, clock);
    other.setVideo(clip);
    other.playWithSource(QMVideoPlaySource::user);
    ASSERT_TRUE(other.isPlaying());
    view->show();
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(40, 40));
    // Lets the interval pass, so that a single click left over from the double click would start
    // playback here and be noticed.
    clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval() + 1));
    EXPECT_EQ(preview.shown, QList<QUrl> { clip->dataURL() });
    EXPECT_FALSE(other.isPlaying());
    EXPECT_FALSE(view->isPlaying()) << "the pending single click was dropped";
}

TEST_F(QMXVideoPlaceholderViewTest, the_end_of_playback_rewinds_and_runs_the_first_handler_only)
{
    view->setVideo(clip);
    int first = 0, second = 0;
    view->addPlaybackFinishedHandler([&] { ++first; });
    view->addPlaybackFinishedHandler([&] { ++second; });
    view->playWithSource(QMVideoPlaySource::user);
    fake()->finish();
    // One finish gives 1 and 0: the handler added later neither replaces the first nor runs after
    // it.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(fake()->seeks.last(), 0);
}

TEST_F(QMXVideoPlaceholderViewTest, starting_a_player_announces_it_with_the_player_as_sender)
{
    view->setVideo(clip);
    QList<const void*> senders;
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        videoPlayerDidPlay, nullptr, {}, [&](const platform::Notification& posted) { senders << posted.object; });
    view->playWithSource(QMVideoPlaySource::user);
    // Compared straight after the call with no event loop run, so the notification has to be
    // delivered while play is still being handled. The sender is compared by address.
    EXPECT_EQ(senders, QList<const void*> { view->player() });
    // 3725 is 1 × 3600 + 2 × 60 + 5, so the minutes are padded behind the hour. Below an hour the
    // hour is left out and the minutes are not padded.
    EXPECT_EQ(QMXVideoPlayerView::formattedTime(3725), QStringLiteral("1:02:05"));
    EXPECT_EQ(QMXVideoPlayerView::formattedTime(7), QStringLiteral("0:07"));
}
