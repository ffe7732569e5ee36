// What a photo tells of its file.

#include "core/entities/Attachments/Photos/QMPhoto.h"

#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QFile>
#include <QHash>

// Type and size come from stored attributes, while photoData reads the file on each call. Failures
// are not reported as errors: an unmapped type, including one in upper case, gives an empty
// string, and a missing URL or failed read gives empty bytes.
QString QMPhoto::utiType()
{
    static const QHash<QString, QString> typeIdentifiers { { QStringLiteral("jpeg"), UTTypeJPEG },
        { QStringLiteral("jpg"), UTTypeJPEG }, { QStringLiteral("png"), UTTypePNG },
        { QStringLiteral("gif"), UTTypeGIF }, { QStringLiteral("data"), UTTypeData } };
    const QString value = type();
    return typeIdentifiers.value(value.isEmpty() ? QStringLiteral("data") : value);
}

QSizeF QMPhoto::size()
{
    return QSizeF(widthValue(), heightValue());
}

QByteArray QMPhoto::photoData()
{
    const QUrl url = dataURL();
    return url.isEmpty() ? QByteArray() : platform::AtomicFile::read(url.toLocalFile()).valueOr({});
}
