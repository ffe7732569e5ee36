/*
 * Reads a count from a loosely typed map: integers and booleans convert directly, finite
 * floating-point numbers lose their fraction, and everything else, including a missing key or
 * numeric text, gives 0.
 */
#include "QMCore/Sync/QMCountForKey.h"

#include <cmath>

qint64 countForKey(const QVariantMap& dictionary, const QString& key)
{
    const QVariant value = dictionary.value(key);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // 2.9 becomes 2 and -2.9 becomes -2; NaN and the infinities have no integer value and give
        // 0.
        return std::isfinite(number) ? qint64(number) : 0;
    }
    default:
        return 0;
    }
}
