// Legacy "<name>.quillmark" packages: layout and naming rules, finding and validating packages,
// repairs and journal names.
#include "core/services/Legacy/QMJournalPackageFile.h"

#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Legacy/QMLegacyPackageErrors.h"
#include "core/foundation/Logging/QMLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Maps between a package folder on disk and its URLs, journal name and entry IDs. The static
// methods work on bare paths and URLs to find, repair and name packages, and open() runs the
// repair before it constructs an instance. An instance derives its folder URLs once from the
// package URL but lists the folders afresh on each call. The resolved package path and the
// password container are cached on first use, both behind m_lock.
const QString kPackageDefaultJournalName = QStringLiteral("Journal");
const QString kPackageUnderscoreSuffix = QStringLiteral("_quillmark");
const QString kPackageCloudPlaceholderExtension = QStringLiteral("icloud");

bool packageIsConflictedPath(const QString& path)
{
    return path.contains(QLatin1String("conflicted"), Qt::CaseInsensitive);
}

// The path with symbolic links resolved; for a file that is gone, its
// folder resolved and the name kept.
QString packageResolvedPath(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath() is empty for a path that does not exist, as with an entry file just
    // deleted. Resolving the folder instead keeps the result comparable with the resolved package
    // path, so a deletion still maps to its entry ID.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

QUrl packageChildURL(const QUrl& folder, const QString& name)
{
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name));
}

QUrl packageParentURL(const QUrl& url)
{
    // cleanPath drops a trailing slash first. Without it "/a/Travel.quillmark/" would give
    // "/a/Travel.quillmark" as its own parent instead of "/a".
    return QUrl::fromLocalFile(QFileInfo(QDir::cleanPath(url.toLocalFile())).path());
}

} // namespace

QMJournalPackageFile::QMJournalPackageFile(const QUrl& packageURL)
    : m_packageURL(packageURL)
    , m_entriesFolderURL(packageChildURL(packageURL, QStringLiteral("entries")))
    , m_photosFolderURL(packageChildURL(packageURL, QStringLiteral("photos")))
    , m_securityURL(packageChildURL(packageURL, QStringLiteral("security.plist")))
{
}

QList<QUrl> QMJournalPackageFile::findJournalURLsInDirectory(const QUrl& directory)
{
    QList<QUrl> found;
    const QDir folder(directory.toLocalFile());
    if (!folder.exists())
        return found;
    const QFileInfoList items = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& item : items) {
        // The suffix is the part after the last dot, so "Trip.2014.quillmark" is listed, while
        // "Travel_quillmark" has no suffix and is passed over here.
        if (item.suffix() != QMJournalPackageFileExtension)
            continue;
        const QUrl url = QUrl::fromLocalFile(item.absoluteFilePath());
        // Items arrive sorted by name, so Art, Journal, Travel come out as Journal, Art, Travel.
        if (journalNameFromPackageURL(url) == kPackageDefaultJournalName)
            found.prepend(url);
        else
            found.append(url);
    }
    return found;
}

bool QMJournalPackageFile::existsValidJournalPackageAtPath(const QString& path)
{
    return QFileInfo(path).isDir() && QFileInfo(QDir(path).filePath(QStringLiteral("entries"))).isDir();
}

QMStatus QMJournalPackageFile::ensureDirectory(const QString& path)
{
    const QFileInfo info(path);
    // exists() is false for a link whose target is gone. The isSymLink test catches that case, so
    // it is reported as not a directory instead of reaching mkpath.
    if (info.exists() || info.isSymLink()) {
        if (info.isDir())
            return {};
        return QMLegacyPackageError(
            QMLegacyPackageNotADirectoryError, QStringLiteral("%1 is not a directory").arg(path));
    }
    // mkpath returns just a bool, so the reason is taken from errno, with EACCES when errno is
    // zero.
    if (!QDir().mkpath(path))
        return QMError::fromErrno(errno ? errno : EACCES, path);
    return {};
}

QMStatus QMJournalPackageFile::fixJournalPackageAtPath(const QString& path)
{
    // This test must come first, because ensureDirectory would create a missing package. open()
    // relies on the not-found error to decide whether it may create one.
    if (!QFileInfo::exists(path))
        return QMLegacyPackageError(QMLegacyPackageNotFoundError, QStringLiteral("%1 not found").arg(path));
    // The empty string stands for the package folder itself, checked before its subfolders. A
    // plain file at the path passes the exists test above and fails here with the not-a-directory
    // error.
    for (const QString& sub : { QString(), QStringLiteral("entries"), QStringLiteral("photos") }) {
        QMStatus made = ensureDirectory(sub.isEmpty() ? path : QDir(path).filePath(sub));
        if (!made)
            return made;
    }
    return {};
}

QString QMJournalPackageFile::journalNameFromPackageURL(const QUrl& url)
{
    const QString name = QFileInfo(QDir::cleanPath(url.toLocalFile())).fileName();
    const QString dotted = QLatin1Char('.') + QMJournalPackageFileExtension;
    // The size test rejects a bare ".quillmark", whose journal name would be empty. Such a name
    // falls through to the null string, which callers test with isNull().
    if (name.endsWith(dotted) && name.size() > dotted.size())
        return name.left(name.size() - dotted.size());
    if (name.endsWith(kPackageUnderscoreSuffix) && name.size() > kPackageUnderscoreSuffix.size())
        return name.left(name.size() - kPackageUnderscoreSuffix.size());
    return {};
}

QUrl QMJournalPackageFile::packageURLAppropriateForURL(const QUrl& url)
{
    // "/x/Travel_quillmark" becomes "/x/Travel.quillmark", and a plain folder "/x" becomes
    // "/x/Journal.quillmark".
    QString name = journalNameFromPackageURL(url);
    QUrl parent = url;
    if (name.isNull())
        name = kPackageDefaultJournalName;
    else
        parent = packageParentURL(url);
    // Without a cloud container every place gets the dotted form.
    return packageChildURL(parent, name + QLatin1Char('.') + QMJournalPackageFileExtension);
}

QUrl QMJournalPackageFile::packageURLAppropriateForMovingFromPackageURL(const QUrl& source, const QUrl& destination)
{
    QString name = journalNameFromPackageURL(destination);
    QUrl parent = destination;
    if (!name.isNull()) {
        parent = packageParentURL(destination);
    } else {
        // Moving "/x/Travel.quillmark" to "/backup" gives "/backup/Travel.quillmark". The default
        // name is used when neither URL names a package.
        name = journalNameFromPackageURL(source);
        if (name.isNull())
            name = kPackageDefaultJournalName;
    }
    return packageURLAppropriateForURL(
        packageChildURL(parent, name + QLatin1Char('.') + QMJournalPackageFileExtension));
}

std::optional<QUrl> QMJournalPackageFile::URLForiCloudContainer()
{
    return std::nullopt;
}

std::optional<QUrl> QMJournalPackageFile::urlForPackageIniCloudContainer()
{
    const std::optional<QUrl> container = URLForiCloudContainer();
    if (!container)
        return std::nullopt;
    return packageURLAppropriateForURL(packageChildURL(*container, QStringLiteral("Documents")));
}

QMResult<std::shared_ptr<QMJournalPackageFile>> QMJournalPackageFile::open(const QUrl& url, bool createPackage)
{
    if (!url.isLocalFile())
        return QMLegacyPackageError(QMLegacyPackageNotFoundError, QStringLiteral("%1 not found").arg(url.toString()));
    const QString path = url.toLocalFile();
    QMStatus fixed = fixJournalPackageAtPath(path);
    // Creation is allowed for the not-found error alone; a plain file at the path fails with
    // another code and is left untouched. After mkpath the second repair adds the two subfolders.
    if (!fixed && fixed.error().is(QMErrorDomain, QMLegacyPackageNotFoundError) && createPackage) {
        if (!QDir().mkpath(path))
            return QMError::fromErrno(errno ? errno : EACCES, path);
        fixed = fixJournalPackageAtPath(path);
    }
    if (!fixed)
        return fixed.error();
    return std::make_shared<QMJournalPackageFile>(url);
}

QStringList QMJournalPackageFile::entryIDs() const
{
    QStringList ids;
    const QDir folder(m_entriesFolderURL.toLocalFile());
    if (!folder.exists()) {
        QMLogInfo("Error accessing url: %@", m_entriesFolderURL.toString());
        return ids;
    }
    const QString placeholderTail
        = QLatin1Char('.') + QMEntryFileExtension + QLatin1Char('.') + kPackageCloudPlaceholderExtension;
    const QString entryTail = QLatin1Char('.') + QMEntryFileExtension;
    // Hidden files must be listed because the cloud placeholders begin with a dot.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (packageIsConflictedPath(name))
            continue;
        // ".A1.qmentry.icloud" has 18 characters and the tail 15, so mid(1, 2) yields "A1". The
        // extra 1 in the size test demands at least one character between the leading dot and the
        // tail. An ID present both as file and as placeholder is listed twice.
        if (name.startsWith(QLatin1Char('.')) && name.endsWith(placeholderTail)
            && name.size() > placeholderTail.size() + 1)
            ids.append(name.mid(1, name.size() - 1 - placeholderTail.size()));
        else if (!name.startsWith(QLatin1Char('.')) && name.endsWith(entryTail) && name.size() > entryTail.size())
            ids.append(name.left(name.size() - entryTail.size()));
    }
    return ids;
}

qsizetype QMJournalPackageFile::photoCount() const
{
    const QStringList ids = entryIDs();
    // Sets make an ID that is listed twice count once, and the intersection drops photos without
    // an entry.
    const QSet<QString> entries(ids.begin(), ids.end());
    QSet<QString> photos;
    const QDir folder(m_photosFolderURL.toLocalFile());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QUrl original = QMURLUtilities::originalURLForiCloudURL(QUrl::fromLocalFile(folder.filePath(name)));
        photos.insert(QFileInfo(original.toLocalFile()).completeBaseName());
    }
    return photos.intersect(entries).size();
}

QString QMJournalPackageFile::entryIDFromFile(const QUrl& fileURL) const
{
    if (!fileURL.isLocalFile())
        return {};
    QString package;
    {
        // The package path is resolved once and kept, so a link retargeted later is not noticed by
        // this instance. The lock ends before the changed file is resolved, which keeps that disk
        // access outside it.
        std::lock_guard lock(m_lock);
        if (!m_resolvedPackagePath)
            m_resolvedPackagePath = packageResolvedPath(m_packageURL.toLocalFile());
        package = *m_resolvedPackagePath;
    }
    const QString path = packageResolvedPath(fileURL.toLocalFile());
    if (packageIsConflictedPath(path))
        return {};
    const QFileInfo info(path);
    const QString folder = info.path();
    // The folder must match exactly, so files in deeper subfolders are ignored, and so is a "jpg"
    // in "entries". The suffix comparison is case-sensitive: "A1.JPG" is no photo here.
    const bool entry = folder == package + QStringLiteral("/entries") && info.suffix() == QMEntryFileExtension;
    const bool photo = folder == package + QStringLiteral("/photos") && info.suffix() == QStringLiteral("jpg");
    if (!entry && !photo)
        return {};
    // The ID comes from the name as given, not from the resolved path. If "A.qmentry" is a link to
    // "B.qmentry" in the same folder, the answer is "A".
    return QFileInfo(fileURL.toLocalFile()).completeBaseName();
}

std::shared_ptr<QMv1SecureKeyContainer> QMJournalPackageFile::masterKeyContainer() const
{
    std::lock_guard lock(m_lock);
    // Whatever the first call finds is kept, so a security file added or changed afterwards is not
    // seen by this instance.
    if (!m_containerLoaded) {
        m_container = QMv1SecureKeyContainer::fromSecurityFileURL(m_securityURL);
        m_containerLoaded = true;
    }
    return m_container;
}

QUrl QMJournalPackageFile::tempFileForURL(const QUrl& url)
{
    const QString path = QDir(QDir::tempPath()).filePath(QFileInfo(url.toLocalFile()).fileName());
    const QFileInfo info(path);
    // A link to a folder must go to QFile::remove, which deletes the link itself;
    // removeRecursively would empty the folder it points to. The isSymLink test below also catches
    // a link whose target is gone.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
    return QUrl::fromLocalFile(path);
}

QString QMJournalPackageFile::description() const
{
    return QStringLiteral("<QMJournalPackageFile %1>").arg(m_packageURL.toString());
}
