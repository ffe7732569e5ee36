// The browser extension's composer: what each page message appends, when
// the page's title and address come again, saving into the store with the
// journal remembered, the buttons, and a store that cannot be prepared.

#include "Quillmark_Safari_Extension/QMSafariExtensionHandler.h"
#include "Quillmark_Safari_Extension/QMSafariExtensionViewController.h"

#include "QMXKit/QuickEntry/QMXQuickEntryView.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Markdown/QMAttributedStringMarkdownConverter.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

namespace {

class QMSafariExtensionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QMRegisterValueTransformers();
        QMJournal* diary = QMJournal::insertInManagedObjectContext(&store.mainContext());
        diary->setName(QStringLiteral("Diary"));
        diary->setSortOrder(0);
        travel = QMJournal::insertInManagedObjectContext(&store.mainContext());
        travel->setName(QStringLiteral("Travel"));
        travel->setSortOrder(1);
        QMTestStore::save(store.mainContext());
    }

    QMSafariExtensionViewController::Environment environment()
    {
        QMSafariExtensionViewController::Environment made;
        made.prepareDataModel = [this] { return prepared; };
        made.mainContext = [this]() -> platform::ManagedObjectContext* { return &store.mainContext(); };
        made.lastSelectedJournal = [this] { return lastJournal; };
        made.setLastSelectedJournal = [this](const QUrl& url) { lastJournal = url; };
        made.dismissPopover = [this] { ++dismissed; };
        made.terminate = [this] { ++terminated; };
        made.sessionStarted = [this] { ++sessions; };
        return made;
    }

    QMSafariExtensionViewController& popover()
    {
        if (!controller) {
            controller = std::make_unique<QMSafariExtensionViewController>(environment());
            controller->view();
        }
        return *controller;
    }

    QMSafariExtensionHandler handler()
    {
        return QMSafariExtensionHandler([this](const QMPageMessage& message) { toPage.append(message.name); },
            [this]() -> QMSafariExtensionViewController& { return popover(); });
    }

    static QVariantMap page(const QString& title, const QString& url, const QString& selection)
    {
        return { { QStringLiteral("title"), title }, { QStringLiteral("url"), url },
            { QStringLiteral("selectedText"), selection } };
    }

    QString composed() { return popover().quickEntryController()->quickEntryView()->entryText(); }
    QString plain() { return popover().quickEntryController()->quickEntryView()->entryAttributedString().string(); }

    QMTestStore store;
    QMJournal* travel = nullptr;
    QMStatus prepared;
    QUrl lastJournal;
    int dismissed = 0;
    int terminated = 0;
    int sessions = 0;
    QStringList toPage;
    std::unique_ptr<QMSafariExtensionViewController> controller;
};

TEST_F(QMSafariExtensionTest, the_composer_asks_the_page_when_it_shows)
{
    handler().popoverWillShow();
    EXPECT_EQ(toPage, QStringList { QStringLiteral("getSiteInfo") });
}

TEST_F(QMSafariExtensionTest, a_page_comes_as_title_address_and_selection_then_only_new_selections)
{
    QMSafariExtensionHandler pageHandler = handler();
    pageHandler.messageReceived(QStringLiteral("siteInfo"),
        page(QStringLiteral("Tide tables"), QStringLiteral("https://example.org/tides"), QStringLiteral("High water")));
    EXPECT_EQ(plain(), QStringLiteral("Tide tables\nhttps://example.org/tides\nHigh water\n\n"));
    EXPECT_EQ(popover().currentURL(), QStringLiteral("https://example.org/tides"));

    pageHandler.messageReceived(QStringLiteral("siteInfo"),
        page(QStringLiteral("Tide tables"), QStringLiteral("https://example.org/tides"), QStringLiteral("Low water")));
    EXPECT_EQ(plain(), QStringLiteral("Tide tables\nhttps://example.org/tides\nHigh water\n\nLow water\n\n"));
    const QString before = plain();
    pageHandler.messageReceived(QStringLiteral("siteInfo"),
        page(QStringLiteral("Tide tables"), QStringLiteral("https://example.org/tides"), QString()));
    EXPECT_EQ(plain(), before) << "the same page without a selection appends nothing";
    pageHandler.messageReceived(
        QStringLiteral("getSiteInfo"), page(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")));
    pageHandler.messageReceived(
        QStringLiteral("somethingElse"), page(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")));
    EXPECT_EQ(plain(), before) << "other messages are ignored";
}

TEST_F(QMSafariExtensionTest, a_selection_that_holds_markdown_is_appended_rendered)
{
    handler().messageReceived(QStringLiteral("siteInfo"),
        page(QStringLiteral("Tide tables"), QStringLiteral("https://example.org/tides"),
            QStringLiteral("**High water** at [the pier](https://example.org/pier)")));
    const QString text = plain();
    EXPECT_TRUE(text.contains(QStringLiteral("High water at the pier"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("**"))) << "the marks are not shown as text";
    // Written back as markdown, the bold run and the link are there.
    const QString markdown = composed();
    EXPECT_TRUE(markdown.contains(QStringLiteral("**High water**"))) << markdown.toStdString();
    EXPECT_TRUE(markdown.contains(QStringLiteral("[the pier](https://example.org/pier)"))) << markdown.toStdString();
}

TEST_F(QMSafariExtensionTest, composed_texts_follow_the_page_appended_last)
{
    struct Case {
        const char* name;
        std::optional<QString> current;
        QString title, url, selection, expected;
    };
    const QList<Case> cases {
        { "first opening", std::nullopt, QStringLiteral("T"), QStringLiteral("U"), QStringLiteral("S"),
            QStringLiteral("T\nU\nS") },
        { "another page", QStringLiteral("V"), QStringLiteral("T"), QStringLiteral("U"), QStringLiteral("S"),
            QStringLiteral("T\nU\nS") },
        { "the same page", QStringLiteral("U"), QStringLiteral("T"), QStringLiteral("U"), QStringLiteral("S2"),
            QStringLiteral("S2") },
        { "no title, no selection", std::nullopt, QString(), QStringLiteral("U"), QString(), QStringLiteral("\nU\n") },
        { "nothing at all", std::nullopt, QString(), QString(), QString(), QStringLiteral("\n\n") },
        { "nothing again", QString(), QString(), QString(), QString(), QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QMSafariExtensionHandler::composedText(c.current, c.title, c.url, c.selection), c.expected);
    }
}

TEST_F(QMSafariExtensionTest, values_that_are_missing_or_no_text_count_as_empty_and_no_user_information_is_logged)
{
    storeside::LogCapture log;
    QMSafariExtensionHandler pageHandler = handler();
    pageHandler.messageReceived(QStringLiteral("siteInfo"), std::nullopt);
    EXPECT_TRUE(plain().isEmpty());
    EXPECT_TRUE(log.messages().contains(
        QStringLiteral("Expected userInfo when site info message was received but did not get any.")));
    pageHandler.messageReceived(QStringLiteral("siteInfo"), QVariantMap { { QStringLiteral("title"), 42 } });
    EXPECT_EQ(popover().currentURL(), QString()) << "the empty address";
    pageHandler.messageReceived(QStringLiteral("siteInfo"), QVariantMap {});
    // Empty title, address and selection render to nothing: only the blank
    // line after the page is added, once.
    EXPECT_EQ(plain().count(QLatin1Char('\n')), 2);
}

TEST_F(QMSafariExtensionTest, saving_writes_the_page_into_the_store_and_remembers_the_journal)
{
    handler().messageReceived(QStringLiteral("siteInfo"),
        page(QStringLiteral("Tide tables"), QStringLiteral("https://example.org/tides"), QStringLiteral("High water")));
    popover().quickEntryController()->setJournal(travel);
    popover().userRequestsToCreateEntryForController(*popover().quickEntryController());
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(popover().currentURL()) << "the next visit appends title and address again";
    EXPECT_EQ(lastJournal, store.coordinator().URIRepresentation(travel->objectID()));

    auto reader = store.newPrivateContext();
    reader->performAndWait([&] {
        const auto found = reader->executeFetchRequest(QMEntry::fetchRequest());
        ASSERT_TRUE(found);
        ASSERT_EQ(found->objects.size(), 1);
        auto* saved = static_cast<QMEntry*>(found->objects.first());
        // The editor's markdown escapes its syntax characters ("example\.org").
        const QString markdown = QMAttributedStringMarkdownConverter::removeEscapes(saved->markdownText());
        // The page's title is the first line of an empty entry: its title.
        EXPECT_TRUE(markdown.startsWith(QStringLiteral("# Tide tables\nhttps://example.org/tides\nHigh water")))
            << markdown.toStdString();
        EXPECT_EQ(saved->journal()->name(), QStringLiteral("Travel"));
    });
}

TEST_F(QMSafariExtensionTest, the_journal_used_last_is_preselected_and_a_stale_one_is_not)
{
    lastJournal = store.coordinator().URIRepresentation(travel->objectID());
    EXPECT_EQ(popover().quickEntryController()->journal(), travel);
    controller.reset();
    lastJournal = QUrl(QStringLiteral("x-coredata://nowhere/Journal/p99"));
    EXPECT_EQ(popover().quickEntryController()->journal(), QMJournal::defaultJournalInContext(store.mainContext()))
        << "a journal that is gone leaves the default";
    EXPECT_NE(popover().quickEntryController()->journal(), travel);
}

TEST_F(QMSafariExtensionTest, the_buttons_close_and_open_and_the_opening_forgets_the_page)
{
    popover().setCurrentURL(QStringLiteral("https://example.org/"));
    QTest::mouseClick(popover().closeButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(popover().closeButton()->accessibleName(), QStringLiteral("Close"));
    EXPECT_EQ(popover().popoutButton()->accessibleName(), QStringLiteral("Open"));
    popover().prepareToOpenEntry();
    EXPECT_FALSE(popover().currentURL());
}

TEST_F(QMSafariExtensionTest, a_store_that_cannot_be_prepared_ends_the_process)
{
    storeside::LogCapture log;
    prepared = QMError(QMErrorDomain, QMErrorCode(99));
    popover();
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(popover().quickEntryController());
    EXPECT_FALSE(
        log.messages()
            .filter(QStringLiteral("Couldn't prepare data model when Safari Extension appeared, terminating now."))
            .isEmpty());
}

} // namespace
