#pragma once
// Stand-ins for the platform's path monitor and reachability target: the
// test hands them paths and flags, they report what was asked of them.

#include "core/sync/NetServices/Network/QMNetworkPath.h"
#include "core/sync/NetServices/Network/QMReachability.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace network_path_test {

// A path source whose paths come from the test, on the test's thread.
class FakePathSource final : public QMNetworkPathSource {
public:
    struct Record {
        std::atomic<int> starts = 0;
        std::atomic<bool> cancelled = false;
        std::optional<QString> queueLabel;
    };

    explicit FakePathSource(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    {
    }

    void start(platform::DispatchQueue queue, Handler handler) override
    {
        ++m_record->starts;
        m_record->queueLabel = queue.label();
        m_handler = std::move(handler);
    }
    void cancel() override
    {
        m_record->cancelled = true;
        m_handler = nullptr;
    }
    // What the platform would do on a new path.
    void deliver(const QMNetworkPath& path)
    {
        if (m_handler)
            m_handler(path);
    }

private:
    std::shared_ptr<Record> m_record;
    Handler m_handler;
};

// A reachability target whose flags and refusals the test sets.
class FakeReachabilityTarget final : public QMReachabilityTarget {
public:
    struct Record {
        std::mutex mutex;
        std::optional<quint32> flags = QMReachabilityFlagReachable;
        bool refuseCallback = false;
        Callback callback;
        std::optional<platform::DispatchQueue> queue;
    };

    explicit FakeReachabilityTarget(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    {
    }

    std::optional<quint32> flags() override
    {
        std::lock_guard lock(m_record->mutex);
        return m_record->flags;
    }
    bool setCallback(Callback callback) override
    {
        std::lock_guard lock(m_record->mutex);
        if (callback && m_record->refuseCallback)
            return false;
        m_record->callback = std::move(callback);
        return true;
    }
    bool setDispatchQueue(std::optional<platform::DispatchQueue> queue) override
    {
        std::lock_guard lock(m_record->mutex);
        m_record->queue = std::move(queue);
        return true;
    }
    QString lastErrorText() const override { return QStringLiteral("Operation not permitted"); }

private:
    std::shared_ptr<Record> m_record;
};

// Counts the notifications of one name, on the posting thread.
class PostCounter {
public:
    explicit PostCounter(const QString& name)
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, {}, [this](const platform::Notification&) { ++m_count; }))
    {
    }
    int count() const { return m_count; }

private:
    std::atomic<int> m_count = 0;
    platform::ObserverToken m_token;
};

} // namespace network_path_test
