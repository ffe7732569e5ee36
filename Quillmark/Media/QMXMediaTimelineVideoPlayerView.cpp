// A media grid cell's hover video: muted, playing under the pointer, pausing on leave, looping.
#include "Quillmark/Media/QMXMediaTimelineVideoPlayerView.h"

#include "core/entities/Attachments/Video/QMVideo.h"

#include "platform/player/QtPlayer.h"

#include <QFileInfo>
#include <QPainter>

QMXMediaTimelineVideoPlayerView::QMXMediaTimelineVideoPlayerView(QWidget* parent)
    : QWidget(parent)
{
    setHidden(true);
}

QMXMediaTimelineVideoPlayerView::~QMXMediaTimelineVideoPlayerView() = default;

void QMXMediaTimelineVideoPlayerView::setVideoAttachment(QMVideo* video)
{
    m_videoAttachment = video;
    const QUrl url = video ? video->dataURL() : QUrl();
    if (url.isEmpty() || (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))) {
        tearDownPlayer();
        return;
    }
    if (m_player && m_player->url() == url) {
        setHidden(false);
        return;
    }
    tearDownPlayer();
    m_player = platform::Player::make(url);
    if (!m_player)
        return;
    m_player->setMuted(true);
    connect(
        m_player.get(), &platform::Player::didPlayToEnd, this, &QMXMediaTimelineVideoPlayerView::playerItemDidReachEnd);
    if (auto* qtPlayer = qobject_cast<platform::QtPlayer*>(m_player.get()))
        connect(qtPlayer, &platform::QtPlayer::frameChanged, this, qOverload<>(&QWidget::update));
    // Paused until the pointer comes.
    m_player->pause();
    setHidden(false);
}

void QMXMediaTimelineVideoPlayerView::tearDownPlayer()
{
    if (m_player) {
        m_player->disconnect(this);
        m_player->removeCurrentItem();
        m_player.reset();
    }
    setHidden(true);
}

void QMXMediaTimelineVideoPlayerView::mouseEntered()
{
    if (m_player)
        m_player->play();
}

void QMXMediaTimelineVideoPlayerView::mouseExited()
{
    if (m_player) {
        m_player->pause();
        update();
    }
}

void QMXMediaTimelineVideoPlayerView::playerItemDidReachEnd(const QUrl& url)
{
    if (m_player && m_player->url() == url)
        m_player->seek(0);
}

void QMXMediaTimelineVideoPlayerView::paintEvent(QPaintEvent*)
{
    auto* qtPlayer = qobject_cast<platform::QtPlayer*>(m_player.get());
    // Before the first frame, and while paused, the thumbnail below shows.
    if (!qtPlayer || !m_player->isPlaying())
        return;
    const QImage frame = qtPlayer->currentFrame();
    if (frame.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Aspect fill: the frame covers the square, cropped.
    const QSizeF scaled = QSizeF(frame.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(
        (width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
    painter.drawImage(target, frame);
}
