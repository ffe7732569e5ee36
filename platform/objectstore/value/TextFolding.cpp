// Folding case and diacritics and ordering text by code point, the same for both predicate back
// ends.
#include "platform/objectstore/value/TextFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace platform {

namespace {

// Lets foldText() skip ICU: text whose units all lie below 0x80 has no marks to strip and nothing
// to compose. Empty text passes too.
bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Whether `text` holds any UTF-16 surrogate unit. Every stored and compared
// text passes here, most of them long and without any: blocks are checked
// without an early exit so the compiler can vectorize them.
bool hasSurrogates(const QString& text)
{
    const ushort* units = text.utf16();
    const qsizetype n = text.size();
    constexpr qsizetype block = 32;
    qsizetype i = 0;
    for (; i + block <= n; i += block) {
        unsigned found = 0;
        for (qsizetype k = 0; k < block; ++k)
            found |= (units[i + k] & 0xF800u) == 0xD800u;
        if (found)
            return true;
    }
    for (; i < n; ++i) {
        if ((units[i] & 0xF800u) == 0xD800u)
            return true;
    }
    return false;
}

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

// Copies the units, since the buffer belongs to `text` and goes away with it.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString sanitizedText(const QString& text)
{
    if (!hasSurrogates(text))
        return text;
    const qsizetype n = text.size();
    // The first pass only reads. It stops at the first unpaired surrogate; when every surrogate is
    // paired, the caller gets the same shared string and nothing is copied.
    qsizetype i = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            break;
    }
    if (i == n)
        return text;
    QString out = text;
    for (i = 0; i < n; ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < n && out.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // One unit replaces one, so length and indices hold: D83D 0041 becomes FFFD 0041, while in
        // D83D D83D DE00 only the first unit changes and the pair after it stays.
        if (c.isSurrogate())
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

QString foldText(const QString& text, ComparisonOptions options)
{
    if (!options)
        return text;
    // For ASCII, lower-casing equals full case folding and normalization changes nothing.
    if (isAscii(text))
        return options.testFlag(ComparisonOption::CaseInsensitive) ? text.toLower() : text;

    icu::UnicodeString value = toIcu(text);
    if (options.testFlag(ComparisonOption::CaseInsensitive))
        value.foldCase(U_FOLD_CASE_DEFAULT);

    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // ICU calls do nothing once the status holds a failure, so one check covers both lookups. A
    // failure is not reported: the text comes back as far as it was folded.
    if (U_FAILURE(status))
        return fromIcu(value);
    icu::UnicodeString decomposed = nfd->normalize(value, status);
    if (U_FAILURE(status))
        return fromIcu(value);
    // An é is e + U+0301 by now, so dropping the mark leaves e. Spacing and enclosing marks stay.
    if (options.testFlag(ComparisonOption::DiacriticInsensitive)) {
        icu::UnicodeString stripped;
        for (int32_t i = 0; i < decomposed.length();) {
            const UChar32 c = decomposed.char32At(i);
            if (u_charType(c) != U_NON_SPACING_MARK)
                stripped.append(c);
            i += U16_LENGTH(c);
        }
        decomposed = stripped;
    }
    // Recomposing joins a letter and its mark again: without it, BEGINSWITH "e" would match "é"
    // under [c] alone, as the first unit would be a plain e.
    const icu::UnicodeString composed = nfc->normalize(decomposed, status);
    if (U_FAILURE(status))
        return fromIcu(decomposed);
    return fromIcu(composed);
}

int compareText(const QString& a, const QString& b)
{
    // UTF-16 code-unit order equals code-point order except that surrogates
    // (U+D800..U+DFFF) sort below U+E000..U+FFFF; fix up exactly that case.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        const bool xs = x >= 0xD800 && x <= 0xDFFF;
        const bool ys = y >= 0xD800 && y <= 0xDFFF;
        // U+1F600 starts with the unit D83D, which is below FF01 although its code point is
        // larger, so the surrogate side is put last. Against units below D800 the plain comparison
        // is already right.
        if (xs != ys && (x >= 0xE000 || y >= 0xE000))
            return xs ? 1 : -1;
        return x < y ? -1 : 1;
    }
    // No unit differs up to the shorter length, so a prefix sorts first: "ab" before "abc".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace platform
