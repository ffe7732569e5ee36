#pragma once
// Fixture of the generated-class tests: a coordinator on the test model
// (read from the same model file the classes were generated from) with one
// in-memory store, and main-queue contexts on it.

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace codegentest {

const platform::ManagedObjectModel& notesModel();

class NotesStoreTest : public ::testing::Test {
protected:
    NotesStoreTest();
    void SetUp() override;

    std::unique_ptr<platform::ManagedObjectContext> newContext();
    void saveOrFail(platform::ManagedObjectContext& context);

    platform::PersistentStoreCoordinator coordinator;
};

} // namespace codegentest
