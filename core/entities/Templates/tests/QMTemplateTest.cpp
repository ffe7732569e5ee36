// Templates: insertion defaults, what they show, gallery copies, the user
// edit date, and applying the gallery's template records.

#include "core/entities/Templates/QMTemplate.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMPreviewColors.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Templates/QMContentRecords.h"
#include "core/entities/Templates/QMTemplateCategory.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// All lines go into a single text node, so the line breaks stay inside one run of text and
// splitting them is left to the code under test.
QString bodyOfLines(const QString& text)
{
    return QMRichTextJSONDocument::document({ EditorTextNode::text(text) }).jsonString();
}

// GoogleTest builds a new fixture for each test, so every test starts with its own store and sees
// no objects from another. make() only inserts into the main context; a test that depends on what
// a save does calls QMTestStore::save itself.
class QMTemplateTest : public ::testing::Test {
protected:
    QMManagedObjectContext& context() { return store.mainContext(); }
    QMTemplate* make() { return QMTemplate::insertInManagedObjectContext(&context()); }

    QMTestStore store;
};

} // namespace

TEST_F(QMTemplateTest, new_templates_get_an_identifier_an_edit_date_and_their_creation_order)
{
    // The order value is compared in seconds since the epoch with a fraction: a clock reading of
    // 1700000000123 ms becomes 1700000000.123. The two readings around make() bracket the moment
    // of insertion.
    const double before = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    QMTemplate* made = make();
    const double after = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    // Only upper-case hex digits match, in groups of 8, 4, 4, 4 and 12. With the four hyphens that
    // makes 36 characters, the length the gallery copy test checks for as well.
    static const QRegularExpression upperUUID(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(upperUUID.match(made->uuid()).hasMatch()) << made->uuid().toStdString();
    EXPECT_TRUE(made->userModifiedDate().isValid());
    // The readings are whole milliseconds, so an order value of finer resolution could lie a
    // fraction above `after`. One millisecond of slack on either side keeps that from failing the
    // test.
    EXPECT_GE(made->orderValue(), before - 0.001);
    EXPECT_LE(made->orderValue(), after + 0.001);
    EXPECT_FALSE(made->isSuggestedValue());
    EXPECT_FALSE(made->isPlaceholderValue());

    // A placeholder keeps the identifier it is given instead of getting a new one. Nothing has
    // been saved at this point, so the list below also shows that a fetch sees pending insertions
    // and still leaves the placeholder out.
    QMTemplate* placeholder = QMTemplate::placeholderTemplate(QStringLiteral("FROM-ENTRY"), context());
    EXPECT_EQ(placeholder->uuid(), QStringLiteral("FROM-ENTRY"));
    EXPECT_TRUE(placeholder->isPlaceholderValue());
    EXPECT_EQ(QMTemplate::sortedUserCreatedTemplates(nullptr, context()), QList<QMTemplate*> { made });
}

TEST_F(QMTemplateTest, display_colour_reads_hex_text_and_falls_back_to_the_product_blue)
{
    const QColor orange = RGBHex(0xFF8000);
    // The cases fix how lenient the reading is. Hash signs are dropped wherever they stand, letter
    // case is ignored and a leading plus passes. A letter beyond F, an inner space, a 0x prefix or
    // a number with too many digits makes the whole text fall back to the blue; no part of it is
    // used.
    const struct {
        const char* hex; // null: unset
        QColor expected;
    } cases[] = {
        { "FF8000", orange },
        { "#FF8000", orange },
        { "#ff8000", orange },
        { "#FF#80#00", orange },
        { "+ff8000", orange },
        { "#", qmi_quillmarkBlue() },
        { "", qmi_quillmarkBlue() },
        { "GG0000", qmi_quillmarkBlue() },
        { "FF 8000", qmi_quillmarkBlue() },
        { "0xFF8000", qmi_quillmarkBlue() },
        { nullptr, qmi_quillmarkBlue() },
        { "1FFFFFFFFFFFFFFFF", qmi_quillmarkBlue() },
    };
    QMTemplate* made = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex ? c.hex : "(unset)");
        // A null pointer becomes a null QString, while "" becomes an empty one that is not null,
        // so both ways of having no colour are tried.
        made->setHexColor(c.hex ? QString::fromUtf8(c.hex) : QString());
        EXPECT_EQ(made->displayColor(), c.expected);
    }
    // Guards the table itself: if the fallback were this same orange, the cases above could not
    // tell a colour that was read from one that fell back.
    EXPECT_NE(orange, qmi_quillmarkBlue());
}

TEST_F(QMTemplateTest, plain_text_drops_the_first_line_and_blank_runs)
{
    // The first line that is not blank counts as the title and is dropped, but a text of one line
    // is kept, so "Only" stays "Only". Blank lines do not count as the first line:
    // "\nTitle\nOne\nTwo\n" loses its leading break, then "Title", then the closing break, which
    // leaves "One\nTwo". A line holding just a zero-width space is blank too.
    const struct {
        const char* name;
        QString body; // null: unset
        QString expected;
    } cases[] = {
        { "title and body", bodyOfLines(QStringLiteral("Title\nBody")), QStringLiteral("Body") },
        { "one line", bodyOfLines(QStringLiteral("Only")), QStringLiteral("Only") },
        { "blank lines between", bodyOfLines(QStringLiteral("Title\n\u200B\n\nBody")), QStringLiteral("Body") },
        { "three lines", bodyOfLines(QStringLiteral("\nTitle\nOne\nTwo\n")), QStringLiteral("One\nTwo") },
        { "unset", QString(), QString() },
        { "not a document", QStringLiteral("{not json"), QString() },
    };
    QMTemplate* made = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        made->setRichTextJSON(c.body);
        // Qt treats a null string and an empty one as equal, so the last two cases prove that no
        // text comes back, not which of the two forms it has.
        EXPECT_EQ(made->plainTextContent(), c.expected);
    }
}

TEST_F(QMTemplateTest, display_title_falls_back_to_untitled)
{
    QMTemplate* made = make();
    EXPECT_EQ(made->displayTitle(), QStringLiteral("Untitled"));
    // This title is empty but not null, unlike one that was never set, so the fallback has to test
    // for emptiness and not just for null.
    made->setTitle(QString(""));
    EXPECT_EQ(made->displayTitle(), QStringLiteral("Untitled"));
    made->setTitle(QStringLiteral("Morning pages"));
    EXPECT_EQ(made->displayTitle(), QStringLiteral("Morning pages"));
}

TEST_F(QMTemplateTest, a_change_of_the_suggested_flag_alone_keeps_the_user_edit_date)
{
    QMTemplate* made = make();
    // Saving here gets the insertion out of the way. The saves below then deal with changes to an
    // existing template, which is the case the rule is about.
    QMTestStore::save(context());
    const QDateTime edited(QDate(2022, 1, 2), QTime(3, 4), QTimeZone::utc());
    // A fixed date in the past makes any later stamp show up as a greater value. The save that
    // follows must also keep a date set by hand, or the comparison after the flag change would
    // already fail.
    made->setUserModifiedDate(edited);
    QMTestStore::save(context());

    // The flag has to be the only change in this save. The title gets a save of its own further
    // down, so each check can be traced to one kind of change.
    made->setIsSuggestedValue(true);
    QMTestStore::save(context());
    EXPECT_EQ(made->userModifiedDate(), edited);

    made->setTitle(QStringLiteral("Renamed"));
    QMTestStore::save(context());
    EXPECT_GT(made->userModifiedDate(), edited) << "any other change is the user's edit";
}

TEST_F(QMTemplateTest, gallery_copy_is_a_user_template_titled_with_the_gallery_name)
{
    QMTemplate* gallery = make();
    gallery->setIsSuggestedValue(true);
    gallery->setGalleryTemplateID(QStringLiteral("gallery-7"));
    gallery->setGalleryTemplateName(QStringLiteral("Gratitude"));
    // The title differs from the gallery name on purpose: only then does the check on the copy's
    // title show which of the two it was taken from.
    gallery->setTitle(QStringLiteral("shown title"));
    gallery->setHexColor(QStringLiteral("#00FF00"));
    gallery->setOrderValue(12.5);
    // The gallery template is put in a category so that the empty category list of the copy means
    // something: the copy takes over the attributes but not this relationship.
    QMTemplateCategory* category = QMTemplateCategory::insertWithVersion(QMTemplateCategory::Version::v1, context());
    category->setTemplates({ gallery });

    QMTemplate* copy = gallery->userCreatedCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->uuid(), gallery->uuid());
    // A new identifier in the usual form has 32 hex digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(copy->uuid().size(), 36);
    EXPECT_FALSE(copy->isSuggestedValue());
    EXPECT_EQ(copy->title(), QStringLiteral("Gratitude"));
    EXPECT_EQ(copy->galleryTemplateID(), QStringLiteral("gallery-7"));
    EXPECT_EQ(copy->hexColor(), QStringLiteral("#00FF00"));
    EXPECT_EQ(copy->orderValue(), 12.5);
    EXPECT_TRUE(copy->templateCategories().isEmpty());
    // Copying must not turn the source into a user template; it stays in the gallery lists.
    EXPECT_TRUE(gallery->isSuggestedValue());

    // Without a gallery name the copy does not fall back on the gallery template's own title,
    // "shown title"; it ends up with no title and shows the placeholder text.
    gallery->setGalleryTemplateName(QString());
    QMTemplate* untitled = gallery->userCreatedCopy();
    EXPECT_EQ(untitled->displayTitle(), QStringLiteral("Untitled"));
    QMTestStore::save(context());
    EXPECT_EQ(QMTemplate::itemsNeedingUpload(context()).size(), 2) << "both copies, not the gallery template";
}

// Two records are applied to the same template in turn, the first with just an identifier and a
// name, the second with everything except the name. A missing colour or image leaves the stored
// value as it was, but a missing name or content still overwrites: the title is cleared and the
// body becomes an empty document.
TEST_F(QMTemplateTest, a_gallery_record_fills_a_template_and_leaves_missing_parts_alone)
{
    // Starting from a placeholder shows that applying a record also settles what kind of template
    // it is: the placeholder flag goes off and the suggested flag goes on.
    QMTemplate* stored = QMTemplate::placeholderTemplate(QStringLiteral("t1"), context());
    stored->setHexColor(QStringLiteral("123456"));
    stored->setImageURL(QStringLiteral("https://img/old"));
    stored->setImageIdentifier(QStringLiteral("old"));
    // nlohmann::json reads a brace list as an object when each item is a pair that starts with a
    // string, so every inner pair here is a key with its value. The nested colour and image of the
    // second record rely on the same rule.
    const QMContentTemplateRecord bare { nlohmann::json {
        { "__typename", "Template" }, { "id", "t1" }, { "name", "Dream log" } } };
    bare.update(*stored);
    EXPECT_TRUE(stored->isSuggestedValue());
    EXPECT_FALSE(stored->isPlaceholderValue());
    EXPECT_EQ(stored->title(), QStringLiteral("Dream log"));
    EXPECT_EQ(stored->galleryTemplateName(), QStringLiteral("Dream log"));
    EXPECT_EQ(stored->galleryTemplateID(), QStringLiteral("t1"));
    EXPECT_EQ(stored->hexColor(), QStringLiteral("123456"));
    EXPECT_EQ(stored->imageURL(), QStringLiteral("https://img/old"));
    EXPECT_EQ(stored->imageIdentifier(), QStringLiteral("old"));
    // Missing content gives a body that still parses as a document but holds no text. That differs
    // from an unset body, so the parse is checked as well as the plain text.
    const std::optional<QMRichTextJSONDocument> empty = QMRichTextJSONDocument::document(stored->richTextJSON());
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(stored->plainTextContent(), QString());

    // The heading in the content becomes the first line of the body. plainTextContent drops that
    // line, which is why only "What did you dream?" is expected below.
    const QMContentTemplateRecord full { nlohmann::json { { "__typename", "Template" }, { "id", "t1" },
        { "content", "# Dream log\nWhat did you dream?" },
        { "color", { { "__typename", "Color" }, { "hex", "#AA00FF" } } },
        { "image", { { "__typename", "Asset" }, { "id", "img-2" }, { "url", "https://img/new" } } } } };
    full.update(*stored);
    EXPECT_TRUE(stored->title().isEmpty()) << "an absent name clears the title";
    // The hex text is stored just as the record has it, with the hash; displayColor accepts it
    // with or without one.
    EXPECT_EQ(stored->hexColor(), QStringLiteral("#AA00FF"));
    EXPECT_EQ(stored->imageIdentifier(), QStringLiteral("img-2"));
    EXPECT_EQ(stored->imageURL(), QStringLiteral("https://img/new"));
    EXPECT_EQ(stored->plainTextContent(), QStringLiteral("What did you dream?"));

    // Saving empties the set of changed values. Without it, changedValues would still list what
    // the earlier updates wrote, and the second run of the same record could not be judged by
    // itself.
    QMTestStore::save(context());
    full.update(*stored);
    // The body is built anew each time (its header lines get fresh line
    // identifiers); every other attribute is written only when it differs.
    QStringList written = stored->changedValues().keys();
    written.removeAll(QStringLiteral("richTextJSON"));
    EXPECT_TRUE(written.isEmpty()) << written.join(QStringLiteral(", ")).toStdString();
}

TEST_F(QMTemplateTest, json_carries_the_texts_only_when_they_are_not_empty)
{
    QMTemplate* made = make();
    made->setUuid(QStringLiteral("T-1"));
    // Title and body are set to empty strings that are not null, so the export has to leave out a
    // key for an empty text as well as for an unset one.
    made->setTitle(QString(""));
    made->setRichTextJSON(QString(""));
    made->setDefaultMedia(QStringLiteral("photo"));
    QVariantMap exported = made->dictionaryForJSONExport();
    EXPECT_EQ(exported.value(QStringLiteral("uuid")), QVariant(QStringLiteral("T-1")));
    EXPECT_EQ(exported.value(QStringLiteral("defaultMedia")), QVariant(QStringLiteral("photo")));
    EXPECT_TRUE(exported.contains(QStringLiteral("userModifiedDate")));
    // Tags and journal were never given to this template, so their keys must be missing too and
    // not appear with empty values.
    for (const char* left : { "title", "richTextJSON", "tags", "journal" })
        EXPECT_FALSE(exported.contains(QString::fromUtf8(left))) << left;

    // Before this import the body is an empty string that is not null. The null check below
    // therefore proves that the list replaced the old value; had the import skipped it, the body
    // would not be null.
    made->updateUsingJSONDictionary(
        { { QStringLiteral("title"), 42 }, { QStringLiteral("richTextJSON"), QVariantList { 1 } } });
    EXPECT_EQ(made->title(), QStringLiteral("42")) << "a number imports as its text";
    EXPECT_TRUE(made->richTextJSON().isNull()) << "a value with no text form imports as none";
}

TEST_F(QMTemplateTest, each_kind_of_template_is_in_its_own_lists_and_placeholders_in_none)
{
    // Order values are given explicitly because make() stamps the current time, and templates made
    // in quick succession would be hard to tell apart by it.
    auto kind = [&](bool suggested, bool placeholder, double order) {
        QMTemplate* made = make();
        made->setIsSuggestedValue(suggested);
        made->setIsPlaceholderValue(placeholder);
        made->setOrderValue(order);
        return made;
    };
    QMTemplate* user = kind(false, false, 3);
    QMTemplate* laterSuggested = kind(true, false, 2);
    QMTemplate* earlierSuggested = kind(true, false, 1);
    QMTemplate* listedSuggested = kind(true, false, 0);
    QMTemplate* placeholder = kind(false, true, 4);
    QMTemplate* suggestedPlaceholder = kind(true, true, 5);
    QMTemplateCategory* category = QMTemplateCategory::insertWithVersion(QMTemplateCategory::Version::v1, context());
    // Being in a category is what keeps a suggested template from counting as abandoned. The other
    // two suggested templates are in none.
    category->setTemplates({ listedSuggested });
    QMTestStore::save(context());

    // The order of the abandoned templates is not part of what is tested, so both sides are sorted
    // by address before they are compared. The list is taken by value, which leaves the caller's
    // list untouched.
    auto sorted = [](QList<QMTemplate*> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    EXPECT_EQ(QMTemplate::sortedUserCreatedTemplates(nullptr, context()), QList<QMTemplate*> { user });
    // The result runs by ascending order value, 0, 1, 2, while the three were created in the order
    // 2, 1, 0, so creation order cannot produce it by chance.
    EXPECT_EQ(QMTemplate::sortedSuggestedTemplates(context()),
        (QList<QMTemplate*> { listedSuggested, earlierSuggested, laterSuggested }));
    EXPECT_EQ(sorted(QMTemplate::abandonedSuggestedTemplates(context())), sorted({ earlierSuggested, laterSuggested }));
    EXPECT_EQ(QMTemplate::itemsNeedingUpload(context()), QList<QMTemplate*> { user });

    // Lookup by identifier ignores the kind of template, so it finds a placeholder that the lists
    // leave out. An empty or unknown identifier gives null.
    EXPECT_EQ(QMTemplate::templateWith(placeholder->uuid(), context()), placeholder) << "found by its identifier";
    EXPECT_EQ(QMTemplate::templateWith(QString(""), context()), nullptr);
    EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("no such template"), context()), nullptr);

    // This removes the suggested templates with order values 1 and 2. Their pointers must not be
    // used after the save, so the checks below go only through the two that remain.
    QMTemplate::deleteAbandonedSuggestedTemplates(context());
    QMTestStore::save(context());
    EXPECT_EQ(QMTemplate::sortedSuggestedTemplates(context()), QList<QMTemplate*> { listedSuggested });
    EXPECT_EQ(QMTemplate::templateWith(suggestedPlaceholder->uuid(), context()), suggestedPlaceholder)
        << "a placeholder is never abandoned";
}

TEST_F(QMTemplateTest, a_template_from_an_entry_takes_its_body_without_embedded_content)
{
    // In a raw literal the \n stays a backslash and a letter, which the JSON parser then turns
    // into a line break. The photo stands between the two text runs, so removing it must leave
    // both in place.
    const QString withPhoto
        = QStringLiteral(R"({"contents":[{"text":"Title\n"},{"embeddedObjects":[{"type":"photo","identifier":"P1"}]},)"
                         R"({"text":"Body\n"}],"meta":{"version":1}})");
    const struct {
        const char* name;
        QString body; // null: unset
        bool expectBody;
        QString plainText;
    } cases[] = {
        { "photo removed", withPhoto, true, QStringLiteral("Body") },
        { "no body", QString(), false, QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setRichTextJSON(c.body);
        QMTemplate* made = QMTemplate::templateFromEntry(*entry, context());
        ASSERT_NE(made, nullptr);
        // An entry without a body gives a template whose body is unset, not an empty document as a
        // gallery record without content would.
        EXPECT_EQ(!made->richTextJSON().isNull(), c.expectBody);
        // The photo's identifier is looked for in the raw JSON, since a leftover embedded object
        // would not have to show in the plain text.
        EXPECT_FALSE(made->richTextJSON().contains(QStringLiteral("P1")));
        EXPECT_EQ(made->plainTextContent(), c.plainText);
        EXPECT_TRUE(made->title().isNull()) << "no title, journal or tags come with the body";
        EXPECT_TRUE(made->journalName().isNull());
        EXPECT_TRUE(made->tags().isEmpty());
        EXPECT_FALSE(made->isSuggestedValue() || made->isPlaceholderValue());
    }
}

namespace {

class QMTemplateJournalTest : public QMTemplateTest {
protected:
    // A null name is allowed as well, because fromUtf8 turns a null pointer into a null string. A
    // journal can thus be made with neither a name nor a sync identifier.
    QMJournal* journal(const char* name, const char* syncID, bool hidden = false)
    {
        QMJournal* made = QMJournal::insertInManagedObjectContext(&context());
        made->setName(QString::fromUtf8(name));
        made->setSyncJournalID(syncID ? QString::fromUtf8(syncID) : QString());
        made->setHiddenValue(hidden);
        return made;
    }
    // Records one use of a template: an entry created at the given time that points to it. `where`
    // is the journal of the entry and has nothing to do with the template's own default journal.
    QMTemplate* usedBy(QMTemplate* used, QMJournal* where, const QDateTime& created)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setCreationDate(created);
        entry->setJournal(where);
        entry->setTemplate(used);
        return used;
    }
};

} // namespace

TEST_F(QMTemplateJournalTest, reading_the_journal_repairs_one_reference)
{
    QMJournal* work = journal("Work", "sync-work");
    QMTemplate* made = make();
    // The sync identifier matches no journal but the name does, so the journal is found by name.
    // Reading it is what writes the right identifier back, which is why journal() has to be called
    // before journalSyncID() is checked.
    made->setJournalSyncID(QStringLiteral("sync-gone"));
    made->setJournalName(QStringLiteral("Work"));
    EXPECT_EQ(made->journal(), work);
    EXPECT_EQ(made->journalSyncID(), QStringLiteral("sync-work"));
    EXPECT_EQ(made->journalName(), QStringLiteral("Work"));

    // Now the stored name is the outdated half. The lookup goes by sync identifier, and the same
    // reading brings the name up to date.
    work->setName(QStringLiteral("Office"));
    EXPECT_EQ(made->journal(), work) << "found by sync identifier";
    EXPECT_EQ(made->journalName(), QStringLiteral("Office"));

    // Clearing the journal has to clear both references. If one were left, the next reading could
    // find the journal again through it.
    made->setJournal(nullptr);
    EXPECT_TRUE(made->journalSyncID().isNull());
    EXPECT_TRUE(made->journalName().isNull());
    EXPECT_EQ(made->journal(), nullptr);
}

TEST_F(QMTemplateJournalTest, last_and_most_used_pass_over_placeholders_and_hidden_journals)
{
    QMJournal* visible = journal("Visible", "v");
    QMJournal* hidden = journal("Hidden", "h", true);
    const QDateTime day(QDate(2024, 1, 10), QTime(9, 0));

    QMTemplate* often = make();
    often->setJournal(visible);
    QMTemplate* latestHidden = make();
    latestHidden->setJournal(hidden);
    QMTemplate* noJournal = make();
    QMTemplate* placeholder = QMTemplate::placeholderTemplate(QStringLiteral("P"), context());
    // The uses are two for `often` (10 and 11 January), three for `noJournal` (12 January), one
    // for `latestHidden` (13 January) and one for the placeholder (14 January). Every entry lies
    // in the visible journal, so a template is passed over for its own default journal and not for
    // that of its entries.
    usedBy(often, visible, day);
    usedBy(often, visible, day.addDays(1));
    usedBy(noJournal, visible, day.addDays(2));
    usedBy(noJournal, visible, day.addDays(2));
    usedBy(noJournal, visible, day.addDays(2));
    usedBy(latestHidden, visible, day.addDays(3));
    usedBy(placeholder, visible, day.addDays(4));
    QMTestStore::save(context());

    // The placeholder has the latest use but is passed over, which leaves the template of 13
    // January. Once hidden journals are ignored, the one of 12 January is next.
    EXPECT_EQ(QMTemplate::lastUsedTemplate(context(), false), latestHidden);
    EXPECT_EQ(QMTemplate::lastUsedTemplate(context(), true), noJournal) << "a journal not found counts as visible";
    for (const bool ignoreHidden : { false, true }) {
        // `noJournal` leads with three uses against two, yet the answer is `often`, because only
        // templates with a default journal are counted.
        EXPECT_EQ(QMTemplate::mostUsedTemplate(context(), ignoreHidden), often)
            << "templates without a default journal never count";
    }
    // Each template counts once however many entries use it: six entries lead to three templates,
    // and the placeholder is left out.
    EXPECT_EQ(QMTemplate::templatesWithAssociatedEntries(nullptr, context()).size(), 3);
}

TEST_F(QMTemplateJournalTest, user_templates_of_a_journal_are_those_naming_it_or_naming_none)
{
    QMJournal* work = journal("Work", "sync-work");
    QMJournal* home = journal("Home", nullptr);
    QMJournal* anonymous = journal(nullptr, nullptr);
    // Name and sync identifier are written directly and not through setJournal, so that a template
    // can hold just one of them or two that disagree.
    auto named = [&](const char* title, const char* name, const char* syncID, double order) {
        QMTemplate* made = make();
        made->setTitle(QString::fromUtf8(title));
        made->setJournalName(name ? QString::fromUtf8(name) : QString());
        made->setJournalSyncID(syncID ? QString::fromUtf8(syncID) : QString());
        made->setOrderValue(order);
        return made;
    };
    QMTemplate* byBoth = named("both", "Work", "sync-work", 5);
    QMTemplate* bySyncID = named("sync only", "Old name", "sync-work", 4);
    QMTemplate* byName = named("name only", "Work", nullptr, 3);
    QMTemplate* noJournal = named("none", nullptr, nullptr, 2);
    QMTemplate* homeTemplate = named("home", "Home", nullptr, 1);
    // This template has no journal name but the sync identifier of another journal. It therefore
    // does not count as naming none, and neither Work nor Home may list it.
    QMTemplate* otherSync = named("other", nullptr, "sync-other", 0);
    QMTemplate* gallery = named("gallery", "Work", "sync-work", 6);
    gallery->setIsSuggestedValue(true);
    QMTemplate* placeholder = named("placeholder", nullptr, nullptr, 7);
    placeholder->setIsPlaceholderValue(true);
    QMTestStore::save(context());

    // The user templates by ascending order value, 0 to 5. They were created the other way round,
    // and the gallery template (6) and the placeholder (7) belong to no case.
    const QList<QMTemplate*> everyUserTemplate { otherSync, homeTemplate, noJournal, byName, bySyncID, byBoth };
    const struct {
        const char* name;
        QMJournal* journal;
        QList<QMTemplate*> expected;
    } cases[] = {
        { "no journal", nullptr, everyUserTemplate },
        { "by sync identifier or name", work, { noJournal, byName, bySyncID, byBoth } },
        { "by name alone", home, { homeTemplate, noJournal } },
        { "a journal without either", anonymous, everyUserTemplate },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMResult<platform::FetchRequestResult> fetched
            = context().executeFetchRequest(QMTemplate::fetchRequestForUserCreatedTemplates(c.journal));
        // The result holds objects only if the fetch succeeded, so a failure ends the test here
        // before they are read.
        ASSERT_TRUE(fetched);
        EXPECT_EQ(objectsAs<QMTemplate>(fetched->objects), c.expected);
        EXPECT_EQ(QMTemplate::sortedUserCreatedTemplates(c.journal, context()), everyUserTemplate)
            << "the sorted list is never narrowed";
    }
}

TEST_F(QMTemplateJournalTest, templates_are_found_by_journal_name_and_renamed_with_it)
{
    QMTemplate* work = make();
    work->setJournalName(QStringLiteral("Work"));
    QMTemplate* alsoWork = make();
    alsoWork->setJournalName(QStringLiteral("Work"));
    // A suggested template is found and renamed like any other; the lookup goes by journal name
    // alone.
    alsoWork->setIsSuggestedValue(true);
    QMTemplate* bySyncID = make();
    bySyncID->setJournalSyncID(QStringLiteral("sync-work"));
    // A name that merely begins with "Work" must not match, so this template is missing from the
    // expected list.
    make()->setJournalName(QStringLiteral("Work log"));

    QList<QMTemplate*> found = QMTemplate::templatesWithJournalName(QStringLiteral("Work"), context());
    std::sort(found.begin(), found.end());
    QList<QMTemplate*> expected { work, alsoWork };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(QMTemplate::templatesWithJournalName(QString(""), context()).isEmpty());

    // Neither pair may change anything: an empty current name must not catch the templates that
    // have no journal name, and renaming to the same name has no effect. If the first pair had
    // renamed `bySyncID`, three templates would be named Office at the end and not two.
    for (const auto& [current, renamed] : { std::pair { "", "Office" }, std::pair { "Work", "Work" } }) {
        QMTemplate::updateTemplatesWithCurrentJournalName(
            QString::fromUtf8(current), QString::fromUtf8(renamed), context());
        EXPECT_EQ(QMTemplate::templatesWithJournalName(QStringLiteral("Work"), context()).size(), 2);
    }
    QMTemplate::updateTemplatesWithCurrentJournalName(QStringLiteral("Work"), QStringLiteral("Office"), context());
    EXPECT_TRUE(QMTemplate::templatesWithJournalName(QStringLiteral("Work"), context()).isEmpty());
    EXPECT_EQ(QMTemplate::templatesWithJournalName(QStringLiteral("Office"), context()).size(), 2);
    EXPECT_TRUE(bySyncID->journalName().isNull()) << "a template naming the journal by sync identifier is left alone";
}
