// Widget count phrases for years ago, entries and days, with the English plural as fallback.
#include "core/services/Import/QMStrings.h"

#include "core/entities/Places/QMFormatFilling.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QLocale>

namespace count_phrases {

// The count goes on as a 32-bit value, as the plural rules read it.
QString phrase(const QString& key, const QString& fallback, qint64 count)
{
    const QString format = preferredLocalizationForKey(coreBundle(), key).value_or(fallback);
    return fillingFormat(format, { QLocale().toString(qint32(count)) });
}

} // namespace count_phrases

QString QMStrings::nYearsAgo(qint64 count)
{
    // Translators: "A template for indicating a number of years ago".
    return count_phrases::phrase(QStringLiteral("%d Year(s) Ago"), QStringLiteral("%d Years Ago"), count);
}

QString QMStrings::nEntries(qint64 count)
{
    // Translators: "A template for indicating a number of journal entries".
    return count_phrases::phrase(QStringLiteral("%d entry(s)"), QStringLiteral("%d entries"), count);
}

QString QMStrings::nDays(qint64 count)
{
    // Translators: "A template for indicating a number of days".
    return count_phrases::phrase(QStringLiteral("%d Day(s)"), QStringLiteral("%d Days"), count);
}
