// Reading RTF through the platform reader, failing for input that is no RTF or does not close.
#include "core/entities/Body/QMRTFReader.h"

QMResult<QMRTFDocument> QMRTFReader::read(const QByteArray& rtf)
{
    std::optional<platform::RTFReader::Document> document = platform::RTFReader::read(rtf);
    if (!document)
        return QMError::withDescription(
            QMRTFReaderErrorDomain, QMRTFReaderErrorNotRTF, QStringLiteral("The data is not an RTF document."));
    if (!document->complete)
        return QMError::withDescription(QMRTFReaderErrorDomain, QMRTFReaderErrorUnbalanced,
            QStringLiteral("The RTF document's groups do not close."));
    return std::move(*document);
}
