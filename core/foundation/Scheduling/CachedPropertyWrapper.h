#pragma once
// Cached<Value, Owner>: a stored member of a class whose value is computed
// from the owning object on first read and kept until refresh(). It is used
// only through its owner: the static accessors take the owner and the member
// pointer of the wrapper inside it.
//
//   class Journal {
//   public:
//       QString title() { return Cached<QString, Journal>::read(*this, &Journal::m_title); }
//       void invalidate() { m_title.refresh(); }
//   private:
//       Cached<QString, Journal> m_title{[](Journal& j) { return j.computeTitle(); }};
//   };
//
// No locking: one thread at a time uses a given property, as for any member.

#include <QtGlobal>

#include <functional>
#include <optional>
#include <utility>

template <typename Value, typename Owner> class Cached {
public:
    using CreationBlock = std::function<Value(Owner&)>;
    using Storage = Cached Owner::*;

    explicit Cached(CreationBlock creationBlock)
        : m_creationBlock(std::move(creationBlock))
    {
    }

    // The cached value, computed first (with the owner) when there is none.
    static Value read(Owner& object, Storage storage) { return fill(object, storage); }

    // Caches `value` without computing anything.
    static void write(Owner& object, Storage storage, Value value)
    {
        (object.*storage).m_cachedValue = std::move(value);
    }

    // Reads (computing if needed), lets `change` alter the value, keeps it.
    template <typename Change> static void modify(Owner& object, Storage storage, Change&& change)
    {
        Value value = fill(object, storage);
        std::forward<Change>(change)(value);
        write(object, storage, std::move(value));
    }

    // Drops the cached value; the next read computes it again.
    void refresh() { m_cachedValue.reset(); }

    bool hasCachedValue() const { return m_cachedValue.has_value(); }

    // Only the owner-based accessors may be used; reaching the value without
    // an owner is a programming error that stops the process.
    [[noreturn]] Value& wrappedValue() const { qFatal("Fatal error: This should not get called"); }

private:
    static Value& fill(Owner& object, Storage storage)
    {
        Cached& wrapper = object.*storage;
        if (!wrapper.m_cachedValue) {
            // Computed before storing, so the creation block may read the owner.
            Value created = wrapper.m_creationBlock(object);
            (object.*storage).m_cachedValue = std::move(created);
        }
        return *(object.*storage).m_cachedValue;
    }

    CreationBlock m_creationBlock;
    std::optional<Value> m_cachedValue;
};
