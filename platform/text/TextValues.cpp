// The text attribute value types, with a list's marker for an item number.
#include "platform/text/TextValues.h"

#include <array>
#include <utility>

namespace platform {

namespace {

// Bijective base 26: 1 -> a, 26 -> z, 27 -> aa.
QString alphabetic(int number, char16_t firstLetter)
{
    QString letters;
    unsigned value = unsigned(number);
    while (value > 0) {
        // Taking one off first turns the digits 1 to 26 into the letter offsets 0 to 25, as this
        // numbering has no zero. 28 becomes 27, which gives offset 1 (b) and leaves 1; that
        // becomes 0 and gives a, so the result is "ab". Without this step 26 would come out as
        // "ba".
        --value;
        letters.prepend(QChar(char16_t(firstLetter + value % 26)));
        value /= 26;
    }
    return letters;
}

// Greedy: works down the table and takes each value as often as it fits, so the values must stay
// in descending order. The subtractive pairs are entries of their own: 1994 is m, cm, xc, iv. A
// number below 1 gives an empty string, so callers check the range first.
QString roman(int number, bool upper)
{
    static constexpr std::array<std::pair<int, const char*>, 13> numerals { {
        { 1000, "m" },
        { 900, "cm" },
        { 500, "d" },
        { 400, "cd" },
        { 100, "c" },
        { 90, "xc" },
        { 50, "l" },
        { 40, "xl" },
        { 10, "x" },
        { 9, "ix" },
        { 5, "v" },
        { 4, "iv" },
        { 1, "i" },
    } };
    QString text;
    for (const auto& [value, letters] : numerals) {
        while (number >= value) {
            text += QLatin1String(letters);
            number -= value;
        }
    }
    return upper ? text.toUpper() : text;
}

} // namespace

QString TextList::markerForItemNumber(int itemNumber) const
{
    static const QString decimalToken = QStringLiteral("{decimal}");
    struct Token {
        QString token;
        QString (*marker)(int);
    };
    static const std::array<Token, 9> tokens { {
        { QStringLiteral("{disc}"), [](int) { return QStringLiteral("\u2022"); } },
        { QStringLiteral("{hyphen}"), [](int) { return QStringLiteral("\u2043"); } },
        { decimalToken, [](int n) { return QString::number(n); } },
        { QStringLiteral("{lower-alpha}"), [](int n) { return n >= 1 ? alphabetic(n, u'a') : QString::number(n); } },
        { QStringLiteral("{upper-alpha}"), [](int n) { return n >= 1 ? alphabetic(n, u'A') : QString::number(n); } },
        { QStringLiteral("{lower-roman}"),
            [](int n) { return n >= 1 && n <= 3999 ? roman(n, false) : QString::number(n); } },
        { QStringLiteral("{upper-roman}"),
            [](int n) { return n >= 1 && n <= 3999 ? roman(n, true) : QString::number(n); } },
        { QStringLiteral("{check}"), [](int) { return QStringLiteral("\u2713"); } },
        { QStringLiteral("{box}"), [](int) { return QStringLiteral("\u2610"); } },
    } };
    // Table order decides, not the position in the format, and one occurrence is replaced: "{box}
    // {decimal}" for item 3 gives "{box} 3".
    for (const Token& token : tokens) {
        const qsizetype at = markerFormat.indexOf(token.token);
        if (at >= 0) {
            QString marker = markerFormat;
            return marker.replace(at, token.token.size(), token.marker(itemNumber));
        }
    }
    return markerFormat;
}

} // namespace platform
