#pragma once
// The create-from-template shortcut: it offers the user's own templates,
// checks that the chosen one still exists, and hands the work to the main
// application: continue-in-app with the activity
// "CreateTemplateEntryIntent" carrying only {"templateIdentifier"}; the
// application makes the entry and opens it. Nothing is written here. The
// journal is resolved for the user but does not travel.

#include "qmintents_export.h"
#include "QMIntents/JournalResolver.h"
#include "QMIntents/StoreBoundIntentHandler.h"

class QMINTENTS_TESTING_EXPORT CreateTemplateEntryIntentHandler : public StoreBoundIntentHandler,
                                                                  public CreateTemplateEntryIntentHandling {
public:
    CreateTemplateEntryIntentHandler(
        std::shared_ptr<QMDataModel> dataModel, std::unique_ptr<QMManagedObjectContext> context);

    JournalResolver& journalResolver() { return m_journalResolver; }

    void handle(
        const CreateTemplateEntryIntent& intent, QMCompletion<CreateTemplateEntryIntentResponse> completion) override;
    void resolveJournal(
        const CreateTemplateEntryIntent& intent, QMCompletion<QMJournalIntentResolutionResult> completion) override;
    void resolveTemplate(
        const CreateTemplateEntryIntent& intent, QMCompletion<QMTemplateIntentResolutionResult> completion) override;
    void provideJournalOptionsCollection(
        const CreateTemplateEntryIntent& intent, QMCollectionCompletion<QMJournalIntent> completion) override;
    void provideTemplateOptionsCollection(
        const CreateTemplateEntryIntent& intent, QMCollectionCompletion<QMTemplateIntent> completion) override;
    // The user's own templates by their order, as shortcut objects.
    void provideTemplateOptions(
        const CreateTemplateEntryIntent& intent, QMOptionsCompletion<QMTemplateIntent> completion);

    static inline const QString analyticsIdentifier = QStringLiteral("shortcuts_createTemplateEntryIntent");
    static inline const QString activityType = QStringLiteral("CreateTemplateEntryIntent");
    static inline const QString templateIdentifierKey = QStringLiteral("templateIdentifier");

private:
    QList<QMTemplateIntent> templateChoices();

    JournalResolver m_journalResolver;
};
