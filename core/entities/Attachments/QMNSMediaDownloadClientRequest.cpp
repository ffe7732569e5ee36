// A media download request: its fields and their archive.
#include "core/entities/Attachments/QMNSMediaDownloadClientRequest.h"

#include "platform/foundation/Archives/KeyedArchiver.h"

QMNSMediaDownloadClientRequest::QMNSMediaDownloadClientRequest(QString remoteFileHash, QString expectedContentHash,
    QString momentID, QString entryID, QString journalID, QMNSMediaDownloadType mediaType, bool usesFallbackHash)
    : remoteFileHash(std::move(remoteFileHash))
    , expectedContentHash(std::move(expectedContentHash))
    , momentID(std::move(momentID))
    , entryID(std::move(entryID))
    , journalID(std::move(journalID))
    , mediaType(mediaType)
    , usesFallbackHash(usesFallbackHash)
{
}

// Only the remote file hash and the moment are required among the fields; empty text is accepted
// for the expected hash, entry and journal. The media type is cast without a range check, so an
// unknown raw value is kept as it is.
QMNSMediaDownloadClientRequest::QMNSMediaDownloadClientRequest(platform::KeyedUnarchiver& unarchiver)
    : remoteFileHash(requiredText(unarchiver, "remoteFileHash"))
    , expectedContentHash(unarchiver.decodeString(QStringLiteral("expectedContentHash")))
    , momentID(requiredText(unarchiver, "momentID"))
    , entryID(unarchiver.decodeString(QStringLiteral("entryID")))
    , journalID(unarchiver.decodeString(QStringLiteral("journalID")))
    , mediaType(static_cast<QMNSMediaDownloadType>(unarchiver.decodeInt64(QStringLiteral("mediaType"))))
    , usesFallbackHash(unarchiver.decodeBool(QStringLiteral("usesFallbackHash")))
{
    // The archived identifier only has to be present. Its text is dropped, because
    // requestIdentifier() builds it again from the decoded fields.
    requiredText(unarchiver, "requestIdentifier");
}

QString QMNSMediaDownloadClientRequest::requestIdentifier() const
{
    // Moment "m1" with hash "abc" gives "download/m1/abc". The media type and the fallback flag
    // don't enter, so requests that differ only in those share an identifier.
    return QStringLiteral("download/%1/%2").arg(momentID, remoteFileHash);
}

void QMNSMediaDownloadClientRequest::encode(platform::KeyedArchiver& archiver) const
{
    archiver.encode(QStringLiteral("requestIdentifier"), requestIdentifier());
    archiver.encode(QStringLiteral("remoteFileHash"), remoteFileHash);
    // An empty expected hash is left out of the archive, which decoding accepts; an empty entry or
    // journal is still written.
    if (!expectedContentHash.isEmpty())
        archiver.encode(QStringLiteral("expectedContentHash"), expectedContentHash);
    archiver.encode(QStringLiteral("entryID"), entryID);
    archiver.encode(QStringLiteral("journalID"), journalID);
    archiver.encode(QStringLiteral("momentID"), momentID);
    archiver.encode(QStringLiteral("mediaType"), static_cast<qint64>(mediaType));
    archiver.encode(QStringLiteral("usesFallbackHash"), usesFallbackHash);
}
