// The store as journal panes and sheets reach it: their own main-queue context and main-context
// copies.
#include "Quillmark/Preferences/QMXPrefsStore.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Journals/QMJournal.h"

std::unique_ptr<platform::ManagedObjectContext> QMXNewPrefsContext(const QString& name)
{
    std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
    if (!dataModel)
        return nullptr;
    std::unique_ptr<platform::ManagedObjectContext> context
        = dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::MainQueue);
    if (!name.isEmpty())
        context->setName(name);
    context->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
    return context;
}

QMJournal* QMXJournalInMainContext(QMJournal* journal)
{
    std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
    if (!dataModel || !journal)
        return nullptr;
    QMResult<platform::ManagedObject*> stored = dataModel->mainContext().existingObjectWithID(journal->objectID());
    return stored ? dynamic_cast<QMJournal*>(*stored) : nullptr;
}
