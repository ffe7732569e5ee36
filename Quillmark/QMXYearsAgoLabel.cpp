/*
 * Turns a signed count of years into a title such as "Three Years Ago". ICU spells out the size of
 * the count and the words are capitalised; the sign, and whether the size is one, choose the
 * localized text whose %@ the words replace. Zero takes a fixed text and skips the spelling. A
 * count that ICU cannot spell gives an empty string, which goes up to the caller.
 */
#include "Quillmark/QMXYearsAgoLabel.h"

#include "QMCore/Dates/QMRelativeDateFormatting.h"
#include "QMCore/Localization/QMLocalizedString.h"
#include "QMCore/Text/QMICUString.h"

#include <unicode/rbnf.h>

#include <cstdlib>

namespace {

QLocale firstPreferredLocale()
{
    const QStringList languages = QLocale().uiLanguages();
    return languages.isEmpty() ? QLocale(QStringLiteral("en")) : QLocale(languages.first());
}

// Every word starts with a capital, as a title does.
QString titleCased(const QString& text, const QLocale& locale)
{
    QString result = text;
    bool atWordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c.isLetter()) {
            if (atWordStart)
                result.replace(i, 1, locale.toUpper(QString(c)));
            atWordStart = false;
        } else {
            // Any character that is not a letter lets a new word start, so "twenty-one" becomes
            // "Twenty-One".
            atWordStart = true;
        }
    }
    return result;
}

} // namespace

QString QMXYearsAgoLabel::spelledOutCapitalized(int count, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::RuleBasedNumberFormat format(icu::URBNF_SPELLOUT, icu::Locale(icuLocaleIdentifier(locale).constData()),
                                      status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString spelled;
    format.format(static_cast<int32_t>(count), spelled);
    if (spelled.isEmpty())
        return {};
    // The buffer holds UTF-16, as QString does, but need not end in a null, so the length is
    // passed along; QString copies the text before spelled goes away.
    const QString text(reinterpret_cast<const QChar*>(spelled.getBuffer()), spelled.length());
    return titleCased(text, locale);
}

QString QMXYearsAgoLabel::yearsAgoLabel(int yearsAgo, int year)
{
    Q_UNUSED(year);
    return yearsAgoLabel(yearsAgo, firstPreferredLocale());
}

QString QMXYearsAgoLabel::yearsAgoLabel(int yearsAgo, const QLocale& locale)
{
    if (yearsAgo == 0)
        return QMMainLocalizedString(QStringLiteral("This Year"), QStringLiteral("Section header for entries for the current year"));
    const int count = std::abs(yearsAgo);
    const QString spelled = spelledOutCapitalized(count, locale);
    if (spelled.isEmpty())
        return {};
    // The plural forms of the English texts, which are also their fallback.
    QString format;
    if (yearsAgo > 0)
        format = count == 1 ? QMMainLocalizedString(QStringLiteral("%@ Year Ago"))
                            : QMMainLocalizedString(QStringLiteral("%@ Years Ago"));
    else
        format = count == 1 ? QMMainLocalizedString(QStringLiteral("%@ Year From Now"))
                            : QMMainLocalizedString(QStringLiteral("%@ Years From Now"));
    // %@ is no place marker of QString::arg, so it is replaced as plain text. For -1 in English,
    // count is 1 and the result is "One Year From Now".
    return QString(format).replace(QStringLiteral("%@"), spelled);
}
