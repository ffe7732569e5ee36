// The words for a store that cannot be opened: unreadable or in use, for a window or a command
// line.
#include "QMXKit/DataModel/QMXStoreOpenFailure.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QDir>
#include <QFileInfo>

namespace {

// SQLite's primary result codes (sqlite3.h) of a damaged file and of a file
// that is no database.
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;

// SQLite's own words for a file that is no database or a damaged one.
bool isUnreadableDatabase(const QMError& error)
{
    const int code = platform::sqlitePrimaryResultCode(error);
    return code == sqliteCorrupt || code == sqliteNotADatabase;
}

// The error's own sentence, without its full stop (it stands in brackets).
QString reasonOf(const QMError& error)
{
    QString text = error.localizedDescription().trimmed();
    if (text.isEmpty())
        text = error.description();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

std::optional<QString> QMXUnreadableStorePath(const QMError& error)
{
    if (error.domain() != QMCocoaErrorDomain)
        return std::nullopt;
    const bool unreadable = error.code() == platform::NSPersistentStoreInvalidTypeError
        || (error.code() == platform::NSPersistentStoreOpenError && isUnreadableDatabase(error));
    if (!unreadable)
        return std::nullopt;
    const QString path = error.userInfo().value(QMFilePathErrorKey).toString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}

bool QMXStoreWasBusy(const QMError& error)
{
    return error.is(QMCocoaErrorDomain, platform::NSPersistentStoreTimeoutError);
}

QMXStoreOpenFailure QMXDescribeStoreOpenFailure(const QMError& error, const QString& storePath)
{
    QMXStoreOpenFailure failure;
    const QString reason = reasonOf(error);
    if (QMXStoreWasBusy(error)) {
        const QString path = error.userInfo().value(QMFilePathErrorKey).toString();
        const QString named = QDir::cleanPath(path.isEmpty() ? storePath : path);
        failure.title = QStringLiteral("Quillmark’s store is in use");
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
    const QString path = error.userInfo().value(QMFilePathErrorKey).toString();
    const QString named = path.isEmpty() ? storePath : path;
    failure.title = QStringLiteral("Quillmark could not open its store");
    failure.explanation = named.isEmpty()
        ? reason
        : QStringLiteral("The store “%1” could not be opened: %2").arg(QDir::cleanPath(named), reason);
    failure.line = failure.explanation;
    return failure;
}
