// The object store's own tests run with the context confinement check on (unless QM_CONTEXT_CONFINEMENT=0):
// any use of a context or its objects off the context's queue stops the program.
#include "platform/objectstore/context/ContextConfinement.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

class ConfinementCheckOn : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qgetenv("QM_CONTEXT_CONFINEMENT") != "0")
            platform::setContextConfinementChecked(true);
    }
};

[[maybe_unused]] ::testing::Environment* const confinementCheckOn
    = ::testing::AddGlobalTestEnvironment(new ConfinementCheckOn);

} // namespace
