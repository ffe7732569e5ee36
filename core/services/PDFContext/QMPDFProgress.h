#pragma once
// The progress of a PDF context: a total and a completed count of items and a
// cancellation flag. Observers (a progress window) read it from any thread;
// the context changes it on the main thread.

#include <QtGlobal>

#include <atomic>

class QMPDFProgress {
public:
    explicit QMPDFProgress(qint64 totalUnitCount = 0)
        : m_total(totalUnitCount)
    {
    }

    qint64 totalUnitCount() const { return m_total.load(); }
    void setTotalUnitCount(qint64 count) { m_total.store(count); }
    qint64 completedUnitCount() const { return m_completed.load(); }
    void setCompletedUnitCount(qint64 count) { m_completed.store(count); }

    bool isCancelled() const { return m_cancelled.load(); }
    void cancel() { m_cancelled.store(true); }

private:
    std::atomic<qint64> m_total;
    std::atomic<qint64> m_completed { 0 };
    std::atomic<bool> m_cancelled { false };
};
