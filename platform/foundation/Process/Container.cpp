// The shared container's root from the environment, its private directory layout, and the cache and
// state roots.
#include "platform/foundation/Process/Container.h"

#include "platform/foundation/Files/FolderMove.h"
#include "platform/foundation/Process/PrivateFolders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// A relative path is resolved against the current directory at the time of the call; an absolute
// one is only cleaned.
QString absoluteClean(const QString& path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QMResult<QString> homeDirectory()
{
    // HOME counts only when absolute. Otherwise the password database entry of the effective user
    // decides.
    const QString fromEnvironment = qEnvironmentVariable("HOME");
    if (fromEnvironment.startsWith(QLatin1Char('/')))
        return fromEnvironment;

    // The strings that `entry` points to live in this buffer, so it must last until pw_dir is
    // decoded below.
    std::vector<char> buffer(16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    // getpwuid_r() returns its error number directly. A user without an entry gives 0 and a null
    // `found`, which is reported as ENOENT.
    if (error != 0 || !found || !entry.pw_dir || entry.pw_dir[0] != '/')
        return QMError::withDescription(QMPOSIXErrorDomain, QMPOSIXErrorCode(error != 0 ? error : ENOENT),
            QStringLiteral("The home directory of this user is unknown"));
    return QFile::decodeName(entry.pw_dir);
}

// The common last step of the path functions. A failed creation replaces the path with the error,
// so with `createIfMissing` a returned path has its folder made.
QMResult<QString> finish(const QString& path, bool createIfMissing)
{
    if (createIfMissing) {
        if (QMStatus made = makePrivateFolder(path); !made)
            return made.error();
    }
    return path;
}

QMStatus validateIdentifier(const QString& identifier)
{
    // The identifier becomes one folder name, so whatever could lead elsewhere is refused. ".." is
    // refused anywhere, even in "a..b", while "com.example.app" passes. A null character would end
    // the path early in system calls.
    if (identifier.isEmpty() || identifier == QStringLiteral(".") || identifier.contains(QLatin1Char('/'))
        || identifier.contains(QStringLiteral("..")) || identifier.contains(QChar(0)))
        return QMError::withDescription(QMPOSIXErrorDomain, QMPOSIXErrorCode(EINVAL),
            QStringLiteral("Invalid container identifier \"%1\"").arg(identifier));
    return {};
}

// The result is appended directly to ".../Data", hence the leading slash. Home gives an empty
// string, which leaves the Data folder itself.
QString subdirectory(ProcessDirectory kind)
{
    switch (kind) {
    case ProcessDirectory::ApplicationSupport:
        return QStringLiteral("/Library/Application Support");
    case ProcessDirectory::Caches:
        return QStringLiteral("/Library/Caches"); // where earlier versions kept it
    case ProcessDirectory::Documents:
        return QStringLiteral("/Documents");
    case ProcessDirectory::Preferences:
        return QStringLiteral("/Library/Preferences");
    case ProcessDirectory::Home:
        break;
    }
    return {};
}

// $QUILLMARK_HOME/<inside>, else the XDG variable's folder (when absolute),
// else ~/<fallback>, each with "/quillmark".
QMResult<QString> xdgRoot(const char* variable, const QString& fallback, const QString& inside, bool create)
{
    // With QUILLMARK_HOME=/tmp/t and `inside` ".cache" the result is "/tmp/t/.cache": this branch
    // adds no "quillmark" folder and does not look at the XDG variable.
    const QString override = qEnvironmentVariable(kContainerEnvironmentVariable.toLocal8Bit().constData());
    if (!override.isEmpty())
        return finish(absoluteClean(override + QLatin1Char('/') + inside), create);
    QString base = qEnvironmentVariable(variable);
    // An unset, empty or relative value fails this test. For home "/home/u" and fallback
    // ".local/state" the path becomes "/home/u/.local/state/quillmark".
    if (!base.startsWith(QLatin1Char('/'))) {
        const QMResult<QString> home = homeDirectory();
        if (!home)
            return home.error();
        base = *home + QLatin1Char('/') + fallback;
    }
    return finish(absoluteClean(base + QStringLiteral("/quillmark")), create);
}

} // namespace

QMResult<QString> Container::cacheRoot(bool createIfMissing)
{
    return xdgRoot("XDG_CACHE_HOME", QStringLiteral(".cache"), QStringLiteral(".cache"), createIfMissing);
}

QMResult<QString> Container::stateRoot(bool createIfMissing)
{
    return xdgRoot("XDG_STATE_HOME", QStringLiteral(".local/state"), QStringLiteral(".state"), createIfMissing);
}

QMResult<QString> Container::root(bool createIfMissing)
{
    const QString override = qEnvironmentVariable(kContainerEnvironmentVariable.toLocal8Bit().constData());
    // Unlike the XDG variable below, the override may be relative; it is made absolute against the
    // current directory.
    if (!override.isEmpty())
        return finish(absoluteClean(override), createIfMissing);

    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.startsWith(QLatin1Char('/'))) {
        const QMResult<QString> home = homeDirectory();
        if (!home)
            return home.error();
        dataHome = *home + QStringLiteral("/.local/share");
    }
    return finish(absoluteClean(dataHome + QStringLiteral("/quillmark")), createIfMissing);
}

QMResult<QString> Container::groupContainerPath(const QString& groupIdentifier, bool createIfMissing)
{
    // Checked before the identifier enters a path, so a refused one creates nothing.
    if (QMStatus valid = validateIdentifier(groupIdentifier); !valid)
        return valid.error();
    // The root is only computed here; finish() makes the whole chain of folders, and only when
    // asked.
    const QMResult<QString> base = root(false);
    if (!base)
        return base;
    return finish(*base + QStringLiteral("/Group Containers/") + groupIdentifier, createIfMissing);
}

QMResult<QString> Container::processDirectory(
    const QString& bundleIdentifier, ProcessDirectory kind, bool createIfMissing)
{
    if (QMStatus valid = validateIdentifier(bundleIdentifier); !valid)
        return valid.error();
    const QMResult<QString> base = root(false);
    if (!base)
        return base;
    // For "com.example.app" and Documents this is
    // "<root>/Containers/com.example.app/Data/Documents". For Caches it is the old place, used as
    // the source of the move and as the fallback.
    const QString inContainer
        = *base + QStringLiteral("/Containers/") + bundleIdentifier + QStringLiteral("/Data") + subdirectory(kind);
    if (kind != ProcessDirectory::Caches)
        return finish(inContainer, createIfMissing);
    // Caches needs both roots: an error from either one is returned before anything is moved.
    const QMResult<QString> caches = cacheRoot(false);
    if (!caches)
        return caches;
    const QString path = *caches + QLatin1Char('/') + bundleIdentifier;
    // A folder that cannot move stays in use where it is: nothing in it is lost.
    if (QMStatus moved = moveFolderContents(inContainer, path); !moved)
        return finish(inContainer, createIfMissing);
    return finish(path, createIfMissing);
}

QMResult<QString> Container::preferencesDirectory(bool createIfMissing)
{
    const QMResult<QString> base = root(false);
    if (!base)
        return base;
    // This folder takes no identifier, unlike the Preferences folder within a process's container.
    return finish(*base + QStringLiteral("/Preferences"), createIfMissing);
}

} // namespace platform
