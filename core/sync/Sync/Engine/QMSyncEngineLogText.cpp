// The engine's log texts for revisions and results: UTF-16 text lengths and readable advance and
// fetch results.
#include "core/sync/Sync/Engine/QMSyncEngineLogText.h"

qsizetype QMSyncRevisionMarkdownLength(const QMWebRevision& revision)
{
    if (!revision.entry || !revision.entry->body.value)
        return -1;
    return revision.entry->body.value->size();
}

qsizetype QMSyncRevisionRichTextLength(const QMWebRevision& revision)
{
    if (!revision.entry || !revision.entry->richTextJSON.value)
        return -1;
    return revision.entry->richTextJSON.value->size();
}

namespace {

const char* remoteText(QMSyncAdvanceOperation::RemoteAdvanceResult result)
{
    using Remote = QMSyncAdvanceOperation::RemoteAdvanceResult;
    switch (result) {
    case Remote::didNotComplete:
        return "didNotComplete";
    case Remote::remoteEntryNotFound:
        return "remoteEntryNotFound";
    case Remote::updateNotNeeded:
        return "updateNotNeeded";
    case Remote::updated:
        return "updated";
    }
    return "unknown";
}

const char* localText(QMSyncAdvanceOperation::LocalAdvanceResult result)
{
    using Local = QMSyncAdvanceOperation::LocalAdvanceResult;
    switch (result) {
    case Local::didNotComplete:
        return "didNotComplete";
    case Local::remoteEntryNotFound:
        return "remoteEntryNotFound";
    case Local::remoteJournalNotFound:
        return "remoteJournalNotFound";
    case Local::localJournalNotFound:
        return "localJournalNotFound";
    case Local::dirty:
        return "dirty";
    case Local::ignore:
        return "ignore";
    case Local::updated:
        return "updated";
    case Local::deleted:
        return "deleted";
    }
    return "unknown";
}

} // namespace

QString QMSyncAdvanceResultDescription(const QMSyncAdvanceOperation::Result& result)
{
    return QStringLiteral("remote: %1, local: %2")
        .arg(QLatin1String(remoteText(result.remote)), QLatin1String(localText(result.local)));
}

QString QMSyncFetchEntryResultDescription(const QMSyncFetchEntryOperation::Result& result)
{
    using Kind = QMSyncFetchEntryOperation::Result::Kind;
    switch (result.kind) {
    case Kind::revision:
        return QStringLiteral("revision ") + (result.revision ? result.revision->description() : QString());
    case Kind::error:
        return QStringLiteral("error ") + (result.error ? result.error->description() : QString());
    case Kind::incomplete:
        break;
    }
    return QStringLiteral("incomplete");
}
