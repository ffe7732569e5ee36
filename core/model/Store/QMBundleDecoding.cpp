// Decoding a bundle's JSON resource into a value type, and its errors.
#include "core/model/Store/QMBundleDecoding.h"

#include <QFile>

// Reads a bundle's resource into memory and builds the error for bytes that do not decode.
// loadAndDecodeEntity calls the first function, then the second if parsing or conversion throws.
QMResult<QByteArray> QMBundleResourceData(
    const platform::Bundle& bundle, const QString& filename, const QString& extension)
{
    const QString path = bundle.pathForResource(filename, extension);
    if (path.isEmpty())
        return QMError(NSURLErrorDomain, NSURLErrorFileDoesNotExist);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QMError(QMCocoaErrorDomain, QMFileReadUnknownError,
            { { QMFilePathErrorKey, path }, { QMLocalizedDescriptionKey, file.errorString() } });
    }
    // An empty file gives empty bytes here, not an error; the JSON parser refuses them afterwards.
    return file.readAll();
}

QMError QMBundleDecodingError(const QString& filename, const QString& reason)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMCoderReadCorruptError,
        QStringLiteral("The data of %1 could not be decoded: %2").arg(filename, reason));
}
