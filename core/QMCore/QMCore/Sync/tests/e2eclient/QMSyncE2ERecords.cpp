// The record commands of the end-to-end device: templates and named
// regions, and what the device holds of them.

#include "QMCore/Sync/tests/e2eclient/QMSyncE2EDevice.h"

#include "QMCore/Objects/QMObjectsAs.h"
#include "QMCore/Places/QMNamedRegion.h"
#include "QMCore/Sync/tests/e2eclient/QMSyncE2EOutput.h"
#include "QMCore/Templates/QMTemplate.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QJsonArray>

namespace e2eclient {

// The template is made, titled and saved in one block on the main context's queue, as save() works
// on that context. The success line comes after the block, and since a failure ends the run it
// stands for a stored template.
void Device::addTemplate(const QString& title)
{
    main().performAndWait([&] {
        QMTemplate* made = QMTemplate::createUserCreatedTemplateWithOrder(main());
        if (!made)
            fail(QStringLiteral("template not made: ") + title);
        made->setTitle(title);
        save();
    });
    printLine({ { QStringLiteral("template"), title } });
}

// Inserts a new region on every call, so using a name twice gives two regions. The coordinates are
// stored as passed, and records() does not list them.
void Device::addRegion(const QString& name, double latitude, double longitude)
{
    main().performAndWait([&] {
        QMNamedRegion* region = QMNamedRegion::insertInManagedObjectContext(&main());
        region->setName(name);
        region->setLatitudeValue(latitude);
        region->setLongitudeValue(longitude);
        save();
    });
    printLine({ { QStringLiteral("region"), name } });
}

// Template titles and region names, sorted; read on `context`'s queue.
QJsonObject Device::records(QMManagedObjectContext& context)
{
    QStringList titles;
    QStringList names;
    QMResult<platform::FetchRequestResult> templates = context.executeFetchRequest(QMTemplate::fetchRequest());
    QMResult<platform::FetchRequestResult> regions = context.executeFetchRequest(QMNamedRegion::fetchRequest());
    // If both fetches failed, the error of the templates is the one reported.
    if (!templates || !regions)
        fail(QStringLiteral("records: ") + (templates ? regions.error() : templates.error()).description());
    for (QMTemplate* made : objectsAs<QMTemplate>(templates->objects))
        titles << made->title();
    for (QMNamedRegion* region : objectsAs<QMNamedRegion>(regions->objects))
        names << region->name();
    // A fetch promises no order by itself, so sorting lets equal contents give equal JSON on
    // different devices. Duplicates stay: two regions named "Home" are listed twice.
    titles.sort();
    names.sort();
    return { { QStringLiteral("templates"), QJsonArray::fromStringList(titles) },
        { QStringLiteral("regions"), QJsonArray::fromStringList(names) } };
}

} // namespace e2eclient
