// Turning one paste or drop into attachments of an entry: filtered results filled from files or
// bytes, with tracking.
#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"

#include "QMXKit/MediaViews/QMXAttachmentAnalyticsSource.h"
#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"
#include "QMXKit/MediaViews/QMXEntryBodyRefusalAlert.h"
#include "QMXKit/MediaViews/QMXVideoProcessor.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"

namespace {

// Holds a strong reference to each handler with an insertion under way, so a caller may drop its
// own pointer while imports still run. insertAttachmentPasteboardResults adds an entry and
// complete removes it. The reference returned is to the one shared list, so callers change it in
// place.
std::vector<std::shared_ptr<QMXPasteboardAttachmentHandler>>& inUseHandlers()
{
    static std::vector<std::shared_ptr<QMXPasteboardAttachmentHandler>> handlers;
    return handlers;
}

// Keeps the order of the excluded items and any repeated names. Items without a name are passed
// over, so the list can be shorter than the number of items that were too large.
QStringList tooLargeNames(const std::vector<QMExcludedAttachment>& excluded, QMAttachmentType type)
{
    QStringList names;
    for (const QMExcludedAttachment& item : excluded)
        if (item.reason == QMExcludedAttachmentReason::attachmentTooLarge && item.type() == type && item.name())
            names << *item.name();
    return names;
}

// Asked apart from tooLargeNames because an empty name list does not mean nothing was too large:
// one oversized video without a name gives true here and an empty list there, and its alert must
// still show.
bool hasTooLarge(const std::vector<QMExcludedAttachment>& excluded, QMAttachmentType type)
{
    for (const QMExcludedAttachment& item : excluded)
        if (item.reason == QMExcludedAttachmentReason::attachmentTooLarge && item.type() == type)
            return true;
    return false;
}

bool hasLimitReached(const std::vector<QMExcludedAttachment>& excluded)
{
    for (const QMExcludedAttachment& item : excluded)
        if (item.reason == QMExcludedAttachmentReason::maxLimitReached)
            return true;
    return false;
}

void logImportFailure(const QString& what, const QMError& error)
{
    QMLogError("%@", what + error.description());
}

} // namespace

// A cast from int would accept any number, so the range is checked first: 5 converts, while -1 and
// 6 give nullopt. A new origin past 5 needs this bound raised as well as a case in trackingValue.
std::optional<QMXMediaEventTrackingOrigin> QMXMediaEventTrackingOrigins::fromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 5)
        return std::nullopt;
    return QMXMediaEventTrackingOrigin(rawValue);
}

QString QMXMediaEventTrackingOrigins::trackingValue(QMXMediaEventTrackingOrigin origin)
{
    switch (origin) {
    case QMXMediaEventTrackingOrigin::none:
        return {};
    case QMXMediaEventTrackingOrigin::paste:
        return QStringLiteral("paste");
    case QMXMediaEventTrackingOrigin::finder:
        return QStringLiteral("Finder");
    case QMXMediaEventTrackingOrigin::share:
        return QStringLiteral("Share");
    case QMXMediaEventTrackingOrigin::dragAndDrop:
        return QStringLiteral("Drag & Drop");
    case QMXMediaEventTrackingOrigin::videoRecorder:
        return QStringLiteral("Video Recorder");
    }
    // Reached only by a value that matches no case, such as one cast from an int elsewhere; it
    // yields the same empty string as none.
    return {};
}

QString QMXMediaEventTrackingOrigins::trackingValueForRawValue(int rawValue)
{
    const std::optional<QMXMediaEventTrackingOrigin> origin = fromRawValue(rawValue);
    // An unknown raw value and the origin none both end as an empty string, so a caller cannot
    // tell them apart here.
    return origin ? trackingValue(*origin) : QString();
}

// One insertion: what the filter decided, the imports under way, and what
// they made.
struct QMXPasteboardAttachmentHandler::Insertion {
    std::vector<QMAttachmentContentsRef> permitted;
    std::vector<QMExcludedAttachment> excluded;
    QString mediaSource;
    std::shared_ptr<QMXWaitForPromiseDragSheetController> sheet;
    // Entered once for each video, audio or file import and left once in its callback; complete
    // runs when the two balance.
    platform::DispatchGroup pending;
    // Raw pointers to objects managed by the context. Asynchronous imports append on the main
    // queue and before leaving the group, so the list is final when complete reads it.
    QList<QMAttachment*> made;
    // Keeps each processor alive until its movie is done, since importVideo holds it only in a
    // local variable.
    std::vector<std::shared_ptr<QMXVideoProcessor>> videoProcessors;
    // Set by the sheet, by a cancelled video processor, or by an entry that refuses the result. It
    // does not stop imports already started: they run to their end, and complete then deletes what
    // they made.
    bool cancelled = false;
    // A movie that could not be read was left out: told at the end.
    bool unreadableMovie = false;

    // Counts one import as finished, whether it succeeded or failed. Without a sheet or its
    // progress it does nothing.
    void step() const
    {
        if (sheet && sheet->progress())
            sheet->progress()->setCompletedUnitCount(sheet->progress()->completedUnitCount() + 1);
    }
};

QMXPasteboardAttachmentHandler::QMXPasteboardAttachmentHandler(
    QWidget* window, QMEntry* entry, platform::ManagedObjectContext* context)
    : m_window(window)
    , m_entry(entry)
    , m_context(context)
{
}

// The entry's own context comes first, so new attachments live in the same context as the entry
// they join. Without one, the shared model's main context is used; without a model the context
// stays null, and importData then makes nothing.
std::shared_ptr<QMXPasteboardAttachmentHandler> QMXPasteboardAttachmentHandler::make(QWidget* window, QMEntry* entry)
{
    platform::ManagedObjectContext* context = entry ? entry->managedObjectContext() : nullptr;
    if (!context)
        if (const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel())
            context = &model->mainContext();
    return std::shared_ptr<QMXPasteboardAttachmentHandler>(new QMXPasteboardAttachmentHandler(window, entry, context));
}

// Counts insertions under way, not distinct handlers: a handler used for two insertions at once is
// counted twice.
int QMXPasteboardAttachmentHandler::inUseHandlerCount()
{
    return int(inUseHandlers().size());
}

void QMXPasteboardAttachmentHandler::insertAttachmentPasteboardResults(const QList<QMXPasteboardResult>& results,
    const QString& mediaSource, std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController)
{
    // Every window's road of media into an entry (a menu's file chooser, a
    // drop, a paste) comes here: an entry whose text cannot be read takes
    // none, says why, and nothing is made.
    if (QMXEntryBodyRefusalAlert::refusesAdditions(m_entry, m_window)) {
        if (progressController)
            progressController->dismissSheet();
        return;
    }
    // Comes after the refusal check, because only complete takes the entry out again and a refused
    // insertion never gets there.
    inUseHandlers().push_back(shared_from_this());
    // What the entry already holds is handed to the filter along with the new results; no entry
    // counts as zero.
    const int existing = m_entry ? int(m_entry->attachments().size()) : 0;
    const QMJournalType journalType
        = m_entry ? m_entry->journalType().value_or(QMJournalType::personal) : QMJournalType::personal;
    QMFilteredAttachmentContents filtered
        = QMXPasteboardAttachmentFilter::filteredAttachmentContents(results, existing, journalType);

    const auto insertion = std::make_shared<Insertion>();
    insertion->permitted = std::move(filtered.permittedAttachments);
    insertion->excluded = std::move(filtered.excludedAttachments);
    insertion->mediaSource = mediaSource;
    insertion->sheet = std::move(progressController);
    if (insertion->sheet) {
        // Excluded items never reach step, so they are counted as done up front: with five results
        // of which two are excluded, the count rises by 2 here and the imports add the rest.
        if (const std::shared_ptr<QMNSProgress>& progress = insertion->sheet->progress())
            progress->setCompletedUnitCount(progress->completedUnitCount() + qint64(insertion->excluded.size()));
        // Cancel while the imports run drops the insertion.
        std::weak_ptr<Insertion> weak = insertion;
        // The insertion owns the sheet and the sheet keeps this handler, so both are captured
        // weakly; strong captures would form a cycle that keeps them alive for good.
        std::weak_ptr<QMXWaitForPromiseDragSheetController> sheet = insertion->sheet;
        insertion->sheet->setCompletionHandler([weak, sheet](platform::ModalResponse response) {
            if (response == platform::ModalResponseOK)
                return;
            if (const auto running = weak.lock())
                running->cancelled = true;
            if (const auto controller = sheet.lock())
                controller->dismissSheet();
        });
    }
    importData(insertion);
}

void QMXPasteboardAttachmentHandler::importData(const std::shared_ptr<Insertion>& insertion)
{
    // The closure given to notify holds this reference, so the handler outlives its last import
    // even if every other owner lets go.
    const std::shared_ptr<QMXPasteboardAttachmentHandler> self = shared_from_this();
    for (const QMAttachmentContentsRef& candidate : insertion->permitted) {
        const auto* contents = dynamic_cast<const QMXPasteboardAttachmentContents*>(candidate.get());
        if (!contents || !m_context)
            continue;
        const QMXPasteboardResult& result = contents->pasteboardResult();
        // A result that already is an attachment is deep-copied, so the entry gets an object of
        // its own. This ends at once and does not use the group.
        if (result.attachment) {
            if (QMAttachment* copy = result.attachment->deepCopyAttachment())
                insertion->made.append(copy);
            insertion->step();
            continue;
        }
        QMAttachment* attachment = nullptr;
        // Creation prefers bytes with a type over a URL, while the filling below prefers the URL.
        // A result with all three is created from its bytes and type, then filled from the file.
        if (result.data && result.type)
            attachment = QMAttachment::createFromData(*result.data, *result.type, *m_context);
        else if (result.url)
            attachment = QMAttachment::createFromURL(*result.url, *m_context);
        if (!attachment) {
            QMLogInfo("%@", QStringLiteral("Unable to create attachment from pasteboard result. Skipping for now."));
            continue;
        }
        attachment->setMediaSource(insertion->mediaSource);

        // Video and audio take their own routes only with a URL to read from; given as bytes
        // alone, they fall through to importBytes.
        if (auto* video = dynamic_cast<QMVideo*>(attachment); video && result.url)
            importVideo(insertion, video, *result.url);
        else if (auto* audio = dynamic_cast<QMAudio*>(attachment); audio && result.url)
            importAudio(insertion, audio, *result.url);
        else if (result.url)
            importFile(insertion, attachment, *result.url);
        else if (result.data)
            importBytes(insertion, attachment, *result.data);
        else {
            QMLogError("%@", QStringLiteral("Could not import attachment."));
            m_context->deleteObject(attachment);
            insertion->step();
        }
    }
    // Registered after the loop, when each asynchronous import has entered the group. If none did,
    // as with only copies and bytes, the group is already empty and complete still runs, which
    // dismisses the sheet and releases the handler.
    insertion->pending.notify(platform::DispatchQueue::main(), [self, insertion] { self->complete(insertion); });
}

void QMXPasteboardAttachmentHandler::importVideo(
    const std::shared_ptr<Insertion>& insertion, QMVideo* video, const QUrl& url)
{
    // Entered before the request starts, so a callback that comes quickly cannot leave a group it
    // has not entered. The same order holds for audio and files.
    insertion->pending.enter();
    std::shared_ptr<QMXVideoProcessor> processor = QMXVideoProcessor::make();
    // Progress shows in one place: on the insertion's sheet if there is one, otherwise on a sheet
    // the processor puts up itself on the window.
    if (insertion->sheet)
        processor->setProgressSheetController(insertion->sheet);
    else
        processor->progressSheetWindow = m_window;
    if (!insertion->sheet)
        processor->displayProgressSheet();
    insertion->videoProcessors.push_back(processor);
    // The insertion owns the processor and the callback owns the insertion, so a strong pointer
    // here could close a cycle.
    std::weak_ptr<QMXVideoProcessor> weakProcessor = processor;
    processor->requestVideoDataAndThumbnailData(video, url, [insertion, weakProcessor](QMVideo* processed) {
        // Cancelling one movie cancels the whole insertion, including files that were already
        // imported.
        if (const auto own = weakProcessor.lock(); own && own->didCancel())
            insertion->cancelled = true;
        // The core deleted a video it could not import: nothing
        // of it joins the entry.
        if (!processed)
            QMLogError("%@", QStringLiteral("Video processing gave no video; it is left out of the entry."));
        // It joins on the main queue, in the order the imports end.
        platform::DispatchQueue::main().async([insertion, processed] {
            if (processed)
                insertion->made.append(processed);
            else
                insertion->unreadableMovie = true;
            insertion->step();
            insertion->pending.leave();
        });
    });
}

void QMXPasteboardAttachmentHandler::importAudio(
    const std::shared_ptr<Insertion>& insertion, QMAudio* audio, const QUrl& url)
{
    // The callback gets the plain context pointer, which owns nothing: the context must outlive
    // the import.
    platform::ManagedObjectContext* context = m_context;
    insertion->pending.enter();
    audio->convertAudioFileToM4AFromSourceURL(url, [insertion, audio, context](std::optional<QMError> error) {
        platform::DispatchQueue::main().async([insertion, audio, context, error] {
            if (error) {
                logImportFailure(QStringLiteral("Error importing audio attachment: "), *error);
                context->deleteObject(audio);
            } else {
                insertion->made.append(audio);
            }
            // Both outcomes step and leave. A path that skipped leave would keep complete from
            // ever running, with the sheet left up and the handler still in the in-use list.
            insertion->step();
            insertion->pending.leave();
        });
    });
}

// Files join in the order their imports end, not the order of the paste. With a file followed by
// plain bytes, the bytes are appended during the loop and the file later, so the entry gets the
// bytes first.
void QMXPasteboardAttachmentHandler::importFile(
    const std::shared_ptr<Insertion>& insertion, QMAttachment* attachment, const QUrl& url)
{
    platform::ManagedObjectContext* context = m_context;
    insertion->pending.enter();
    attachment->importDataFromURL(url, [insertion, attachment, context](std::optional<QMError> error) {
        platform::DispatchQueue::main().async([insertion, attachment, context, error] {
            if (error) {
                logImportFailure(QStringLiteral("Error importing attachment: "), *error);
                context->deleteObject(attachment);
            } else {
                insertion->made.append(attachment);
            }
            insertion->step();
            insertion->pending.leave();
        });
    });
}

// Runs to its end within the loop, so it needs neither the group nor a hop to the main queue. A
// failed attachment is deleted from the context so that no empty object remains.
void QMXPasteboardAttachmentHandler::importBytes(
    const std::shared_ptr<Insertion>& insertion, QMAttachment* attachment, const QByteArray& data)
{
    const QMStatus imported = attachment->importData(data);
    if (!imported) {
        logImportFailure(QStringLiteral("Error importing attachment: "), imported.error());
        m_context->deleteObject(attachment);
    } else {
        insertion->made.append(attachment);
    }
    insertion->step();
}

// The single end of an insertion, finished or cancelled. Attachments join the entry first, since a
// refusal there turns the rest into a cancel; then come tracking, handlers and alerts, the sheet,
// the save, and last the handler's release.
void QMXPasteboardAttachmentHandler::complete(const std::shared_ptr<Insertion>& insertion)
{
    const QList<QMAttachment*> made = insertion->made;
    // The entry refused them (its text became one that cannot be read
    // while the imports ran): what they made goes as after a cancel.
    if (!insertion->cancelled && !made.isEmpty() && m_entry && !m_entry->appendAttachments(made)) {
        insertion->cancelled = true;
        // Called for the alert it shows; the answer is ignored because the entry has already
        // refused.
        QMXEntryBodyRefusalAlert::refusesAdditions(m_entry, m_window);
    }
    if (insertion->cancelled) {
        // The context is not null when there is something to delete, as importData makes nothing
        // without one. Alerts, handlers and the save are all skipped on this path.
        for (QMAttachment* attachment : made)
            m_context->deleteObject(attachment);
    } else {
        if (!made.isEmpty() && m_entry) {
            // A media source that maps to no analytics source is simply not tracked; the
            // attachments stay in the entry.
            if (const std::optional<QMAttachmentSource> source = QMXAttachmentAnalyticsSource(insertion->mediaSource)) {
                for (QMAttachment* attachment : made)
                    QMEventTrackingManager::trackAttachmentAdded(attachment, *source);
            }
            if (postAttachmentInsertionHandler)
                postAttachmentInsertionHandler(made);
        }
        if (hasTooLarge(insertion->excluded, QMAttachmentType::video))
            QMXAttachmentLimitAlerts::maxVideoLengthAlert(
                m_window, tooLargeNames(insertion->excluded, QMAttachmentType::video));
        if (hasTooLarge(insertion->excluded, QMAttachmentType::pdfAttachment))
            QMXAttachmentLimitAlerts::maxPDFSizeAlert(
                m_window, tooLargeNames(insertion->excluded, QMAttachmentType::pdfAttachment));
        if (insertion->unreadableMovie && m_window) {
            platform::Alert* alert = QMXAlert::alertForInvalidPhotoFile();
            // Qt's setParent with only a parent resets the window flags, which would turn the
            // alert into a child widget inside the window; passing its own flags keeps it a
            // window.
            alert->setParent(m_window, alert->windowFlags());
            alert->setAttribute(Qt::WA_DeleteOnClose);
            alert->displayForWindow(m_window);
        }
        // Media over the entry's limit would otherwise vanish unseen.
        if (hasLimitReached(insertion->excluded) && m_window) {
            auto* alert = new platform::Alert(m_window);
            alert->setAttribute(Qt::WA_DeleteOnClose);
            alert->setMessageText(QMAttachmentFilter::maxLimitReachedTitle());
            alert->setInformativeText(QMAttachmentFilter::maxLimitReachedDetail());
            alert->displayForWindow(m_window);
        }
    }
    // After a cancel from the sheet, its completion handler has already asked for this, so
    // dismissSheet has to bear a second call.
    if (insertion->sheet)
        insertion->sheet->dismissSheet();
    if (!insertion->cancelled) {
        // Runs before the save, so what the handler changes in this context is saved together with
        // the attachments. It is called only if some attachment has a location or a valid date.
        if (entryMetadataHandler)
            if (QMAttachment* chosen = metadataAttachment(made))
                entryMetadataHandler(chosen);
        if (!made.isEmpty() && m_context)
            saveIfPossible(*m_context);
    }
    auto& handlers = inUseHandlers();
    // Finds the first equal entry and erases just that one, so a handler with a second insertion
    // running stays in the list for it.
    const auto found = std::find(handlers.begin(), handlers.end(), shared_from_this());
    if (found != handlers.end())
        handlers.erase(found);
}

// Picks the attachment that tells most about the entry, in three passes: location and date, then
// location alone, then date alone. Given A with a date, B with a location and C with both, C wins;
// without C it is B, although A comes first. Within a pass the earliest wins, and an empty list
// gives null.
QMAttachment* QMXPasteboardAttachmentHandler::metadataAttachment(const QList<QMAttachment*>& attachments)
{
    for (QMAttachment* attachment : attachments)
        if (attachment->location() && attachment->date().isValid())
            return attachment;
    for (QMAttachment* attachment : attachments)
        if (attachment->location())
            return attachment;
    for (QMAttachment* attachment : attachments)
        if (attachment->date().isValid())
            return attachment;
    return nullptr;
}
