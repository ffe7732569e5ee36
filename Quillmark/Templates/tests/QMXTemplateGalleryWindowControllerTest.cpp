// The template gallery: filling after a refresh, the two catalogues' order, failed refreshes,
// saving a chosen copy, closing, and the strip's sideways gestures.
#include "Quillmark/Templates/QMXTemplateGalleryWindowController.h"

#include "Quillmark/Templates/QMXSuggestedTemplateContainerView.h"
#include "Quillmark/Templates/QMXTemplateEditorWindowController.h"
#include "Quillmark/Templates/QMXTemplateGalleryCellView.h"
#include "TemplateTestSupport.h"

#include "core/sync/NetServices/QMSuggestedTemplateService.h"
#include "core/entities/Templates/QMTemplateCategory.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/entities/Templates/tests/QMContentServiceFake.h"

#include "platform/ui/testing/DesktopLook.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>
#include <QWheelEvent>

#include <nlohmann/json.hpp>

using namespace templatetest;

namespace {

// Drives the template gallery through its own widgets against two fake servers: the content
// service, which answers the AllTemplates request, and the sync server, which serves
// /api/v1/templates. A gallery test sets the answers first and then calls open(), which attaches
// the gallery as a sheet and sets off the refresh. Replies arrive later, so tests wait with
// spinUntil() for rows or requests before they look at cards. The fixture remembers the services
// it made, and tearing down waits until they are gone. The last two tests need neither store nor
// servers and work on a bare cell.
nlohmann::json templateJSON(const char* id, const char* name)
{
    return { { "__typename", "Template" }, { "id", id }, { "name", name }, { "content", std::string("# ") + name } };
}

// Templates are nested whole inside their category here, as the content service sends them. The
// sync server's document refers to them by id instead.
nlohmann::json categoryJSON(const char* id, const char* name, const std::vector<nlohmann::json>& templates)
{
    return { { "__typename", "Category" }, { "id", id }, { "name", name }, { "templates", templates } };
}

// Runs a Qt event loop until done() holds or the time is up. The condition is asked once before
// the loop, at each tick and once more at the end, so it must bear being called repeatedly. The
// last call is the result: a timeout gives false unless the condition has just come true.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Blocks waiting on the main queue run before the check, so done() sees their effect in
        // the same tick.
        platform::DispatchQueue::drainMainQueue();
        if (done())
            loop.quit();
    });
    poll.start(5);
    // The loop is the receiver, so when the function returns early the pending shot goes with it
    // and cannot reach a dead loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// Adds the gallery and its two fake servers to the store fixture. The gallery is made by open()
// and not in SetUp(), because a test has to set the stored data and the server answers first.
class QMXTemplateGalleryTest : public TemplateStoreFixture {
protected:
    void SetUp() override
    {
        TemplateStoreFixture::SetUp();
        // This loader never calls back, so cards that name an image ask no network for it and
        // simply stay without a picture.
        QMXSuggestedTemplateContainerView::setImageLoader([](const QUrl&, std::function<void(QByteArray)>) {});
    }
    void TearDown() override
    {
        // The gallery goes first, which ends its own hold on a service. Only then can the weak
        // pointers below expire, and the base class tears down last. With no service made, the
        // wait ends at once.
        gallery.reset();
        // A refresh still on its way would write into the store that goes now.
        EXPECT_TRUE(spinUntil(
            [&] { return std::all_of(services.begin(), services.end(), [](const auto& s) { return s.expired(); }); }));
        TemplateStoreFixture::TearDown();
    }
    QMXTemplateGalleryWindowController& open()
    {
        gallery = std::make_unique<QMXTemplateGalleryWindowController>(context());
        // The factory has to be in place before the sheet begins, as the refresh that follows asks
        // it for a service.
        gallery->setServiceFactory([this] {
            QMSuggestedTemplateAndPromptManager::Environment environment
                = QMSuggestedTemplateAndPromptManager::defaultEnvironment();
            environment.endpoint = service.endpoint();
            // The address is copied into the session lambda, which therefore does not reach back
            // into the fixture when the service calls it later.
            const QUrl base = syncServer.baseURL();
            // The service works in a private context of the same store, apart from the main
            // context that the tests read through context().
            std::shared_ptr<QMSuggestedTemplateService> made = QMSuggestedTemplateService::make(
                store->newPrivateContext(), environment, [base]() -> std::optional<QMWebSession> {
                    return QMWebSession { base,
                        QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("token"), std::nullopt } };
                });
            // Kept weakly: a strong pointer here would hold the service alive and TearDown() would
            // wait until its timeout.
            services.push_back(made);
            return made;
        });
        // The callback runs when the sheet ends, so an empty response means that the gallery is
        // still open.
        EXPECT_TRUE(gallery->beginSheet(&parentWindow, [this](platform::ModalResponse r) { response = r; }));
        // This runs what is already queued but does not wait for the servers, so callers still
        // need spinUntil() before they count rows.
        settle();
        return *gallery;
    }
    void answerGallery(const std::vector<nlohmann::json>& categories)
    {
        service.answer(QStringLiteral("AllTemplates"), nlohmann::json { { "categories", categories } });
    }
    // Counts only the content service's requests; those to the sync server are not included.
    int requests() const { return int(service.requests(QStringLiteral("AllTemplates")).size()); }
    QList<QMTemplate*> userTemplates() { return QMTemplate::sortedUserCreatedTemplates(nullptr, context()); }

    // The sync server's catalogue; none (404) unless a test sets one.
    void answerSyncCatalogue(const QByteArray& document)
    {
        // The document is captured by value because the handler answers requests after this method
        // has returned. The target must match exactly, so any other path still gets 404.
        syncServer.setHandler([document](const testsupport::FakeHTTPRequest& request) {
            if (request.target == "/api/v1/templates")
                return testsupport::FakeHTTPReply { 200, document };
            return testsupport::FakeHTTPReply { 404, "{}" };
        });
    }

    testsupport::FakeContentService service;
    testsupport::FakeHTTPServer syncServer;
    std::unique_ptr<QMXTemplateGalleryWindowController> gallery;
    // Empty until the gallery's sheet ends, then the way it ended.
    std::optional<platform::ModalResponse> response;
    std::vector<std::weak_ptr<QMSuggestedTemplateService>> services;
};

} // namespace

TEST_F(QMXTemplateGalleryTest, an_empty_store_fills_after_the_refresh_and_an_unchanged_list_is_not_reloaded)
{
    answerGallery({ categoryJSON("c1", "Daily", { templateJSON("t1", "Gratitude"), templateJSON("t2", "Review") }),
        categoryJSON("c2", "Travel", { templateJSON("t3", "Trip") }) });
    auto& g = open();
    QMXTemplateGalleryTableView* table = g.galleryTableView();
    // The store starts without categories, so two rows can only come from the refresh.
    ASSERT_TRUE(spinUntil([&] { return table->numberOfRows() == 2; }));
    EXPECT_EQ(requests(), 1);
    QMXTemplateGalleryCellView* daily = table->viewAtRow(0);
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->galleryLabel()->text(), QStringLiteral("Daily"));
    ASSERT_EQ(daily->stackLayout()->count(), 2);
    auto* card = qobject_cast<QMXSuggestedTemplateContainerView*>(daily->stackLayout()->itemAt(0)->widget());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->templateNameLabel()->text(), QStringLiteral("Gratitude"));
    // The cast keeps the division from being done in whole numbers, which would lose the fraction
    // that the ratio is compared on.
    EXPECT_NEAR(double(card->width()) / card->height(), QMXTemplateGalleryDataSource::defaultWidthToHeightRatio, 0.01);
    EXPECT_EQ(card->clickDelegate(), &g);
    EXPECT_EQ(table->viewAtRow(1)->galleryLabel()->text(), QStringLiteral("Travel"));

    // The count is taken after the first fill, so only a reload caused by the next call could
    // change it.
    const int reloads = table->reloadCount();
    g.reloadCategories();
    EXPECT_EQ(table->reloadCount(), reloads) << "the same category objects keep the table";
}

// At a large desktop font the cards grow with their names: every word of a
// name fits on its line and no line is cut off.
TEST_F(QMXTemplateGalleryTest, at_a_large_font_the_cards_grow_and_their_names_stay_whole)
{
    // Made before open(), so that the cards are built with the large font already in force.
    const platform::uitest::DesktopLookScope largeFont(platform::uitest::otherLooks[2]);
    answerGallery({ categoryJSON("c1", "Daily",
        { templateJSON("t1", "Gratitude"), templateJSON("t2", "Morning Pages"),
            templateJSON("t3", "Evening Review") }) });
    auto& g = open();
    QMXTemplateGalleryTableView* table = g.galleryTableView();
    ASSERT_TRUE(spinUntil([&] { return table->numberOfRows() == 1; }));
    QMXTemplateGalleryCellView* daily = table->viewAtRow(0);
    ASSERT_TRUE(daily);
    ASSERT_EQ(daily->stackLayout()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* card = qobject_cast<QMXSuggestedTemplateContainerView*>(daily->stackLayout()->itemAt(i)->widget());
        ASSERT_TRUE(card);
        const QLabel* name = card->templateNameLabel();
        // The base strip height is the size to beat: a card that kept it would not have grown with
        // the font.
        EXPECT_GT(card->height(), QMXTemplateGalleryCellView::baseStripHeight) << name->text().toStdString();
        // heightForWidth() gives the height the wrapped name needs at its present width; a lower
        // label would cut off a line.
        EXPECT_GE(name->height(), name->heightForWidth(name->width())) << name->text().toStdString();
        const QFontMetrics metrics(name->font());
        // Names wrap between words, so each word is measured alone: "Morning Pages" may take two
        // lines, but "Morning" and "Pages" must each fit the label's width.
        for (const QString& word : name->text().split(QLatin1Char(' ')))
            EXPECT_LE(metrics.horizontalAdvance(word), name->width()) << word.toStdString();
    }
}

TEST_F(QMXTemplateGalleryTest, the_sync_servers_catalogue_follows_the_content_services)
{
    answerGallery({ categoryJSON("c1", "Daily", { templateJSON("t1", "Gratitude") }) });
    // The content is itself a JSON document written as a string, with the text inside its
    // "contents" list, whereas the content service sends plain Markdown.
    const nlohmann::json travelTemplate = { { "id", "w1" }, { "name", "Packing list" },
        { "content", R"({"contents":[{"text":"# Packing list\n"}]})" }, { "symbol", { { "name", "suitcase" } } },
        { "color", "44AA88" }, { "image", "https://img.example/w1.jpg" } };
    // The category lists its template by the id "w1"; the template stands beside it in the
    // document's own "templates" list. The two ids must agree for the card to appear.
    const nlohmann::json travelCategory
        = { { "id", "w-travel" }, { "name", "On the Road" }, { "description", "Trips" }, { "templates", { "w1" } } };
    answerSyncCatalogue(QByteArray::fromStdString(
        nlohmann::json { { "categories", { travelCategory } }, { "templates", { travelTemplate } } }.dump()));
    auto& g = open();
    QMXTemplateGalleryTableView* table = g.galleryTableView();
    // Each server supplies one category, so waiting for two rows waits for both replies, in
    // whichever order they come.
    ASSERT_TRUE(spinUntil([&] { return table->numberOfRows() == 2; })) << "both catalogues are shown";
    EXPECT_EQ(table->viewAtRow(0)->galleryLabel()->text(), QStringLiteral("Daily"));
    QMXTemplateGalleryCellView* road = table->viewAtRow(1);
    ASSERT_TRUE(road);
    EXPECT_EQ(road->galleryLabel()->text(), QStringLiteral("On the Road"));
    ASSERT_EQ(road->stackLayout()->count(), 1);
    auto* card = qobject_cast<QMXSuggestedTemplateContainerView*>(road->stackLayout()->itemAt(0)->widget());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->templateNameLabel()->text(), QStringLiteral("Packing list"));
    // Just one category is stored as v2 although two are shown: the sync server's is v2 and the
    // content service's is not.
    EXPECT_EQ(QMTemplateCategory::sortedCategories(QMTemplateCategory::Version::v2, context()).size(), 1);
}

TEST_F(QMXTemplateGalleryTest, a_failed_refresh_keeps_what_the_store_shows)
{
    QMTemplateCategory* stored = QMTemplateCategory::insertWithVersion(QMTemplateCategory::Version::v1, context());
    stored->setName(QStringLiteral("Stored"));
    QMTemplateCategory* empty = QMTemplateCategory::insertWithVersion(QMTemplateCategory::Version::v1, context());
    empty->setName(QStringLiteral("Empty"));
    // The order value puts this category after "Stored". "Web" below gets no order value and still
    // comes third, since the version decides before the order does.
    empty->setOrderValue(1);
    QMTemplate* suggested = QMTemplate::insertInManagedObjectContext(&context());
    suggested->setIsSuggested(true);
    suggested->setTitle(QStringLiteral("Kept"));
    stored->addTemplatesObject(suggested);
    // The sync server's categories come after the content service's; its
    // refresh fails too (an empty reply), so the stored one stays.
    QMTemplateCategory::insertWithVersion(QMTemplateCategory::Version::v2, context())->setName(QStringLiteral("Web"));
    // Saved before the gallery opens, so the rows checked below come from the store and not from a
    // reply.
    QMTestStore::save(context());
    service.reply(QStringLiteral("AllTemplates"), testsupport::FakeHTTPReply { 500, QByteArrayLiteral("down") });

    auto& g = open();
    // The rows are there before any reply, so their number cannot tell when the refresh has run.
    // The test waits for the request instead, then settles to let queued work finish.
    ASSERT_TRUE(spinUntil([&] { return requests() >= 1; }));
    settle();
    QMXTemplateGalleryTableView* table = g.galleryTableView();
    ASSERT_EQ(table->numberOfRows(), 3);
    EXPECT_EQ(g.galleryDataSource().categories().at(2)->name(), QStringLiteral("Web"));
    EXPECT_EQ(table->viewAtRow(0)->galleryLabel()->text(), QStringLiteral("Stored"));
    EXPECT_EQ(table->viewAtRow(0)->stackLayout()->count(), 1);
    // A category without templates: a blank name and no cards.
    ASSERT_TRUE(table->viewAtRow(1));
    EXPECT_TRUE(table->viewAtRow(1)->galleryLabel()->text().isEmpty());
    EXPECT_EQ(table->viewAtRow(1)->stackLayout()->count(), 0);
}

TEST_F(QMXTemplateGalleryTest, saving_a_chosen_template_keeps_a_user_copy_and_closes_the_gallery)
{
    answerGallery({ categoryJSON("c1", "Daily", { templateJSON("t1", "Gratitude") }) });
    auto& g = open();
    ASSERT_TRUE(spinUntil([&] { return g.galleryTableView()->numberOfRows() == 1; }));
    auto* card = qobject_cast<QMXSuggestedTemplateContainerView*>(
        g.galleryTableView()->viewAtRow(0)->stackLayout()->itemAt(0)->widget());
    ASSERT_TRUE(card);
    // Kept to compare with the saved copy, which must be another object with its own uuid.
    QMTemplate* suggested = card->shownTemplate();
    ASSERT_TRUE(suggested->isSuggestedValue());

    // Cancel first: nothing new, the gallery stays.
    QTest::mouseClick(card, Qt::LeftButton);
    settle();
    ASSERT_TRUE(g.editorController());
    QTest::mouseClick(g.editorController()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(userTemplates().isEmpty());
    EXPECT_FALSE(response.has_value());
    EXPECT_TRUE(g.window()->isSheetOpen());

    // Then Save.
    QTest::mouseClick(card, Qt::LeftButton);
    settle();
    ASSERT_TRUE(g.editorController());
    EXPECT_EQ(g.editorController()->templateNameField()->text(), QStringLiteral("Gratitude"));
    QTest::mouseClick(g.editorController()->saveButton(), Qt::LeftButton);
    settle();
    // Nothing clicks in the gallery itself after Save: the editor's end alone closes the sheet
    // with OK.
    EXPECT_EQ(response, platform::ModalResponseOK);
    // The copy must already be saved and not merely inserted, so the context has nothing pending.
    EXPECT_FALSE(context().hasChanges());
    const QList<QMTemplate*> mine = userTemplates();
    ASSERT_EQ(mine.size(), 1);
    EXPECT_FALSE(mine.first()->isSuggestedValue());
    // The copy has a new uuid but keeps "t1" as its gallery id, so it can still be traced to the
    // template it came from.
    EXPECT_NE(mine.first()->uuid(), suggested->uuid());
    EXPECT_EQ(mine.first()->galleryTemplateID(), QStringLiteral("t1"));
    EXPECT_EQ(mine.first()->title(), QStringLiteral("Gratitude"));
}

TEST_F(QMXTemplateGalleryTest, the_close_button_ends_the_gallery_with_abort)
{
    // An empty list gives the refresh a valid answer, so closing is tested without any rows.
    answerGallery({});
    auto& g = open();
    QTest::mouseClick(g.closeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(response, platform::ModalResponseAbort);
}

TEST(QMXTemplateGalleryCellView, the_strip_takes_only_gestures_that_begin_sideways)
{
    QMXTemplateGalleryCellView cell;
    EventPassingHorizontalScrollView* strip = cell.scrollView();
    // Sends one wheel event to the strip's viewport and answers whether the strip now counts the
    // gesture as its own. The same delta serves as pixel and angle delta, so the result does not
    // depend on which one is read.
    auto wheel = [&](QPoint delta, Qt::ScrollPhase phase) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), delta, delta, Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(strip->viewport(), &event);
        return strip->currentScrollMatches();
    };
    // The expected value is the state after the last event. A gesture with phases is judged at its
    // begin: (-30, 2) is wider than high and matches, and the later (0, 40) does not change that.
    // (2, 30) fails and stays failed through (-50, 0). Events without a phase are judged one by
    // one, so (0, 120) fails and the following (120, 0) matches.
    const struct {
        const char* name;
        std::vector<std::pair<QPoint, Qt::ScrollPhase>> events;
        bool matches;
    } cases[] = {
        { "begins sideways",
            { { { -30, 2 }, Qt::ScrollBegin }, { { 0, 40 }, Qt::ScrollUpdate }, { { 0, 40 }, Qt::ScrollMomentum } },
            true },
        { "begins vertically, drifts sideways", { { { 2, 30 }, Qt::ScrollBegin }, { { -50, 0 }, Qt::ScrollUpdate } },
            false },
        { "equal counts as vertical", { { { 20, 20 }, Qt::ScrollBegin } }, false },
        { "a plain wheel notch decides alone", { { { 0, 120 }, Qt::NoScrollPhase }, { { 120, 0 }, Qt::NoScrollPhase } },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool matches = false;
        // Each pass overwrites the answer, but the strip carries its state from one event to the
        // next.
        for (const auto& [delta, phase] : c.events)
            matches = wheel(delta, phase);
        EXPECT_EQ(matches, c.matches);
    }
}

TEST(QMXTemplateGalleryCellView, the_row_grows_by_the_scroll_bar_only_when_the_cards_overflow)
{
    // Fusion's scroll bars take room (they are no overlay); kept for the
    // whole run, as widgets may still ask it while they go.
    static QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    QMXTemplateGalleryCellView cell;
    // A widget's style is not handed down to its children in Qt, so the cell, the scroll view and
    // the bar each get it.
    cell.setStyle(style);
    cell.scrollView()->setStyle(style);
    cell.scrollView()->horizontalScrollBar()->setStyle(style);
    cell.resize(600, 200);
    cell.show();
    // Adds to the cards already there. The layout has to settle before the height is updated, or
    // the strip would be measured without the new cards.
    auto addCards = [&](int count) {
        for (int i = 0; i < count; ++i) {
            auto* card = new QWidget;
            card->setFixedSize(150, QMXTemplateGalleryCellView::baseStripHeight);
            cell.addArrangedSubview(card);
        }
        settle();
        cell.updateScrollViewHeight();
    };
    // Two cards of 150 take 300 of the 600 points, so no scroll bar is needed.
    addCards(2);
    EXPECT_EQ(cell.scrollViewHeight(), QMXTemplateGalleryCellView::baseStripHeight);
    // Now eight cards want at least 1200 in a width of 600, so the strip needs its bar and the row
    // grows by the bar's height.
    addCards(6);
    EXPECT_EQ(cell.scrollViewHeight(),
        QMXTemplateGalleryCellView::baseStripHeight + cell.scrollView()->horizontalScrollBar()->sizeHint().height());
    // Reuse must undo the growth as well: with the cards gone the row returns to its base height,
    // and the label is blank for the next category.
    cell.prepareForReuse();
    settle();
    cell.updateScrollViewHeight();
    EXPECT_EQ(cell.scrollViewHeight(), QMXTemplateGalleryCellView::baseStripHeight);
    EXPECT_TRUE(cell.galleryLabel()->text().isEmpty());
}
