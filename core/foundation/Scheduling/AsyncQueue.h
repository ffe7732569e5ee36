#pragma once
// An unbounded queue fed by any number of producers on any thread and read by
// one consumer, in order, until it is finished. Copies share one queue.
//
// The consumer reads through the iterator: next() waits for the next element
// (empty once the queue is finished and drained); next(callback) hands the
// next element, or the end, to `callback` as soon as it is there, on the
// calling thread when it already is, else on the producer's thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

template <typename Element> class AsyncQueue {
    struct Stream {
        std::mutex mutex;
        std::condition_variable available;
        std::deque<Element> buffer;
        bool finished = false;
        std::function<void(std::optional<Element>)> waitingConsumer;

        // Called with the lock held; hands back a consumer call to make after
        // releasing it.
        std::function<void()> deliverLocked()
        {
            if (!waitingConsumer || (buffer.empty() && !finished))
                return {};
            std::optional<Element> value;
            if (!buffer.empty()) {
                value = std::move(buffer.front());
                buffer.pop_front();
            }
            return [consumer = std::exchange(waitingConsumer, {}), value = std::move(value)]() mutable {
                consumer(std::move(value));
            };
        }
    };

public:
    class AsyncIterator {
    public:
        std::optional<Element> next()
        {
            std::unique_lock lock(m_stream->mutex);
            m_stream->available.wait(lock, [this] { return !m_stream->buffer.empty() || m_stream->finished; });
            if (m_stream->buffer.empty())
                return std::nullopt;
            Element value = std::move(m_stream->buffer.front());
            m_stream->buffer.pop_front();
            return value;
        }

        // One outstanding callback at a time (there is one consumer).
        void next(std::function<void(std::optional<Element>)> callback)
        {
            std::function<void()> deliver;
            {
                std::lock_guard lock(m_stream->mutex);
                m_stream->waitingConsumer = std::move(callback);
                deliver = m_stream->deliverLocked();
            }
            if (deliver)
                deliver();
        }

    private:
        friend class AsyncQueue;
        explicit AsyncIterator(std::shared_ptr<Stream> stream)
            : m_stream(std::move(stream))
        {
        }
        std::shared_ptr<Stream> m_stream;
    };

    AsyncQueue()
        : m_stream(std::make_shared<Stream>())
    {
    }

    // Elements enqueued after finish() are dropped.
    void enqueue(Element element)
    {
        std::function<void()> deliver;
        {
            std::lock_guard lock(m_stream->mutex);
            if (m_stream->finished)
                return;
            m_stream->buffer.push_back(std::move(element));
            deliver = m_stream->deliverLocked();
        }
        m_stream->available.notify_all();
        if (deliver)
            deliver();
    }

    // The consumer's iteration ends after the buffered elements.
    void finish()
    {
        std::function<void()> deliver;
        {
            std::lock_guard lock(m_stream->mutex);
            m_stream->finished = true;
            deliver = m_stream->deliverLocked();
        }
        m_stream->available.notify_all();
        if (deliver)
            deliver();
    }

    AsyncIterator makeAsyncIterator() const { return AsyncIterator(m_stream); }

private:
    std::shared_ptr<Stream> m_stream;
};
