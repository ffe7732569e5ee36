#pragma once
// The names every process of the system spells the same way: application
// identifiers, notification names, preference keys and lists, the legacy
// journal package's parts, image-cache kinds and thumbnail sizes, menu tags,
// an error domain and the kit's version. A deliverable that needs one links
// the kit and uses the constant.
//
// Distributed notifications travel as D-Bus signals on the session bus
// (platform::DistributedNotificationCenter), under these names; running
// programs are found by the names they hold on that bus, never by process
// name.

#include "qmxkitbase_export.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheTypes.h"

#include <QSize>
#include <QString>

#include <array>
#include <cstdint>

// Application identifiers.
inline const QString kMainApplicationId = QStringLiteral("com.fernwright.quillmark-mac");
inline const QString kHelperApplicationId = QStringLiteral("com.fernwright.quillmark-mac-agent");
// Version 1's programs; read by nothing of this system.
inline const QString kQuillmarkV1MainApplicationId = QStringLiteral("com.quillmarkapp.quillmark");
inline const QString kQuillmarkV1HelperApplicationId = QStringLiteral("com.quillmarkapp.quillmark-agent");

// Held by the running helper: one copy per session. Its object answers
// Toggle() (show or hide the quick entry) on kHelperBusInterface.
inline const QString kHelperBusName = QStringLiteral("com.fernwright.QuillmarkAgent");
inline const QString kHelperBusPath = QStringLiteral("/com/fernwright/QuillmarkAgent");
inline const QString kHelperBusInterface = QStringLiteral("com.fernwright.QuillmarkAgent");

// Notification names. The first two are distributed between processes with
// no object and no user information; the reminders one is posted by the
// reminders manager (Reminders/RemindersManager.h), the shortcut one by the
// main application after storing the new quick-entry shortcut.
inline const QString QuillmarkRemindersDidChangeNotification
    = QStringLiteral("com.quillmarkapp.QuillmarkRemindersDidChangeNotification");
inline const QString QuillmarkMenuBarEntryShortcutDidChangeNotification
    = QStringLiteral("com.quillmarkapp.QuillmarkMenuBarEntryShortcutDidChangeNotification");
// Exported for settings changes that nothing posts or observes.
inline const QString QuillmarkMarkdownDidChangeNotification
    = QStringLiteral("com.quillmarkapp.QuillmarkMarkdownDidChangeNotification");
inline const QString QuillmarkEmbedMediaDidChangeNotification
    = QStringLiteral("com.quillmarkapp.QuillmarkEmbedMediaDidChangeNotification");
// Without the reverse-DNS prefix, unlike the names above.
inline const QString QuillmarkTempScaleDidChangeNotification
    = QStringLiteral("QuillmarkTempScaleDidChangeNotification");
// Local to a process: the editor text view listens on the default centre.
inline const QString kPrefSpellingAndGrammarSettingsDidChangeNotification
    = QStringLiteral("SpellingAndGrammarSettingsDidChangeNotification");

// Preference keys and lists.
// In the legacy group's property list: the version-1 journal's bookmark.
inline const QString kPrefJournalFileSharedBookmarkDataKey = QStringLiteral("JournalFileSharedBookmarkData");
inline const QString kPrefJournalFileBookmarkDataKey = QStringLiteral("JournalFileBookmarkData");
inline const QString kPrefJournalPackageURLKey = QStringLiteral("JournalPackageURL");
inline const QString kPrefUseFahrenheitTempScale = QStringLiteral("UseFahrenheitTempScale");
inline const QString QMXDefaultKeyOnAppStartup = QStringLiteral("QMXOnAppStartup");
// The version-1 reminder settings; ReminderInterval reads the first five.
inline const std::array<QString, 8> V1ReminderPreferences {
    QStringLiteral("RemindersFrequency"),
    QStringLiteral("RemindersInterval"),
    QStringLiteral("RemindersBaseDate"),
    QStringLiteral("RemindersBaseDateTimezone"),
    QStringLiteral("RemindersValidPeriod"),
    QStringLiteral("RemindersPlaySound"),
    QStringLiteral("RemindersOpenMenuBar"),
    QStringLiteral("RemindersSendToNotificationCenter"),
};
// The start-up choices; the last four name the main window's work panes.
inline const std::array<QString, 6> QMXDefaultValuesOnAppStartup {
    QStringLiteral("createEntry"),
    QStringLiteral("lastSelected"),
    QStringLiteral("timeline"),
    QStringLiteral("photos"),
    QStringLiteral("map"),
    QStringLiteral("calendar"),
};

// The legacy journal package and folders.
inline const QString kJournalPackageFileExtension = QStringLiteral("quillmark");
inline const QString kJournalPackageName = QStringLiteral("Journal");
inline const QString kEntryFolderNameInsidePackage = QStringLiteral("entries");
inline const QString kSecurityFileNameInsidePackage = QStringLiteral("security.plist");
inline const QString kFolderNameInsideApplicationSupport = QStringLiteral("Quillmark");
inline const QString kSearchIndexesFolderName = QStringLiteral("indexes");

// Image-cache kinds the kit's data source produces, and their sizes.
// Timeline rows, calendar days, search results: 154 x 154, rounded corners
// of radius 10, kept on disk.
inline const QMCacheImageType QMCacheImageTypeTimelineThumbnail = QStringLiteral("timelineThumb");
// The media grid: 400 x 400, square corners, kept on disk.
inline const QMCacheImageType QMCacheImageTypePhotosThumbnail = QStringLiteral("photosThumb");
// The multiple-entry view: scaled to a width of at most 400; memory only.
inline const QMCacheImageType QMCacheImageTypeMultiEntryThumbnail = QStringLiteral("multiEntryThumb");
inline constexpr QSizeF QMXThumbnailForTimelineImageSize(154.0, 154.0);
inline constexpr QSizeF QMXThumbnailForPhotosImageSize(400.0, 400.0);

// Menu tags.
inline constexpr std::int64_t QMXJournalMenuItemTag = 1000;
// The items that bring a journal window forward.
inline constexpr std::int64_t QMXJournalWindowMenuItemTag = 1001;
// The Format item of the editor's context menu; the link items follow it.
inline constexpr std::int64_t formatMenuTag = 1111;

// An error domain no code of this system creates errors in.
inline const QString kQuillmarkErrorDomain = QStringLiteral("com.quillmarkapp.journal");

// The kit's version: the build number, and its what-string
// "@(#)PROGRAM:QMXKit  PROJECT:Quillmark-Mac-<build>\n".
extern QMXKITBASE_EXPORT const double QMXKitVersionNumber;
extern QMXKITBASE_EXPORT const unsigned char QMXKitVersionString[];
