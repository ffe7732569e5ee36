// The exact event texts of the usage-analytics enumerations, shared by the event builders and the
// tracking manager.
#include "core/services/Analytics/QMAnalyticsVocabulary.h"

#include <array>
#include <iterator>

namespace {

// Looks a text up by the enumerator's numeric value, so each table must list its texts in
// declaration order. N is deduced from the table and never compared with the enum: an enumerator
// appended without a text yields a null QString, and one inserted in the middle shifts the texts
// after it.
template <typename Enum, std::size_t N> QString textOf(Enum value, const std::array<const char*, N>& texts)
{
    // A negative value turns into a huge unsigned index, so the single bound check below rejects
    // it as well.
    const auto index = std::size_t(value);
    return index < N ? QString::fromLatin1(texts[index]) : QString();
}

} // namespace

QString QMAccountCredentialTypeString(QMAccountCredentialType type)
{
    // The texts are not derived from the enumerator names: signInWithApple is sent as
    // "sign_in_with_apple". Renaming an enumerator leaves the event unchanged.
    static constexpr std::array texts { "email_and_password", "sign_in_with_apple", "google" };
    return textOf(type, texts);
}

QString QMEntryInitialContentString(QMEntryInitialContent content)
{
    static constexpr std::array texts { "blank", "dailyPrompt", "template", "importedText", "attachment",
        "inspirationalPrompt", "visit" };
    return textOf(content, texts);
}

QString QMFilterTypeString(QMFilterType type)
{
    // The longest tables, this one and the notification categories, have 22 texts each; here
    // author (0) gives "author" and keyword (21) gives "keyword".
    static constexpr std::array texts { "author", "favorite", "checklist", "tags", "places", "dailyPrompt", "date",
        "audio", "photo", "video", "pdf", "years", "weather", "creationDevice", "activity", "music", "template",
        "published", "namedRegion", "address", "city", "keyword" };
    return textOf(type, texts);
}

QString QMJournalViewString(QMJournalView view)
{
    static constexpr std::array texts { "timeline", "media", "map", "calendar" };
    return textOf(view, texts);
}

QString QMNotificationCategoryString(QMNotificationCategory category)
{
    // Ten of these texts share the sharedJournal prefix and differ only at the end, so check the
    // order against the enum when editing.
    static constexpr std::array texts { "appleWatch", "onThisDay", "dailyVisit", "dailyReminder", "dailyPrompt",
        "entryAvailable", "audioLimitReached", "reminder", "exportFailed", "exportFinished", "bookComplete",
        "shareExtension", "sharedJournalUserJoined", "sharedJournalUserRemoved", "sharedJournalUserLeft",
        "sharedJournalEntryAdded", "sharedJournalEntryRemoved", "sharedJournalEntryUpdated",
        "sharedJournalEntryReaction", "sharedJournalDeleted", "sharedJournalCommentAdded",
        "sharedJournalCommentReaction" };
    return textOf(category, texts);
}

QString QMNotificationActionString(QMNotificationAction action)
{
    static constexpr std::array texts { "dailyPromptQuickCompose", "quickCompose", "openDayView", "createEntry",
        "createEntryFromVisit", "openEntry", "openUserProfile", "openMembersList", "openComment" };
    return textOf(action, texts);
}

QString QMAttachmentSourceString(QMAttachmentSource source)
{
    static constexpr std::array texts { "photo_library", "camera", "document_scanner", "paste", "file_picker",
        "drag_and_drop", "apple_watch", "audio_recorder", "editor", "day_view", "intents", "video_recorder" };
    return textOf(source, texts);
}

std::optional<QMAttachmentSource> QMAttachmentSourceFromRawValue(int rawValue)
{
    // The upper bound is the last enumerator, so 11 gives videoRecorder and 12 gives none. A
    // source added after videoRecorder must replace it here, or its raw value would be rejected.
    // The check precedes the cast because a cast alone would accept any int.
    if (rawValue < 0 || rawValue > int(QMAttachmentSource::videoRecorder))
        return std::nullopt;
    return QMAttachmentSource(rawValue);
}

QString QMWidgetTypeString(QMWidgetType type)
{
    // onThisDay is abbreviated to "otdWidget" here, although the notification category of the same
    // name is sent as "onThisDay".
    static constexpr std::array texts { "todayWidget", "otdWidget", "dailyPromptWidget", "streakWidget" };
    return textOf(type, texts);
}

std::optional<QMWidgetType> QMWidgetTypeFromRawValue(int rawValue)
{
    // Relies on streak staying the highest value, as the attachment source check does on
    // videoRecorder.
    if (rawValue < 0 || rawValue > int(QMWidgetType::streak))
        return std::nullopt;
    return QMWidgetType(rawValue);
}

QString QMSessionTypeString(QMSessionType type)
{
    // shortcuts is sent as "apple_shortcuts" and macMenuBar as "mac_menu_bar".
    static constexpr std::array texts { "app", "share_extension", "safari_extension", "mac_menu_bar",
        "apple_shortcuts" };
    return textOf(type, texts);
}

QString QMOperationTypeString(QMOperationType type)
{
    static constexpr std::array texts { "added", "deleted", "edited" };
    return textOf(type, texts);
}

QString QMMediaRepairTimeRangeString(QMMediaRepairTimeRange range)
{
    static constexpr std::array texts { "one_day_or_less", "one_week_or_less", "one_month_or_less",
        "greater_than_one_month" };
    return textOf(range, texts);
}
