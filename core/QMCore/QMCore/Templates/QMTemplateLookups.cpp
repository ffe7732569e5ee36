#include "QMCore/Templates/QMTemplate.h"

#include "platform/objectstore/context/FetchRequest.h"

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
