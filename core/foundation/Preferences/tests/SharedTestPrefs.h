#pragma once
// For tests in a program whose composition installs no preferences: the
// core's preferences with their registered defaults. Without them the shared
// object is inert and reads every setting as empty, so a limit reads as 0.

#include "core/foundation/Preferences/QMPrefs.h"

#include <memory>

namespace prefs_test {

inline void installCorePrefsUnlessInstalled()
{
    if (QMPrefs::sharedPrefs())
        return;
    if (QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting())
        QMPrefs::setSharedPrefs(*prefs);
}

} // namespace prefs_test
