// Entry drafts: change identifiers on publishing, flag-only publishes, publishing all drafts, and
// entries from prompts.
#include "core/entities/Body/EditorTextAttributesNode.h"
#include "core/entities/Body/EditorTextLineNode.h"
#include "core/entities/Body/EditorTextNode.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Queries/QMCreationDeviceObject.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Entries/tests/QMEntryContentTestSupport.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Journals/tests/JournalTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMSharedSettings.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include "platform/objectstore/predicate/Expression.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

using platform::Expression;
using platform::ManagedObjectContext;

namespace {

// The defaults read like a published entry, so a caller has to check `found` before it trusts
// `isDraft` or `changeID`. `found` stays false when the fetch fails, when it matches no entry or
// more than one, and when the object is not a QMEntry.
struct StoredEntry {
    bool found = false;
    bool isDraft = false;
    QString changeID;
};

// The entry with `uuid` as the store holds it, read through a fresh context.
StoredEntry storedEntry(platform::PersistentStoreCoordinator& coordinator, const QString& uuid)
{
    // The new context has none of the test's objects, so an edit still pending in the test's own
    // context does not show here. The cases that expect an unsaved flag rely on this.
    QMManagedObjectContext reader(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    reader.setPersistentStoreCoordinator(&coordinator);
    StoredEntry stored;
    // A private-queue context may be used only on its own queue. The call blocks until the block
    // has run, which is why locals can be captured by reference.
    reader.performAndWait([&] {
        const auto fetched = reader.executeFetchRequest(QMEntryQueries::fetchRequestWithPredicate(
            Expression::keyPath(QMEntryAttributes::uuid()).equalTo(Expression::constant(uuid))));
        // This leaves only the block; the function then returns `stored` with `found` still false.
        if (!fetched || fetched->objects.size() != 1)
            return;
        auto* entry = dynamic_cast<QMEntry*>(fetched->objects.first());
        if (!entry)
            return;
        // The values are copied out here because the entry belongs to `reader`, which ends with
        // this function.
        stored = { true, entry->isDraftValue(), entry->changeID() };
    });
    return stored;
}

// Builds the message that updateIsDraftValue is expected to log, which states the decision on the
// identifier directly. It must match word for word: (false, true) gives "Updating Draft Status to
// [false] - New ChangeID required [true]".
QString draftLogLine(bool newValue, bool renewal)
{
    return QStringLiteral("Updating Draft Status to [%1] - New ChangeID required [%2]")
        .arg(newValue ? "true" : "false", renewal ? "true" : "false");
}

// Installs preferences for the test (when the process has none) and puts
// back the values it changes.
class PromptPrefsScope {
public:
    // Declare the scope before the test sets preferences of its own, since the constructor first
    // records the current values and then clears them.
    PromptPrefsScope()
    {
        if (!QMPrefs::sharedPrefs()) {
            auto prefs = QMPrefs::createForTesting();
            // An EXPECT and not an ASSERT, because a fatal assertion returns from its function and
            // cannot be used in a constructor.
            EXPECT_TRUE(prefs.ok());
            if (prefs.ok())
                QMPrefs::setSharedPrefs(*prefs);
        }
        m_tags = QMPrefs::shared().preferredPromptTags();
        m_addLocation = QMPrefs::shared().addLocationAutomatically();
        m_promptJournal = QMSharedSettings::defaultSettings().preferredPromptJournal();
        // Neutral values from here on: no automatic location, no preferred tags and no preferred
        // journal, so that a test sees only what it sets itself.
        QMPrefs::shared().setAddLocationAutomatically(false);
        QMPrefs::shared().setPreferredPromptTags(QVariantList());
        QMSharedSettings::defaultSettings().setPreferredPromptJournal(QString());
    }
    ~PromptPrefsScope()
    {
        QMPrefs::shared().setPreferredPromptTags(m_tags);
        QMPrefs::shared().setAddLocationAutomatically(m_addLocation);
        QMSharedSettings::defaultSettings().setPreferredPromptJournal(m_promptJournal);
        // The daily prompt is cleared, not put back. The manager is shared by the process, while a
        // prompt given to it belongs to the context of one test. As a local of the test body, this
        // scope ends before the fixture's store does.
        QMSuggestedTemplateAndPromptManager::manager().setDailyPrompt(nullptr);
    }
    // A copy would write the recorded values back a second time.
    PromptPrefsScope(const PromptPrefsScope&) = delete;
    PromptPrefsScope& operator=(const PromptPrefsScope&) = delete;

private:
    QVariantList m_tags;
    bool m_addLocation = false;
    QString m_promptJournal;
};

class QMEntryDraftsTest : public ::testing::Test {
protected:
    QMTestStore store;
    ManagedObjectContext& context() { return store.mainContext(); }

    // Returns an entry that is already in the store, so a later storedEntry can find it and
    // pending changes can be told from saved ones. Without a journal the entry keeps whatever
    // insertion gave it.
    QMEntry* savedEntry(bool isDraft, QMJournal* journal = nullptr)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        if (journal)
            entry->setJournal(journal);
        entry->setIsDraftValue(isDraft);
        QMTestStore::save(context());
        return entry;
    }
    QMPrompt* prompt(const QString& id, const QString& content)
    {
        QMPrompt* prompt = QMPrompt::insertInManagedObjectContext(&context());
        prompt->setId(id);
        // A null string leaves the content unset, while an empty but non-null one would be set.
        if (!content.isNull())
            prompt->setContent(content);
        return prompt;
    }
};

// ---- updateIsDraftValue ----

TEST_F(QMEntryDraftsTest, publishing_renews_the_change_identifier_only_when_the_entry_moved_on)
{
    // Setting the flag to the value it already has changes nothing in the entry's data, but it
    // records the current change identifier in previouslySeenChangeIdentifier.
    const auto seen = [](QMEntry* entry, ManagedObjectContext&) { entry->updateIsDraftValue(true); };
    // `prepare` may be empty, in which case the entry is used just as savedEntry left it. `renews`
    // is the expected outcome.
    struct Case {
        const char* name;
        bool startsAsDraft;
        std::function<void(QMEntry*, ManagedObjectContext&)> prepare;
        bool newValue;
        bool renews;
    };
    // A new identifier is expected only when a draft is published and this object has seen no
    // identifier, has seen a different one, or was edited since. Publishing what is already
    // published, or turning an entry into a draft, keeps the identifier.
    const QList<Case> cases = {
        { "never seen by this entry object", true, {}, false, true },
        { "seen, only the flag changes", true, seen, false, false },
        { "seen, then edited and saved", true,
            [&](QMEntry* entry, ManagedObjectContext& context) {
                seen(entry, context);
                entry->setMarkdownText(QStringLiteral("edited"));
                // After this save nothing is pending, so the renewal cannot depend on unsaved
                // changes; the next case covers those.
                QMTestStore::save(context);
            },
            false, true },
        { "seen, with an unsaved edit", true,
            [&](QMEntry* entry, ManagedObjectContext& context) {
                seen(entry, context);
                entry->setMarkdownText(QStringLiteral("unsaved edit"));
            },
            false, true },
        { "seen, previously seen identifier differs", true,
            [](QMEntry* entry, ManagedObjectContext&) {
                entry->previouslySeenChangeIdentifier = QStringLiteral("OLD");
            },
            false, true },
        { "not a draft, published again", false, {}, false, false },
        { "marked as draft", false, {}, true, false },
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMEntry* entry = savedEntry(c.startsAsDraft);
        if (c.prepare)
            c.prepare(entry, context());
        const QString uuid = entry->uuid();
        // Read after `prepare`, which may save the entry. The comparison needs the identifier that
        // the entry has right before the call under test.
        const QString before = entry->changeID();
        ASSERT_FALSE(before.isEmpty());
        const bool hadChanges = context().hasChanges();

        // Created after `prepare`, whose own call to updateIsDraftValue would otherwise add its
        // line to the captured messages.
        storeside::LogCapture log;
        entry->updateIsDraftValue(c.newValue);

        EXPECT_TRUE(log.messages().contains(draftLogLine(c.newValue, c.renews)))
            << log.messages().join('\n').toStdString();
        EXPECT_EQ(entry->isDraftValue(), c.newValue);
        // What is recorded is the identifier from before the call, also when the call renews it.
        // After a renewal the recorded one therefore differs from the entry's current one.
        EXPECT_EQ(entry->previouslySeenChangeIdentifier, std::optional<QString>(before));
        const StoredEntry stored = storedEntry(store.coordinator(), uuid);
        ASSERT_TRUE(stored.found);
        if (c.renews) {
            EXPECT_NE(entry->changeID(), before);
            // A renewing publish saves the context itself, and an edit that was pending before the
            // call goes into the store with it.
            EXPECT_FALSE(context().hasChanges()) << "the context is saved";
            EXPECT_FALSE(stored.isDraft);
            EXPECT_EQ(stored.changeID, entry->changeID());
        } else {
            EXPECT_EQ(entry->changeID(), before);
            // For "seen, only the flag changes" this is false || true != false, so a change is
            // pending. For "not a draft, published again" it is false || false != false, so the
            // context stays clean.
            EXPECT_EQ(context().hasChanges(), hadChanges || c.startsAsDraft != c.newValue)
                << "nothing is saved; only a changed flag is pending";
            // The store still holds the flag the entry started with, because this path leaves
            // saving to the caller.
            EXPECT_EQ(stored.isDraft, c.startsAsDraft);
            EXPECT_EQ(stored.changeID, before);
        }
        QMTestStore::save(context());
    }
}

TEST_F(QMEntryDraftsTest, a_flag_only_publish_is_saved_later_without_a_new_change_identifier)
{
    QMEntry* entry = savedEntry(true);
    // Records the current identifier, so that the publish below counts as a change of the flag
    // alone.
    entry->updateIsDraftValue(true);
    const QString changeID = entry->changeID();
    entry->updateIsDraftValue(false);
    ASSERT_TRUE(context().hasChanges());

    QMTestStore::save(context());
    const StoredEntry stored = storedEntry(store.coordinator(), entry->uuid());
    EXPECT_FALSE(stored.isDraft);
    // The later save writes the flag but does not renew the identifier on its own account.
    EXPECT_EQ(stored.changeID, changeID);
}

TEST_F(QMEntryDraftsTest, the_previously_seen_identifier_lives_in_the_entry_object_only)
{
    QMEntry* entry = savedEntry(true);
    entry->updateIsDraftValue(true);
    ASSERT_TRUE(entry->previouslySeenChangeIdentifier.has_value());

    // The same entry in another context has not seen anything: publishing
    // it there renews its identifier.
    std::unique_ptr<QMManagedObjectContext> other = store.newPrivateContext();
    // Read from the main context's object before the other context publishes and saves its copy.
    const QString before = entry->changeID();
    other->performAndWait([&] {
        // The qualified call names the base class's objectID, whatever QMEntry itself declares
        // under that name. The result is a separate object for the same stored entry.
        auto* copy = dynamic_cast<QMEntry*>(other->objectWithID(entry->platform::ManagedObject::objectID()));
        ASSERT_NE(copy, nullptr);
        // The recorded identifier is a plain member of the C++ object and is not stored, so the
        // copy starts without one although `entry` has it.
        EXPECT_FALSE(copy->previouslySeenChangeIdentifier.has_value());
        copy->updateIsDraftValue(false);
        EXPECT_NE(copy->changeID(), before);
        EXPECT_FALSE(other->hasChanges());
    });
}

// ---- setAllDraftEntriesAsPublished ----

TEST(QMEntryDraftsPublishAll, clears_every_draft_in_the_store_and_keeps_change_identifiers)
{
    // setAllDraftEntriesAsPublished takes no context, so this test works on the shared model and
    // not on the fixture's store.
    journaltest::SharedModelScope model;
    ManagedObjectContext& context = model.context();
    QList<QMEntry*> entries;
    // The entry in the middle is already published and has to come through unchanged.
    for (bool draft : { true, false, true }) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setIsDraftValue(draft);
        entries.append(entry);
    }
    QMTestStore::save(context);
    // A marker that no save carries. updateIsDraftValue would overwrite it with the entry's change
    // identifier, so finding it intact at the end shows that the publishing did not go through
    // that method on this object.
    entries.first()->previouslySeenChangeIdentifier = QStringLiteral("SEEN");

    QMEntry::setAllDraftEntriesAsPublished();

    platform::PersistentStoreCoordinator& coordinator = model.model().coordinator();
    // The result is polled because the store may be updated after the call has returned. An entry
    // that cannot be read counts as published here, which is why `found` is asserted afterwards.
    journaltest::waitUntil([&] {
        for (QMEntry* entry : entries) {
            if (storedEntry(coordinator, entry->uuid()).isDraft)
                return false;
        }
        return true;
    });
    for (QMEntry* entry : entries) {
        const StoredEntry stored = storedEntry(coordinator, entry->uuid());
        ASSERT_TRUE(stored.found);
        EXPECT_FALSE(stored.isDraft);
        EXPECT_EQ(stored.changeID, entry->changeID()) << "no change identifier is renewed";
    }
    EXPECT_EQ(entries.first()->previouslySeenChangeIdentifier, std::optional<QString>(QStringLiteral("SEEN")));
}

// ---- entriesCreatedWithPromptID ----

TEST_F(QMEntryDraftsTest, prompt_entries_leave_out_trash_and_hidden_journals)
{
    QMJournal* visible = journaltest::makeJournal(context(), { .name = "Visible", .sortOrder = 0 });
    QMJournal* hidden = journaltest::makeJournal(context(), { .name = "Hidden", .sortOrder = 1, .hidden = true });
    QMTestStore::save(context());

    const auto entryWithPrompt = [&](QMJournal* journal, const QString& promptID) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        entry->setPromptID(promptID);
        return entry;
    };
    // Only these two meet every condition. Of the others, one is in a hidden journal, one has
    // another prompt, one has none, and one goes to the trash.
    QMEntry* wanted = entryWithPrompt(visible, QStringLiteral("p-1"));
    QMEntry* second = entryWithPrompt(visible, QStringLiteral("p-1"));
    entryWithPrompt(hidden, QStringLiteral("p-1"));
    entryWithPrompt(visible, QStringLiteral("p-2"));
    entryWithPrompt(visible, QString());
    QMEntry* trashed = entryWithPrompt(visible, QStringLiteral("p-1"));
    QMTestStore::save(context());
    // The entry is saved first and trashed afterwards, then saved again, so the query meets a
    // stored entry that was moved.
    ASSERT_TRUE(trashed->moveToTrash());
    QMTestStore::save(context());

    QList<QMEntry*> found = QMEntryQueries::entriesCreatedWithPromptID(QStringLiteral("p-1"), context());
    // Both lists are sorted by address, so the comparison does not depend on the order in which
    // the query returns entries.
    std::sort(found.begin(), found.end());
    QList<QMEntry*> expected = { wanted, second };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(QMEntryQueries::entriesCreatedWithPromptID(QStringLiteral("p-3"), context()).isEmpty());
}

// ---- entryFromPrompt ----

TEST_F(QMEntryDraftsTest, entry_from_prompt_has_trimmed_preferred_tags_the_prompt_tag_heading_and_identifier)
{
    PromptPrefsScope prefs;
    // Surrounding spaces, tabs and line breaks have to be trimmed. "Daily Prompt" is also the tag
    // that every prompt entry gets, so four sources of tags must end as three names.
    QMPrefs::shared().setPreferredPromptTags(
        QVariantList { QStringLiteral("  Gratitude "), QStringLiteral("\tMorning\n"), QStringLiteral("Daily Prompt") });
    QMJournal* journal = journaltest::makeJournal(context(), { .name = "Thoughts", .sortOrder = 3 });
    // Created beforehand so that the test can tell reuse from a second tag of the same name: the
    // check below compares the object itself.
    QMTag* existing = QMTag::createTagWithName(QStringLiteral("Daily Prompt"), context());
    QMPrompt* given = prompt(QStringLiteral("prompt-7"), QStringLiteral("What made you smile?"));
    QMTestStore::save(context());

    QMEntry* entry = QMEntry::entryFromPrompt(given, journal, context());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isInserted()) << "made in the context and not saved";
    EXPECT_EQ(entry->journal(), journal);
    EXPECT_EQ(entry->promptID(), QStringLiteral("prompt-7"));
    EXPECT_EQ(entrycontent::sortedTagNames(entry), (QStringList { "Daily Prompt", "Gratitude", "Morning" }));
    EXPECT_TRUE(entry->tags().contains(existing)) << "the existing tag is reused";

    const QList<EditorTextNode> nodes = EditorTextNode::editorTextNodes(entry->richTextJSON());
    ASSERT_EQ(nodes.size(), 1);
    // The prompt's text and its line end form one node, and the heading style is a line attribute
    // of that node.
    EXPECT_EQ(nodes[0].text(), QStringLiteral("What made you smile?\n"));
    ASSERT_TRUE(nodes[0].attributes().has_value());
    ASSERT_TRUE(nodes[0].attributes()->line.has_value());
    EXPECT_EQ(nodes[0].attributes()->line->type, editor_text_node::LineNode::LineNodeType::header(6));
    EXPECT_TRUE(entry->markdownText().contains(QStringLiteral("What made you smile?")))
        << "the markdown is derived from the body";
}

TEST_F(QMEntryDraftsTest, entry_from_prompt_without_content_is_one_empty_heading_line)
{
    PromptPrefsScope prefs;
    // The null content leaves the prompt without text, and the null journal leaves the choice to
    // the preferences.
    QMEntry* entry = QMEntry::entryFromPrompt(prompt(QStringLiteral("empty"), QString()), nullptr, context());
    ASSERT_NE(entry, nullptr);
    const QList<EditorTextNode> nodes = EditorTextNode::editorTextNodes(entry->richTextJSON());
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(nodes[0].text(), QStringLiteral("\n"));
    ASSERT_TRUE(nodes[0].attributes().has_value() && nodes[0].attributes()->line.has_value());
    EXPECT_EQ(nodes[0].attributes()->line->type, editor_text_node::LineNode::LineNodeType::header(6));
    // The prompt tag is added even though the scope has emptied the preferred tags.
    EXPECT_EQ(entrycontent::sortedTagNames(entry), QStringList { "Daily Prompt" });
}

TEST_F(QMEntryDraftsTest, entry_from_prompt_picks_the_journal_given_then_preferred_then_default)
{
    PromptPrefsScope prefs;
    QMJournal* first = journaltest::makeJournal(context(), { .name = "First", .sortOrder = 0 });
    // The preference names a journal by its sync identifier and not by its name, so this one needs
    // "pj".
    QMJournal* prompts
        = journaltest::makeJournal(context(), { .name = "Prompts", .sortOrder = 1, .syncJournalID = "pj" });
    QMPrompt* given = prompt(QStringLiteral("p"), QStringLiteral("Hi"));
    QMTestStore::save(context());
    // Makes sure that the fallback is `first`; otherwise the next check could not tell default
    // from preferred.
    ASSERT_EQ(QMJournal::defaultJournalInContext(context()), first);

    EXPECT_EQ(QMEntry::entryFromPrompt(given, nullptr, context())->journal(), first);
    QMSharedSettings::defaultSettings().setPreferredPromptJournal(QStringLiteral("pj"));
    EXPECT_EQ(QMEntry::entryFromPrompt(given, nullptr, context())->journal(), prompts);
    QMJournal* other = journaltest::makeJournal(context(), { .name = "Other", .sortOrder = 2 });
    // The preference still names "pj" here, so this shows that a journal passed in wins over it.
    EXPECT_EQ(QMEntry::entryFromPrompt(given, other, context())->journal(), other);
}

TEST_F(QMEntryDraftsTest, entry_from_prompt_falls_back_to_the_daily_prompt_and_else_makes_nothing)
{
    PromptPrefsScope prefs;
    // Leaves the context without pending changes, so that hasChanges below can only report what
    // entryFromPrompt did.
    QMTestStore::save(context());

    EXPECT_EQ(QMEntry::entryFromPrompt(nullptr, nullptr, context()), nullptr);
    EXPECT_FALSE(context().hasChanges()) << "nothing is inserted without a prompt";

    QMPrompt* daily = prompt(QStringLiteral("daily-1"), QStringLiteral("Today"));
    // From here the same call with a null prompt succeeds, taking both the identifier and the
    // heading from the daily prompt.
    QMSuggestedTemplateAndPromptManager::manager().setDailyPrompt(daily);
    QMEntry* entry = QMEntry::entryFromPrompt(nullptr, nullptr, context());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->promptID(), QStringLiteral("daily-1"));
    const QList<EditorTextNode> nodes = EditorTextNode::editorTextNodes(entry->richTextJSON());
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(nodes[0].text(), QStringLiteral("Today\n"));
}

// ---- QMCreationDeviceObject ----

TEST(QMCreationDeviceObject, keeps_the_values_it_is_given_including_absent_ones)
{
    // Checked at compile time: an object cannot be made without stating its values, even if they
    // are absent.
    static_assert(!std::is_default_constructible_v<QMCreationDeviceObject>);
    const std::optional<QString> absent;
    const std::optional<QString> desk = QStringLiteral("Desk");
    QMCreationDeviceObject device(desk, absent, 4);
    EXPECT_EQ(device.creationDevice(), desk);
    EXPECT_FALSE(device.creationDeviceType().has_value());
    EXPECT_EQ(device.entryCount(), std::optional<qint64>(4));

    const std::optional<QString> phone = QStringLiteral("Phone");
    // Each setter turns a present value into an absent one or the reverse, so the equality below
    // covers both directions.
    device.setCreationDevice(absent);
    device.setCreationDeviceType(phone);
    device.setEntryCount(std::nullopt);
    const QMCreationDeviceObject expected(absent, phone, std::nullopt);
    EXPECT_EQ(device, expected);
}

} // namespace
