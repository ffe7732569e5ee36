#pragma once
// A test store installed as the process's shared store stack for the life
// of the object, for code that reaches the store through QMStoreStack.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/Store/QMStoreStack.h"

#include <memory>

class QMTestStoreStack : public QMStoreStack {
public:
    QMTestStoreStack() = default;
    // A file store at `path` (its media folders beside it).
    explicit QMTestStoreStack(const QString& path)
        : store(path)
    {
    }

    platform::PersistentStoreCoordinator& coordinator() override { return store.coordinator(); }
    platform::ManagedObjectContext& mainContext() override { return store.mainContext(); }
    std::unique_ptr<QMManagedObjectContext> contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType) override
    {
        return store.newPrivateContext();
    }
    QMTestStore store;
};

// Installs a fresh QMTestStoreStack as the shared stack; puts the previous
// one back when destroyed.
class QMSharedTestStoreStack {
public:
    QMSharedTestStoreStack()
        : m_saved(QMStoreStack::exchangeShared(stack))
    {
    }
    ~QMSharedTestStoreStack() { QMStoreStack::exchangeShared(std::move(m_saved)); }
    QMSharedTestStoreStack(const QMSharedTestStoreStack&) = delete;
    QMSharedTestStoreStack& operator=(const QMSharedTestStoreStack&) = delete;

    const std::shared_ptr<QMTestStoreStack> stack = std::make_shared<QMTestStoreStack>();

private:
    std::shared_ptr<QMStoreStack> m_saved;
};
