#pragma once
// Units of work done out of a total, with child progresses that each stand
// for a share of the parent's units, and cancellation that reaches every
// child; observers of the fraction completed, and progresses kept by key
// (the progress of each item a download holds). Thread-safe.

#include "qmcoresync_export.h"
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QMCORESYNC_EXPORT QMNSProgress : public std::enable_shared_from_this<QMNSProgress> {
public:
    using FractionObserver = std::function<void(double fraction)>;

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
        {
            std::lock_guard lock(m_mutex);
            m_total = count;
        }
        fractionChanged();
    }
    qint64 completedUnitCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_completed;
    }
    void setCompletedUnitCount(qint64 count)
    {
        {
            std::lock_guard lock(m_mutex);
            m_completed = count;
        }
        fractionChanged();
    }
    bool isFinished() const
    {
        std::lock_guard lock(m_mutex);
        return m_total > 0 && m_completed >= m_total;
    }
    // The child's fraction counts for `pendingUnitCount` of this progress's
    // units until this progress's own count is set.
    // A child added to a cancelled progress is cancelled at once.
    void addChild(std::shared_ptr<QMNSProgress> child, qint64 pendingUnitCount)
    {
        bool cancelled = false;
        {
            std::lock_guard lock(m_mutex);
            m_children.push_back({ child, pendingUnitCount });
            cancelled = m_cancelled;
        }
        {
            std::lock_guard lock(child->m_mutex);
            child->m_parents.push_back(weak_from_this());
        }
        if (cancelled)
            child->cancel();
    }

    // Marks this progress and all its children cancelled and runs the
    // cancellation handler once, on the calling thread; later calls do
    // nothing. The work that owns the progress checks isCancelled().
    void cancel()
    {
        std::function<void()> handler;
        std::vector<std::shared_ptr<QMNSProgress>> children;
        {
            std::lock_guard lock(m_mutex);
            if (m_cancelled)
                return;
            m_cancelled = true;
            handler = std::move(m_cancellationHandler);
            m_cancellationHandler = nullptr;
            for (const auto& [child, units] : m_children)
                children.push_back(child);
        }
        if (handler)
            handler();
        for (const auto& child : children)
            child->cancel();
    }
    bool isCancelled() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }
    // Runs at cancel(); at once when the progress is already cancelled.
    void setCancellationHandler(std::function<void()> handler)
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_cancelled) {
                m_cancellationHandler = std::move(handler);
                return;
            }
        }
        if (handler)
            handler();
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

    // Runs `observer` with the fraction after every change of this
    // progress's counts or of a child's, on the thread that made it, until
    // the returned handle goes.
    [[nodiscard]] std::shared_ptr<void> observeFractionCompleted(FractionObserver observer)
    {
        auto handle = std::make_shared<FractionObserver>(std::move(observer));
        std::lock_guard lock(m_mutex);
        m_observers.push_back(handle);
        return handle;
    }
    void setUserInfoProgress(const QString& key, std::shared_ptr<QMNSProgress> progress)
    {
        std::lock_guard lock(m_mutex);
        m_userInfo.insert(key, std::move(progress));
    }
    // None for a key without one.
    std::shared_ptr<QMNSProgress> userInfoProgress(const QString& key) const
    {
        std::lock_guard lock(m_mutex);
        return m_userInfo.value(key);
    }

private:
    void fractionChanged()
    {
        std::vector<std::shared_ptr<FractionObserver>> observers;
        std::vector<std::shared_ptr<QMNSProgress>> parents;
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_observers.begin(); it != m_observers.end();) {
                if (std::shared_ptr<FractionObserver> live = it->lock()) {
                    observers.push_back(std::move(live));
                    ++it;
                } else {
                    it = m_observers.erase(it);
                }
            }
            for (const auto& parent : m_parents)
                if (std::shared_ptr<QMNSProgress> live = parent.lock())
                    parents.push_back(std::move(live));
        }
        if (!observers.empty()) {
            const double fraction = fractionCompleted();
            for (const auto& observer : observers)
                (*observer)(fraction);
        }
        for (const auto& parent : parents)
            parent->fractionChanged();
    }

    mutable std::mutex m_mutex;
    qint64 m_total;
    qint64 m_completed = 0;
    bool m_cancelled = false;
    std::function<void()> m_cancellationHandler;
    std::vector<std::pair<std::shared_ptr<QMNSProgress>, qint64>> m_children;
    std::vector<std::weak_ptr<QMNSProgress>> m_parents;
    std::vector<std::weak_ptr<FractionObserver>> m_observers;
    QHash<QString, std::shared_ptr<QMNSProgress>> m_userInfo;
};
