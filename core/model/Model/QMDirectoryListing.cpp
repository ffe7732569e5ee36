// Shallow directory listings filtered by name prefix or suffix, hidden files included, in file-
// system order.
#include "core/model/Model/QMDirectoryListing.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

// Reads a directory once with opendir() and readdir() into name and path pairs, which the public
// functions then filter. Two of them match names by prefix or suffix and return URLs; the other
// two drop directories and return bare names, one of them without extensions. A listing failure is
// passed up as it is, so callers get a whole list or an error, not a partial list.
struct ListedItem {
    QString name;
    QString path;
};

// SectionSkipEmpty ignores a trailing slash: "/a/Notes/" is named "Notes" in the message. ENOENT
// alone counts as a missing folder; EACCES, for one, gives the unknown read error.
QMError listingError(int errnoValue, const QString& path)
{
    const QMCocoaErrorCode code = errnoValue == ENOENT ? QMFileReadNoSuchFileError : QMFileReadUnknownError;
    QMError error = QMError::withDescription(QMCocoaErrorDomain, code,
        QStringLiteral("The folder “%1” couldn’t be listed.")
            .arg(path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty)));
    error.userInfo().insert(QMFilePathErrorKey, path);
    error.setUnderlyingError(QMError::fromErrno(errnoValue, path));
    return error;
}

// The directory's immediate entries in listing order.
QMResult<QList<ListedItem>> listDirectory(const QUrl& directory)
{
    const QString path = directory.toLocalFile();
    // A URL that isn't a local file is reported as not existing, before opendir() is tried.
    if (!directory.isLocalFile() || path.isEmpty())
        return listingError(ENOENT, directory.toString());
    const QByteArray encoded = QFile::encodeName(path);
    std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(encoded.constData()), &closedir);
    if (!handle)
        return listingError(errno, path);
    QList<ListedItem> entries;
    const QString base = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    for (;;) {
        // readdir() returns null both at the end and on failure, and only a failure sets errno, so
        // it is cleared before the call to tell them apart.
        errno = 0;
        const dirent* item = readdir(handle.get());
        if (!item) {
            if (errno != 0)
                return listingError(errno, path);
            break;
        }
        const QString name = QFile::decodeName(item->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        entries.append(ListedItem { name, base + name });
    }
    return entries;
}

QMResult<QList<QUrl>> filteredContents(const QUrl& directory, const std::function<bool(const QString&)>& keep)
{
    QMResult<QList<ListedItem>> entries = listDirectory(directory);
    if (!entries)
        return entries.error();
    QList<QUrl> urls;
    for (const ListedItem& entry : *entries) {
        if (keep(entry.name))
            urls.append(QUrl::fromLocalFile(entry.path));
    }
    return urls;
}

bool isDirectory(const QString& path)
{
    // stat() follows links. For a dangling link it fails, so the link counts as no directory and
    // its name stays in the listing.
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

QMResult<QList<QUrl>> contentsOfDirectoryAtURLWithFilenamePrefix(const QUrl& directory, const QString& prefix)
{
    return filteredContents(directory, [&](const QString& name) { return name.startsWith(prefix); });
}

QMResult<QList<QUrl>> contentsOfDirectoryAtURLWithFilenameSuffix(const QUrl& directory, const QString& suffix)
{
    return filteredContents(directory, [&](const QString& name) { return name.endsWith(suffix); });
}

QMResult<QStringList> filenamesInDirectoryAtURL(const QUrl& directory)
{
    QMResult<QList<ListedItem>> entries = listDirectory(directory);
    if (!entries)
        return entries.error();
    QStringList names;
    for (const ListedItem& entry : *entries) {
        if (!isDirectory(entry.path))
            names.append(entry.name);
    }
    return names;
}

QMResult<QStringList> filenamesWithoutExtensions(const QUrl& directory)
{
    QMResult<QStringList> names = filenamesInDirectoryAtURL(directory);
    if (!names)
        return names;
    QStringList stripped;
    for (const QString& name : *names) {
        // The last extension only; a leading dot (".profile") is no extension.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // "a.tar.gz" has its last dot at 5 and gives "a.tar"; ".profile" has it at 0 and stays
        // whole. "a.txt" and "a.md" both give "a", and both are kept.
        stripped.append(dot > 0 ? name.left(dot) : name);
    }
    return stripped;
}
