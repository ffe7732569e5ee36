// Whether a new attribute value is the one already held, compared strictly by canonical type and
// value.
#include "platform/objectstore/value/ValueIdentity.h"

#include "platform/objectstore/value/Values.h"

#include <QDateTime>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

template <typename Map> bool identicalMaps(const Map& a, const Map& b)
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

// The answer for two values of one type whose canonical form is the value
// itself or is cheaply compared in place; nullopt when the full comparison
// must decide.
std::optional<bool> identicalInPlace(const QVariant& a, const QVariant& b)
{
    if (a.metaType() != b.metaType())
        return std::nullopt;
    const auto* x = a.constData();
    const auto* y = b.constData();
    switch (a.typeId()) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::Bool:
        return *static_cast<const bool*>(x) == *static_cast<const bool*>(y);
    case QMetaType::LongLong:
        return *static_cast<const qint64*>(x) == *static_cast<const qint64*>(y);
    case QMetaType::QString: {
        const QString& l = *static_cast<const QString*>(x);
        const QString& r = *static_cast<const QString*>(y);
        if (l.isNull() || r.isNull())
            return l.isNull() == r.isNull();
        // Sanitizing keeps the length and changes only unpaired surrogates
        // (into U+FFFD): texts of one length whose first difference is
        // between other characters differ however they are sanitized.
        if (l.size() != r.size())
            return false;
        if (l == r)
            return true;
        const auto [p, q] = std::mismatch(l.cbegin(), l.cend(), r.cbegin());
        const auto plain = [](QChar c) { return !c.isSurrogate() && c != QChar(QChar::ReplacementCharacter); };
        if (plain(*p) && plain(*q))
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

bool valuesAreIdentical(const QVariant& a, const QVariant& b)
{
    if (const std::optional<bool> same = identicalInPlace(a, b))
        return *same;
    // Null (in any of its forms) equals only null, without canonical forms.
    const bool aNull = isNullValue(a);
    const bool bNull = isNullValue(b);
    if (aNull || bNull)
        return aNull == bNull;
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
