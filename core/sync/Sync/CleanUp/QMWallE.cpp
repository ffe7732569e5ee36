// The local clean-up's temporary files: collecting and deleting the migrations' leftovers, and its
// errors.
#include "core/sync/Sync/CleanUp/QMWallE.h"
#include "core/sync/Sync/CleanUp/QMWallEWorkContext.h"

#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/model/Store/QMStoreWork.h"
#include "core/foundation/Support/QMTestingProcess.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QFile>
#include <QFileInfo>

QMError wallEMissingCoordinator()
{
    return QMError::withDescription(QMWallEErrorDomain, QMWallEMissingCoordinatorError,
        QStringLiteral("The data model has no persistent store coordinator."));
}

// Each step works in a context of its own whose saves never count as the
// user's edits, and whose conflicts take the store's values.
std::unique_ptr<QMManagedObjectContext> wallEWorkContext(QMStoreStack& stack)
{
    std::unique_ptr<QMManagedObjectContext> context
        = stack.contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->performAndWait([&context] {
        context->setUndoManager(nullptr);
        context->setMergePolicy(platform::MergePolicy::MergeByPropertyStoreTrump);
        context->setTransactionAuthor(QStringLiteral("WallE"));
        setMakesAutomatedChanges(*context, true);
    });
    return context;
}

void QMWallE::collectExistingTempFiles()
{
    if (isTestingProcess())
        return;
    QMLogInfo("Collecting all Quillmark_*.tmp files");
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([hold = QMStoreWork::hold()] {
        if (QMStoreWork::ending())
            return;
        deleteQuillmarkTempFiles();
        // The unpacked copies and working folders of runs that were killed.
        deleteAbandonedTempDirectories();
    });
}

int QMWallE::deleteQuillmarkTempFiles()
{
    int deleted = 0;
    const std::optional<QList<QUrl>> entries = existingQuillmarkTempFiles();
    if (!entries)
        return 0;
    for (const QUrl& url : *entries) {
        const QString name = QFileInfo(url.toLocalFile()).fileName();
        if (name.startsWith(QStringLiteral("Quillmark_")) && name.endsWith(QStringLiteral(".tmp"))
            && QFile::remove(url.toLocalFile()))
            ++deleted;
    }
    return deleted;
}
