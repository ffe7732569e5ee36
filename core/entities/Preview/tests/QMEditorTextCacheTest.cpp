// The editor text cache: finding text through any object of an entry, what drops it, clearing, and
// editability.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Preview/QMEditorTextCache.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

namespace {

class QMEditorTextCacheTest : public ::testing::Test {
protected:
    QMTestStore store;
    platform::ManagedObjectContext& context() { return store.mainContext(); }

    QMEntry* savedEntry(const QString& markdown)
    {
        if (!m_journal) {
            m_journal = QMJournal::journalWithName(QStringLiteral("Travel"), context());
        }
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(m_journal);
        entry->setMarkdownText(markdown);
        saveAndDeliver();
        return entry;
    }
    // Saves, then lets the observer's queued deliveries run.
    void saveAndDeliver()
    {
        QMTestStore::save(context());
        deliver();
    }
    static void deliver()
    {
        for (int i = 0; i < 3; ++i)
            platform::DispatchQueue::drainMainQueue();
    }
    static std::shared_ptr<const platform::AttributedString> text(const QString& s)
    {
        return std::make_shared<const platform::AttributedString>(s);
    }

    QMJournal* m_journal = nullptr;
};

TEST_F(QMEditorTextCacheTest, a_stored_text_is_found_through_any_object_of_the_same_entry)
{
    QMEditorTextCache cache(&context());
    QMEntry* entry = savedEntry(QStringLiteral("hello"));
    EXPECT_EQ(cache.attributedStringForEntry(entry), nullptr);
    const auto hello = text(QStringLiteral("hello"));
    cache.setAttributedStringForEntry(hello, entry);
    EXPECT_EQ(cache.attributedStringForEntry(entry), hello);

    auto other = store.newPrivateContext();
    other->performAndWait([&] {
        auto* same = static_cast<QMEntry*>(other->objectWithID(entry->objectID()));
        ASSERT_NE(same, nullptr);
        EXPECT_NE(same, entry);
        EXPECT_EQ(cache.attributedStringForEntry(same), hello);
    });

    const auto replaced = text(QStringLiteral("again"));
    cache.setAttributedStringForEntry(replaced, entry);
    EXPECT_EQ(cache.attributedStringForEntry(entry), replaced);
}

TEST_F(QMEditorTextCacheTest, only_changes_of_the_body_drop_the_text)
{
    const struct {
        const char* name;
        std::function<void(QMEntry*)> change;
        bool kept;
    } cases[] = {
        { "starred", [](QMEntry* e) { e->setStarredValue(true); }, true },
        { "date", [](QMEntry* e) { e->setCreationDate(QDateTime::fromSecsSinceEpoch(1'700'000'000)); }, true },
        { "markdown", [](QMEntry* e) { e->setMarkdownText(QStringLiteral("changed")); }, false },
        { "rich text", [](QMEntry* e) { e->setRichTextJSON(QStringLiteral("{\"contents\":[]}")); }, false },
    };
    QMEditorTextCache cache(&context());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMEntry* entry = savedEntry(QStringLiteral("body"));
        QMEntry* bystander = savedEntry(QStringLiteral("other"));
        cache.setAttributedStringForEntry(text(QStringLiteral("body")), entry);
        cache.setAttributedStringForEntry(text(QStringLiteral("other")), bystander);
        c.change(entry);
        saveAndDeliver();
        EXPECT_EQ(cache.attributedStringForEntry(entry) != nullptr, c.kept);
        EXPECT_NE(cache.attributedStringForEntry(bystander), nullptr);
    }
}

TEST_F(QMEditorTextCacheTest, deleting_or_refreshing_an_entry_drops_its_text_only_and_clearing_drops_all)
{
    QMEditorTextCache cache(&context());
    QMEntry* deleted = savedEntry(QStringLiteral("a"));
    QMEntry* refreshed = savedEntry(QStringLiteral("b"));
    QMEntry* kept = savedEntry(QStringLiteral("c"));
    for (QMEntry* entry : { deleted, refreshed, kept })
        cache.setAttributedStringForEntry(text(entry->markdownText()), entry);

    cache.entryWasRefreshed(refreshed);
    EXPECT_EQ(cache.attributedStringForEntry(refreshed), nullptr);
    const platform::ManagedObjectID deletedID = deleted->objectID();
    context().deleteObject(deleted);
    saveAndDeliver();
    EXPECT_EQ(cache.load(kept).text->string(), QStringLiteral("c"));
    auto other = store.newPrivateContext();
    other->performAndWait([&] {
        // A new entry object of the deleted one's ID finds nothing.
        EXPECT_EQ(cache.attributedStringForEntry(static_cast<QMEntry*>(other->objectWithID(deletedID))), nullptr);
    });

    cache.clearCache();
    EXPECT_EQ(cache.attributedStringForEntry(kept), nullptr);
}

TEST_F(QMEditorTextCacheTest, a_hit_still_answers_the_editability_of_this_moment)
{
    QMEditorTextCache cache(&context());
    QMEntry* entry = savedEntry(QStringLiteral("plans"));
    cache.setAttributedStringForEntry(text(QStringLiteral("plans")), entry);
    QMEditorTextCache::Load load = cache.load(entry);
    ASSERT_NE(load.text, nullptr);
    EXPECT_TRUE(load.userEditable);

    // In the Trash: the Trash list caches the text again, and a hit must
    // not make the entry editable.
    ASSERT_TRUE(entry->moveToTrash());
    saveAndDeliver();
    cache.setAttributedStringForEntry(text(QStringLiteral("plans")), entry);
    load = cache.load(entry);
    ASSERT_NE(load.text, nullptr);
    EXPECT_FALSE(load.userEditable);

    QMEntry* revision = savedEntry(QStringLiteral("old"));
    revision->isEntryRevision = true;
    cache.setAttributedStringForEntry(text(QStringLiteral("old")), revision);
    EXPECT_FALSE(cache.load(revision).userEditable);
    EXPECT_TRUE(cache.load(savedEntry(QStringLiteral("uncached"))).userEditable);
    EXPECT_FALSE(cache.load(nullptr).userEditable);
    EXPECT_EQ(cache.load(nullptr).text, nullptr);

    // An override the user gave makes a read-only entry editable.
    revision->overrideFeatureFlagEditability = true;
    EXPECT_TRUE(cache.load(revision).userEditable);
}

} // namespace
