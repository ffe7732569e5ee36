// Filter URLs: the few items they may set, and values from outside that
// must change nothing else.

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/Criteria/tests/QMCriteriaTestSupport.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <gtest/gtest.h>

using criteriatests::CriteriaChangeRecorder;

namespace {

using CriteriaPtr = std::shared_ptr<QMFilteredEntriesCriteria>;

// The criteria is made in SetUp and kept for the whole test, so successive apply() calls in one
// test build on each other's state.
class CriteriaFilterURL : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = QMTag::createTagWithName(QStringLiteral("work"), context());
        home = QMTag::createTagWithName(QStringLiteral("home"), context());
        // Contains a quote, a space and a percent sign, so it is found only if the URL text is
        // decoded exactly once and then matched literally.
        quoted = QMTag::createTagWithName(QStringLiteral("it's 100%"), context());
        QMTestStore::save(context());
        criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context());
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    void apply(const QString& url) { criteria->applyCriteriaValuesFromURLComponents(QUrl(url)); }

    qint64 tagCount()
    {
        // No predicate, so every tag is fetched. A failed fetch gives -1, which no real count can
        // be.
        QMResult<platform::FetchRequestResult> all
            = context().executeFetchRequest(QMTag::fetchRequestWithPredicate(std::nullopt));
        return all.ok() ? all->objects.size() : -1;
    }

    QMTestStore store;
    QMTag* work = nullptr;
    QMTag* home = nullptr;
    QMTag* quoted = nullptr;
    CriteriaPtr criteria;
};

TEST_F(CriteriaFilterURL, tags_flags_and_activity_from_the_query)
{
    CriteriaChangeRecorder changes(*criteria);
    apply(QStringLiteral("quillmark://filter?tag=work&tag=home&tag=nowhere&starred=yes&activityName=Walking"));
    EXPECT_EQ(criteria->tags(), (QSet<QMTag*> { work, home }));
    EXPECT_TRUE(criteria->starred());
    EXPECT_EQ(criteria->activityName(), QStringLiteral("Walking"));
    // The tags come first in the URL but are posted last and only once: the names are collected
    // over the whole query and set together. The unknown name "nowhere" simply drops out.
    EXPECT_EQ(changes.take(), QStringList({ "starred", "activityName", "tags" }));

    apply(QStringLiteral("quillmark://filter?activityName=walking&starred=0&hasMusic=true&sortAscending=Y"));
    EXPECT_EQ(criteria->activityName(), QStringLiteral("Walking")) << "names outside the list are ignored";
    EXPECT_FALSE(criteria->starred());
    EXPECT_TRUE(criteria->hasMusic());
    EXPECT_TRUE(criteria->sortAscending());

    // "tags" and "tag" accumulate; the last of any other item wins.
    apply(QStringLiteral("quillmark://filter?tags=work&tag=it%27s%20100%25&starred=1&starred=no"));
    // The names of one URL replace the earlier selection, so home is gone. Accumulating applies
    // within a single URL only.
    EXPECT_EQ(criteria->tags(), (QSet<QMTag*> { work, quoted }));
    EXPECT_FALSE(criteria->starred());
}

TEST_F(CriteriaFilterURL, boolean_readings)
{
    // Blanks, one sign and zeros at the start are passed over, and the next character decides: "
    // +007" reaches 7 and is true, "000" reaches the end and is false, and "+-1" stops at the
    // second sign and is false.
    const QList<std::pair<const char*, bool>> cases {
        { "yes", true },
        { "YES", true },
        { "true", true },
        { "T", true },
        { "1", true },
        { "9", true },
        { "  +007", true },
        { "-1", true },
        { "0", false },
        { "no", false },
        { "false", false },
        { "000", false },
        { "+-1", false },
        { "x1", false },
        { "%20%20", false },
    };
    for (const auto& [text, expected] : cases) {
        // Starts from the opposite value, so a text that was ignored instead of read as false
        // would fail the check.
        criteria->setHasMusic(!expected);
        apply(QStringLiteral("quillmark://filter?hasMusic=") + QString::fromLatin1(text));
        EXPECT_EQ(criteria->hasMusic(), expected) << text;
    }
}

TEST_F(CriteriaFilterURL, hostile_and_unknown_values_change_nothing_else)
{
    criteria->setStarred(true);
    // Gives the URLs below something to disturb: a wrongly accepted item would change the star or
    // the tags and show up in the recorder.
    criteria->setTags(QSet<QMTag*> { home });
    const qint64 tagsBefore = tagCount();
    CriteriaChangeRecorder changes(*criteria);
    const QStringList urls {
        // Empty values are skipped.
        "quillmark://filter?starred=&tag=&activityName=",
        // Keys the URL may not set.
        "quillmark://filter?journals=work&startDate=2020-01-01&noTags=1&promptID=x&sortBy=2&region=1",
        // Text that would mean something to SQL or a pattern match.
        "quillmark://filter?activityName=Walking%27%20OR%201%3D1%20--&activityName=%25",
        // Another host is not a filter URL at all.
        "quillmark://other?starred=0&tag=work",
        "quillmark://filter?Starred=0&TAG=work",
    };
    for (const QString& url : urls)
        apply(url);
    EXPECT_EQ(changes.take(), QStringList());
    EXPECT_TRUE(criteria->starred());
    EXPECT_EQ(criteria->tags(), QSet<QMTag*> { home });

    // Names that find no tag leave an empty set; nothing is created.
    apply(QStringLiteral("quillmark://filter?tag=wo%25&tag=%2A&tag=work%27%20OR%20%271%27%3D%271&tag=WORK"));
    EXPECT_EQ(changes.take(), QStringList({ "tags" }));
    // The tags hold an empty set here, not "no value": home was replaced by the empty result. The
    // fresh criteria below had no tags to replace and keeps none.
    EXPECT_EQ(criteria->tags(), QSet<QMTag*>());
    EXPECT_EQ(tagCount(), tagsBefore);

    // From no tags, an empty set is no change.
    CriteriaPtr fresh = QMFilteredEntriesCriteria::criteriaWithContext(&context());
    CriteriaChangeRecorder freshChanges(*fresh);
    fresh->applyCriteriaValuesFromURLComponents(QUrl(QStringLiteral("quillmark://filter?tag=nowhere")));
    EXPECT_EQ(freshChanges.take(), QStringList());
    EXPECT_FALSE(fresh->tags().has_value());
}

} // namespace
