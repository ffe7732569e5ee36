// Installing the process-wide objects in order, after tightening private folders, and removing them
// in reverse once the store work has ended.
#include "QMXKit/DataModel/QMXProcessComposition.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/DataModel/QMXImageCachePreparation.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Body/QMMarkdownParser.h"
#include "core/services/CrashReporting/QMLogErrorReporter.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/sync/NetServices/Network/QMPathNetworkMonitor.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "core/entities/Places/Geocoding/QMPlaceReverseGeocodingService.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/model/Store/QMStoreWork.h"
#include "core/services/DataModel/QMDataModel.h"

#include "platform/foundation/Process/PrivateFolders.h"
#include "platform/foundation/SharedObjects.h"
#include "platform/keychain/Keychain.h"
#include "platform/player/MediaBackend.h"

#include <QDir>

#include <chrono>

void QMXInstallProcessServices(platform::Composition& composition, const std::function<void()>& startLogging)
{
    // Before anything writes there: what an earlier version left readable
    // by others becomes the user's alone.
    platform::tightenPrivateFolders();
    composition.install(
        QStringLiteral("QMXPrefs"),
        [] {
            QMResult<std::shared_ptr<QMXPrefs>> prefs = QMXPrefs::createAndRegisterDefaults(true);
            if (!prefs)
                qFatal("The group's preferences suite is unusable: %s", qPrintable(prefs.error().description()));
            QMPrefs::setSharedPrefs(*prefs);
        },
        [] { QMPrefs::setSharedPrefs(nullptr); });
    if (startLogging)
        startLogging();
    composition.install(
        QStringLiteral("QMTempPrefs"), [] { QMTempPrefs::setShared(std::make_shared<QMTempPrefs>()); },
        [] { QMTempPrefs::setShared(nullptr); });
    composition.install(
        QStringLiteral("platform::Keychain"), [] { platform::Keychain::setSystemBackendInstalled(true); },
        [] { platform::Keychain::setSystemBackendInstalled(false); });
    // Every program of the group reads the sync keys from the shared
    // container; a program's own folder of earlier versions moves there.
    composition.install(
        QStringLiteral("CryptoKeyManager"),
        [] {
            const QString container = QuillmarkConfig::sharedConfig().groupContainerURL().toLocalFile();
            if (container.isEmpty())
                return;
            CryptoKeyManager::setAppGroupContainer(container);
            CryptoKeyManager::moveKeyFiles(
                CryptoKeyManager::perProgramKeyDirectory(), QDir(container).filePath(QStringLiteral("SyncKeys")));
        },
        [] { CryptoKeyManager::setAppGroupContainer(QString()); });
    composition.install(
        QStringLiteral("Remarkable"), [] { Remarkable::setSharedParsersInstalled(true); },
        [] { Remarkable::setSharedParsersInstalled(false); });
    // Path handlers may still run while the process ends: the monitor is
    // stopped and kept for the rest of the process.
    static std::shared_ptr<QMNetworkMonitor>* monitor = nullptr;
    composition.install(
        QStringLiteral("QMNetworkMonitor"),
        [] {
            if (!monitor)
                monitor = new std::shared_ptr<QMNetworkMonitor>(QMPathNetworkMonitor::platform());
            else
                (*monitor)->reset();
            QMNetworkMonitor::setShared(*monitor);
        },
        [] {
            QMNetworkMonitor::setShared(nullptr);
            (*monitor)->cancelPathMonitor();
        });
    composition.install(
        QStringLiteral("QMReverseGeocodingService"),
        [] { QMReverseGeocodingService::setShared(QMPlaceReverseGeocodingService::fromSettings()); },
        [] { QMReverseGeocodingService::setShared(nullptr); });
    // Place details (the missing-metadata fetcher, a chosen place's names)
    // come from the same service.
    composition.install(
        QStringLiteral("QMLocation details lookup"),
        [] { QMLocation::setDetailsLookup(QMLocationGeocoder::detailsLookup()); },
        [] { QMLocation::setDetailsLookup(nullptr); });
    composition.install(
        QStringLiteral("QMErrorReporter"),
        [] { QMErrorReporter::setSharedReporter(std::make_shared<QMLogErrorReporter>()); },
        [] { QMErrorReporter::setSharedReporter(nullptr); });
    composition.install(
        QStringLiteral("QMImageCache"), [] { QMXPrepareSharedImageCache(); },
        [] { QMImageCache::setSharedImageCache(nullptr); });
}

QMXProgramComposition::QMXProgramComposition(const QString& program, const std::function<void()>& startLogging)
    : m_composition(program)
{
    // Before any window, player or recorder exists: Qt picks its media back
    // end at the first.
    platform::useBuiltMediaBackend();
    QMXInstallProcessServices(m_composition, startLogging);
}

QMXProgramComposition::~QMXProgramComposition()
{
    // Before any process service goes: the store work still reads them.
    QMXEndStoreWork();
}

void QMXEndStoreWork()
{
    QMStoreWork::beginEnd();
    QMStoreWork::waitForHolds(std::chrono::minutes(1));
    QMDataModel::endSharedDataModel();
    QMStoreWork::finishEnd();
}
