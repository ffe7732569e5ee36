// The "RestrictedEntryIDs" list by journal: made from the resource or a file, and all its entry
// IDs.
#include "core/sync/Sync/QMRestrictedEntryInfo.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Archives/PropertyList.h"

namespace {

// Reads a property list of restricted entries into a map keyed by journal, and flattens that map
// on request. make() locates the bundled file and passes its path to fromFile(), which checks the
// type of each value before keeping it. An unreadable file gives no list at all, while a malformed
// journal costs only that journal.
std::optional<QStringList> stringArray(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    QStringList strings;
    for (const QVariant& item : value.toList()) {
        // One element of another type rejects the whole array: ["A", 7] gives nullopt, not ["A"].
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.append(item.toString());
    }
    return strings;
}

void logMissingList()
{
    QMLogWarn("Unable to find restricted entry IDs plist.");
}

} // namespace

std::optional<QMRestrictedEntryInfo> QMRestrictedEntryInfo::make()
{
    const QString path
        = QMCoreBundle::bundle().pathForResource(QStringLiteral("RestrictedEntryIDs"), QStringLiteral("plist"));
    if (path.isEmpty()) {
        logMissingList();
        return std::nullopt;
    }
    return fromFile(path);
}

std::optional<QMRestrictedEntryInfo> QMRestrictedEntryInfo::fromFile(const QString& path)
{
    QMResult<QVariantMap> root = platform::PropertyList::readDictionaryFile(path);
    if (!root) {
        logMissingList();
        return std::nullopt;
    }
    QMRestrictedEntryInfo info;
    for (auto it = root->cbegin(); it != root->cend(); ++it) {
        const QVariant& value = it.value();
        if (value.typeId() != QMetaType::QVariantMap) {
            QMLogWarn("Unable to read restricted journal info");
            continue;
        }
        const QVariantMap journal = value.toMap();
        const QVariant userID = journal.value(QStringLiteral("userID"));
        const std::optional<QStringList> entryIDs = stringArray(journal.value(QStringLiteral("entryIDs")));
        // An absent key yields an invalid QVariant, so a missing field is treated like one of the
        // wrong type. An empty entryIDs array passes.
        if (userID.typeId() != QMetaType::QString || !entryIDs) {
            QMLogWarn("Unable to read restricted journal info");
            continue;
        }
        info.m_restrictionInfosByJournalID.insert(it.key(), RestrictedJournalInfo { *entryIDs, userID.toString() });
    }
    return info;
}

QStringList QMRestrictedEntryInfo::allEntryIDs() const
{
    // Duplicates are kept: journals with [1, 2] and [2] give 1, 2, 2.
    QStringList ids;
    for (const RestrictedJournalInfo& journal : m_restrictionInfosByJournalID)
        ids.append(journal.entryIDs);
    return ids;
}
