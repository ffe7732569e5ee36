#pragma once
// Plays one video file inline: the picture, play/pause (bottom right), a
// sound button (top left, only while playing), expand (top right) and the
// duration, then the elapsed time while playing. Posts videoPlayerDidPlay
// (the player as sender) whenever its player starts, videoPlayerTimeChanged
// on each tick while playing and videoPlayerFinishedPlaying (the view as
// sender) at the end, after rewinding to zero.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/player/Player.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;
class QMVideo;

class QMXKIT_TESTING_EXPORT QMXVideoPlayerViewDelegate {
public:
    virtual ~QMXVideoPlayerViewDelegate() = default;
    virtual void expandVideo(const QUrl& url) = 0;
    virtual void playerViewRequestsMuteToggle() = 0;
};

class QMXKIT_TESTING_EXPORT QMXVideoPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit QMXVideoPlayerView(QWidget* parent = nullptr);
    ~QMXVideoPlayerView() override;

    platform::Player* player() const { return m_player.get(); }
    // Takes the player; the same player again changes nothing.
    void setPlayer(std::unique_ptr<platform::Player> player);
    std::unique_ptr<platform::Player> takePlayer();
    QMVideo* video() const { return m_video; }
    void setVideo(QMVideo* video) { m_video = video; }
    bool isMuted() const { return m_isMuted; }
    void setMuted(bool muted) { m_isMuted = muted; }
    QMXVideoPlayerViewDelegate* videoPlayerViewDelegate() const { return m_delegate; }
    void setVideoPlayerViewDelegate(QMXVideoPlayerViewDelegate* delegate) { m_delegate = delegate; }

    bool didSetUpControls() const { return m_didSetUpControls; }
    void setUpControls();
    void updateVideoControls();
    void togglePlayPause();
    void toggleMute();
    void expandVideo();
    void playbackFinished(const QUrl& itemURL);

    QToolButton* playPauseButton() const { return m_playPause; }
    QToolButton* toggleSoundButton() const { return m_sound; }
    QToolButton* expandVideoButton() const { return m_expand; }
    QLabel* videoDurationLabel() const { return m_duration; }
    // The picture the view shows: the player's frame, or a still it was given.
    void setFrame(const QImage& frame);

    // "0:07", "1:02:03": positional, padded.
    static QString formattedTime(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutControls();
    void tick();

    std::unique_ptr<platform::Player> m_player;
    std::unique_ptr<platform::Player::PeriodicObserver> m_timeObserver;
    QMetaObject::Connection m_rateConnection;
    QMetaObject::Connection m_endConnection;
    QMetaObject::Connection m_frameConnection;
    QMVideo* m_video = nullptr;
    bool m_isMuted = false;
    bool m_didSetUpControls = false;
    QMXVideoPlayerViewDelegate* m_delegate = nullptr;
    QToolButton* m_playPause = nullptr;
    QToolButton* m_sound = nullptr;
    QToolButton* m_expand = nullptr;
    QLabel* m_duration = nullptr;
    QImage m_frame;
};
