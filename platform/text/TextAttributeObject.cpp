// Attribute objects in QVariants: wrapping, value equality by isEqual(), and reading them back.
#include "platform/text/TextAttributeObject.h"
#include "platform/foundation/Archives/VariantNumbers.h"

#include <cmath>

namespace platform {

QVariant attributeValue(TextAttributeObjectRef object)
{
    // A wrapped null pointer would make a valid QVariant, which no longer reads as "no attribute".
    if (!object) {
        return {};
    }
    return QVariant::fromValue(std::move(object));
}

TextAttributeObjectRef attributeObjectRef(const QVariant& value)
{
    // The stored type must be exactly TextAttributeObjectRef; a shared pointer to a derived class
    // put in directly reads as null.
    if (value.metaType() != QMetaType::fromType<TextAttributeObjectRef>()) {
        return nullptr;
    }
    return value.value<TextAttributeObjectRef>();
}

namespace {

// Meaningful only for values already known to be numbers, as any type other than double and float
// counts as integral.
bool isIntegral(const QVariant& value)
{
    const int type = value.metaType().id();
    return type != QMetaType::Double && type != QMetaType::Float;
}

bool isUnsigned(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

bool attributeValuesEqual(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid()) {
        return a.isValid() == b.isValid();
    }
    const auto objectA = attributeObjectRef(a);
    const auto objectB = attributeObjectRef(b);
    // An object equals no plain value, so one object alone settles it; the same pointer spares the
    // isEqual() call.
    if (objectA || objectB) {
        if (!objectA || !objectB) {
            return false;
        }
        return objectA == objectB || objectA->isEqual(*objectB);
    }
    // Numbers of the same type skip this block and are compared by QVariant at the end.
    if (platform::variantHoldsNumber(a) && platform::variantHoldsNumber(b) && a.metaType() != b.metaType()) {
        // Integers as integers (a double would round above 2^53).
        if (isIntegral(a) && isIntegral(b)) {
            if (isUnsigned(a) == isUnsigned(b)) {
                return isUnsigned(a) ? a.toULongLong() == b.toULongLong() : a.toLongLong() == b.toLongLong();
            }
            const QVariant& signedValue = isUnsigned(a) ? b : a;
            const QVariant& unsignedValue = isUnsigned(a) ? a : b;
            // The sign is tested first, because -1 cast to quint64 would equal 2^64 - 1.
            return signedValue.toLongLong() >= 0 && quint64(signedValue.toLongLong()) == unsignedValue.toULongLong();
        }
        if (!isIntegral(a) && !isIntegral(b)) {
            return a.toDouble() == b.toDouble();
        }
        // An integer and a real: equal only when the real is that integer
        // exactly.
        const QVariant& integer = isIntegral(a) ? a : b;
        const double real = (isIntegral(a) ? b : a).toDouble();
        // Turns away fractions, NaN, infinities and values outside both 64-bit ranges, for which
        // the casts below would be undefined.
        if (real != std::floor(real) || real < -0x1p63 || real >= 0x1p64) {
            return false;
        }
        // From 2^63 up a real no longer fits qint64, so it is compared as unsigned. Comparing as
        // integers keeps 2^53 + 1 apart from the real 2^53, which a conversion to double would
        // make equal.
        if (isUnsigned(integer) || real >= 0x1p63) {
            return real >= 0 && (isUnsigned(integer) || integer.toLongLong() >= 0)
                && quint64(real) == integer.toULongLong();
        }
        return qint64(real) == integer.toLongLong();
    }
    // Values of other types are different values (no string-number
    // conversions).
    return a.metaType() == b.metaType() && a == b;
}

} // namespace platform
