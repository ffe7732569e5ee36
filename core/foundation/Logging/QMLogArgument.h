#pragma once
// Arguments and formats of the log functions.
//
// Formats follow printf, plus "%@", which writes any argument's description.
// Conversions: %d %i %u %o %x %X (with hh h l ll q z t j), %f %F %e %E %g %G %a
// %A, %c %C, %s, %p, %@ and %%, with the usual flags, width and precision
// ("*" takes an int argument). Arguments are checked at run time: an argument
// that does not fit its conversion is written as its description instead, and
// a conversion with no argument left is written as it stands. "%n" is never
// honoured.
//
// Descriptions (what %@ writes): texts as they are; numbers in decimal;
// "(null)" for null pointers, absent optionals and invalid variants; QUrl,
// QDateTime (UTC, "yyyy-MM-dd HH:mm:ss +0000"), QDate, QUuid, QByteArray
// (UTF-8), QStringList, QVariantList, QVariantMap, QMError (description());
// pointers to other types as "0x…".
//
// Customisation point: a type becomes loggable with %@ by declaring, in the
// type's own namespace, `QString qmDescription(const T&)` (found by
// argument-dependent lookup), or by having a member `QString description() const`.
//
// Formats must be literals: QMLogFormatString accepts only constant strings and
// checks at compile time that the number of conversions equals the number of
// arguments. Run-time text is always passed as an argument ("%@").

#include "qmcorefoundation_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// Descriptions of the common value types.
QMCOREFOUNDATION_EXPORT QString qmDescription(const QUrl& url);
QMCOREFOUNDATION_EXPORT QString qmDescription(const QDateTime& date);
QMCOREFOUNDATION_EXPORT QString qmDescription(const QDate& date);
QMCOREFOUNDATION_EXPORT QString qmDescription(const QUuid& uuid);
QMCOREFOUNDATION_EXPORT QString qmDescription(const QStringList& list);
QMCOREFOUNDATION_EXPORT QString qmDescription(const QVariantList& list);
QMCOREFOUNDATION_EXPORT QString qmDescription(const QVariantMap& map);
QMCOREFOUNDATION_EXPORT QString qmDescription(const QVariant& value);
QMCOREFOUNDATION_EXPORT QString qmDescription(const QMError& error);

class QMCOREFOUNDATION_EXPORT QMLogArgument {
public:
    enum class Kind { Null, Signed, Unsigned, Floating, Text, Pointer, Object };

    static QMLogArgument null();
    // `bytes` is the width of the original type; it decides how a negative
    // number reads under an unsigned conversion (-1 as int is ffffffff).
    static QMLogArgument signedInteger(long long value, int bytes = 8, bool isCharacter = false);
    static QMLogArgument unsignedInteger(unsigned long long value, int bytes = 8, bool isCharacter = false);
    static QMLogArgument floating(double value);
    static QMLogArgument text(QString value);
    static QMLogArgument pointer(const void* address);
    static QMLogArgument object(QString description, const void* address = nullptr);
    static QMLogArgument fromVariant(const QVariant& value);

    // Any supported C++ value; see the header comment.
    template <typename T> static QMLogArgument of(const T& value);

    Kind kind() const { return m_kind; }
    bool isInteger() const { return m_kind == Kind::Signed || m_kind == Kind::Unsigned; }
    bool isCharacter() const { return m_isCharacter; }
    long long signedValue() const { return m_signed; }
    unsigned long long unsignedValue() const { return m_unsigned; }
    double floatingValue() const { return m_floating; }
    int bytes() const { return m_bytes; }
    const void* address() const { return m_address; }
    // What %@ writes.
    QString description() const;

private:
    Kind m_kind = Kind::Null;
    long long m_signed = 0;
    unsigned long long m_unsigned = 0;
    double m_floating = 0;
    int m_bytes = 8;
    bool m_isCharacter = false;
    const void* m_address = nullptr;
    QString m_text;
};

// Formats `format` (UTF-8) with `arguments`.
QMCOREFOUNDATION_EXPORT QString QMLogFormatMessage(const char* format, std::span<const QMLogArgument> arguments);
QMCOREFOUNDATION_EXPORT QString QMLogFormatMessage(const char* format, const QVariantList& arguments);

namespace qm_log_detail {

// One conversion specification, parsed from the character after '%'. Shared
// by the run-time formatter and the compile-time argument count.
struct Conversion {
    int length = 0; // characters consumed after '%'
    char conversion = 0; // 0: not a conversion; written as it stands
    bool leftAlign = false, plus = false, space = false, alternate = false, zeroPad = false;
    bool widthFromArgument = false, precisionFromArgument = false;
    int width = -1, precision = -1;
    char lengthModifier[3] = { 0, 0, 0 };

    constexpr int argumentCount() const
    {
        if (conversion == 0 || conversion == '%')
            return 0;
        return 1 + (widthFromArgument ? 1 : 0) + (precisionFromArgument ? 1 : 0);
    }
};

constexpr bool isConversionCharacter(char c)
{
    switch (c) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
    case 'c':
    case 'C':
    case 's':
    case 'S':
    case 'p':
    case '@':
    case '%':
        return true;
    default:
        return false;
    }
}

constexpr Conversion parseConversion(const char* spec)
{
    Conversion c;
    const char* p = spec;
    for (;; ++p) {
        if (*p == '-')
            c.leftAlign = true;
        else if (*p == '+')
            c.plus = true;
        else if (*p == ' ')
            c.space = true;
        else if (*p == '#')
            c.alternate = true;
        else if (*p == '0')
            c.zeroPad = true;
        else if (*p == '\'') {
        } else
            break;
    }
    if (*p == '*') {
        c.widthFromArgument = true;
        ++p;
    } else {
        while (*p >= '0' && *p <= '9') {
            c.width = (c.width < 0 ? 0 : c.width) * 10 + (*p - '0');
            if (c.width > 4096)
                c.width = 4096;
            ++p;
        }
    }
    if (*p == '.') {
        ++p;
        c.precision = 0;
        if (*p == '*') {
            c.precisionFromArgument = true;
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') {
                c.precision = c.precision * 10 + (*p - '0');
                if (c.precision > 4096)
                    c.precision = 4096;
                ++p;
            }
        }
    }
    int m = 0;
    while (m < 2 && (*p == 'h' || *p == 'l' || *p == 'q' || *p == 'L' || *p == 'z' || *p == 't' || *p == 'j')) {
        c.lengthModifier[m++] = *p;
        ++p;
    }
    if (isConversionCharacter(*p)) {
        c.conversion = *p;
        ++p;
    } else {
        c.widthFromArgument = c.precisionFromArgument = false;
    }
    c.length = static_cast<int>(p - spec);
    return c;
}

constexpr int argumentCountOfFormat(const char* format)
{
    int count = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        const Conversion c = parseConversion(p + 1);
        if (c.conversion == 0)
            continue; // written as it stands; nothing consumed
        count += c.argumentCount();
        p += c.length;
    }
    return count;
}

// Named so that the compiler's message says what is wrong.
QMCOREFOUNDATION_EXPORT void format_string_and_argument_count_differ();

template <typename T>
concept HasAdlDescription = requires(const T& v)
{
    {
        qmDescription(v)
        } -> std::convertible_to<QString>;
};
template <typename T>
concept HasMemberDescription = requires(const T& v)
{
    {
        v.description()
        } -> std::convertible_to<QString>;
};
template <typename T>
concept Describable = HasAdlDescription<T> || HasMemberDescription<T>;

template <typename T> QString describe(const T& value)
{
    if constexpr (HasAdlDescription<T>)
        return qmDescription(value);
    else
        return value.description();
}

template <typename T> struct IsSmartPointer : std::false_type {
};
template <typename T> struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {
};
template <typename T, typename D> struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {
};

template <typename T> struct IsOptional : std::false_type {
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
};

template <typename T> inline constexpr bool kUnsupported = false;

} // namespace qm_log_detail

template <typename T> QMLogArgument QMLogArgument::of(const T& value)
{
    using namespace qm_log_detail;
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, QMLogArgument>) {
        return value;
    } else if constexpr (std::is_same_v<U, bool>) {
        return signedInteger(value ? 1 : 0, 1);
    } else if constexpr (std::is_same_v<U, char>) {
        return signedInteger(value, 1, true);
    } else if constexpr (std::is_same_v<U, char16_t> || std::is_same_v<U, char32_t> || std::is_same_v<U, wchar_t>) {
        return unsignedInteger(static_cast<unsigned long long>(value), sizeof(U), true);
    } else if constexpr (std::is_same_v<U, QChar>) {
        return unsignedInteger(value.unicode(), 2, true);
    } else if constexpr (std::is_enum_v<U>) {
        return of(static_cast<std::underlying_type_t<U>>(value));
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        return signedInteger(value, sizeof(U));
    } else if constexpr (std::is_integral_v<U>) {
        return unsignedInteger(value, sizeof(U));
    } else if constexpr (std::is_floating_point_v<U>) {
        return floating(static_cast<double>(value));
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        return null();
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        return value ? text(QString::fromUtf8(value)) : null();
    } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>) {
        return text(QString::fromUtf8(value));
    } else if constexpr (std::is_same_v<U, QString>) {
        return text(value);
    } else if constexpr (std::is_same_v<U, QStringView> || std::is_same_v<U, QLatin1String>) {
        return text(value.toString());
    } else if constexpr (std::is_same_v<U, QByteArray>) {
        return text(QString::fromUtf8(value));
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
        return text(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    } else if constexpr (std::is_same_v<U, QVariant>) {
        return fromVariant(value);
    } else if constexpr (IsOptional<U>::value) {
        return value ? of(*value) : null();
    } else if constexpr (IsSmartPointer<U>::value) {
        return of(value.get());
    } else if constexpr (std::is_pointer_v<U>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<U>>;
        if (!value)
            return null();
        if constexpr (Describable<Pointee>)
            return object(describe(*value), static_cast<const void*>(value));
        else
            return pointer(static_cast<const void*>(value));
    } else if constexpr (Describable<U>) {
        return object(describe(value), static_cast<const void*>(&value));
    } else {
        static_assert(kUnsupported<U>,
            "no log description for this type: declare QString qmDescription(const T&) in its namespace");
    }
}

// A format literal whose conversions match the arguments that follow it.
template <typename... Args> class QMLogFormatString {
public:
    consteval QMLogFormatString(const char* format)
        : m_format(format)
    {
        if (qm_log_detail::argumentCountOfFormat(format) != static_cast<int>(sizeof...(Args)))
            qm_log_detail::format_string_and_argument_count_differ();
    }
    const char* text() const { return m_format; }

private:
    const char* m_format;
};

// A format literal for the argument-array forms (its arguments are counted at
// run time).
class QMLogFormatLiteral {
public:
    consteval QMLogFormatLiteral(const char* format)
        : m_format(format)
    {
    }
    const char* text() const { return m_format; }

private:
    const char* m_format;
};

template <typename... Args> QString QMLogFormatValues(const char* format, const Args&... values)
{
    if constexpr (sizeof...(Args) == 0) {
        return QMLogFormatMessage(format, std::span<const QMLogArgument>());
    } else {
        const QMLogArgument arguments[] = { QMLogArgument::of(values)... };
        return QMLogFormatMessage(format, std::span<const QMLogArgument>(arguments));
    }
}
