/*
 * Builds throwaway legacy journal packages on disk and opens them through QMJournalPackageFile.
 * PackageBuilder makes the folder tree in its constructor, and its add methods then fill that tree
 * through writeBytes or the property list writer. The free functions supply the contents: entry
 * dictionaries, IDs, UTC dates and the password container, whose payload is sealed with the same
 * salt that is stored beside it. Tests read the results back through the opened package or as raw
 * bytes with readBytes.
 */
#pragma once
// Small legacy journal packages written by the tests: entry property lists
// with chosen keys, photos, placeholders and a password container made the
// way the earlier edition made it.

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/KeyStore/QMKeyFileCipher.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Legacy/QMJournalPackageFile.h"
#include "core/services/Legacy/QMv1SecureKeyContainer.h"

#include "platform/foundation/Archives/PropertyList.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

namespace legacytest {

inline QDateTime utc(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), QTimeZone::utc());
}

// The smallest valid entry dictionary.
inline QVariantMap entryPlist(const QString& uuid, const QString& text, const QDateTime& created)
{
    return { { QStringLiteral("UUID"), uuid }, { QStringLiteral("Entry Text"), text },
        { QStringLiteral("Creation Date"), created } };
}

// An ID of 32 upper-case hexadecimal digits, the form entries got.
inline QString hexID(int n)
{
    // Pads with zeros on the left to 32 digits: hexID(255) gives thirty zeros followed by FF.
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0')).toUpper();
}

// Creates missing parent folders first and replaces an existing file. A failed ASSERT leaves only
// this helper, so the calling test records the failure and goes on; the macro also requires the
// return type to be void.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that can't be opened gives the same empty array as an empty file, so check for
    // existence separately where the difference matters.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The payload the earlier edition stored: `body` and its SHA-1, under the
// password's key.
inline QByteArray sealedPayload(const QString& password, const QByteArray& salt, const QByteArray& body)
{
    // Body and digest are joined first and encrypted as one block, body in front. The salt takes
    // part in the key, so the payload opens only with the salt it was sealed with.
    return *AES128EncryptWithKey(body + sha1Hash(body), QMv1SecureKeyContainer::deriveKeyWithPassword(password, salt));
}

inline QVariantMap securityPlist(
    const QString& password, const QString& hint, const QByteArray& body = QByteArrayLiteral("master key bytes"))
{
    // One fixed 16-byte salt serves both for the stored "salt" value and for sealing the payload;
    // the two must stay equal or the password no longer yields the right key.
    const QByteArray salt = QByteArrayLiteral("0123456789abcdef");
    return { { QStringLiteral("secureContainers"),
        QVariantMap { { QStringLiteral("master"),
            QVariantMap { { QStringLiteral("salt"), salt }, { QStringLiteral("passwordHint"), hint },
                { QStringLiteral("encryptedPayload"), sealedPayload(password, salt, body) },
                { QStringLiteral("lastModDate"), utc(2014, 5, 6) } } } } } };
}

// A package folder in a scratch directory of its own.
class PackageBuilder {
public:
    explicit PackageBuilder(
        const QString& name = QStringLiteral("Travel.quillmark"), const QString& label = QStringLiteral("legacy"))
        : m_root(testsupport::makeScratchDirectory(label))
        , m_path(QDir(m_root).filePath(name))
    {
        // These calls also create the package folder itself. Both folders exist before the first
        // addEntry, which hands its path straight to the property list writer.
        QDir().mkpath(QDir(m_path).filePath(QStringLiteral("entries")));
        QDir().mkpath(QDir(m_path).filePath(QStringLiteral("photos")));
    }

    const QString& root() const { return m_root; }
    const QString& path() const { return m_path; }
    QUrl url() const { return QUrl::fromLocalFile(m_path); }
    QString entryPath(const QString& id) const
    {
        return QDir(m_path).filePath(QStringLiteral("entries/%1.qmentry").arg(id));
    }
    QString photoPath(const QString& id) const
    {
        return QDir(m_path).filePath(QStringLiteral("photos/%1.jpg").arg(id));
    }

    void addEntry(const QString& id, const QVariantMap& plist,
        platform::PropertyListFormat format = platform::PropertyListFormat::XML) const
    {
        ASSERT_TRUE(platform::PropertyList::writeFile(entryPath(id), plist, format).ok());
    }
    // Uses `id` both as the file name and as the stored UUID. To make the two differ, pass a
    // dictionary from entryPlist to the other overload.
    void addEntry(const QString& id, const QString& text, const QDateTime& created) const
    {
        addEntry(id, entryPlist(id, text, created));
    }
    // The bytes go to disk unparsed, which is how a test gets a truncated or empty entry file.
    void addRawEntry(const QString& id, const QByteArray& bytes) const { writeBytes(entryPath(id), bytes); }
    void addPhoto(const QString& id, const QByteArray& bytes) const { writeBytes(photoPath(id), bytes); }
    void addFile(const QString& relative, const QByteArray& bytes) const
    {
        writeBytes(QDir(m_path).filePath(relative), bytes);
    }
    void setPassword(const QString& password, const QString& hint) const
    {
        ASSERT_TRUE(platform::PropertyList::writeFile(QDir(m_path).filePath(QStringLiteral("security.plist")),
            securityPlist(password, hint), platform::PropertyListFormat::XML)
                        .ok());
    }

    // On failure the test is marked as failed but continues with a null pointer.
    std::shared_ptr<QMJournalPackageFile> open() const
    {
        QMResult<std::shared_ptr<QMJournalPackageFile>> opened = QMJournalPackageFile::open(url(), false);
        EXPECT_TRUE(opened.ok());
        return opened ? *opened : nullptr;
    }

private:
    // Must stay declared before m_path: members are initialized in declaration order, and the path
    // is built from this root.
    QString m_root;
    QString m_path;
};

} // namespace legacytest
