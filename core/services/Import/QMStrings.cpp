// Widget count phrases for years ago, entries and days: one form for a count of one, another for
// the rest, unless a localisation of the key gives its own.
#include "core/services/Import/QMStrings.h"

#include "core/entities/Places/QMFormatFilling.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QLocale>

#include <optional>

namespace count_phrases {

// The key's format in the core's localisations (which carry the plural
// forms of their language), filled with the count as a 32-bit value, as the
// plural rules read it; none without such a localisation.
std::optional<QString> localizedPhrase(const QString& key, qint64 count)
{
    const std::optional<QString> format = preferredLocalizationForKey(coreBundle(), key);
    if (!format)
        return std::nullopt;
    return fillingFormat(*format, { QLocale().toString(qint32(count)) });
}

} // namespace count_phrases

QString QMStrings::nYearsAgo(qint64 count)
{
    if (std::optional<QString> localized = count_phrases::localizedPhrase(QStringLiteral("%d Year(s) Ago"), count))
        return *localized;
    return QMCoreLocalizedCount(qint32(count), QStringLiteral("%d Year Ago"), QStringLiteral("%d Years Ago"),
        QStringLiteral("A template for indicating a number of years ago"));
}

QString QMStrings::nEntries(qint64 count)
{
    if (std::optional<QString> localized = count_phrases::localizedPhrase(QStringLiteral("%d entry(s)"), count))
        return *localized;
    return QMCoreLocalizedCount(qint32(count), QStringLiteral("%d entry"), QStringLiteral("%d entries"),
        QStringLiteral("A template for indicating a number of journal entries"));
}

QString QMStrings::nDays(qint64 count)
{
    if (std::optional<QString> localized = count_phrases::localizedPhrase(QStringLiteral("%d Day(s)"), count))
        return *localized;
    return QMCoreLocalizedCount(qint32(count), QStringLiteral("%d Day"), QStringLiteral("%d Days"),
        QStringLiteral("A template for indicating a number of days"));
}
