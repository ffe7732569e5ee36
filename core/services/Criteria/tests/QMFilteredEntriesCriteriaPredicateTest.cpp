// The criteria predicate selects the same entries in the SQL store and in
// the in-memory evaluator, fragment by fragment; sort descriptors and entry
// order.

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/tests/QMEntryQueriesTestSupport.h"
#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

#include <gtest/gtest.h>

#include <functional>

using entryqueries::makeEntry;
using entryqueries::makeJournal;
using entryqueries::utc;
using platform::Predicate;

namespace {

using CriteriaPtr = std::shared_ptr<QMFilteredEntriesCriteria>;
using CriteriaSetup = std::function<void(QMFilteredEntriesCriteria&)>;

// Five entries A to E in three journals, laid out so that each filter has entries to keep and
// entries to drop. inStore and inMemory run one predicate by two routes, and a test compares both
// with the same expected uuids. The tests rely on which traits an entry lacks as much as on those
// it has, so a trait added here can change the expected lists of several cases. GoogleTest builds
// a new fixture for each test, so edits to entries do not carry over.
class CriteriaPredicate : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& ctx = context();
        work = makeJournal(ctx, QStringLiteral("Work"));
        shared = makeJournal(ctx, QStringLiteral("Shared"));
        // This type value is what sets the journal apart from Work: shared entries filter 2 keeps
        // its entry C, and filter 1 drops it.
        shared->setTypeValue(1);
        // The last argument hides the journal, so D is missing from every case that does not
        // choose this journal explicitly.
        hidden = makeJournal(ctx, QStringLiteral("Hidden"), true);

        workTag = QMTag::createTagWithName(QStringLiteral("work"), ctx);
        homeTag = QMTag::createTagWithName(QStringLiteral("home"), ctx);
        extraTag = QMTag::createTagWithName(QStringLiteral("extra"), ctx);
        // The participant is never linked to an entry. The authors case finds A because its
        // creator's user ID is the same text, U1.
        author = QMParticipant::insertInManagedObjectContext(&ctx);
        author->setUserID(QStringLiteral("U1"));

        paris = place(48.8606, 2.3376, QStringLiteral("Paris"), QStringLiteral("Louvre"));
        // A second record with the same locality and place name but slightly different
        // coordinates. Filtering by the location paris must therefore find E as well as A, which a
        // comparison of records or exact coordinates would not.
        parisAgain = place(48.8607, 2.3377, QStringLiteral("Paris"), QStringLiteral("Louvre"));
        berlin = place(52.52, 13.40, QStringLiteral("Berlin"), QStringLiteral("Mitte"));
        louvre = QMNamedRegion::insertInManagedObjectContext(&ctx);
        // The name differs from the place name Louvre on purpose of the data: the named region
        // case has to match by position. A lies exactly at these coordinates and E is 0.0001
        // degrees away on each axis, roughly 13 metres.
        louvre->setName(QStringLiteral("Museum"));
        louvre->setLatitudeValue(48.8606);
        louvre->setLongitudeValue(2.3376);

        // A alone has the star, publish URL, activity, music, photo, checklist, template and the
        // creator U1, so each of those filters expects exactly A. It has no audio, video or PDF.
        a = makeEntry(ctx, work, utc(2024, 1, 10), QStringLiteral("A"));
        a->setTags({ workTag, homeTag });
        a->setStarredValue(true);
        a->setPublishURL(QUrl(QStringLiteral("https://example.com/a")));
        a->setLocation(paris);
        auto* walking = QMUserActivity::insertInManagedObjectContext(&ctx);
        walking->setActivityName(QStringLiteral("Walking"));
        a->setUserActivity(walking);
        a->setMusic(QMMusic::insertInManagedObjectContext(&ctx));
        attach(a, QMPhoto::insertInManagedObjectContext(&ctx));
        a->setWeather(weather(QStringLiteral("clear")));
        a->setCreationDevice(QStringLiteral("Mac"));
        a->setChecklistTotalItemsValue(3);
        a->setPromptID(QStringLiteral("P1"));
        auto* form = QMTemplate::insertInManagedObjectContext(&ctx);
        form->setUuid(QStringLiteral("T-1"));
        a->setTemplate(form);
        creator(a, QStringLiteral("U1"));

        // B shares the work tag with A but lacks home, which separates matching any tag from
        // matching all. It holds both audio and video for the conjunctive media case.
        b = makeEntry(ctx, work, utc(2024, 3, 5), QStringLiteral("B"));
        b->setTags({ workTag });
        b->setLocation(berlin);
        attach(b, QMAudio::insertInManagedObjectContext(&ctx));
        attach(b, QMVideo::insertInManagedObjectContext(&ctx));
        b->setWeather(weather(QStringLiteral("rain")));
        b->setCreationDevice(QStringLiteral("Phone"));
        b->setPromptID(QStringLiteral("P2"));
        // U2 belongs to no participant made here, so B has a creator and still has to fail the
        // authors filter.
        creator(b, QStringLiteral("U2"));

        // The same day and month as A, another year.
        c = makeEntry(ctx, shared, utc(2023, 1, 10), QStringLiteral("C"));
        // The PDF is C's one trait besides journal and date. Having no tags, place, weather,
        // device, activity or prompt, C is what the "no ..." cases must find.
        attach(c, QMPDFAttachment::insertInManagedObjectContext(&ctx));

        // D has A's date, so it would turn up in the date cases if the hidden journal were not
        // excluded. Its longitude of 179.5 puts it half a degree west of the 180th meridian for
        // the region cases.
        d = makeEntry(ctx, hidden, utc(2024, 1, 10), QStringLiteral("D"));
        d->setLocation(place(-17.7, 179.5, QStringLiteral("Levuka"), QStringLiteral("Reef")));

        // E is the oldest entry, and its tags overlap with A's in home alone. It has a place and
        // tags but no weather or device, so it tells those "no ..." filters apart from each other.
        e = makeEntry(ctx, work, utc(2022, 6, 1), QStringLiteral("E"));
        e->setTags({ homeTag, extraTag });
        e->setLocation(parisAgain);
        attach(e, QMVideo::insertInManagedObjectContext(&ctx));
        // One save after everything is linked, so that the store holds the complete rows before a
        // test fetches them or opens another context on them.
        QMTestStore::save(ctx);
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }
    // Setters change the criteria in place, so each case needs a new one to start without filters.
    CriteriaPtr make() { return QMFilteredEntriesCriteria::criteriaWithContext(&context()); }

    QMLocation* place(double latitude, double longitude, const QString& locality, const QString& name)
    {
        auto* location = QMLocation::insertInManagedObjectContext(&context());
        location->setLatitudeValue(latitude);
        location->setLongitudeValue(longitude);
        location->setLocalityName(locality);
        location->setPlaceName(name);
        return location;
    }

    QMWeather* weather(const QString& code)
    {
        auto* weather = QMWeather::insertInManagedObjectContext(&context());
        weather->setWeatherCode(code);
        return weather;
    }

    // The link is set from the attachment's side, so a second call for the same entry adds to it:
    // B ends up with both audio and video.
    void attach(QMEntry* entry, QMAttachment* attachment) { attachment->setEntry(entry); }

    // The user ID sits on a remote record joined to the entry, not on the entry itself. E, C and D
    // get no such record and so have no creator to match.
    void creator(QMEntry* entry, const QString& userID)
    {
        auto* record = QMRemoteEntry::insertInManagedObjectContext(&context());
        record->setCreatorUserID(userID);
        entry->setRemoteEntry(record);
    }

    // The entries the criteria selects, sorted by uuid: by a store fetch.
    QStringList inStore(const QMFilteredEntriesCriteria& criteria)
    {
        return entryqueries::matching(context(), criteria.predicate());
    }

    // The same by the in-memory evaluator over every entry.
    QStringList inMemory(const QMFilteredEntriesCriteria& criteria)
    {
        // Built once and applied to all five entries, as the store applies one predicate to all
        // its rows.
        const Predicate predicate = criteria.predicate();
        QStringList uuids;
        // An entry added in SetUp must be added here too; otherwise the store could return it
        // while this side never tests it.
        for (QMEntry* entry : { a, b, c, d, e }) {
            if (predicate.evaluateWithObject(entry->predicateSubject()))
                uuids.append(entry->uuid());
        }
        // The expected lists are compared element by element, so the result must be in uuid order
        // whatever the order of the loop above.
        uuids.sort();
        return uuids;
    }

    // Owns the contexts that the record pointers below belong to; those pointers are valid only
    // while it lives.
    QMTestStore store;
    QMJournal* work = nullptr;
    QMJournal* shared = nullptr;
    QMJournal* hidden = nullptr;
    QMTag* workTag = nullptr;
    QMTag* homeTag = nullptr;
    QMTag* extraTag = nullptr;
    QMParticipant* author = nullptr;
    QMLocation* paris = nullptr;
    QMLocation* parisAgain = nullptr;
    QMLocation* berlin = nullptr;
    QMNamedRegion* louvre = nullptr;
    QMEntry* a = nullptr;
    QMEntry* b = nullptr;
    QMEntry* c = nullptr;
    QMEntry* d = nullptr;
    QMEntry* e = nullptr;
};

TEST_F(CriteriaPredicate, every_fragment_selects_alike_in_the_store_and_in_memory)
{
    // No entry is from 2025, so "on this day" can match A (2024) and C (2023) by day and month
    // alone.
    const QMWallClockDate tenthOfJanuary(utc(2025, 1, 10), QTimeZone::utc());
    struct Case {
        const char* name;
        CriteriaSetup setup;
        // In uuid order, because the comparison is between lists and not sets.
        QStringList expected;
    };
    const QList<Case> cases {
        { "fresh: entries of visible journals", [](auto&) {}, { "A", "B", "C", "E" } },
        { "empty journal set", [](auto& k) { k.setJournals(QSet<QMJournal*> {}); }, { "A", "B", "C", "E" } },
        { "a hidden journal chosen", [&](auto& k) { k.setJournals(QSet<QMJournal*> { hidden }); }, { "D" } },
        { "two journals",
            [&](auto& k) {
                // Choosing journals replaces the visible-journal rule instead of narrowing it, so
                // D appears although its journal is hidden.
                k.setJournals(QSet<QMJournal*> { work, hidden });
            },
            { "A", "B", "D", "E" } },
        { "authors", [&](auto& k) { k.setAuthors(QSet<QMParticipant*> { author }); }, { "A" } },
        { "any tag",
            [&](auto& k) {
                // A and B match through work, E through extra; C has no tags.
                k.setTags(QSet<QMTag*> { workTag, extraTag });
            },
            { "A", "B", "E" } },
        { "all tags",
            [&](auto& k) {
                k.setTags(QSet<QMTag*> { workTag, homeTag });
                // B has work without home and E has home without work, so requiring both leaves A.
                k.setMatchAllTags(true);
            },
            { "A" } },
        { "all tags of a superset entry",
            [&](auto& k) {
                k.setTags(QSet<QMTag*> { homeTag });
                // Matching all means the entry has at least the chosen tags: A also has work and E
                // also has extra, and both stay.
                k.setMatchAllTags(true);
            },
            { "A", "E" } },
        { "starred", [](auto& k) { k.setStarred(true); }, { "A" } },
        { "published", [](auto& k) { k.setPublished(true); }, { "A" } },
        { "region",
            [](auto& k) {
                // A region is a centre and a full span, so half the span lies on each side:
                // latitude 52 to 53, longitude 12.9 to 13.9. Berlin at 52.52, 13.40 is inside.
                k.setRegion({ { 52.5, 13.4 }, { 1, 1 } });
            },
            { "B" } },
        { "region across the 180th meridian",
            [](auto& k) {
                // Covers longitude 165 to 185, which wraps to -175, but only latitude -5 to 5,
                // where no entry lies.
                k.setRegion({ { 0, 175 }, { 10, 20 } });
            },
            {} },
        { "region across the 180th meridian, east of it",
            [&](auto& k) {
                k.setJournals(QSet<QMJournal*> { hidden, work });
                // The longitudes run from -185 to -165, that is from 175 over the meridian to
                // -165. D at 179.5 is found only if the part below -180 is wrapped round; its
                // latitude -17.7 lies within -20 to -10.
                k.setRegion({ { -15, -175 }, { 10, 20 } });
            },
            { "D" } },
        { "region across the 180th meridian, west of it",
            [&](auto& k) {
                k.setJournals(QSet<QMJournal*> { hidden, work });
                // The same meridian approached from the other side: 165 to 185 contains 179.5
                // without wrapping, while the part above 180 must not spoil the match.
                k.setRegion({ { -15, 175 }, { 10, 20 } });
            },
            { "D" } },
        { "region that misses the place",
            [&](auto& k) {
                k.setJournals(QSet<QMJournal*> { hidden });
                // The latitude still fits, but the longitudes end at 175, so D is dropped by
                // longitude alone.
                k.setRegion({ { -15, 170 }, { 10, 10 } });
            },
            {} },
        { "start date", [](auto& k) { k.setStartDate(utc(2024, 1, 1)); }, { "A", "B" } },
        { "end date is exclusive", [](auto& k) { k.setEndDate(utc(2024, 1, 10)); }, { "C", "E" } },
        { "start at the distant past", [](auto& k) { k.setStartDate(QMDistantPast()); }, { "A", "B", "C", "E" } },
        { "both dates",
            [](auto& k) {
                k.setStartDate(utc(2023, 1, 1));
                // Exactly B's date, so the exclusive end drops B; E, from 2022, falls before the
                // start.
                k.setEndDate(utc(2024, 3, 5));
            },
            { "A", "C" } },
        { "activity", [](auto& k) { k.setActivityName(QStringLiteral("Walking")); }, { "A" } },
        { "no activity", [](auto& k) { k.setNoActivity(true); }, { "B", "C", "E" } },
        { "music", [](auto& k) { k.setHasMusic(true); }, { "A" } },
        { "on this day", [&](auto& k) { k.setMatchesOnThisDay(tenthOfJanuary); }, { "A", "C" } },
        { "same day", [](auto& k) { k.setMatchesDate(QMWallClockDate(utc(2024, 1, 10), QTimeZone::utc())); }, { "A" } },
        { "search results",
            [&](auto& k) {
                k.setEntriesMatchingSearch(QSet<QMEntry*> { b, e });
            },
            { "B", "E" } },
        { "search results outside the journals",
            [&](auto& k) {
                // D is among the search results but its journal is hidden: the results are
                // combined with the journal rule and do not override it.
                k.setEntriesMatchingSearch(QSet<QMEntry*> { b, d });
            },
            { "B" } },
        { "a keyword alone filters nothing", [](auto& k) { k.setSearchKeyword(QStringLiteral("zzz")); },
            { "A", "B", "C", "E" } },
        { "location by its names", [&](auto& k) { k.setLocation(paris); }, { "A", "E" } },
        { "a nameless location selects nothing",
            [&](auto& k) {
                // A detached location without any names. The filter must then match nothing;
                // treating it as no filter would return all visible entries.
                k.setLocation(newDetachedInstanceWithEntityName(QStringLiteral("Location"), QMTestStore::model()));
            },
            {} },
        { "locality", [](auto& k) { k.setLocality(QStringLiteral("Berlin")); }, { "B" } },
        { "named region", [&](auto& k) { k.setNamedRegion(louvre); }, { "A", "E" } },
        { "prompt", [](auto& k) { k.setPromptID(QStringLiteral("P2")); }, { "B" } },
        { "all prompts", [](auto& k) { k.setAllPrompts(true); }, { "A", "B" } },
        { "no location", [](auto& k) { k.setNoLocation(true); }, { "C" } },
        { "no tags", [](auto& k) { k.setNoTags(true); }, { "C" } },
        { "audio", [](auto& k) { k.setHasAudio(true); }, { "B" } },
        { "video", [](auto& k) { k.setHasVideo(true); }, { "B", "E" } },
        { "PDF", [](auto& k) { k.setHasPDF(true); }, { "C" } },
        { "photo", [](auto& k) { k.setHasPhoto(true); }, { "A" } },
        { "media flags are conjunctive",
            [](auto& k) {
                k.setHasAudio(true);
                // E has a video but no audio, so it would appear if the flags were alternatives.
                k.setHasVideo(true);
            },
            { "B" } },
        { "photo and audio",
            [](auto& k) {
                k.setHasPhoto(true);
                // The photo is A's and the audio is B's; no single entry has both.
                k.setHasAudio(true);
            },
            {} },
        { "weather codes",
            [](auto& k) {
                // One matching code is enough: B has rain, and no entry has snow.
                k.setWeatherCodes(QSet<QString> { "rain", "snow" });
            },
            { "B" } },
        { "no weather", [](auto& k) { k.setNoWeather(true); }, { "C", "E" } },
        { "creation device", [](auto& k) { k.setCreationDevice(QStringLiteral("Mac")); }, { "A" } },
        { "no creation device", [](auto& k) { k.setNoCreationDevice(true); }, { "C", "E" } },
        { "checklist", [](auto& k) { k.setHasChecklist(true); }, { "A" } },
        { "template", [](auto& k) { k.setAssociatedTemplate(QStringLiteral("T-1")); }, { "A" } },
        { "personal journals", [](auto& k) { k.setSharedJournalsEntriesFilter(1); }, { "A", "B", "E" } },
        { "shared journals", [](auto& k) { k.setSharedJournalsEntriesFilter(2); }, { "C" } },
        { "several fragments together",
            [&](auto& k) {
                k.setTags(QSet<QMTag*> { homeTag });
                k.setStartDate(utc(2023, 1, 1));
                // Home gives A and E, the start date drops E (2022), and the photo agrees with A,
                // so each fragment narrows the same result.
                k.setHasPhoto(true);
            },
            { "A" } },
    };
    for (const Case& row : cases) {
        CriteriaPtr criteria = make();
        row.setup(*criteria);
        // Both checks are non-fatal and carry the case name, so a failure shows whether the store,
        // the evaluator or both disagree, and the remaining cases still run.
        EXPECT_EQ(inStore(*criteria), row.expected) << row.name << " (store)";
        EXPECT_EQ(inMemory(*criteria), row.expected) << row.name << " (in memory)";
    }
}

TEST_F(CriteriaPredicate, a_fresh_criteria_is_one_journal_fragment)
{
    const Predicate predicate = make()->predicate();
    ASSERT_EQ(predicate.predicateType(), platform::PredicateType::And);
    // Fatal on purpose of the next line: first() must not be called on an empty list.
    ASSERT_EQ(predicate.subpredicates().size(), 1);
    EXPECT_EQ(predicate.subpredicates().first(), QMEntryQueries::predicateForEntriesInVisibleJournal());

    CriteriaPtr unbounded = make();
    unbounded->setStartDate(QMDistantPast());
    EXPECT_EQ(unbounded->predicate().subpredicates().size(), 2);
    // A start at the distant past still adds its fragment, but as a constant true predicate and
    // not as a date comparison.
    EXPECT_EQ(unbounded->predicate().subpredicates().at(1).predicateType(), platform::PredicateType::True);
}

TEST_F(CriteriaPredicate, the_predicate_is_built_on_the_context_queue_from_any_thread)
{
    std::unique_ptr<QMManagedObjectContext> other = store.newPrivateContext();
    CriteriaPtr criteria;
    // The criteria and its location belong to the private context, so they are set up on that
    // context's queue.
    other->performAndWait([&] {
        criteria = QMFilteredEntriesCriteria::criteriaWithContext(other.get());
        // A record belongs to its own context, so paris is looked up again by its object ID. That
        // works because SetUp has saved it.
        criteria->setLocation(
            static_cast<QMLocation*>(other->objectWithID(paris->platform::ManagedObject::objectID())));
    });
    // From the main thread: the location lookup runs on the private queue.
    const Predicate predicate = criteria->predicate();
    // The predicate made from the private context is used here for a fetch in the main one, and
    // has to find both records that carry the names of paris.
    EXPECT_EQ(entryqueries::matching(context(), predicate), QStringList({ "A", "E" }));
}

TEST_F(CriteriaPredicate, sort_descriptors_follow_sort_by)
{
    CriteriaPtr criteria = make();
    // Asks the criteria again at each call, so every check below sees the settings made just
    // before it.
    const auto keys = [&] {
        QStringList described;
        for (const platform::SortDescriptor& s : criteria->sortDescriptors())
            described.append(s.key + (s.ascending ? " up" : " down"));
        return described;
    };
    criteria->setSortAscending(false);
    // Sort direction applies to the date key alone. Pinned stays descending so that pinned entries
    // lead, and uuid stays ascending as a fixed tie-break.
    EXPECT_EQ(keys(), QStringList({ "isPinned down", "normalizedGMTDate down", "uuid up" }));
    criteria->setSortAscending(true);
    EXPECT_EQ(keys(), QStringList({ "isPinned down", "normalizedGMTDate up", "uuid up" }));
    criteria->setSortBy(QMFilteredEntriesSortByEditDate);
    EXPECT_EQ(keys(), QStringList({ "isPinned down", "modifiedDate up", "uuid up" }));
    criteria->setSortBy(QMFilteredEntriesSortByEditDateFlat);
    // The flat order drops the pinned key but keeps the uuid tie-break.
    EXPECT_EQ(keys(), QStringList({ "modifiedDate up", "uuid up" }));
    // The single descriptor is the date key, without the pinned and uuid keys around it.
    EXPECT_EQ(criteria->sortDescriptor().key, QStringLiteral("modifiedDate"));
    criteria->setSortBy(QMFilteredEntriesSortByEntryDate);
    EXPECT_EQ(criteria->sortDescriptor().key, QMEntrySortingKeyPath);
    // Ties the constant to the literal key names in the lists above.
    EXPECT_EQ(QMEntrySortingKeyPath, QStringLiteral("normalizedGMTDate"));
}

TEST_F(CriteriaPredicate, pinned_entries_come_first_and_the_order_agrees_with_the_fetch)
{
    // E is the oldest, so newest first would put it last; only the pin can bring it to the front.
    // The others follow by date: B in March 2024, A in January 2024, C in 2023.
    e->setIsPinnedValue(true);
    QMTestStore::save(context());
    CriteriaPtr criteria = make();
    criteria->setSortAscending(false);

    platform::FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(criteria->predicate());
    request.sortDescriptors = criteria->sortDescriptors();
    QMResult<platform::FetchRequestResult> fetched = context().executeFetchRequest(request);
    ASSERT_TRUE(fetched.ok());
    EXPECT_EQ(entryqueries::uuidsOf(fetched->objects), QStringList({ "E", "B", "A", "C" }));

    // D is left out because the fetch drops its hidden journal, and the two orders have to cover
    // the same entries.
    QList<QMEntry*> sorted { a, b, c, e };
    // std::sort needs a strict ordering, hence the test for below zero: an entry compared with
    // itself gives 0 and so does not come before itself.
    std::sort(
        sorted.begin(), sorted.end(), [&](QMEntry* x, QMEntry* y) { return criteria->orderingForEntry(x, y) < 0; });
    QStringList inOrder;
    for (QMEntry* entry : sorted)
        inOrder.append(entry->uuid());
    EXPECT_EQ(inOrder, QStringList({ "E", "B", "A", "C" }));
}

TEST_F(CriteriaPredicate, ordering_of_two_entries)
{
    CriteriaPtr criteria = make();
    criteria->setSortAscending(false);
    // Same journal and date as A, so the uuid is left to decide; "A" is a prefix of "A2" and sorts
    // first.
    QMEntry* twin = makeEntry(context(), work, utc(2024, 1, 10), QStringLiteral("A2"));
    // Unequal pairs appear in both directions, since swapping the arguments must flip the sign. A
    // null entry sorts before a real one, and two nulls are equal.
    const QList<std::tuple<QMEntry*, QMEntry*, int>> cases {
        { a, a, 0 },
        { nullptr, nullptr, 0 },
        { nullptr, a, -1 },
        { a, nullptr, 1 },
        { b, a, -1 },
        { a, b, 1 },
        // Equal dates and pin state: the uuid decides, ascending.
        { a, twin, -1 },
        { twin, a, 1 },
    };
    for (const auto& [first, second, expected] : cases)
        EXPECT_EQ(criteria->orderingForEntry(first, second), expected)
            << (first ? first->uuid().toStdString() : "nil") << " " << (second ? second->uuid().toStdString() : "nil");

    criteria->setSortBy(QMFilteredEntriesSortByEntryDate);
    b->setIsPinnedValue(true);
    // Ascending by date would put A (January) before B (March) and give 1, so -1 here can come
    // from the pin alone.
    criteria->setSortAscending(true);
    EXPECT_EQ(criteria->orderingForEntry(b, a), -1) << "pinned first";
    criteria->setSortBy(QMFilteredEntriesSortByEditDateFlat);
    a->setModifiedDate(utc(2020, 1, 1));
    // B is still pinned and the order still ascending. The later edit date, 2021 against 2020,
    // puts B after A, where a pinned key would have given -1.
    b->setModifiedDate(utc(2021, 1, 1));
    EXPECT_EQ(criteria->orderingForEntry(b, a), 1) << "the flat order does not move pinned entries";
}

} // namespace
