#pragma once
// Memoises one store lookup for the length of one operation: the fetch runs
// at most once, and later requests are answered from memory — also when it
// found nothing. Callers that create the looked-up object themselves store
// it with setCache(found(…)) so later lookups see it without a fetch.
//
// A provider answers for one key: its owner always passes the same one, and
// the key of later calls is not compared with the first.
//
// Not thread-safe: one thread (the owning operation) uses a provider at a
// time. The fetch itself runs synchronously on the queue of the context
// given to the lookup, so the lookup may be called from any thread.

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

template <typename Value> class QMLookupCache {
public:
    enum class State { Undefined, Found, NotFound };

    // No lookup has been made yet.
    static QMLookupCache undefined() { return QMLookupCache(State::Undefined, std::nullopt); }
    // A lookup was made and found nothing.
    static QMLookupCache notFound() { return QMLookupCache(State::NotFound, std::nullopt); }
    // The lookup succeeded with `value`.
    static QMLookupCache found(Value value) { return QMLookupCache(State::Found, std::move(value)); }

    State state() const { return m_state; }
    bool isUndefined() const { return m_state == State::Undefined; }
    bool isFound() const { return m_state == State::Found; }
    bool isNotFound() const { return m_state == State::NotFound; }
    // Set only when found.
    const std::optional<Value>& value() const { return m_value; }

private:
    QMLookupCache(State state, std::optional<Value> value)
        : m_state(state)
        , m_value(std::move(value))
    {
    }

    State m_state;
    std::optional<Value> m_value;
};

template <typename Entity, typename Key> class QMCachedEntityProvider {
public:
    using LookupCache = QMLookupCache<Entity>;
    // Answers the entity for the key in the context, or nothing (nullopt, or
    // a null pointer when Entity is a pointer type). Runs on the context's
    // queue.
    using Fetch = std::function<std::optional<Entity>(const Key& key, platform::ManagedObjectContext& context)>;

    explicit QMCachedEntityProvider(Fetch fetch)
        : m_fetch(std::move(fetch))
    {
    }

    const LookupCache& cache() const { return m_cache; }
    // Replaces the cached state; a found entity without a value (a null
    // pointer) is recorded as not found.
    void setCache(LookupCache cache)
    {
        if (cache.isFound() && !hasValue(cache.value()))
            cache = LookupCache::notFound();
        m_cache = std::move(cache);
    }

    std::optional<Entity> lookup(const Key& key, platform::ManagedObjectContext& context)
    {
        if (m_cache.isNotFound())
            return std::nullopt;
        if (m_cache.isFound())
            return m_cache.value();
        std::optional<Entity> result;
        context.performAndWait([&] {
            result = m_fetch(key, context);
            if (hasValue(result))
                m_cache = LookupCache::found(*result);
            else
                m_cache = LookupCache::notFound();
        });
        if (!hasValue(result))
            return std::nullopt;
        return result;
    }

private:
    static bool hasValue(const std::optional<Entity>& value)
    {
        if (!value)
            return false;
        if constexpr (std::is_pointer_v<Entity>)
            return *value != nullptr;
        else
            return true;
    }

    LookupCache m_cache = LookupCache::undefined();
    Fetch m_fetch;
};
