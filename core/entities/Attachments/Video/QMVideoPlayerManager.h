#pragma once
// Plays one video: the player is made when playback starts and, by
// default, let go after every pause and at the end, with the position kept
// for the next start; a video at its end starts again from zero. Views
// that show the video in the player's place (teardown observers) get a
// still of the position where playback stopped. New players take their
// mute state from the autoplay manager (muted without one). Posts
// videoPlayerDidPlay, videoPlayerDidPause, videoPlayerFinishedPlaying and
// videoPlayerDidToggleMute with the manager as sender.
//
// Main thread only.

#include "qmcoreentities_export.h"
#include "platform/player/Player.h"

#include <QImage>
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QMVideo;
class QMVideoAutoplayManager;

class QMCOREENTITIES_TESTING_EXPORT QMVideoTeardownObserver {
public:
    virtual ~QMVideoTeardownObserver() = default;
    // A still of where playback stopped; none when none could be made.
    virtual void videoPlayerWillTeardown(const std::optional<QImage>& coverImage) = 0;
};

class QMCOREENTITIES_TESTING_EXPORT QMVideoPlayerManager {
public:
    explicit QMVideoPlayerManager(QMVideo* video);
    virtual ~QMVideoPlayerManager();
    QMVideoPlayerManager(const QMVideoPlayerManager&) = delete;
    QMVideoPlayerManager& operator=(const QMVideoPlayerManager&) = delete;

    QMVideo* video() const { return m_video; }
    bool shouldDeallocatePlayerWhenPaused() const { return m_shouldDeallocate; }
    // Turning it on lets go of a paused player at once; one that plays, or
    // one in error, stays until the next pause.
    void setShouldDeallocatePlayerWhenPaused(bool value);
    QMVideoAutoplayManager* autoPlayManager() const;
    void setAutoPlayManager(QMVideoAutoplayManager* manager);
    platform::Player* player() const { return m_player.get(); }
    void setPlayer(std::unique_ptr<platform::Player> player);

    // The player's position, else the one kept.
    double currentTime() const;
    bool timeIsAtEnd() const;
    // The player's; without one the autoplay manager's setting (muted
    // without a manager).
    bool isMuted() const;
    bool isPaused() const;
    bool isPlaying() const;
    double rate() const;
    std::optional<platform::Player::TimeControlStatus> timeControlStatus() const;
    double savedPlayerTime() const { return m_savedPlayerTime; }

    void addTeardownObserver(QMVideoTeardownObserver* observer);
    void removeTeardownObserver(QMVideoTeardownObserver* observer);
    // `completion` every 10/600 s while the current player exists.
    void addTimeObserverToCurrentPlayer(std::function<void()> completion);
    void removeTimeObserverForCurrentPlayer();
    bool hasTimeObserver() const { return m_timeObserver != nullptr; }

    // The end of the item `itemURL`; acted on only for the player's own.
    void playbackFinished(const QUrl& itemURL);
    void seek(double seconds);
    // Nothing for a video without its file.
    void play();
    void pause();
    void mute();
    void unmute();
    void teardownPlayerIfNeeded();
    void prepareTeardown();

private:
    QMVideo* m_video;
    bool m_shouldDeallocate = true;
    QPointer<QObject> m_autoPlayManager;
    std::optional<double> m_coverImageLastGeneratedTime;
    std::unique_ptr<platform::Player> m_player;
    std::unique_ptr<platform::Player::PeriodicObserver> m_timeObserver;
    QMetaObject::Connection m_endConnection;
    std::vector<QMVideoTeardownObserver*> m_teardownObservers;
    double m_savedPlayerTime = 0;
    // Lets the still's completion know the manager is still there.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
