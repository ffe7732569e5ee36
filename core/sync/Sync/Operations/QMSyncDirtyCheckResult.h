#pragma once
// What one dirty check decided for one entry, and the text each decision
// prints in the sync log.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadRequest.h"

#include <QString>

#include <memory>

class QMCORESYNC_TESTING_EXPORT QMSyncDirtyCheckResult {
public:
    enum class Kind {
        dirty,
        didNotComplete,
        remoteJournalNotFound,
        localJournalNotFound,
        notDirty,
        entryMissing,
        journalKeyMismatch,
        permanentlyDeleted,
        ignore,
    };

    QMSyncDirtyCheckResult() = default;
    // Every kind but dirty.
    explicit QMSyncDirtyCheckResult(Kind kind)
        : m_kind(kind)
    {
    }
    // A dirty entry; the request is null when the check was asked for none.
    static QMSyncDirtyCheckResult dirty(std::shared_ptr<QMNSEntryUploadRequest> request = nullptr)
    {
        QMSyncDirtyCheckResult result(Kind::dirty);
        result.m_request = std::move(request);
        return result;
    }

    Kind kind() const { return m_kind; }
    // Set only for a dirty result made with a request.
    const std::shared_ptr<QMNSEntryUploadRequest>& uploadRequest() const { return m_request; }

    // "Dirty", "DidNotComplete", "RemoteJournalNotFound",
    // "LocalJournalNotFound", "NotDirty", "EntryMissing",
    // "JournalKeyMismatch", "PermanentlyDeletedEntry", "Ignore".
    QString description() const;

    // Same kind; two dirty results also need both requests absent, or both
    // present and carrying the same upload (entry, journal, parent revision,
    // revision and user information).
    bool operator==(const QMSyncDirtyCheckResult& other) const;

private:
    Kind m_kind = Kind::didNotComplete;
    std::shared_ptr<QMNSEntryUploadRequest> m_request;
};
