// QMXEntryEditViewController: changes of the open entry made elsewhere.
// A differing body arriving after a quiet spell of more than 35 seconds
// reloads the editor and leaves editing; one arriving while the user types
// is left for the next save to overwrite with the editor's version. In
// reading mode every body change reloads. A version that sync stored while
// the entry has unsaved edits goes to the conflict controller, which may
// show the version-conflict notice above the editor.

#include "QMXKit/EditController/QMXEntryEditViewController.h"

#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/foundation/JSON/QMJSONEquality.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/ResponderChain.h"

#include <limits>

namespace {

constexpr double externalChangeQuietSeconds = 35;

bool changesTheBody(const QStringList& fields)
{
    return fields.contains(QStringLiteral("richTextJSON")) || fields.contains(QStringLiteral("markdownText"));
}

} // namespace

void QMXEntryEditViewController::entryWasChanged(QMEntry* entry, const QStringList& changedFields)
{
    if (!changesTheBody(changedFields))
        return;
    if (m_readOnly)
        updateFromEntry(false);
    else
        closeFromExternalChangeOfEntry(entry);
}

void QMXEntryEditViewController::entryWasRefreshed(QMEntry* entry)
{
    if (m_readOnly)
        updateFromEntry(false);
    else
        closeFromExternalChangeOfEntry(entry);
}

void QMXEntryEditViewController::closeFromExternalChangeOfEntry(QMEntry* entry)
{
    if (!entry || !isViewLoaded() || !isViewInWindow())
        return;
    const double elapsed = m_lastTextChangeDate
        ? std::chrono::duration<double>(m_clock.now() - *m_lastTextChangeDate).count()
        : std::numeric_limits<double>::max();
    const platform::AttributedString editorText
        = m_editorView ? platform::AttributedString(m_editorView->attributedString()) : platform::AttributedString();
    const QString editorJSON = QMEditorRichTextSerialization::JSONString(editorText);
    const QString stored = entry->richTextJSON();
    if (stored.isEmpty() || isEqualToJSON(stored, editorJSON) || !(elapsed > externalChangeQuietSeconds))
        return;
    if (m_lastTextChangeDate) {
        QMXLogWarn("Updating and making editor read-only due to incoming external change that is different after "
                   "%@ seconds have elapsed.",
            QString::asprintf("%0.2f", elapsed));
    }
    updateFromEntry(false);
    platform::ResponderChain::tryToPerform(
        this, QStringLiteral("handleReadForEntry:"), platform::ActionSender::withValue(m_entryBackstore, this));
}

void QMXEntryEditViewController::entriesReceivedRemoteUpdate(const QList<platform::ManagedObjectID>& entryIDs)
{
    // Reported on the saving context's queue: everything else on the main one.
    QPointer<QMXEntryEditViewController> weak(this);
    platform::DispatchQueue::main().async([weak, entryIDs] {
        if (!weak || !weak->m_entryBackstore || !weak->m_conflictController || weak->m_readOnly)
            return;
        const platform::ManagedObjectID id = weak->m_entryBackstore->objectID();
        // Edits typed but not yet saved count as unsaved as well.
        if (!entryIDs.contains(id) || !(weak->m_entryBackstore->hasChanges() || weak->isSaveScheduled()))
            return;
        weak->m_conflictController->handleVersionConflict(id);
    });
}

void QMXEntryEditViewController::entryWasDeleted(QMEntry*)
{
    setEntry(nullptr);
}

void QMXEntryEditViewController::entryJournalWillChange(QMEntry*)
{
    if (isViewLoaded() && isViewInWindow())
        m_editThrottle->executeNowIfScheduled();
}

void QMXEntryEditViewController::entryAttachmentDidChangeIdentifier(QMAttachment* attachment, const QString& previous)
{
    if (!attachment || !m_editorView)
        return;
    const QUrl oldURL = urlWithMomentType(attachment->momentType(), previous);
    m_editorView->contentMutator().renameMomentURL(oldURL, attachment->momentURL());
}
