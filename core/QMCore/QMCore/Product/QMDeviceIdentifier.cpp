/*
 * Reads a stored UUID or makes and stores a new one, and keeps the result for the life of the
 * process.
 */
#include "QMCore/Product/QMDeviceIdentifier.h"

#include "QMCore/Logging/QMLog.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Container.h"

#include <QDir>
#include <QUuid>

QString QMDeviceIdentifierStoredAt(const QString& path)
{
    const QMResult<QByteArray> stored = platform::AtomicFile::read(path);
    if (stored) {
        const QString text = QString::fromLatin1(stored->trimmed());
        const QUuid uuid = QUuid::fromString(text);
        // QUuid also parses the braced form of 38 characters; the length test turns that down.
        // Lower case is accepted and raised on return, without rewriting the file.
        if (text.size() == 36 && !uuid.isNull())
            return uuid.toString(QUuid::WithoutBraces).toUpper();
    }

    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QMStatus written = platform::AtomicFile::write(path, created.toLatin1(), 0600);
    if (!written)
        QMLogError("Unable to store the device identifier - %@", written.error());
    return created;
}

QString QMCurrentDeviceIdentifier()
{
    // Initialised once even when several threads call at the same time; the others wait.
    static const QString identifier = [] {
        const QMResult<QString> root = platform::Container::root();
        if (!root) {
            QMLogError("Unable to find the container for the device identifier - %@", root.error());
            // Without a container the identifier lasts for this process and is not stored.
            return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        }
        return QMDeviceIdentifierStoredAt(QDir(*root).filePath(QStringLiteral("device-identifier")));
    }();
    return identifier;
}
