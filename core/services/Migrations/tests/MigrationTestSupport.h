#pragma once
// Helpers for the migration tests: running a block to its completion on a
// store, reading what a store holds, and waiting without hanging.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Migrations/QMDataModelMigration.h"
#include "core/services/Migrations/QMDataModelMigrationOperation.h"
#include "core/services/Migrations/QMMigrationSupport.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>

namespace migrationtest {

inline constexpr std::chrono::seconds hangGuard { 120 };

// Fires once; waits with a generous guard against hangs.
class Signal {
public:
    void fire()
    {
        std::call_once(m_once, [this] { m_promise.set_value(); });
    }
    bool wait() { return m_future.wait_for(hangGuard) == std::future_status::ready; }
    bool hasFired() { return m_future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

private:
    std::once_flag m_once;
    std::promise<void> m_promise;
    std::future<void> m_future = m_promise.get_future();
};

// Runs `block` as a migration operation would (private context, author
// "Migration", automated changes), without writing a record; answers what
// the block reported. A block that never completes fails the test.
inline std::optional<QMError> runBlock(QMTestStore& store, const QMDataModelMigration::Block& block)
{
    QMRegisterValueTransformers();
    auto context
        = QMDataModelMigrationOperation::makeMigrationContext(&store.coordinator(), QMMigrationTransactionAuthor);
    auto result = std::make_shared<std::promise<std::optional<QMError>>>();
    auto future = result->get_future();
    block(*context, [result](const std::optional<QMError>& error) { result->set_value(error); });
    if (future.wait_for(hangGuard) != std::future_status::ready) {
        ADD_FAILURE() << "the migration block never called its completion";
        return std::nullopt;
    }
    std::optional<QMError> error = future.get();
    // Let work the block queued on its context finish before the context goes.
    context->performAndWait([] {});
    return error;
}

// Runs `body` on a fresh private context of the store (its view of the
// saved store) and waits for it.
template <class Body> void inFreshContext(QMTestStore& store, Body body)
{
    // Entries store their time zone through a registered transformer.
    QMRegisterValueTransformers();
    std::unique_ptr<QMManagedObjectContext> context = store.newPrivateContext();
    context->performAndWait([&] { body(*context); });
}

// Builds a fixture in a private context of `store` and saves it.
template <class Build> void fixture(QMTestStore& store, Build build)
{
    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        build(context);
        QMTestStore::save(context);
    });
}

// Every saved object of `T`.
template <class T> int countOf(QMTestStore& store)
{
    int count = 0;
    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        count = int(QMMigrationFetch<T>(context, T::fetchRequest()).valueOr({}).size());
    });
    return count;
}

// An entry with `uuid` in `journal`, inserted into `context`.
inline QMEntry* entry(platform::ManagedObjectContext& context, const QString& uuid, QMJournal* journal)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setUuid(uuid);
    entry->setJournal(journal);
    return entry;
}

} // namespace migrationtest
