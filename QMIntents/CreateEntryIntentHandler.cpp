// The create-entry shortcut: resolving journal, content and date, then building, saving and
// announcing the new entry.
#include "QMIntents/CreateEntryIntentHandler.h"

#include "QMIntents/QMIntentAttachments.h"
#include "QMIntents/QMIntentObjectConversions.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QTimeZone>

namespace {

// A save that reports its outcome: no store to save into counts as failed,
// as the entry would not reach the store.
QMStatus saveReportingFailure(platform::ManagedObjectContext& context)
{
    // With nothing to write the result is success, even when no store is open, so this test has to
    // come before the one for the store.
    if (!context.hasChanges())
        return {};
    platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
    // Both a context without a coordinator and a coordinator without stores are turned into an
    // error, which lets the caller treat them like any failed save.
    if (!coordinator || coordinator->persistentStores().isEmpty())
        return QMError::withDescription(QMErrorDomain, QMGeneralError, QStringLiteral("The store is not open."));
    const QMStatus saved = context.save();
    if (!saved)
        QMLogError("Error saving data: %@", saved.error().description());
    return saved;
}

} // namespace

// Every part is checked before it is used, and any failed check gives no date instead of a
// corrected one. Year 2024, month 3, day 5 and hour 14 give 5 March 2024, 14:00:00 in the zone
// passed in.
std::optional<QDateTime> QMDateFromComponents(const QMDateComponents& components, const QTimeZone& zone)
{
    // A date lacking one of these three is not filled up from today; a time of day alone therefore
    // gives nothing.
    if (!components.year || !components.month || !components.day)
        return std::nullopt;
    const QDate day(*components.year, *components.month, *components.day);
    const QTime time(components.hour.value_or(0), components.minute.value_or(0), components.second.value_or(0));
    // Values out of range are caught here: 30 February makes the day invalid, and hour 25 makes
    // the time invalid.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime date(day, time, zone);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The base class takes over the context first, and the resolver is then built on it. The parameter
// of the same name has been moved from by then, which is why the resolver's argument is written
// this->context().
CreateEntryIntentHandler::CreateEntryIntentHandler(
    std::shared_ptr<QMDataModel> dataModel, std::unique_ptr<QMManagedObjectContext> context)
    : StoreBoundIntentHandler(std::move(dataModel), std::move(context))
    , m_journalResolver(this->context())
    , m_weatherFetch([](QMEntry& entry, std::function<void()> done) {
        // A weather error is dropped on purpose of the contract: done() runs either way, so a
        // failed lookup still leads to the save and the answer.
        entry.fetchWeatherIfPossible(nullptr, [done = std::move(done)](const std::optional<QMError>&) { done(); });
    })
{
}

CreateEntryIntentHandler::~CreateEntryIntentHandler() = default;

void CreateEntryIntentHandler::resolveJournal(
    const CreateEntryIntent& intent, QMCompletion<QMJournalIntentResolutionResult> completion)
{
    m_journalResolver.resolveJournal(intent.journal, completion);
}

void CreateEntryIntentHandler::provideJournalOptionsCollection(
    const CreateEntryIntent&, QMCollectionCompletion<QMJournalIntent> completion)
{
    m_journalResolver.provideJournalOptionsCollection(completion);
}

// The entry needs text or images. Empty text counts as none, so text "" without images makes the
// shortcut ask, while text "" with an images list does not. The list counts as given even when it
// is empty.
void CreateEntryIntentHandler::resolveContent(
    const CreateEntryIntent& intent, QMCompletion<QMStringResolutionResult> completion)
{
    if (intent.content && !intent.content->isEmpty())
        completion(QMStringResolutionResult::success(*intent.content));
    else if (intent.images)
        completion(QMStringResolutionResult::notRequired());
    else
        completion(QMStringResolutionResult::needsValue());
}

// The components are passed on unchecked. Ones that name no date are noticed only in handle(),
// which then leaves the entry's creation date alone.
void CreateEntryIntentHandler::resolveDate(
    const CreateEntryIntent& intent, QMCompletion<QMDateComponentsResolutionResult> completion)
{
    completion(intent.date ? QMDateComponentsResolutionResult::success(*intent.date)
                           : QMDateComponentsResolutionResult::notRequired());
}

void CreateEntryIntentHandler::resolveImages(
    const CreateEntryIntent& intent, QMCompletion<QList<CreateEntryImagesResolutionResult>> completion)
{
    QList<CreateEntryImagesResolutionResult> results;
    // Without images the answer is an empty list and nothing is logged. Each given file counts as
    // a success, hence the fixed 0 for failures.
    if (intent.images) {
        for (const QMIntentFile& file : *intent.images)
            results.append(CreateEntryImagesResolutionResult::success(file));
        QMLogInfo(
            "Resolved attachments with %d successes and %d failures in create entry shortcut.", int(results.size()), 0);
    }
    completion(results);
}

void CreateEntryIntentHandler::resolveShowInApp(
    const CreateEntryIntent& intent, QMCompletion<QMBooleanResolutionResult> completion)
{
    // An unset choice resolves to true, so the user is never asked. handle() has a default of its
    // own, false, for an intent that arrives with the value still unset.
    completion(QMBooleanResolutionResult::success(intent.showInApp.value_or(true)));
}

void CreateEntryIntentHandler::resolveTags(
    const CreateEntryIntent& intent, QMCompletion<QList<QMStringResolutionResult>> completion)
{
    QList<QMStringResolutionResult> results;
    // Blank names succeed here as well; handle() is where they are filtered out.
    for (const QString& tag : intent.tags.value_or(QStringList()))
        results.append(QMStringResolutionResult::success(tag));
    completion(results);
}

void CreateEntryIntentHandler::resolveLocation(
    const CreateEntryIntent& intent, QMCompletion<QMPlacemarkResolutionResult> completion)
{
    completion(intent.location ? QMPlacemarkResolutionResult::success(*intent.location)
                               : QMPlacemarkResolutionResult::notRequired());
}

// The work has two phases. The entry is built synchronously inside the context's block; the save,
// the announcement and the answer run later from the finish closure on the main queue. Each run
// schedules that closure by one of two routes, through the weather lookup or directly, depending
// on whether the entry has a place.
void CreateEntryIntentHandler::handle(
    const CreateEntryIntent& intent, QMCompletion<CreateEntryIntentResponse> completion)
{
    QMEventTrackingManager::trackIntentRun(analyticsIdentifier);

    // The finish closure outlives this call, so it holds shared ownership of the context and the
    // data model instead of reaching them through the handler.
    const std::shared_ptr<QMManagedObjectContext> context = sharedContext();
    const std::shared_ptr<QMDataModel> dataModel = this->dataModel();
    const bool showInApp = intent.showInApp.value_or(false);
    // The closure below is made before the entry exists. This shared slot lets it see the pointer
    // that the building block fills in later.
    auto entry = std::make_shared<QMEntry*>(nullptr);

    // The finishing steps: the save, the announcement and the answer, on
    // the main queue once the weather (if any) is in.
    auto finish = std::make_shared<std::function<void()>>(
        [context, dataModel, entry, showInApp, completion = std::move(completion)] {
            // These three carry results out of the context's block. The entry itself is read only
            // inside the block; what leaves it are a status, an activity and an entry object.
            QMStatus saved;
            std::optional<platform::UserActivity> activity;
            std::optional<QMEntryIntent> entryObject;
            context->performAndWait([&] {
                saved = saveReportingFailure(*context);
                // This return leaves only the inner block. The status is tested again after it,
                // where the failure is answered.
                if (!saved)
                    return;
                if (showInApp)
                    activity = QMEntry::activityForViewingWithEntries({ *entry });
                entryObject = QMEntryIntentFromEntry(**entry);
            });
            if (!saved) {
                // Nothing reached the store: no entry to name, nothing to announce.
                completion(CreateEntryIntentResponse(QMIntentResponseCode::failure, std::nullopt));
                // Returning here keeps the announcement below from running for an entry that was
                // not stored.
                return;
            }
            dataModel->notifyGroupProcessesOfInsertion();
            // The activity exists only when showing in the app was requested and the save
            // succeeded, so its presence alone picks the response code.
            CreateEntryIntentResponse response(
                activity ? QMIntentResponseCode::continueInApp : QMIntentResponseCode::success, activity);
            response.entry = entryObject;
            completion(response);
        });
    // The weather callback may come from any thread, and this wrapper moves the finishing steps to
    // the main queue. It also makes them asynchronous, so even without a weather lookup they do
    // not run nested inside the building block.
    const auto finishOnMainQueue = [finish] { platform::DispatchQueue::main().async([finish] { (*finish)(); }); };

    // The block runs to its end before handle() returns, which is what allows it to capture the
    // intent and the locals by reference.
    context->performAndWait([&] {
        QMEntry* created = QMEntry::insertInManagedObjectContext(context.get());
        *entry = created;
        QMLogInfo("Created entry from shortcuts with ID: %@", created->uuid());
        QMEventTrackingManager::trackEntryCreated(created, QMEntryInitialContent::blank);

        if (intent.content)
            created->appendMarkdown(*intent.content, false);

        const QList<QMIntentFile> images = intent.images.value_or(QList<QMIntentFile>());
        if (!images.isEmpty()) {
            QList<QMAttachment*> attachments;
            for (const QMIntentFile& file : images) {
                // A file that yields no attachment is left out, and the entry is still created
                // with the rest. Only the attachments really added are tracked below.
                if (QMAttachment* attachment = QMAttachmentWithPendingMedia(file, *context))
                    attachments.append(attachment);
            }
            created->appendAttachments(attachments);
            for (QMAttachment* attachment : attachments)
                QMEventTrackingManager::trackAttachmentAdded(attachment, QMAttachmentSource::intents);
        }

        // A journal that was named but has since been deleted gives null here, just as when none
        // was named, and both take the fallback branch.
        QMJournal* journal = intent.journal ? QMExistingJournal(*intent.journal, *context) : nullptr;
        if (journal && !journal->hiddenValue()) {
            created->setJournal(journal);
            QMLogInfo("Added existing journal to entry from shortcuts.");
        } else {
            created->setJournal(QMJournal::defaultJournalInContext(*context));
            QMLogInfo("Added default journal to entry from shortcuts.");
        }

        if (intent.date) {
            // The same zone is used to read the components and to set the date, so the entry shows
            // the clock time the user gave. With components that name no date, the creation date
            // stays as the insertion left it.
            const QTimeZone zone = QTimeZone::systemTimeZone();
            if (const std::optional<QDateTime> date = QMDateFromComponents(*intent.date, zone))
                created->setCreationDate(*date, zone);
        }

        if (intent.tags) {
            // A name of white space alone would make a tag without a name.
            QStringList names;
            // Trimming serves only as the test; the name is handed on as given. From "work", "  "
            // and "home" the list keeps "work" and "home".
            for (const QString& name : *intent.tags) {
                if (!name.trimmed().isEmpty())
                    names.append(name);
            }
            // The tags come back as a set, so their order need not follow the order of the names.
            const QSet<QMTag*> tags = QMTag::tagsWithNames(names, *context);
            created->setTags(QList<QMTag*>(tags.begin(), tags.end()));
        }

        if (intent.location) {
            // The place may come back empty. The entry then stays without a location, and the run
            // continues down the path without weather.
            const QMDetachedObject place
                = QMLocationGeocoder::locationForPlacemark(intent.location->placemark, intent.location->location);
            if (place)
                created->setLocation(static_cast<QMLocation*>(place.get()));
        }

        if (created->location())
            m_weatherFetch(*created, finishOnMainQueue);
        // The queued events go out before the save has run, so an entry whose save later fails has
        // still been tracked as created.
        QMEventTrackingManager::forceSendQueuedEvents();
        if (!created->location())
            finishOnMainQueue();
    });
}
