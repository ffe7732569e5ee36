#pragma once
// A UiClock that tests move by hand: timers fire during advance(), in the
// order of their times (those set for the same time in the order they were
// set), including timers that firing blocks set within the advanced span.

#include "platform/ui/UiClock.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace platform::uitest {

class FakeUiClock final : public UiClock {
public:
    FakeUiClock();
    ~FakeUiClock() override;

    TimePoint now() const override { return m_now; }
    std::unique_ptr<Timer> schedule(Duration delay, QObject* context, std::function<void()> block) override;

    // Moves the clock forward, firing what comes due.
    void advance(Duration by);
    // Timers set and neither fired nor cancelled.
    int pendingTimers() const;

private:
    struct Entry;
    class FakeTimer;
    TimePoint m_now;
    unsigned long m_sequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace platform::uitest
