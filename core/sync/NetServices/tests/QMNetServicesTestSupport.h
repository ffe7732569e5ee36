#pragma once
// Small helpers of the net-services tests.

#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <functional>

namespace net_services_test_support {

// Runs the main queue until `done` holds, then once more for what that
// queued; false after 30 s (a bound for a broken start, not a timing check).
inline bool drainUntil(const std::function<bool()>& done)
{
    const bool held = platform::runMainQueueUntil(done, std::chrono::seconds(30));
    platform::DispatchQueue::drainMainQueue();
    return held;
}

// Shared preferences that keep what is written (the pause lives there).
inline void ensureSharedPrefs()
{
    if (QMPrefs::sharedPrefs())
        return;
    auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(
        QStringLiteral("com.quillmark.tests.netservices"), QStringLiteral("QM"));
    ASSERT_TRUE(prefs.ok());
    QMPrefs::setSharedPrefs(*prefs);
}

} // namespace net_services_test_support
