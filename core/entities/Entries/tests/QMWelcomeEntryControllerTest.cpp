// The welcome entry: created once in a single empty default journal, or on
// request; the text comes from the core bundle's welcome.md.

#include "core/entities/Entries/QMWelcomeEntryController.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Checks when the welcome entry is created, what it contains, and that asking for it explicitly
// skips the conditions of the automatic path. Each test runs a controller over a temporary store
// and test preferences, then looks at the entries in the context and at the "has displayed" flag.
// The flag lives in the preferences and not in the store, so a test that uses several stores
// carries it from one to the next.
class WelcomeEntry : public ::testing::Test {
protected:
    QMTestStore store;
    // Initialised from `store`, so it has to stay declared after it.
    platform::ManagedObjectContext& context = store.mainContext();
    std::shared_ptr<QMPrefs> prefs;

    void SetUp() override
    {
        QMResult<std::shared_ptr<QMPrefs>> made = QMPrefs::createForTesting();
        ASSERT_TRUE(made.ok());
        prefs = *made;
        // The flag must start unset: with it set, the cases that expect no entry would pass
        // whatever the journals hold. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_FALSE(prefs->hasDisplayedWelcomeEntry());
    }

    // Finds entries by their type, so ordinary entries don't count. The check inside is an EXPECT
    // because ASSERT macros return without a value and fit void functions alone.
    QList<QMEntry*> welcomeEntries()
    {
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.predicate = platform::Expression::keyPath("entryType").equalTo("welcome-entry");
        QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        EXPECT_TRUE(result.ok());
        QList<QMEntry*> entries;
        for (platform::ManagedObject* object : result->objects)
            entries.append(static_cast<QMEntry*>(object));
        return entries;
    }

    static QString bundledText()
    {
        QFile file(QMCoreBundle::bundle().pathForResource("welcome", "md"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }
};

} // namespace

TEST_F(WelcomeEntry, is_added_once_to_a_single_empty_default_journal)
{
    QMWelcomeEntryController controller(context, *prefs);
    controller.addWelcomeEntryIfNeeded();
    const QList<QMEntry*> entries = welcomeEntries();
    // Fatal on purpose of the lines below, which index the first element.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->journal(), QMJournal::defaultJournalInContext(context));
    // A resource that can't be read gives an empty string; without this check, an entry with no
    // text would match it in the next line.
    EXPECT_FALSE(bundledText().isEmpty());
    EXPECT_EQ(entries[0]->markdownText(), bundledText());
    EXPECT_FALSE(context.hasChanges()) << "saved";
    EXPECT_TRUE(prefs->hasDisplayedWelcomeEntry());

    // By now the flag is set and the default journal has an entry, so the second call must leave
    // the count at 1.
    controller.addWelcomeEntryIfNeeded();
    EXPECT_EQ(welcomeEntries().size(), 1);
}

TEST_F(WelcomeEntry, is_not_due_with_two_journals_a_used_default_journal_or_the_flag_set)
{
    {
        for (const char* name : { "First", "Second" })
            QMJournal::insertInManagedObjectContext(&context)->setName(name);
        QMTestStore::save(context);
        // Confirms that the store holds exactly the two journals made here, so that their number
        // is what stops the entry.
        ASSERT_EQ(*context.countForFetchRequest(QMJournal::fetchRequestForVisibleJournals()), 2);
        QMWelcomeEntryController(context, *prefs).addWelcomeEntryIfNeeded();
        EXPECT_TRUE(welcomeEntries().isEmpty());
        EXPECT_FALSE(prefs->hasDisplayedWelcomeEntry());
    }
    // A second store is needed because the first one already has two journals, which would hide
    // the effect of a used journal.
    QMTestStore fresh;
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&fresh.mainContext());
        entry->setJournal(QMJournal::defaultJournalInContext(fresh.mainContext()));
        QMTestStore::save(fresh.mainContext());
        QMWelcomeEntryController(fresh.mainContext(), *prefs).addWelcomeEntryIfNeeded();
        // Counts entries of every type: the 1 is the entry inserted above.
        EXPECT_EQ(*fresh.mainContext().countForFetchRequest(QMEntry::fetchRequest()), 1);
        EXPECT_FALSE(prefs->hasDisplayedWelcomeEntry());
    }
    QMTestStore empty;
    // Set last, since the two cases before rely on it being unset. The third store is untouched,
    // the state in which the first test does get an entry, so the flag alone decides here.
    prefs->setHasDisplayedWelcomeEntry(true);
    QMWelcomeEntryController(empty.mainContext(), *prefs).addWelcomeEntryIfNeeded();
    EXPECT_EQ(*empty.mainContext().countForFetchRequest(QMEntry::fetchRequest()), 0);
}

TEST_F(WelcomeEntry, can_be_added_again_on_request)
{
    QMWelcomeEntryController controller(context, *prefs);
    controller.addWelcomeEntryIfNeeded();
    QMEntry* handed = nullptr;
    controller.addWelcomeEntry([&](QMEntry* entry) { handed = entry; });
    // Checked right after the call, so the callback has to run before addWelcomeEntry returns.
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->entryType(), "welcome-entry");
    // One entry from the automatic call and one from the request, although the flag was already
    // set.
    EXPECT_EQ(welcomeEntries().size(), 2);
    EXPECT_TRUE(prefs->hasDisplayedWelcomeEntry());
}

TEST_F(WelcomeEntry, without_the_text_resource_the_entry_has_no_text)
{
    // The path points at no file; the entry must still be created and handed over.
    QMWelcomeEntryController controller(context, *prefs, QStringLiteral("/nonexistent/welcome.md"));
    QMEntry* handed = nullptr;
    controller.addWelcomeEntry([&](QMEntry* entry) { handed = entry; });
    ASSERT_NE(handed, nullptr);
    EXPECT_TRUE(handed->markdownText().isEmpty()) << "no text beyond what a new entry has";
    EXPECT_EQ(welcomeEntries().size(), 1);
}
