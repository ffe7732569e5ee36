// The store options: the journal must exist by exactly that name, and tags are found or created.
#include "Shellwork/Options/StoreOptions.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

namespace shellwork {

namespace {

// A prepared kit data model on a scratch store, as the front end has one
// before it parses; the migration and clean-up runs are not needed here.
class StoreOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the model is prepared, so that the setting is already in force when
        // prepDataModelAtURL runs.
        kittest::skipKitDataModelBackgroundWork();
        const QUrl store = QUrl::fromLocalFile(
            testsupport::makeScratchDirectory(QStringLiteral("cli-options")) + QStringLiteral("/Quillmark.sqlite"));
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests may use
        // m_model without checking it. TearDown still runs.
        ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(store, true).ok());
        m_model = QMXDataModel::sharedDataModel();
        ASSERT_TRUE(m_model);
    }
    void TearDown() override { kittest::releaseKitDataModel(); }

    // The object is only inserted into the main context; a test that needs it in the store saves
    // the context itself.
    QMJournal* insertJournal(const QString& name)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&m_model->mainContext());
        journal->setName(name);
        return journal;
    }
    QMTag* insertTag(const QString& name)
    {
        QMTag* tag = QMTag::insertInManagedObjectContext(&m_model->mainContext());
        tag->setName(name);
        return tag;
    }

    // Null until SetUp has succeeded; both insert helpers reach the main context through it.
    std::shared_ptr<QMXDataModel> m_model;
};

OptionNames storeOptionNames()
{
    return { QStringLiteral("t"), QStringLiteral("tags"), {}, {} };
}

// Sorted so that the order of the tags does not matter. The order is by character code, capitals
// first, so an expected list has to read "Hello", "Work", "new".
QStringList namesOf(const QList<QMTag*>& tags)
{
    QStringList names;
    for (QMTag* tag : tags)
        names.append(tag->name());
    names.sort();
    return names;
}

} // namespace

// Letter case counts in both directions: "work" does not find "Work", and "Home" does not find
// "home". A missing journal is refused, not created, unlike a missing tag.
TEST_F(StoreOptionsTest, the_journal_must_exist_with_exactly_that_name)
{
    QMJournal* work = insertJournal(QStringLiteral("Work"));
    insertJournal(QStringLiteral("home"));
    ASSERT_TRUE(m_model->mainContext().save().ok());

    const struct {
        const char* word;
        QMJournal* journal;
    } cases[] = {
        { "Work", work },
        { "work", nullptr },
        { "Home", nullptr },
        { "Travel", nullptr },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.word);
        OptionJournal option(storeOptionNames(), false, {});
        // Two more words follow the name, as on a real command line; the claimed count of 1 shows
        // that they are left for the command.
        ASSERT_EQ(
            option.acceptValues({ QString::fromUtf8(entry.word), QStringLiteral("new"), QStringLiteral("Hello") }),
            entry.journal != nullptr);
        if (entry.journal) {
            // Compares pointers: the option hands out the very object inserted above, not a second
            // one with the same name.
            EXPECT_EQ(*option.value(), entry.journal);
            EXPECT_EQ(option.claimedValuesCount(), 1);
        }
    }
    OptionJournal none(storeOptionNames(), false, {});
    EXPECT_FALSE(none.acceptValues({}));
}

// The option takes words to the end of the list, so even "new" becomes a tag. The claimed count
// follows the distinct tags: "Trip" given twice yields one tag and a count of 1.
TEST_F(StoreOptionsTest, tags_are_found_or_created_and_claim_every_word)
{
    QMTag* soccer = insertTag(QStringLiteral("Soccer Match"));
    insertTag(QStringLiteral("win"));
    ASSERT_TRUE(m_model->mainContext().save().ok());

    const struct {
        const char* name;
        QStringList words;
        QStringList tags;
        int claimed;
    } cases[] = {
        { "an existing tag with a blank and a new one", { "Soccer Match", "Win" }, { "Soccer Match", "Win" }, 2 },
        { "blanks around a word are trimmed", { "  Soccer Match \n" }, { "Soccer Match" }, 1 },
        { "the same name twice gives one tag", { "Trip", "Trip" }, { "Trip" }, 1 },
        { "command words become tags", { "Work", "new", "Hello" }, { "Hello", "Work", "new" }, 3 },
    };
    // All rows share one context, so tags created by an earlier row are still there for the later
    // ones.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        OptionTags option(storeOptionNames(), false, {});
        ASSERT_TRUE(option.acceptValues(entry.words));
        EXPECT_EQ(namesOf(*option.value()), entry.tags);
        EXPECT_EQ(option.claimedValuesCount(), entry.claimed);
    }

    // The existing tag itself is taken, and another letter case is another tag.
    OptionTags existing(storeOptionNames(), false, {});
    ASSERT_TRUE(existing.acceptValues({ QStringLiteral("Soccer Match") }));
    EXPECT_EQ(existing.value()->first(), soccer);
    OptionTags otherCase(storeOptionNames(), false, {});
    ASSERT_TRUE(otherCase.acceptValues({ QStringLiteral("Win") }));
    // The first row of the table already created "Win", and it still counts as inserted because
    // nothing has been saved since. The saved tag "win" would not, so this tells the two apart and
    // also shows that accepting words does not save the context.
    EXPECT_TRUE(otherCase.value()->first()->isInserted());

    OptionTags none(storeOptionNames(), false, {});
    EXPECT_FALSE(none.acceptValues({}));
}

} // namespace shellwork
