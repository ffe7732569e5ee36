// Case-insensitive lookup in string lists and localized sorting.
#include "core/foundation/Text/QMStringListUtilities.h"

#include "core/foundation/Text/QMRange.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>

#include <algorithm>

// Finds and removes list elements by their lower-cased form, and sorts by ICU collation.
// Lower-casing uses QString's locale-independent rules, while sorting follows the process locale.
// Removal edits the caller's list; sorting works on a copy, which comes back in its original order
// if no collator can be made.
qint64 indexOfCaseInsensitiveString(const QStringList& list, const QString& string)
{
    const QString wanted = string.toLower();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].toLower() == wanted)
            return i;
    }
    // This is the largest qint64, not -1, so callers must compare with QMNotFound and not test for
    // a negative index.
    return QMNotFound;
}

void removeCaseInsensitiveString(QStringList& list, const QString& string)
{
    const QString wanted = string.toLower();
    list.removeIf([&](const QString& element) { return element.toLower() == wanted; });
}

QStringList qm_sortedArrayOfLocalizedStrings(const QStringList& list)
{
    // ICU's collation for the process locale; a C or POSIX locale gets the
    // root collation, never byte order.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::getDefault();
    if (qstrcmp(locale.getVariant(), "POSIX") == 0 || qstrlen(locale.getLanguage()) == 0)
        locale = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    QStringList sorted = list;
    if (U_FAILURE(status) || !collator)
        return sorted;
    // A stable sort keeps the input order of strings the collator ranks as equal.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) {
        // Each comparison starts with a fresh status, because ICU calls do nothing when handed one
        // that already holds a failure.
        UErrorCode compareStatus = U_ZERO_ERROR;
        return collator->compare(reinterpret_cast<const char16_t*>(a.utf16()), int32_t(a.size()),
                   reinterpret_cast<const char16_t*>(b.utf16()), int32_t(b.size()), compareStatus)
            == UCOL_LESS;
    });
    return sorted;
}
