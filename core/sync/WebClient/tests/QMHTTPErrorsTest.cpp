// The network layer's two error domains keep the texts and the client's own
// web codes that callers, logs and the other processes compare with.
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <gtest/gtest.h>

#include <utility>

TEST(QMHTTPErrors, domains_and_web_codes_keep_their_values)
{
    EXPECT_EQ(QMHTTPErrorDomain, QStringLiteral("QMHTTPErrorDomain"));
    EXPECT_EQ(QMWebErrorDomain, QStringLiteral("QMWebErrorDomain"));
    const std::pair<int, int> codes[] = {
        { QMWebErrorSyncTimedOut, -1 },
        { QMWebErrorInvalidResponse, -100 },
        { QMWebErrorDeletedUser, -101 },
        { QMWebErrorUndecodableText, -104 },
    };
    for (const auto& [named, value] : codes) {
        EXPECT_EQ(named, value);
        EXPECT_TRUE(QMWebErrorCodeIsClientSide(named)) << named;
    }
    EXPECT_FALSE(QMWebErrorCodeIsClientSide(0));
    EXPECT_FALSE(QMWebErrorCodeIsClientSide(QMHTTPStatusNotFound));
}
