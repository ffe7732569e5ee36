#include "QMCore/Templates/QMTemplate.h"

#include "QMCore/Objects/QMObjectsAs.h"
#include "QMCore/SyncRecords/QMSyncable.h"

#include "platform/objectstore/context/FetchRequest.h"

#include <algorithm>

using platform::Expression;
using platform::Predicate;

namespace {

QList<QMTemplate*> fetchTemplates(const Predicate& predicate, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMTemplate::fetchRequest();
    request.predicate = predicate;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return {};
    return objectsAs<QMTemplate>(result->objects);
}

Predicate flags(bool suggested, bool placeholder)
{
    return Predicate::andPredicate({Expression::keyPath(QMTemplateAttributes::isSuggested()).equalTo(suggested),
                                    Expression::keyPath(QMTemplateAttributes::isPlaceholder()).equalTo(placeholder)});
}

QList<QMTemplate*> inOrder(QList<QMTemplate*> templates)
{
    std::stable_sort(templates.begin(), templates.end(),
                     [](QMTemplate* a, QMTemplate* b) { return a->orderValue() < b->orderValue(); });
    return templates;
}

} // namespace

QMTemplate* QMTemplate::templateWith(const QString& uuid, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMTemplateAttributes::uuid()).equalTo(uuid);
    request.fetchLimit = 1;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result || result->objects.isEmpty())
        return nullptr;
    return dynamic_cast<QMTemplate*>(result->objects.first());
}

QList<QMTemplate*> QMTemplate::sortedUserCreatedTemplates(platform::ManagedObjectContext& context)
{
    return inOrder(fetchTemplates(flags(false, false), context));
}

QList<QMTemplate*> QMTemplate::suggestedTemplates(platform::ManagedObjectContext& context)
{
    return fetchTemplates(flags(true, false), context);
}

QList<QMTemplate*> QMTemplate::sortedSuggestedTemplates(platform::ManagedObjectContext& context)
{
    return inOrder(suggestedTemplates(context));
}

QList<QMTemplate*> QMTemplate::abandonedSuggestedTemplates(platform::ManagedObjectContext& context)
{
    QList<QMTemplate*> abandoned;
    for (QMTemplate* suggested : suggestedTemplates(context)) {
        if (suggested->templateCategories().isEmpty())
            abandoned.append(suggested);
    }
    return abandoned;
}

void QMTemplate::deleteAbandonedSuggestedTemplates(platform::ManagedObjectContext& context)
{
    for (QMTemplate* abandoned : abandonedSuggestedTemplates(context))
        context.deleteObject(abandoned);
}

QList<QMTemplate*> QMTemplate::itemsNeedingUpload(platform::ManagedObjectContext& context)
{
    return QMSyncableItemsNeedingUpload<QMTemplate>(context);
}
