/*
 * Stands in for the platform player in tests, with no media and no clock behind it. Code under
 * test gets its players through the factory and drives them by the normal interface, while the
 * test reads and writes the public fields. All rate changes pass through one setter, which sends
 * the signal. The factory object has to exist before the first player is made.
 */
#pragma once
// A player that plays nothing: tests set its position and end, and tick its
// time observers by hand. FakePlayerFactory installs itself as the maker of
// players for as long as it lives and keeps what it made.

#include "platform/player/Player.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QMFakePlayer final : public platform::Player {
public:
    explicit QMFakePlayer(const QUrl& url)
        : m_url(url)
    {
    }

    QUrl url() const override { return m_url; }
    double rate() const override { return m_rate; }
    bool hasError() const override { return error; }
    bool isMuted() const override { return muted; }
    void setMuted(bool value) override { muted = value; }
    double currentTime() const override { return position; }
    double duration() const override { return length; }
    void seek(double seconds) override
    {
        position = seconds;
        seeks.append(seconds);
    }
    void play() override { setRate(1); }
    void pause() override { setRate(0); }
    TimeControlStatus timeControlStatus() const override
    {
        return m_rate > 0 ? TimeControlStatus::Playing : TimeControlStatus::Paused;
    }
    void removeCurrentItem() override
    {
        m_url = QUrl();
        setRate(0);
    }

    // Registers itself with the player for as long as it lives. The guarded pointer covers a
    // player that is destroyed first: it is then null and there is no list to leave.
    class FakeObserver final : public PeriodicObserver {
    public:
        FakeObserver(QMFakePlayer* player, std::function<void()> block)
            : player(player)
            , block(std::move(block))
        {
            player->observers.append(this);
        }
        ~FakeObserver() override
        {
            if (player)
                player->observers.removeAll(this);
        }
        QPointer<QMFakePlayer> player;
        std::function<void()> block;
    };
    std::unique_ptr<PeriodicObserver> addPeriodicTimeObserver(double interval, std::function<void()> block) override
    {
        lastInterval = interval;
        return std::make_unique<FakeObserver>(this, std::move(block));
    }

    // What a real player does when its item ends.
    void finish()
    {
        // The position is set before any signal goes out, so listeners to the rate change already
        // see the end.
        position = length;
        setRate(0);
        emit didPlayToEnd(m_url);
    }
    void tick()
    {
        // Works on a copy, so an observer added by a block is first called on the next tick.
        const QList<FakeObserver*> current = observers;
        for (FakeObserver* observer : current)
            observer->block();
    }
    void setRate(double rate)
    {
        // Calling play twice sends one signal, not two.
        if (rate == m_rate)
            return;
        m_rate = rate;
        emit rateChanged(rate);
    }

    bool error = false;
    bool muted = false;
    double position = 0;
    double length = 10;
    double lastInterval = 0;
    QList<double> seeks;
    QList<FakeObserver*> observers;

private:
    QUrl m_url;
    double m_rate = 0;
};

class QMFakePlayerFactory {
public:
    QMFakePlayerFactory()
    {
        platform::Player::setFactory([this](const QUrl& url) {
            auto player = std::make_unique<QMFakePlayer>(url);
            // Copied at creation, so a test must set the length before the player is made.
            player->length = length;
            made.append(player.get());
            return player;
        });
    }
    // The installed maker holds a pointer to this object, so it has to go along with it. It is
    // cleared, not put back to an earlier one.
    ~QMFakePlayerFactory() { platform::Player::setFactory({}); }

    // The players made, alive or not.
    QList<QPointer<QMFakePlayer>> made;
    double length = 10;
};
