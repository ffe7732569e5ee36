#pragma once
// What a killed import left. An import that saves its journal in batches
// marks the journal as importing and keeps a record of it, beside the
// store in "ImportsInProgress", locked for as long as its process runs the
// import; the record goes when the import ends, whatever the outcome (a
// failed one has removed its journal already). A record that outlives its
// process names a journal that was cut off half-way: the next start
// removes that journal with its entries, so an import is whole or absent,
// and says which journals went.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QString>
#include <QStringList>

namespace platform {
class ManagedObjectContext;
class PersistentStoreCoordinator;
}

class QMCORESERVICES_TESTING_EXPORT QMImportInProgress {
public:
    // The record of the import into the journal named `journalName`, in
    // the records folder of the store of `coordinator`; none is kept when
    // the store has no folder (in memory) or the record cannot be written.
    QMImportInProgress(platform::PersistentStoreCoordinator& coordinator, const QString& journalName);
    // Removes the record.
    ~QMImportInProgress();
    QMImportInProgress(const QMImportInProgress&) = delete;
    QMImportInProgress& operator=(const QMImportInProgress&) = delete;

    bool isRecorded() const { return m_fd >= 0; }

    // "ImportsInProgress" beside the store's file; empty for a store in
    // memory.
    static QString recordsFolder(platform::PersistentStoreCoordinator& coordinator);

    // Removes, in `context` (a private one of the store; saved), the
    // journals still marked importing that records no live process holds
    // name, with their entries, then those records. Answers the names of
    // the journals removed. Call on any queue.
    static QMResult<QStringList> removeInterruptedImports(
        platform::ManagedObjectContext& context, const QString& recordsFolder);

private:
    QString m_path;
    int m_fd = -1;
};
