#pragma once
// Which video of an entry plays by itself, and one at a time: the editor
// hands it its video views (player items) and the visible ones at every
// scroll; the first visible video with its file starts, the one that
// played before pauses, and a video that ends hands over to the next
// visible one. Whoever starts playing elsewhere (videoPlayerDidPlay from
// any sender) pauses the video this manager runs.
//
// Main thread only.

#include "qmcoreentities_export.h"
#include "core/foundation/Preferences/QM_PFBlockObserver.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/player/Player.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QMVideo;
class QMVideoAutoplayManager;
class QMVideoPlayerManager;

enum class QMVideoPlaySource : int {
    autoplay = 0, // started by the autoplay manager
    user = 1, // started by the user's click
    reserved = 2, // never produced
};
// 0 to 2; none for any other value.
QMCOREENTITIES_EXPORT std::optional<QMVideoPlaySource> QMVideoPlaySourceFromRawValue(int rawValue);

// A video view the manager commands. Implementations are QObjects (views),
// so the manager can tell when one has gone.
class QMCOREENTITIES_EXPORT QMPlayerItem {
public:
    virtual ~QMPlayerItem() = default;
    virtual platform::Player* player() const = 0;
    virtual QMVideoPlayerManager* playerManager() const = 0;
    virtual QMVideo* video() const = 0;
    virtual void setVideo(QMVideo* video) = 0;
    virtual QMVideoAutoplayManager* autoPlayManager() const = 0;
    virtual void setAutoPlayManager(QMVideoAutoplayManager* manager) = 0;
    virtual void playWithSource(QMVideoPlaySource source) = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual void addPlaybackFinishedHandler(std::function<void()> handler) = 0;
    // The item as an object, for weak references.
    virtual QObject* playerItemObject() = 0;
};

class QMCOREENTITIES_EXPORT QMVideoAutoplayManager : public QObject {
    Q_OBJECT
public:
    // Observes videoPlayerDidPlay and the preference shouldAutoplayVideo at
    // once; shouldBeMuted starts as that preference.
    QMVideoAutoplayManager();
    ~QMVideoAutoplayManager() override;

    bool shouldAutoplay() const { return m_shouldAutoplay; }
    void setShouldAutoplay(bool value) { m_shouldAutoplay = value; }
    bool shouldBeMuted() const { return m_shouldBeMuted; }
    void setShouldBeMuted(bool value) { m_shouldBeMuted = value; }

    // Items whose video has its file take part; the others are left out.
    void updateWithItems(const QList<QMPlayerItem*>& items, const QList<QMPlayerItem*>& visibleItems);
    void playFirst();
    void playNext();
    void play();
    void pause();
    bool isPaused() const;
    void resetManager();
    double currentTime() const;
    void updateTime(double seconds);
    void playerDidPlay(const void* sender);

    QMPlayerItem* currentItem() const;
    QList<QMPlayerItem*> allItems() const { return live(m_allItems); }
    QList<QMPlayerItem*> playerItems() const { return live(m_playerItems); }

private:
    struct ItemRef {
        QMPlayerItem* item = nullptr;
        QPointer<QObject> object;
        QMPlayerItem* get() const { return object ? item : nullptr; }
    };
    static ItemRef refOf(QMPlayerItem* item);
    static QList<ItemRef> withData(const QList<QMPlayerItem*>& items);
    static QList<QMPlayerItem*> live(const QList<ItemRef>& refs);
    void setCurrentItem(QMPlayerItem* item) { m_currentItem = refOf(item); }
    void registerPlayNextAtEnd(QMPlayerItem* item);
    void shouldAutoplayVideoChanged();

    QList<ItemRef> m_allItems;
    QList<ItemRef> m_playerItems;
    ItemRef m_currentItem;
    bool m_shouldAutoplay = true;
    bool m_shouldBeMuted = false;
    std::shared_ptr<QM_PFBlockObserver> m_shouldAutoplayVideoPrefObserver;
    platform::ObserverToken m_didPlayObserver;
};
