#pragma once
// Fresh core preferences with the in-memory reply cap set, installed as the
// shared ones for the life of the object; the earlier ones come back after.

#include "core/foundation/Preferences/QMPrefs.h"

#include <gtest/gtest.h>

namespace testsupport {

class ScopedReplyCap {
public:
    explicit ScopedReplyCap(qint64 bytes)
        : m_previous(QMPrefs::sharedPrefs())
    {
        QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
        EXPECT_TRUE(prefs.ok());
        if (!prefs.ok())
            return;
        prefs.value()->setMaximumInMemoryReplyBytes(bytes);
        QMPrefs::setSharedPrefs(prefs.value());
    }
    ~ScopedReplyCap()
    {
        // The stored value would reach any preferences on the same domain.
        if (QMPrefs* mine = QMPrefs::sharedPrefs(); mine && mine != m_previous)
            mine->defaults()->removeObjectForKey(
                mine->rawDefaultsKeyForKey(QStringLiteral("maximumInMemoryReplyBytes")));
        QMPrefs::setSharedPrefs(m_previous ? std::static_pointer_cast<QMPrefs>(m_previous->shared_from_this())
                                           : std::shared_ptr<QMPrefs>());
    }
    ScopedReplyCap(const ScopedReplyCap&) = delete;
    ScopedReplyCap& operator=(const ScopedReplyCap&) = delete;

private:
    QMPrefs* m_previous;
};

} // namespace testsupport
