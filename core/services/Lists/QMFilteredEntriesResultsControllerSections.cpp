// Entry list sectioning: converting between section keys and the section names the fetch produces.
#include "core/services/Lists/QMFilteredEntriesResultsControllerSections.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFetchedResultsSection.h"

#include <QDateTime>

namespace {

// Maps a sort order to the key paths a fetch sections by, then translates between the section keys
// callers hold and the section names the fetch reports. Both converters need the same pin flag
// that the chosen sectioning carries, since it decides how a name or text key is read. Month keys
// pass through the QMEntry index path helpers in both directions. Nothing is stored between calls.
const QString kEntryListPinFlagKey = QStringLiteral("isPinned");

} // namespace

QMEntryListSectioning QMEntryListSectioningForSortBy(quint64 sortBy, bool currentCalendarIsGregorian)
{
    switch (sortBy) {
    case QMFilteredEntriesSortByEntryDate:
        if (currentCalendarIsGregorian)
            return { QStringLiteral("gregorianSectionKey"), QStringLiteral("gregorianSectionKey"),
                { QMEntrySortingKeyPath } };
        return { QStringLiteral("indexPathWithEraYearMonthOfCreationDate"), QStringLiteral("nonGregorianSectionName"),
            { QMEntrySortingKeyPath } };
    case QMFilteredEntriesSortByEditDate:
        // One property sections, names and is fetched here; the final true sets
        // sectionedByPinFlag, which the converters below must be given.
        return { kEntryListPinFlagKey, kEntryListPinFlagKey, { kEntryListPinFlagKey }, true };
    default:
        return {};
    }
}

QString QMEntrySectionNameFromKey(const QVariant& sectionKey, bool sectionedByPinFlag)
{
    if (sectionKey.typeId() == QMetaType::QString) {
        const QString key = sectionKey.toString();
        // In month sectioning the pinned key is the only text that names a section, and it is its
        // own name.
        if (!sectionedByPinFlag)
            return key == QMEntryPinnedSectionKey ? key : QString();
        if (key == QMEntryPinnedSectionKey)
            return QStringLiteral("true");
        if (key == QMEntryRecentSectionKey)
            return QStringLiteral("false");
        return {};
    }
    // The exact type test matters: canConvert alone also accepts other types that can be turned
    // into such a list.
    if (sectionKey.canConvert<QList<qint64>>() && sectionKey.typeId() == QMetaType::fromType<QList<qint64>>().id())
        return QMEntry::stringPathWithEraYearMonthIndexPath(sectionKey.value<QList<qint64>>()).value_or(QString());
    return {};
}

QVariant QMEntrySectionKeyFromName(const QString& sectionName, bool sectionedByPinFlag)
{
    if (sectionedByPinFlag) {
        // The flag may arrive as a number or a word. So the pinned key becomes "true" and comes
        // back as pinned, while "0", "false" and an empty name all give the recent key.
        const bool pinned = sectionName == QLatin1String("1") || sectionName == QLatin1String("true");
        return pinned ? QMEntryPinnedSectionKey : QMEntryRecentSectionKey;
    }
    if (sectionName == QMEntryPinnedSectionKey)
        return sectionName;
    const std::optional<QList<qint64>> path = QMEntry::indexPathWithEraYearMonthStringPath(sectionName);
    if (!path)
        return {};
    return QVariant::fromValue(*path);
}

QVariant QMEntryMonthSectionKeyForDate(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    const std::optional<QList<qint64>> path = QMEntry::indexPathWithEraYearMonthOfDate(date);
    if (!path)
        return {};
    return QVariant::fromValue(*path);
}
