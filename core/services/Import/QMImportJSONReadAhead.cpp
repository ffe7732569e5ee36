// The reading thread of an export document and the entries it has read ahead.
#include "core/services/Import/QMImportJSONReadAhead.h"

#include "core/services/Import/QMImporter.h"

#include <algorithm>

// Runs the reading on a thread of its own and passes entries through a bounded queue to the caller
// of next(). One mutex guards the queue and flags; one condition variable wakes both sides. The
// outcome is stored together with m_ended, so status() is final once next() returns nothing.
QMImportJSONReadAhead::QMImportJSONReadAhead(Read read, qsizetype entries, qint64 units, Weigh weigh)
    : m_entries(std::max<qsizetype>(entries, 1))
    , m_units(std::max<qint64>(units, 1))
    , m_weigh(std::move(weigh))
{
    m_reader = std::thread([this, read = std::move(read)] {
        const QMStatus outcome = read([this](QVariantMap&& entry) { return handOver(std::move(entry)); });
        std::lock_guard lock(m_mutex);
        m_status = outcome;
        m_ended = true;
        m_changed.notify_all();
    });
}

QMImportJSONReadAhead::~QMImportJSONReadAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }
    // Waits until the reading returns, which a failed hand-over brings about; the lock must be
    // released first, since the reader needs it to finish.
    m_reader.join();
}

QMStatus QMImportJSONReadAhead::handOver(QVariantMap&& entry)
{
    const qint64 units = m_weigh ? m_weigh(entry) : 0;
    std::unique_lock lock(m_mutex);
    // An empty queue takes an entry of any weight, or one above m_units would wait forever. With
    // m_units 100 and 60 waiting, an entry of 50 waits.
    m_changed.wait(lock, [&] {
        return m_stopped || m_waiting.empty()
            || (qsizetype(m_waiting.size()) < m_entries && m_waitingUnits + units <= m_units);
    });
    if (m_stopped)
        return QMImporter::cancelledError();
    m_waiting.emplace_back(std::move(entry), units);
    m_waitingUnits += units;
    m_mostWaiting = std::max(m_mostWaiting, qsizetype(m_waiting.size()));
    m_changed.notify_all();
    return {};
}

std::optional<QVariantMap> QMImportJSONReadAhead::next()
{
    std::unique_lock lock(m_mutex);
    // Entries still queued when the reading ends, even by failure, are handed out first.
    m_changed.wait(lock, [&] { return !m_waiting.empty() || m_ended; });
    if (m_waiting.empty())
        return std::nullopt;
    auto [entry, units] = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_waitingUnits -= units;
    m_changed.notify_all();
    return std::move(entry);
}

QMStatus QMImportJSONReadAhead::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

qsizetype QMImportJSONReadAhead::mostWaiting() const
{
    std::lock_guard lock(m_mutex);
    return m_mostWaiting;
}
