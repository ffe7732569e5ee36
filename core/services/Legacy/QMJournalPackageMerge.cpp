// Merging another legacy package's files into this one: folders made,
// missing files copied, files both hold replaced by a newer source.
#include "core/services/Legacy/QMJournalPackageFile.h"

#include "core/services/Legacy/QMLegacyPackageErrors.h"
#include "core/foundation/Logging/QMLog.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace {

using MergeResult = QMJournalPackageFile::MergeResult;

// Every file and folder under `root`, parents before their contents, in a
// stable order.
QStringList packageItemsUnder(const QString& root)
{
    // The filter does not ask for QDir::Hidden, so on Unix dot files are not listed and take no
    // part in a merge. Linked folders are not descended into either, because FollowSymlinks is not
    // set.
    QStringList items;
    QDirIterator iterator(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (iterator.hasNext())
        items.append(iterator.next());
    // QDirIterator promises no order. Sorting the paths puts a folder before what it holds, since
    // "p/a" is a prefix of "p/a/x" and so compares smaller. The merge relies on this:
    // copyMissingFile makes no folders, so the folder must have been made by an earlier item.
    std::sort(items.begin(), items.end());
    return items;
}

// One item of a merge: its path in the other package, that path under the
// package, and where it goes in this one.
struct MergeItem {
    // Full paths in `source` and `destination`; `relative` has no leading slash, which is what
    // lets mergeExistingFile recognise a root file by the absence of any slash.
    QString source;
    QString relative;
    QString destination;
};

// Handles only the folder itself; its contents are separate items that come later in the sorted
// list. An existing folder counts as skipped, yet its files are still merged one by one.
void mergeFolder(const MergeItem& item, bool destinationExists, MergeResult& result)
{
    if (destinationExists) {
        ++result.skipped;
        DLog("SKIP (dir already exists) %@ -> %@", item.source, item.destination);
    } else if (QDir().mkpath(item.destination)) {
        ++result.ok;
        DLog("OK (create dir): %@ -> %@", item.source, item.destination);
    } else {
        ++result.errors;
        result.lastError = QMError::fromErrno(errno ? errno : EACCES, item.destination);
        DLog("ERROR (create dir error): %@ -> %@ - %@", item.source, item.destination, result.lastError->description());
    }
}

void copyMissingFile(const MergeItem& item, MergeResult& result)
{
    // QFile::copy refuses to overwrite, so this is called only after the caller found no item at
    // the destination.
    if (QFile::copy(item.source, item.destination)) {
        ++result.ok;
        DLog("OK (not in dest): %@ -> %@", item.source, item.destination);
    } else {
        ++result.errors;
        result.lastError = QMError::fromErrno(errno ? errno : EIO, item.destination);
        QMLogInfo("ERROR (copy error): %@ -> %@ - %@", item.source, item.destination, result.lastError->description());
    }
}

// The newer source takes the destination's place through a temporary copy.
void replaceWithNewer(const MergeItem& item, MergeResult& result)
{
    // Copying to a temporary file first means that a source which cannot be read to its end leaves
    // the destination as it was.
    const QString temporary = QMJournalPackageFile::tempFileForURL(QUrl::fromLocalFile(item.destination)).toLocalFile();
    if (!QFile::copy(item.source, temporary)) {
        ++result.errors;
        result.lastError = QMError::fromErrno(errno ? errno : EIO, temporary);
        QMLogInfo("ERROR (copy to temp error): %@ -> %@ - %@", item.source, item.destination,
            result.lastError->description());
        return;
    }
    // std::rename is used because POSIX lets it replace an existing file in one step, while
    // QFile::rename refuses when the target exists.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(item.destination).constData()) == 0) {
        ++result.ok;
        DLog("OK (newer source): %@ -> %@", item.source, item.destination);
    } else {
        // A temporary folder on another file system cannot be renamed over.
        const bool copied = QFile::remove(item.destination) && QFile::copy(temporary, item.destination);
        if (copied) {
            ++result.ok;
            DLog("OK (newer source): %@ -> %@", item.source, item.destination);
        } else {
            ++result.errors;
            result.lastError = QMError::fromErrno(errno ? errno : EIO, item.destination);
            QMLogInfo(
                "ERROR (replace error): %@ -> %@ - %@", item.source, item.destination, result.lastError->description());
        }
    }
    // After a successful rename the temporary name is gone and this does nothing; after the
    // copying branch it clears the leftover file.
    QFile::remove(temporary);
}

// A file both packages hold: the package's own files at its root stay, a
// file inside it is replaced when the source is newer.
void mergeExistingFile(
    const MergeItem& item, const QFileInfo& sourceInfo, const QFileInfo& destinationInfo, MergeResult& result)
{
    // "security.plist" has no slash and stays as it is, while "entries/x" goes on to the date
    // check. Root files that this package lacks never get here: they are copied by
    // copyMissingFile.
    if (!item.relative.contains(QLatin1Char('/'))) {
        ++result.skipped;
        DLog("SKIP (package root file): %@ -> %@", item.source, item.destination);
        return;
    }
    const QDateTime sourceDate = sourceInfo.lastModified();
    const QDateTime destinationDate = destinationInfo.lastModified();
    // Without both dates there is no telling which file is newer, so the destination is kept and
    // the item counts as an error, not as skipped.
    if (!sourceDate.isValid() || !destinationDate.isValid()) {
        ++result.errors;
        result.lastError = QMLegacyPackageError(
            QMLegacyPackageUnreadableError, QStringLiteral("Unable to read resource values: %1").arg(item.source));
        QMLogInfo("ERROR (mod date error): %@ -> %@", item.source, item.destination);
        return;
    }
    // Equal dates keep the destination; only a strictly later source replaces it.
    if (sourceDate <= destinationDate) {
        ++result.skipped;
        DLog("SKIP (newer dest) %@ -> %@", item.source, item.destination);
        return;
    }
    replaceWithNewer(item, result);
}

} // namespace

// Works through the items one at a time and does not stop at a failure. Each item adds one to
// exactly one of ok, skipped and errors, so the three sum to the number of items listed.
// `lastError` holds just the latest failure; earlier ones are found only in the log. Files change
// on disk while the object's own fields do not.
QMJournalPackageFile::MergeResult QMJournalPackageFile::mergeContentsOfOtherPackage(
    const QMJournalPackageFile& other, const MergeProgress& progress) const
{
    QMLogInfo(
        "Merging from %@ %@-> %@ %@...", other.packageURL().toString(), QString(), m_packageURL.toString(), QString());
    // cleanPath drops a trailing slash, and the cutting of relative paths below depends on that.
    const QString sourceRoot = QDir::cleanPath(other.packageURL().toLocalFile());
    const QString destinationRoot = QDir::cleanPath(m_packageURL.toLocalFile());
    const QStringList items = packageItemsUnder(sourceRoot);

    MergeResult result;
    QElapsedTimer sinceReport;
    const qsizetype total = items.size();
    for (qsizetype index = 0; index < total; ++index) {
        // Reports before the first item, then at most about four times a second, so that many
        // small files do not flood the callback.
        if (progress && (index == 0 || sinceReport.elapsed() > 250)) {
            progress(index, total);
            sinceReport.restart();
        }
        MergeItem item;
        item.source = items.at(index);
        // The extra 1 skips the separator: with the root "/p/Old" (6 characters),
        // "/p/Old/entries/x" is cut from position 7 and gives "entries/x".
        item.relative = item.source.mid(sourceRoot.size() + 1);
        item.destination = destinationRoot + QLatin1Char('/') + item.relative;
        const QFileInfo sourceInfo(item.source);
        const QFileInfo destinationInfo(item.destination);
        if (sourceInfo.isDir())
            mergeFolder(item, destinationInfo.exists(), result);
        else if (!destinationInfo.exists())
            copyMissingFile(item, result);
        else
            mergeExistingFile(item, sourceInfo, destinationInfo, result);
    }
    // The loop reports the index before an item is handled, so completion needs this call. An
    // empty package gets only this one, as 0 of 0.
    if (progress)
        progress(total, total);
    QMLogInfo("Merge result:\n     OK: %u\nSKIPPED: %u\n ERRORS: %u", unsigned(result.ok), unsigned(result.skipped),
        unsigned(result.errors));
    return result;
}
