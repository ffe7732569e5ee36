#pragma once
// Helpers for the context tests: a coordinator with one store on the
// journal model (or another), saved sample rows, and short fetch helpers.

#include "StoreTestSupport.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace contexttest {

// Owner has one to-many relationship to Item per delete rule ("nullified",
// "cascaded", "denied", "untouched"), each with a to-one inverse on Item.
const platform::ManagedObjectModel& deleteRulesModel();

class ContextTest : public ::testing::Test {
protected:
    explicit ContextTest(const platform::ManagedObjectModel& model = storetest::journalModel());
    void SetUp() override;

    std::unique_ptr<platform::ManagedObjectContext> newContext();
    // Saves `context`, failing the test on error.
    void saveOrFail(platform::ManagedObjectContext& context);
    // The values of `key` of the objects a fetch returns, in order.
    QStringList fetchTitles(platform::ManagedObjectContext& context, const platform::FetchRequest& request,
        const QString& key = QStringLiteral("title"));

    platform::PersistentStoreCoordinator coordinator;
    std::shared_ptr<platform::PersistentStore> store;
};

} // namespace contexttest
