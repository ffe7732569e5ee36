// The process's model, read from the core bundle's "Quillmark.qmmodeld" resource.
#include "core/model/Store/QMQuillmarkModel.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"

QUrl QMQuillmarkModelURL()
{
    return QMCoreBundle::bundle().urlForResource(QStringLiteral("Quillmark"), QStringLiteral("qmmodeld"));
}

const platform::VersionedModel& QMQuillmarkVersionedModel()
{
    static const platform::VersionedModel model = [] {
        const QString path = QMQuillmarkModelURL().toLocalFile();
        // Stores are nearly always in the current version: the earlier ones
        // are read only when a store needs a migration.
        QMResult<platform::VersionedModel> loaded
            = platform::VersionedModel::fromDirectoryReadingEarlierVersionsOnUse(path);
        if (!loaded) {
            QMLogError("Unable to load the data model at %@: %@", path, loaded.error().description());
            qFatal("The core's data model resource is missing or invalid");
        }
        return *loaded;
    }();
    return model;
}

const platform::ManagedObjectModel& QMQuillmarkModel()
{
    return QMQuillmarkVersionedModel().currentModel();
}
