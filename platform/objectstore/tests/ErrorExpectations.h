#pragma once
// Checks that a call failed for the expected reason, not just that it failed:
//   EXPECT_TRUE(failedWith(coordinator.fetchRows(bad), ObjectStoreErrorDomain, PredicateInvalidError));

#include "platform/foundation/QMError.h"
#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <gtest/gtest.h>

namespace storetest {

template <typename Result>::testing::AssertionResult failedWith(const Result& result, const QString& domain, int code)
{
    if (result.ok())
        return ::testing::AssertionFailure() << "succeeded; expected " << domain.toStdString() << " " << code;
    if (result.error().domain() != domain || result.error().code() != code)
        return ::testing::AssertionFailure() << "failed with " << result.error().description().toStdString()
                                             << "; expected " << domain.toStdString() << " " << code;
    return ::testing::AssertionSuccess();
}

} // namespace storetest
