// Criteria keys, setters and their notifications, parent and child
// criteria, clearing, copying, equality and hash.

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/Criteria/tests/QMCriteriaTestSupport.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/tests/QMEntryQueriesTestSupport.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Tags/QMTag.h"

#include <gtest/gtest.h>

#include <functional>

using criteriatests::CriteriaChangeRecorder;
using entryqueries::makeJournal;
using entryqueries::utc;

namespace {

using CriteriaPtr = std::shared_ptr<QMFilteredEntriesCriteria>;

// Each TEST_F gets a fresh instance of this fixture, so no test sees journals, tags or criteria of
// another. The three journals differ in the two traits the journals setter reacts to: the sort
// mode and the trash flag.
class FilteredEntriesCriteria : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& c = context();
        byDate = makeJournal(c, QStringLiteral("Diary"));
        byEdit = makeJournal(c, QStringLiteral("Notes"));
        // With this journal selected alone, setJournals moves sortBy to the edit date. byDate
        // keeps its default mode, which leads to the entry date.
        byEdit->setSortMode(QStringLiteral("editDate"));
        trash = makeJournal(c, QStringLiteral("Trash"), true);
        trash->setIsTrashJournalValue(true);
        red = QMTag::createTagWithName(QStringLiteral("red"), c);
        blue = QMTag::createTagWithName(QStringLiteral("blue"), c);
        // Saved so that a second context on the same store can look the tags up by object ID, as
        // equal_across_contexts_and_parents does.
        QMTestStore::save(c);
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }
    // The criteria is given the address of the store's main context. That works because a criteria
    // held in a test body is destroyed before the fixture and its store.
    CriteriaPtr make() { return QMFilteredEntriesCriteria::criteriaWithContext(&context()); }

    // Declared first and so destroyed last. The pointers below are borrowed from its main context
    // and are not deleted by the fixture.
    QMTestStore store;
    QMJournal* byDate = nullptr;
    QMJournal* byEdit = nullptr;
    QMJournal* trash = nullptr;
    QMTag* red = nullptr;
    QMTag* blue = nullptr;
};

// Centre first, then the span in degrees: latitude 52.5 with a span of 0.5 covers 52.25 to 52.75,
// and longitude 13.4 covers 13.15 to 13.65.
const MKCoordinateRegion berlinRegion = { { 52.5, 13.4 }, { 0.5, 0.5 } };

TEST_F(FilteredEntriesCriteria, keys_in_canonical_order_and_the_name_record)
{
    // The order counts here, since string lists compare element by element. Selecting the trash
    // journal clears filters in this same order, so moving a key also changes the order of those
    // notifications.
    const QStringList canonical { "journals", "startDate", "endDate", "authors", "tags", "matchAllTags",
        "sortAscending", "sortBy", "starred", "published", "region", "activityName", "noActivity", "hasMusic",
        "entriesMatchingSearch", "searchKeyword", "matchesOnThisDay", "matchesDate", "location", "noLocation",
        "locality", "namedRegion", "promptID", "allPrompts", "noTags", "hasAudio", "hasVideo", "hasPDF", "hasPhoto",
        "weatherCodes", "noWeather", "creationDevice", "noCreationDevice", "hasChecklist", "associatedTemplate",
        "sharedJournalsEntriesFilter" };
    EXPECT_EQ(QMFilteredEntriesCriteria::allCriteriaKeys(), canonical);
    // The set has as many members as the list above has names, so no key appears twice.
    EXPECT_EQ(QMFilteredEntriesCriteria::setOfAllCriteriaKeys().size(), 36);

    // The record lists the same names in its own order.
    const auto& p = QMFilteredEntriesCriteriaProperties;
    const QStringList record { p.journals, p.startDate, p.endDate, p.authors, p.tags, p.noTags, p.matchAllTags,
        p.sortAscending, p.starred, p.published, p.region, p.activityName, p.noActivity, p.hasMusic,
        p.entriesMatchingSearch, p.searchKeyword, p.matchesOnThisDay, p.matchesDate, p.location, p.locality,
        p.noLocation, p.namedRegion, p.promptID, p.allPrompts, p.sortBy, p.hasAudio, p.hasVideo, p.hasPDF, p.hasPhoto,
        p.weatherCodes, p.noWeather, p.creationDevice, p.noCreationDevice, p.hasChecklist, p.associatedTemplate,
        p.sharedJournalsEntriesFilter };
    // Compared as sets because the two orders differ: noTags is at index 24 in the canonical list
    // and 5 in the record, while sortBy is at 7 there and 24 here.
    EXPECT_EQ(QSet<QString>(record.cbegin(), record.cend()), QMFilteredEntriesCriteria::setOfAllCriteriaKeys());
    EXPECT_EQ(record.at(5), "noTags");
    EXPECT_EQ(record.at(24), "sortBy");

    QSet<QString> withoutJournal = QMFilteredEntriesCriteria::setOfAllCriteriaKeys();
    // More than the journals key is left out: both sort keys and the shared journals filter go
    // too, leaving 32 of 36. hasCriteriaOtherThenJournals disregards the same four.
    for (const char* key : { "journals", "sortAscending", "sortBy", "sharedJournalsEntriesFilter" })
        withoutJournal.remove(QString::fromLatin1(key));
    EXPECT_EQ(QMFilteredEntriesCriteria::setOfAllCriteriaKeysWithoutJournalKey(), withoutJournal);

    EXPECT_EQ(QMFilteredEntriesCriteriaChangedNotification, "QMFilteredEntriesCriteriaChangedNotification");
    EXPECT_EQ(QMFilteredEntriesCriteriaChangedNameInfoKey, "QMFilteredEntriesCriteriaChangedNameInfoKey");
    EXPECT_EQ(QMFilteredEntriesCriteria::allFilterableActivityNames(),
        QStringList({ "Stationary", "Walking", "Running", "Biking", "Eating", "Automotive", "Flying", "Train" }));
}

TEST_F(FilteredEntriesCriteria, setter_names_map_to_keys)
{
    // A setter name maps to a key only in the full form: "set", a capital letter and the closing
    // colon. A bare key maps to itself. "setContext:" has the right form, but context is not a
    // criteria key, so the result is empty.
    const QList<std::pair<QString, QString>> cases {
        { "setStartDate:", "startDate" },
        { "setPromptID:", "promptID" },
        { "setHasPDF:", "hasPDF" },
        { "setSharedJournalsEntriesFilter:", "sharedJournalsEntriesFilter" },
        { "startDate", "startDate" },
        { "setStartDate", "" },
        { "setstartDate:", "" },
        { "setContext:", "" },
        { "", "" },
    };
    for (const auto& [selector, key] : cases)
        EXPECT_EQ(QMFilteredEntriesCriteria::criteriaPropertyKeyFromSelector(selector), key) << selector.toStdString();
}

TEST_F(FilteredEntriesCriteria, a_fresh_criteria_has_the_defaults)
{
    CriteriaPtr criteria = make();
    // Journals are optional, so "not set" can be told apart from a set that holds nothing. The
    // region has no such wrapper and uses a null region value instead.
    EXPECT_FALSE(criteria->journals().has_value());
    EXPECT_FALSE(criteria->hasRegionSet());
    EXPECT_TRUE(MKCoordinateRegionIsNull(criteria->region()));
    EXPECT_EQ(criteria->region(), MKCoordinateRegionNull);
    // Zero is the entry date order. The journals test shows it: the same pair of journals is
    // expected to give QMFilteredEntriesSortByEntryDate once and 0 the other time.
    EXPECT_EQ(criteria->sortBy(), 0u);
    EXPECT_FALSE(criteria->isChild());
    // A criteria without a parent counts as owner of all the keys, which is why its setters are
    // not refused the way a child's can be.
    EXPECT_EQ(criteria->ignoredParentCriteriaKeys(), QMFilteredEntriesCriteria::setOfAllCriteriaKeys());
    EXPECT_FALSE(criteria->hasCriteriaOtherThenJournals());
    EXPECT_EQ(criteria->context(), &context());
}

TEST_F(FilteredEntriesCriteria, each_effective_change_posts_once)
{
    CriteriaPtr criteria = make();
    // take() returns the keys posted since the previous take() and empties the list, so each
    // expectation covers just the calls between the two.
    CriteriaChangeRecorder changes(*criteria);

    criteria->setTags(QSet<QMTag*> {});
    EXPECT_EQ(changes.take(), QStringList()) << "none and an empty set are the same";
    criteria->setTags(QSet<QMTag*> { red });
    EXPECT_EQ(changes.take(), QStringList({ "tags" }));
    criteria->setTags(QSet<QMTag*> { red });
    EXPECT_EQ(changes.take(), QStringList());

    criteria->setStarred(true);
    criteria->setStarred(true);
    EXPECT_EQ(changes.take(), QStringList({ "starred" }));

    criteria->setActivityName(QString(""));
    EXPECT_EQ(changes.take(), QStringList()) << "an empty name is none";
    criteria->setActivityName(QStringLiteral("Walking"));
    // Clearing a name that was set is a real change, hence the second notification. The empty text
    // is stored as a null string, which the isNull() check below confirms.
    criteria->setActivityName(QString(""));
    EXPECT_EQ(changes.take(), QStringList({ "activityName", "activityName" }));
    EXPECT_TRUE(criteria->activityName().isNull());

    criteria->setSearchKeyword(QStringLiteral("trip"));
    // Unlike the activity name, the keyword keeps empty and null apart. It goes from null to
    // "trip" to empty, which makes two changes.
    criteria->setSearchKeyword(QString(""));
    EXPECT_EQ(changes.take(), QStringList({ "searchKeyword", "searchKeyword" })) << "an empty keyword is a value";

    // One call writes two keys but posts one. The matching entries go from none to an empty set,
    // which is no change, while the keyword goes from empty to "x".
    criteria->setEntriesMatchingSearch(QSet<QMEntry*> {}, QStringLiteral("x"));
    EXPECT_EQ(changes.take(), QStringList({ "searchKeyword" }));

    // The tags go from red to red and blue, then to blue alone. The two null calls are ignored, so
    // four calls post twice.
    criteria->addTag(blue);
    criteria->removeTag(red);
    criteria->removeTag(nullptr);
    criteria->addTag(nullptr);
    EXPECT_EQ(changes.take(), QStringList({ "tags", "tags" }));
    EXPECT_EQ(criteria->tags(), QSet<QMTag*> { blue });

    criteria->setRegion(berlinRegion);
    EXPECT_TRUE(criteria->hasRegionSet());
    criteria->clearRegion();
    // Clearing a region that is already null is no change, so three calls give two notifications.
    criteria->clearRegion();
    EXPECT_EQ(changes.take(), QStringList({ "region", "region" }));
    EXPECT_FALSE(criteria->hasRegionSet());
}

TEST_F(FilteredEntriesCriteria, the_two_day_filters_are_never_both_set)
{
    CriteriaPtr criteria = make();
    CriteriaChangeRecorder changes(*criteria);
    const QMWallClockDate day(utc(2024, 5, 1), QTimeZone::utc());

    criteria->setMatchesOnThisDay(day);
    // Setting one day filter first clears the other, and that clearing posts its own key. Two
    // calls therefore give three notifications, the cleared key ahead of the new one.
    criteria->setMatchesDate(day);
    EXPECT_EQ(changes.take(), QStringList({ "matchesOnThisDay", "matchesOnThisDay", "matchesDate" }));
    EXPECT_FALSE(criteria->matchesOnThisDay().has_value());
    EXPECT_TRUE(criteria->matchesDate().has_value());

    // The same exclusion holds the other way round: matchesDate is cleared and announced before
    // matchesOnThisDay is set.
    criteria->setMatchesOnThisDay(day);
    EXPECT_EQ(changes.take(), QStringList({ "matchesDate", "matchesOnThisDay" }));
    EXPECT_FALSE(criteria->matchesDate().has_value());
}

TEST_F(FilteredEntriesCriteria, journals_adjust_sort_order_and_filters_before_their_own_notification)
{
    CriteriaPtr criteria = make();
    CriteriaChangeRecorder changes(*criteria);

    criteria->setJournals(QSet<QMJournal*> { byEdit });
    // sortBy comes first, so an observer of the journals notification already finds the sort order
    // that belongs to the new selection.
    EXPECT_EQ(changes.take(), QStringList({ "sortBy", "journals" }));
    EXPECT_EQ(criteria->sortBy(), quint64(QMFilteredEntriesSortByEditDate));

    // Journals that disagree on the sort mode fall back to the entry date; the edit date needs a
    // selection that agrees on it.
    criteria->setJournals(QSet<QMJournal*> { byEdit, byDate });
    EXPECT_EQ(changes.take(), QStringList({ "sortBy", "journals" }));
    EXPECT_EQ(criteria->sortBy(), quint64(QMFilteredEntriesSortByEntryDate));

    criteria->setSharedJournalsEntriesFilter(QMSharedJournalsEntriesFilterShared);
    // Drops the notification of the setup call, so that the next take() shows only what the
    // journals change causes.
    changes.take();
    criteria->setJournals(QSet<QMJournal*> { byDate });
    // The shared filter is reset to 0 by the new selection. sortBy is not posted, because it was
    // at the entry date already and byDate asks for the same.
    EXPECT_EQ(changes.take(), QStringList({ "sharedJournalsEntriesFilter", "journals" }));
    EXPECT_EQ(criteria->sharedJournalsEntriesFilter(), 0);

    // A flat order set by the caller gives way at the next journals change.
    criteria->setSortBy(QMFilteredEntriesSortByEditDateFlat);
    changes.take();
    criteria->setJournals(QSet<QMJournal*> { byDate, byEdit });
    EXPECT_EQ(changes.take(), QStringList({ "sortBy", "journals" }));
    EXPECT_EQ(criteria->sortBy(), 0u);
}

TEST_F(FilteredEntriesCriteria, the_trash_clears_every_filter_but_the_journal)
{
    CriteriaPtr criteria = make();
    // Set only to show that it survives: the sort direction is not a filter, so the trash leaves
    // it alone.
    criteria->setSortAscending(true);
    criteria->setStarred(true);
    criteria->setTags(QSet<QMTag*> { red });
    criteria->setRegion(berlinRegion);
    criteria->setSearchKeyword(QStringLiteral("trip"));
    // Set last but cleared first, which shows that clearing goes by the canonical key order and
    // not by the order in which the filters were set.
    criteria->setStartDate(utc(2024, 1, 1));
    ASSERT_TRUE(criteria->hasCriteriaOtherThenJournals());
    CriteriaChangeRecorder changes(*criteria);

    // One trash journal in the selection is enough, even next to an ordinary one.
    criteria->setJournals(QSet<QMJournal*> { trash, byDate });
    // Cleared in canonical order, each with its own notification, all
    // before the journals.
    EXPECT_EQ(changes.take(), QStringList({ "startDate", "tags", "starred", "region", "searchKeyword", "journals" }));
    EXPECT_TRUE(criteria->isTrashJournalSelected());
    EXPECT_FALSE(criteria->hasCriteriaOtherThenJournals());
    EXPECT_TRUE(criteria->sortAscending());
    // Clearing leaves the tags without a value, not with an empty set.
    EXPECT_FALSE(criteria->tags().has_value());
}

TEST_F(FilteredEntriesCriteria, writing_nil_by_name)
{
    CriteriaPtr criteria = make();
    criteria->setStarred(true);
    criteria->setRegion(berlinRegion);
    // The value must differ from 0 here and on the next line, or writing nil would change nothing
    // and post nothing.
    criteria->setSortBy(2);
    criteria->setSharedJournalsEntriesFilter(1);
    criteria->setLocality(QStringLiteral("Berlin"));
    CriteriaChangeRecorder changes(*criteria);

    // noTags was never set, so writing nil to it succeeds without a notification. The result tells
    // whether the key is known, not whether a value changed: six keys return true and five are
    // posted.
    for (const char* key : { "starred", "region", "sortBy", "sharedJournalsEntriesFilter", "locality", "noTags" })
        EXPECT_TRUE(criteria->setNilValueForKey(QString::fromLatin1(key))) << key;
    // The context is a property but not a criteria key, so the write is turned down.
    EXPECT_FALSE(criteria->setNilValueForKey(QStringLiteral("context")));
    EXPECT_EQ(
        changes.take(), QStringList({ "starred", "region", "sortBy", "sharedJournalsEntriesFilter", "locality" }));
    EXPECT_FALSE(criteria->starred());
    EXPECT_FALSE(criteria->hasRegionSet());
    EXPECT_EQ(criteria->sortBy(), 0u);
    EXPECT_TRUE(criteria->locality().isNull());
}

TEST_F(FilteredEntriesCriteria, other_filters_than_journals)
{
    const QList<std::pair<const char*, std::function<void(QMFilteredEntriesCriteria&)>>> cases {
        { "journals, sort and shared filter",
            [&](QMFilteredEntriesCriteria& c) {
                // The journals have to come first, because a later journals change would reset the
                // sort order and the shared filter set below.
                c.setJournals(QSet<QMJournal*> { byDate });
                c.setSortBy(2);
                c.setSortAscending(true);
                c.setSharedJournalsEntriesFilter(2);
            } },
        { "an empty tag set",
            [&](QMFilteredEntriesCriteria& c) {
                // Adding and then removing the only tag leaves nothing to filter by, so this has
                // to count the same as tags that were never set.
                c.setTags(QSet<QMTag*> { red });
                c.removeTag(red);
            } },
        { "a null region", [](QMFilteredEntriesCriteria& c) { c.setRegion(MKCoordinateRegionNull); } },
    };
    for (const auto& [name, setup] : cases) {
        CriteriaPtr criteria = make();
        setup(*criteria);
        EXPECT_FALSE(criteria->hasCriteriaOtherThenJournals()) << name;
    }
    // The counterpart of the list above: a single one of these filters is enough to make the
    // answer true.
    const QList<std::pair<const char*, std::function<void(QMFilteredEntriesCriteria&)>>> filtering {
        { "starred", [](QMFilteredEntriesCriteria& c) { c.setStarred(true); } },
        { "region", [](QMFilteredEntriesCriteria& c) { c.setRegion(berlinRegion); } },
        { "tags", [&](QMFilteredEntriesCriteria& c) { c.setTags(QSet<QMTag*> { red }); } },
        { "keyword", [](QMFilteredEntriesCriteria& c) { c.setSearchKeyword(QStringLiteral("x")); } },
        { "end date", [](QMFilteredEntriesCriteria& c) { c.setEndDate(utc(2024, 1, 1)); } },
    };
    for (const auto& [name, setup] : filtering) {
        CriteriaPtr criteria = make();
        setup(*criteria);
        EXPECT_TRUE(criteria->hasCriteriaOtherThenJournals()) << name;
    }
}

// ---- Parent and child ----

TEST_F(FilteredEntriesCriteria, a_child_follows_its_parent_only_for_the_keys_it_does_not_own)
{
    CriteriaPtr parent = make();
    parent->setStarred(true);
    // The child follows journals alone and owns the other 35 keys. The value of starred was set on
    // the parent beforehand to show that owned keys are copied once, at creation.
    CriteriaPtr child = parent->childCriteriaByIgnoringAllExceptKeyArray({ QStringLiteral("journals") });
    ASSERT_TRUE(child->isChild());
    EXPECT_EQ(child->parent(), parent);
    EXPECT_TRUE(child->starred()) << "a child starts as a copy of its parent";
    EXPECT_EQ(parent->children(), QList<CriteriaPtr> { child });

    CriteriaChangeRecorder childChanges(*child);
    CriteriaChangeRecorder parentChanges(*parent);

    parent->setJournals(QSet<QMJournal*> { byEdit });
    // The parent adjusts its own sort order as a root does, so it posts two keys where the child
    // posts one.
    EXPECT_EQ(parentChanges.take(), QStringList({ "sortBy", "journals" }));
    // The child owns sortBy, so neither the parent's change nor its own
    // journals change touches it.
    EXPECT_EQ(childChanges.take(), QStringList({ "journals" }));
    EXPECT_EQ(child->journals(), QSet<QMJournal*> { byEdit });
    EXPECT_EQ(child->sortBy(), 0u);

    child->setStartDate(utc(2024, 1, 1));
    EXPECT_EQ(childChanges.take(), QStringList({ "startDate" }));
    // Changes travel from parent to child only. A key the child owns stays with it, and the parent
    // neither takes the value nor posts.
    EXPECT_FALSE(parent->startDate().isValid());
    EXPECT_EQ(parentChanges.take(), QStringList());

    // Direct changes to a followed key are refused.
    child->setJournals(QSet<QMJournal*> { byDate });
    // A refused write leaves the old value and posts nothing, so a caller that needs to know
    // beforehand has to ask canChangeCriteriaKey.
    EXPECT_EQ(child->journals(), QSet<QMJournal*> { byEdit });
    EXPECT_EQ(childChanges.take(), QStringList());
    EXPECT_FALSE(child->canChangeCriteriaKey(QStringLiteral("journals")));
    EXPECT_TRUE(child->canChangeCriteriaKey(QStringLiteral("starred")));
    // A name that is not a criteria key cannot be changed either, whether or not there is a
    // parent.
    EXPECT_FALSE(child->canChangeCriteriaKey(QStringLiteral("context")));

    // A key the child owns is not copied in.
    parent->setStarred(false);
    EXPECT_TRUE(child->starred());
}

TEST_F(FilteredEntriesCriteria, a_child_that_follows_the_sort_order_keeps_its_parents)
{
    CriteriaPtr parent = make();
    // The reverse of the previous test: here the listed key is the one the child owns, and it
    // follows the other 35.
    CriteriaPtr child = parent->childCriteriaByIgnoringKeyArray({ QStringLiteral("journals") });
    CriteriaChangeRecorder changes(*child);

    // Its own journal sorts by edit date, but sortBy is the parent's: the
    // adjustment is refused, and only the journals change.
    child->setJournals(QSet<QMJournal*> { byEdit });
    EXPECT_EQ(changes.take(), QStringList({ "journals" }));
    EXPECT_EQ(child->sortBy(), 0u);

    parent->setSortBy(QMFilteredEntriesSortByEditDateFlat);
    EXPECT_EQ(changes.take(), QStringList({ "sortBy" }));
    EXPECT_EQ(child->sortBy(), quint64(QMFilteredEntriesSortByEditDateFlat));
    // The parent's journals are not the child's.
    parent->setJournals(QSet<QMJournal*> { byDate });
    EXPECT_EQ(child->journals(), QSet<QMJournal*> { byEdit });
    // The parent's new journals reset its own sortBy from the flat order to the entry date, which
    // is 0. The child follows that key, so it receives the side effect without the journals that
    // caused it.
    EXPECT_EQ(changes.take(), QStringList({ "sortBy" }));
    EXPECT_EQ(child->sortBy(), 0u);
}

TEST_F(FilteredEntriesCriteria, changes_pass_down_a_chain_and_skip_released_children)
{
    CriteriaPtr root = make();
    CriteriaPtr child = root->childCriteriaByIgnoringKeyArray({ QStringLiteral("startDate") });
    // An empty set of ignored keys means the grandchild owns nothing and follows its parent in
    // every key.
    CriteriaPtr grandchild = child->childCriteriaByIgnoringKeySet({});
    CriteriaChangeRecorder grandchildChanges(*grandchild);

    root->setStarred(true);
    // This stops at the child, which owns startDate, while starred above passes through both
    // levels. The grandchild hears only of changes its direct parent makes.
    root->setStartDate(utc(2024, 1, 1));
    EXPECT_TRUE(grandchild->starred());
    EXPECT_FALSE(grandchild->startDate().isValid()) << "the child owns startDate and passes nothing on";
    EXPECT_EQ(grandchildChanges.take(), QStringList({ "starred" }));

    // A follower of a followed key takes its parent's changes of it.
    child->setStartDate(utc(2023, 1, 1));
    EXPECT_EQ(grandchild->startDate(), utc(2023, 1, 1));

    std::weak_ptr<QMFilteredEntriesCriteria> gone = child;
    // The grandchild is released before the child, so that no link from it can keep the child
    // alive when the weak pointer is checked.
    grandchild.reset();
    child.reset();
    EXPECT_TRUE(gone.expired()) << "a parent holds its children weakly";
    EXPECT_TRUE(root->children().isEmpty());
    // The parent still has to work after its children are gone: the change applies to the root and
    // passes over the expired entries.
    root->setStarred(false);
    EXPECT_FALSE(root->starred());
}

TEST_F(FilteredEntriesCriteria, invalid_owned_keys_are_dropped)
{
    CriteriaPtr parent = make();
    CriteriaPtr child = parent->childCriteriaByIgnoringKeySet({ QStringLiteral("starred"), QStringLiteral("bogus") });
    // Unknown names are filtered out on creation, so the stored set holds real keys only.
    EXPECT_EQ(child->ignoredParentCriteriaKeys(), QSet<QString> { QStringLiteral("starred") });
    // The only exception named is unknown, so no key is left to follow. The result is a child with
    // a parent that still owns all 36 keys.
    CriteriaPtr follower = parent->childCriteriaByIgnoringAllExceptKeySet({ QStringLiteral("bogus") });
    EXPECT_EQ(follower->ignoredParentCriteriaKeys(), QMFilteredEntriesCriteria::setOfAllCriteriaKeys());
}

// ---- Copying, equality, hash ----

TEST_F(FilteredEntriesCriteria, a_copy_is_an_equal_root_and_posts_nothing)
{
    CriteriaPtr parent = make();
    // This child owns nothing, so the values set on the parent below reach it by following, and
    // the copy is taken from values it did not set itself.
    CriteriaPtr criteria = parent->childCriteriaByIgnoringKeySet({});
    // Comes before the sort order and the shared filter, because a journals change would overwrite
    // both.
    parent->setJournals(QSet<QMJournal*> { byEdit });
    parent->setSortBy(QMFilteredEntriesSortByEditDateFlat);
    parent->setSharedJournalsEntriesFilter(QMSharedJournalsEntriesFilterShared);
    parent->setStarred(true);
    parent->setTags(QSet<QMTag*> { red, blue });
    parent->setRegion(berlinRegion);
    parent->setWeatherCodes(QSet<QString> { QStringLiteral("rain") });
    parent->setMatchesDate(QMWallClockDate(utc(2024, 1, 1), QTimeZone::utc()));

    int posted = 0;
    // The copy does not exist yet, so no recorder can be attached to it. The observer names no
    // sender instead and counts what is posted while copying.
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QMFilteredEntriesCriteriaChangedNotification, nullptr, {}, [&](const platform::Notification&) { ++posted; });
    CriteriaPtr copy = criteria->copy();
    EXPECT_EQ(posted, 0);
    // The journals setter's own adjustments do not survive in the copy.
    EXPECT_EQ(copy->sortBy(), quint64(QMFilteredEntriesSortByEditDateFlat));
    EXPECT_EQ(copy->sharedJournalsEntriesFilter(), qint64(QMSharedJournalsEntriesFilterShared));
    EXPECT_TRUE(copy->isEqual(*criteria));
    EXPECT_EQ(copy->hash(), criteria->hash());
    // The source could not change a single key, as it follows its parent in all of them. The copy
    // has no parent and owns every key.
    EXPECT_FALSE(copy->isChild());
    EXPECT_TRUE(copy->children().isEmpty());
    EXPECT_EQ(copy->ignoredParentCriteriaKeys(), QMFilteredEntriesCriteria::setOfAllCriteriaKeys());
    EXPECT_EQ(copy->context(), &context());
}

TEST_F(FilteredEntriesCriteria, copies_of_places)
{
    auto* saved = QMLocation::insertInManagedObjectContext(&context());
    saved->setPlaceName(QStringLiteral("Office"));
    // The user label is what sets this place apart from the plain one below, and the two are
    // treated differently: this one is shared by a copy, the other duplicated.
    saved->setUserLabel(QStringLiteral("Work"));
    auto* plain = QMLocation::insertInManagedObjectContext(&context());
    plain->setPlaceName(QStringLiteral("Café"));
    plain->setLatitudeValue(48.85);
    auto* home = QMNamedRegion::insertInManagedObjectContext(&context());
    home->setName(QStringLiteral("Home"));
    QMTestStore::save(context());

    CriteriaPtr criteria = make();
    criteria->setLocation(saved);
    CriteriaPtr copy = criteria->copy();
    EXPECT_EQ(copy->location(), saved) << "a saved place is shared";
    EXPECT_TRUE(copy->isEqual(*criteria));

    criteria->setLocation(plain);
    copy = criteria->copy();
    ASSERT_NE(copy->location(), nullptr);
    EXPECT_NE(copy->location(), plain);
    // The duplicate belongs to no context, so copying adds nothing to the store. Its values are
    // carried over, as the name and latitude show.
    EXPECT_EQ(copy->location()->managedObjectContext(), nullptr);
    EXPECT_EQ(copy->location()->placeName(), QStringLiteral("Café"));
    EXPECT_EQ(copy->location()->latitudeValue(), 48.85);
    // Places compare by which object they are and not by their contents, so a detached duplicate
    // makes the copy unequal to its source.
    EXPECT_FALSE(copy->isEqual(*criteria));
    // The detached copy lives as long as the criteria holding it.
    CriteriaPtr second = copy->copy();
    // The second criteria must keep the place valid after the first copy is gone, so ownership
    // cannot rest with the first copy alone.
    copy.reset();
    EXPECT_EQ(second->location()->placeName(), QStringLiteral("Café"));

    criteria->setLocation(nullptr);
    criteria->setNamedRegion(home);
    copy = criteria->copy();
    ASSERT_NE(copy->namedRegion(), nullptr);
    // A named region is duplicated even though it was saved, unlike the labelled place above, so
    // this copy is unequal to its source as well.
    EXPECT_NE(copy->namedRegion(), home);
    EXPECT_EQ(copy->namedRegion()->name(), QStringLiteral("Home"));
    EXPECT_FALSE(copy->isEqual(*criteria));
}

TEST_F(FilteredEntriesCriteria, equal_across_contexts_and_parents)
{
    std::unique_ptr<QMManagedObjectContext> other = store.newPrivateContext();
    CriteriaPtr mine = make();
    CriteriaPtr theirs;
    // The work on the second context runs inside performAndWait, which returns only when the block
    // is done, so theirs is filled in before it is compared.
    other->performAndWait([&] {
        theirs = QMFilteredEntriesCriteria::criteriaWithContext(other.get());
        // The same stored tag, but a different object in the other context. The qualified call
        // names the objectID() of the base class, whatever QMTag declares under that name.
        auto* otherRed = static_cast<QMTag*>(other->objectWithID(red->platform::ManagedObject::objectID()));
        theirs->setTags(QSet<QMTag*> { otherRed });
        theirs->setStarred(true);
        theirs->setStartDate(utc(2024, 1, 1));
        theirs->setRegion(berlinRegion);
    });
    CriteriaPtr parent = make();
    // Owning all the keys lets the child accept the direct writes below, while it still has a
    // parent. Having one must not affect equality or the hash.
    CriteriaPtr child = parent->childCriteriaByIgnoringKeySet(QMFilteredEntriesCriteria::setOfAllCriteriaKeys());
    for (const CriteriaPtr& c : { mine, child }) {
        c->setTags(QSet<QMTag*> { red });
        c->setStarred(true);
        c->setStartDate(utc(2024, 1, 1));
        c->setRegion(berlinRegion);
    }
    // The two tag sets hold different pointers to the same stored tag, so comparing and hashing
    // must go by the stored object and not by address.
    EXPECT_TRUE(mine->isEqual(*theirs));
    EXPECT_EQ(mine->hash(), theirs->hash());
    EXPECT_TRUE(mine->isEqual(*child));
    EXPECT_EQ(mine->hash(), child->hash());

    // Objects of another context are stored as this criteria's own.
    CriteriaPtr adopted = make();
    QMTag* otherBlue = nullptr;
    other->performAndWait(
        [&] { otherBlue = static_cast<QMTag*>(other->objectWithID(blue->platform::ManagedObject::objectID())); });
    adopted->setTags(QSet<QMTag*> { otherBlue });
    // The pointer from the other context was replaced by this context's own object for the same
    // tag, so the getter never hands out the foreign one.
    EXPECT_EQ(adopted->tags(), QSet<QMTag*> { blue });
}

TEST_F(FilteredEntriesCriteria, day_filters_compare_and_hash_by_the_wall_clock_reading)
{
    const QTimeZone paris("Europe/Paris");
    const QMWallClockDate nineInLondon(utc(2024, 1, 10, 9), QTimeZone::utc());
    // Nine in Paris in January is 08:00 UTC, an hour before the London value. The instants differ,
    // but both clocks read 9:00 on 10 January, and that reading is what counts.
    const QMWallClockDate nineInParis(QDateTime(QDate(2024, 1, 10), QTime(9, 0), paris), paris);
    const QMWallClockDate tenInLondon(utc(2024, 1, 10, 10), QTimeZone::utc());
    CriteriaPtr london = make();
    CriteriaPtr inParis = make();
    CriteriaPtr later = make();
    london->setMatchesDate(nineInLondon);
    inParis->setMatchesDate(nineInParis);
    later->setMatchesDate(tenInLondon);
    EXPECT_TRUE(london->isEqual(*inParis));
    EXPECT_EQ(london->hash(), inParis->hash());
    EXPECT_FALSE(london->isEqual(*later));

    // The same reading is no change.
    CriteriaChangeRecorder changes(*london);
    // The setter uses the same comparison as isEqual: a different instant with the same reading is
    // no change and posts nothing.
    london->setMatchesDate(nineInParis);
    EXPECT_EQ(changes.take(), QStringList());
}

TEST_F(FilteredEntriesCriteria, every_key_takes_part_in_equality)
{
    const QMWallClockDate day(utc(2024, 5, 1), QTimeZone::utc());
    auto* place = QMLocation::insertInManagedObjectContext(&context());
    auto* region = QMNamedRegion::insertInManagedObjectContext(&context());
    const QList<std::pair<QString, std::function<void(QMFilteredEntriesCriteria&)>>> changes {
        { "journals",
            [&](auto& c) {
                // Both journals together keep sortBy at the entry date. With byEdit alone the sort
                // order would change too, and the difference would not rest on the journals only.
                c.setJournals(QSet<QMJournal*> { byDate, byEdit });
            } },
        { "startDate", [](auto& c) { c.setStartDate(utc(2024, 1, 1)); } },
        { "endDate", [](auto& c) { c.setEndDate(utc(2024, 1, 1)); } },
        { "tags", [&](auto& c) { c.setTags(QSet<QMTag*> { red }); } },
        { "matchAllTags", [](auto& c) { c.setMatchAllTags(true); } },
        { "sortAscending", [](auto& c) { c.setSortAscending(!c.sortAscending()); } },
        { "sortBy", [](auto& c) { c.setSortBy(1); } },
        { "starred", [](auto& c) { c.setStarred(true); } },
        { "published", [](auto& c) { c.setPublished(true); } },
        { "region", [](auto& c) { c.setRegion(berlinRegion); } },
        { "activityName", [](auto& c) { c.setActivityName(QStringLiteral("Walking")); } },
        { "noActivity", [](auto& c) { c.setNoActivity(true); } },
        { "hasMusic", [](auto& c) { c.setHasMusic(true); } },
        { "searchKeyword", [](auto& c) { c.setSearchKeyword(QStringLiteral("x")); } },
        { "matchesOnThisDay", [&](auto& c) { c.setMatchesOnThisDay(day); } },
        { "matchesDate", [&](auto& c) { c.setMatchesDate(day); } },
        { "location", [&](auto& c) { c.setLocation(place); } },
        { "noLocation", [](auto& c) { c.setNoLocation(true); } },
        { "locality", [](auto& c) { c.setLocality(QStringLiteral("Berlin")); } },
        { "namedRegion", [&](auto& c) { c.setNamedRegion(region); } },
        { "promptID", [](auto& c) { c.setPromptID(QStringLiteral("P")); } },
        { "allPrompts", [](auto& c) { c.setAllPrompts(true); } },
        { "noTags", [](auto& c) { c.setNoTags(true); } },
        { "hasAudio", [](auto& c) { c.setHasAudio(true); } },
        { "hasVideo", [](auto& c) { c.setHasVideo(true); } },
        { "hasPDF", [](auto& c) { c.setHasPDF(true); } },
        { "hasPhoto", [](auto& c) { c.setHasPhoto(true); } },
        { "weatherCodes", [](auto& c) { c.setWeatherCodes(QSet<QString> { QStringLiteral("rain") }); } },
        { "noWeather", [](auto& c) { c.setNoWeather(true); } },
        { "creationDevice", [](auto& c) { c.setCreationDevice(QStringLiteral("Mac")); } },
        { "noCreationDevice", [](auto& c) { c.setNoCreationDevice(true); } },
        { "hasChecklist", [](auto& c) { c.setHasChecklist(true); } },
        { "associatedTemplate", [](auto& c) { c.setAssociatedTemplate(QStringLiteral("T")); } },
        { "sharedJournalsEntriesFilter", [](auto& c) { c.setSharedJournalsEntriesFilter(2); } },
    };
    const CriteriaPtr base = make();
    for (const auto& [key, change] : changes) {
        CriteriaPtr changed = make();
        CriteriaChangeRecorder posted(*changed);
        change(*changed);
        // Checked with contains because a setter may post other keys besides its own, as
        // setJournals can do with sortBy.
        EXPECT_TRUE(posted.take().contains(key)) << key.toStdString();
        EXPECT_FALSE(changed->isEqual(*base)) << key.toStdString();
        // Stricter than a hash has to be, since unequal values may share one. It catches a key
        // that is compared but left out of the hash.
        EXPECT_NE(changed->hash(), base->hash()) << key.toStdString();
        // Writing nil by name brings it back.
        if (key != "sortAscending") {
            changed->setNilValueForKey(key);
            // Nil has to restore the exact default. A leftover such as an empty text in place of a
            // null one could still make the criteria unequal to the base.
            EXPECT_TRUE(changed->isEqual(*base)) << key.toStdString();
            EXPECT_EQ(changed->hash(), base->hash()) << key.toStdString();
        }
    }
}

} // namespace
