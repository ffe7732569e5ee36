// How two values compare: null, kinds, numbers, text, dates, data and object IDs, for both
// predicate back ends.
#include "platform/objectstore/value/ComparisonRules.h"

#include "platform/objectstore/value/ManagedObjectID.h"
#include "platform/objectstore/value/TextFolding.h"
#include "platform/objectstore/value/TextOperators.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Decides the truth of `lhs op rhs` in two stages. evaluateComparison first settles collections,
// nulls, text operators and mismatched kinds; what remains is a pair of one comparable kind, which
// compareValues reduces to -1, 0 or 1 and satisfies turns into the operator's answer.
// compareValues picks its branch from the left value alone, so the kinds must be checked before it
// is called.
int sign(qint64 v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Booleans go through toLongLong, so true equals 1. A mixed pair is not simply converted to
// double, which would round large integers: 9007199254740993 would then equal 9007199254740992.0.
int compareNumbers(const QVariant& a, const QVariant& b)
{
    const bool aDouble = a.typeId() == QMetaType::Double;
    const bool bDouble = b.typeId() == QMetaType::Double;
    if (!aDouble && !bDouble) {
        const qint64 x = a.toLongLong();
        const qint64 y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (aDouble && bDouble) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // The helper takes the integer first, so the operands swap and the sign flips back: 2.5
    // against 2 asks for (2, 2.5), gets -1 and returns 1.
    if (aDouble)
        return -compareIntegerWithDouble(b.toLongLong(), a.toDouble());
    return compareIntegerWithDouble(a.toLongLong(), b.toDouble());
}

int compareBytes(const QByteArray& a, const QByteArray& b)
{
    // Only the common prefix is compared here; when it ties, the shorter array sorts first, so
    // "ab" comes before "abc".
    const int c = std::memcmp(a.constData(), b.constData(), static_cast<size_t>(std::min(a.size(), b.size())));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool satisfies(PredicateOperatorType op, int order)
{
    switch (op) {
    case PredicateOperatorType::EqualTo:
        return order == 0;
    case PredicateOperatorType::NotEqualTo:
        return order != 0;
    case PredicateOperatorType::LessThan:
        return order < 0;
    case PredicateOperatorType::LessThanOrEqualTo:
        return order <= 0;
    case PredicateOperatorType::GreaterThan:
        return order > 0;
    case PredicateOperatorType::GreaterThanOrEqualTo:
        return order >= 0;
    default:
        return false;
    }
}

} // namespace

bool kindsAreComparable(ValueKind a, ValueKind b)
{
    if (a != b)
        return false;
    // Two collections are refused even when identical, so `==` between them is false and `!=`
    // true.
    return a != ValueKind::Null && a != ValueKind::Collection;
}

bool kindIsOrderable(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Number:
    case ValueKind::String:
    case ValueKind::Date:
    case ValueKind::Data:
    case ValueKind::UUID:
    case ValueKind::URL:
        return true;
    default:
        return false;
    }
}

bool kindIsTextual(ValueKind kind)
{
    return kind == ValueKind::String || kind == ValueKind::URL;
}

QString textOfValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QUrl)
        return sanitizedText(v.toUrl().toString(QUrl::FullyEncoded));
    return v.toString();
}

int compareIntegerWithDouble(qint64 i, double d)
{
    // 2^63 is exactly representable; every double at or beyond it exceeds
    // any qint64, every double below -2^63 is less than any.
    if (d >= 9223372036854775808.0)
        return -1;
    // The test is strict because -2^63 itself fits a qint64; the cast below relies on both range
    // checks.
    if (d < -9223372036854775808.0)
        return 1;
    const double whole = std::trunc(d);
    const qint64 w = static_cast<qint64>(whole);
    if (i != w)
        return i < w ? -1 : 1;
    // With equal whole parts the fraction decides. trunc rounds toward zero, so -2 against -2.5
    // leaves a fraction of -0.5 and returns 1: the integer is greater.
    const double fraction = d - whole;
    return fraction > 0 ? -1 : (fraction < 0 ? 1 : 0);
}

int compareValues(const QVariant& a, const QVariant& b, ComparisonOptions options)
{
    switch (valueKind(a)) {
    case ValueKind::Number:
        return compareNumbers(a, b);
    case ValueKind::String:
    case ValueKind::URL:
        return compareText(foldText(textOfValue(a), options), foldText(textOfValue(b), options));
    case ValueKind::Date:
        // Milliseconds since the epoch make the same instant in two time zones compare as 0.
        return sign(a.toDateTime().toMSecsSinceEpoch() - b.toDateTime().toMSecsSinceEpoch());
    case ValueKind::Data:
        return compareBytes(a.toByteArray(), b.toByteArray());
    case ValueKind::UUID:
        return compareBytes(a.toUuid().toRfc4122(), b.toUuid().toRfc4122());
    case ValueKind::Object: {
        const auto x = a.value<ManagedObjectID>();
        const auto y = b.value<ManagedObjectID>();
        // This order serves direct callers; evaluateComparison refuses ordering operators on
        // object IDs.
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    default:
        // Here 1 means only "different", not "greater".
        return a == b ? 0 : 1;
    }
}

bool evaluateComparison(PredicateOperatorType op, ComparisonOptions options, const QVariant& lhs, const QVariant& rhs)
{
    const ValueKind lk = valueKind(lhs);
    const ValueKind rk = valueKind(rhs);

    // This must precede the null test, so that a null left side can match a null member: null IN
    // {null, 1} is true. An empty collection gives false.
    if (op == PredicateOperatorType::In) {
        if (rk != ValueKind::Collection)
            return false;
        for (const QVariant& member : rhs.toList()) {
            if (evaluateComparison(PredicateOperatorType::EqualTo, options, lhs, member))
                return true;
        }
        return false;
    }

    if (lk == ValueKind::Null || rk == ValueKind::Null) {
        const bool bothNull = lk == rk;
        if (op == PredicateOperatorType::EqualTo)
            return bothNull;
        if (op == PredicateOperatorType::NotEqualTo)
            return !bothNull;
        return false;
    }

    if (isTextOperator(op)) {
        if (!kindIsTextual(lk) || !kindIsTextual(rk))
            return false;
        return matchText(op, options, textOfValue(lhs), textOfValue(rhs));
    }

    // The string "5" and the number 5 end here: `!=` is true, every other operator false.
    if (!kindsAreComparable(lk, rk))
        return op == PredicateOperatorType::NotEqualTo;
    // Without this, `<=` on two equal object IDs would be true, since their comparison gives 0.
    if (isOrderingOperator(op) && !kindIsOrderable(lk))
        return false;
    const ComparisonOptions textOptions = kindIsTextual(lk) ? options : ComparisonOptions();
    return satisfies(op, compareValues(lhs, rhs, textOptions));
}

} // namespace platform
