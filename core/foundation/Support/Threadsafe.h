#pragma once
// A value behind its own lock. read() hands out a copy taken under the lock,
// write() replaces the value under it, access() runs a block on the value
// under the lock and returns the block's result. The lock is not recursive:
// a block must not call back into the same box, and callers must not run
// foreign code (stored blocks, destructors that may re-enter) while inside
// access().

#include <mutex>
#include <type_traits>
#include <utility>

template <typename T> class Threadsafe {
public:
    explicit Threadsafe(T value)
        : m_value(std::move(value))
    {
    }
    Threadsafe(const Threadsafe&) = delete;
    Threadsafe& operator=(const Threadsafe&) = delete;

    T read() const
    {
        std::lock_guard lock(m_lock);
        return m_value;
    }

    void write(T value)
    {
        std::lock_guard lock(m_lock);
        m_value = std::move(value);
    }

    template <typename Block> auto access(Block&& block) -> std::invoke_result_t<Block&, T&>
    {
        std::lock_guard lock(m_lock);
        return block(m_value);
    }

private:
    mutable std::mutex m_lock;
    T m_value;
};
