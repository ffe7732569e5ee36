// Splitting journal lists by exact stored type value.
#include "core/entities/Journals/QMSortingAndJoiningJournals.h"

#include "core/entities/Journals/QMJournal.h"

#include <algorithm>

namespace {

bool hasType(QMJournal* journal, QMJournalType type)
{
    // A null entry has no type, so the lists leave it out and count ignores it. Because the raw
    // value is compared, the two types need not add up to the list size: for stored types 0, 1 and
    // 2 plus a null, each count is 1.
    return journal && journal->typeValue() == rawValue(type);
}

QList<QMJournal*> journalsOfType(const QList<QMJournal*>& journals, QMJournalType type)
{
    QList<QMJournal*> result;
    for (QMJournal* journal : journals) {
        if (hasType(journal, type))
            result.append(journal);
    }
    return result;
}

} // namespace

qsizetype count(const QList<QMJournal*>& journals, QMJournalType type)
{
    return std::count_if(
        journals.begin(), journals.end(), [type](QMJournal* journal) { return hasType(journal, type); });
}

QList<QMJournal*> personalJournals(const QList<QMJournal*>& journals)
{
    return journalsOfType(journals, QMJournalType::personal);
}

QList<QMJournal*> sharedJournals(const QList<QMJournal*>& journals)
{
    return journalsOfType(journals, QMJournalType::shared);
}
