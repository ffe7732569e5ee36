// Journal resolution for entry-creating intents: the options offered and a journal found by
// identifier or exact name.
#include "QMIntents/JournalResolver.h"

#include "QMIntents/QMIntentObjectConversions.h"

#include "core/entities/Journals/QMJournal.h"

namespace {

QMObjectCollection<QMJournalIntent> oneSection(QList<QMJournalIntent> items)
{
    return { { { std::nullopt, std::move(items) } } };
}

} // namespace

void JournalResolver::provideJournalOptions(const QMOptionsCompletion<QMJournalIntent>& completion)
{
    completion(QMVisibleJournalIntents(m_context), std::nullopt);
}

void JournalResolver::provideJournalOptionsCollection(const QMCollectionCompletion<QMJournalIntent>& completion)
{
    completion(oneSection(QMVisibleJournalIntents(m_context)), std::nullopt);
}

void JournalResolver::resolveJournal(
    const std::optional<QMJournalIntent>& journal, const QMCompletion<QMJournalIntentResolutionResult>& completion)
{
    QMJournalIntentResolutionResult result = QMJournalIntentResolutionResult::notRequired();
    m_context.performAndWait([&] {
        if (!journal)
            return;
        if (QMExistingJournal(*journal, m_context)) {
            result = QMJournalIntentResolutionResult::success(*journal);
            return;
        }
        // A journal renamed since keeps its identifier; one deleted since may
        // still match another journal by name.
        if (QMJournal* named = QMJournal::existingJournalWithName(journal->displayString, m_context))
            result = QMJournalIntentResolutionResult::success(QMJournalIntentFromJournal(*named));
    });
    m_context.performAndWait([&] { completion(result); });
}

void QMProvideJournalOptionsWithAny(
    platform::ManagedObjectContext& context, const QMOptionsCompletion<QMJournalIntent>& completion)
{
    completion(QMVisibleJournalIntents(context, true), std::nullopt);
}

void QMProvideJournalOptionsCollectionWithAny(
    platform::ManagedObjectContext& context, const QMCollectionCompletion<QMJournalIntent>& completion)
{
    completion(oneSection(QMVisibleJournalIntents(context, true)), std::nullopt);
}
