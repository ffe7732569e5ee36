// The words for writing that cannot be saved: a store file gone from its place, or a store refusing
// writes.
#include "QMXKit/EditController/QMXStoreSaveFailure.h"

#include "platform/objectstore/store/StoreConstants.h"

#include <QDir>

#include <optional>

namespace {

// The error's own sentence, without its full stop (it stands in brackets),
// taken from the deepest error: the wrapping ones only say "save failed".
QString deepestReason(const QMError& error)
{
    QMError deepest = error;
    while (const std::optional<QMError> next = deepest.underlyingError())
        deepest = *next;
    QString text = deepest.localizedDescription().trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

bool QMXStoreFileVanished(const QMError& error)
{
    return error.userInfo().value(platform::StoreFileVanishedKey).toBool();
}

QMXStoreSaveFailure QMXDescribeStoreSaveFailure(const QMError& error, int retrySeconds)
{
    QMXStoreSaveFailure failure;
    failure.title = QStringLiteral("Quillmark can’t save what you wrote");
    const QString path = error.userInfo().value(QMFilePathErrorKey).toString();
    const QString store
        = path.isEmpty() ? QStringLiteral("the store") : QStringLiteral("the store “%1”").arg(QDir::cleanPath(path));
    if (QMXStoreFileVanished(error)) {
        failure.explanation
            = QStringLiteral("%1 was moved or removed while Quillmark was running. What you wrote is kept in this "
                             "window and is saved as soon as the store is back in its place.\n\nPut the journal’s "
                             "folder back where it was. Quitting before that loses what you wrote since, so copy it "
                             "elsewhere first.")
                  .arg(store.left(1).toUpper() + store.mid(1));
        return failure;
    }
    const QString reason = deepestReason(error);
    failure.explanation = QStringLiteral("Quillmark could not write to %1%2. What you wrote is kept in this window, "
                                         "and Quillmark tries again every %3 seconds.\n\nFree some disk space, or "
                                         "make the store’s folder writable again; nothing more is needed once a "
                                         "save succeeds.")
                              .arg(store, reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason))
                              .arg(retrySeconds);
    return failure;
}
