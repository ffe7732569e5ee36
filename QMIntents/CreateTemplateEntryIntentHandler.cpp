// The create-from-template shortcut: the template choices, checking the chosen template still
// exists, and handing over to the application.
#include "QMIntents/CreateTemplateEntryIntentHandler.h"

#include "QMIntents/QMIntentObjectConversions.h"
#include "QMIntents/QMIntentRunTracking.h"

#include "core/entities/Templates/QMTemplate.h"

// Journal and template are resolved against the store, and the run ends by giving the application
// an activity with the template's identifier. Journal questions go to a resolver that works on the
// handler's own context, so the base class must have taken the context before the resolver is
// built. Both template option methods draw on one list, so they offer the same choices. Only the
// lookups and the list enter the context's block; the final step reads the intent alone and does
// not touch the store.
CreateTemplateEntryIntentHandler::CreateTemplateEntryIntentHandler(
    std::shared_ptr<QMDataModel> dataModel, std::unique_ptr<QMManagedObjectContext> context)
    : StoreBoundIntentHandler(std::move(dataModel), std::move(context))
    , m_journalResolver(this->context())
{
}

void CreateTemplateEntryIntentHandler::resolveJournal(
    const CreateTemplateEntryIntent& intent, QMCompletion<QMJournalIntentResolutionResult> completion)
{
    m_journalResolver.resolveJournal(intent.journal, completion);
}

void CreateTemplateEntryIntentHandler::provideJournalOptionsCollection(
    const CreateTemplateEntryIntent&, QMCollectionCompletion<QMJournalIntent> completion)
{
    m_journalResolver.provideJournalOptionsCollection(completion);
}

void CreateTemplateEntryIntentHandler::resolveTemplate(
    const CreateTemplateEntryIntent& intent, QMCompletion<QMTemplateIntentResolutionResult> completion)
{
    // A template that was never chosen and one that has since been deleted get the same answer, so
    // in both cases the user is asked to choose.
    if (!intent.templateObject) {
        completion(QMTemplateIntentResolutionResult::needsValue());
        return;
    }
    bool found = false;
    // Only the yes or no leaves the block; the stored template is not used outside it.
    context().performAndWait([&] { found = QMExistingTemplate(*intent.templateObject, context()) != nullptr; });
    // The given object itself, not one made anew.
    completion(found ? QMTemplateIntentResolutionResult::success(*intent.templateObject)
                     : QMTemplateIntentResolutionResult::needsValue());
}

// The stored templates are converted to shortcut objects inside the block, so callers get plain
// objects they can use without entering the context. With no templates of the user's own the list
// is empty.
QList<QMTemplateIntent> CreateTemplateEntryIntentHandler::templateChoices()
{
    QList<QMTemplateIntent> choices;
    context().performAndWait([&] {
        for (QMTemplate* stored : QMTemplate::sortedUserCreatedTemplates(nullptr, context()))
            choices.append(QMTemplateIntentFromTemplate(*stored));
    });
    return choices;
}

void CreateTemplateEntryIntentHandler::provideTemplateOptions(
    const CreateTemplateEntryIntent&, QMOptionsCompletion<QMTemplateIntent> completion)
{
    completion(templateChoices(), std::nullopt);
}

void CreateTemplateEntryIntentHandler::provideTemplateOptionsCollection(
    const CreateTemplateEntryIntent&, QMCollectionCompletion<QMTemplateIntent> completion)
{
    // The flat list is wrapped as a single section whose leading field is left empty.
    completion({ { { std::nullopt, templateChoices() } } }, std::nullopt);
}

// The completion is called before this returns, with either failure or the hand-over.
void CreateTemplateEntryIntentHandler::handle(
    const CreateTemplateEntryIntent& intent, QMCompletion<CreateTemplateEntryIntentResponse> completion)
{
    QMTrackIntentRunNow(analyticsIdentifier);
    // No second look-up: a template gone since resolution is the
    // application's to report.
    if (!intent.templateObject || !intent.templateObject->identifier) {
        // The identifier is all that the application receives, so an object without one could not
        // be acted on and fails here.
        completion(CreateTemplateEntryIntentResponse(QMIntentResponseCode::failure, std::nullopt));
        return;
    }
    platform::UserActivity activity(activityType);
    activity.setUserInfo(QVariantMap { { templateIdentifierKey, *intent.templateObject->identifier } });
    completion(CreateTemplateEntryIntentResponse(QMIntentResponseCode::continueInApp, activity));
}
