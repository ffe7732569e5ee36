// Import records in "ImportsInProgress", locked while the import runs, and clearing the leftovers
// of killed imports.
#include "core/services/Import/QMImportsInProgress.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps a locked file for a running import, so that a later start can tell a live import from a
// dead one. The constructor writes the journal's name into a new record and holds its lock; the
// destructor unlinks it, and the kernel drops the lock if the process dies.
// removeInterruptedImports takes the records whose lock is free, deletes the importing journals
// they name, and unlinks each record once that has worked. Both sides must be given the same
// folder, which recordsFolder derives from the first store's path.
const QString kRecordsFolderName = QStringLiteral("ImportsInProgress");
// A journal name is short; a record longer than this is no record of ours.
constexpr qint64 kMaximumRecordBytes = 64 * 1024;

} // namespace

QString QMImportInProgress::recordsFolder(platform::PersistentStoreCoordinator& coordinator)
{
    const QList<std::shared_ptr<platform::PersistentStore>> stores = coordinator.persistentStores();
    if (stores.isEmpty() || !stores.first())
        return {};
    const QFileInfo store(stores.first()->path());
    // With no absolute path in an existing folder there is nowhere to keep records. The empty
    // answer makes the constructor record nothing and the removal return at once.
    if (!store.isAbsolute() || !store.dir().exists())
        return {};
    return store.dir().filePath(kRecordsFolderName);
}

QMImportInProgress::QMImportInProgress(platform::PersistentStoreCoordinator& coordinator, const QString& journalName)
{
    const QString folder = recordsFolder(coordinator);
    if (folder.isEmpty())
        return;
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    // mkostemp replaces the X's in this buffer, so afterwards it holds the real file name. Two
    // imports into journals of the same name still get separate records.
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QStringLiteral("import.XXXXXX")));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        QMLogError("Unable to record the import of a journal: %@", QMError::fromErrno(errno, folder).description());
        return;
    }
    const QByteArray name = journalName.toUtf8();
    // The lock comes before the write, so a record that contains a name is already held. fsync
    // puts the name on disk before the caller goes on, and a short write counts as failure.
    if (::flock(fd, LOCK_EX) != 0 || ::write(fd, name.constData(), size_t(name.size())) != name.size()
        || ::fsync(fd) != 0) {
        ::unlink(pattern.constData());
        ::close(fd);
        return;
    }
    // Set only on full success: m_fd is what isRecorded and the destructor go by. The descriptor
    // stays open because closing it would release the lock.
    m_path = QFile::decodeName(pattern);
    m_fd = fd;
}

QMImportInProgress::~QMImportInProgress()
{
    // Unlinking comes before closing, so the lock covers the record until its name is gone and no
    // other process can take it for a leftover.
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

QMResult<QStringList> QMImportInProgress::removeInterruptedImports(
    platform::ManagedObjectContext& context, const QString& recordsFolder)
{
    QStringList removed;
    if (recordsFolder.isEmpty())
        return removed;
    const QDir folder(recordsFolder);
    const QStringList records = folder.entryList({ QStringLiteral("import.*") }, QDir::Files | QDir::Hidden);
    std::optional<QMError> failure;
    for (const QString& record : records) {
        const QString path = folder.filePath(record);
        // O_NOFOLLOW makes a symbolic link fail to open, so it is skipped. The lock belongs to
        // this new open file, so a record held elsewhere in this same process is refused as well.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held: its import is running in another process.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        QFile file;
        QByteArray bytes;
        // DontCloseHandle keeps the descriptor, and with it the lock, past file.close(); it is
        // needed until the record is unlinked.
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            bytes = file.read(kMaximumRecordBytes);
        file.close();
        const QString name = QString::fromUtf8(bytes);
        // An empty record names no journal, so it stays done and is simply unlinked.
        bool done = true;
        if (!name.isEmpty()) {
            context.performAndWait([&] {
                platform::FetchRequest request = QMJournal::fetchRequest();
                request.predicate = platform::Expression::keyPath(QMJournalAttributes::name())
                                        .equalTo(platform::Expression::constant(name))
                    && platform::Expression::keyPath(QMJournalAttributes::importing())
                           .equalTo(platform::Expression::constant(true));
                const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
                if (!fetched) {
                    failure = fetched.error();
                    done = false;
                    return;
                }
                const QList<QMJournal*> journals = objectsAs<QMJournal>(fetched->objects);
                for (QMJournal* journal : journals)
                    context.deleteObject(journal);
                // No match leaves done true: the record goes, but its name is not reported as
                // removed.
                if (journals.isEmpty())
                    return;
                if (QMStatus saved = context.save(); !saved) {
                    failure = saved.error();
                    // Drops the pending deletions, which would otherwise be saved along with those
                    // of the next record.
                    context.rollback();
                    done = false;
                    return;
                }
                QMLogInfo("Removed the journal of an import that did not finish.");
                removed.append(name);
            });
        }
        // A record whose journal could not go stays for the next start.
        if (done)
            ::unlink(QFile::encodeName(path).constData());
        ::close(fd);
    }
    // An error is returned only when no journal was removed. If one record fails and another
    // succeeds, the caller gets the one name, and the failed record stays in the folder.
    if (failure && removed.isEmpty())
        return *failure;
    return removed;
}
