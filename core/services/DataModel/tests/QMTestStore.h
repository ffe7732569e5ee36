#pragma once
// A store of the system's current model for tests: one coordinator over a
// fresh in-memory store (or a file in a scratch directory), a main-queue
// context (the test's thread is the main thread) and private contexts on
// demand. Entities come out as their hand-written classes.

#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/objectstore/model/ManagedObjectModel.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <memory>

class QMTestStore {
public:
    // An in-memory store; `path` names a file store instead.
    explicit QMTestStore(const QString& path = {});
    ~QMTestStore();

    // The current version of the shipped model, loaded once.
    static const platform::ManagedObjectModel& model();

    platform::PersistentStoreCoordinator& coordinator() { return *m_coordinator; }
    QMManagedObjectContext& mainContext() { return *m_mainContext; }
    std::unique_ptr<QMManagedObjectContext> newPrivateContext();
    // Saves on the context's queue; a failure fails the running test.
    static void save(platform::ManagedObjectContext& context);

private:
    std::unique_ptr<platform::PersistentStoreCoordinator> m_coordinator;
    std::unique_ptr<QMManagedObjectContext> m_mainContext;
};
