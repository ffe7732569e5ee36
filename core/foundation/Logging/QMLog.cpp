// The core's log functions: every message through the framework with mask 31, errors written
// synchronously.
#include "core/foundation/Logging/QMLog.h"

#include "platform/logging/Log.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace {

// Reads the arguments a C format asks for from a va_list, by the types its
// conversions name.
std::vector<QMLogArgument> argumentsFromVaList(const char* format, va_list arguments)
{
    // This walk must stay in step with QMLogFormatMessage, which parses the same format with the
    // same parseConversion and takes the values in the same order. One value too many or too few
    // here would shift all that follow. "%-*.*f" yields three: an int width, an int precision,
    // then the double.
    std::vector<QMLogArgument> result;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        const qm_log_detail::Conversion c = qm_log_detail::parseConversion(p + 1);
        // Nothing is read for a '%' that begins no conversion, so "%y %d" takes a single int.
        if (c.conversion == 0)
            continue;
        // Stops on the conversion character, and the loop's own step then passes it: for "%5d" the
        // length is 2, which moves from '%' to 'd'.
        p += c.length;
        if (c.conversion == '%')
            continue;
        if (c.widthFromArgument)
            result.push_back(QMLogArgument::signedInteger(va_arg(arguments, int), sizeof(int)));
        if (c.precisionFromArgument)
            result.push_back(QMLogArgument::signedInteger(va_arg(arguments, int), sizeof(int)));
        // "h" and "hh" need no branch of their own, because char and short arrive promoted to int;
        // formatOne narrows them later.
        const std::string_view length(c.lengthModifier);
        const bool isLong = length == "l";
        const bool isLongLong = length == "ll" || length == "q" || length == "j";
        const bool isSize = length == "z" || length == "t";
        switch (c.conversion) {
        case 'd':
        case 'i':
            if (isLongLong)
                result.push_back(QMLogArgument::of(va_arg(arguments, long long)));
            else if (isLong || isSize)
                result.push_back(QMLogArgument::of(va_arg(arguments, long)));
            else
                result.push_back(QMLogArgument::of(va_arg(arguments, int)));
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            if (isLongLong)
                result.push_back(QMLogArgument::of(va_arg(arguments, unsigned long long)));
            else if (isLong || isSize)
                result.push_back(QMLogArgument::of(va_arg(arguments, unsigned long)));
            else
                result.push_back(QMLogArgument::of(va_arg(arguments, unsigned int)));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            // The value must be drawn as long double to advance the list correctly, though only a
            // double is kept.
            if (length == "L")
                result.push_back(QMLogArgument::floating(static_cast<double>(va_arg(arguments, long double))));
            else
                result.push_back(QMLogArgument::floating(va_arg(arguments, double)));
            break;
        case 'c':
            // A char arrives promoted to int, so byte E9 may come as -23; formatOne cuts it back
            // to the one byte.
            result.push_back(
                QMLogArgument::unsignedInteger(static_cast<unsigned int>(va_arg(arguments, int)), 4, true));
            break;
        case 'C':
            result.push_back(QMLogArgument::unsignedInteger(va_arg(arguments, unsigned int), 4, true));
            break;
        case 's':
        case '@':
            result.push_back(QMLogArgument::of(va_arg(arguments, const char*)));
            break;
        case 'S': {
            const auto* text = va_arg(arguments, const char16_t*);
            // The text is read up to its terminating zero, so null is tested first and ends up as
            // "(null)".
            result.push_back(text ? QMLogArgument::text(QString::fromUtf16(text)) : QMLogArgument::null());
            break;
        }
        case 'p':
            result.push_back(QMLogArgument::pointer(va_arg(arguments, const void*)));
            break;
        default:
            break;
        }
    }
    return result;
}

} // namespace

void QMLog(int32_t context, unsigned long flag, bool asynchronous, const QString& message)
{
    // The mask 31 is 1+2+4+8+16, every QMLogFlag. No level is tested here: logValues and logArray
    // do that before they call.
    platform::Log::log(asynchronous, QMLogLevelAll, flag, static_cast<long>(context), "", "", 0, QString(), message);
}

void QMLogv(int32_t context, unsigned long flag, bool asynchronous, const char* format, va_list arguments)
{
    if (!format)
        return;
    va_list copy;
    // Reading from a copy leaves the caller's list at its position; each va_copy needs its own
    // va_end.
    va_copy(copy, arguments);
    const std::vector<QMLogArgument> values = argumentsFromVaList(format, copy);
    va_end(copy);
    // The finished QString selects the overload that does no formatting, so a '%' inside an
    // argument's text is not parsed again.
    QMLog(context, flag, asynchronous, QMLogFormatMessage(format, std::span<const QMLogArgument>(values)));
}

void QMLog(int32_t context, unsigned long flag, bool asynchronous, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    QMLogv(context, flag, asynchronous, format, arguments);
    va_end(arguments);
}

bool QMLogIsEnabled(unsigned long flag)
{
    // With level 7, info (4) passes, while debug (8) gives 0 and is refused.
    return (QMLogFormatter::defaultFormatter()->logLevel() & flag) != 0;
}

void qm_log_detail::logArray(
    int32_t context, unsigned long flag, bool asynchronous, const char* format, const QVariantList& values)
{
    if (!QMLogIsEnabled(flag))
        return;
    QMLog(context, flag, asynchronous, QMLogFormatMessage(format, values));
}
