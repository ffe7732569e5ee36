// The sync completion vocabulary: the parts of a pass to wait for, what the helper is told, and its
// status.
#include "core/sync/Sync/Engine/QMSyncCompletionHelperTypes.h"

// Converts the completion types to and from their text names, and status numbers to statuses,
// giving none for input that matches nothing.
QString QMSyncCompletionHelperTypeRawValue(QMSyncCompletionHelperType type)
{
    switch (type) {
    case QMSyncCompletionHelperType::Journal:
        return QStringLiteral("Journal");
    case QMSyncCompletionHelperType::EntryPull:
        return QStringLiteral("EntryPull");
    case QMSyncCompletionHelperType::Overall:
        return QStringLiteral("Overall");
    }
    return {};
}

std::optional<QMSyncCompletionHelperType> QMSyncCompletionHelperTypeFromRawValue(const QString& rawValue)
{
    // Compares against the function above, so the names are spelled in one place. A new type has
    // to be added to this list as well, or its name would not be recognised.
    for (QMSyncCompletionHelperType type : { QMSyncCompletionHelperType::Journal, QMSyncCompletionHelperType::EntryPull,
             QMSyncCompletionHelperType::Overall }) {
        if (QMSyncCompletionHelperTypeRawValue(type) == rawValue)
            return type;
    }
    return std::nullopt;
}

std::optional<QMSyncCompletionHelperStatus> QMSyncCompletionHelperStatusFromRawValue(int rawValue)
{
    // The cast would accept any int, so the range is checked first: 2 gives failed, 3 gives none.
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return QMSyncCompletionHelperStatus(rawValue);
}
