// Playing one video: making and releasing the player, keeping the position, restarting at the end,
// and informing teardown observers.
#include "core/entities/Attachments/Video/QMVideoPlayerManager.h"

#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoAutoplayManager.h"
#include "core/entities/Attachments/Video/QMVideoCoverGenerator.h"
#include "core/entities/Attachments/Video/QMVideoPlayerNotifications.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <algorithm>

namespace {

void postFromPlayerManager(const QString& name, const QMVideoPlayerManager* manager)
{
    platform::NotificationCenter::defaultCenter().post(name, manager);
}

} // namespace

QMVideoPlayerManager::QMVideoPlayerManager(QMVideo* video)
    : m_video(video)
{
}

QMVideoPlayerManager::~QMVideoPlayerManager()
{
    // The time observer goes before the player it was added to. A still being made in the
    // background may outlive this object; its main-thread step then finds m_alive expired and does
    // nothing.
    removeTimeObserverForCurrentPlayer();
}

QMVideoAutoplayManager* QMVideoPlayerManager::autoPlayManager() const
{
    // The QPointer clears itself when the autoplay manager is destroyed, so callers get null then
    // and must check for it.
    return qobject_cast<QMVideoAutoplayManager*>(m_autoPlayManager.data());
}

void QMVideoPlayerManager::setAutoPlayManager(QMVideoAutoplayManager* manager)
{
    m_autoPlayManager = manager;
}

void QMVideoPlayerManager::setShouldDeallocatePlayerWhenPaused(bool value)
{
    const bool turnedOn = !m_shouldDeallocate && value;
    m_shouldDeallocate = value;
    // The flag is already set here, which teardownPlayerIfNeeded needs in order to act. This path
    // releases the player without making a still or telling the teardown observers.
    if (turnedOn && (!m_player || (!m_player->hasError() && m_player->rate() == 0)))
        teardownPlayerIfNeeded();
}

void QMVideoPlayerManager::setPlayer(std::unique_ptr<platform::Player> player)
{
    // The time observer and the end connection belong to the old player, so both go before the
    // assignment destroys it. Whoever wants periodic callbacks from the new player must add the
    // time observer again.
    removeTimeObserverForCurrentPlayer();
    QObject::disconnect(m_endConnection);
    m_player = std::move(player);
    // The player is both sender and context of the connection, and this manager owns it, so the
    // lambda goes when the player does.
    if (m_player)
        m_endConnection = QObject::connect(m_player.get(), &platform::Player::didPlayToEnd, m_player.get(),
            [this](const QUrl& url) { playbackFinished(url); });
}

double QMVideoPlayerManager::currentTime() const
{
    return m_player ? m_player->currentTime() : m_savedPlayerTime;
}

bool QMVideoPlayerManager::timeIsAtEnd() const
{
    // Written as a negated comparison, so a position that is not a number also counts as the end.
    return !(currentTime() < m_video->durationValue());
}

bool QMVideoPlayerManager::isMuted() const
{
    if (m_player)
        return m_player->isMuted();
    const QMVideoAutoplayManager* manager = autoPlayManager();
    return manager ? manager->shouldBeMuted() : true;
}

bool QMVideoPlayerManager::isPaused() const
{
    return m_player ? m_player->isPaused() : true;
}

bool QMVideoPlayerManager::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

double QMVideoPlayerManager::rate() const
{
    return m_player ? m_player->rate() : 0;
}

std::optional<platform::Player::TimeControlStatus> QMVideoPlayerManager::timeControlStatus() const
{
    if (!m_player)
        return std::nullopt;
    return m_player->timeControlStatus();
}

void QMVideoPlayerManager::addTeardownObserver(QMVideoTeardownObserver* observer)
{
    // Null and repeated observers are ignored, so each is told once per teardown. The pointers are
    // not owned: an observer must remove itself before it is destroyed.
    if (observer
        && std::find(m_teardownObservers.begin(), m_teardownObservers.end(), observer) == m_teardownObservers.end())
        m_teardownObservers.push_back(observer);
}

void QMVideoPlayerManager::removeTeardownObserver(QMVideoTeardownObserver* observer)
{
    m_teardownObservers.erase(
        std::remove(m_teardownObservers.begin(), m_teardownObservers.end(), observer), m_teardownObservers.end());
}

void QMVideoPlayerManager::addTimeObserverToCurrentPlayer(std::function<void()> completion)
{
    if (!m_player)
        return;
    // There is one time observer at a time, so a new one replaces the last. The interval of 10/600
    // s is about 16.7 ms, or 60 calls per second of playback.
    removeTimeObserverForCurrentPlayer();
    m_timeObserver = m_player->addPeriodicTimeObserver(10.0 / 600.0, std::move(completion));
}

void QMVideoPlayerManager::removeTimeObserverForCurrentPlayer()
{
    m_timeObserver.reset();
}

void QMVideoPlayerManager::playbackFinished(const QUrl& itemURL)
{
    // Only the item the player currently holds may end playback; an end reported for another URL
    // must not reset the position.
    if (!m_player || itemURL.isEmpty() || m_player->url().toString() != itemURL.toString())
        return;
    // Reset before the teardown, because once the player is released currentTime() reads this
    // value and the next play() starts from it.
    m_savedPlayerTime = 0;
    prepareTeardown();
    postFromPlayerManager(videoPlayerFinishedPlaying, this);
}

void QMVideoPlayerManager::seek(double seconds)
{
    if (m_player)
        m_player->seek(seconds);
    // Without a player this is the whole effect: the position waits here until play() makes a
    // player and seeks to it.
    m_savedPlayerTime = seconds;
}

void QMVideoPlayerManager::play()
{
    const QUrl url = m_video->dataURL();
    if (url.isEmpty() || !m_video->hasDataValue())
        return;
    // For a 12 s video, a position of 12 restarts from 0, while 11.5 continues from there. Both
    // the player and the kept position are reset, as either may be the source of the next start.
    if (!(currentTime() < m_video->durationValue())) {
        if (m_player)
            m_player->seek(0);
        m_savedPlayerTime = 0;
    }
    if (m_player) {
        m_player->play();
    } else {
        std::unique_ptr<platform::Player> made = platform::Player::make(url);
        if (!made)
            return;
        const QMVideoAutoplayManager* manager = autoPlayManager();
        made->setMuted(manager ? manager->shouldBeMuted() : true);
        made->seek(m_savedPlayerTime);
        // The raw pointer is taken before ownership moves. setPlayer comes before play(), so the
        // end connection is in place when playback starts.
        platform::Player* started = made.get();
        setPlayer(std::move(made));
        started->play();
    }
    // Reached only after play() was called on a player; a missing file or a player that can't be
    // made returns earlier without a notification.
    postFromPlayerManager(videoPlayerDidPlay, this);
}

void QMVideoPlayerManager::pause()
{
    if (m_player)
        m_player->pause();
    // The position must be read before prepareTeardown, which may release the player at once.
    m_savedPlayerTime = m_player ? m_player->currentTime() : 0;
    postFromPlayerManager(videoPlayerDidPause, this);
    prepareTeardown();
}

void QMVideoPlayerManager::mute()
{
    if (m_player)
        m_player->setMuted(true);
    postFromPlayerManager(videoPlayerDidToggleMute, this);
}

void QMVideoPlayerManager::unmute()
{
    if (m_player)
        m_player->setMuted(false);
    postFromPlayerManager(videoPlayerDidToggleMute, this);
}

void QMVideoPlayerManager::teardownPlayerIfNeeded()
{
    if (m_shouldDeallocate)
        setPlayer(nullptr);
}

void QMVideoPlayerManager::prepareTeardown()
{
    const QUrl url = m_video->dataURL();
    if (url.isEmpty())
        return;
    // With nobody to show a still, none is made and the player can go immediately.
    if (m_teardownObservers.empty()) {
        teardownPlayerIfNeeded();
        return;
    }
    const double position = currentTime();
    const bool atEnd = !(position < m_video->durationValue());
    // The observers already received a still for this exact position, so the player goes without a
    // new one. Pausing at 5.0 s, then again at 5.0 s, makes one still. The end is exempt and
    // always makes a new one.
    if (m_coverImageLastGeneratedTime && *m_coverImageLastGeneratedTime == position && !atEnd) {
        teardownPlayerIfNeeded();
        return;
    }
    // At the end the still shows the first frame, which is where the next play() begins.
    const double imageTime = atEnd ? 0 : position;
    QMVideoCoverGenerator::sharedGenerator().generateCoverImage(
        url, std::nullopt, imageTime, [this, alive = std::weak_ptr<int>(m_alive)](QMResult<QImage> cover) {
            std::optional<QImage> image;
            if (cover)
                image = *cover;
            // The cover completion runs on the generator's queue, so nothing of this manager is
            // touched until the work is back on the main thread.
            platform::DispatchQueue::main().async([this, alive, image] {
                if (alive.expired())
                    return;
                // Playback may have resumed while the still was being made. The player is then
                // kept and the observers hear nothing; the next pause starts over.
                if (m_player
                    && ((!m_player->hasError() && m_player->rate() > 0)
                        || m_player->timeControlStatus() == platform::Player::TimeControlStatus::Playing))
                    return;
                m_coverImageLastGeneratedTime = currentTime();
                // A copy, so that an observer may add or remove observers during its call without
                // invalidating the loop.
                const std::vector<QMVideoTeardownObserver*> observers = m_teardownObservers;
                for (QMVideoTeardownObserver* observer : observers)
                    observer->videoPlayerWillTeardown(image);
                // The flag is read again here, so the player stays if releasing was turned off in
                // the meantime. Observers are told first, so they can show the still before the
                // player goes.
                teardownPlayerIfNeeded();
            });
        });
}
