// An entry's inline video: the cover, the player on top when the file is here, clicks and the menu.
#include "QMXKit/MediaViews/QMXVideoPlaceholderView.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/MediaViews/QMXMediaViewArt.h"

#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoCoverGenerator.h"
#include "core/entities/Attachments/Video/QMVideoPlayerNotifications.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/PDFContext/QMPDFContext.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/player/QtPlayer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

// The platform's own factory is tried first; when it makes nothing for this URL, the Qt player is
// used, so the result is never null.
std::unique_ptr<platform::Player> playerForFile(const QUrl& url)
{
    if (std::unique_ptr<platform::Player> made = platform::Player::make(url))
        return made;
    return std::make_unique<platform::QtPlayer>(url);
}

} // namespace

QMXVideoPlaceholderView::QMXVideoPlaceholderView(QWidget* parent, platform::UiClock& clock)
    : QWidget(parent)
    , m_clock(clock)
{
    resize(150, 150);
    m_cover = new QLabel(this);
    m_cover->setAlignment(Qt::AlignCenter);
    // Lets presses on the cover reach this widget, where clicks and double clicks are handled.
    m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cover->setGeometry(rect());
    // A click on the video or its controls gives it the keys: a reader
    // tells what has them.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(
        QMXKitLocalizedString(QStringLiteral("Video"), QStringLiteral("Accessible name of a video in an entry")));
}

QMXVideoPlaceholderView::~QMXVideoPlaceholderView() = default;

// Null while there is no player view, and also when the view has no player yet; callers check for
// it.
platform::Player* QMXVideoPlaceholderView::player() const
{
    return m_videoView ? m_videoView->player() : nullptr;
}

// With the file present a player is built over the cover. Without it only the cover is shown, and
// setupInitialImage hides a player left from an earlier video.
void QMXVideoPlaceholderView::setVideo(QMVideo* video)
{
    m_video = video;
    if (!m_video || !m_video->hasDataValue())
        setupInitialImage();
    else
        showVideo();
}

// Builds a player view only when there is none or when the video's file differs from the one
// loaded. Otherwise the existing player is kept with its position, and a view hidden by stop() is
// shown again.
void QMXVideoPlaceholderView::showVideo()
{
    bool built = false;
    if (m_videoView) {
        const QUrl data = m_video ? m_video->dataURL() : QUrl();
        const QUrl playing = player() ? player()->url() : QUrl();
        if (data.toString() != playing.toString()) {
            buildVideoView();
            built = true;
        }
    } else {
        buildVideoView();
        built = true;
    }
    // buildVideoView may return without making a view, so `built` alone does not prove that there
    // is one.
    if (built && m_videoView) {
        // In a PDF context the cover is set at once and the player hidden, as the delayed cover
        // below could come too late for the rendering.
        if (QMPDFContext::isActive()) {
            setupInitialImage();
            m_videoView->hide();
            return;
        }
        // The token expires with this view, so a callback that comes late finds it expired and
        // touches nothing.
        std::weak_ptr<int> alive = m_alive;
        m_coverTimer = m_clock.schedule(std::chrono::milliseconds(200), this, [this, alive] {
            if (!alive.expired())
                setupInitialImage();
        });
    }
    if (m_videoView && m_videoView->isHidden() && m_videoView->player())
        m_videoView->show();
}

// Does nothing without a video or a file URL, and then leaves an existing view in place. An old
// view is deleted later, through the event loop, because the call may come from one of its own
// events.
void QMXVideoPlaceholderView::buildVideoView()
{
    if (!m_video || m_video->dataURL().isEmpty())
        return;
    if (m_videoView)
        m_videoView->deleteLater();
    auto* view = new QMXVideoPlayerView(this);
    m_videoView = view;
    // The player must be set first: the next line uses it without a check.
    view->setPlayer(playerForFile(m_video->dataURL()));
    view->player()->setMuted(view->isMuted());
    view->setVideo(m_video);
    view->setUpControls();
    view->setVideoPlayerViewDelegate(this);
    view->setGeometry(rect());
    view->setFrame(m_coverImage);
    view->show();
    // Needed for each new view, as the finished observer is bound to the view it was registered
    // with.
    registerNotifications();
}

// Called again whenever the view or its player is replaced; the new observers take the place of
// the stored ones. The pause request is observed without naming a sender, the finished
// notification only for the current player view.
void QMXVideoPlaceholderView::registerNotifications()
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    QPointer<QMXVideoPlaceholderView> weak(this);
    m_shouldPauseObserver
        = center.addObserver(videoPlayerShouldPause, nullptr, {}, [weak](const platform::Notification&) {
              if (weak)
                  weak->pause();
          });
    m_finishedObserver
        = center.addObserver(videoPlayerFinishedPlaying, m_videoView.data(), {}, [weak](const platform::Notification&) {
              if (!weak)
                  return;
              if (weak->m_videoView)
                  weak->m_videoView->updateVideoControls();
              if (weak->m_playbackFinishedHandler)
                  weak->m_playbackFinishedHandler();
          });
}

// Fills the cover in stages: it is cleared so that no picture of an earlier video stays, the
// stored thumbnail is shown at once if there is one, and a frame from the file replaces it when
// the generator answers.
void QMXVideoPlaceholderView::setupInitialImage()
{
    if (m_video && !m_video->hasDataValue() && m_videoView)
        m_videoView->hide();
    setCover(QImage());
    if (m_video)
        if (QMPhotoThumbnail* thumbnail = m_video->thumbnail(); thumbnail && thumbnail->hasThumbnailDataValue()) {
            const QByteArray bytes = thumbnail->thumbnailData();
            if (!bytes.isEmpty())
                setCover(QImage::fromData(bytes));
        }
    requestCoverFrame();
}

void QMXVideoPlaceholderView::requestCoverFrame()
{
    if (!m_video || m_video->dataURL().isEmpty() || !m_video->hasDataValue())
        return;
    // The frame is taken at the player's current position, so the cover matches the place where
    // playback stands; without a player it is the start.
    const double time = player() ? player()->currentTime() : 0;
    std::weak_ptr<int> alive = m_alive;
    QPointer<QMXVideoPlaceholderView> weak(this);
    QMVideoCoverGenerator::sharedGenerator().generateCoverImage(
        m_video->dataURL(), std::nullopt, time, [weak, alive](QMResult<QImage> cover) {
            // The answer is moved to the main queue because it changes widgets. Whether this view
            // still exists is checked there, as it may go while the block waits.
            platform::DispatchQueue::main().async([weak, alive, cover] {
                if (alive.expired() || !weak)
                    return;
                // On failure the cover already shown, such as the thumbnail, stays.
                if (!cover) {
                    QMLogInfo("Could not generate cover image for asset: %@", cover.error().description());
                    return;
                }
                weak->setCover(*cover);
            });
        });
}

void QMXVideoPlaceholderView::setCover(const QImage& image)
{
    // The unscaled picture is kept so that resizeEvent can scale from it again instead of from an
    // already reduced copy.
    m_coverImage = image;
    if (image.isNull()) {
        m_cover->clear();
    } else {
        // The picture keeps its proportions inside the view: 1600 by 900 in a view of 150 by 150
        // is fitted to 150 by 84.
        const QSize fitted = image.size().scaled(size(), Qt::KeepAspectRatio);
        m_cover->setPixmap(QPixmap::fromImage(
            image.scaled(fitted * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    if (m_videoView)
        m_videoView->setFrame(image);
}

void QMXVideoPlaceholderView::playWithSource(QMVideoPlaySource source)
{
    // Comes first because it builds a missing player and shows one hidden by stop(). If there is
    // still no player, there is nothing to play.
    showVideo();
    platform::Player* current = player();
    if (!current)
        return;
    const double duration = m_video ? m_video->durationValue() : 0;
    // Starts over once the end is reached and resumes otherwise: for a video of 12 seconds,
    // position 12 goes back to 0 and position 5 plays on. A duration of 0 also starts from the
    // beginning.
    if (!(current->currentTime() < duration))
        current->seek(0);
    bool muted = false;
    // Playback the user asked for has sound. For other sources the auto-play manager decides, and
    // without one the video is muted.
    if (source != QMVideoPlaySource::user)
        muted = m_autoPlayManager ? m_autoPlayManager->shouldBeMuted() : true;
    current->setMuted(muted);
    current->play();
    m_videoView->updateVideoControls();
}

void QMXVideoPlaceholderView::pause()
{
    if (platform::Player* current = player())
        current->pause();
    if (m_videoView)
        m_videoView->updateVideoControls();
    // Posted even when there was no player to pause, so observers must not take it as proof that
    // something was playing.
    platform::NotificationCenter::defaultCenter().post(videoPlayerDidPause, this);
}

// Pauses and hides the player view but keeps it, so the cover beneath shows and showVideo can
// bring the same player back. Unlike pause(), it posts no notification.
void QMXVideoPlaceholderView::stop()
{
    if (!m_videoView)
        return;
    if (platform::Player* current = player())
        current->pause();
    m_videoView->updateVideoControls();
    m_videoView->hide();
}

bool QMXVideoPlaceholderView::isPlaying() const
{
    const platform::Player* current = player();
    return current && current->isPlaying();
}

void QMXVideoPlaceholderView::addPlaybackFinishedHandler(std::function<void()> handler)
{
    // Only the first handler is kept and later ones are ignored. It is not cleared after use, so
    // it runs each time playback finishes.
    if (!m_playbackFinishedHandler)
        m_playbackFinishedHandler = std::move(handler);
}

void QMXVideoPlaceholderView::setPlayer(std::unique_ptr<platform::Player> replacement)
{
    // The outgoing player lets go of its item before it is replaced below.
    if (m_videoView && m_videoView->player())
        m_videoView->player()->removeCurrentItem();
    if (!m_videoView) {
        auto* view = new QMXVideoPlayerView(this);
        m_videoView = view;
        view->setVideo(m_video);
        view->setUpControls();
        view->setVideoPlayerViewDelegate(this);
        view->setGeometry(rect());
        view->show();
    }
    // The new player takes over the view's mute state, so swapping players does not change the
    // sound. A null replacement is passed on as it is.
    if (replacement)
        replacement->setMuted(m_videoView->isMuted());
    m_videoView->setPlayer(std::move(replacement));
    registerNotifications();
}

// The URL passed in is ignored; the double click path uses that of the video set on the player
// view.
void QMXVideoPlaceholderView::expandVideo(const QUrl&)
{
    handleDoubleClick();
}

void QMXVideoPlaceholderView::playerViewRequestsMuteToggle()
{
    if (!m_autoPlayManager)
        return;
    // The choice is stored in the auto-play manager, so later automatic playback follows it, and
    // is then applied to the current player. Without a manager the request has no effect.
    m_autoPlayManager->setShouldBeMuted(!m_autoPlayManager->shouldBeMuted());
    if (platform::Player* current = player())
        current->setMuted(m_autoPlayManager->shouldBeMuted());
}

QMenu* QMXVideoPlaceholderView::menuForEvent() const
{
    return contextMenuBlock ? contextMenuBlock() : nullptr;
}

void QMXVideoPlaceholderView::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes this widget receive the matching release, where the click is
    // handled.
    event->accept();
}

void QMXVideoPlaceholderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // A click with Control held opens the menu and never toggles playback, even if there is no
    // menu to show.
    if (event->modifiers() & Qt::ControlModifier) {
        if (QMenu* menu = menuForEvent())
            menu->popup(event->globalPosition().toPoint());
        return;
    }
    // A single click waits until a double click is ruled out.
    std::weak_ptr<int> alive = m_alive;
    m_clickTimer
        = m_clock.schedule(std::chrono::milliseconds(QApplication::doubleClickInterval()), this, [this, alive] {
              if (!alive.expired())
                  handleClick();
          });
}

void QMXVideoPlaceholderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // Drops the single click still waiting from the first release.
    m_clickTimer.reset();
    handleDoubleClick();
}

void QMXVideoPlaceholderView::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = menuForEvent()) {
        event->accept();
        menu->popup(event->globalPos());
    }
}

void QMXVideoPlaceholderView::handleClick()
{
    m_clickTimer.reset();
    platform::Player* current = player();
    // Anything but a paused player is paused. A paused or missing one goes through playWithSource,
    // which builds the player if needed and plays with sound.
    if (current && !current->isPaused())
        pause();
    else
        playWithSource(QMVideoPlaySource::user);
}

void QMXVideoPlaceholderView::handleDoubleClick()
{
    // Needs a player view whose video has a file URL, so a view that shows only its cover does not
    // react.
    if (!m_videoView || !m_videoView->video() || m_videoView->video()->dataURL().isEmpty())
        return;
    setFocus(Qt::MouseFocusReason);
    if (qlDelegate)
        qlDelegate->presentQuickLookForMediaURL(m_videoView->video()->dataURL());
    // Posted even without a delegate; this view observes the same notification and pauses its own
    // player through it.
    platform::NotificationCenter::defaultCenter().post(videoPlayerShouldPause, this);
}

void QMXVideoPlaceholderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_cover->setGeometry(rect());
    if (m_videoView)
        m_videoView->setGeometry(rect());
    // The pixmap was scaled for the old size, so the cover is made again from the kept picture.
    if (!m_coverImage.isNull())
        setCover(m_coverImage);
}

void QMXVideoPlaceholderView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Leaving the window: playback stops and the player goes.
    if (!window()->isVisible() || !isVisibleTo(window())) {
        // Playback is stopped before the view is given up, while its player can still be reached.
        stop();
        if (m_videoView) {
            // This observer is bound to the view about to go. The pointer is cleared at once
            // because deleteLater leaves the object alive for a while, and player() must not
            // return its player; the next showVideo builds a new view.
            m_finishedObserver.reset();
            m_videoView->deleteLater();
            m_videoView = nullptr;
        }
        setCover(QImage());
    }
}

void QMXVideoPlaceholderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Shows wherever the fitted cover leaves the view uncovered, and all over while there is no
    // cover.
    painter.fillRect(rect(), QMXMediaViewArt::mediaBackgroundColor());
}
