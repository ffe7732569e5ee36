// Log arguments and formats: printf conversions plus "%@" for descriptions, and argument values
// from variants.
#include "core/foundation/Logging/QMLogArgument.h"

#include <QLocale>
#include <QTimeZone>

#include <cstdio>
#include <vector>

// Turns values into QMLogArgument records, and a format plus such records into message text.
// QMLogFormatMessage walks the format, takes arguments from left to right and hands each to
// formatOne, which renders numbers through snprintf and text through description(). Variants enter
// through fromVariant, which picks a kind and a byte width that later decide how the value reads
// under each conversion. fromVariant and the qmDescription overloads call each other for lists and
// maps, so nested containers are described recursively.
QString qmDescription(const QUrl& url)
{
    return url.toString();
}

QString qmDescription(const QDateTime& date)
{
    if (!date.isValid())
        return QStringLiteral("(null)");
    // The conversion to UTC must come first, since the offset is a fixed text: 14:30 at +02:00 is
    // written as 12:30:00 +0000.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString qmDescription(const QDate& date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QStringLiteral("(null)");
}

QString qmDescription(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString qmDescription(const QStringList& list)
{
    return QLatin1Char('(') + list.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString qmDescription(const QVariantList& list)
{
    QStringList parts;
    parts.reserve(list.size());
    for (const QVariant& item : list)
        parts.append(qmDescription(item));
    // The string-list overload adds the parentheses, one pair for each level of nesting: 1 and a
    // list of 2 and 3 give "(1, (2, 3))".
    return qmDescription(parts);
}

QString qmDescription(const QVariantMap& map)
{
    QStringList parts;
    // QVariantMap iterates in key order, so equal maps give equal text whatever the order of
    // insertion, such as "{a = 2; b = 1}".
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts.append(it.key() + QStringLiteral(" = ") + qmDescription(it.value()));
    return QLatin1Char('{') + parts.join(QStringLiteral("; ")) + QLatin1Char('}');
}

QString qmDescription(const QVariant& value)
{
    return QMLogArgument::fromVariant(value).description();
}

QString qmDescription(const QMError& error)
{
    return error.description();
}

QMLogArgument QMLogArgument::null()
{
    return QMLogArgument();
}

QMLogArgument QMLogArgument::signedInteger(long long value, int bytes, bool isCharacter)
{
    QMLogArgument a;
    a.m_kind = Kind::Signed;
    a.m_signed = value;
    // Both fields are filled so that either accessor works whatever the kind. For an int of -1
    // this one holds 64 set bits, and unsignedBits cuts them to the width in m_bytes.
    a.m_unsigned = static_cast<unsigned long long>(value);
    a.m_bytes = bytes;
    a.m_isCharacter = isCharacter;
    return a;
}

QMLogArgument QMLogArgument::unsignedInteger(unsigned long long value, int bytes, bool isCharacter)
{
    QMLogArgument a;
    a.m_kind = Kind::Unsigned;
    a.m_unsigned = value;
    a.m_signed = static_cast<long long>(value);
    a.m_bytes = bytes;
    a.m_isCharacter = isCharacter;
    return a;
}

QMLogArgument QMLogArgument::floating(double value)
{
    QMLogArgument a;
    a.m_kind = Kind::Floating;
    a.m_floating = value;
    return a;
}

QMLogArgument QMLogArgument::text(QString value)
{
    QMLogArgument a;
    a.m_kind = Kind::Text;
    a.m_text = std::move(value);
    return a;
}

QMLogArgument QMLogArgument::pointer(const void* address)
{
    // A null address becomes the Null kind, so %p writes "(null)" for it too.
    if (!address)
        return null();
    QMLogArgument a;
    a.m_kind = Kind::Pointer;
    a.m_address = address;
    return a;
}

QMLogArgument QMLogArgument::object(QString description, const void* address)
{
    // Keeping text and address together lets one argument serve both %@ and %p. Objects made by
    // fromVariant carry no address and give 0x0 under %p.
    QMLogArgument a;
    a.m_kind = Kind::Object;
    a.m_text = std::move(description);
    a.m_address = address;
    return a;
}

QMLogArgument QMLogArgument::fromVariant(const QVariant& value)
{
    if (!value.isValid())
        return null();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return signedInteger(value.toBool() ? 1 : 0, 1);
    // Only plain char is marked as a character, so %@ writes a letter for it but a number for
    // signed char and unsigned char.
    case QMetaType::Char:
        return signedInteger(value.value<char>(), 1, true);
    case QMetaType::SChar:
        return signedInteger(value.value<signed char>(), 1);
    case QMetaType::Short:
        return signedInteger(value.value<short>(), 2);
    case QMetaType::Int:
        return signedInteger(value.toInt(), 4);
    case QMetaType::Long:
        return signedInteger(value.value<long>(), sizeof(long));
    case QMetaType::LongLong:
        return signedInteger(value.toLongLong(), 8);
    case QMetaType::UChar:
        return unsignedInteger(value.value<unsigned char>(), 1);
    case QMetaType::UShort:
        return unsignedInteger(value.value<unsigned short>(), 2);
    case QMetaType::UInt:
        return unsignedInteger(value.toUInt(), 4);
    case QMetaType::ULong:
        return unsignedInteger(value.value<unsigned long>(), sizeof(unsigned long));
    case QMetaType::ULongLong:
        return unsignedInteger(value.toULongLong(), 8);
    case QMetaType::Float:
    case QMetaType::Double:
        return floating(value.toDouble());
    case QMetaType::QChar:
        return unsignedInteger(value.toChar().unicode(), 2, true);
    case QMetaType::QString:
        return text(value.toString());
    case QMetaType::QByteArray:
        return text(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QStringList:
        return object(qmDescription(value.toStringList()));
    case QMetaType::QVariantList:
        return object(qmDescription(value.toList()));
    case QMetaType::QVariantMap:
        return object(qmDescription(value.toMap()));
    case QMetaType::QUrl:
        return object(qmDescription(value.toUrl()));
    case QMetaType::QDateTime:
        return object(qmDescription(value.toDateTime()));
    case QMetaType::QDate:
        return object(qmDescription(value.toDate()));
    case QMetaType::QUuid:
        return object(qmDescription(value.toUuid()));
    case QMetaType::Nullptr:
        return null();
    default:
        break;
    }
    // The type is compared at run time because QMError has no constant id to use as a case label.
    if (value.metaType() == QMetaType::fromType<QMError>())
        return object(value.value<QMError>().description());
    // Catches remaining types that Qt can turn into text, such as QTime. What is left is written
    // as its type name in angle brackets.
    if (value.canConvert<QString>())
        return text(value.toString());
    return object(QStringLiteral("<%1>").arg(QString::fromLatin1(value.metaType().name())));
}

QString QMLogArgument::description() const
{
    switch (m_kind) {
    case Kind::Null:
        return QStringLiteral("(null)");
    case Kind::Signed:
        // Going through unsigned char avoids sign extension: byte E9, held as -23, becomes U+00E9
        // and not U+FFE9.
        if (m_isCharacter)
            return QString(QChar(static_cast<char16_t>(static_cast<unsigned char>(m_signed))));
        return QString::number(m_signed);
    case Kind::Unsigned:
        if (m_isCharacter) {
            // fromUcs4 takes a whole code point, so one above U+FFFF becomes a surrogate pair.
            const char32_t code = static_cast<char32_t>(m_unsigned);
            return QString::fromUcs4(&code, 1);
        }
        return QString::number(m_unsigned);
    case Kind::Floating:
        // Uses the fewest digits that read back as the same double, so 0.1 is written "0.1".
        return QString::number(m_floating, 'g', QLocale::FloatingPointShortest);
    case Kind::Text:
    case Kind::Object:
        return m_text;
    case Kind::Pointer:
        return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(m_address), 16);
    }
    return {};
}

namespace {

using qm_log_detail::Conversion;

// The value of an integer argument under the width of its original type.
unsigned long long unsignedBits(const QMLogArgument& a)
{
    const unsigned long long value = a.unsignedValue();
    // Eight bytes return early because shifting a 64-bit value by 64 is undefined. For 4 bytes the
    // mask is ffffffff, which is how an int of -1 reads under %x.
    if (a.bytes() >= 8)
        return value;
    return value & ((1ULL << (a.bytes() * 8)) - 1);
}

long long signedBits(const QMLogArgument& a)
{
    if (a.kind() == QMLogArgument::Kind::Signed || a.bytes() >= 8)
        return a.signedValue();
    // An unsigned value read as signed of the same width.
    const unsigned long long bits = unsignedBits(a);
    // For one byte the sign bit is 128: a value of 200 has it set and becomes 200 - 256 = -56,
    // while 100 stays 100.
    const unsigned long long sign = 1ULL << (a.bytes() * 8 - 1);
    return (bits & sign) ? static_cast<long long>(bits) - static_cast<long long>(sign << 1)
                         : static_cast<long long>(bits);
}

bool isModifier(const Conversion& c, const char* modifier)
{
    return std::string_view(c.lengthModifier) == modifier;
}

// A C format for one numeric conversion, with the given length modifier.
std::string cFormat(const Conversion& c, const char* lengthModifier, char conversion)
{
    // The parts follow the order printf requires: flags, width, precision, length, conversion.
    // Width and precision are written as numbers, so no '*' reaches snprintf and a single value is
    // enough: "%-8.3hd" becomes "%-8.3lld".
    std::string f = "%";
    if (c.leftAlign)
        f += '-';
    if (c.plus)
        f += '+';
    if (c.space)
        f += ' ';
    if (c.alternate)
        f += '#';
    if (c.zeroPad)
        f += '0';
    // -1 means not given. Zero counts as given, so a precision of 0 still writes ".0".
    if (c.width >= 0)
        f += std::to_string(c.width);
    if (c.precision >= 0)
        f += '.' + std::to_string(c.precision);
    f += lengthModifier;
    f += conversion;
    return f;
}

template <typename V> QString formatNumber(const std::string& format, V value)
{
    char buffer[512];
    // The type of the value must match the length modifier in the format: long long types go with
    // "ll", double with none.
    const int n = std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    if (n < 0)
        return {};
    // snprintf returns the full length without the terminator, so 511 characters still fit.
    // "%600d" returns 600 and is printed again into 601 bytes.
    if (static_cast<size_t>(n) < sizeof buffer)
        return QString::fromLatin1(buffer, n);
    std::vector<char> large(static_cast<size_t>(n) + 1);
    std::snprintf(large.data(), large.size(), format.c_str(), value);
    return QString::fromLatin1(large.data(), n);
}

QString pad(QString text, const Conversion& c)
{
    // Text longer than the width is left whole, and the padding is spaces even with the '0' flag.
    if (c.width > 0 && text.size() < c.width)
        text = c.leftAlign ? text.leftJustified(c.width, QLatin1Char(' '))
                           : text.rightJustified(c.width, QLatin1Char(' '));
    return text;
}

QString formatText(QString text, const Conversion& c)
{
    // Cutting comes before padding: "%5.2s" with "hello" gives three spaces and "he".
    if (c.precision >= 0 && text.size() > c.precision)
        text.truncate(c.precision);
    return pad(std::move(text), c);
}

QString formatOne(const Conversion& c, const QMLogArgument& a)
{
    switch (c.conversion) {
    case 'd':
    case 'i': {
        if (!a.isInteger())
            break;
        long long value = signedBits(a);
        // Narrowing wraps as in C: 300 under %hhd is written as 44.
        if (isModifier(c, "hh"))
            value = static_cast<signed char>(value);
        else if (isModifier(c, "h"))
            value = static_cast<short>(value);
        return formatNumber(cFormat(c, "ll", 'd'), value);
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
        if (!a.isInteger())
            break;
        unsigned long long value = unsignedBits(a);
        if (isModifier(c, "hh"))
            value = static_cast<unsigned char>(value);
        else if (isModifier(c, "h"))
            value = static_cast<unsigned short>(value);
        return formatNumber(cFormat(c, "ll", c.conversion), value);
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        // An integer under %.2f is not converted: 3 comes out as "3", with width and precision
        // ignored.
        if (a.kind() != QMLogArgument::Kind::Floating)
            break;
        return formatNumber(cFormat(c, "", c.conversion), a.floatingValue());
    case 'c':
    case 'C': {
        if (!a.isInteger())
            break;
        // Plain %c keeps the low byte, while %lc and %C take the whole code point.
        const char32_t code = c.conversion == 'c' && !isModifier(c, "l") ? static_cast<unsigned char>(a.unsignedValue())
                                                                         : static_cast<char32_t>(a.unsignedValue());
        // A zero character adds only its padding, so no NUL lands in the message.
        if (code == 0)
            return pad(QString(), c);
        return pad(QString::fromUcs4(&code, 1), c);
    }
    case 'p':
        if (a.kind() != QMLogArgument::Kind::Pointer && a.kind() != QMLogArgument::Kind::Object)
            break;
        return pad(QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(a.address()), 16), c);
    case 's':
    case 'S':
    case '@':
        return formatText(a.description(), c);
    default:
        break;
    }
    // The argument does not fit the conversion: its description instead.
    return a.description();
}

} // namespace

QString QMLogFormatMessage(const char* format, std::span<const QMLogArgument> arguments)
{
    if (!format)
        return {};
    QString out;
    std::size_t next = 0;
    const char* literalStart = format;
    const char* p = format;
    // Literal text is copied in runs that end at an ASCII '%' or at the end of the format, so a
    // multi-byte UTF-8 sequence is not split.
    auto flushLiteral = [&](const char* end) {
        if (end > literalStart)
            out += QString::fromUtf8(literalStart, static_cast<qsizetype>(end - literalStart));
    };
    while (*p) {
        if (*p != '%') {
            ++p;
            continue;
        }
        Conversion c = qm_log_detail::parseConversion(p + 1);
        if (c.conversion == 0) {
            ++p; // not a conversion: the '%' stays in the text
            continue;
        }
        flushLiteral(p);
        const char* specEnd = p + 1 + c.length;
        if (c.conversion == '%') {
            out += QLatin1Char('%');
        } else if (next + static_cast<std::size_t>(c.argumentCount()) > arguments.size()) {
            // Nothing left to format with: the conversion stays as written.
            out += QString::fromUtf8(p, static_cast<qsizetype>(specEnd - p));
            // Marks the rest as used, so a later conversion cannot take a value meant for this
            // one. "%*d %d" with one argument is written unchanged, since "%*d" alone needs two.
            next = arguments.size();
        } else {
            if (c.widthFromArgument) {
                const QMLogArgument& w = arguments[next++];
                // A width that is no integer counts as 0, and a negative one means left alignment,
                // as in printf: -6 pads on the right to 6. The limit of 4096 matches the one in
                // parseConversion.
                const long long width = w.isInteger() ? signedBits(w) : 0;
                c.leftAlign = c.leftAlign || width < 0;
                c.width = static_cast<int>(std::min<long long>(width < 0 ? -width : width, 4096));
            }
            if (c.precisionFromArgument) {
                const QMLogArgument& pr = arguments[next++];
                // A negative or non-integer precision counts as not given.
                const long long precision = pr.isInteger() ? signedBits(pr) : -1;
                c.precision = precision < 0 ? -1 : static_cast<int>(std::min<long long>(precision, 4096));
            }
            // The value comes after its width and precision, the order argumentsFromVaList also
            // stores them in.
            out += formatOne(c, arguments[next++]);
        }
        p = specEnd;
        literalStart = p;
    }
    // Writes the text after the last conversion. Arguments beyond the last conversion are ignored.
    flushLiteral(p);
    return out;
}

QString QMLogFormatMessage(const char* format, const QVariantList& arguments)
{
    // The span only refers to this vector, which therefore has to live until the formatting is
    // done.
    std::vector<QMLogArgument> converted;
    converted.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QVariant& value : arguments)
        converted.push_back(QMLogArgument::fromVariant(value));
    return QMLogFormatMessage(format, std::span<const QMLogArgument>(converted));
}
