// The activity event types of shared journals by the raw texts the sync service sends.
#include "core/entities/Sharing/NotificationEventType.h"

namespace {

// Indexed by the enumerator's numeric value, so the order must match the declaration of
// NotificationEventType: entryRemoved has value 5 and picks "shared_journal_entry_deleted".
const char* const kEventRawValues[] = {
    "shared_journal_user_access_request",
    "shared_journal_user_joined",
    "shared_journal_user_removed",
    "shared_journal_user_left",
    "shared_journal_entry_added",
    "shared_journal_entry_deleted",
    "shared_journal_entry_updated",
    "shared_journal_entry_reaction",
    "shared_journal_transfer_ownership_offer",
    "shared_journal_transfer_ownership_completed",
    "shared_journal_deleted",
    "shared_journal_comment_added",
    "shared_journal_comment_reaction",
};
// Stops the build when the counts differ; two swapped texts would still pass.
static_assert(std::size(kEventRawValues) == NotificationEventTypeAllCases.size());

} // namespace

QString rawValue(NotificationEventType type)
{
    // There is no range check, so `type` must be a declared enumerator.
    return QString::fromLatin1(kEventRawValues[static_cast<size_t>(type)]);
}

std::optional<NotificationEventType> NotificationEventTypeFromRawValue(const QString& rawValue)
{
    // Searches the table that rawValue() reads, so both directions stay in step. Null or empty
    // text matches no row.
    for (NotificationEventType type : NotificationEventTypeAllCases) {
        if (rawValue == QLatin1String(kEventRawValues[static_cast<size_t>(type)]))
            return type;
    }
    return std::nullopt;
}
