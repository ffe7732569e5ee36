#pragma once
// How the engine's entry log lines write revisions and results: text
// lengths in UTF-16 code units (-1 when the revision carries no entry or
// the entry lacks that text) and readable forms of advance and fetch
// results.

#include "core/sync/Sync/Operations/QMSyncAdvanceOperation.h"
#include "core/sync/Sync/Operations/QMSyncFetchEntryOperation.h"
#include "core/sync/WebRecords/Entries/QMWebRevision.h"

#include <QString>

qsizetype QMSyncRevisionMarkdownLength(const QMWebRevision& revision);
qsizetype QMSyncRevisionRichTextLength(const QMWebRevision& revision);

// "remote: updated, local: dirty".
QString QMSyncAdvanceResultDescription(const QMSyncAdvanceOperation::Result& result);
// "revision <revision description>", "error <error description>" or
// "incomplete".
QString QMSyncFetchEntryResultDescription(const QMSyncFetchEntryOperation::Result& result);
