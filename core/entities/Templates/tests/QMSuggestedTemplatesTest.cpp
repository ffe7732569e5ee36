// The suggested-template gallery applied from content-service answers.

#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Templates/QMTemplateCategory.h"
#include "core/entities/Templates/tests/QMContentServiceFake.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <vector>

namespace {

using Manager = QMSuggestedTemplateAndPromptManager;

using Items = std::vector<nlohmann::json>;

// Checks how the manager turns a gallery answer into stored categories and templates, and that a
// failed fetch leaves the stored gallery as it was. JSON built by templateJSON and categoryJSON
// goes in along two paths: apply hands an answer straight to applySuggestedTemplates, while
// updateSuggestedTemplates fetches it from the fake service first. Both end in the fixture's one
// store, where the tests look objects up by uuid. The template's content is derived from its name,
// so "Trip" gets "# Trip".
nlohmann::json templateJSON(const char* id, const char* name)
{
    return { { "__typename", "Template" }, { "id", id }, { "name", name }, { "content", std::string("# ") + name } };
}

// Taking the templates as a vector makes them a JSON array whatever their number. A bare braced
// list could be read by nlohmann::json as an object instead.
nlohmann::json categoryJSON(const char* id, const char* name, const Items& templates)
{
    return { { "__typename", "Category" }, { "id", id }, { "name", name }, { "templates", templates } };
}

// Keeps the order of the list, so comparing the result checks the order of the templates as well
// as their presence.
QStringList uuids(const QList<QMTemplate*>& templates)
{
    QStringList result;
    for (QMTemplate* t : templates)
        result.append(t->uuid());
    return result;
}

class QMSuggestedTemplatesTest : public ::testing::Test {
protected:
    // The environment must be complete before the manager is built from it. The endpoint has to
    // point at the fake service, and dayChanges is cleared so that the manager does not get the
    // default one. The members are already constructed when this body runs, so service and store
    // can be used here.
    QMSuggestedTemplatesTest()
    {
        Manager::Environment environment = Manager::defaultEnvironment();
        environment.dayChanges.reset();
        environment.endpoint = service.endpoint();
        manager = std::make_unique<Manager>(store.mainContext(), environment);
    }

    QMManagedObjectContext& context() { return store.mainContext(); }

    // Skips the network and the client, so the answer is applied before the call returns and no
    // waiting is needed.
    void apply(const Items& categories)
    {
        QMGraphQLAnswer answer;
        answer.data = nlohmann::json { { "categories", categories } };
        manager->applySuggestedTemplates(answer);
    }

    // Members are destroyed in reverse order, so the manager goes before the service and the store
    // whose context it was given. Keep it declared last.
    QMTestStore store;
    testsupport::FakeContentService service;
    std::unique_ptr<Manager> manager;
};

} // namespace

TEST_F(QMSuggestedTemplatesTest, the_gallery_follows_the_answer)
{
    // A category of the other version that no answer mentions. It must outlive both answers, which
    // shows that clean-up is confined to the suggested gallery's own version "1".
    QMTemplateCategory* webCategory = QMTemplateCategory::insertWithVersion(QMTemplateCategory::Version::v2, context());
    webCategory->setUuid(QStringLiteral("web"));
    QMTestStore::save(context());

    // Four template records but three ids: "shared" is listed in both categories and must become
    // one stored object. A category's order value is its position in the answer, so Daily gets 0
    // and Travel 1.
    apply({ categoryJSON("c1", "Daily", { templateJSON("t1", "Gratitude"), templateJSON("shared", "Shared") }),
        categoryJSON("c2", "Travel", { templateJSON("shared", "Shared"), templateJSON("t3", "Trip") }) });
    EXPECT_FALSE(context().hasChanges()) << "saved";
    QMTemplateCategory* daily = QMTemplateCategory::fetchCategory(QStringLiteral("c1"), context());
    QMTemplateCategory* travel = QMTemplateCategory::fetchCategory(QStringLiteral("c2"), context());
    ASSERT_NE(daily, nullptr);
    ASSERT_NE(travel, nullptr);
    EXPECT_EQ(daily->orderValue(), 0);
    EXPECT_EQ(travel->orderValue(), 1);
    EXPECT_EQ(daily->version(), QStringLiteral("1"));
    EXPECT_EQ(uuids(daily->templatesArray()), (QStringList { "t1", "shared" }));
    EXPECT_EQ(uuids(travel->templatesArray()), (QStringList { "shared", "t3" }));
    EXPECT_EQ(daily->templatesArray().last(), travel->templatesArray().first()) << "one stored template in both";
    EXPECT_EQ(QMTemplate::suggestedTemplates(context()).size(), 3);

    // Travel goes, Daily moves down and loses t1; the web category stays.
    apply({ categoryJSON("c0", "New", { templateJSON("shared", "Shared") }),
        categoryJSON("c1", "Daily", { templateJSON("shared", "Shared") }) });
    EXPECT_EQ(QMTemplateCategory::fetchCategory(QStringLiteral("c2"), context()), nullptr);
    ASSERT_NE(QMTemplateCategory::fetchCategory(QStringLiteral("web"), context()), nullptr);
    // Read through the pointer fetched after the first answer: c1 was updated in place, not
    // deleted and made again. Its position in the new answer is the second, hence 1.
    EXPECT_EQ(daily->orderValue(), 1);
    EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("t1"), context()), nullptr) << "abandoned";
    EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("t3"), context()), nullptr) << "abandoned with its category";
    // "shared" survives because categories in the new answer still list it. A template goes once
    // no category of the answer holds it, whether its category stayed (t1) or went (t3).
    EXPECT_EQ(uuids(QMTemplate::suggestedTemplates(context())), QStringList { "shared" });
}

TEST_F(QMSuggestedTemplatesTest, an_answer_without_data_or_a_failure_changes_nothing_and_still_calls_back)
{
    // Marked as suggested and placed in a version 1 category, this is just what a successful
    // answer without it would remove. If it survives, nothing was applied.
    QMTemplate* kept = QMTemplate::insertInManagedObjectContext(&context());
    kept->setIsSuggestedValue(true);
    QMTemplateCategory* category = QMTemplateCategory::insertWithVersion(QMTemplateCategory::Version::v1, context());
    category->setUuid(QStringLiteral("c1"));
    category->setTemplates({ kept });
    QMTestStore::save(context());

    const struct {
        const char* name;
        testsupport::FakeHTTPReply reply;
    } cases[] = {
        { "no data", { 200, QByteArrayLiteral(R"({"data":null,"errors":[{"message":"oops"}]})") } },
        { "server error", { 500, QByteArrayLiteral(R"({"error":"down"})") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply(QStringLiteral("AllTemplates"), c.reply);
        bool done = false;
        // The callback must come on failure too. It carries no result, so a caller learns only
        // that the update is over.
        manager->updateSuggestedTemplates([&] { done = true; });
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return done; }, std::chrono::seconds(20)));
        EXPECT_EQ(QMTemplateCategory::fetchCategory(QStringLiteral("c1"), context()), category);
        EXPECT_EQ(QMTemplate::suggestedTemplates(context()), QList<QMTemplate*> { kept });
    }
    // One request for each row: the failed first attempt did not keep the second from asking the
    // service again.
    EXPECT_EQ(service.requests().size(), 2);
}
