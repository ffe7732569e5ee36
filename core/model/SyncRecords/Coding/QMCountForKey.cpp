// Reading counts from fetched dictionaries and server payloads, finite numbers only.
#include "core/model/SyncRecords/Coding/QMCountForKey.h"

#include "platform/foundation/Archives/VariantNumbers.h"

#include <cmath>

qint64 countForKey(const QVariantMap& dictionary, const QString& key)
{
    const QVariant value = dictionary.value(key);
    if (!platform::variantHoldsNumberOrBoolean(value))
        return 0;
    if (const int type = value.metaType().id(); type == QMetaType::Double || type == QMetaType::Float) {
        const double number = value.toDouble();
        return std::isfinite(number) ? qint64(number) : 0;
    }
    return value.toLongLong();
}
