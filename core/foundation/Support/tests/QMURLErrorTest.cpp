// The URL loading domain keeps the texts and numbers logs, crash reports and
// older installations carry, and only its not-connected error counts as
// being offline.
#include "core/foundation/Support/QMOfflineError.h"
#include "core/foundation/Support/QMURLError.h"

#include <gtest/gtest.h>

#include <utility>

// Pins error numbers and domain text as literals, so that renumbering or renaming a constant fails
// here. The first test compares each named code with its number; the second builds errors from a
// stored domain and code and asks whether they mean being offline.
TEST(QMURLError, domain_and_codes_keep_their_classic_values)
{
    EXPECT_EQ(QMURLErrorDomain, QStringLiteral("NSURLErrorDomain"));
    // Comparing addresses shows that both names refer to one object, not to two strings with equal
    // text.
    EXPECT_EQ(&NSURLErrorDomain, &QMURLErrorDomain);
    const std::pair<int, int> codes[] = {
        { QMURLErrorUnknown, -1 },
        { QMURLErrorCancelled, -999 },
        { QMURLErrorBadURL, -1000 },
        { QMURLErrorTimedOut, -1001 },
        { QMURLErrorUnsupportedURL, -1002 },
        { QMURLErrorCannotConnectToHost, -1004 },
        { QMURLErrorNetworkConnectionLost, -1005 },
        { QMURLErrorNotConnectedToInternet, -1009 },
        { QMURLErrorBadServerResponse, -1011 },
        { QMURLErrorFileDoesNotExist, -1100 },
        { NSURLErrorFileDoesNotExist, -1100 },
        { QMURLErrorDataLengthExceedsMaximum, -1103 },
        { QMURLErrorSecureConnectionFailed, -1200 },
        { QMURLErrorServerCertificateUntrusted, -1202 },
    };
    for (const auto& [named, value] : codes)
        EXPECT_EQ(named, value);
}

// Domain and code must both match: -1001 in the URL domain is not offline, and neither is -1009 in
// another domain.
TEST(OfflineError, only_the_url_loading_not_connected_error_counts)
{
    const struct {
        QString domain;
        int code;
        bool offline;
    } cases[] = {
        { QStringLiteral("NSURLErrorDomain"), -1009, true },
        { QStringLiteral("NSURLErrorDomain"), -1001, false },
        { QMPOSIXErrorDomain, -1009, false },
        { QStringLiteral("QMOtherErrorDomain"), -1009, false },
    };
    // The rows carry no name, so a failure prints the domain and code to tell which one it was.
    for (const auto& c : cases)
        EXPECT_EQ(isNotConnectedToInternet(QMError::fromRecord(c.domain, c.code)), c.offline)
            << c.domain.toStdString() << " " << c.code;
}
