#pragma once
// The kit's preferences: the core preferences plus the settings of the
// applications and extensions, in the application group's suite under the
// namespace "QM", shared by every process of the group.
//
// One object per process (sharedPrefs()): the program's composition makes it
// with createAndRegisterDefaults() and installs it as the core's shared
// preferences, which then are the same object. Defaults come from the
// kit resource QMXPrefs-Defaults.plist, with three values set in code on top
// (daily prompt for English users, the quick-entry shortcut, the text style);
// they apply only where the suite holds no value.
//
// verboseLogging is not stored: it is false at every process start and lives
// only in the running process.

#include "qmxkitbase_export.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include <QUrl>

#include <atomic>

// The quick-entry shortcut: control-shift-D.
inline const QString QMXShortcutCharactersKey = QStringLiteral("characters");
inline const QString QMXShortcutKeyCodeKey = QStringLiteral("keyCode");
inline const QString QMXShortcutModifierFlagsKey = QStringLiteral("modifierFlags");
inline constexpr int QMXDefaultShortcutKeyCode = 2;
inline constexpr int QMXDefaultShortcutModifierFlags = 4608;
inline const QString QMXDefaultTextStyle = QStringLiteral("Lato");
inline const QString QMXPrefsDefaultsResourceName = QStringLiteral("QMXPrefs-Defaults");

// Every stored property with the binding helper's accessors: X(Type, getter, setter).
#define QMX_PREF_PROPERTIES(X)                                                                                         \
    X(Bool, hasCheckedForRestrictedJournalWarning, setHasCheckedForRestrictedJournalWarning)                           \
    X(Date, lastReviewRequestDate, setLastReviewRequestDate)                                                           \
    X(Bool, hasShownAppleIDLoginPrompt, setHasShownAppleIDLoginPrompt)                                                 \
    X(Bool, hasSeenAnalyticsAlert, setHasSeenAnalyticsAlert)                                                           \
    X(String, videoRecorderVideoDeviceID, setVideoRecorderVideoDeviceID)                                               \
    X(String, videoRecorderAudioDeviceID, setVideoRecorderAudioDeviceID)                                               \
    X(Bool, videoRecorderMirroringDisabled, setVideoRecorderMirroringDisabled)                                         \
    X(String, mapTileURLTemplate, setMapTileURLTemplate)                                                               \
    X(Bool, startAgentAtLogin, setStartAgentAtLogin)                                                                   \
    X(Bool, embedMediaEnabled, setEmbedMediaEnabled)                                                                   \
    X(Bool, shouldDisplayStepCount, setShouldDisplayStepCount)                                                         \
    X(Bool, showTextToolbar, setShowTextToolbar)                                                                       \
    X(Bool, showWordCount, setShowWordCount)                                                                           \
    X(Bool, showInspirationalQuotes, setShowInspirationalQuotes)                                                       \
    X(Bool, shouldEditorUseSyntaxHighlighting, setShouldEditorUseSyntaxHighlighting)                                   \
    X(Bool, dev_showAudio, setDev_showAudio)                                                                           \
    X(Integer, latestBuildNumber, setLatestBuildNumber)                                                                \
    X(Integer, entrySaveCount, setEntrySaveCount)                                                                      \
    X(Bool, hasShownFirstEnableSyncPrompt, setHasShownFirstEnableSyncPrompt)                                           \
    X(Bool, haveAskedToStartAgentAtLogin, setHaveAskedToStartAgentAtLogin)                                             \
    X(Bool, havePromptedForUsageTracking, setHavePromptedForUsageTracking)                                             \
    X(Bool, remindersEnabled, setRemindersEnabled)                                                                     \
    X(Data, savedReminders, setSavedReminders)                                                                         \
    X(String, lastSelectedLeftPaneView, setLastSelectedLeftPaneView)                                                   \
    X(String, rootViewSildingPaneMode, setRootViewSildingPaneMode)                                                     \
    X(String, previousBundleVersion, setPreviousBundleVersion)                                                         \
    X(String, previousBundleString, setPreviousBundleString)                                                           \
    X(String, textStyle, setTextStyle)                                                                                 \
    X(Bool, securitySleepLockEnabled, setSecuritySleepLockEnabled)                                                     \
    X(Bool, securityPasswordEnabled, setSecurityPasswordEnabled)                                                       \
    X(Bool, securityIdleLockEnabled, setSecurityIdleLockEnabled)                                                       \
    X(Integer, securityIdleLockTime, setSecurityIdleLockTime)                                                          \
    X(Bool, securityBiometricsEnabled, setSecurityBiometricsEnabled)                                                   \
    X(Bool, autoBoldFirstLine, setAutoBoldFirstLine)                                                                   \
    X(Bool, editorSpellCheckEnabled, setEditorSpellCheckEnabled)                                                       \
    X(Bool, editorGrammarCheckEnabled, setEditorGrammarCheckEnabled)                                                   \
    X(Bool, editorAutoCorrectSpellingEnabled, setEditorAutoCorrectSpellingEnabled)                                     \
    X(Integer, entryCreationCount, setEntryCreationCount)                                                              \
    X(Dictionary, menuEntryGlobalShortcut, setMenuEntryGlobalShortcut)                                                 \
    X(Bool, promptedForV1JournalImport, setPromptedForV1JournalImport)                                                 \
    X(Double, sidebarWindowWidth, setSidebarWindowWidth)                                                               \
    X(Double, rootWindowSplitViewPosition, setRootWindowSplitViewPosition)                                             \
    X(Double, secondMainWindowPanePreferredWidth, setSecondMainWindowPanePreferredWidth)                               \
    X(Array, selectedJournalIDs, setSelectedJournalIDs)                                                                \
    X(Double, timelineScrollPosition, setTimelineScrollPosition)                                                       \
    X(Array, openEntryIDs, setOpenEntryIDs)                                                                            \
    X(Double, entryScollPosition, setEntryScollPosition)                                                               \
    X(Bool, shouldOpenEntryInNewWindow, setShouldOpenEntryInNewWindow)                                                 \
    X(Bool, shouldShowPhotosInCalendar, setShouldShowPhotosInCalendar)                                                 \
    X(Date, lastSessionDate, setLastSessionDate)                                                                       \
    X(Integer, distinctDaysWithSessionsCount, setDistinctDaysWithSessionsCount)                                        \
    X(Bool, isEligibleForReviewPrompt, setIsEligibleForReviewPrompt)                                                   \
    X(Integer, reviewPromptShownSessionCount, setReviewPromptShownSessionCount)                                        \
    X(Bool, isEligibleForFeedbackPrompt, setIsEligibleForFeedbackPrompt)                                               \
    X(Integer, sessionCount, setSessionCount)                                                                          \
    X(Bool, shouldShowDailyPrompt, setShouldShowDailyPrompt)                                                           \
    X(Bool, showEntriesInDayView, setShowEntriesInDayView)                                                             \
    X(Bool, showCommandStrip, setShowCommandStrip)

// Declared besides: the two journal URLs (stored as their text), and the
// developer switch whose getter is fixed.
#define QMX_PREF_DECLARED_PROPERTIES(X)                                                                                \
    QMX_PREF_PROPERTIES(X)                                                                                             \
    X(String, shareExtLastSelectedJournal, setShareExtLastSelectedJournal)                                             \
    X(String, safariExtLastSelectedJournal, setSafariExtLastSelectedJournal)                                           \
    X(Bool, dev_forceEditorToUseMarkdown, setDev_forceEditorToUseMarkdown)

class QMXKITBASE_EXPORT QMXPrefs : public QMPrefs {
public:
    explicit QMXPrefs(CreationKey key)
        : QMPrefs(key)
    {
    }

    // The core's shared preferences, installed with QMPrefs::setSharedPrefs()
    // (thread-safe). Reached while they are not a QMXPrefs it is a wiring
    // fault, reported, and an object of its own answers. `s()` is the same.
    static QMXPrefs& sharedPrefs();
    static QMXPrefs& s() { return sharedPrefs(); }

    // A new object over the suite of QuillmarkConfig::groupIdentifier() with
    // namespace "QM" (the core registers its defaults), then, when asked, the
    // kit's defaults. Not installed anywhere.
    static QMResult<std::shared_ptr<QMXPrefs>> createAndRegisterDefaults(bool registerDefaults);

    // Registers the kit's defaults from its bundle's resource, with the main
    // bundle's first preferred localisation deciding the daily prompt.
    void configureDefaults();
    // The same from a given resource and localisation. A missing or
    // unreadable resource registers nothing (logged).
    void configureDefaultsFromURL(const QUrl& resource, const QString& firstPreferredLocalization);

    QMX_PREF_PROPERTIES(QM_PREF_PROPERTY)

    QUrl shareExtLastSelectedJournal() const;
    void setShareExtLastSelectedJournal(const QUrl& url);
    QUrl safariExtLastSelectedJournal() const;
    void setSafariExtLastSelectedJournal(const QUrl& url);

    // Always false, whatever the suite holds.
    bool dev_forceEditorToUseMarkdown() const { return false; }
    void setDev_forceEditorToUseMarkdown(bool value)
    {
        setPrefBool(value, QStringLiteral("dev_forceEditorToUseMarkdown"));
    }
    bool shouldAutoTitleFirstLine() const { return autoBoldFirstLine(); }

    bool verboseLogging() const { return m_verboseLogging.load(); }
    void setVerboseLogging(bool value) { m_verboseLogging.store(value); }

    const char* className() const override { return "QMXPrefs"; }
    QM_PREF_PROPERTY_TABLE(QMX_PREF_DECLARED_PROPERTIES, QMPrefs)

private:
    std::atomic<bool> m_verboseLogging { false };
};
