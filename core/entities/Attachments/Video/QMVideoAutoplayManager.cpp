// Video autoplay in an entry: tracking the editor's video views, starting the first visible one,
// pausing the last and handing over at the end.
#include "core/entities/Attachments/Video/QMVideoAutoplayManager.h"

#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoPlayerManager.h"
#include "core/entities/Attachments/Video/QMVideoPlayerNotifications.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

// Keeps track of which of an editor's videos is the current one and moves that role between them.
// The editor feeds in its items through updateWithItems, which starts the first visible one;
// did-play notifications move the role when another video starts, and finished handlers pass it on
// to the next visible one. Items are stored as refs and resolved at each use, because views can go
// away between calls. Work put off to the main queue therefore holds weak pointers and refs, and
// tests both before acting.
std::optional<QMVideoPlaySource> QMVideoPlaySourceFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return QMVideoPlaySource(rawValue);
}

QMVideoAutoplayManager::QMVideoAutoplayManager()
{
    // One preference drives both: while videos autoplay they start muted.
    m_shouldBeMuted = QMPrefs::shared().shouldAutoplayVideo();
    m_didPlayObserver = platform::NotificationCenter::defaultCenter().addObserver(videoPlayerDidPlay, nullptr, {},
        [this](const platform::Notification& notification) { playerDidPlay(notification.object); });
    // The preference handler can outlive this object, so it holds a weak pointer and does nothing
    // once the manager is gone.
    QPointer<QMVideoAutoplayManager> weak(this);
    m_shouldAutoplayVideoPrefObserver = QMPrefs::shared().addObserverForProperty(
        QStringLiteral("shouldAutoplayVideo"), [weak](QMPrefsAbstract*, const QString&) {
            if (weak)
                weak->shouldAutoplayVideoChanged();
        });
}

QMVideoAutoplayManager::~QMVideoAutoplayManager() = default;

// A null item gives an empty ref, which playNext relies on when there is no next video.
QMVideoAutoplayManager::ItemRef QMVideoAutoplayManager::refOf(QMPlayerItem* item)
{
    ItemRef ref;
    if (item) {
        ref.item = item;
        ref.object = item->playerItemObject();
    }
    return ref;
}

// Null items, items without a video and videos whose data has not arrived are left out, so they
// are never picked for playing.
QList<QMVideoAutoplayManager::ItemRef> QMVideoAutoplayManager::withData(const QList<QMPlayerItem*>& items)
{
    QList<ItemRef> result;
    for (QMPlayerItem* item : items)
        if (item && item->video() && item->video()->hasDataValue())
            result.append(refOf(item));
    return result;
}

// Refs that no longer resolve are skipped; the order of the others stays, which "first" and "next"
// depend on.
QList<QMPlayerItem*> QMVideoAutoplayManager::live(const QList<ItemRef>& refs)
{
    QList<QMPlayerItem*> result;
    for (const ItemRef& ref : refs)
        if (QMPlayerItem* item = ref.get())
            result.append(item);
    return result;
}

QMPlayerItem* QMVideoAutoplayManager::currentItem() const
{
    return m_currentItem.get();
}

void QMVideoAutoplayManager::updateWithItems(
    const QList<QMPlayerItem*>& items, const QList<QMPlayerItem*>& visibleItems)
{
    m_allItems = withData(items);
    m_playerItems = withData(visibleItems);
    const QList<QMPlayerItem*> visible = playerItems();
    // With nothing playable in view the current item is left as it is, neither paused nor
    // forgotten.
    if (visible.isEmpty())
        return;
    // Items out of view get the manager as well. It goes to the item's player manager when there
    // is one, otherwise to the item itself.
    for (QMPlayerItem* item : allItems()) {
        if (QMVideoPlayerManager* manager = item->playerManager())
            manager->setAutoPlayManager(this);
        else
            item->setAutoPlayManager(this);
    }
    QMPlayerItem* current = currentItem();
    // A current video still in view keeps its role, so scrolling does not jump back to the first
    // one. It is resumed if it had stopped, whatever the autoplay setting.
    if (current && visible.contains(current)) {
        if (!current->isPlaying())
            current->playWithSource(QMVideoPlaySource::autoplay);
        return;
    }
    // The current video has left the view, so it is paused even when autoplay is off and no other
    // will start.
    if (current)
        current->pause();
    if (!m_shouldAutoplay)
        return;
    QMPlayerItem* first = visible.first();
    first->playWithSource(QMVideoPlaySource::autoplay);
    if (platform::Player* player = first->player())
        player->setMuted(m_shouldBeMuted);
    setCurrentItem(first);
}

void QMVideoAutoplayManager::playFirst()
{
    const QList<QMPlayerItem*> visible = playerItems();
    if (visible.isEmpty())
        return;
    // The item may be gone by the time the main queue runs the block, so a ref is captured in
    // place of the pointer.
    const ItemRef first = refOf(visible.first());
    QPointer<QMVideoAutoplayManager> weak(this);
    platform::DispatchQueue::main().async([weak, first] {
        QMPlayerItem* item = first.get();
        if (!weak || !item)
            return;
        item->playWithSource(QMVideoPlaySource::autoplay);
        weak->setCurrentItem(item);
    });
}

void QMVideoAutoplayManager::registerPlayNextAtEnd(QMPlayerItem* item)
{
    QPointer<QMVideoAutoplayManager> weak(this);
    item->addPlaybackFinishedHandler([weak] {
        // The setting is tested when playback ends, not when the handler is added, so switching
        // autoplay off in the meantime stops the handover.
        if (weak && weak->m_shouldAutoplay)
            weak->playNext();
    });
}

void QMVideoAutoplayManager::playNext()
{
    QMPlayerItem* current = currentItem();
    if (!current)
        return;
    current->pause();
    const QList<QMPlayerItem*> visible = playerItems();
    QMPlayerItem* next = nullptr;
    if (!visible.isEmpty()) {
        const qsizetype index = visible.indexOf(current);
        // Wraps round: with three visible videos, index 2 leads to (2 + 1) % 3 = 0, and a lone
        // video follows itself. A current video no longer in view has index -1 and hands over to
        // the first visible one.
        next = index < 0 ? visible.first() : visible[(index + 1) % visible.size()];
    }
    // The role moves before playback starts, so a did-play notification from the next video finds
    // it already current and playerDidPlay adds no second finished handler. With nothing visible
    // the role is cleared.
    setCurrentItem(next);
    if (next)
        registerPlayNextAtEnd(next);
    const ItemRef nextRef = refOf(next);
    const ItemRef previousRef = refOf(current);
    QPointer<QMVideoAutoplayManager> weak(this);
    platform::DispatchQueue::main().async([weak, nextRef, previousRef] {
        if (!weak)
            return;
        if (QMPlayerItem* item = nextRef.get())
            item->playWithSource(QMVideoPlaySource::autoplay);
        // The video just left goes back to the autoplay mute state, so sound the user had turned
        // on does not carry over to its next run.
        QMPlayerItem* previous = previousRef.get();
        if (!previous)
            return;
        if (QMVideoPlayerManager* manager = previous->playerManager()) {
            if (platform::Player* player = manager->player())
                player->setMuted(weak->m_shouldBeMuted);
            // Posted for players behind a manager, so that observers of the mute state can catch
            // up; a bare player is muted without a notification.
            platform::NotificationCenter::defaultCenter().post(videoPlayerDidToggleMute, manager);
        } else if (platform::Player* player = previous->player()) {
            player->setMuted(weak->m_shouldBeMuted);
        }
    });
}

void QMVideoAutoplayManager::play()
{
    if (QMPlayerItem* current = currentItem())
        current->playWithSource(QMVideoPlaySource::autoplay);
}

void QMVideoAutoplayManager::pause()
{
    if (QMPlayerItem* current = currentItem())
        current->pause();
}

// Having no current video does not count as paused.
bool QMVideoAutoplayManager::isPaused() const
{
    const QMPlayerItem* current = currentItem();
    return current ? !current->isPlaying() : false;
}

// Forgets the items without pausing them; a caller wanting silence has to call pause() first,
// while the current item is still known.
void QMVideoAutoplayManager::resetManager()
{
    m_allItems.clear();
    m_playerItems.clear();
    m_currentItem = {};
}

double QMVideoAutoplayManager::currentTime() const
{
    const QMPlayerItem* current = currentItem();
    if (!current)
        return 0;
    // The player manager takes precedence over the item's own player, as it does in updateTime, so
    // the time read and the time set refer to the same player.
    if (const QMVideoPlayerManager* manager = current->playerManager())
        return manager->currentTime();
    const platform::Player* player = current->player();
    return player ? player->currentTime() : 0;
}

void QMVideoAutoplayManager::updateTime(double seconds)
{
    QMPlayerItem* current = currentItem();
    if (!current)
        return;
    if (QMVideoPlayerManager* manager = current->playerManager())
        manager->seek(seconds);
    else if (platform::Player* player = current->player())
        player->seek(seconds);
}

void QMVideoAutoplayManager::playerDidPlay(const void* sender)
{
    QMPlayerItem* found = nullptr;
    if (sender) {
        for (QMPlayerItem* item : allItems()) {
            // The sender may be a player manager or a bare player, so both addresses are compared;
            // the sender itself is never dereferenced.
            if (static_cast<const void*>(item->playerManager()) == sender
                || static_cast<const void*>(item->player()) == sender) {
                found = item;
                break;
            }
        }
    }
    QMPlayerItem* current = currentItem();
    // The sender is none of the tracked items, or there is no sender: the current video gives way
    // but keeps its role, so play() can resume it.
    if (!found) {
        if (current && current->isPlaying())
            current->pause();
        return;
    }
    // This is the current video's own start, as after playNext, and needs no change of role.
    if (found == current)
        return;
    if (current && current->isPlaying())
        current->pause();
    setCurrentItem(found);
    // A video started out of view becomes current but gets no handler here to start another one
    // when it ends.
    if (playerItems().contains(found))
        registerPlayNextAtEnd(found);
}

void QMVideoAutoplayManager::shouldAutoplayVideoChanged()
{
    const bool value = QMPrefs::shared().shouldAutoplayVideo();
    m_shouldBeMuted = value;
    if (!m_shouldAutoplay)
        return;
    // Pausing has to come before the ref is cleared, since the item is reached through it. With no
    // current item left, a later updateWithItems does not resume the old video.
    if (QMPlayerItem* current = currentItem())
        current->pause();
    m_currentItem = {};
    m_shouldAutoplay = value;
}
