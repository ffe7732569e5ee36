// Telling the person when the journal's earlier store is missing, instead of quietly making an
// empty one.
#include "Quillmark/Launch/QMXMissingStore.h"

#include <QDir>
#include <QFileInfo>

// Decides whether a start has lost its earlier store and words the message about it; neither
// function creates or changes anything on disk.
bool QMXStoreWentMissing(const QString& storePath, bool newInstall)
{
    // An empty path or a new install is never reported as missing. QFileInfo::exists follows
    // links, so a link whose target is gone counts as missing too.
    return !newInstall && !storePath.isEmpty() && !QFileInfo::exists(storePath);
}

QMXMissingStore QMXDescribeMissingStore(const QString& storePath)
{
    // Tidied for display only: "/a//b/../store" is shown as "/a/store".
    const QString path = QDir::cleanPath(storePath);
    QMXMissingStore missing;
    missing.title = QStringLiteral("Quillmark’s store is missing");
    missing.explanation
        = QStringLiteral("The store “%1” that held your journal is not there any more: it was moved or removed, or "
                         "the disk it is on is not connected.\n\nPut it back and open Quillmark again, or start a "
                         "new, empty journal there. A new journal does not bring back the entries of the missing "
                         "store.")
              .arg(path);
    missing.line = QStringLiteral("Quillmark’s store “%1” is missing (moved or removed); nothing was made in its "
                                  "place. Put it back and start Quillmark again, or start Quillmark and choose "
                                  "Start a New Journal.")
                       .arg(path);
    return missing;
}
