#pragma once
// Small helpers on contexts, managed objects and index sets.

#include "qmcoremodel_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <functional>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

template <typename R> struct QMIsResult : std::false_type {
};
template <typename T> struct QMIsResult<QMResult<T>> : std::true_type {
};

// Runs `block` on the context's queue (inline when already there), waits,
// and returns exactly what the block returned: its value or its error.
// `block` returns a QMResult<T> and does not outlive the call.
template <typename F>
auto performThrowingAndWait(platform::ManagedObjectContext& context, F&& block) -> std::invoke_result_t<F&>
{
    using Result = std::invoke_result_t<F&>;
    static_assert(QMIsResult<Result>::value, "the block must return a QMResult");
    std::optional<Result> slot;
    context.performAndWait([&] { slot.emplace(block()); });
    return std::move(*slot);
}

// Runs `block` on the context's queue, later, unless the context is gone by
// then: for completions of asynchronous work that may outlive the context.
// The context's own perform() is not used for the hop, as a block it queues
// keeps the context's address and runs even after the context died.
QMCOREMODEL_EXPORT void performIfAlive(
    const platform::ManagedObjectContext::WeakRef& context, std::function<void(platform::ManagedObjectContext&)> block);

// Whether `object` has been saved to the store: a count of its row as
// stored, ignoring the context's pending changes. False for an object
// without a context, for one inserted but not yet saved, and when counting
// fails (logged). May be called from any thread.
QMCOREMODEL_EXPORT bool existsInPersistentStore(platform::ManagedObject* object);

// A new index set holding `indexes` without `removed`; `indexes` is unchanged.
QMCOREMODEL_EXPORT std::set<quint64> removingIndexes(
    const std::set<quint64>& indexes, const std::set<quint64>& removed);
