// Reading a command-line number: an optional leading minus, digits and the C locale's decimal
// separator, nothing else.
#include "Shellwork/Options/NumberReading.h"

#include <clocale>

namespace shellwork {

// Turns one word into a double by rewriting it in the C locale's form before Qt parses it.
// currentDecimalSeparator supplies the separator that callers pass to readCommandLineNumber,
// falling back to a dot when the locale names none.
QChar currentDecimalSeparator()
{
    const std::lconv* conventions = std::localeconv();
    if (conventions && conventions->decimal_point && conventions->decimal_point[0] != '\0')
        return QString::fromLocal8Bit(conventions->decimal_point).front();
    return QLatin1Char('.');
}

std::optional<double> readCommandLineNumber(const QString& word, QChar decimalSeparator)
{
    QString normalised;
    normalised.reserve(word.size());
    bool sawDigit = false;
    bool sawSeparator = false;
    for (qsizetype index = 0; index < word.size(); ++index) {
        const QChar c = word.at(index);
        // A minus counts only at index 0; in "5-" it reaches the last branch and the word is
        // refused.
        if (index == 0 && c == QLatin1Char('-')) {
            normalised.append(c);
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            sawDigit = true;
            normalised.append(c);
        } else if (c == decimalSeparator && !sawSeparator) {
            sawSeparator = true;
            normalised.append(QLatin1Char('.'));
        } else {
            return std::nullopt;
        }
    }
    if (!sawDigit)
        return std::nullopt;
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace shellwork
