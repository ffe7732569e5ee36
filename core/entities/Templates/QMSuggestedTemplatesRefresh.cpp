// The suggested-template gallery from the content service.

#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include "core/model/Store/QMStoreStack.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Templates/QMContentQueries.h"
#include "core/entities/Templates/QMContentRecords.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManagerState.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Templates/QMTemplateCategory.h"

#include <QSet>

// Creates the context on first use and returns the same pointer afterwards. The lock covers both
// the check and the creation, so two threads calling for the first time cannot each make one. With
// no store yet the answer is null and nothing is remembered, so a later call tries again.
// m_ownTemplateContext keeps the new context alive; m_templateContext only points at it.
platform::ManagedObjectContext* QMSuggestedTemplateAndPromptManager::templateContext()
{
    std::lock_guard lock(m_templateContextMutex);
    if (m_templateContext)
        return m_templateContext;
    const std::shared_ptr<QMStoreStack> dataModel = QMStoreStack::shared();
    if (!dataModel)
        return nullptr;
    m_ownTemplateContext
        = dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    m_templateContext = m_ownTemplateContext.get();
    return m_templateContext;
}

void QMSuggestedTemplateAndPromptManager::updateSuggestedTemplates(std::function<void()> completion)
{
    // The callback holds the shared state weakly and not the manager itself, so a reply that
    // arrives after the manager is gone finds no owner and leaves the store alone.
    std::weak_ptr<Shared> weak = m_shared;
    m_client->fetch(AllTemplatesQuery().operation(), [weak, completion](QMResult<QMGraphQLAnswer> result) {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (shared && shared->owner) {
            if (result)
                shared->owner.load()->applySuggestedTemplates(*result);
            else
                QMLogError("%@",
                    QStringLiteral("Error pulling suggested templates: ") + result.error().localizedDescription());
        }
        // Outside the owner check, so the caller hears back after success, failure or the
        // manager's end. Applying the answer blocks until it is done, so on success the gallery
        // has been updated by now.
        if (completion)
            completion();
    });
}

void QMSuggestedTemplateAndPromptManager::applySuggestedTemplates(const QMGraphQLAnswer& answer)
{
    platform::ManagedObjectContext* context = templateContext();
    // Leaves before anything is touched, so an answer without data keeps the stored gallery as it
    // was.
    if (!context || !answer.data) {
        QMLogError("%@", QStringLiteral("Error pulling suggested templates"));
        return;
    }
    // Waiting matters: the block captures `answer`, `context` and the rest by reference, and they
    // must outlive it.
    context->performAndWait([&] {
        QSet<QString> seen;
        int position = 0;
        for (const QMContentCategoryRecord& record : categories(*answer.data)) {
            const QString categoryID = record.id();
            // Looked up by uuid whatever its version; a new one is made as v1, the version that
            // the sweep below goes through.
            QMTemplateCategory* category = QMTemplateCategory::fetchCategory(categoryID, *context);
            if (!category)
                category = QMTemplateCategory::insertWithVersion(QMTemplateCategory::Version::v1, *context);
            record.update(*category);
            // Written only on a difference, so an unchanged category is not marked as edited.
            // Positions count from 0 in the answer's order: the third category gets 2.
            if (category->orderValue() != position)
                category->setOrderValue(position);
            seen.insert(categoryID);
            QList<QMTemplate*> listed;
            for (const QMContentTemplateRecord& templateRecord : record.templates()) {
                QMTemplate* stored = QMTemplate::templateWith(templateRecord.id(), *context);
                if (!stored) {
                    QMLogInfo("%@",
                        QStringLiteral("We could not find a suggested template matching template id: ")
                            + templateRecord.id() + QStringLiteral(". Creating new template named: ")
                            + templateRecord.name().value_or(QString()));
                    stored = QMTemplate::insertInManagedObjectContext(context);
                }
                templateRecord.update(*stored);
                // A template named twice in one category keeps its first place: A, B, A is stored
                // as A, B.
                if (!listed.contains(stored))
                    listed.append(stored);
            }
            if (category->templatesArray() != listed)
                category->setTemplates(listed);
            ++position;
        }
        // Only v1 categories are swept; those with another version or none stay. If the answer
        // lists no categories, `seen` is empty and every v1 category goes.
        for (QMTemplateCategory* category :
            QMTemplateCategory::fetchCategories(QMTemplateCategory::Version::v1, *context)) {
            const QString uuid = category->uuid();
            if (!seen.contains(uuid.isNull() ? QString(QLatin1String("")) : uuid))
                context->deleteObject(category);
        }
        // Deleting categories updates their templates' inverse relationship
        // only once the change is processed.
        context->processPendingChanges();
        QMTemplate::deleteAbandonedSuggestedTemplates(*context);
        saveIfPossible(*context);
    });
}
