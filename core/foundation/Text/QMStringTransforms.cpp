// Small text transforms and UTF-16 range conversions.
#include "core/foundation/Text/QMStringTransforms.h"

#include "platform/foundation/Digests.h"

#include <QRegularExpression>

// Offers independent helpers: a SHA-1 digest in hex, trimming, a character class test, and
// conversions between two range types. The conversions are not symmetric. Going to a QMRange is
// plain arithmetic with no check against the text, while going to a QMStringIndexRange gives
// nothing when the range leaves the text or cuts a surrogate pair.
QString sha1Hash(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Only the bytes before the first NUL are hashed, so text after a NUL character does not
    // change the digest.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return platform::digestHex(platform::DigestAlgorithm::sha1, bytes);
}

QString trimmingTrailingNewlines(const QString& text)
{
    // \z, not $: the pattern must touch the very end of the text.
    static const QRegularExpression trailing(QStringLiteral("(?:\\n[ ]*)+\\z"));
    // Only spaces that follow a newline are removed: "a \n  \n" becomes "a ", and "a  " stays as
    // it is.
    const QRegularExpressionMatch match = trailing.match(text);
    if (!match.hasMatch())
        return text;
    return text.left(match.capturedStart());
}

bool isOnlyNumbersAndSymbols(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t point = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            // The low surrogate was consumed with its partner and must not be classified alone.
            ++i;
        }
        const QChar::Category category = QChar::category(point);
        // Tab to carriage return and U+0085 are control characters by category, so they are listed
        // by number.
        const bool whitespace = (point >= 0x09 && point <= 0x0D) || point == 0x85 || category == QChar::Separator_Space
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        // Relies on Qt's punctuation categories being consecutive in the enum. "1,5%" passes, but
        // "1+2" does not, because + is a mathematical symbol.
        const bool punctuation = category >= QChar::Punctuation_Connector && category <= QChar::Punctuation_Other;
        const bool digit = category == QChar::Number_DecimalDigit;
        if (!whitespace && !punctuation && !digit)
            return false;
    }
    // Empty text gets here too and gives true.
    return true;
}

QMStringIndexRange fullRange(const QString& text)
{
    return { 0, text.size() };
}

QMRange fullNSRange(const QString& text)
{
    return { 0, text.size() };
}

QMRange nsRange(const QString&, const QMStringIndexRange& range)
{
    return { range.lower, range.upper - range.lower };
}

std::optional<QMStringIndexRange> range(const QString& text, const QMRange& utf16Range)
{
    if (!utf16Range.isFound() || utf16Range.location < 0 || utf16Range.length < 0 || utf16Range.location > text.size()
        || utf16Range.length > text.size() - utf16Range.location)
        return std::nullopt;
    // The start and end of the text can never split a pair, and excluding them keeps both lookups
    // in bounds.
    const auto splitsPair = [&](qint64 position) {
        return position > 0 && position < text.size() && text.at(position - 1).isHighSurrogate()
            && text.at(position).isLowSurrogate();
    };
    // For "a" followed by one emoji (three units), {1,2} becomes [1,3), but {1,1} ends at 2,
    // inside the pair, and gives nothing.
    if (splitsPair(utf16Range.location) || splitsPair(utf16Range.end()))
        return std::nullopt;
    return QMStringIndexRange { qsizetype(utf16Range.location), qsizetype(utf16Range.end()) };
}
