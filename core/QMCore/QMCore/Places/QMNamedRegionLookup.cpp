#include "QMCore/Places/QMNamedRegion.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

QMNamedRegion* QMNamedRegion::placeWithNameIgnoringCase(const QString& name, platform::ManagedObjectContext& context)
{
    QMNamedRegion* region = nullptr;
    context.performAndWait([&] {
        platform::FetchRequest request = fetchRequest();
        request.predicate = platform::Expression::keyPath(QMNamedRegionAttributes::name())
                                .equalTo(name, platform::ComparisonOption::CaseInsensitive |
                                                   platform::ComparisonOption::DiacriticInsensitive);
        request.fetchLimit = 1;
        const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (result && !result->objects.isEmpty())
            region = dynamic_cast<QMNamedRegion*>(result->objects.first());
    });
    return region;
}
