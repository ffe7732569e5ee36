#pragma once
// Decoding a JSON resource of a bundle into a value type.

#include "qmcoremodel_export.h"
#include "core/foundation/Support/QMURLError.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/QMError.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

// The bytes of resource `filename`.`extension` of `bundle`: NSURLErrorDomain /
// NSURLErrorFileDoesNotExist (empty user information) when there is no such
// resource, a file-read error when it cannot be read.
QMCOREMODEL_EXPORT QMResult<QByteArray> QMBundleResourceData(
    const platform::Bundle& bundle, const QString& filename, const QString& extension);
// The error for JSON that does not decode (QMCoderReadCorruptError).
QMCOREMODEL_EXPORT QMError QMBundleDecodingError(const QString& filename, const QString& reason);

// The resource decoded as T, which nlohmann::json converts to (from_json).
template <typename T>
QMResult<T> loadAndDecodeEntity(const platform::Bundle& bundle, const QString& filename, const QString& extension)
{
    QMResult<QByteArray> data = QMBundleResourceData(bundle, filename, extension);
    if (!data)
        return data.error();
    try {
        return nlohmann::json::parse(data->cbegin(), data->cend()).get<T>();
    } catch (const nlohmann::json::exception& e) {
        return QMBundleDecodingError(filename, QString::fromUtf8(e.what()));
    }
}
