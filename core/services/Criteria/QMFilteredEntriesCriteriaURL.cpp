// Applying the query of a "filter" URL to a criteria. The URL comes from
// outside the process: only a few known items are read, each value is
// checked against a fixed list or looked up as an existing tag, and nothing
// of it is ever put into a query.

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"

#include "core/foundation/Logging/QMProgrammingError.h"
#include "core/entities/Tags/QMTag.h"
#include "core/foundation/Text/QMStringAnalysis.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QHash>
#include <QSet>
#include <QUrlQuery>

namespace {

struct FilterURLItems {
    QHash<QString, QString> values;
    // Each name is looked up once, however often the URL repeats it.
    QSet<QString> tagNames;
    bool hasTags = false;
};

FilterURLItems filterURLItems(const QUrl& url)
{
    FilterURLItems items;
    const QList<std::pair<QString, QString>> query = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [rawName, value] : query) {
        if (value.isEmpty())
            continue;
        const QString name = rawName == QLatin1String("tag") ? QStringLiteral("tags") : rawName;
        if (name == QLatin1String("tags")) {
            items.tagNames.insert(value);
            items.hasTags = true;
        } else {
            items.values.insert(name, value);
        }
    }
    return items;
}

} // namespace

void QMFilteredEntriesCriteria::applyCriteriaValuesFromURLComponents(const QUrl& url)
{
    if (url.host() != QLatin1String("filter")) {
        QMReportProgrammingError(
            QStringLiteral("URL (%1) was never meant for QMFilteredEntriesCriteria.").arg(url.toString()));
        return;
    }
    const FilterURLItems items = filterURLItems(url);
    const QMFilteredEntriesCriteriaPropertyNames& keys = QMFilteredEntriesCriteriaProperties;

    if (auto it = items.values.constFind(keys.starred); it != items.values.cend())
        setStarred(qm_boolValue(*it));
    if (auto it = items.values.constFind(keys.hasMusic); it != items.values.cend())
        setHasMusic(qm_boolValue(*it));
    if (auto it = items.values.constFind(keys.sortAscending); it != items.values.cend())
        setSortAscending(qm_boolValue(*it));
    if (auto it = items.values.constFind(keys.activityName);
        it != items.values.cend() && allFilterableActivityNames().contains(*it)) {
        setActivityName(*it);
    }
    platform::ManagedObjectContext* ownContext = context();
    if (items.hasTags && ownContext) {
        QSet<QMTag*> found;
        ownContext->performAndWait([&] {
            for (const QString& name : items.tagNames) {
                if (QMTag* tag = QMTag::existingTagWithName(name, *ownContext))
                    found.insert(tag);
            }
        });
        setTags(found);
    }
}
