#pragma once
// What a program's composition test checks, in a fresh process of the test
// program (runSelf of a DISABLED_ helper): before the composition nothing is
// installed, after it every shared object its code reaches answers, and
// once it ends each is gone again.
//
// A probe reaches one shared object the way the program's code does and
// says whether it answered with an installed object; a report of a missing
// object (caught here, never logged) counts as no answer.

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Body/QMMarkdownParser.h"
#include "core/foundation/Logging/QMErrorReporter.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "core/foundation/Preferences/QMTempPrefs.h"

#include "platform/foundation/SharedObjects.h"
#include "platform/keychain/Keychain.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace compositiontest {

struct Probe {
    QString accessor;
    // True when it was given an object (an accessor that never reports a
    // missing object answers null instead).
    std::function<bool()> reach;
};

// The objects of QMXInstallProcessServices, which every program installs.
inline std::vector<Probe> processServiceProbes()
{
    return {
        { QStringLiteral("QMPrefs::shared()"), [] { return QMPrefs::sharedPrefs() == &QMPrefs::shared(); } },
        { QStringLiteral("QMXPrefs::sharedPrefs()"),
            [] { return QMPrefs::sharedPrefs() == &QMXPrefs::sharedPrefs(); } },
        { QStringLiteral("QMTempPrefs::shared()"), [] { return &QMTempPrefs::shared() != nullptr; } },
        { QStringLiteral("platform::Keychain::shared()"),
            [] { return platform::Keychain::shared().backend() != nullptr; } },
        { QStringLiteral("CryptoKeyManager::keyDirectoryURL()"),
            [] { return CryptoKeyManager::keyDirectoryURL().contains(QStringLiteral("/Group Containers/")); } },
        { QStringLiteral("Remarkable::shared()"), [] { return Remarkable::shared() != nullptr; } },
        { QStringLiteral("Remarkable::sharedWithCheckboxParsing()"),
            [] { return Remarkable::sharedWithCheckboxParsing()->parsesCheckboxes(); } },
        { QStringLiteral("Remarkable::sharedTextOnly()"),
            [] { return !Remarkable::sharedTextOnly()->rendersRawHTML(); } },
        { QStringLiteral("QMNetworkMonitor::shared()"), [] { return QMNetworkMonitor::shared() != nullptr; } },
        { QStringLiteral("QMReverseGeocodingService::shared()"),
            [] { return QMReverseGeocodingService::shared() == QMReverseGeocodingService::builtIn(); } },
        { QStringLiteral("QMErrorReporter::sharedReporter()"),
            [] { return QMErrorReporter::sharedReporter() != nullptr; } },
        { QStringLiteral("QMImageCache::sharedImageCache()"),
            [] { return QMImageCache::sharedImageCache() != nullptr; } },
    };
}

inline std::vector<Probe> withProbes(std::vector<Probe> probes, const std::vector<Probe>& more)
{
    probes.insert(probes.end(), more.begin(), more.end());
    return probes;
}

// For a test that needs the kit's preferences as the program has them: the
// installed ones when they are the kit's, else new ones over the group's
// suite installed as the core's shared preferences (they stay installed).
inline QMXPrefs& installedKitPrefs()
{
    if (auto* installed = dynamic_cast<QMXPrefs*>(QMPrefs::sharedPrefs()))
        return *installed;
    QMResult<std::shared_ptr<QMXPrefs>> made = QMXPrefs::createAndRegisterDefaults(true);
    if (!made)
        qFatal("The group's preferences suite is unusable: %s", qPrintable(made.error().description()));
    QMPrefs::setSharedPrefs(*made);
    return **made;
}

// The accessors of `probes` that did not answer.
inline QStringList unanswered(const std::vector<Probe>& probes)
{
    QStringList missing;
    for (const Probe& probe : probes) {
        platform::MissingSharedObjects catcher;
        const bool answered = probe.reach();
        if (!answered || !catcher.names().isEmpty())
            missing.append(probe.accessor);
    }
    return missing;
}

inline QStringList accessorsOf(const std::vector<Probe>& probes)
{
    QStringList accessors;
    for (const Probe& probe : probes)
        accessors.append(probe.accessor);
    return accessors;
}

} // namespace compositiontest

#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

namespace compositiontest {

// The body of a program's DISABLED_ helper test, which runs in a fresh
// process: nothing answers before `compose` makes the composition, every
// probe answers while it lives, and nothing once it ended.
template <typename Compose> void checkCompositionOfFreshProcess(const std::vector<Probe>& probes, Compose compose)
{
    const QStringList all = accessorsOf(probes);
    EXPECT_EQ(unanswered(probes), all) << "installed before the composition";
    {
        const auto composition = compose();
        EXPECT_EQ(unanswered(probes), QStringList()) << "not installed by the composition";
    }
    EXPECT_EQ(unanswered(probes), all) << "left installed after the composition ended";
}

// The parent's half: runs `helper` ("Suite.DISABLED_name") in a fresh process.
inline void expectHelperPassesInAFreshProcess(const QString& helper)
{
    const testsupport::SelfRun child = testsupport::runSelf(helper);
    EXPECT_TRUE(child.helperPassed()) << child.output.toStdString();
}

} // namespace compositiontest
