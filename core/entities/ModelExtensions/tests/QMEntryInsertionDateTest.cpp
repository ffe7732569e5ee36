// A new entry created at a given date, visit and zone, against one inserted
// and then given them: the same value in every attribute and the same visit
// and journal, for dates around a change of the clocks, the year's end and
// none, with and without a visit, in the system's zone and in others.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/ModelExtensions/QMEntryInsertionDate.h"

#include "platform/foundation/WallClock.h"
#include "platform/objectstore/model/AttributeDescription.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

} // namespace

TEST(QMEntryInsertionDate, an_entry_created_at_a_date_holds_what_one_given_the_date_after_insertion_holds)
{
    const testsupport::ScopedProcessTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2024, 6, 1), QTime(9, 30), QTimeZone::utc());
    platform::WallClock::Override clock { [&] { return now; } };
    const struct {
        const char* label;
        QDateTime date;
    } dates[] = {
        { "a summer afternoon", QDateTime(QDate(2015, 7, 14), QTime(14, 5), QTimeZone::utc()) },
        { "just before the clocks go forward", QDateTime(QDate(2024, 3, 31), QTime(0, 59), QTimeZone::utc()) },
        { "just after", QDateTime(QDate(2024, 3, 31), QTime(1, 1), QTimeZone::utc()) },
        { "new year's eve, local", QDateTime(QDate(2023, 12, 31), QTime(23, 30)) },
        { "the moment of insertion", now },
        { "no date", QDateTime() },
    };
    // None: the system's. The others put the dates on other days and
    // months than Berlin does.
    const QTimeZone zones[] = { QTimeZone(), QTimeZone("America/Denver"), QTimeZone("Pacific/Kiritimati") };
    for (const QTimeZone& entryZone : zones) {
        for (const bool withVisit : { false, true }) {
            for (const auto& c : dates) {
                SCOPED_TRACE(std::string(c.label) + (withVisit ? ", with a visit" : ", without a visit") + ", zone "
                    + entryZone.id().toStdString());
                QMTestStore store;
                platform::ManagedObjectContext& context = store.mainContext();
                QMVisit* visit = nullptr;
                if (withVisit) {
                    visit = QMVisit::insertInManagedObjectContext(&context);
                    visit->setArrivalDate(c.date.isValid() ? c.date.addSecs(-600) : now.addSecs(-600));
                }
                QMEntry* given = QMEntryInsertCreatedAt(&context, c.date, visit, nullptr, entryZone);
                QMEntry* set = QMEntry::insertInManagedObjectContext(&context);
                ASSERT_TRUE(given && set);
                set->setCreationDateAtVisit(c.date, visit);
                if (entryZone.isValid())
                    set->setTimeZone(entryZone);
                for (const platform::AttributeDescription* attribute : given->entity()->attributes()) {
                    const QString& key = attribute->name();
                    if (key == QMEntryAttributes::uuid() || key == QMEntryAttributes::changeID()
                        || key == QMEntryAttributes::sourceString())
                        continue;
                    EXPECT_EQ(given->valueForKey(key), set->valueForKey(key)) << qPrintable(key);
                }
                // Given afterwards, the very moment of insertion reads as no new
                // date and links no visit; given at insertion, the visit holds.
                const bool setLinks = c.date != now;
                EXPECT_EQ(given->visit(), visit);
                EXPECT_EQ(set->visit(), setLinks ? visit : nullptr);
                const QString visitSource = visit ? visit->entrySource().stringValue().value_or(QString()) : QString();
                EXPECT_EQ(given->sourceString(), visitSource);
                if (setLinks) {
                    EXPECT_EQ(set->sourceString(), visitSource);
                }
                EXPECT_EQ(given->journal(), set->journal());
                EXPECT_TRUE(given->journal());
                QMTestStore::save(context);
            }
        }
    }
}

TEST(QMEntryInsertionDate, an_entry_created_in_a_given_journal_never_joins_or_makes_a_default_journal)
{
    const struct {
        const char* label;
        QDateTime date;
        bool storeHasADefaultJournal;
    } cases[] = {
        { "a date, beside a saved default journal", QDateTime(QDate(2015, 7, 14), QTime(14, 5), QTimeZone::utc()),
            true },
        { "no date, beside a saved default journal", QDateTime(), true },
        // An import into a store that has no journal yet.
        { "a date, in a store without journals", QDateTime(QDate(2015, 7, 14), QTime(14, 5), QTimeZone::utc()), false },
        { "no date, in a store without journals", QDateTime(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QMTestStore store;
        platform::ManagedObjectContext& context = store.mainContext();
        QMJournal* defaultJournal = nullptr;
        if (c.storeHasADefaultJournal) {
            defaultJournal = QMJournal::defaultJournalInContext(context);
            ASSERT_TRUE(defaultJournal);
            QMTestStore::save(context);
        }
        const QList<QMJournal*> before = QMJournal::allJournalsInContext(context);
        QMJournal* trip = QMJournal::journalWithName(QStringLiteral("Trip"), context);
        ASSERT_TRUE(trip);

        QMEntry* entry = QMEntryInsertCreatedAt(&context, c.date, nullptr, trip);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->journal(), trip);
        EXPECT_EQ(entry->restorationJournal(), nullptr);
        // Joined and left again, the default journal would be left changed,
        // to be saved and announced as such.
        if (defaultJournal) {
            EXPECT_FALSE(defaultJournal->hasChanges());
        }
        QMTestStore::save(context);
        // The store holds the journals it held and the given one, nothing else.
        QList<QMJournal*> after = QMJournal::allJournalsInContext(context);
        EXPECT_EQ(after.size(), before.size() + 1);
        after.removeAll(trip);
        EXPECT_EQ(after, before);
        EXPECT_EQ(trip->entries(), QList<QMEntry*> { entry });
    }
}
