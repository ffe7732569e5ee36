// The QtMultimedia player: a media player with audio output, frames handed on from its video sink,
// and its state.
#include "platform/player/QtPlayer.h"

#include "platform/player/MediaBackend.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

namespace platform {

namespace {

// Implements the player interface on QMediaPlayer. The constructor wires the audio output and
// video sink before setting the source, then turns Qt's signals into the player's own: frames are
// stored and announced, playback states become a rate of 0 or 1, and the end of the media is
// reported with its URL. Times are converted between Qt's milliseconds and seconds. Periodic
// observers are plain timers that stop when their handle is destroyed.
class TimerObserver final : public Player::PeriodicObserver {
public:
    TimerObserver(double interval, std::function<void()> block)
    {
        // Truncates to whole milliseconds, 0.25 becoming 250. The minimum of 1 matters because a
        // QTimer with interval 0 fires on every pass of the event loop.
        m_timer.setInterval(std::max(1, int(interval * 1000)));
        QObject::connect(&m_timer, &QTimer::timeout, [block = std::move(block)] { block(); });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

namespace {

// A process that did not choose its back end at its start (a test
// program run by hand) still plays through the one it is built for.
QMediaPlayer* makeMediaPlayer(QObject* parent)
{
    useBuiltMediaBackend();
    return new QMediaPlayer(parent);
}

} // namespace

QtPlayer::QtPlayer(const QUrl& url)
    : m_player(makeMediaPlayer(this))
    , m_audio(new QAudioOutput(this))
    , m_sink(new QVideoSink(this))
    , m_url(url)
{
    m_player->setAudioOutput(m_audio);
    m_player->setVideoSink(m_sink);
    m_player->setSource(url);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame.toImage();
        emit frameChanged();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        const double rate = state == QMediaPlayer::PlayingState ? 1.0 : 0.0;
        // Stopped and paused both give 0, so going from one to the other emits nothing.
        if (rate != m_rate) {
            m_rate = rate;
            emit rateChanged(rate);
        }
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            emit didPlayToEnd(m_url);
    });
}

QtPlayer::~QtPlayer() = default;

void QtPlayer::install()
{
    Player::setFactory([](const QUrl& url) { return std::make_unique<QtPlayer>(url); });
}

QUrl QtPlayer::url() const
{
    return m_url;
}
double QtPlayer::rate() const
{
    return m_rate;
}
bool QtPlayer::hasError() const
{
    return m_player->error() != QMediaPlayer::NoError;
}
bool QtPlayer::isMuted() const
{
    return m_audio->isMuted();
}
void QtPlayer::setMuted(bool muted)
{
    m_audio->setMuted(muted);
}
double QtPlayer::currentTime() const
{
    return double(m_player->position()) / 1000.0;
}
double QtPlayer::duration() const
{
    return double(m_player->duration()) / 1000.0;
}
void QtPlayer::seek(double seconds)
{
    // Fractions of a millisecond are cut off: 1.2345 seconds seeks to 1234.
    m_player->setPosition(qint64(seconds * 1000.0));
}
void QtPlayer::play()
{
    m_player->play();
}
void QtPlayer::pause()
{
    m_player->pause();
}

Player::TimeControlStatus QtPlayer::timeControlStatus() const
{
    // Qt says "playing" as soon as play() is accepted, even while data is missing; the media
    // status below tells waiting from playing.
    if (m_player->playbackState() != QMediaPlayer::PlayingState)
        return TimeControlStatus::Paused;
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    return status == QMediaPlayer::BufferedMedia ? TimeControlStatus::Playing : TimeControlStatus::WaitingToPlay;
}

void QtPlayer::removeCurrentItem()
{
    // The URL is cleared last, so a handler that runs during stop() can still read which item was
    // playing.
    m_player->stop();
    m_player->setSource(QUrl());
    m_url = QUrl();
}

std::unique_ptr<Player::PeriodicObserver> QtPlayer::addPeriodicTimeObserver(
    double interval, std::function<void()> block)
{
    // The timer runs on whether or not the player is playing, so the block is also called while
    // paused.
    return std::make_unique<TimerObserver>(interval, std::move(block));
}

} // namespace platform
