// The composition of the application: shared objects installed in order while it lives, the
// diagnostics' sync status file, url opening and activity.
#include "Quillmark/Shell/QuillmarkComposition.h"

#include "Quillmark/Links/QMXQuillmarkURLDispatcher.h"
#include "Quillmark/Marketing/QMXBrazeManager.h"
#include "Quillmark/Shell/QMXAppPlatformSupport.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"

#include "core/services/Diagnostics/QMDiagnosticReportGenerator.h"
#include "core/services/Diagnostics/QMDiagnosticServices.h"
#include "core/model/Model/QMAppPlatform.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/sync/WebClient/QMNetwork.h"

#include "widgets/QMWidgetManager.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace {

// Checks that a QuillmarkComposition installs the application's process-wide objects when it is
// constructed and takes them back when it is destroyed. Each probe pairs the name of an accessor
// with a test of whether its object is in place, added to the probes for the process services.
// They are evaluated in a fresh process, where no other test can have installed anything. The
// remaining tests build compositions in this process to check the order, the diagnostics and the
// active state, or use the platform support on its own.
std::vector<compositiontest::Probe> applicationProbes()
{
    return compositiontest::withProbes(compositiontest::processServiceProbes(),
        {
            { QStringLiteral("QMAppPlatform::shared()"), [] { return QMAppPlatform::shared() != nullptr; } },
            { QStringLiteral("QMWidgetManager::shared()"), [] { return QMWidgetManager::shared() != nullptr; } },
            { QStringLiteral("QMDiagnosticServices::makeSyncStatusGenerator()"),
                [] { return QMDiagnosticServices::makeSyncStatusGenerator() != nullptr; } },
            { QStringLiteral("QMXBrazeManager::shared()"),
                [] { return QMXBrazeManager::shared().parent() == nullptr; } },
        });
}

} // namespace

// The DISABLED_ prefix keeps GoogleTest from running this in a normal pass. The next test names it
// by its full name to have it run in a new process, so the two names must change together.
TEST(QuillmarkComposition, DISABLED_fresh_process)
{
    // Passed as a factory, so that the check itself decides when the composition begins and ends
    // and can probe outside its lifetime.
    compositiontest::checkCompositionOfFreshProcess(
        applicationProbes(), [] { return std::make_unique<QuillmarkComposition>(); });
}

TEST(QuillmarkComposition, installs_every_shared_object_the_application_reaches_only_while_it_lives)
{
    compositiontest::expectHelperPassesInAFreshProcess(QStringLiteral("QuillmarkComposition.DISABLED_fresh_process"));
}

TEST(QuillmarkComposition, installs_in_order_with_logging_started_right_after_the_preferences)
{
    // Holding the old cache keeps its address in use, so a different pointer later on really means
    // a different cache.
    const std::shared_ptr<QMImageCache> cacheBefore = QMImageCache::sharedImageCache();
    bool prefsInstalledAtLogging = false;
    bool cacheStillOldAtLogging = false;
    {
        // The callback runs during construction, at the point where logging starts. The
        // preferences must already be the application's own type, which the cast proves, while the
        // image cache, a later entry in the list, must still be the old one. Both flags start as
        // false, so a callback that is not called fails too.
        const QuillmarkComposition composition([&] {
            prefsInstalledAtLogging = dynamic_cast<QMXPrefs*>(QMPrefs::sharedPrefs()) != nullptr;
            cacheStillOldAtLogging = QMImageCache::sharedImageCache() == cacheBefore;
        });
        // Compares order as well as content: a new shared object has to be added here at the
        // position where it is installed.
        EXPECT_EQ(composition.installed(),
            QStringList({ "QMXPrefs", "QMTempPrefs", "platform::Keychain", "CryptoKeyManager", "Remarkable",
                "QMNetworkMonitor", "QMReverseGeocodingService", "QMLocation details lookup", "QMErrorReporter",
                "QMImageCache", "QMAppPlatform", "QMWidgetManager", "QMDiagnosticServices", "QMXBrazeManager" }));
        EXPECT_NE(QMImageCache::sharedImageCache(), cacheBefore);
    }
    EXPECT_TRUE(prefsInstalledAtLogging);
    EXPECT_TRUE(cacheStillOldAtLogging);
}

TEST(QuillmarkComposition, the_diagnostics_report_carries_the_sync_status_file_while_the_application_lives)
{
    // Builds a new generator on each call, because what registerAllFileGenerators finds depends on
    // whether a composition is alive at that moment.
    const auto reportFiles = [] {
        QMDiagnosticReportGenerator generator;
        generator.registerAllFileGenerators();
        QStringList names;
        for (const auto& file : generator.fileGenerators())
            names.append(file ? file->fileName() : QStringLiteral("(null)"));
        return names;
    };
    {
        const QuillmarkComposition composition;
        EXPECT_EQ(reportFiles().count(QStringLiteral("syncStatus.json")), 1) << reportFiles().join(u' ').toStdString();
    }
    // The composition ended with the block above, and its sync status file must have gone with it.
    EXPECT_FALSE(reportFiles().contains(QStringLiteral("syncStatus.json")));
}

TEST(QuillmarkComposition, the_platform_support_opens_urls_with_a_scheme_and_our_own_through_the_delegate)
{
    QStringList opened;
    QMXAppPlatformSupport withDelegate([&opened](const QUrl& url) { opened.append(url.toString()); });
    // An empty function stands for an application without a delegate to receive its own URLs.
    QMXAppPlatformSupport withoutDelegate({});
    // Web and mail addresses can be opened either way, our own entry URL only with a delegate, and
    // text without a scheme or an empty string in neither case.
    const struct {
        QString url;
        bool withDelegate;
        bool withoutDelegate;
    } cases[] = {
        { QStringLiteral("https://example.org/page"), true, true },
        { QStringLiteral("mailto:someone@example.org"), true, true },
        { QMXQuillmarkURLDispatcher::urlForViewingEntryWithID(QStringLiteral("ABC")).toString(), true, false },
        { QStringLiteral("no scheme at all"), false, false },
        { QString(), false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withDelegate.canOpenURL(QUrl(c.url)), c.withDelegate) << c.url.toStdString();
        EXPECT_EQ(withoutDelegate.canOpenURL(QUrl(c.url)), c.withoutDelegate) << c.url.toStdString();
    }
    // Only these two are really opened. The entry URL reaches the callback and the text without a
    // scheme is dropped, so the list holds one item. The web and mail addresses are merely asked
    // about, so the test starts no browser or mail program.
    withDelegate.openURL(QMXQuillmarkURLDispatcher::urlForViewingEntryWithID(QStringLiteral("ABC")));
    withDelegate.openURL(QUrl(QStringLiteral("no scheme at all")));
    EXPECT_EQ(
        opened, QStringList({ QMXQuillmarkURLDispatcher::urlForViewingEntryWithID(QStringLiteral("ABC")).toString() }));
    EXPECT_EQ(withDelegate.sharedApplication(), QCoreApplication::instance());
    EXPECT_FALSE(withDelegate.isUserInterfaceRTL());
    // Any of the three will do, as the state depends on how the test process is run.
    EXPECT_TRUE(QStringList({ "active", "inactive", "background" }).contains(withDelegate.appStateDescription()));
}

TEST(QuillmarkComposition, the_application_counts_as_active_whichever_window_has_the_focus)
{
    // Must stay alive for the whole test, since it installs the platform object that is read
    // below.
    const QuillmarkComposition composition;
    const std::shared_ptr<QMAppPlatformSupport> platform = QMAppPlatform::shared();
    ASSERT_NE(platform, nullptr);
    // No window of ours has the focus here, as when the user works in another
    // program: the core still sees the application running.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_TRUE(platform->isActive());
    EXPECT_FALSE(platform->isBackgrounded());
    EXPECT_EQ(platform->appStateDescription(), QStringLiteral("active"));

    // So a request that timed out is told on the status board, not taken
    // for a side effect of the application sleeping.
    QMNetServicesStatus::Environment environment;
    // An invalid date means no recorded return to the application, so a recent resume cannot be
    // the reason for ignoring the timeout.
    environment.appResumeDate = [] { return QDateTime(); };
    const QMNetServicesStatus board(environment);
    const QMNetServicesStatusValue timedOut
        = QMNetServicesStatusValue::error(QMError(QMURLErrorDomain, QMURLErrorTimedOut));
    // The timeout keeps its error kind instead of being filtered out, which is what the user sees
    // on the board.
    EXPECT_EQ(board.statusIgnoringEarlyTimeouts(timedOut).kind(), QMNetServicesStatusValue::Kind::error);
}
