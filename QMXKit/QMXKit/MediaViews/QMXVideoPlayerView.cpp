// Inline playback of one video file: picture, play and pause, sound, expand, and the time shown.
#include "QMXKit/MediaViews/QMXVideoPlayerView.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "QMXKit/MediaViews/QMXMediaViewArt.h"

#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoPlayerNotifications.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/player/QtPlayer.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace {

// Shows one player's picture in a widget, with small controls on top that are built on demand.
// setPlayer takes ownership and wires the player's signals; from then on frames arrive through
// setFrame and paintEvent, and a periodic tick writes the elapsed time. Button clicks act on the
// player directly, except mute and expand, which go to the delegate, and then the icons are
// recomputed from the player's state. Other objects learn of start, progress and end through the
// notification center. The video should be set before setUpControls, which reads its duration
// once.
QToolButton* videoControlButton(QWidget* parent, const QString& image, const QString& accessibleName)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QMXMediaViewArt::icon(image));
    // The button is its icon alone, grown with the desktop's font.
    const int side = QMXScaled(28);
    button->setIconSize(QSize(side, side));
    button->setFixedSize(side, side);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

constexpr int kControlInset = 3;

} // namespace

QMXVideoPlayerView::QMXVideoPlayerView(QWidget* parent)
    : QWidget(parent)
{
    // Qt does not erase the background of an opaque widget, so paintEvent has to cover the whole
    // rectangle each time.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QMXVideoPlayerView::~QMXVideoPlayerView()
{
    // The observer goes first, while the player it watches is still alive and no tick can reach a
    // half-destroyed view.
    m_timeObserver.reset();
}

QString QMXVideoPlayerView::formattedTime(double seconds)
{
    // NaN, infinity and negative times count as zero, since converting a non-finite double to an
    // integer is undefined.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Fractions are cut, not rounded: 65.9 gives 65 and "1:05". With hours the minutes are padded
    // too: 3723 is 1 hour, 123 / 60 = 2 minutes and 3 seconds, so "1:02:03".
    const qint64 total = qint64(std::floor(seconds));
    const qint64 hours = total / 3600;
    const qint64 minutes = (total % 3600) / 60;
    const qint64 rest = total % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

void QMXVideoPlayerView::setPlayer(std::unique_ptr<platform::Player> player)
{
    // Here the argument and m_player own the same object. Releasing the argument keeps its
    // destructor from deleting the player still in use.
    if (player && player.get() == m_player.get()) {
        (void)player.release();
        return;
    }
    // Everything tied to the old player is undone before the assignment below destroys it. On the
    // first call the connections are empty and disconnecting them does nothing.
    m_timeObserver.reset();
    disconnect(m_rateConnection);
    disconnect(m_endConnection);
    disconnect(m_frameConnection);
    m_player = std::move(player);
    if (!m_player)
        return;
    platform::Player* current = m_player.get();
    // A rate of zero means a stop and is not announced. The sender is the player, not this view,
    // so listeners can compare it with the player they hold.
    m_rateConnection = connect(current, &platform::Player::rateChanged, this, [current](double rate) {
        if (rate != 0)
            platform::NotificationCenter::defaultCenter().post(videoPlayerDidPlay, current);
    });
    QPointer<QMXVideoPlayerView> weak(this);
    // The interval is 10/600, that is 1/60 or about 0.017, so the time shown follows playback
    // closely. The callback holds the view weakly and does nothing once it is gone.
    m_timeObserver = current->addPeriodicTimeObserver(10.0 / 600.0, [weak] {
        if (weak)
            weak->tick();
    });
    m_endConnection
        = connect(current, &platform::Player::didPlayToEnd, this, [this](const QUrl& url) { playbackFinished(url); });
    // A QtPlayer delivers its picture as images, which are passed on to setFrame. With another
    // kind of player this view paints just what setFrame is given from outside.
    if (auto* qtPlayer = qobject_cast<platform::QtPlayer*>(current))
        m_frameConnection = connect(qtPlayer, &platform::QtPlayer::frameChanged, this,
            [this, qtPlayer] { setFrame(qtPlayer->currentFrame()); });
}

std::unique_ptr<platform::Player> QMXVideoPlayerView::takePlayer()
{
    // Same teardown as in setPlayer, but the player survives and passes to the caller. m_player is
    // null afterwards, and the last frame stays on screen because m_frame is not cleared.
    m_timeObserver.reset();
    disconnect(m_rateConnection);
    disconnect(m_endConnection);
    disconnect(m_frameConnection);
    return std::move(m_player);
}

void QMXVideoPlayerView::tick()
{
    // Ticks that come while paused or waiting are dropped, so the label keeps the full duration
    // until playback really runs.
    if (!m_player || m_player->timeControlStatus() != platform::Player::TimeControlStatus::Playing)
        return;
    if (m_duration)
        m_duration->setText(formattedTime(m_player->currentTime()));
    platform::NotificationCenter::defaultCenter().post(videoPlayerTimeChanged, this);
}

void QMXVideoPlayerView::playbackFinished(const QUrl& itemURL)
{
    // An end reported for a file other than the player's current one is ignored; otherwise a late
    // signal would rewind the new file.
    if (!m_player || m_player->url().isEmpty() || itemURL.toString() != m_player->url().toString())
        return;
    m_player->seek(0);
    platform::NotificationCenter::defaultCenter().post(videoPlayerFinishedPlaying, this);
}

void QMXVideoPlayerView::setUpControls()
{
    // The controls are built once; a second call would stack a second set over the first.
    if (m_didSetUpControls)
        return;
    m_playPause = videoControlButton(this, QStringLiteral("entry-video-play"), tr("Play"));
    connect(m_playPause, &QToolButton::clicked, this, &QMXVideoPlayerView::togglePlayPause);
    m_sound = videoControlButton(this, QStringLiteral("entry-video-audio-off"), tr("Sound"));
    m_sound->hide();
    connect(m_sound, &QToolButton::clicked, this, &QMXVideoPlayerView::toggleMute);
    m_expand = videoControlButton(this, QStringLiteral("entry-video-expand"), tr("Show full size"));
    connect(m_expand, &QToolButton::clicked, this, &QMXVideoPlayerView::expandVideo);
    m_duration = new QLabel(this);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(11 * QMXFontScale());
    font.setWeight(QFont::Medium);
    m_duration->setFont(font);
    m_duration->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0,0,0,110); border-radius: 4px;"
                                             " padding: 1px 5px; }"));
    // The duration is read here and nowhere else: setVideo just stores the pointer, so a video set
    // later does not change this label. Without a video the label stays hidden.
    if (m_video) {
        m_duration->setText(formattedTime(m_video->durationValue()));
        m_duration->adjustSize();
    } else {
        m_duration->hide();
    }
    // Set before the call below, because layoutControls returns early while the flag is false.
    m_didSetUpControls = true;
    layoutControls();
}

void QMXVideoPlayerView::layoutControls()
{
    if (!m_didSetUpControls)
        return;
    const QRect area = rect();
    // QRect::right() is left + width - 1, hence the + 1. In a view 300 wide right() is 299, and x
    // becomes 299 - 3 - 28 + 1 = 269.
    m_playPause->move(area.right() - kControlInset - 28 + 1, area.bottom() - kControlInset - 28 + 1);
    m_sound->move(kControlInset, kControlInset);
    m_expand->move(area.right() - kControlInset - 28 + 1, kControlInset);
    // The label must have its final size first, as its right edge is placed 2 pixels left of the
    // play button.
    m_duration->adjustSize();
    m_duration->move(m_playPause->x() - m_duration->width() - 2,
        m_playPause->y() + (m_playPause->height() - m_duration->height()) / 2);
}

void QMXVideoPlayerView::updateVideoControls()
{
    if (!m_player || !m_didSetUpControls)
        return;
    const bool playing = m_player->isPlaying();
    if (playing) {
        // The icon follows the player's own mute state, not m_isMuted, which this class merely
        // stores.
        m_sound->setIcon(QMXMediaViewArt::icon(
            m_player->isMuted() ? QStringLiteral("entry-video-audio-off") : QStringLiteral("entry-video-audio-on")));
        m_sound->show();
    } else {
        m_sound->hide();
    }
    m_playPause->setIcon(
        QMXMediaViewArt::icon(playing ? QStringLiteral("entry-video-pause") : QStringLiteral("entry-video-play")));
    m_playPause->setAccessibleName(playing ? tr("Pause") : tr("Play"));
}

void QMXVideoPlayerView::togglePlayPause()
{
    if (!m_player)
        return;
    if (m_player->isPlaying()) {
        m_player->pause();
    } else {
        // A start by hand is meant to be heard, so it lifts any mute left from before; pausing
        // leaves the mute state alone.
        m_player->setMuted(false);
        m_player->play();
    }
    updateVideoControls();
}

void QMXVideoPlayerView::toggleMute()
{
    // The view does not touch the player's sound itself. The delegate changes it, and the refresh
    // afterwards reads the result, so the order matters.
    if (m_delegate)
        m_delegate->playerViewRequestsMuteToggle();
    updateVideoControls();
}

void QMXVideoPlayerView::expandVideo()
{
    if (m_video && !m_video->dataURL().isEmpty() && m_delegate)
        m_delegate->expandVideo(m_video->dataURL());
}

void QMXVideoPlayerView::setFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void QMXVideoPlayerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QMXMediaViewArt::mediaBackgroundColor());
    if (m_frame.isNull())
        return;
    // Scales up or down while keeping the proportions and centres the result: a 1920x1080 frame in
    // a 400x400 view becomes 400x225 at y = (400 - 225) / 2 = 87, with the background left above
    // and below.
    const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}

void QMXVideoPlayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}
