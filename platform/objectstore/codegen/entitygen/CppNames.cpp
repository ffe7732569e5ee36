// Turning model names into C++ names for the generated code.
#include "platform/objectstore/codegen/entitygen/CppNames.h"

#include <QSet>

namespace entitygen {

// Checks and adapts model names for use in generated C++ and escapes text for string literals. The
// functions keep no state apart from a fixed word table, which memberName consults through
// isReservedWord. Identifiers are limited to ASCII, so a letter such as "é" is refused.
bool isIdentifier(const QString& name)
{
    // An empty name would pass the loop below untested, so it is refused here.
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // A digit is allowed anywhere but first: "a1" passes, "1a" does not.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

bool isReservedWord(const QString& name)
{
    // Built on the first call and shared afterwards. Matching is case-sensitive, so "Class" is not
    // reserved.
    static const QSet<QString> words = {
        "alignas",
        "alignof",
        "and",
        "and_eq",
        "asm",
        "auto",
        "bitand",
        "bitor",
        "bool",
        "break",
        "case",
        "catch",
        "char",
        "char8_t",
        "char16_t",
        "char32_t",
        "class",
        "compl",
        "concept",
        "const",
        "consteval",
        "constexpr",
        "constinit",
        "const_cast",
        "continue",
        "co_await",
        "co_return",
        "co_yield",
        "decltype",
        "default",
        "delete",
        "do",
        "double",
        "dynamic_cast",
        "else",
        "enum",
        "explicit",
        "export",
        "extern",
        "false",
        "float",
        "for",
        "friend",
        "goto",
        "if",
        "inline",
        "int",
        "long",
        "mutable",
        "namespace",
        "new",
        "noexcept",
        "not",
        "not_eq",
        "nullptr",
        "operator",
        "or",
        "or_eq",
        "private",
        "protected",
        "public",
        "register",
        "reinterpret_cast",
        "requires",
        "return",
        "short",
        "signed",
        "sizeof",
        "static",
        "static_assert",
        "static_cast",
        "struct",
        "switch",
        "template",
        "this",
        "thread_local",
        "throw",
        "true",
        "try",
        "typedef",
        "typeid",
        "typename",
        "union",
        "unsigned",
        "using",
        "virtual",
        "void",
        "volatile",
        "wchar_t",
        "while",
        "xor",
        "xor_eq",
        // Macros of Qt's headers.
        "emit",
        "signals",
        "slots",
        "foreach",
        "forever",
    };
    return words.contains(name);
}

QString memberName(const QString& name)
{
    return isReservedWord(name) ? name + QLatin1Char('_') : name;
}

QString capitalized(const QString& name)
{
    // There is no first character to read in an empty name.
    if (name.isEmpty())
        return name;
    // Only the first character changes; "sortURL" becomes "SortURL".
    return name.at(0).toUpper() + name.mid(1);
}

QString literalBody(const QString& text)
{
    QString out;
    for (const char byte : text.toUtf8()) {
        // Where char is signed, bytes above 0x7f are negative; without this cast they would be
        // escaped with the wrong number.
        const auto c = static_cast<unsigned char>(byte);
        if (c == '"' || c == '\\') {
            out += QLatin1Char('\\');
            out += QLatin1Char(byte);
        } else if (c < 0x20 || c > 0x7e || c == '?') {
            // Always three octal digits, the most such an escape can take, so a digit that follows
            // stays separate: "?1" becomes \0771. "é" is two bytes in UTF-8 and becomes \303\251.
            out += QStringLiteral("\\%1").arg(static_cast<uint>(c), 3, 8, QLatin1Char('0'));
        } else {
            out += QLatin1Char(byte);
        }
    }
    return out;
}

} // namespace entitygen
