// The windows' system clock: now, and one-shot timers on the main thread.
#include "platform/ui/UiClock.h"

#include <QPointer>
#include <QTimer>

namespace platform {

namespace {

// Backs the clock with steady_clock and a QTimer for each scheduled block. schedule() returns the
// object that owns the QTimer, so destroying that object before the deadline drops the block.
class SystemUiTimer final : public UiClock::Timer {
public:
    SystemUiTimer(UiClock::Duration delay, QObject* context, std::function<void()> block)
        : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        // Qt cuts the connection when the context is destroyed; a null context is replaced by the
        // timer itself.
        QObject::connect(
            m_timer, &QTimer::timeout, context ? context : m_timer, [block = std::move(block)] { block(); });
        // A delay of -5 ms becomes 0: the block runs from the event loop, not inside schedule().
        m_timer->start(int(std::max<qint64>(0, delay.count())));
    }
    ~SystemUiTimer() override { delete m_timer; }
    void cancel() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }

private:
    QTimer* m_timer;
};

class SystemUiClock final : public UiClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    std::unique_ptr<Timer> schedule(Duration delay, QObject* context, std::function<void()> block) override
    {
        return std::make_unique<SystemUiTimer>(delay, context, std::move(block));
    }
};

} // namespace

UiClock& UiClock::system()
{
    static SystemUiClock clock;
    return clock;
}

} // namespace platform
