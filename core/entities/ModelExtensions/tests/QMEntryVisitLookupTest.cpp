// The visit a new entry's date links, from the lookup the imports make
// once for many entries, against the single look-up it stands for: the same
// visit, or none, at every date around overlapping, nested, open and
// unsaved stays; and the scope that lets a context's entries be dated from a
// lookup.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/EntryContext/QMVisitDateLookup.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include <gtest/gtest.h>

namespace {

// Checks two ways of finding the visit at a date against each other, then against fixed answers.
// Stays are written as hour offsets from one UTC noon, inserted as visits into a fresh store, and
// read by a lookup built from that store's main context. The first test asks the lookup and the
// single look-up at the same dates, the second pins names so that two equal mistakes cannot pass,
// and the third puts the lookup in force through a scope and dates new entries. The lookup has to
// be built after the visits it should know, because it does not see later ones.
const QDateTime kBase(QDate(2024, 3, 5), QTime(12, 0), QTimeZone::utc());

// Fractions and negative values work: -0.5 is 11:30 on the base day and 0.001 is 3.6 seconds after
// noon.
QDateTime hours(double value)
{
    return kBase.addMSecs(qint64(value * 3600 * 1000));
}

// One visit in hours from the base time. An empty arrival or departure leaves that date unset on
// the visit, and `saved` decides whether it is inserted before or after the save.
struct Stay {
    const char* name;
    std::optional<double> arrival;
    std::optional<double> departure;
    std::optional<double> timestamp;
    bool saved = true;
};

// Comparing names instead of pointers makes a failure readable and lets "no visit" be compared
// too, so no stay may itself be called "none".
QString nameOf(QMVisit* visit)
{
    return visit ? visit->uuid() : QStringLiteral("none");
}

} // namespace

TEST(QMVisitDateLookup, answers_every_date_as_the_single_look_up_does)
{
    // Some rows set timestamp order against arrival order. In the one with an older timestamp on
    // the later stay, hour 3 lies in both stays, "second" arrived later but "first" has the newer
    // timestamp, so ranking by the wrong one gives another name.
    const struct {
        const char* label;
        std::vector<Stay> stays;
    } cases[] = {
        { "no visits", {} },
        { "apart", { { "a", 0, 2, 0 }, { "b", 4, 6, 4 }, { "c", 8, 9, 8 } } },
        { "overlapping, the newer wins", { { "old", 0, 4, 0 }, { "new", 2, 6, 2 } } },
        { "overlapping, an older timestamp on the later stay", { { "first", 0, 4, 5 }, { "second", 2, 6, 1 } } },
        { "nested in a long stay", { { "long", 0, 20, 0 }, { "short", 5, 6, 5 }, { "later", 8, 9, 9 } } },
        { "a long stay before short ones that end", { { "long", -10, 10, 0 }, { "x", -5, -4, 1 }, { "y", 1, 2, 2 } } },
        { "open, without departure", { { "open", 3, std::nullopt, 3 }, { "closed", 0, 4, 4 } } },
        { "no arrival is never found", { { "nowhere", std::nullopt, 5, 9 }, { "here", 1, 2, 1 } } },
        { "no timestamp comes last", { { "untimed", 0, 5, std::nullopt }, { "timed", 1, 3, -50 } } },
        { "touching ends", { { "morning", 0, 2, 0 }, { "noon", 2, 4, 2 } } },
        { "unsaved stays count",
            { { "stored", 0, 10, 0 }, { "fresh", 3, 5, 3, false }, { "fresh-open", 7, std::nullopt, 7, false } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QMTestStore store;
        platform::ManagedObjectContext& context = store.mainContext();
        // Two dates far outside the closed stays, so that the case without visits has something to
        // ask as well.
        std::vector<double> probes = { -100, 100 };
        const auto addStays = [&](bool saved) {
            for (const Stay& stay : c.stays) {
                if (stay.saved != saved)
                    continue;
                QMVisit* visit = QMVisit::insertInManagedObjectContext(&context);
                visit->setUuid(QString::fromLatin1(stay.name));
                if (stay.arrival)
                    visit->setArrivalDate(hours(*stay.arrival));
                if (stay.departure)
                    visit->setDepartureDate(hours(*stay.departure));
                // Written even when empty, so an untimed stay has a null timestamp whatever
                // insertion put there.
                visit->setTimestamp(stay.timestamp ? hours(*stay.timestamp) : QDateTime());
                for (const std::optional<double>& end : { stay.arrival, stay.departure }) {
                    // Five dates around each end: for an end at 2 these are 1.5, 1.999, 2, 2.001
                    // and 2.5. A boundary counted in by one look-up and out by the other shows up
                    // here.
                    if (end)
                        probes.insert(probes.end(), { *end - 0.5, *end - 0.001, *end, *end + 0.001, *end + 0.5 });
                }
            }
        };
        // The order matters: the save would also store the unsaved stays if they were inserted
        // before it.
        addStays(true);
        QMTestStore::save(context);
        addStays(false);

        const QMVisitDateLookup lookup(context);
        EXPECT_EQ(lookup.isEmpty(), c.stays.empty());
        // A null date finds nothing, even in the cases with an open stay.
        EXPECT_EQ(lookup.visitAtDate(QDateTime()), nullptr);
        for (const double probe : probes) {
            const QDateTime date = hours(probe);
            // The expected name is whatever the single look-up returns, so this proves agreement
            // only, not which stay is right.
            EXPECT_EQ(nameOf(lookup.visitAtDate(date)), nameOf(QMVisit::existingVisitAtDate(date, &context)))
                << "at hour " << probe;
        }
    }
}

// Both ends belong to a stay: hour 4 is still in "old" but goes to "new", hour 6 finds "new", and
// 6.01, 36 seconds later, finds none. An open stay goes on without limit.
TEST(QMVisitDateLookup, finds_the_expected_stays)
{
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    const Stay stays[] = { { "old", 0, 4, 0 }, { "new", 2, 6, 2 }, { "open", 10, std::nullopt, 10 } };
    for (const Stay& stay : stays) {
        QMVisit* visit = QMVisit::insertInManagedObjectContext(&context);
        visit->setUuid(QString::fromLatin1(stay.name));
        // Each row above has an arrival and a timestamp, so both are read without a check; a row
        // lacking one would need the test the departure gets.
        visit->setArrivalDate(hours(*stay.arrival));
        if (stay.departure)
            visit->setDepartureDate(hours(*stay.departure));
        visit->setTimestamp(hours(*stay.timestamp));
    }
    QMTestStore::save(context);
    const QMVisitDateLookup lookup(context);
    const struct {
        double at;
        const char* expected;
    } probes[] = { { -1, "none" }, { 0, "old" }, { 1.5, "old" }, { 2, "new" }, { 4, "new" }, { 6, "new" },
        { 6.01, "none" }, { 10, "open" }, { 5000, "open" } };
    for (const auto& p : probes)
        EXPECT_EQ(nameOf(lookup.visitAtDate(hours(p.at))), QString::fromLatin1(p.expected)) << "at hour " << p.at;
}

TEST(QMVisitDateLookupScope, dates_entries_of_its_context_from_the_lookup_while_it_lives)
{
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    // Serves only as the context that the second scope below names.
    std::unique_ptr<QMManagedObjectContext> other = store.newPrivateContext();
    const auto addVisit = [&](const char* name, double arrival, double departure) {
        QMVisit* visit = QMVisit::insertInManagedObjectContext(&context);
        visit->setUuid(QString::fromLatin1(name));
        visit->setArrivalDate(hours(arrival));
        visit->setDepartureDate(hours(departure));
        visit->setTimestamp(hours(arrival));
    };
    addVisit("stored", 0, 4);
    QMTestStore::save(context);
    const QMVisitDateLookup lookup(context);
    // Added after the lookup read the visits: only the single look-up sees it.
    addVisit("later", 5, 8);

    // The visit a new entry of the context dated `at` takes.
    const auto visitOfNewEntry = [&](double at) {
        // Nothing here sets the visit; dating the entry is what links it.
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setCreationDate(hours(at));
        return nameOf(entry->visit());
    };
    // Hour 6 tells the two sources apart, since "later" covers it but is not in the lookup. Hours
    // 2 and -1 must give the same answer either way.
    const struct {
        double at;
        const char* fromLookup;
        const char* fromStore;
    } dates[] = { { 2, "stored", "stored" }, { 6, "none", "later" }, { -1, "none", "none" } };
    for (const auto& d : dates) {
        SCOPED_TRACE(d.at);
        {
            // In force until the closing brace, both for a direct look-up in this context and for
            // the one a new entry makes.
            const QMVisitDateLookupScope scope(lookup, context);
            EXPECT_EQ(nameOf(QMVisit::existingVisitAtDate(hours(d.at), &context)), QString::fromLatin1(d.fromLookup));
            EXPECT_EQ(visitOfNewEntry(d.at), QString::fromLatin1(d.fromLookup));
        }
        {
            // A scope for another context leaves this one's look-ups alone.
            const QMVisitDateLookupScope scope(lookup, *other);
            EXPECT_EQ(visitOfNewEntry(d.at), QString::fromLatin1(d.fromStore));
        }
        // Both scopes have ended, so hour 6 finds "later" again; a scope that left its lookup
        // behind would still give "none".
        EXPECT_EQ(visitOfNewEntry(d.at), QString::fromLatin1(d.fromStore));
    }
}
