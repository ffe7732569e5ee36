// Every distinct prompt that some entry answers.

#include "core/entities/Templates/QMPrompt.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/FetchRequest.h"

#include <mutex>

// Fetches the distinct prompt identifiers found on entries, asks the prompt manager for the prompt
// of each, and hands those found to the completion in one list. The fetch blocks the caller, while
// the lookups may answer later, so a dispatch group counts them and the completion runs on the
// main queue after the last. A failed fetch, or an identifier that is not a string, instead calls
// the completion before returning, on the calling thread, with an empty list.
void QMPrompt::uniquePrompts(platform::ManagedObjectContext& context, std::function<void(QList<QMPrompt*>)> completion)
{
    QStringList identifiers;
    bool failed = false;
    context.performAndWait([&] {
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.resultType = platform::FetchRequestResultType::Dictionaries;
        request.propertiesToFetch = { QMEntryAttributes::promptID() };
        // Grouping by the fetched property gives one row per value, so ten entries answering the
        // same prompt cause one lookup.
        request.propertiesToGroupBy = { QMEntryAttributes::promptID() };
        const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (!result) {
            failed = true;
            return;
        }
        for (const QVariantMap& row : result->dictionaries) {
            const QVariant value = row.value(QMEntryAttributes::promptID());
            // Entries without a prompt form a group with a null value.
            if (value.isNull() || !value.isValid())
                continue;
            if (value.typeId() != QMetaType::QString) {
                failed = true;
                return;
            }
            identifiers.append(value.toString());
        }
    });
    if (failed) {
        completion({});
        return;
    }
    // Shared with the callbacks, which may run after this function has returned. The prompts are
    // listed in the order the answers arrive.
    struct Collected {
        std::mutex mutex;
        QList<QMPrompt*> prompts;
    };
    auto collected = std::make_shared<Collected>();
    platform::DispatchGroup group;
    for (const QString& identifier : identifiers) {
        group.enter();
        QMSuggestedTemplateAndPromptManager::manager().fetchPromptForPromptID(
            identifier, context, [collected, group](QMPrompt* prompt) mutable {
                if (prompt) {
                    std::lock_guard lock(collected->mutex);
                    collected->prompts.append(prompt);
                }
                group.leave();
            });
    }
    group.notify(platform::DispatchQueue::main(), [collected, completion] {
        std::lock_guard lock(collected->mutex);
        completion(collected->prompts);
    });
}
