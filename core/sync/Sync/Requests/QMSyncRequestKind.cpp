// The kinds of persisted sync requests: their stored raw values and localised display names.
#include "core/sync/Sync/Requests/QMSyncRequestKind.h"

#include "core/foundation/Localization/QMLocalizedString.h"

namespace {

// Translates request kinds to and from their stored text and finds their display labels, all from
// one constant table. Lookups by kind share a linear search that falls back to the last row, while
// the lookup by text has no fallback and answers nothing for an unknown value. The order of the
// rows matters only for that last one.
struct KindInfo {
    QMSyncRequestKind kind;
    const char* raw;
    const char* displayKey;
    // For translators; empty when the key says enough.
    const char* comment;
};

// The raw texts are what stored requests contain: change one and requests already saved under it
// read as unsupported. The display keys are looked up for translation, so changing one loses its
// translations. Keep `unsupported` last and add new kinds above it.
constexpr KindInfo kindTable[] = {
    { QMSyncRequestKind::entryCommentUpload, "entryCommentUpload", "Upload Entry Comment", "" },
    { QMSyncRequestKind::entryCommentDelete, "entryCommentDelete", "Delete Entry Comment", "" },
    { QMSyncRequestKind::entryCommentReactionUpload, "entryCommentReactionUpload", "Upload Entry Comment Reaction",
        "" },
    { QMSyncRequestKind::entryReactionUpload, "entryReactionUpload", "Upload Entry Reaction", "" },
    { QMSyncRequestKind::notificationMarkAsRead, "notificationMarkAsRead", "Mark Notification as Read", "" },
    { QMSyncRequestKind::pendingParticipantApproval, "pendingParticipantApproval", "Approve Participant",
        "Participant Approval" },
    { QMSyncRequestKind::pendingParticipantDeletion, "pendingParticipantDeletion", "Delete Participant",
        "Participant Deletion" },
    { QMSyncRequestKind::fetchJournalKeys, "fetchJournalKeys", "Fetch Journal Keys", "" },
    { QMSyncRequestKind::unsupported, "unsupported", "Unknown", "Unknown Request Kind" },
};

const KindInfo& infoFor(QMSyncRequestKind kind)
{
    for (const KindInfo& info : kindTable) {
        if (info.kind == kind)
            return info;
    }
    // Reached only for a value without a row; with nine rows this is index 8, `unsupported`.
    return kindTable[std::size(kindTable) - 1];
}

} // namespace

QString rawValue(QMSyncRequestKind kind)
{
    return QString::fromLatin1(infoFor(kind).raw);
}

std::optional<QMSyncRequestKind> QMSyncRequestKindFromRawValue(const QString& rawValue)
{
    // No raw text is empty, so null or empty input matches nothing, as does "FetchJournalKeys"
    // with its capital F. QMSyncRequest::requestKind() turns that into `unsupported`.
    for (const KindInfo& info : kindTable) {
        if (rawValue == QLatin1String(info.raw))
            return info.kind;
    }
    return std::nullopt;
}

QString QMSyncRequestKindDisplayKey(QMSyncRequestKind kind)
{
    return QString::fromLatin1(infoFor(kind).displayKey);
}

QString QMSyncRequestKindDisplayName(QMSyncRequestKind kind)
{
    const KindInfo& info = infoFor(kind);
    return QMCoreLocalizedString(QString::fromLatin1(info.displayKey), QString::fromLatin1(info.comment));
}
