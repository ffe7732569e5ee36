// The property-list values a defaults domain may hold, and the typed reads' conversions of what
// they find.
#include "platform/defaults/DefaultsValues.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace platform::defaults_values {

namespace {

// Judges a QVariant by its exact type id, so that QVariant's own wider conversions do not decide
// what a typed read returns. normalized() shapes values on the way in and reduces the many integer
// types to qint64 or quint64. The typed reads work on the way out and give zero, false or empty
// for a type they do not take. Strings that hold numbers go through leadingNumber(), and doubles
// become integers through truncateToInteger(). equal() treats the integer types as one family when
// it looks for changes.
bool isInteger(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isUnsigned(int type)
{
    return type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::UShort
        || type == QMetaType::ULong || type == QMetaType::UChar;
}

// The number a string starts with, as the platform's numeric string reads do:
// leading white space skipped, digits up to the first other character.
std::optional<double> leadingNumber(const QString& text)
{
    // Compiled once and shared. "12 apples" gives 12, ".5" gives 0.5 and "1e" gives 1, since an
    // incomplete exponent is left out of the match. Text such as "abc" does not match at all.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

qint64 truncateToInteger(double value)
{
    // NaN and values outside the range of qint64 must be caught first, because casting them is
    // undefined behaviour.
    if (std::isnan(value))
        return 0;
    // The literal rounds to 2^63 as a double, one above the largest qint64, so the test has to be
    // >= to keep 2^63 itself away from the cast.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

} // namespace

std::optional<QVariant> normalized(const QVariant& value)
{
    const int type = value.typeId();
    if (isInteger(type)) {
        if (isUnsigned(type)) {
            const quint64 u = value.toULongLong();
            // Only values that do not fit qint64 stay unsigned. A quint32 of 7 becomes the qint64
            // 7, while 2^63 remains a quint64, so equal numbers end up with the same type whatever
            // integer type the caller used.
            if (u > static_cast<quint64>(std::numeric_limits<qint64>::max()))
                return QVariant::fromValue<quint64>(u);
            return QVariant::fromValue<qint64>(static_cast<qint64>(u));
        }
        return QVariant::fromValue<qint64>(value.toLongLong());
    }
    switch (type) {
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QString:
        return QVariant(value.toString());
    case QMetaType::QByteArray:
        return QVariant(value.toByteArray());
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        // An invalid date has no instant to convert to UTC, so it is refused.
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date.toUTC());
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant& element : value.toList()) {
            // Nested values go through the same rules, and a single unusable element rejects the
            // whole container, so nothing is dropped silently.
            auto n = normalized(element);
            if (!n)
                return std::nullopt;
            out.append(*n);
        }
        return QVariant(out);
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap out;
        const QVariantMap in = value.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it) {
            auto n = normalized(it.value());
            if (!n)
                return std::nullopt;
            out.insert(it.key(), *n);
        }
        return QVariant(out);
    }
    default:
        return std::nullopt;
    }
}

bool toBool(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool();
    if (isInteger(type))
        return isUnsigned(type) ? value.toULongLong() != 0 : value.toLongLong() != 0;
    if (type == QMetaType::Double || type == QMetaType::Float)
        return value.toDouble() != 0.0;
    if (type == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // The words must be the whole trimmed text. "yes" is true, but "yes please" goes on to the
        // number test, has no leading digits and reads as false.
        if (text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        const auto number = leadingNumber(text);
        // Both "0.0" and text without a number are false; "2 items" is true.
        return number && *number != 0.0;
    }
    return false;
}

qint64 toInteger(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isInteger(type))
        return isUnsigned(type) ? static_cast<qint64>(value.toULongLong()) : value.toLongLong();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return truncateToInteger(value.toDouble());
    if (type == QMetaType::QString) {
        bool ok = false;
        // The exact parse comes first because a double holds only 53 bits: "9007199254740993"
        // would lose its last digit. "3.9" and "42abc" fail here and fall through to the leading
        // number, giving 3 and 42.
        const qint64 exact = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return exact;
        const auto number = leadingNumber(value.toString());
        // A whole number too large for qint64 also arrives here and is clamped:
        // "9223372036854775808" gives the largest qint64.
        return number ? truncateToInteger(*number) : 0;
    }
    return 0;
}

double toDouble(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (isInteger(type) || type == QMetaType::Double || type == QMetaType::Float)
        return value.toDouble();
    if (type == QMetaType::QString)
        return leadingNumber(value.toString()).value_or(0.0);
    return 0.0;
}

QString toString(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::QString)
        return value.toString();
    // Booleans, dates and data are left out on purpose of the type test, although QVariant could
    // turn some of them into text; they end as a null string.
    if (isInteger(type) || type == QMetaType::Double || type == QMetaType::Float)
        return value.toString();
    return QString();
}

QByteArray toData(const QVariant& value)
{
    // The exact type test matters because QVariant would also convert a string to bytes.
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList toArray(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList)
        return value.toList();
    return {};
}

QVariantMap toDictionary(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash)
        return value.toMap();
    return {};
}

QUrl toUrl(const QVariant& value)
{
    if (value.typeId() == QMetaType::QUrl)
        return value.toUrl();
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(text);
    // Only the tilde is replaced: "~/a" becomes the home path plus "/a", and "~" alone becomes the
    // home path. A form such as "~name" is not expanded and is parsed as a URL.
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/")))
        return QUrl::fromLocalFile(QDir::homePath() + text.mid(1));
    const QUrl url(text, QUrl::StrictMode);
    // A string that fails strict parsing gives an empty QUrl, so no half-parsed URL reaches the
    // caller.
    return url.isValid() ? url : QUrl();
}

QString fromUrl(const QUrl& url)
{
    // An absolute local path starts with a slash, which is how toUrl() knows to make a file URL of
    // it again.
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.toString(QUrl::FullyEncoded);
}

bool equal(const QVariant& a, const QVariant& b)
{
    const int ta = a.typeId();
    const int tb = b.typeId();
    if (isInteger(ta) && isInteger(tb)) {
        if (isUnsigned(ta) != isUnsigned(tb)) {
            // Values above INT64_MAX are only ever unsigned, so a mixed pair is
            // equal only when both fit in qint64.
            const QVariant& u = isUnsigned(ta) ? a : b;
            const QVariant& s = isUnsigned(ta) ? b : a;
            return u.toULongLong() <= static_cast<quint64>(std::numeric_limits<qint64>::max())
                && static_cast<qint64>(u.toULongLong()) == s.toLongLong();
        }
        return isUnsigned(ta) ? a.toULongLong() == b.toULongLong() : a.toLongLong() == b.toLongLong();
    }
    // Past the integers, types must match exactly: the integer 1 differs from the double 1.0 and
    // from true.
    if (ta != tb)
        return false;
    switch (ta) {
    case QMetaType::QVariantList: {
        const QVariantList la = a.toList();
        const QVariantList lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!equal(la[i], lb[i]))
                return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap ma = a.toMap();
        const QVariantMap mb = b.toMap();
        // With equal sizes and unique keys, finding each key of one map in the other is enough; no
        // second pass is needed.
        if (ma.size() != mb.size())
            return false;
        for (auto it = ma.cbegin(); it != ma.cend(); ++it) {
            auto other = mb.constFind(it.key());
            if (other == mb.cend() || !equal(it.value(), other.value()))
                return false;
        }
        return true;
    }
    case QMetaType::QDateTime:
        // QDateTime compares instants, so the same moment in two time zones is equal.
        return a.toDateTime() == b.toDateTime();
    default:
        return a == b;
    }
}

} // namespace platform::defaults_values
