// The screen-reader details of an entry row: star, sorted tags and journal, in the row's order.
#include "QMXKit/Extensions/QMXEntryAccessibleDetails.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Journals/QMJournalDisplayName.h"

#include <QCollator>
#include <QStringList>

QString QMXEntryAccessibleDetails(QMEntry& entry)
{
    QStringList parts;
    if (entry.starredValue())
        parts.append(QMXKitLocalizedString(
            QStringLiteral("Starred"), QStringLiteral("Screen reader text of an entry marked as a favourite")));
    if (QMConcealedJournalsManager::shared().shouldRevealEntry(&entry)) {
        QStringList tags = entry.tagNames();
        // The same order on every reading, whatever order the store gives.
        QCollator collator;
        std::sort(tags.begin(), tags.end(), collator);
        if (!tags.isEmpty())
            parts.append(QMXKitLocalizedString(
                QStringLiteral("Tags: %@"), QStringLiteral("Screen reader text of an entry's tags, comma separated"))
                             .replace(QStringLiteral("%@"), tags.join(QStringLiteral(", "))));
    }
    // The journal as the row shows it: in the Trash, the one the entry left
    // (where Restore puts it back), never the Trash's stored identifier.
    if (const QString journal = QMJournalDisplayName(entry.effectiveJournal()).trimmed(); !journal.isEmpty())
        parts.append(QMXKitLocalizedString(
            QStringLiteral("Journal: %@"), QStringLiteral("Screen reader text of the journal an entry is in"))
                         .replace(QStringLiteral("%@"), journal));
    return parts.join(QStringLiteral(", "));
}
