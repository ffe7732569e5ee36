// QMXEntryEditViewController: how typing reaches the stored entry. Edits
// that count restart the idle timer, write the text on the 4-second
// throttle and push the 10-second save back; the save writes the text,
// the hashtags as tags and the editing time, then saves the context.

#include "QMXKit/EditController/QMXEntryEditViewController.h"

#include "QMXKit/EditController/QMXStoreSaveFailure.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMEntryObserver.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/foundation/Scheduling/QMDeferredBlockThrottle.h"

#include "platform/ui/Alert.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/Window.h"

#include <atomic>

namespace {

constexpr auto editorIdleInterval = std::chrono::seconds(30);
// How often a failed save is tried again: the interval of the deferred save.
constexpr int saveRetrySeconds = static_cast<int>(QMXEntryEditViewController::saveDelaySeconds);

double secondsBetween(platform::UiClock::TimePoint from, platform::UiClock::TimePoint to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The controller's author on its context while it writes or saves.
class WritingAsEditor {
public:
    WritingAsEditor(platform::ManagedObjectContext& context, const QString& editorAuthor)
        : m_context(context)
        , m_author(context.transactionAuthor())
    {
        m_context.setTransactionAuthor(editorAuthor);
    }
    ~WritingAsEditor() { m_context.setTransactionAuthor(m_author); }
    WritingAsEditor(const WritingAsEditor&) = delete;
    WritingAsEditor& operator=(const WritingAsEditor&) = delete;

private:
    platform::ManagedObjectContext& m_context;
    const QString m_author;
};

} // namespace

QString QMXEntryEditViewController::newTransactionAuthor()
{
    static std::atomic<quint64> made { 0 };
    return QStringLiteral("Entry Editor %1").arg(++made);
}

void QMXEntryEditViewController::textDidChange(QMXEntryEditorView&)
{
    if (!m_editorView || m_ignoreTextDidChangeNotifications || !m_firstInitalLayoutWhileWindowVisibleFinished)
        return;
    startIdleTimer();
    const platform::UiClock::TimePoint now = m_clock.now();
    if (!m_editStartDate)
        m_editStartDate = now;
    m_lastTextChangeDate = now;
    m_editThrottle->scheduleWork();
    m_saveThrottle->scheduleDeferredWork();
    if (m_activity && m_entryBackstore)
        m_entryBackstore->updateActivity(*m_activity);
}

void QMXEntryEditViewController::startIdleTimer()
{
    m_editingIdleTimer.reset();
    m_editingIdleStartTime = m_clock.now();
    m_editingIdleTimer = m_clock.schedule(editorIdleInterval, this, [this] { idleTimerFired(); });
}

void QMXEntryEditViewController::idleTimerFired()
{
    // Every edit restarts the timer: it fires only after 30 quiet seconds,
    // then every 30 seconds while the pause lasts.
    const platform::UiClock::TimePoint now = m_clock.now();
    m_editingIdleTime += secondsBetween(m_editingIdleStartTime.value_or(now), now);
    m_editingIdleStartTime = now;
    std::unique_ptr<platform::UiClock::Timer> fired = std::move(m_editingIdleTimer);
    m_editingIdleTimer = m_clock.schedule(editorIdleInterval, this, [this] { idleTimerFired(); });
    // The timer that fired goes once its block has returned.
    QMetaObject::invokeMethod(
        this, [held = std::shared_ptr<platform::UiClock::Timer>(std::move(fired))] {}, Qt::QueuedConnection);
}

void QMXEntryEditViewController::updateEntryTextFromEditor(bool processPendingChanges)
{
    if (!m_entryBackstore || !m_entryBackstore->managedObjectContext() || !m_editorView)
        return;
    // A text shown in place of an unreadable body is no version of it.
    if (m_editorView->lastLoadFailed())
        return;
    const WritingAsEditor writing(*m_entryBackstore->managedObjectContext(), m_transactionAuthor);
    // Only a text that changed since it was loaded or last written is
    // written: an entry merely opened keeps its stored body as it is.
    const quint64 generation = m_editorView->editGeneration();
    if (m_editGenerationAsStored != generation) {
        m_entryBackstore->updateRichTextJSONWithTextStorage(m_editorView->textStorage());
        m_editGenerationAsStored = generation;
    }
    m_entryBackstore->removeAndAttachEmbeddedObjectsAsNeeded();
    if (processPendingChanges)
        m_entryBackstore->managedObjectContext()->processPendingChanges();
}

QMStatus QMXEntryEditViewController::saveContent()
{
    if (m_saveContentInProgress || !m_entryBackstore)
        return {};
    QMEntry* entry = m_entryBackstore;
    if (entry->isDeleted() && !entry->isReadOnly())
        return {};
    platform::ManagedObjectContext* context = entry->managedObjectContext();
    if (!context)
        return QMError(QMCocoaErrorDomain, QMObjectWithoutContextError);
    m_saveContentInProgress = true;
    updateEntryTextFromEditor(true);

    if (QMXPrefs::sharedPrefs().shouldAutomaticallyCreateTagsFromHashtags())
        m_startingHashtagSet
            = entry->ensureHashtagsWithStartingHashtags(m_startingHashtagSet.value_or(QSet<QString>()));

    if (m_editStartDate) {
        const double span = secondsBetween(*m_editStartDate, m_clock.now()) - m_editingIdleTime;
        if (span > 0)
            entry->setEditingTimeValue(entry->editingTimeValue() + span);
    }
    m_editStartDate.reset();
    m_editingIdleTime = 0;

    const QString uuid = entry->uuid();
    const QString markdown = entry->markdownText();
    QMXLogInfo("Saving entry %@ with markdown text length %d", uuid.isNull() ? QStringLiteral("(nil)") : uuid,
        markdown.isNull() ? qsizetype(-1) : markdown.size());
    const QMStatus saved = [&] {
        const WritingAsEditor writing(*context, m_transactionAuthor);
        // The tags and the editing time are processed as the editor's too.
        context->processPendingChanges();
        return context->save();
    }();
    if (saved) {
        m_saveThrottle->cancelWork();
        m_saveContentInProgress = false;
        if (m_saveFailing) {
            m_saveFailing = false;
            QMXLogInfo("Saving entry %@ succeeded again", uuid.isNull() ? QStringLiteral("(nil)") : uuid);
            if (m_saveFailureAlert)
                m_saveFailureAlert->endSheet(platform::AlertFirstButtonReturn);
        }
        return {};
    }
    QMXLogError("Error saving entry: %@", saved.error().description());
    m_saveContentInProgress = false;
    return saved.error();
}

platform::Alert* QMXEntryEditViewController::saveFailureAlert() const
{
    return m_saveFailureAlert.data();
}

void QMXEntryEditViewController::saveWhenDue()
{
    const QMStatus saved = saveContent();
    if (saved || !m_entryBackstore || !m_entryBackstore->managedObjectContext())
        return;
    // The changes stay in the context: the next try saves them.
    m_saveThrottle->scheduleDeferredWork();
    if (m_saveFailing)
        return; // told already; a success ends the spell
    m_saveFailing = true;
    platform::Window* window = hostWindow();
    if (!window)
        return;
    const QMXStoreSaveFailure failure = QMXDescribeStoreSaveFailure(saved.error(), saveRetrySeconds);
    auto* alert = new platform::Alert(window);
    alert->setAlertStyle(platform::Alert::Style::Warning);
    alert->setMessageText(failure.title);
    alert->setInformativeText(failure.explanation);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_saveFailureAlert = alert;
    alert->beginSheetModal(window);
}

void QMXEntryEditViewController::close()
{
    platform::ResponderChain::tryToPerform(
        this, QStringLiteral("handleReadForEntry:"), platform::ActionSender::withValue(m_entryBackstore, this));
}

void QMXEntryEditViewController::saveAndClose()
{
    const QMStatus saved = saveContent();
    if (saved) {
        close();
        return;
    }
    // The editor stays open; the error is told on its window (without one
    // it is only logged).
    platform::Window* window = hostWindow();
    if (!window)
        return;
    auto* alert = new platform::Alert(window);
    alert->setMessageText(saved.error().localizedDescription());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->beginSheetModal(window);
}

void QMXEntryEditViewController::cancelOperation()
{
    saveAndClose();
}

void QMXEntryEditViewController::editorViewRequestsAttachEmbeddedMoments(QMXEntryEditorView&)
{
    m_editThrottle->executeNowIfScheduled();
    if (m_entryBackstore)
        m_entryBackstore->removeAndAttachEmbeddedObjectsAsNeeded();
}
