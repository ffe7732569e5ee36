// The legacy version-1 package format entry, whose parse fails so the package goes to the legacy
// migration.
#include "core/services/Import/Quillmark1xImporter.h"

#include "core/foundation/Localization/QMLocalizedString.h"

QString Quillmark1xImporter::defaultTitle()
{
    return QMMainLocalizedString(QStringLiteral("Quillmark Classic Journal"),
        QStringLiteral("Name of the import format of version-1 journal packages."));
}

Quillmark1xImporter::Quillmark1xImporter()
    : JournalImporter(defaultTitle(), QStringLiteral("quillmark"))
{
}
