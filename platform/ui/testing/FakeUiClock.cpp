// The hand-moved clock: timers scheduled and fired in time order during advance(), including those
// set while firing.
#include "platform/ui/testing/FakeUiClock.h"

#include <algorithm>

namespace platform::uitest {

struct FakeUiClock::Entry {
    TimePoint due;
    unsigned long sequence;
    QPointer<QObject> context;
    bool hadContext;
    std::function<void()> block;
    bool active = true;
};

class FakeUiClock::FakeTimer final : public UiClock::Timer {
public:
    explicit FakeTimer(std::shared_ptr<Entry> entry)
        : m_entry(std::move(entry))
    {
    }
    ~FakeTimer() override { cancel(); }
    // Lets go of the block at once, as a stopped QTimer's owner would, so
    // what it holds does not outlive the cancel.
    void cancel() override
    {
        m_entry->active = false;
        m_entry->block = nullptr;
    }
    bool isActive() const override { return m_entry->active; }

private:
    std::shared_ptr<Entry> m_entry;
};

FakeUiClock::FakeUiClock()
    : m_now(std::chrono::steady_clock::time_point() + std::chrono::hours(1))
{
}

FakeUiClock::~FakeUiClock() = default;

std::unique_ptr<UiClock::Timer> FakeUiClock::schedule(Duration delay, QObject* context, std::function<void()> block)
{
    auto entry = std::make_shared<Entry>();
    entry->due = m_now + std::max(delay, Duration(0));
    entry->sequence = m_sequence++;
    entry->context = context;
    entry->hadContext = context != nullptr;
    entry->block = std::move(block);
    m_entries.push_back(entry);
    return std::make_unique<FakeTimer>(entry);
}

void FakeUiClock::advance(Duration by)
{
    const TimePoint end = m_now + by;
    for (;;) {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                            [](const std::shared_ptr<Entry>& entry) { return !entry->active; }),
            m_entries.end());
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        if (next == m_entries.end() || (*next)->due > end)
            break;
        const std::shared_ptr<Entry> entry = *next;
        m_now = std::max(m_now, entry->due);
        entry->active = false;
        // Taken out first: the block may cancel its own timer.
        const std::function<void()> block = std::move(entry->block);
        entry->block = nullptr;
        if (block && (!entry->hadContext || entry->context))
            block();
    }
    m_now = end;
}

int FakeUiClock::pendingTimers() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& entry) { return entry->active; }));
}

} // namespace platform::uitest
