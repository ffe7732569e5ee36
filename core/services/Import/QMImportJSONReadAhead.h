#pragma once
// Reading an export document's entries on a thread of their own, a batch
// ahead of the thread that makes and saves them, so that parsing and saving
// no longer take turns on one core. At most `entries` entries, and entries of
// at most `units` text units (but always one), wait to be taken.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QVariantMap>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QMCORESERVICES_TESTING_EXPORT QMImportJSONReadAhead {
public:
    // Hands one entry over; a failure ends the reading.
    using HandOver = std::function<QMStatus(QVariantMap&&)>;
    // Reads the document, handing each entry over.
    using Read = std::function<QMStatus(const HandOver&)>;
    using Weigh = std::function<qint64(const QVariantMap&)>;

    // Starts `read` on a thread of its own.
    QMImportJSONReadAhead(Read read, qsizetype entries, qint64 units, Weigh weigh);
    // Stops the reading (its next hand-over fails) and waits for its thread.
    ~QMImportJSONReadAhead();
    QMImportJSONReadAhead(const QMImportJSONReadAhead&) = delete;
    QMImportJSONReadAhead& operator=(const QMImportJSONReadAhead&) = delete;

    // The next entry, waiting for it to be read; none once every entry read
    // has been taken and the reading ended: status() then says how.
    std::optional<QVariantMap> next();
    // The reading's outcome; success while it runs.
    QMStatus status() const;
    // The most entries that waited at once (for tests).
    qsizetype mostWaiting() const;

private:
    QMStatus handOver(QVariantMap&& entry);

    const qsizetype m_entries;
    const qint64 m_units;
    const Weigh m_weigh;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<QVariantMap, qint64>> m_waiting;
    qint64 m_waitingUnits = 0;
    qsizetype m_mostWaiting = 0;
    bool m_ended = false;
    bool m_stopped = false;
    QMStatus m_status;
    std::thread m_reader;
};
