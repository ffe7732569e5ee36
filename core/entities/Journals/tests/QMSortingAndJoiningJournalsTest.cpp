// Splitting journal lists by journal type.

#include "core/entities/Journals/QMSortingAndJoiningJournals.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"

#include <gtest/gtest.h>

TEST(QMSortingAndJoiningJournals, only_exact_types_count)
{
    QMTestStore store;
    QList<QMJournal*> journals;
    // The types by index are 1, 0, 2, 1. Index 1 is personal, indexes 0 and 3 are shared, and the
    // 2 must be counted as neither.
    for (qint16 type : { qint16(1), qint16(0), qint16(2), qint16(1) }) {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setTypeValue(type);
        journals.append(journal);
    }
    EXPECT_EQ(count(journals, QMJournalType::personal), 1);
    EXPECT_EQ(count(journals, QMJournalType::shared), 2);
    EXPECT_EQ(personalJournals(journals), (QList<QMJournal*> { journals[1] }));
    // Compares the pointers in order, so the result must keep the input order: index 0 before
    // index 3.
    EXPECT_EQ(sharedJournals(journals), (QList<QMJournal*> { journals[0], journals[3] }));
}
