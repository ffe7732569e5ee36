#pragma once
// The core's preferences: the settings every process needs, stored in the
// suite under the namespace "QM" ("QM" + the property name with its first
// letter in upper case). Defaults come from the core resource
// QMCorePrefs-Defaults.plist, with shouldShowFahrenheit, reportUsageMetrics
// and maximumInMemoryReplyBytes registered in code on top.
//
// The core never creates the shared object: each program's composition makes
// the kit's preferences and installs them with setSharedPrefs().
//   - sharedPrefs(): the installed object, or nullptr before that.
//   - shared(): the installed object. Reached before that it is a wiring
//     fault, reported, and an inert object without a store answers: its
//     reads give empty values (false, 0, null) and its writes are dropped.
//     Once the program's composition ended (the process is ending) the last
//     installed object answers, so that nothing written then is lost.
// An object replaced by a later setSharedPrefs() is kept alive for the rest
// of the process, so a pointer taken from sharedPrefs() never dangles.

#include "qmcorefoundation_export.h"
#include "core/foundation/Preferences/QMPrefsAbstract.h"

#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

// Every stored property: X(Type, getter, setter).
#define QM_CORE_PREF_PROPERTIES(X)                                                                                     \
    X(Bool, optimizeDeviceStorage, setOptimizeDeviceStorage)                                                           \
    X(Bool, autoExpandURLsForPreview, setAutoExpandURLsForPreview)                                                     \
    X(Bool, dev_allowAllURLsToBePreviewable, setDev_allowAllURLsToBePreviewable)                                       \
    X(Bool, userHasOptedOutOfSync, setUserHasOptedOutOfSync)                                                           \
    X(Bool, onlyStoreMasterKeyLocally, setOnlyStoreMasterKeyLocally)                                                   \
    X(String, serverURLString, setServerURLString)                                                                     \
    X(Bool, reportUsageMetrics, setReportUsageMetrics)                                                                 \
    X(Bool, shouldAutomaticallyCreateTagsFromHashtags, setShouldAutomaticallyCreateTagsFromHashtags)                   \
    X(Bool, addLocationAutomatically, setAddLocationAutomatically)                                                     \
    X(String, weatherServiceURLString, setWeatherServiceURLString)                                                     \
    X(String, linkPreviewServiceURLString, setLinkPreviewServiceURLString)                                             \
    X(String, linkPreviewServiceToken, setLinkPreviewServiceToken)                                                     \
    X(String, fallbackCurrentDeviceIdentifier, setFallbackCurrentDeviceIdentifier)                                     \
    X(Bool, dev_simulateSlowMigrations, setDev_simulateSlowMigrations)                                                 \
    X(Bool, hasDisplayedWelcomeEntry, setHasDisplayedWelcomeEntry)                                                     \
    X(String, _deletedMediaFulfillmentsCheckStatus, set_deletedMediaFulfillmentsCheckStatus)                           \
    X(Date, currentMatchmakingProcessStartDate, setCurrentMatchmakingProcessStartDate)                                 \
    X(Integer, currentMatchmakingProcessCount, setCurrentMatchmakingProcessCount)                                      \
    X(Date, lastDismissTodaysPromptDate, setLastDismissTodaysPromptDate)                                               \
    X(Bool, hasSeenSharedJournalsIntro, setHasSeenSharedJournalsIntro)                                                 \
    X(Date, firstLaunchDate, setFirstLaunchDate)                                                                       \
    X(String, previousCoreBundleVersion, setPreviousCoreBundleVersion)                                                 \
    X(Bool, shouldShowFahrenheit, setShouldShowFahrenheit)                                                             \
    X(Bool, showTimezone, setShowTimezone)                                                                             \
    X(Bool, sortAscending, setSortAscending)                                                                           \
    X(Float, fontSize, setFontSize)                                                                                    \
    X(String, cloudKitUserID, setCloudKitUserID)                                                                       \
    X(Dictionary, activityFeedSettings, setActivityFeedSettings)                                                       \
    X(Bool, havePromptedToImportMasterKey, setHavePromptedToImportMasterKey)                                           \
    X(Data, todayEntriesData, setTodayEntriesData)                                                                     \
    X(Data, todayWordsCountsData, setTodayWordsCountsData)                                                             \
    X(Data, todayPhotosCountsData, setTodayPhotosCountsData)                                                           \
    X(Data, todayEntriesCountsData, setTodayEntriesCountsData)                                                         \
    X(Array, accountsAlreadyLinkedToAppleID, setAccountsAlreadyLinkedToAppleID)                                        \
    X(Array, enrolledExperiments, setEnrolledExperiments)                                                              \
    X(Bool, isDeveloperDevice, setIsDeveloperDevice)                                                                   \
    X(Bool, shouldLogEvents, setShouldLogEvents)                                                                       \
    X(Bool, dev_shouldShowSyncLogging, setDev_shouldShowSyncLogging)                                                   \
    X(Bool, dev_shouldUseDevTestFeatureFlag, setDev_shouldUseDevTestFeatureFlag)                                       \
    X(Integer, videoMaxLengthSeconds, setVideoMaxLengthSeconds)                                                        \
    X(Bool, shouldAutoplayVideo, setShouldAutoplayVideo)                                                               \
    X(String, videoExportPreset, setVideoExportPreset)                                                                 \
    X(Date, pauseSyncUntilDate, setPauseSyncUntilDate)                                                                 \
    X(Array, preferredPromptTags, setPreferredPromptTags)                                                              \
    X(Date, lastPromptRequestDate, setLastPromptRequestDate)                                                           \
    X(Bool, shouldShowCloudkitUpgrade, setShouldShowCloudkitUpgrade)                                                   \
    X(Bool, shouldDisplayTrashConfirmation, setShouldDisplayTrashConfirmation)                                         \
    X(String, PKCS12EncryptionPhrase, setPKCS12EncryptionPhrase)                                                       \
    X(Integer, maximumInMemoryReplyBytes, setMaximumInMemoryReplyBytes)

// The declared properties: the stored ones plus the read-only
// shouldAutoTitleFirstLine, whose getter is fixed.
#define QM_CORE_PREF_DECLARED_PROPERTIES(X)                                                                            \
    QM_CORE_PREF_PROPERTIES(X)                                                                                         \
    X(Bool, shouldAutoTitleFirstLine, setShouldAutoTitleFirstLine)

class QMCOREFOUNDATION_EXPORT QMPrefs : public QMPrefsAbstract {
public:
    enum class DeletedMediaFulfillmentsCheckStatus { ready, initialFullfillmentsListFetched, complete };
    static QString rawValue(DeletedMediaFulfillmentsCheckStatus status);
    // Nothing for any text but the three raw values (letter case counts).
    static std::optional<DeletedMediaFulfillmentsCheckStatus> deletedMediaFulfillmentsCheckStatusFromRawValue(
        const QString& rawValue);

    explicit QMPrefs(CreationKey key)
        : QMPrefsAbstract(key)
    {
    }

    // The registered default of maximumInMemoryReplyBytes: the most body
    // bytes a network reply read into memory may bring.
    static constexpr qint64 defaultMaximumInMemoryReplyBytes = 64 * 1024 * 1024;

    static QMPrefs* sharedPrefs();
    static void setSharedPrefs(std::shared_ptr<QMPrefs> prefs);
    static QMPrefs& shared();

    // `initForTesting`: the standard domain, namespace "QM", every stored
    // value of that domain removed, defaults registered.
    static QMResult<std::shared_ptr<QMPrefs>> createForTesting();

    QM_CORE_PREF_PROPERTIES(QM_PREF_PROPERTY)

    // Not stored: always false, whatever the suite holds under its key.
    bool shouldAutoTitleFirstLine() const { return false; }

    // The web service address: the stored serverURLString when it is a URL
    // (the legacy bare domain excepted), else the production address. Never
    // empty. Writing an empty URL removes the stored string.
    QUrl serverURL() const;
    void setServerURL(const QUrl& url);

    // Any stored text other than the three raw values reads as `ready`.
    DeletedMediaFulfillmentsCheckStatus deletedMediaFulfillmentsCheckStatus() const;
    void setDeletedMediaFulfillmentsCheckStatus(DeletedMediaFulfillmentsCheckStatus status);

    // The suite's stored values (every namespace), one "key : value" line
    // each, sorted, with the stored keys of `propertyNames` redacted.
    QString descriptionRedactingKeys(const QStringList& propertyNames) const;

    // Registers the core defaults: the resource, then the three in code.
    void core_configureDefaults();

    const char* className() const override { return "QMPrefs"; }
    QM_PREF_PROPERTY_TABLE(QM_CORE_PREF_DECLARED_PROPERTIES, QMPrefsAbstract)

protected:
    QMStatus initWithSuiteName(
        const std::optional<QString>& suiteName, const std::optional<QString>& aNamespace) override;
};
