/*
 * Refreshes the suggested template gallery on a context of its own. A version 1 update first
 * deletes the categories that carry no version, saves, and then lets a newly made manager do the
 * update; other versions are answered with an error. The service keeps itself alive while an
 * update runs, so it must be owned by a shared_ptr, which the make functions ensure.
 */
#include "QMCore/Templates/QMSuggestedTemplateService.h"

#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Store/QMSiblingSaveMerging.h"
#include "QMCore/Store/QMStoreStack.h"

#include "platform/dispatch/DispatchQueue.h"

// Gives null when there is no shared store stack, so callers have to check the result.
std::shared_ptr<QMSuggestedTemplateService> QMSuggestedTemplateService::make()
{
    std::shared_ptr<QMStoreStack> dataModel = QMStoreStack::shared();
    if (!dataModel)
        return nullptr;
    return make(dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue),
                QMSuggestedTemplateAndPromptManager::defaultEnvironment());
}

std::shared_ptr<QMSuggestedTemplateService>
QMSuggestedTemplateService::make(std::unique_ptr<platform::ManagedObjectContext> context,
                                 QMSuggestedTemplateAndPromptManager::Environment environment)
{
    if (!context)
        return nullptr;
    return std::shared_ptr<QMSuggestedTemplateService>(
        new QMSuggestedTemplateService(std::move(context), std::move(environment)));
}

QMSuggestedTemplateService::QMSuggestedTemplateService(std::unique_ptr<platform::ManagedObjectContext> context,
                                                       QMSuggestedTemplateAndPromptManager::Environment environment)
    : m_context(std::move(context))
    , m_environment(std::move(environment))
{
    // A gallery refresh follows no day changes.
    m_environment.dayChanges.reset();
    m_merging = qm_mergeSavesOfOtherContexts(*m_context);
}

QMSuggestedTemplateService::~QMSuggestedTemplateService()
{
    // The manager works on the context and goes first, then the merging of other contexts' saves
    // ends. The context is a member and is destroyed only after this body, so it outlives both.
    m_manager.reset();
    m_merging.reset();
}

void QMSuggestedTemplateService::updateSuggestedTemplates(QMTemplateCategory::Version version, Completion completion)
{
    if (version == QMTemplateCategory::Version::v1) {
        updateV1SuggestedTemplates(std::move(completion));
        return;
    }
    const QMError error(QMErrorDomain, 0,
                        {{QMLocalizedDescriptionKey, QStringLiteral("The version 2 template gallery is not available.")}});
    // The error is delivered later on the main queue, so the completion never runs inside this
    // call.
    platform::DispatchQueue::main().async([completion = std::move(completion), error] {
        if (completion)
            completion(error);
    });
}

void QMSuggestedTemplateService::updateV1SuggestedTemplates(Completion completion)
{
    QMStatus deleted;
    // The block finishes before the call returns, which is what makes capturing the local status
    // by reference valid.
    m_context->performAndWait([&] {
        for (QMTemplateCategory* category : QMTemplateCategory::fetchCategoriesWithoutVersion(*m_context))
            m_context->deleteObject(category);
        // With nothing to delete the save is skipped, and the status keeps its default value,
        // which counts as success.
        if (m_context->hasChanges())
            deleted = m_context->save();
    });
    std::shared_ptr<QMSuggestedTemplateService> self = shared_from_this();
    // If the save fails the manager is never started, and the completion gets the save's error.
    if (!deleted.ok()) {
        platform::DispatchQueue::main().async([self, completion = std::move(completion), error = deleted.error()] {
            if (completion)
                completion(error);
        });
        return;
    }
    m_manager = std::make_unique<QMSuggestedTemplateAndPromptManager>(*m_context, m_environment);
    // The manager keeps the completion: the service is held only until it
    // runs, and let go afterwards, outside the manager's own call.
    auto keep = std::make_shared<std::shared_ptr<QMSuggestedTemplateService>>(std::move(self));
    m_manager->updateSuggestedTemplates([keep, completion = std::move(completion)] {
        std::shared_ptr<QMSuggestedTemplateService> service = std::move(*keep);
        if (completion)
            completion(QMStatus());
        // The empty block exists only to carry a reference. Without it, leaving this callback
        // could drop the last one and destroy the manager while it is still calling.
        platform::DispatchQueue::main().async([service] {});
    });
}
