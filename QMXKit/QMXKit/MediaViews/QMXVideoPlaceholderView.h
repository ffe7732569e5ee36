#pragma once
// One video of an entry, inline: a cover (the stored thumbnail at once,
// then a frame of the file at the player's position) and, when the file is
// here, the player view on top. A click plays or pauses (with sound), a
// control-click or right click asks the container for its menu, a double
// click or the expand button shows the file full size and pauses every
// video on screen. The autoplay manager drives it as a player item.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/MediaViews/QMXQuickLookDelegate.h"
#include "QMXKit/MediaViews/QMXVideoPlayerView.h"

#include "core/entities/Attachments/Video/QMVideoAutoplayManager.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/UiClock.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;

class QMXKIT_TESTING_EXPORT QMXVideoPlaceholderView : public QWidget,
                                                      public QMPlayerItem,
                                                      public QMXVideoPlayerViewDelegate {
    Q_OBJECT
public:
    using ContextMenuBlock = std::function<QMenu*()>;

    explicit QMXVideoPlaceholderView(QWidget* parent = nullptr, platform::UiClock& clock = platform::UiClock::system());
    ~QMXVideoPlaceholderView() override;

    ContextMenuBlock contextMenuBlock;
    QMXQuickLookDelegate* qlDelegate = nullptr;

    // QMPlayerItem.
    platform::Player* player() const override;
    QMVideoPlayerManager* playerManager() const override { return nullptr; }
    QMVideo* video() const override { return m_video; }
    void setVideo(QMVideo* video) override;
    QMVideoAutoplayManager* autoPlayManager() const override { return m_autoPlayManager; }
    void setAutoPlayManager(QMVideoAutoplayManager* manager) override { m_autoPlayManager = manager; }
    void playWithSource(QMVideoPlaySource source) override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;
    void addPlaybackFinishedHandler(std::function<void()> handler) override;
    QObject* playerItemObject() override { return this; }

    // Gives the view another player (the current item of the old one is
    // taken away).
    void setPlayer(std::unique_ptr<platform::Player> player);

    // QMXVideoPlayerViewDelegate.
    void expandVideo(const QUrl& url) override;
    void playerViewRequestsMuteToggle() override;

    QMXVideoPlayerView* videoView() const { return m_videoView.data(); }
    QLabel* coverImageView() const { return m_cover; }
    QImage coverImage() const { return m_coverImage; }

    QMenu* menuForEvent() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showVideo();
    void buildVideoView();
    void setupInitialImage();
    void requestCoverFrame();
    void registerNotifications();
    void handleClick();
    void handleDoubleClick();
    void setCover(const QImage& image);

    platform::UiClock& m_clock;
    QMVideo* m_video = nullptr;
    QPointer<QMVideoAutoplayManager> m_autoPlayManager;
    std::function<void()> m_playbackFinishedHandler;
    QPointer<QMXVideoPlayerView> m_videoView;
    QLabel* m_cover = nullptr;
    QImage m_coverImage;
    std::unique_ptr<platform::UiClock::Timer> m_clickTimer;
    std::unique_ptr<platform::UiClock::Timer> m_coverTimer;
    platform::ObserverToken m_shouldPauseObserver;
    platform::ObserverToken m_finishedObserver;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
