// Tag names, lookups, lists, counts, frequency order and hashtag validity.

#include "core/entities/Tags/QMTag.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <gtest/gtest.h>

using platform::Expression;
using platform::ManagedObjectContext;

namespace {

// The journal is inserted without a save, so a test has to save the context itself before it can
// treat the journal as stored.
QMJournal* journalNamed(ManagedObjectContext& context, const QString& name)
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(name);
    return journal;
}

// `count` new entries of `journal`, each carrying `tags`.
void addEntries(ManagedObjectContext& context, QMJournal* journal, int count, const QList<QMTag*>& tags)
{
    // A count of 0 adds nothing, which the frequency table relies on for its unused tags. An empty
    // `tags` still makes entries, just untagged ones.
    for (int i = 0; i < count; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        for (QMTag* tag : tags)
            entry->addTagsObject(tag);
    }
}

// List order and repeats are kept, so comparing the result with a QStringList checks the sort
// order as well as the membership.
QStringList tagNamesOf(const QList<QMTag*>& tags)
{
    QStringList names;
    for (QMTag* tag : tags)
        names.append(tag->name());
    return names;
}

} // namespace

TEST(QMTagNames, normalized_name_is_the_lower_case_form)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    struct Case {
        QString name;
        QString normalized;
    };
    // Lower-casing must leave white space alone, so the double space survives. The last name grows
    // from 8 code units to 9, so code can't assume that a name and its normalizedName have equal
    // length.
    const QList<Case> cases {
        { QStringLiteral("Work"), QStringLiteral("work") },
        { QStringLiteral("Two  Words"), QStringLiteral("two  words") },
        // Dotted capital I lower-cases to i and a combining dot: two units.
        { QString(QChar(0x0130)) + QStringLiteral("stanbul"), QStringLiteral("i\u0307stanbul") },
    };
    for (const Case& c : cases) {
        QMTag* tag = QMTag::createTagWithName(c.name, context);
        EXPECT_EQ(tag->name(), c.name);
        EXPECT_EQ(tag->normalizedName(), c.normalized) << c.name.toStdString();
        // The identifier keeps the original spelling. With the normalized form, tags differing
        // only in case would share one.
        EXPECT_EQ(tag->globalIdentifier(), c.name);
    }
}

TEST(QMTagLookups, tag_with_name_trims_and_matches_case_exactly)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMTag* work = QMTag::createTagWithName(QStringLiteral("Work"), context);
    QMTestStore::save(context);

    // Comparing pointers shows that the saved tag itself was found; a newly created "Work" would
    // have the same name but fail here.
    EXPECT_EQ(QMTag::tagWithName(QStringLiteral("  Work \n"), context), work);
    // "work" differs from the stored "Work" in case, so this call creates a second tag, which
    // stays unsaved for the rest of the test.
    QMTag* lower = QMTag::tagWithName(QStringLiteral("work"), context);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(lower, work);
    EXPECT_EQ(lower->name(), QStringLiteral("work"));
    EXPECT_EQ(QMTag::existingTagWithName(QStringLiteral("WORK"), context), nullptr);

    // Three names give two tags: "Travel" and " Travel" trim to one new tag, and "Work" finds the
    // saved one.
    const QSet<QMTag*> tags = QMTag::tagsWithNames(
        { QStringLiteral("Travel"), QStringLiteral(" Travel"), QStringLiteral("Work") }, context);
    EXPECT_EQ(tags.size(), 2);
    EXPECT_TRUE(tags.contains(work));
    // The three are "Work", "work" and "Travel". Two of them are unsaved, so the count has to
    // include pending objects, and the failed "WORK" lookup must have created nothing.
    EXPECT_EQ(QMTag::tagCountInContext(context), 3u);
}

TEST(QMTagLookups, a_batch_of_names_finds_saved_and_unsaved_tags_and_makes_each_missing_one_once)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // One tag is in the store and the other exists just in the context; a lookup that consulted
    // one of the two places would create a duplicate.
    QMTag* saved = QMTag::createTagWithName(QStringLiteral("saved"), context);
    QMTestStore::save(context);
    QMTag* pending = QMTag::createTagWithName(QStringLiteral("pending"), context);

    // More names than one fetch takes, the known ones at both ends.
    QStringList names { QStringLiteral(" saved") };
    for (int i = 0; i < 20000; ++i)
        names.append(QStringLiteral("tag %1").arg(i));
    // "pending\n" trims to the unsaved tag, "tag 7" repeats a name from the loop, and "Saved" is a
    // new tag because matching respects case.
    names.append({ QStringLiteral("pending\n"), QStringLiteral("tag 7"), QStringLiteral("Saved") });
    const QSet<QMTag*> tags = QMTag::tagsWithNames(names, context);
    // The list holds 1 + 20000 + 3 = 20004 names. The repeated "tag 7" gives no tag of its own,
    // which leaves 20003.
    EXPECT_EQ(tags.size(), 20003);
    EXPECT_TRUE(tags.contains(saved));
    EXPECT_TRUE(tags.contains(pending));
    EXPECT_EQ(QMTag::tagCountInContext(context), 20003u) << "a tag was made twice";
    // Distinct pointers could still carry equal names, so the names are gathered in a set of their
    // own to rule out two tags with one name.
    QSet<QString> tagNames;
    for (QMTag* tag : tags)
        tagNames.insert(tag->name());
    EXPECT_EQ(tagNames.size(), 20003);
    EXPECT_TRUE(tagNames.contains(QStringLiteral("tag 19999")));
    EXPECT_TRUE(tagNames.contains(QStringLiteral("Saved")));

    // Asked again once saved, every tag is found.
    QMTestStore::save(context);
    // The sets hold pointers, so equality means that the same objects came back and none was
    // replaced by a new one.
    EXPECT_EQ(QMTag::tagsWithNames(names, context), tags);
    EXPECT_EQ(QMTag::tagCountInContext(context), 20003u);
}

TEST(QMTagLookups, ignoring_case_prefers_the_exact_spelling)
{
    struct Case {
        QStringList existing;
        QString asked;
        QString expected;
    };
    // In the first case both tags normalize to "work" and the exact spelling must win. The second
    // falls back to the sole other spelling, and the third finds nothing.
    const QList<Case> cases {
        { { QStringLiteral("WORK"), QStringLiteral("Work") }, QStringLiteral("Work"), QStringLiteral("Work") },
        { { QStringLiteral("WORK") }, QStringLiteral("Work"), QStringLiteral("WORK") },
        { { QStringLiteral("Home") }, QStringLiteral("Work"), QString() },
    };
    for (const Case& c : cases) {
        // Each case gets its own store; otherwise the "Work" tag of the first case would be found
        // in the later ones.
        QMTestStore store;
        ManagedObjectContext& context = store.mainContext();
        for (const QString& name : c.existing)
            QMTag::createTagWithName(name, context);
        QMTestStore::save(context);
        QMTag* found = QMTag::existingTagWithNameIgnoringCase(c.asked, context);
        // A null result is turned into a null string, which can't be mistaken for a find because
        // the tags in the table have non-empty names.
        EXPECT_EQ(found ? found->name() : QString(), c.expected) << c.existing.join(',').toStdString();
    }
}

TEST(QMTagLists, prefix_name_order_and_journal_filters)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* work = journalNamed(context, QStringLiteral("Work"));
    QMJournal* home = journalNamed(context, QStringLiteral("Home"));
    QMTag* travel = QMTag::createTagWithName(QStringLiteral("travel"), context);
    QMTag* trip = QMTag::createTagWithName(QStringLiteral("Trip"), context);
    // "alpha" is put on no entry, so it tells the queries that list every tag from those that need
    // an entry in a journal.
    QMTag::createTagWithName(QStringLiteral("alpha"), context);
    addEntries(context, work, 1, { travel });
    addEntries(context, home, 1, { trip });
    QMTestStore::save(context);

    // "TR" is lowered to "tr" and matches both tags. Ordering by name puts "Trip" first, since
    // capital T sorts before small t.
    EXPECT_EQ(tagNamesOf(QMTag::tagsBeginningWithString(QStringLiteral("TR"), context)),
        (QStringList { QStringLiteral("Trip"), QStringLiteral("travel") }));
    // Ordering by normalizedName reverses that pair, because "travel" comes before "trip".
    EXPECT_EQ(tagNamesOf(QMTag::tagsSortedByNameInContext(context)),
        (QStringList { QStringLiteral("alpha"), QStringLiteral("travel"), QStringLiteral("Trip") }));
    EXPECT_EQ(tagNamesOf(QMTag::tagsWithPredicate(QMTag::predicateForTagsWithPrefix(QStringLiteral("t")), context)),
        QStringList { QStringLiteral("travel") });

    EXPECT_EQ(QMTag::tagsInJournals({ work }, context), QList<QMTag*> { travel });
    EXPECT_EQ(QMTag::tagsInJournals({}, context).size(), 3) << "an empty journal list matches every tag";
    // An empty list counts 0 although tagsInJournals treats it as no filter. The optional is
    // spelled out because a bare {} would become nullopt, which counts every tag.
    EXPECT_EQ(QMTag::tagCountForJournals(std::optional<QList<QMJournal*>>(QList<QMJournal*> {}), context), 0u);
    EXPECT_EQ(
        QMTag::tagCountForJournals(std::optional<QList<QMJournal*>>(QList<QMJournal*> { work, home }), context), 2u);
    EXPECT_EQ(QMTag::tagCountForJournals(std::nullopt, context), 3u);
    // This predicate is tested against entries, not tags. Home's one entry carries "Trip", hence
    // 1.
    EXPECT_EQ(QMTag::tagCountForEntryPredicate(
                  Expression::keyPath(QMEntryRelationships::journal()).equalTo(home->objectID()), context),
        1u);
}

TEST(QMTagLists, the_tags_of_matching_entries_are_counted_with_none_saved_yet_or_only_unsaved)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* work = journalNamed(context, QStringLiteral("Work"));
    addEntries(context, work, 3, {});
    QMTestStore::save(context);
    // A lambda builds the predicate anew for each call, from the objectID the journal has at that
    // moment.
    const auto inWork = [&] { return Expression::keyPath(QMEntryRelationships::journal()).equalTo(work->objectID()); };
    // Three entries match here, so a result of 0 also shows that tags are counted rather than
    // entries.
    EXPECT_EQ(QMTag::tagCountForEntryPredicate(inWork(), context), 0u) << "entries, no tag";

    // A tag not saved yet counts as soon as a matching entry carries it.
    QMTag* idea = QMTag::createTagWithName(QStringLiteral("idea"), context);
    EXPECT_EQ(QMTag::tagCountForEntryPredicate(inWork(), context), 0u) << "a tag on no entry";
    addEntries(context, work, 1, { idea });
    EXPECT_EQ(QMTag::tagCountForEntryPredicate(inWork(), context), 1u);
    // Saving moves the tag from pending to stored, and the count must stay 1 instead of including
    // it from both sides.
    QMTestStore::save(context);
    EXPECT_EQ(QMTag::tagCountForEntryPredicate(inWork(), context), 1u);
    EXPECT_EQ(QMTag::tagCountForEntryPredicate(platform::Predicate::falsePredicate(), context), 0u);
}

TEST(QMTagLists, per_tag_entry_counts_are_limited_to_the_journals)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* work = journalNamed(context, QStringLiteral("Work"));
    QMJournal* home = journalNamed(context, QStringLiteral("Home"));
    QMTag* tag = QMTag::createTagWithName(QStringLiteral("shared"), context);
    addEntries(context, work, 2, { tag });
    addEntries(context, home, 3, { tag });
    // These four untagged entries raise home to 7 entries, but the tag's count over both journals
    // must remain 2 + 3 = 5.
    addEntries(context, home, 4, {});
    QMTestStore::save(context);

    EXPECT_EQ(tag->tagCountForJournals(QList<QMJournal*> { work }), 2u);
    EXPECT_EQ(tag->tagCountForJournals(QList<QMJournal*> { work, home }), 5u);
    EXPECT_EQ(tag->tagCountForJournals(QList<QMJournal*> {}), 0u);
}

TEST(QMTagFrequency, by_entry_count_then_name_with_unused_tags_last)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* work = journalNamed(context, QStringLiteral("Work"));
    QMJournal* home = journalNamed(context, QStringLiteral("Home"));
    struct Case {
        QString name;
        int workEntries;
        int homeEntries;
    };
    // The totals are 3, 5, 4, 4, 0 and 0. "beta" and "Beta" tie on purpose, as do the two unused
    // tags, so the order by name decides, with capitals first.
    const QList<Case> cases {
        { QStringLiteral("alpha"), 3, 0 },
        { QStringLiteral("Zeta"), 5, 0 },
        { QStringLiteral("beta"), 0, 4 },
        { QStringLiteral("Beta"), 4, 0 },
        { QStringLiteral("unused"), 0, 0 },
        { QStringLiteral("Aunused"), 0, 0 },
    };
    for (const Case& c : cases) {
        QMTag* tag = QMTag::createTagWithName(c.name, context);
        addEntries(context, work, c.workEntries, { tag });
        addEntries(context, home, c.homeEntries, { tag });
    }
    QMTestStore::save(context);

    EXPECT_EQ(tagNamesOf(QMTag::tagsSortedByFrequencyInJournals(std::nullopt, context)),
        (QStringList { QStringLiteral("Zeta"), QStringLiteral("Beta"), QStringLiteral("beta"), QStringLiteral("alpha"),
            QStringLiteral("Aunused"), QStringLiteral("unused") }));
    // Counts now come from work alone: 5, 4 and 3. "beta" has its 4 entries in home, so it drops
    // out together with the unused tags.
    EXPECT_EQ(tagNamesOf(QMTag::tagsSortedByFrequencyInJournals(QList<QMJournal*> { work }, context)),
        (QStringList { QStringLiteral("Zeta"), QStringLiteral("Beta"), QStringLiteral("alpha") }));
    EXPECT_EQ(tagNamesOf(QMTag::tagsSortedByFrequencyInJournals(QList<QMJournal*> { home }, context)),
        QStringList { QStringLiteral("beta") });
    // An empty list means no restriction here, so the unused tags are listed again.
    EXPECT_EQ(QMTag::tagsSortedByFrequencyInJournals(QList<QMJournal*> {}, context).size(), 6);
}

TEST(QMTagHashtag, valid_names_are_one_whole_hashtag)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    struct Case {
        QString name;
        bool valid;
    };
    // A name passes when one match spans it entirely: "two words" would need a match of length 9.
    // Digits are accepted beside letters, as in the second case, but not alone.
    const QList<Case> cases {
        { QStringLiteral("travel"), true },
        { QStringLiteral("caf\u00e9_2024"), true },
        { QStringLiteral("\u65c5\u884c"), true },
        { QStringLiteral("a\u00b7b"), true },
        { QStringLiteral("2024"), false },
        { QStringLiteral("two words"), false },
        { QStringLiteral("hash#tag"), false },
        { QStringLiteral("hash\uff03tag"), false },
        { QStringLiteral("hy-phen"), false },
        { QStringLiteral("\ufe0ftravel"), false },
        { QString(), false },
    };
    for (const Case& c : cases) {
        // The tag is inserted directly so that the last case can leave its name unset and reach
        // the early return for a null name.
        QMTag* tag = QMTag::insertInManagedObjectContext(&context);
        if (!c.name.isNull())
            tag->setName(c.name);
        EXPECT_EQ(tag->isValidHashtag(), c.valid) << c.name.toStdString();
    }
}
