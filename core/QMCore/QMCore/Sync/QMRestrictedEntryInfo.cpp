#include "QMCore/Sync/QMRestrictedEntryInfo.h"

#include "QMCore/Logging/QMLog.h"
#include "QMCore/Support/QMCoreBundle.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

std::optional<QMRestrictedEntryInfo> QMRestrictedEntryInfo::make()
{
    const QString path =
        QMCoreBundle::bundle().pathForResource(QStringLiteral("RestrictedEntryIDs"), QStringLiteral("plist"));
    if (path.isEmpty()) {
        QMLogWarn("Unable to find restricted entry IDs plist.");
        return std::nullopt;
    }
    return fromFile(path);
}

std::optional<QMRestrictedEntryInfo> QMRestrictedEntryInfo::fromFile(const QString& path)
{
    QMResult<QVariantMap> root = platform::PropertyList::readDictionaryFile(path);
    if (!root) {
        QMLogWarn("Unable to read restricted journal info");
        return std::nullopt;
    }
    QMRestrictedEntryInfo info;
    for (auto it = root->cbegin(); it != root->cend(); ++it) {
        const QVariantMap journal = it.value().toMap();
        Journal value;
        value.userID = journal.value(QStringLiteral("userID")).toString();
        for (const QVariant& id : journal.value(QStringLiteral("entryIDs")).toList()) {
            if (id.typeId() == QMetaType::QString)
                value.entryIDs.append(id.toString());
        }
        info.m_journals.insert(it.key(), value);
    }
    return info;
}

QStringList QMRestrictedEntryInfo::allEntryIDs() const
{
    QStringList ids;
    for (const Journal& journal : m_journals)
        ids.append(journal.entryIDs);
    return ids;
}
