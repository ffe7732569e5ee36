/*
 * Defines the closed sets of choices that usage events can report and the functions that turn each
 * choice into its event text. The numeric value of an enumerator is its position in a text table
 * in the source file, so the order of declaration matters as much as the names. Attachment sources
 * and widget types can also be rebuilt from a stored integer, which is checked against the highest
 * enumerator first. The functions keep no changing state and depend only on their argument.
 */
#pragma once
// The enumerations whose strings appear in usage events, each with the
// exact text the event carries. Free enums so the event builders and the
// tracking manager (which nests them under its own names) share one copy.

#include "qmcoreservices_export.h"
#include <QString>

#include <optional>

enum class QMAccountCredentialType { emailAndPassword, signInWithApple, google };
// Unnumbered enumerators count from 0, so blank is 0 and visit is 6. Reordering them without
// reordering the table would report the wrong text with no compile error.
enum class QMEntryInitialContent {
    blank,
    dailyPrompt,
    // The underscore avoids the C++ keyword; the event text is plain "template".
    template_,
    importedText,
    attachment,
    inspirationalPrompt,
    visit
};
// Add new filters at the end, together with their text, so that the existing positions stay valid.
enum class QMFilterType {
    author,
    favorite,
    checklist,
    tags,
    places,
    dailyPrompt,
    date,
    audio,
    photo,
    video,
    pdf,
    years,
    weather,
    creationDevice,
    activity,
    music,
    template_,
    published,
    namedRegion,
    address,
    city,
    keyword,
};
enum class QMJournalView { timeline, media, map, calendar };
// Several names recur in other enums with other values: dailyPrompt is 4 here, 5 in QMFilterType
// and 1 in QMEntryInitialContent. Values must not be cast between them.
enum class QMNotificationCategory {
    appleWatch,
    onThisDay,
    dailyVisit,
    dailyReminder,
    dailyPrompt,
    entryAvailable,
    audioLimitReached,
    reminder,
    exportFailed,
    exportFinished,
    bookComplete,
    shareExtension,
    sharedJournalUserJoined,
    sharedJournalUserRemoved,
    sharedJournalUserLeft,
    sharedJournalEntryAdded,
    sharedJournalEntryRemoved,
    sharedJournalEntryUpdated,
    sharedJournalEntryReaction,
    sharedJournalDeleted,
    sharedJournalCommentAdded,
    sharedJournalCommentReaction,
};
enum class QMNotificationAction {
    dailyPromptQuickCompose,
    quickCompose,
    openDayView,
    createEntry,
    createEntryFromVisit,
    openEntry,
    openUserProfile,
    openMembersList,
    openComment,
};
// Raw values are stored by callers: keep the numbers.
enum class QMAttachmentSource : int {
    photoLibrary = 0,
    camera = 1,
    documentScanner = 2,
    paste = 3,
    filePicker = 4,
    dragAndDrop = 5,
    appleWatch = 6,
    audioRecorder = 7,
    editor = 8,
    dayView = 9,
    intents = 10,
    videoRecorder = 11,
};
// The numbers are explicit because QMWidgetTypeFromRawValue() turns plain integers back into these
// values; keep them contiguous from 0, since it checks only the two ends.
enum class QMWidgetType : int { today = 0, onThisDay = 1, dailyPrompt = 2, streak = 3 };
enum class QMSessionType { app, shareExtension, safariExtension, macMenuBar, shortcuts };
enum class QMOperationType { added, deleted, edited };
enum class QMMediaRepairTimeRange { oneDayOrLess, oneWeekOrLess, oneMonthOrLess, greaterThanOneMonth };

// For a value outside its enum, this and the other text functions return a null QString instead of
// failing.
QMCORESERVICES_EXPORT QString QMAccountCredentialTypeString(QMAccountCredentialType type);
QMCORESERVICES_EXPORT QString QMEntryInitialContentString(QMEntryInitialContent content);
QMCORESERVICES_EXPORT QString QMFilterTypeString(QMFilterType type);
QMCORESERVICES_EXPORT QString QMJournalViewString(QMJournalView view);
QMCORESERVICES_EXPORT QString QMNotificationCategoryString(QMNotificationCategory category);
QMCORESERVICES_EXPORT QString QMNotificationActionString(QMNotificationAction action);
QMCORESERVICES_EXPORT QString QMAttachmentSourceString(QMAttachmentSource source);
// None for a raw value outside 0…11.
QMCORESERVICES_EXPORT std::optional<QMAttachmentSource> QMAttachmentSourceFromRawValue(int rawValue);
QMCORESERVICES_EXPORT QString QMWidgetTypeString(QMWidgetType type);
// None for a raw value outside 0…3.
QMCORESERVICES_EXPORT std::optional<QMWidgetType> QMWidgetTypeFromRawValue(int rawValue);
QMCORESERVICES_EXPORT QString QMSessionTypeString(QMSessionType type);
QMCORESERVICES_EXPORT QString QMOperationTypeString(QMOperationType type);
QMCORESERVICES_EXPORT QString QMMediaRepairTimeRangeString(QMMediaRepairTimeRange range);
