// The field-by-field dump of an encrypted blob, for diagnosing blobs by hand.
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"

#include <QTextStream>

#include <cstdio>

namespace {

// Renders a blob as readable text by walking its header with a running offset, h, that ends up at
// the start of the IV. Header fields are placed by counting from the front, the tag and digest by
// counting back from the end, and the cipher data is what lies between. Nothing is decrypted or
// verified, so a blob with a wrong tag or digest is still shown in full. Data that has the magic
// but ends early yields the sections printed so far and a closing note.
QString describeBlobField(const QByteArray& bytes)
{
    QString text = QStringLiteral("{length = %1, bytes = 0x").arg(bytes.size());
    text += QString::fromLatin1(bytes.toHex());
    return text + QLatin1Char('}');
}

} // namespace

QString QMSyncSymmetricCryptor::structureOfEncryptedData(const QByteArray& data)
{
    if (!hasMagicHeader(data))
        return QStringLiteral("Not Quillmark Encrypted data\n");
    QString out;
    QTextStream stream(&out);
    stream << "Quillmark Header: (0-1)\nQ7\n\n";
    // Has to come before the version readers, which assert that bytes 2 and 3 exist.
    if (data.size() < minimumBlobLength) {
        stream << "Truncated: " << data.size() << " bytes, at least " << minimumBlobLength << " expected\n";
        return out;
    }
    const unsigned format = Q7BinaryVersion(data);
    stream << "Schema version: (2)\n" << Q7CryptoSchemaVersion(data) << "\n\n";
    stream << "Binary version: (3)\n" << format << "  ";
    if (format == 0)
        stream << "(Encrypted, no embedded locked key)\n";
    else if (format == 1)
        stream << "(Encrypted, embedded locked key)\n";
    else if (format == 2)
        stream << "(GZipped + encrypted, embedded locked key)\n";
    stream << "\n";
    qsizetype h = 4;
    if (format == 1 || format == 2) {
        const std::optional<QMSyncLockedKeyInfo> info = extractLockedKeyInfoFromData(data);
        if (!info) {
            stream << "Locked key section does not fit the data\n";
            return out;
        }
        // With c = 256 the signature lies at 38-293 and the locked key at 294-549, and h becomes
        // 550.
        const qsizetype c = info->signature ? info->signature->size() : 0;
        stream << "Fingerprint: (32 bytes, 4-35)\n" << info->fingerprint << "\n\n";
        stream << "Signature length: (2 bytes, 36-37)\n"
               << c << "  (<" << QString::asprintf("%04x", unsigned(c)) << ">, big-endian)\n\n";
        if (c > 0)
            stream << "Signature: (" << c << " bytes, 38-" << 37 + c << ")\n"
                   << describeBlobField(*info->signature) << "\n\n";
        stream << "Locked Key: (256 bytes, " << 38 + c << "-" << 293 + c << ")\n"
               << describeBlobField(info->lockedKey) << "\n\n";
        h = 294 + c;
    }
    const qsizetype n = data.size();
    // 44 is IV, tag and digest (12 + 16 + 16). Passing this check keeps the cipher length n - h -
    // 44 from going negative. Formats 3 and above get here with h still 4.
    if (n < h + 44) {
        stream << "Data ends inside the header\n";
        return out;
    }
    stream << "IV: (12 bytes, " << h << "-" << h + 11 << ")\n" << describeBlobField(data.mid(h, 12)) << "\n\n";
    stream << "Cipher Data: (" << n - h - 44 << " bytes, " << h + 12 << "-" << n - 33 << ")\n"
           << describeBlobField(data.mid(h + 12, n - h - 44)) << "\n\n";
    stream << "Tag: (16 bytes, " << n - 32 << "-" << n - 17 << ")\n"
           << describeBlobField(data.mid(n - 32, 16)) << "\n\n";
    stream << "MD5: (16 bytes, " << n - 16 << "-" << n - 1 << ")\n" << describeBlobField(data.mid(n - 16, 16)) << "\n";
    return out;
}

void QMSyncSymmetricCryptor::printStructureOfEncryptedData(const QByteArray& data)
{
    const QByteArray text = structureOfEncryptedData(data).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}
