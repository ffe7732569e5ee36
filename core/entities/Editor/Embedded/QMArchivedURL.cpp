// Archiving URLs as "NSURL" objects with their text under "NS.relative", decoding only bounded
// texts that parse.
#include "core/entities/Editor/Embedded/QMArchivedURL.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <mutex>

namespace {
const QString relativeKey = QStringLiteral("NS.relative");
}

void QMArchivedURL::registerForArchiving()
{
    static std::once_flag once;
    std::call_once(once, [] { platform::KeyedArchive::registerClass(archiveClassName, &QMArchivedURL::decode); });
}

std::shared_ptr<platform::Codable> QMArchivedURL::decode(platform::KeyedUnarchiver& unarchiver)
{
    const QString text = unarchiver.decodeString(relativeKey);
    // Checked before the text is judged, so an error already set by the unarchiver is kept rather
    // than replaced by the one below.
    if (unarchiver.error())
        return nullptr;
    // Strict mode makes malformed text invalid, where the default tolerant mode would repair some
    // mistakes.
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || text.size() > maxTextLength || !url.isValid()) {
        unarchiver.failWithError(QMError(QMCocoaErrorDomain, QMCoderReadCorruptError,
            { { QStringLiteral("NSDebugDescription"), QStringLiteral("The archived URL is missing or not a URL.") } }));
        return nullptr;
    }
    return std::make_shared<QMArchivedURL>(url);
}

void QMArchivedURL::encode(platform::KeyedArchiver& archiver) const
{
    // Full encoding percent-encodes spaces and non-ASCII characters, so the stored text can pass
    // the strict parse in decode().
    archiver.encode(relativeKey, m_url.toString(QUrl::FullyEncoded));
}
