#include "QMXKit/Pasteboard/QMXPasteboardReading.h"

#include "QMCore/Attachments/QMEditorRichTextExporter.h"
#include "QMCore/Types/QMTypeIdentifiers.h"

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

std::optional<QMRTFDText> QMRTFDText::fromPasteboardPropertyList(const QByteArray&, const QString&)
{
    return std::nullopt;
}
