// The journal-name hash key: read from "analytics-journal-hash.key", or made from 32 random bytes
// with mode 0600 on first use.
#include "core/services/Analytics/QMJournalNameHashKey.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/Container.h"

#include <QDir>

namespace {

// Gives a process the key under which journal names are hashed. current() finds the container and
// hands its key file to keyAtPath(), which returns the stored key or makes and writes a new one.
// Without a container the key lives in memory only, so hashes made by two such processes do not
// match.
constexpr qsizetype kKeyLength = 32;

QByteArray freshKey()
{
    return randomBytesOfLength(kKeyLength).valueOr(QByteArray());
}

} // namespace

QByteArray QMJournalNameHashKey::keyAtPath(const QString& path)
{
    // The size test treats a cut-off file of, say, 31 bytes like a missing one.
    if (const QMResult<QByteArray> stored = platform::AtomicFile::read(path); stored && stored->size() == kKeyLength)
        return *stored;
    QByteArray key = freshKey();
    // A failed write is only logged, and the caller still gets the new key.
    if (const QMStatus written = platform::AtomicFile::write(path, key, 0600); !written)
        QMLogError("The journal-name hash key could not be kept: %@", written.error().localizedDescription());
    return key;
}

QByteArray QMJournalNameHashKey::current()
{
    static const QByteArray key = [] {
        const QMResult<QString> root = platform::Container::root(true);
        if (!root)
            return freshKey();
        return keyAtPath(QDir(*root).filePath(QStringLiteral("analytics-journal-hash.key")));
    }();
    return key;
}
