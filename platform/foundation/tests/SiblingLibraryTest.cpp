// A sibling library opens beside the program or in its lib folder, and what is missing is named.
#include "platform/foundation/Process/SiblingLibrary.h"

#include <gtest/gtest.h>

namespace {
void siblingLibraryAnchor() { }
} // namespace

TEST(SiblingLibraryTest, opens_a_library_beside_the_program_or_in_its_lib_folder_and_names_what_is_missing)
{
    // The test program lives in bin/, the libraries in lib/ beside it.
    const QMResult<void*> found = platform::openSiblingLibrary(
        reinterpret_cast<const void*>(&siblingLibraryAnchor), QStringLiteral("libplatform_foundation.so"));
    ASSERT_TRUE(found) << qPrintable(found.error().description());
    EXPECT_NE(*found, nullptr);

    const QMResult<void*> missing = platform::openSiblingLibrary(
        reinterpret_cast<const void*>(&siblingLibraryAnchor), QStringLiteral("libno_such_library.so"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().description().contains(QStringLiteral("libno_such_library.so")))
        << qPrintable(missing.error().description());
}
