// The analytics error domain keeps the text and numbers the analytics
// service and the logs read, under both of its names.
#include "core/sync/EncryptedLogs/PathlogErrors.h"

#include <gtest/gtest.h>

TEST(PathlogErrors, one_domain_under_both_names_with_codes_that_never_collide)
{
    EXPECT_EQ(PathlogErrorDomain, QStringLiteral("PathlogErrorDomain"));
    EXPECT_EQ(&EventLoggingFileUploadErrorDomain, &PathlogErrorDomain);
    EXPECT_EQ(PathlogErrorEventNameEmpty, 0);
    EXPECT_EQ(PathlogErrorInvalidHTTPResponse, 11);
    // The upload's codes follow the event checks' last code.
    EXPECT_EQ(EventLoggingFileMissing, PathlogErrorInvalidHTTPResponse + 1);
    EXPECT_EQ(EventLoggingCancelledByDelegate, 13);
}
