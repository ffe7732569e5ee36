#pragma once
// Coarse bucket names for analytics: exact counts and sizes never leave the
// device. The names are exact values the analytics service receives.

#include "qmcoreservices_export.h"
#include <QString>

#include <cstdint>

class QMCORESERVICES_TESTING_EXPORT QMAnalytics {
public:
    static QString bucketNameForEntryCount(uint64_t count);
    static QString bucketNameForCharCount(uint64_t count);
    static QString bucketNameForWordCount(uint64_t count);
    // Up to 50 the count itself.
    static QString bucketNameForTagCount(uint64_t count);
    // Binary megabytes; zero and negative sizes give "0".
    static QString bucketNameForExportFileSize(int64_t size);
    // `fraction` 1 means 100 %; zero, negative and NaN give "0%".
    static QString bucketNameForPercentage(float fraction);
    // "Yes" or "No".
    static QString paramNameForBool(bool value);
};
