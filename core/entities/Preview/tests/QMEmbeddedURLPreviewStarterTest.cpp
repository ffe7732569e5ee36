// A link pasted at a line start, or typed alone on its line and ended with
// Return, gets its card and its preview fetch from the preview service (a
// fake one on 127.0.0.1): the fetched title and
// description land in the card's object in the text, a failed fetch takes
// the card out again, and with automatic previews off nothing is asked.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLAttributeFinder.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/tests/QMEditorContentMutatorFixture.h"
#include "core/entities/Editor/tests/QMEditorEditingTestView.h"
#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/entities/Preview/QMEmbeddedURLPreviewStarter.h"
#include "core/foundation/Preferences/tests/QMAutomaticPreviewPrefs.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace {

// It lies at location 0 of the storage in the paste tests, so a range of kLink.size() covers the
// link and stops before the line feed.
const QString kLink = QStringLiteral("https://example.org/tides/today");

// The fake view with a real managed object context behind it, which the preview tests need for
// their cards. The context is borrowed, so the store that owns it has to outlive the view.
class StoreEditorView : public mutatortest::FakeEditorView {
public:
    explicit StoreEditorView(platform::ManagedObjectContext* context)
        : m_context(context)
    {
    }
    platform::ManagedObjectContext* context() const override { return m_context; }

private:
    platform::ManagedObjectContext* m_context;
};

// Replies are handled on the main queue, so a test has to keep that queue running while it waits.
// The result is false when kWaitLimit passes before the condition holds, which is why callers
// assert on it.
bool spinPreviewsUntil(const std::function<bool()>& done)
{
    return platform::runMainQueueUntil(done, testsupport::kWaitLimit);
}

// The members are built in the order they are declared: the editor takes its context from the
// store, and the mutator takes both the storage and the editor. Moving one of them up would hand
// an unbuilt object to another.
class QMEmbeddedURLPreviewStarterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installEmbeddedURLPreviewStarter();
        // The handler reads the answer member when a request comes in, not when it is installed. A
        // test can therefore replace the answer after SetUp, as long as it does so before the link
        // goes in.
        server.setHandler([this](const FakeHTTPRequest& request) {
            if (request.target.startsWith("/fetch"))
                return answer;
            return FakeHTTPReply { 404, "missing", "text/plain" };
        });
        storage.setMutator(&mutator);
        mutator.fixer().setPreventInsertingOrRemovingCharacters(true);
        storage.setAttributedString(platform::AttributedString(kLink + QStringLiteral("\nAfter")));
    }
    void TearDown() override
    {
        // The mutator is declared after the storage and so is destroyed before it; detaching it
        // here keeps the storage from holding a pointer to a dead object.
        storage.setMutator(nullptr);
        // The starter is set through a static function and would outlive the fixture, so an empty
        // one takes its place for the tests that follow.
        QMEditorRichContentMutator::setPreviewStarter({});
    }
    QString serviceURL() const { return server.baseURL().toString() + QStringLiteral("/fetch"); }

    // The list is built anew from the storage at each call, so a wait condition that calls it sees
    // the text as it is at that moment. Embedded content without a URL is passed over.
    QList<QMEmbeddedURLRef> previews() const
    {
        QList<QMEmbeddedURLRef> found;
        storage.analyzer().enumerateEmbeddedContent(
            [&](const QMEditorContentAnalyzer::EmbeddedContentRef& content, platform::TextRange, qsizetype, bool&) {
                if (content && content->embeddedURL())
                    found.append(content->embeddedURL());
            });
        return found;
    }
    // Only targets that begin with /fetch count, with or without a query behind them; a request
    // for anything else gets the 404 and leaves the number alone.
    int serviceRequests() const
    {
        int count = 0;
        for (const FakeHTTPRequest& request : server.requests())
            count += request.target.startsWith("/fetch") ? 1 : 0;
        return count;
    }
    // The link's text is already in the storage from SetUp, so this runs just the step that
    // follows the insertion of pasted text.
    void paste()
    {
        mutator.takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(platform::TextRange(0, kLink.size()));
    }

    FakeHTTPServer server;
    FakeHTTPReply answer { 200, R"({"title":"Tide tables","description":"When the sea comes in","icons":[]})" };
    QMTestStore store;
    StoreEditorView editor { &store.mainContext() };
    QMRichTextStorage storage;
    QMEditorRichContentMutator mutator { storage, &editor };
};

TEST_F(QMEmbeddedURLPreviewStarterTest, a_pasted_link_gets_its_card_and_the_fetched_title_and_description)
{
    previewtest::ScopedPreviewPrefs prefs(true, serviceURL(), QStringLiteral("t0ken"));
    paste();
    // Nothing has run the main queue yet, so this card was put in by the paste itself and not by
    // the reply.
    ASSERT_EQ(previews().size(), 1) << "the card follows the link at once";
    EXPECT_EQ(previews().first()->urlType(), QMEmbeddedURLTypePreview);
    EXPECT_EQ(previews().first()->url(), QUrl(kLink));
    EXPECT_TRUE(storage.string().startsWith(kLink)) << "the link's text stays";

    // The card is there from the start, so the wait has to look for the fetched title. The size is
    // tested first because first() must not be called on an empty list.
    ASSERT_TRUE(spinPreviewsUntil([&] {
        const QList<QMEmbeddedURLRef> shown = previews();
        return shown.size() == 1
            && QMEmbeddedURLAttributeFinder(shown.first()).title() == QStringLiteral("Tide tables");
    })) << "the fetched preview never reached the text";
    const QMEmbeddedURLAttributeFinder card(previews().first());
    EXPECT_EQ(card.description(), QStringLiteral("When the sea comes in"));
    EXPECT_EQ(serviceRequests(), 1);
    const FakeHTTPRequest request = server.requests().first();
    EXPECT_TRUE(request.target.contains("token=t0ken"));
    // The link travels as one query value, so its own colons and slashes are escaped: it starts
    // with https%3A%2F%2Fexample.org%2Ftides.
    EXPECT_TRUE(request.target.contains(QUrl::toPercentEncoding(kLink))) << request.target.toStdString();
    EXPECT_TRUE(storage.string().endsWith(QStringLiteral("After")));
}

TEST_F(QMEmbeddedURLPreviewStarterTest, a_typed_link_ended_with_return_gets_its_card_filled_from_the_service)
{
    previewtest::ScopedPreviewPrefs prefs(true, serviceURL(), QStringLiteral("t0ken"));
    editortest::EditingTestView view;
    view.storeContext = &store.mainContext();
    QMRichEditorEditingDelegate delegate(view.mutator());
    // The loaded text ends with a line feed, so the first typed key opens a new line and the link
    // stands alone on it.
    view.load(QStringLiteral("Harbour walk\n"));
    // Typed one key at a time, as the text view hands them over.
    for (const QChar character : kLink + QLatin1Char('\n')) {
        // The caret is read again for each key, because the key before it may have moved it or put
        // a card into the text.
        const platform::TextRange caret(view.selectedRange().location, 0);
        // The key goes into the text only when the delegate agrees. After a refusal, typing it
        // anyway would add a character the delegate has turned down.
        if (delegate.textViewShouldChangeTextInRange(view, caret, QString(character)))
            view.typeText(caret, QString(character));
    }
    // The starting value tells a missing card from a card whose title is still empty, so the two
    // checks below can't be mistaken for each other.
    const auto typedCardTitle = [&]() -> QString {
        QString title = QStringLiteral("<no card>");
        view.storage().analyzer().enumerateEmbeddedContent(
            [&](const QMEditorContentAnalyzer::EmbeddedContentRef& content, platform::TextRange, qsizetype, bool&) {
                if (content && content->embeddedURL() && content->embeddedURL()->url() == QUrl(kLink))
                    title = QMEmbeddedURLAttributeFinder(content->embeddedURL()).title();
            });
        return title;
    };
    EXPECT_NE(typedCardTitle(), QStringLiteral("<no card>")) << "the card follows the link at once";
    ASSERT_TRUE(spinPreviewsUntil([&] { return typedCardTitle() == QStringLiteral("Tide tables"); }))
        << "card: " << typedCardTitle().toStdString();
    EXPECT_EQ(serviceRequests(), 1) << "one fetch for the link";
    EXPECT_TRUE(view.text().startsWith(QStringLiteral("Harbour walk\n") + kLink + QLatin1Char('\n')))
        << "the link's text stays";
}

TEST_F(QMEmbeddedURLPreviewStarterTest, a_failed_fetch_takes_the_card_out_and_leaves_the_link)
{
    previewtest::ScopedPreviewPrefs prefs(true, serviceURL(), QStringLiteral("t0ken"));
    answer = FakeHTTPReply { 500, "down", "text/plain" };
    paste();
    // Without this check the wait below would succeed at once if no card had ever been put in.
    ASSERT_EQ(previews().size(), 1);
    ASSERT_TRUE(spinPreviewsUntil([&] { return previews().isEmpty(); })) << "the card of a failed fetch stayed";
    const QString text = storage.string();
    EXPECT_EQ(text.toStdString(), (kLink + QStringLiteral("\nAfter")).toStdString())
        << "the text is as it was before the card";
    EXPECT_FALSE(text.contains(QChar(0xFFFC))) << "no object is left";
}

TEST_F(QMEmbeddedURLPreviewStarterTest, a_typed_link_whose_card_fails_keeps_its_line_break_and_every_key_typed_after_it)
{
    // One run of typing around a failing fetch. whileFetching goes in before the main queue is
    // run, afterFailing once the card is gone.
    struct Case {
        const char* name;
        QString ending; // the key that ends the link
        QString whileFetching; // typed below the card before its fetch is answered
        QString afterFailing;
    };
    const QList<Case> cases = {
        { "typing after the failure", QStringLiteral("\n"), QString(), QStringLiteral("see you there\nsecond line") },
        { "typing while the fetch runs", QStringLiteral("\n"), QStringLiteral("see you there"),
            QStringLiteral("\nsecond line") },
        { "a space ending the link", QStringLiteral(" "), QString(), QStringLiteral("and more words") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        previewtest::ScopedPreviewPrefs prefs(true, serviceURL(), QStringLiteral("t0ken"));
        answer = FakeHTTPReply { 503, "offline", "text/plain" };
        // Each case gets its own view and delegate, so text and caret left by one case don't reach
        // the next.
        editortest::EditingTestView view;
        view.storeContext = &store.mainContext();
        QMRichEditorEditingDelegate delegate(view.mutator());
        view.load(QStringLiteral("Link line test\n"));
        // One key at a time, as the text view hands them over.
        const auto type = [&](const QString& keys) {
            for (const QChar character : keys) {
                const platform::TextRange caret(view.selectedRange().location, 0);
                if (delegate.textViewShouldChangeTextInRange(view, caret, QString(character)))
                    view.typeText(caret, QString(character));
            }
        };
        type(kLink + c.ending + c.whileFetching);
        ASSERT_TRUE(view.text().contains(QChar(0xFFFC))) << "the card follows the link at once";
        ASSERT_TRUE(spinPreviewsUntil([&] { return !view.text().contains(QChar(0xFFFC)); }))
            << "the failed card stayed";
        type(c.afterFailing);
        // The expected text has a line feed after the link whatever key ended it. In the third
        // case the link is ended with a space, and the result still reads link, line feed, "and
        // more words", with no space between.
        EXPECT_EQ(view.text().toStdString(),
            (QStringLiteral("Link line test\n") + kLink + QLatin1Char('\n') + c.whileFetching + c.afterFailing)
                .toStdString());
        // The card sat above the caret, so taking it out shortens the text before the caret. The
        // caret has to move back by the same amount, or later keys would land in the wrong place.
        EXPECT_EQ(view.selectedRange(), platform::TextRange(view.text().size(), 0))
            << "the caret stays where the typing is";
    }
}

TEST_F(QMEmbeddedURLPreviewStarterTest, with_automatic_previews_off_a_plain_link_stays_text_and_nothing_is_asked)
{
    previewtest::ScopedPreviewPrefs prefs(false, serviceURL(), QStringLiteral("t0ken"));
    paste();
    // That nothing happens can't be awaited with a condition, so the queue and the event loop get
    // twenty rounds of at most 5 ms each, in which a wrongly started fetch could show itself.
    for (int i = 0; i < 20; ++i) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_TRUE(previews().isEmpty());
    EXPECT_EQ(serviceRequests(), 0);
    EXPECT_EQ(storage.string(), kLink + QStringLiteral("\nAfter"));
}

} // namespace
