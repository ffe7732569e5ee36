// Both gallery versions brought up to date by the suggested template
// service, from a content service and a sync server on 127.0.0.1.

#include "core/sync/NetServices/QMSuggestedTemplateService.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Templates/QMTemplateCategory.h"
#include "core/entities/Templates/tests/QMContentServiceFake.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using Manager = QMSuggestedTemplateAndPromptManager;
using nlohmann::json;

// Builds one template as the version 2 document carries it. The content field is a string that
// itself holds JSON: in the raw literal the backslash and n stay two characters, so the name First
// gives the text "# First\n" once the inner JSON is parsed. The name goes in unescaped and must
// not contain quotes or backslashes. The extra unused key checks that unknown keys are ignored.
json galleryTemplate(const char* id, const char* name, const char* symbol = "star")
{
    return { { "id", id }, { "name", name },
        { "content", std::string(R"({"contents":[{"text":"# )") + name + R"(\n"}]})" },
        { "symbol", { { "name", symbol } } }, { "color", "44AA88" },
        { "image", std::string("https://img.example/") + id + ".jpg" }, { "unused", true } };
}

// A category lists its templates by identifier alone; the template objects stand in a separate
// list of the document. Tests can therefore name an identifier that has no object, or supply an
// object that no category names.
json galleryCategory(const char* id, const char* name, const std::vector<std::string>& templates)
{
    return { { "id", id }, { "name", name }, { "description", std::string("About ") + name },
        { "templates", templates } };
}

QByteArray galleryDocument(const std::vector<json>& categories, const std::vector<json>& templates)
{
    // The JSON library turns a braced list of pairs that each begin with a string into an object,
    // which gives the two top-level keys.
    return QByteArray::fromStdString(json { { "categories", categories }, { "templates", templates } }.dump());
}

// Keeps the given order, because the order of templates within a category is part of what the
// tests compare.
QStringList templateUUIDs(const QList<QMTemplate*>& templates)
{
    QStringList result;
    for (QMTemplate* t : templates)
        result.append(t->uuid());
    return result;
}

// Runs real updates against two local servers: version 1 gets its gallery from the content
// service, version 2 from the web server. An update writes through a private context of the store,
// and the tests look at the result through the main context.
class QMSuggestedTemplateServiceTest : public ::testing::Test {
protected:
    QMSuggestedTemplateServiceTest()
    {
        // The handler reads m_document when a request arrives, so a test chooses the next reply
        // just by assigning that member before it calls update. Other targets get a 404.
        m_web.setHandler([this](const testsupport::FakeHTTPRequest& request) {
            if (request.target == "/api/v1/templates")
                return m_document;
            return testsupport::FakeHTTPReply { 404, "{}" };
        });
    }

    QMManagedObjectContext& context() { return m_store.mainContext(); }

    // One service per update, as the gallery window makes them.
    void update(QMTemplateCategory::Version version, bool signedIn = true)
    {
        Manager::Environment environment = Manager::defaultEnvironment();
        // Replaces the default endpoint, so that version 1 requests go to the local fake.
        environment.endpoint = m_content.endpoint();
        const QUrl base = m_web.baseURL();
        // The session provider captures its values by copy, so it does not depend on the locals of
        // this call. Without a sign-in it returns no session, which makes a version 2 update fail
        // before it has a document.
        auto service = QMSuggestedTemplateService::make(
            m_store.newPrivateContext(), environment, [base, signedIn]() -> std::optional<QMWebSession> {
                if (!signedIn)
                    return std::nullopt;
                return QMWebSession { base,
                    QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("session-token"), std::nullopt } };
            });
        ASSERT_TRUE(service);
        // Empty until the completion runs, which is how the wait below tells that the update has
        // finished.
        std::optional<QMStatus> status;
        service->updateSuggestedTemplates(version, [&](QMStatus s) { status = s; });
        service.reset(); // the update keeps its service alive
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return status.has_value(); }, std::chrono::seconds(20)));
        // The status is expected to be ok for failed fetches too, since the failure test uses this
        // same helper. Whether a fetch failed is visible in the log and the store, not in the
        // status.
        EXPECT_TRUE(status->ok());
        // The update saved through another context. Refreshing makes the main context read the
        // stored values again, while object pointers held by a test stay comparable.
        context().refreshAllObjects();
    }

    QMTestStore m_store;
    testsupport::FakeContentService m_content;
    testsupport::FakeHTTPServer m_web;
    // Starts as a valid document with an empty gallery, so a test that needs content must assign
    // its own before updating.
    testsupport::FakeHTTPReply m_document { 200, galleryDocument({}, {}) };
};

} // namespace

TEST_F(QMSuggestedTemplateServiceTest, both_versions_keep_their_own_gallery_and_user_templates_survive)
{
    QMTemplate* mine = QMTemplate::createUserCreatedTemplateWithOrder(context());
    mine->setUuid(QStringLiteral("user-1"));
    mine->setTitle(QStringLiteral("Mine"));
    // A placeholder for g2, stored before any gallery mentions that template. The version 2 update
    // below has to fill in this very object.
    QMTemplate* placeholder = QMTemplate::placeholderTemplate(QStringLiteral("g2"), context());
    // A category without a version belongs to neither gallery, and the first successful update is
    // expected to remove it.
    QMTemplateCategory* unversioned = QMTemplateCategory::insertInManagedObjectContext(&context());
    unversioned->setUuid(QStringLiteral("old"));
    // Saved so that the private context used by the update can see these objects.
    QMTestStore::save(context());

    m_content.answer(QStringLiteral("AllTemplates"),
        { { "categories",
            json::array({ { { "__typename", "Category" }, { "id", "c1" }, { "name", "Daily" },
                { "templates",
                    json::array({ { { "__typename", "Template" }, { "id", "t1" }, { "name", "Gratitude" },
                        { "content", "# Gratitude" } } }) } } }) } });
    update(QMTemplateCategory::Version::v1);
    EXPECT_EQ(QMTemplateCategory::fetchCategory(QStringLiteral("old"), context()), nullptr);
    ASSERT_NE(QMTemplateCategory::fetchCategory(QStringLiteral("c1"), context()), nullptr);
    QMTemplate* galleryOne = QMTemplate::templateWith(QStringLiteral("t1"), context());
    ASSERT_NE(galleryOne, nullptr);
    // The copy is made from a suggested template but belongs to the user. It is looked up by its
    // own identifier at the end, after further updates have replaced gallery content.
    QMTemplate* copy = galleryOne->userCreatedCopy();
    const QString copyUUID = copy->uuid();
    QMTestStore::save(context());

    // Version 2: duplicates, an unknown identifier, a template no category names.
    m_document = { 200,
        galleryDocument({ galleryCategory("w1", "Focus", { "g1", "g2", "g1", "missing" }),
                            galleryCategory("w2", "Calm", { "g3" }) },
            { galleryTemplate("g1", "First"), galleryTemplate("g2", "Second", "moon"), galleryTemplate("g3", "Third"),
                galleryTemplate("g1", "Later duplicate"), galleryTemplate("lonely", "Nobody's") }) };
    update(QMTemplateCategory::Version::v2);
    // One request in total shows that the version 1 update did not touch the web server and that
    // version 2 fetched its document once.
    ASSERT_EQ(m_web.requests().size(), 1);
    EXPECT_EQ(m_web.requests().first().method, "GET");
    // The session supplied by the fixture must reach the request as an authorization header.
    EXPECT_FALSE(m_web.requests().first().headers.value("authorization").isEmpty());

    const QList<QMTemplateCategory*> v2
        = QMTemplateCategory::sortedCategories(QMTemplateCategory::Version::v2, context());
    ASSERT_EQ(v2.size(), 2);
    EXPECT_EQ(v2[0]->uuid(), QStringLiteral("w1"));
    // The order value comes from the category's position in the document: w1 is 0 and w2 is 1.
    EXPECT_EQ(v2[0]->orderValue(), 0);
    EXPECT_EQ(v2[0]->name(), QStringLiteral("Focus"));
    EXPECT_EQ(v2[0]->categoryDescription(), QStringLiteral("About Focus"));
    EXPECT_EQ(v2[1]->orderValue(), 1);
    // The document lists g1, g2, g1, missing. The repeated g1 is stored once, at its first
    // position, and the identifier without an object is dropped.
    EXPECT_EQ(templateUUIDs(v2[0]->templatesArray()), (QStringList { "g1", "g2" }));
    EXPECT_EQ(templateUUIDs(v2[1]->templatesArray()), QStringList { "g3" });
    QMTemplate* first = QMTemplate::templateWith(QStringLiteral("g1"), context());
    ASSERT_NE(first, nullptr);
    // Two objects carry the identifier g1, and the first one wins, so the name is not that of the
    // later duplicate.
    EXPECT_EQ(first->galleryTemplateName(), QStringLiteral("First"));
    EXPECT_EQ(first->galleryTemplateID(), QStringLiteral("g1"));
    EXPECT_EQ(first->symbolName(), QStringLiteral("star"));
    EXPECT_EQ(first->hexColor(), QStringLiteral("44AA88"));
    EXPECT_EQ(first->imageURL(), QStringLiteral("https://img.example/g1.jpg"));
    EXPECT_TRUE(first->isSuggestedValue());
    // The body is the document's, prepared for use as a template (written
    // anew with the current metadata).
    const QString raw = QString::fromStdString(galleryTemplate("g1", "First")["content"].get<std::string>());
    EXPECT_NE(first->richTextJSON(), raw);
    EXPECT_TRUE(first->richTextJSON().contains(QStringLiteral("First"))) << qPrintable(first->richTextJSON());
    EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("g2"), context()), placeholder)
        << "the placeholder is taken over";
    // Taking over the placeholder must also clear its mark and set the suggested one; otherwise it
    // would not be treated as gallery content by later updates.
    EXPECT_FALSE(placeholder->isPlaceholderValue());
    EXPECT_TRUE(placeholder->isSuggestedValue());
    EXPECT_EQ(placeholder->symbolName(), QStringLiteral("moon"));
    EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("lonely"), context()), nullptr);
    EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("missing"), context()), nullptr);
    // Version 1 is untouched.
    ASSERT_NE(QMTemplateCategory::fetchCategory(QStringLiteral("c1"), context()), nullptr);
    EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("t1"), context()), galleryOne);

    // The next document moves g1, drops w1 and with it g2.
    m_document
        = { 200, galleryDocument({ galleryCategory("w2", "Calm", { "g1" }) }, { galleryTemplate("g1", "First") }) };
    update(QMTemplateCategory::Version::v2);
    const QList<QMTemplateCategory*> after
        = QMTemplateCategory::sortedCategories(QMTemplateCategory::Version::v2, context());
    ASSERT_EQ(after.size(), 1);
    // w2 moves from position 1 to 0, so a category that stays must have its order written again.
    EXPECT_EQ(after[0]->orderValue(), 0);
    // g1 was in w1, which is deleted, and is now in w2. Getting the same object back shows that
    // removing a category does not take along a template the new document still uses.
    EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("g1"), context()), first) << "the same stored template";
    EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("g2"), context()), nullptr);
    // w2 itself stays but no longer lists g3, so a template goes when no category names it, even
    // if its old category remains.
    EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("g3"), context()), nullptr);
    EXPECT_EQ(templateUUIDs(QMTemplate::suggestedTemplates(context())).size(), 2) << "t1 and g1";

    // The user's own templates, the copy of a gallery template among them.
    QMTemplate* stillMine = QMTemplate::templateWith(QStringLiteral("user-1"), context());
    ASSERT_NE(stillMine, nullptr);
    EXPECT_EQ(stillMine->title(), QStringLiteral("Mine"));
    // The suggested mark separates gallery content from the user's own. Templates without it must
    // survive updates of either version.
    EXPECT_FALSE(stillMine->isSuggestedValue());
    QMTemplate* stillCopied = QMTemplate::templateWith(copyUUID, context());
    ASSERT_NE(stillCopied, nullptr);
    EXPECT_FALSE(stillCopied->isSuggestedValue());
}

TEST_F(QMSuggestedTemplateServiceTest, the_success_line_counts_categories_and_a_repeated_category_keeps_its_first_place)
{
    // Three category entries, of which the first and third share the identifier a. The four
    // templates differ from each other, so the stored lists show which entry was used.
    m_document = { 200,
        galleryDocument({ galleryCategory("a", "A", { "t1", "t2" }), galleryCategory("b", "B", { "t3" }),
                            galleryCategory("a", "A again", { "t4" }) },
            { galleryTemplate("t1", "1"), galleryTemplate("t2", "2"), galleryTemplate("t3", "3"),
                galleryTemplate("t4", "4") }) };
    storeside::LogCapture log;
    update(QMTemplateCategory::Version::v2);
    // The number in this line counts the category entries of the document, not templates and not
    // stored categories: a, b and a again give 3, though there are four templates and two stored
    // categories.
    EXPECT_EQ(
        log.messages().filter(QStringLiteral("Suggested Templates: successfully fetched 3 templates.")).size(), 1);
    // Two categories with one identifier: one stored category, the later
    // one's values, the first one's position.
    QMTemplateCategory* a = QMTemplateCategory::fetchCategory(QStringLiteral("a"), context());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), QStringLiteral("A again"));
    EXPECT_EQ(a->orderValue(), 0);
    // The later entry replaces the template list and does not add to it, so t1 and t2 are not in
    // it. This differs from repeated templates, where the first object wins.
    EXPECT_EQ(templateUUIDs(a->templatesArray()), QStringList { "t4" });
    // b keeps position 1, since the repeated a goes back to position 0.
    EXPECT_EQ(QMTemplateCategory::fetchCategory(QStringLiteral("b"), context())->orderValue(), 1);
}

TEST_F(QMSuggestedTemplateServiceTest, failures_and_rejected_documents_leave_the_store_as_it_was)
{
    // Content that a successful version 2 update would remove: a suggested template in a version 2
    // category, and below it a category without a version. If they are still there after a row,
    // that update did not get as far as changing the store.
    QMTemplate* suggested = QMTemplate::insertInManagedObjectContext(&context());
    suggested->setUuid(QStringLiteral("kept"));
    suggested->setIsSuggestedValue(true);
    QMTemplateCategory* category = QMTemplateCategory::insertWithVersion(QMTemplateCategory::Version::v2, context());
    category->setUuid(QStringLiteral("w1"));
    category->setTemplates({ suggested });
    QMTemplateCategory* unversioned = QMTemplateCategory::insertInManagedObjectContext(&context());
    unversioned->setUuid(QStringLiteral("old"));
    QMTestStore::save(context());

    // Each broken template starts from a valid one and differs in a single field, so a rejected
    // document can be put down to that field.
    json noSymbol = galleryTemplate("t1", "One");
    noSymbol.erase("symbol");
    json symbolWithoutName = galleryTemplate("t1", "One");
    symbolWithoutName["symbol"] = json::object();
    json colorAsNumber = galleryTemplate("t1", "One");
    colorAsNumber["color"] = 12;
    // In the last row the reply is a valid empty gallery and only the session is missing. If it
    // were fetched anyway it would clear version 2, and the checks on the store would fail.
    const struct {
        const char* name;
        testsupport::FakeHTTPReply reply;
        bool signedIn;
    } cases[] = {
        { "server error", { 500, "{\"error\":\"down\"}" }, true },
        { "no symbol", { 200, galleryDocument({ galleryCategory("x", "X", { "t1" }) }, { noSymbol }) }, true },
        { "symbol without name",
            { 200, galleryDocument({ galleryCategory("x", "X", { "t1" }) }, { symbolWithoutName }) }, true },
        { "colour of another type",
            { 200, galleryDocument({ galleryCategory("x", "X", { "t1" }) }, { colorAsNumber }) }, true },
        { "no templates key", { 200, R"({"categories":[]})" }, true },
        { "not JSON", { 200, "<html>" }, true },
        { "no network services", { 200, galleryDocument({}, {}) }, false },
    };
    // All rows share one store, so damage done by one row also shows up in the rows after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeside::LogCapture log;
        m_document = c.reply;
        update(QMTemplateCategory::Version::v2, c.signedIn);
        // Each kind of failure logs the same opening text exactly once; the detail after it is
        // left open.
        EXPECT_EQ(
            log.messages()
                .filter(QStringLiteral("Suggested Templates: error fetching suggested template categories from file: "))
                .size(),
            1)
            << qPrintable(log.messages().join('\n'));
        // Compares object pointers: the category must be the one stored at the start, not a new
        // one with the same identifier.
        EXPECT_EQ(QMTemplateCategory::fetchCategory(QStringLiteral("w1"), context()), category);
        EXPECT_EQ(QMTemplateCategory::fetchCategory(QStringLiteral("old"), context()), unversioned);
        // The rejected documents with a category name it x. One bad template must reject the whole
        // document, so x may not be stored even without its templates.
        EXPECT_EQ(QMTemplateCategory::fetchCategory(QStringLiteral("x"), context()), nullptr);
        EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("kept"), context()), suggested);
    }

    // An empty gallery empties version 2 and nothing else.
    m_document = { 200, galleryDocument({}, {}) };
    // An empty gallery that decodes is a success, unlike the failures above, and so it does remove
    // what it no longer lists.
    update(QMTemplateCategory::Version::v2);
    EXPECT_TRUE(QMTemplateCategory::fetchCategories(QMTemplateCategory::Version::v2, context()).isEmpty());
    EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("kept"), context()), nullptr);
    // The category without a version goes too, as it did after the version 1 update in the first
    // test.
    EXPECT_EQ(QMTemplateCategory::fetchCategory(QStringLiteral("old"), context()), nullptr);
}

// Tests decoding alone, without a store or server. The list b, a, zz, b becomes b, a, b: zz has no
// object and is dropped, while the repeated b stays. Collapsing repeats is left to the step that
// stores the templates.
TEST(QMSuggestedTemplatesWrapper, decoding_resolves_each_category_s_templates_in_its_own_order)
{
    const QMResult<QMSuggestedTemplatesWrapper> decoded
        = QMJSONDecoder::basaltRecordDecoder().decode<QMSuggestedTemplatesWrapper>(
            galleryDocument({ galleryCategory("c", "C", { "b", "a", "zz", "b" }), galleryCategory("d", "D", {}) },
                { galleryTemplate("a", "A"), galleryTemplate("b", "B"), galleryTemplate("a", "A2") }));
    // Asserted, because the decoded value may be read only when decoding succeeded.
    ASSERT_TRUE(decoded.ok()) << qPrintable(decoded.error().description());
    ASSERT_EQ(decoded->categories.size(), 2);
    const QMSuggestedTemplatesCategory& c = decoded->categories[0];
    EXPECT_EQ(c.identifier, QStringLiteral("c"));
    EXPECT_EQ(c.description, QStringLiteral("About C"));
    ASSERT_EQ(c.templates.size(), 3);
    EXPECT_EQ(c.templates[0].identifier, QStringLiteral("b"));
    EXPECT_EQ(c.templates[1].name, QStringLiteral("A")) << "the first object of an identifier";
    EXPECT_EQ(c.templates[2].identifier, QStringLiteral("b"));
    EXPECT_EQ(c.templates[1].symbolName, QStringLiteral("star"));
    EXPECT_EQ(c.templates[1].backgroundImageURL, QStringLiteral("https://img.example/a.jpg"));
    // A category with an empty template list is valid and is kept; it does not make the document
    // fail.
    EXPECT_TRUE(decoded->categories[1].templates.isEmpty());
}
