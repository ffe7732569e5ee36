// Plain, non-atomic writes of the report's files.
#include "core/services/Diagnostics/QMDiagnosticFileWriting.h"

#include <QFile>

// Sends both plain bytes and JSON through one write routine, so a failure is reported in the same
// form for either.
QMStatus QMDiagnosticWriteData(const QByteArray& data, const QUrl& url)
{
    const QString path = url.toLocalFile();
    QFile file(path);
    // The flush empties Qt's write buffer, so an error that shows up late, as on a full disk, is
    // still caught here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() || !file.flush()) {
        QVariantMap info {
            { QMLocalizedDescriptionKey, file.errorString() },
            { QMFilePathErrorKey, path },
        };
        return QMError(QMCocoaErrorDomain, QMFileWriteUnknownError, info);
    }
    return {};
}

QMStatus QMDiagnosticWriteJSON(const nlohmann::json& value, const QUrl& url)
{
    const std::string text = value.dump(2);
    return QMDiagnosticWriteData(QByteArray(text.data(), qsizetype(text.size())), url);
}
