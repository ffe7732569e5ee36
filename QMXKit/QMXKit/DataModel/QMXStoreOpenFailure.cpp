// The words for a store that cannot be opened: unreadable or in use, for a window or a command
// line.
#include "QMXKit/DataModel/QMXStoreOpenFailure.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// SQLite's primary result codes (sqlite3.h) of a damaged file and of a file
// that is no database; of a write refused, of a file it may not open, and of
// an access the system denied.
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;
constexpr int sqliteReadOnly = 8;
constexpr int sqliteCantOpen = 14;
constexpr int sqlitePermission = 3;

// Asks the operating system, for the user this process runs as. A path that does not exist also
// answers false, so a caller must check existence first or it would take a missing file for a
// refused one.
bool mayWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// SQLite's own words for a file that is no database or a damaged one.
bool isUnreadableDatabase(const QMError& error)
{
    // Expects an open failure that carries SQLite's result code; only 11 and 26 speak of the
    // file's content. Others, such as 14, say nothing about damage and answer false here.
    const int code = platform::sqlitePrimaryResultCode(error);
    return code == sqliteCorrupt || code == sqliteNotADatabase;
}

// The error's own sentence, without its full stop (it stands in brackets).
QString reasonOf(const QMError& error)
{
    // Prefers the sentence meant for people and falls back to the error's full description when
    // that is blank, so the brackets in the messages are not left empty.
    QString text = error.localizedDescription().trimmed();
    if (text.isEmpty())
        text = error.description();
    // A loop, so an ellipsis goes as well: “Disk error...” becomes “Disk error”.
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

// Gives a path only when three things hold: the error is of the Cocoa domain, its code speaks of
// an unreadable file, and that file exists. Codes are compared after the domain, because the same
// number means something else in another domain.
std::optional<QString> QMXUnreadableStorePath(const QMError& error)
{
    if (error.domain() != QMCocoaErrorDomain)
        return std::nullopt;
    // An invalid store type is enough by itself. The general open error also covers refused
    // access, which QMXUnwritableStoreFolder handles, so it counts here only with SQLite's 11 or
    // 26 behind it.
    const bool unreadable = error.code() == platform::NSPersistentStoreInvalidTypeError
        || (error.code() == platform::NSPersistentStoreOpenError && isUnreadableDatabase(error));
    if (!unreadable)
        return std::nullopt;
    // Only the error's own path is used. Without one, or with a path where no file lies, there is
    // nothing to restore or move away, and the caller goes on to its other cases.
    const QString path = error.userInfo().value(QMFilePathErrorKey).toString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}

bool QMXStoreWasBusy(const QMError& error)
{
    return error.is(QMCocoaErrorDomain, platform::NSPersistentStoreTimeoutError);
}

bool QMXStoreIsOfNewerVersion(const QMError& error)
{
    // Every known older model migrates: a store no model of this version
    // matches was made by a later one.
    return error.is(QMCocoaErrorDomain, platform::NSPersistentStoreIncompatibleVersionHashError);
}

// Tells a refused write from other open errors and names the folder to change. `storePath` serves
// only when the error names no file.
std::optional<QString> QMXUnwritableStoreFolder(const QMError& error, const QString& storePath)
{
    if (error.domain() != QMCocoaErrorDomain || error.code() != platform::NSPersistentStoreOpenError)
        return std::nullopt;
    // An empty path stays empty through cleanPath, so the check below catches the case where
    // neither the error nor the caller names a store.
    const QString path = QDir::cleanPath(error.userInfo().value(QMFilePathErrorKey).toString().isEmpty()
            ? storePath
            : error.userInfo().value(QMFilePathErrorKey).toString());
    if (path.isEmpty())
        return std::nullopt;
    // The parent folder: “/a/b/Quillmark.sqlite” gives “/a/b”. A relative path is resolved against
    // the current directory.
    const QString folder = QFileInfo(path).absolutePath();
    // Code 8 settles the matter alone. Codes 14 and 3 have other causes too, so they need proof on
    // disk: the file exists, and it or its folder refuses writes. For example, 14 with a missing
    // file yields none, while 14 with an existing file in a read-only folder yields that folder.
    const int code = platform::sqlitePrimaryResultCode(error);
    // Opening a store writes beside it (its journal, its lock): a folder or
    // file that refuses writes keeps it shut, however readable it is.
    const bool refused = code == sqliteReadOnly
        || ((code == sqliteCantOpen || code == sqlitePermission) && QFileInfo::exists(path)
            && (!mayWrite(folder) || !mayWrite(path)));
    if (!refused)
        return std::nullopt;
    return folder;
}

// Tries the cases in a fixed order: busy, unreadable, newer version, unwritable, then a general
// message. The first match returns, and every path fills title, explanation and line.
QMXStoreOpenFailure QMXDescribeStoreOpenFailure(const QMError& error, const QString& storePath)
{
    QMXStoreOpenFailure failure;
    const QString reason = reasonOf(error);
    if (QMXStoreWasBusy(error)) {
        const QString path = error.userInfo().value(QMFilePathErrorKey).toString();
        const QString named = QDir::cleanPath(path.isEmpty() ? storePath : path);
        failure.title = QStringLiteral("Quillmark’s store is in use");
        // Both values go into one arg call, which replaces the markers in a single pass. Chained
        // calls would also replace a “%2” that happens to stand in the path.
        failure.explanation
            = QStringLiteral("Another program keeps the store “%1” locked (%2). The store is not damaged and "
                             "nothing in it was changed.\n\nClose the other program that uses it, or wait until it "
                             "is done, then open Quillmark again.")
                  .arg(named, reason);
        failure.line = QStringLiteral("Quillmark’s store “%1” is in use by another program (%2); it is not damaged. "
                                      "Close the other program, or wait until it is done, and try again.")
                           .arg(named, reason);
        return failure;
    }
    // The path shown is the one the check returned, already cleaned and known to exist, not
    // `storePath`.
    if (const std::optional<QString> unreadable = QMXUnreadableStorePath(error)) {
        failure.title = QStringLiteral("Quillmark could not read its store");
        failure.explanation
            = QStringLiteral("The file “%1” cannot be read as Quillmark’s store (%2). It has been left as it is: "
                             "nothing was replaced or written over.\n\nRestore the file from a backup, or move it "
                             "to another folder to start with a new, empty store, then open Quillmark again.")
                  .arg(*unreadable, reason);
        failure.line = QStringLiteral("Quillmark could not read its store “%1” (%2); it has been left as it is. "
                                      "Restore it from a backup, or move it away to start a new, empty store.")
                           .arg(*unreadable, reason);
        return failure;
    }
    // Kept uncleaned and possibly empty; the last case below tests for that emptiness.
    const QString path = error.userInfo().value(QMFilePathErrorKey).toString();
    const QString named = path.isEmpty() ? storePath : path;
    if (QMXStoreIsOfNewerVersion(error)) {
        const QString store = QDir::cleanPath(named);
        failure.title = QStringLiteral("Quillmark’s store was made by a newer version");
        failure.explanation
            = QStringLiteral("The store “%1” was made by a newer version of Quillmark, which this version cannot "
                             "open. It has been left as it is: nothing was changed.\n\nInstall the newest version "
                             "of Quillmark, then open it again.")
                  .arg(store);
        failure.line = QStringLiteral("Quillmark’s store “%1” was made by a newer version of Quillmark, which this "
                                      "version cannot open; it has been left as it is. Install the newest version "
                                      "of Quillmark and try again.")
                           .arg(store);
        return failure;
    }
    if (const std::optional<QString> folder = QMXUnwritableStoreFolder(error, storePath)) {
        const QString store = QDir::cleanPath(named);
        // The store's own wrapper speaks of reading; the system's words are
        // underneath.
        QMError innermost = error;
        // Follows the chain of causes to its end: a wrapper around a store error around a system
        // error takes two steps. Eight steps at most, so a very long chain cannot hold this up. An
        // error without a cause is used itself.
        for (int depth = 0; depth < 8 && innermost.underlyingError(); ++depth)
            innermost = *innermost.underlyingError();
        const QString systemReason = reasonOf(innermost);
        failure.title = QStringLiteral("Quillmark cannot write to its store");
        failure.explanation
            = QStringLiteral("The store “%1” cannot be written: its folder “%2” or the file itself does not let "
                             "Quillmark write (%3). Nothing in it was changed.\n\nGive yourself permission to "
                             "write to the folder and the store, or make the disk writable, then open Quillmark "
                             "again.")
                  .arg(store, *folder, systemReason);
        failure.line = QStringLiteral("Quillmark’s store “%1” cannot be written: its folder “%2” or the file itself "
                                      "does not let it write (%3). Give yourself permission to write there and try "
                                      "again.")
                           .arg(store, *folder, systemReason);
        return failure;
    }
    failure.title = QStringLiteral("Quillmark could not open its store");
    // With no path from either source the sentence about the store would have an empty name, so
    // the reason stands alone. It has lost its full stop in reasonOf.
    failure.explanation = named.isEmpty()
        ? reason
        : QStringLiteral("The store “%1” could not be opened: %2").arg(QDir::cleanPath(named), reason);
    failure.line = failure.explanation;
    return failure;
}
