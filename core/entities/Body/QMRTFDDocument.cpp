// Reading RTFD rich text with attached files, from a package folder or its flattened byte stream.
#include "core/entities/Body/QMRTFDDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

namespace {

// Both entry points end in documentFromText, which parses the RTF and asks a lookup passed in by
// the caller for each file the text names. The flat form looks in a table of contents it has
// already decoded, the package form on disk. Flat data is read strictly front to back with one
// cursor: the header words, then the names, then the contents. A broken file table fails the whole
// read, while a named file that the lookup does not find only drops that attachment.
const QString kTextFileName = QStringLiteral("TXT.rtf");

QMError notRTFD()
{
    return QMError::withDescription(
        QMRTFDDocumentErrorDomain, QMRTFDDocumentErrorNotRTFD, QStringLiteral("The data is not an RTFD document."));
}

QMError noText()
{
    return QMError::withDescription(QMRTFDDocumentErrorDomain, QMRTFDDocumentErrorNoText,
        QStringLiteral("The RTFD document has no readable text."));
}

// Names come from the document and the package form joins them to a folder path, so both kinds of
// separator are refused on every platform: "a/b.png" and "a\b.png" fail, "a b.png" passes.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Holds a reference, so the bytes must outlive the cursor. A failed chunk() may already have
// consumed its length word, so callers stop at the first empty result.
class FlatCursor {
public:
    explicit FlatCursor(const QByteArray& data)
        : m_data(data)
    {
    }
    std::optional<quint32> word()
    {
        if (m_data.size() - m_at < 4)
            return std::nullopt;
        const quint32 value = qFromLittleEndian<quint32>(m_data.constData() + m_at);
        m_at += 4;
        return value;
    }
    std::optional<QByteArray> chunk()
    {
        const std::optional<quint32> length = word();
        // The length is compared with what is left before anything is copied. A chunk of 7 bytes
        // at offset 12 has its length at 12 to 15 and its bytes at 16 to 22, which leaves the
        // cursor at 23.
        if (!length || qsizetype(*length) > m_data.size() - m_at)
            return std::nullopt;
        const QByteArray bytes = m_data.mid(m_at, *length);
        m_at += *length;
        return bytes;
    }
    qsizetype remaining() const { return m_data.size() - m_at; }

private:
    const QByteArray& m_data;
    // Starts behind the four bytes "rtfd", so looksFlat() must have accepted the data first.
    qsizetype m_at = 4;
};

// The text and the attachments it names, each found by `find` (none: left out).
template <typename Find> QMResult<QMRTFDDocument> documentFromText(const QByteArray& rtf, Find find)
{
    const QMResult<QMRTFDocument> read = QMRTFReader::read(rtf);
    if (!read)
        return noText();
    QMRTFDDocument document;
    document.text = read->text;
    for (const QMRTFAttachmentPlace& place : read->attachments) {
        if (!isPlainFileName(place.fileName))
            continue;
        // The lookup fills in only the content or the path; name and location are set here. A file
        // named twice in the text gives two attachments, each with its own location.
        if (std::optional<QMRTFDAttachment> attachment = find(place.fileName)) {
            attachment->fileName = place.fileName;
            attachment->location = place.location;
            document.attachments.append(std::move(*attachment));
        }
    }
    return document;
}

} // namespace

bool QMRTFDDocument::looksFlat(const QByteArray& data)
{
    return data.startsWith("rtfd");
}

QMResult<QMRTFDDocument> QMRTFDDocument::fromFlatData(const QByteArray& data)
{
    if (!looksFlat(data))
        return notRTFD();
    FlatCursor cursor(data);
    const std::optional<quint32> version = cursor.word();
    const std::optional<quint32> count = cursor.word();
    // Each file takes at least two length words.
    if (!version || !count || qsizetype(*count) > cursor.remaining() / 8)
        return notRTFD();
    QStringList names;
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<QByteArray> name = cursor.chunk();
        if (!name)
            return notRTFD();
        names.append(QString::fromUtf8(*name));
    }
    QHash<QString, QByteArray> files;
    for (quint32 i = 0; i < *count; ++i) {
        // Contents carry no name of their own: the i-th content belongs to the i-th name, so the
        // order of both loops must stay the same.
        const std::optional<QByteArray> content = cursor.chunk();
        if (!content)
            return notRTFD();
        // When a name occurs twice the first content wins; the later one is still read, to move
        // the cursor past it.
        if (!files.contains(names[i]))
            files.insert(names[i], *content);
    }
    if (!files.contains(kTextFileName))
        return noText();
    return documentFromText(files.value(kTextFileName), [&](const QString& name) -> std::optional<QMRTFDAttachment> {
        if (name == kTextFileName || !files.contains(name))
            return std::nullopt;
        QMRTFDAttachment attachment;
        attachment.data = files.value(name);
        return attachment;
    });
}

QMResult<QMRTFDDocument> QMRTFDDocument::fromPackage(const QString& folder)
{
    const QDir package(folder);
    QFile textFile(package.filePath(kTextFileName));
    if (!QFileInfo(package.absolutePath()).isDir() || !textFile.open(QIODevice::ReadOnly))
        return noText();
    const QByteArray rtf = textFile.readAll();
    // Resolved once so that a package folder reached through a link still compares equal to the
    // resolved parent folder of its files.
    const QString packagePath = QFileInfo(package.absolutePath()).canonicalFilePath();
    return documentFromText(rtf, [&](const QString& name) -> std::optional<QMRTFDAttachment> {
        // A link out of the package is not followed.
        const QFileInfo file(package.filePath(name));
        // A link is refused wherever it points, and the file's resolved parent must be the package
        // folder itself.
        if (name == kTextFileName || file.isSymLink() || !file.isFile()
            || QFileInfo(file.canonicalPath()).canonicalFilePath() != packagePath)
            return std::nullopt;
        QMRTFDAttachment attachment;
        // Only the path is handed on; the file's content is not read here.
        attachment.path = file.absoluteFilePath();
        return attachment;
    });
}
