// The text each dirty check decision prints in the sync log.
#include "core/sync/Sync/Operations/QMSyncDirtyCheckResult.h"

// Gives each decision its log text and defines when two decisions are equal, which for dirty ones
// depends on the upload they carry.
QString QMSyncDirtyCheckResult::description() const
{
    switch (m_kind) {
    case Kind::dirty:
        return QStringLiteral("Dirty");
    case Kind::didNotComplete:
        return QStringLiteral("DidNotComplete");
    case Kind::remoteJournalNotFound:
        return QStringLiteral("RemoteJournalNotFound");
    case Kind::localJournalNotFound:
        return QStringLiteral("LocalJournalNotFound");
    case Kind::notDirty:
        return QStringLiteral("NotDirty");
    case Kind::entryMissing:
        return QStringLiteral("EntryMissing");
    case Kind::journalKeyMismatch:
        return QStringLiteral("JournalKeyMismatch");
    case Kind::permanentlyDeleted:
        return QStringLiteral("PermanentlyDeletedEntry");
    case Kind::ignore:
        return QStringLiteral("Ignore");
    }
    // Reached only by a value outside the enumerators, which prints as a null string.
    return {};
}

bool QMSyncDirtyCheckResult::operator==(const QMSyncDirtyCheckResult& other) const
{
    if (m_kind != other.m_kind)
        return false;
    // A request is attached only by dirty(), so for other kinds the kind settles it.
    if (m_kind != Kind::dirty)
        return true;
    // Two absent requests are equal, one absent is not; past this point both pointers can be
    // dereferenced.
    if (!m_request || !other.m_request)
        return !m_request && !other.m_request;
    const QMNSEntryUploadRequest& a = *m_request;
    const QMNSEntryUploadRequest& b = *other.m_request;
    // Compares contents, not pointers, so separately built requests for the same upload are equal.
    return a.entryID() == b.entryID() && a.journalID() == b.journalID() && a.parentRevisionID() == b.parentRevisionID()
        && a.userInfo() == b.userInfo() && a.proposedRevision() == b.proposedRevision();
}
