#pragma once
// Units of work done out of a total, with child progresses that each stand
// for a share of the parent's units. Thread-safe.

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

class QMNSProgress {
public:
    explicit QMNSProgress(qint64 totalUnitCount = 1)
        : m_total(totalUnitCount)
    {
    }

    qint64 totalUnitCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_total;
    }
    void setTotalUnitCount(qint64 count)
    {
        std::lock_guard lock(m_mutex);
        m_total = count;
    }
    qint64 completedUnitCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_completed;
    }
    void setCompletedUnitCount(qint64 count)
    {
        std::lock_guard lock(m_mutex);
        m_completed = count;
    }
    bool isFinished() const
    {
        std::lock_guard lock(m_mutex);
        return m_total > 0 && m_completed >= m_total;
    }
    // The child's fraction counts for `pendingUnitCount` of this progress's
    // units until this progress's own count is set.
    void addChild(std::shared_ptr<QMNSProgress> child, qint64 pendingUnitCount)
    {
        std::lock_guard lock(m_mutex);
        m_children.push_back({ std::move(child), pendingUnitCount });
    }
    double fractionCompleted() const
    {
        std::lock_guard lock(m_mutex);
        if (m_total <= 0)
            return 0;
        double done = static_cast<double>(m_completed);
        if (m_completed < m_total)
            for (const auto& [child, units] : m_children)
                done += child->fractionCompleted() * static_cast<double>(units);
        return std::min(1.0, done / static_cast<double>(m_total));
    }

private:
    mutable std::mutex m_mutex;
    qint64 m_total;
    qint64 m_completed = 0;
    std::vector<std::pair<std::shared_ptr<QMNSProgress>, qint64>> m_children;
};
