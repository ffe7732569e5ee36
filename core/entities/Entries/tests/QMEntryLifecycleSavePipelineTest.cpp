// The entry save pipeline keeps the reference records of entry links in step
// with the saved text, and only when the text changed.

#include "core/entities/Entries/tests/QMEntryContentTestSupport.h"

#include "core/entities/Entries/Entry/QMEntryFeatureFlags.h"
#include "core/entities/Entries/Entry/QMEntryReference.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/entities/Tags/QMTag.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace entrycontent;

namespace {

using StoredReference = std::pair<QString, QString>; // entryID, referencing entry's uuid

// Checks what a save does to an entry beyond storing it: the reference records made from the links
// in its text, and the feature flag that follows a developer preference. The tests edit entries in
// the main context and save, and storedReferences then reads the records back through a second
// context as pairs of linked identifier and linking entry. A pair whose second part is null is a
// record that has lost its entry. Because the pairs form a set, two equal records look like one,
// so tests that care about doubles also count relatedEntryReferences on the entry.
class QMEntrySavePipelineTest : public ::testing::Test {
protected:
    QMTestStore store;

    // The save already runs the pipeline, so an entry whose text has a link comes back with its
    // reference made. Later edits in a test are then updates of a stored entry.
    QMEntry* savedEntry(const QString& markdown)
    {
        QMEntry* entry = newEntry(store, markdown);
        QMTestStore::save(store.mainContext());
        return entry;
    }

    // Every reference record in the store, read through a fresh context so
    // only saved state counts.
    QSet<StoredReference> storedReferences()
    {
        auto reader = store.newPrivateContext();
        QSet<StoredReference> found;
        reader->performAndWait([&] {
            const auto fetched = reader->executeFetchRequest(QMEntryReference::fetchRequest());
            EXPECT_TRUE(fetched.ok());
            if (!fetched)
                return;
            for (platform::ManagedObject* object : fetched->objects) {
                // The fetch request asks for reference records alone, which is what makes the
                // unchecked cast valid.
                auto* reference = static_cast<QMEntryReference*>(object);
                QMEntry* referencing = reference->referencingEntry();
                found.insert({ reference->entryID(), referencing ? referencing->uuid() : QString() });
            }
        });
        return found;
    }
};

TEST_F(QMEntrySavePipelineTest, saving_a_text_edit_mirrors_the_links_as_references)
{
    QMEntry* target = savedEntry(QStringLiteral("Target"));
    QMEntry* other = savedEntry(QStringLiteral("Other"));
    QMEntry* entry = savedEntry(QStringLiteral("Plain"));
    // Text without links makes no references, so whatever is found later comes from the edit
    // below.
    ASSERT_TRUE(storedReferences().isEmpty());

    // Three links to two entries: target is linked twice and other once. The save has to make two
    // records, not three.
    entry->setMarkdownText(QStringLiteral("See ") + entrycontent::entryLink(target->uuid()) + QStringLiteral(" and ")
        + entrycontent::entryLink(target->uuid()) + QStringLiteral(" and ") + entrycontent::entryLink(other->uuid()));
    QMTestStore::save(store.mainContext());
    EXPECT_EQ(storedReferences(),
        (QSet<StoredReference> { { target->uuid(), entry->uuid() }, { other->uuid(), entry->uuid() } }));
    EXPECT_EQ(entry->relatedEntryReferences().size(), 2) << "one reference per linked entry";

    entry->setMarkdownText(QStringLiteral("Only ") + entrycontent::entryLink(other->uuid()));
    QMTestStore::save(store.mainContext());
    // The record for target must be deleted, not just unlinked. An unlinked one would still be
    // found, as target's identifier paired with a null string.
    EXPECT_EQ(storedReferences(), (QSet<StoredReference> { { other->uuid(), entry->uuid() } }));
    EXPECT_FALSE(store.mainContext().hasChanges()) << "the pipeline leaves nothing unsaved";
}

TEST_F(QMEntrySavePipelineTest, a_tags_only_edit_leaves_the_references_alone)
{
    // No entry has either of these identifiers. A reference is made from the link in the text
    // alone, whether or not the linked entry exists.
    const QString linked = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1");
    const QString stale = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB2");
    QMEntry* entry = savedEntry(entrycontent::entryLink(linked));
    ASSERT_EQ(entry->relatedEntryReferences().size(), 1);
    // A reference that no longer matches the text shows whether the next
    // save recomputes them.
    QMEntryReference* reference = entry->relatedEntryReferences().first();
    reference->setEntryID(stale);
    // This save already leaves the altered reference alone, since the entry's text hasn't changed.
    QMTestStore::save(store.mainContext());

    // Changes the entry but not its text, so the save does handle the entry and has to decide
    // against recomputing.
    entry->tagsSet().add(QMTag::tagWithName(QStringLiteral("travel"), store.mainContext()));
    QMTestStore::save(store.mainContext());

    // Had the references been recomputed, the pair would hold the linked identifier again and the
    // stale one would be gone.
    EXPECT_EQ(storedReferences(), (QSet<StoredReference> { { stale, entry->uuid() } }));
    ASSERT_EQ(entry->relatedEntryReferences().size(), 1);
    // The same object, so the record wasn't deleted and made anew with equal values.
    EXPECT_EQ(entry->relatedEntryReferences().first(), reference);
}

TEST_F(QMEntrySavePipelineTest, a_deleted_entry_makes_no_references)
{
    const QString first = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1");
    const QString second = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB2");
    // Has the same link as the doomed entry, which shows that a deletion takes just the references
    // of its own entry.
    QMEntry* keeper = savedEntry(entrycontent::entryLink(first));
    QMEntry* doomed = savedEntry(entrycontent::entryLink(first));
    const QString keeperID = keeper->uuid();
    ASSERT_EQ(storedReferences().size(), 2);

    // The new text and the deletion reach the pipeline in one save, so it meets an entry that has
    // changed text and is deleted as well.
    doomed->setMarkdownText(entrycontent::entryLink(second));
    store.mainContext().deleteObject(doomed);
    QMTestStore::save(store.mainContext());

    EXPECT_EQ(storedReferences(), (QSet<StoredReference> { { first, keeperID } }))
        << "the deleted entry's references go with it and none is made for its new text";
}

TEST_F(QMEntrySavePipelineTest, the_developer_test_flag_follows_its_preference_from_one_save_to_the_next)
{
    // The shared preferences belong to the whole process, so they are made here just when nothing
    // has set them yet.
    if (!QMPrefs::sharedPrefs()) {
        auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(
            QStringLiteral("com.quillmark.tests.savepipeline"), QStringLiteral("QM"));
        ASSERT_TRUE(prefs.ok());
        QMPrefs::setSharedPrefs(*prefs);
    }
    QMPrefs& prefs = *QMPrefs::sharedPrefs();
    // Kept so that the last line can put it back, as the setting would otherwise outlive this
    // test.
    const bool saved = prefs.dev_shouldUseDevTestFeatureFlag();
    const QString testFlag = QMEntryFeatureFlags(QMEntryFeatureFlags::dev_testFlag).stringValue();
    // Each step edits every entry, then saves them together.
    const struct {
        const char* name;
        bool preference;
        QString expected;
    } steps[] = {
        { "on", true, testFlag },
        { "turned off before the next save", false, QString() },
        { "on again", true, testFlag },
    };
    // Neither entry is saved yet, so the first step covers newly inserted entries and the other
    // two cover updates.
    QMEntry* first = newEntry(store, QStringLiteral("One"));
    QMEntry* second = newEntry(store, QStringLiteral("Two"));
    // Runs on across the steps, giving the texts "Edit 1" to "Edit 6", so each save finds a real
    // text change in both entries.
    int edit = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        prefs.setDev_shouldUseDevTestFeatureFlag(step.preference);
        for (QMEntry* entry : { first, second })
            entry->setMarkdownText(QStringLiteral("Edit %1").arg(++edit));
        QMTestStore::save(store.mainContext());
        // The preference has to be read again for each save. A value kept from the step before
        // would give the wrong flag in the second step and again in the third.
        EXPECT_EQ(first->featureFlagsString(), step.expected);
        EXPECT_EQ(second->featureFlagsString(), step.expected);
    }
    // The checks in the loop don't end the test when they fail, so this line is reached in that
    // case too.
    prefs.setDev_shouldUseDevTestFeatureFlag(saved);
}

} // namespace
