#include "platform/objectstore/value/ValueIdentity.h"

#include "platform/objectstore/value/Values.h"

#include <QDateTime>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

namespace platform {

namespace {

template <typename Map>
bool identicalMaps(const Map& a, const Map& b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.constEnd() || !valuesAreIdentical(it.value(), other.value()))
            return false;
    }
    return true;
}

} // namespace

bool valuesAreIdentical(const QVariant& a, const QVariant& b)
{
    const QVariant x = normalizedValue(a);
    const QVariant y = normalizedValue(b);
    if (!x.isValid() || !y.isValid())
        return x.isValid() == y.isValid();
    if (x.metaType() != y.metaType())
        return false;
    switch (x.typeId()) {
    case QMetaType::Bool:
        return x.toBool() == y.toBool();
    case QMetaType::LongLong:
        return x.toLongLong() == y.toLongLong();
    case QMetaType::Double:
        return x.toDouble() == y.toDouble();
    case QMetaType::QDateTime:
        return x.toDateTime() == y.toDateTime();
    case QMetaType::QVariantList: {
        const QVariantList l = x.toList();
        const QVariantList r = y.toList();
        if (l.size() != r.size())
            return false;
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (!valuesAreIdentical(l.at(i), r.at(i)))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap:
        return identicalMaps(x.toMap(), y.toMap());
    case QMetaType::QVariantHash:
        return identicalMaps(x.toHash(), y.toHash());
    default:
        // Same type: QMetaType's own equality, without conversions.
        return x.metaType().isEqualityComparable() && x == y;
    }
}

} // namespace platform
