#pragma once
// The kinds of persisted sync requests: the raw value is the text stored in
// a request's `kind`, the display name a localised label for diagnostics.

#include "qmcoresync_export.h"
#include <QString>

#include <optional>

enum class QMSyncRequestKind {
    entryCommentUpload,
    entryCommentDelete,
    entryCommentReactionUpload,
    entryReactionUpload,
    notificationMarkAsRead,
    pendingParticipantApproval,
    pendingParticipantDeletion,
    fetchJournalKeys,
    unsupported,
};

// Every case, in declaration order.
inline constexpr QMSyncRequestKind QMSyncRequestKindAllCases[] = {
    QMSyncRequestKind::entryCommentUpload,
    QMSyncRequestKind::entryCommentDelete,
    QMSyncRequestKind::entryCommentReactionUpload,
    QMSyncRequestKind::entryReactionUpload,
    QMSyncRequestKind::notificationMarkAsRead,
    QMSyncRequestKind::pendingParticipantApproval,
    QMSyncRequestKind::pendingParticipantDeletion,
    QMSyncRequestKind::fetchJournalKeys,
    QMSyncRequestKind::unsupported,
};

// The case's name as text ("fetchJournalKeys", "unsupported").
QMCORESYNC_EXPORT QString rawValue(QMSyncRequestKind kind);
// Exact, case-sensitive match of the nine raw values; nothing otherwise.
QMCORESYNC_EXPORT std::optional<QMSyncRequestKind> QMSyncRequestKindFromRawValue(const QString& rawValue);
// The English label, which is also the key of its translation.
QMCORESYNC_EXPORT QString QMSyncRequestKindDisplayKey(QMSyncRequestKind kind);
// The label through the core's localisation table.
QMCORESYNC_EXPORT QString QMSyncRequestKindDisplayName(QMSyncRequestKind kind);
