// Reading the user's stored lists, telling a missing list from one with elements of the wrong type.
#include "core/entities/Users/QMUserStoredLists.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Accepts the listed integer types and whole doubles, and returns nullopt for the rest. Strings
// and booleans reach the default case, so "12" is not converted to 12.
std::optional<qint64> integerValue(const QVariant& element)
{
    switch (element.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return element.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong value = element.toULongLong();
        // A larger unsigned value would turn negative in the cast to qint64.
        if (value > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value);
    }
    case QMetaType::Double: {
        const double value = element.toDouble();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (!std::isfinite(value) || std::trunc(value) != value || value < -9223372036854775808.0
            || value >= 9223372036854775808.0)
            return std::nullopt;
        // The cast is defined because the range was checked first: 12.0 gives 12, while 1.5,
        // infinity and NaN have already been turned away.
        return qint64(value);
    }
    default:
        return std::nullopt;
    }
}

// A variant can be valid and still null, as when it holds a null pointer value, so both tests are
// needed.
bool isMissing(const QVariant& stored)
{
    return !stored.isValid() || stored.isNull();
}

} // namespace

// Types are compared exactly because QVariant converts freely: toStringList would turn a single
// string into a list of one. An empty list is Present with no values, which callers can tell from
// Missing.
QMUserStoredStringList QMUserReadStoredStringList(const QVariant& stored)
{
    QMUserStoredStringList result;
    if (isMissing(stored))
        return result;
    if (stored.metaType() == QMetaType::fromType<QStringList>()) {
        result.state = QMUserStoredListState::Present;
        result.values = stored.toStringList();
        return result;
    }
    if (stored.metaType() != QMetaType::fromType<QVariantList>()) {
        result.state = QMUserStoredListState::WrongType;
        return result;
    }
    for (const QVariant& element : stored.toList()) {
        if (element.metaType() != QMetaType::fromType<QString>()) {
            result.state = QMUserStoredListState::WrongType;
            // Elements gathered before the bad one are dropped, so WrongType comes with empty
            // values: ["Password", 3] yields nothing, not "Password".
            result.values.clear();
            return result;
        }
        result.values.append(element.toString());
    }
    result.state = QMUserStoredListState::Present;
    return result;
}

// Works like the string reader, but integerValue decides on each element, so one list may mix
// integer types and whole doubles.
QMUserStoredIntegerList QMUserReadStoredIntegerList(const QVariant& stored)
{
    QMUserStoredIntegerList result;
    if (isMissing(stored))
        return result;
    // A list that is already typed needs no check of its elements.
    if (stored.metaType() == QMetaType::fromType<QList<qint64>>()) {
        result.state = QMUserStoredListState::Present;
        result.values = stored.value<QList<qint64>>();
        return result;
    }
    if (stored.metaType() != QMetaType::fromType<QVariantList>()) {
        result.state = QMUserStoredListState::WrongType;
        return result;
    }
    for (const QVariant& element : stored.toList()) {
        const std::optional<qint64> value = integerValue(element);
        if (!value) {
            result.state = QMUserStoredListState::WrongType;
            // As with strings, a single unusable element empties the whole result.
            result.values.clear();
            return result;
        }
        result.values.append(*value);
    }
    result.state = QMUserStoredListState::Present;
    return result;
}
