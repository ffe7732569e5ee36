// Locale tests that decide which texts and consent rules apply.
#include "core/foundation/Localization/QMLocaleChecks.h"

#include <QLocale>

#include <unicode/locid.h>

namespace {

// Resolves a locale identifier to a region and looks that up in a fixed list, and separately
// searches the preferred languages for English. The region comes from ICU, where an "rg" keyword
// is asked before the locale's own country: "en_US@rg=sezzzz" yields "SE", plain "en_US" yields
// "US". The overloads without arguments feed the system's languages or ICU's default locale into
// the same checks.
QString regionCode(const icu::Locale& locale)
{
    char override[ULOC_KEYWORD_AND_VALUES_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = locale.getKeywordValue("rg", override, sizeof override, status);
    if (U_SUCCESS(status) && length >= 2)
        return QString::fromLatin1(override, 2).toUpper();
    return QString::fromLatin1(locale.getCountry());
}

} // namespace

const QStringList& QMGDPRRegionCodes()
{
    // The codes must be upper case, since isGDPRCountry compares case-sensitively and regionCode
    // upper-cases the override.
    static const QStringList codes {
        QStringLiteral("AT"),
        QStringLiteral("BE"),
        QStringLiteral("BG"),
        QStringLiteral("HR"),
        QStringLiteral("CY"),
        QStringLiteral("CZ"),
        QStringLiteral("DK"),
        QStringLiteral("EE"),
        QStringLiteral("FI"),
        QStringLiteral("FR"),
        QStringLiteral("DE"),
        QStringLiteral("GR"),
        QStringLiteral("HU"),
        QStringLiteral("IE"),
        QStringLiteral("IT"),
        QStringLiteral("LV"),
        QStringLiteral("LT"),
        QStringLiteral("LU"),
        QStringLiteral("MT"),
        QStringLiteral("NL"),
        QStringLiteral("PL"),
        QStringLiteral("PT"),
        QStringLiteral("RO"),
        QStringLiteral("SK"),
        QStringLiteral("SI"),
        QStringLiteral("ES"),
        QStringLiteral("SE"),
        QStringLiteral("GB"),
        QStringLiteral("CH"),
        QStringLiteral("IS"),
        QStringLiteral("LI"),
        QStringLiteral("NO"),
    };
    return codes;
}

bool languagesIncludeEnglish(const QStringList& preferredLanguages)
{
    for (const QString& language : preferredLanguages) {
        if (language.contains(QLatin1String("en"), Qt::CaseSensitive))
            return true;
    }
    return false;
}

bool languagesIncludeEnglish()
{
    return languagesIncludeEnglish(QLocale::system().uiLanguages());
}

bool isGDPRCountry(const QString& localeIdentifier)
{
    const QByteArray id = localeIdentifier.toUtf8();
    icu::Locale locale;
    // A hyphen marks a language tag such as "en-GB", which ICU parses with an error status;
    // "sv_SE" goes to the plain ICU constructor, which takes underscores and @keywords.
    if (id.contains('-')) {
        UErrorCode status = U_ZERO_ERROR;
        locale = icu::Locale::forLanguageTag(id.constData(), status);
        if (U_FAILURE(status))
            return false;
    } else {
        locale = icu::Locale(id.constData());
    }
    const QString region = regionCode(locale);
    return !region.isEmpty() && QMGDPRRegionCodes().contains(region, Qt::CaseSensitive);
}

bool isGDPRCountry()
{
    // The full ICU name keeps its keywords, so a region override in the default locale still
    // counts.
    return isGDPRCountry(QString::fromLatin1(icu::Locale::getDefault().getName()));
}
