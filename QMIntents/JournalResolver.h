#pragma once
// Journal resolution of the entry-creating intents: a journal named by
// identifier, else by exact name; never a question back to the user (the
// handler falls back to its default journal). Every operation runs in a
// blocking perform on the resolver's context, so any thread may call it;
// completions run there before the call returns.

#include "qmintents_export.h"
#include "QMIntents/QMIntentHandling.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

class QMINTENTS_TESTING_EXPORT JournalResolver {
public:
    explicit JournalResolver(platform::ManagedObjectContext& context)
        : m_context(context)
    {
    }

    platform::ManagedObjectContext& context() const { return m_context; }

    void provideJournalOptions(const QMOptionsCompletion<QMJournalIntent>& completion);
    void provideJournalOptionsCollection(const QMCollectionCompletion<QMJournalIntent>& completion);
    // No journal: not required. A journal found by identifier: success with
    // the given object. Else one named exactly as its display string: success
    // with that journal's object. Else not required.
    void resolveJournal(
        const std::optional<QMJournalIntent>& journal, const QMCompletion<QMJournalIntentResolutionResult>& completion);

private:
    platform::ManagedObjectContext& m_context;
};

// The journal choices with "Any" first (the finding and recording intents).
QMINTENTS_TESTING_EXPORT void QMProvideJournalOptionsWithAny(
    platform::ManagedObjectContext& context, const QMOptionsCompletion<QMJournalIntent>& completion);
QMINTENTS_TESTING_EXPORT void QMProvideJournalOptionsCollectionWithAny(
    platform::ManagedObjectContext& context, const QMCollectionCompletion<QMJournalIntent>& completion);
