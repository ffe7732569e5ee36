#pragma once
// A small stand-in for the system's model in the store-side tests: journals
// (one may be the trash), entries with tags and attachments (an abstract
// parent with one concrete kind), and sample entities with classes of their
// own for the class-based helpers. One in-memory store per fixture.

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include <memory>

namespace storeside {

// Classes registered for "SampleNote" (and its sub-entity "SampleChecklist",
// which has its own class) and "SampleMemo".
class SampleNote : public platform::ManagedObject { };
class SampleChecklist : public SampleNote { };
class SampleMemo : public platform::ManagedObject { };

const platform::ManagedObjectModel& sampleModel();

class StoreSideTest : public ::testing::Test {
protected:
    StoreSideTest();
    void SetUp() override;

    std::unique_ptr<platform::ManagedObjectContext> newContext();
    // Saves on the context's queue, failing the test on error.
    void saveOrFail(platform::ManagedObjectContext& context);
    // Inserts an object with `values` on the context's queue.
    platform::ManagedObject* insert(
        platform::ManagedObjectContext& context, const QString& entity, const QVariantMap& values = {});

    platform::PersistentStoreCoordinator coordinator;
};

} // namespace storeside
