// Word segmentation of ASCII text without ICU, giving the ranges of ICU's root word rules.
#include "core/services/Search/QMSearchTokenizerWords.h"

#include <array>
#include <cstring>

namespace {

// Word-break classes of the ASCII characters that are not "other".
enum class QMASCIIWordClass : unsigned char {
    Other,
    CR,
    Space,
    Letter,
    Digit,
    Underscore,
    MidLetterOrNumber,
    MidNumber
};

// Bytes from 0x80 up fall to Other, as do the line feed, tab and colon, so "a:b" makes three
// ranges.
QMASCIIWordClass classifyASCII(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return QMASCIIWordClass::Letter;
    if (c >= '0' && c <= '9')
        return QMASCIIWordClass::Digit;
    switch (c) {
    case '_':
        return QMASCIIWordClass::Underscore;
    case '.':
    case '\'':
        return QMASCIIWordClass::MidLetterOrNumber;
    case ',':
    case ';':
        return QMASCIIWordClass::MidNumber;
    case ' ':
        return QMASCIIWordClass::Space;
    case '\r':
        return QMASCIIWordClass::CR;
    default:
        return QMASCIIWordClass::Other;
    }
}

// Every byte of a range is classified: by table.
QMASCIIWordClass asciiWordClass(char c)
{
    // Built once, on the first call; the index goes through unsigned char because a plain char may
    // be negative.
    static const std::array<QMASCIIWordClass, 256> table = [] {
        std::array<QMASCIIWordClass, 256> classes {};
        for (int b = 0; b < 256; ++b)
            classes[size_t(b)] = classifyASCII(char(b));
        return classes;
    }();
    return table[static_cast<unsigned char>(c)];
}

bool isWordPart(QMASCIIWordClass c)
{
    return c == QMASCIIWordClass::Letter || c == QMASCIIWordClass::Digit || c == QMASCIIWordClass::Underscore;
}

} // namespace

// Returns the offset of the first byte beyond ASCII, or the length when there is none.
int32_t QMSearchTokenizerASCIIPrefix(const char* bytes, int32_t length)
{
    int32_t i = 0;
    // Eight bytes at a time while none has its high bit set.
    for (; i + 8 <= length; i += 8) {
        // Copied rather than read through a cast pointer, since the bytes may not be aligned for a
        // 64-bit read.
        unsigned long long word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    // Finds the exact byte within the block that stopped the loop above, and checks the last bytes
    // when fewer than eight remain.
    while (i < length && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

// Needs from < length. The end is exclusive and always beyond from, so a caller stepping from end
// to end moves forward.
int32_t QMSearchTokenizerASCIIRangeEnd(const char* bytes, int32_t length, int32_t from)
{
    const QMASCIIWordClass first = asciiWordClass(bytes[from]);
    int32_t i = from + 1;
    if (first == QMASCIIWordClass::CR)
        return i < length && bytes[i] == '\n' ? i + 1 : i;
    if (first == QMASCIIWordClass::Space) {
        while (i < length && bytes[i] == ' ')
            ++i;
        return i;
    }
    if (!isWordPart(first))
        return i;
    QMASCIIWordClass previous = first;
    while (i < length) {
        const QMASCIIWordClass c = asciiWordClass(bytes[i]);
        if (isWordPart(c)) {
            previous = c;
            ++i;
            continue;
        }
        // Past the end counts as Other, so a closing mark stays out of the word: "end." gives 3.
        const QMASCIIWordClass next = i + 1 < length ? asciiWordClass(bytes[i + 1]) : QMASCIIWordClass::Other;
        // One mark joins only two letters or two digits: "can't" and "1,234.5" are whole ranges,
        // while "a,b", "a.1" and "a..b" end after their first character.
        const bool betweenLetters = previous == QMASCIIWordClass::Letter && next == QMASCIIWordClass::Letter
            && c == QMASCIIWordClass::MidLetterOrNumber;
        const bool betweenDigits = previous == QMASCIIWordClass::Digit && next == QMASCIIWordClass::Digit
            && (c == QMASCIIWordClass::MidLetterOrNumber || c == QMASCIIWordClass::MidNumber);
        if (!betweenLetters && !betweenDigits)
            break;
        // Takes the mark and the character after it, already known to be a letter or digit.
        i += 2;
        previous = next;
    }
    return i;
}
