// Reading archived rich text and RTFD text with attached files from the pasteboard.
#include "QMXKit/Pasteboard/QMXPasteboardReading.h"

#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include <QFileInfo>

// Turns pasteboard bytes or an RTFD folder into the two rich text classes. Each reader first
// checks that the type or location is its own and answers none otherwise. Archived text is wrapped
// without being parsed, while both RTFD paths parse a document and share one rule for what counts
// as content.
const QString& qmArchivedAttributedString()
{
    static const QString type = QMArchivedAttributedStringPasteboardType;
    return type;
}

std::optional<QMArchivedText> QMArchivedText::fromPasteboardPropertyList(const QByteArray& data, const QString& type)
{
    if (type != qmArchivedAttributedString())
        return std::nullopt;
    return QMArchivedText { data };
}

QStringList QMRTFDText::readableTypes()
{
    return { UTTypeFlatRTFD };
}

namespace {

std::optional<QMRTFDText> textOfDocument(const QMResult<QMRTFDDocument>& document)
{
    // An RTFD with attachments but no text still counts, so a package holding only pictures is
    // readable. A failed parse and a wholly empty document both give none.
    if (!document || (document->text.isEmpty() && document->attachments.isEmpty()))
        return std::nullopt;
    return QMRTFDText { platform::AttributedString(document->text), document->attachments };
}

} // namespace

std::optional<QMRTFDText> QMRTFDText::fromPasteboardPropertyList(const QByteArray& data, const QString& type)
{
    if (type != UTTypeFlatRTFD)
        return std::nullopt;
    return textOfDocument(QMRTFDDocument::fromFlatData(data));
}

std::optional<QMRTFDText> QMRTFDText::fromPackageURL(const QUrl& url)
{
    if (!url.isLocalFile() || !url.fileName().endsWith(QLatin1String(".rtfd"), Qt::CaseInsensitive)
        || !QFileInfo(url.toLocalFile()).isDir())
        return std::nullopt;
    return textOfDocument(QMRTFDDocument::fromPackage(url.toLocalFile()));
}
