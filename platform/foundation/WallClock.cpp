// The wall clock: the system's date and time in each form, or a test's newest override.
#include "platform/foundation/WallClock.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<WallClock::Override*> newestOverride { nullptr };

} // namespace

// The exchange publishes this override and fetches the one it replaces in a single step. The
// source is initialised first, so a published override can already be read.
WallClock::Override::Override(std::function<QDateTime()> source)
    : m_source(std::move(source))
    , m_previous(newestOverride.exchange(this))
{
}

// Restores the previous override, so nested ones must end newest first.
WallClock::Override::~Override()
{
    newestOverride.store(m_previous);
}

QDateTime WallClock::nowUtc()
{
    if (const Override* override = newestOverride.load(std::memory_order_acquire))
        return override->read().toUTC();
    return QDateTime::currentDateTimeUtc();
}

QDateTime WallClock::nowLocal()
{
    if (const Override* override = newestOverride.load(std::memory_order_acquire))
        return override->read().toLocalTime();
    return QDateTime::currentDateTime();
}

QDate WallClock::today()
{
    return nowLocal().date();
}

qint64 WallClock::nowMSecsSinceEpoch()
{
    // An override goes through nowUtc(); otherwise the milliseconds are read directly, without
    // building a QDateTime.
    if (newestOverride.load(std::memory_order_acquire))
        return nowUtc().toMSecsSinceEpoch();
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace platform
