// Years-ago headings such as "This Year" and "Three Years Ago", spelled out and capitalised word by
// word.
#include "core/services/Export/QMYearsAgoLabel.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// Picks the language in which numbers are spelled: the first entry of the locale's
// preference-ordered UI languages, such as "de-DE", with English when the list is empty.
QString firstLocalization()
{
    const QStringList languages = QLocale().uiLanguages();
    const QString first = languages.isEmpty() ? QString() : languages.first();
    // The C locale has no words for numbers.
    return first.isEmpty() || first == QStringLiteral("C") ? QStringLiteral("en") : first;
}

// Upper-cases each letter that follows a non-letter or starts the text. Hyphens and spaces both
// end a word, so "twenty-one" becomes "Twenty-One"; the other letters stay as they are.
QString capitalizedWords(const QString& text)
{
    const QLocale locale;
    QString result = text;
    bool atWordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c.isLetter()) {
            // Upper-casing can yield more than one character. The loop then meets the extra
            // letters with atWordStart already false and leaves them alone.
            if (atWordStart)
                result.replace(i, 1, locale.toUpper(QString(c)));
            atWordStart = false;
        } else {
            atWordStart = true;
        }
    }
    return result;
}

// Fills a plural format in which argument 1 is the count as digits, in either integer spelling,
// and argument 2 is the spelled-out words.
QString filledPlural(QString format, qint64 count, const QString& words)
{
    format.replace(QStringLiteral("%1$d"), QString::number(count));
    format.replace(QStringLiteral("%1$ld"), QString::number(count));
    format.replace(QStringLiteral("%2$@"), words);
    return format;
}

} // namespace

QString QMSpelledOutCapitalizedNumber(qint64 number)
{
    UErrorCode status = U_ZERO_ERROR;
    // Qt writes language tags with hyphens ("en-US") while ICU locale identifiers use underscores
    // ("en_US").
    const icu::Locale locale(firstLocalization().replace(QLatin1Char('-'), QLatin1Char('_')).toUtf8().constData());
    auto formatter = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, locale, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString spelled;
    formatter->format(int64_t(number), spelled, status);
    if (U_FAILURE(status) || spelled.isEmpty())
        return {};
    // The ICU buffer need not end in a zero, so the length is passed along; QString copies the
    // characters before `spelled` goes away.
    return capitalizedWords(QString(reinterpret_cast<const QChar*>(spelled.getBuffer()), spelled.length()));
}

QString QMYearsAgoLabel(qint64 yearsAgo)
{
    if (yearsAgo == 0)
        return QMCoreLocalizedString(
            QStringLiteral("This Year"), QStringLiteral("Section header for entries for the current year"));
    // The words carry no sign: -2 gives "Two", and the key chosen below adds "Ago" or "From Now".
    const QString words = QMSpelledOutCapitalizedNumber(yearsAgo < 0 ? -yearsAgo : yearsAgo);
    if (words.isEmpty())
        return {};
    const QString pluralKey = yearsAgo > 0 ? QStringLiteral("%2$@ Year(s) Ago pluralizedFor(yearCount: %1$d)")
                                           : QStringLiteral("%2$@ Year(s) From Now pluralizedFor(yearCount: %1$d)");
    if (const std::optional<QString> format = preferredLocalizationForKey(coreBundle(), pluralKey)) {
        const QString label = filledPlural(*format, yearsAgo, words);
        // A label that reads exactly "(null)" counts as no label, and the plain forms below are
        // used instead.
        if (label != QStringLiteral("(null)"))
            return label;
    }
    // Without plural rules one year still reads as one year.
    if (yearsAgo == 1)
        return QMCoreLocalizedString(QStringLiteral("%@ Year Ago")).replace(QStringLiteral("%@"), words);
    if (yearsAgo == -1)
        return QMCoreLocalizedString(QStringLiteral("%@ Year From Now")).replace(QStringLiteral("%@"), words);
    if (yearsAgo > 0) {
        return QMCoreLocalizedString(QStringLiteral("%@ Years Ago"),
            QStringLiteral("Used like 'Three Years Ago', with a spelled out, capitalized "
                           "number inserted"))
            .replace(QStringLiteral("%@"), words);
    }
    return QMCoreLocalizedString(QStringLiteral("%@ Years From Now"),
        QStringLiteral("Used like 'Three Years From Now (2023)', with a spelled out, "
                       "capitalized number inserted"))
        .replace(QStringLiteral("%@"), words);
}
