#pragma once
// The vocabulary of the sync completion helper: the parts of a sync pass a
// caller can wait for, what the helper is told while it waits, and the one
// status it reports.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

#include <optional>

enum class QMSyncCompletionHelperType {
    Journal, // push, match and pull of journals
    EntryPull, // the pull of entry feeds
    Overall, // the whole queue of sync work
};

// "Journal", "EntryPull", "Overall".
QMCORESYNC_EXPORT QString QMSyncCompletionHelperTypeRawValue(QMSyncCompletionHelperType type);
// Exact, case-sensitive match of a raw value; none for any other text.
QMCORESYNC_EXPORT std::optional<QMSyncCompletionHelperType> QMSyncCompletionHelperTypeFromRawValue(
    const QString& rawValue);

enum class QMSyncCompletionHelperStatus : int {
    noData = 0, // every observed part finished, no data, no error
    newData = 1, // every observed part finished and data arrived (wins over an error)
    failed = 2, // finished with an error and no data, or timed out
};

// None outside 0 to 2.
QMCORESYNC_EXPORT std::optional<QMSyncCompletionHelperStatus> QMSyncCompletionHelperStatusFromRawValue(int rawValue);

class QMSyncCompletionHelperEvent {
public:
    enum class Kind { finished, receivedError, receivedData };

    static QMSyncCompletionHelperEvent finished(QMSyncCompletionHelperType type)
    {
        return QMSyncCompletionHelperEvent(Kind::finished, type, std::nullopt);
    }
    static QMSyncCompletionHelperEvent receivedError(QMError error)
    {
        return QMSyncCompletionHelperEvent(Kind::receivedError, std::nullopt, std::move(error));
    }
    static QMSyncCompletionHelperEvent receivedData()
    {
        return QMSyncCompletionHelperEvent(Kind::receivedData, std::nullopt, std::nullopt);
    }

    Kind kind() const { return m_kind; }
    // Set for finished only.
    const std::optional<QMSyncCompletionHelperType>& type() const { return m_type; }
    // Set for receivedError only.
    const std::optional<QMError>& error() const { return m_error; }

private:
    QMSyncCompletionHelperEvent(Kind kind, std::optional<QMSyncCompletionHelperType> type, std::optional<QMError> error)
        : m_kind(kind)
        , m_type(type)
        , m_error(std::move(error))
    {
    }

    Kind m_kind;
    std::optional<QMSyncCompletionHelperType> m_type;
    std::optional<QMError> m_error;
};
