#pragma once
// A media player of one file: play, pause, seek, mute, its position and
// rate, a periodic time observer and the end of the file. The system's
// video code talks to this interface; the QtMultimedia player
// (QtPlayer.h) implements it in processes that show video, tests use
// fakes. Players are made through the installed factory.
//
// Main thread only. Times are seconds.

#include "platform_player_export.h"
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform {

class PLATFORM_PLAYER_EXPORT Player : public QObject {
    Q_OBJECT
public:
    enum class TimeControlStatus { Paused, WaitingToPlay, Playing };

    // The file played; empty once the item was taken away.
    virtual QUrl url() const = 0;
    // 0 while paused, 1 while playing.
    virtual double rate() const = 0;
    virtual bool hasError() const = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual double currentTime() const = 0;
    // 0 until known.
    virtual double duration() const = 0;
    virtual void seek(double seconds) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual TimeControlStatus timeControlStatus() const = 0;
    // Takes the item away (url() becomes empty) and stops.
    virtual void removeCurrentItem() = 0;

    // Paused: no error and a rate of 0; playing: no error and a rate above
    // 0. A player in error is neither.
    bool isPaused() const { return !hasError() && rate() == 0; }
    bool isPlaying() const { return !hasError() && rate() > 0; }

    // Calls `block` every `interval` seconds while the player exists, until
    // the returned handle goes.
    class PeriodicObserver {
    public:
        virtual ~PeriodicObserver() = default;
    };
    virtual std::unique_ptr<PeriodicObserver> addPeriodicTimeObserver(double interval, std::function<void()> block) = 0;

    using Factory = std::function<std::unique_ptr<Player>(const QUrl& url)>;
    // Installs how players are made; the last installed wins.
    static void setFactory(Factory factory);
    // A player of the file; none while no factory is installed.
    static std::unique_ptr<Player> make(const QUrl& url);

signals:
    // Whenever rate() changes.
    void rateChanged(double rate);
    // The item `url` played to its end.
    void didPlayToEnd(const QUrl& url);
};

} // namespace platform
