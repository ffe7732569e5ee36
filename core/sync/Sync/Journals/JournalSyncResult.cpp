// The journal sync result: whether it failed, and merging flags and errors.
#include "core/sync/Sync/Journals/JournalSyncResult.h"

JournalSyncResult JournalSyncResult::failed(QList<QMError> errors)
{
    JournalSyncResult result = hasErrors();
    result.m_errors = std::move(errors);
    return result;
}

void JournalSyncResult::merge(const JournalSyncResult& other)
{
    m_rawValue |= other.m_rawValue;
    m_errors.append(other.m_errors);
}
