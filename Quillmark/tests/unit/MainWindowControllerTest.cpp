// The journal window controller: the selected journals and the frame kept
// across windows, the title, journal lookups, and the mail link of entries.

#include "JournalWindowTestSupport.h"

#include "Quillmark/MainWindowController.h"
#include "Quillmark/QMXMainWindow.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "QMCore/Model/QMAppPlatform.h"

#include "platform/foundation/KeyedArchive.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowFrames.h"

#include <QUrlQuery>

using namespace journalwindowtest;

namespace {

// Runs the controller on the fixture's store and reads back what it leaves in QMXPrefs and
// WindowFrames. The restore tests let one controller save its state, then make another and check
// what that one took over. Both stores outlive a controller, so they are cleared before and after
// each test; leftovers would replace the default journal and default size that the tests start
// from. The mail tests check the link itself and, through a platform that records URLs and opens
// none, the link the controller sends.
class MainWindowControllerTest : public JournalWindowFixture {
protected:
    void SetUp() override
    {
        JournalWindowFixture::SetUp();
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
    }
    void TearDown() override
    {
        // The controllers were given the fixture's context, so they go before the base class is
        // torn down. The preferences are cleared after them, which also removes anything stored
        // while a controller is destroyed.
        controllers.clear();
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
        JournalWindowFixture::TearDown();
    }
    // The fixture owns the controller, and the reference stays valid when the vector grows, since
    // only the unique_ptr moves. The controller lives until TearDown, even when the block that
    // asked for it has ended.
    MainWindowController& newController()
    {
        controllers.push_back(std::make_unique<MainWindowController>(nullptr, &context()));
        return *controllers.back();
    }
    // A controller that applied the stored defaults, as the window manager
    // makes them.
    MainWindowController& restoredController()
    {
        MainWindowController& controller = newController();
        controller.applyDefaults();
        settle();
        return controller;
    }

    std::vector<std::unique_ptr<MainWindowController>> controllers;
};

// Records the URLs the application is asked to open.
class RecordingPlatform : public QMAppPlatformSupport {
public:
    bool canOpenURL(const QUrl&) const override { return true; }
    void openURL(const QUrl& url) override { opened.append(url); }
    QObject* sharedApplication() const override { return nullptr; }
    bool isActive() const override { return true; }
    bool isBackgrounded() const override { return false; }
    bool isUserInterfaceRTL() const override { return false; }
    QString appStateDescription() const override { return {}; }
    QList<QUrl> opened;
};

} // namespace

TEST_F(MainWindowControllerTest, the_first_window_shows_the_default_journal)
{
    MainWindowController& controller = restoredController();
    EXPECT_EQ(controller.selectedJournals(), QSet<QMJournal*>{ QMJournal::defaultJournalInContext(context()) });
}

// The selection is saved once, with two journals, and restored three times: with both present,
// without home, and without either. When nothing is left of a stored list, the window falls back
// to the default journal, not to all entries.
TEST_F(MainWindowControllerTest, closed_windows_journals_come_back_and_deleted_ones_are_dropped)
{
    {
        MainWindowController& first = restoredController();
        first.setSelectedJournals({ work, home });
        first.saveDefaultSelectedJournal();
    }
    EXPECT_EQ(QMXPrefs::s().selectedJournalIDs().size(), 2);
    EXPECT_EQ(restoredController().selectedJournals(), (QSet<QMJournal*>{ work, home }));

    context().deleteObject(home);
    QMTestStore::save(context());
    EXPECT_EQ(restoredController().selectedJournals(), QSet<QMJournal*>{ work });

    context().deleteObject(work);
    QMTestStore::save(context());
    EXPECT_EQ(restoredController().selectedJournals(),
              QSet<QMJournal*>{ QMJournal::defaultJournalInContext(context()) })
        << "none left: the default journal";
}

// An empty selection means all entries and has to be told apart from no stored selection, which
// means the default journal. The raw preference is checked because an empty list from
// selectedJournalIDs() would not show whether anything was stored.
TEST_F(MainWindowControllerTest, a_window_on_all_entries_reopens_on_all_entries)
{
    MainWindowController& first = restoredController();
    first.setSelectedJournals({});
    first.saveDefaultSelectedJournal();
    EXPECT_TRUE(QMXPrefs::s().objectForPropertySelector(QStringLiteral("selectedJournalIDs")).isValid());
    MainWindowController& second = restoredController();
    EXPECT_TRUE(second.selectedJournals().isEmpty());
    // The title follows the first criteria change after the window exists.
    second.criteria()->setStarred(true);
    EXPECT_EQ(second.window()->windowTitle(), QStringLiteral("All Entries"));
}

TEST_F(MainWindowControllerTest, stored_archives_of_other_classes_or_garbage_are_skipped)
{
    // A URL archive of the right journal among entries that are not URLs.
    MainWindowController& first = restoredController();
    first.setSelectedJournals({ home });
    first.saveDefaultSelectedJournal();
    QVariantList stored = QMXPrefs::s().selectedJournalIDs();
    ASSERT_EQ(stored.size(), 1);
    // The list becomes bytes that are no archive, the real archive of home, and a plain string.
    // Only the middle one leads to a journal, and its neighbours must not stop the restore.
    stored.prepend(QByteArray("not an archive"));
    stored.append(QStringLiteral("x-coredata://nothing/Journal/p1"));
    QMXPrefs::s().setSelectedJournalIDs(stored);
    EXPECT_EQ(restoredController().selectedJournals(), QSet<QMJournal*>{ home });
}

TEST_F(MainWindowControllerTest, the_frame_is_restored_or_starts_centred_at_its_default_size)
{
    MainWindowController& first = restoredController();
    EXPECT_EQ(first.window()->size(), QSize(855, 540));
    EXPECT_GE(first.window()->minimumWidth(), 180);
    EXPECT_GE(first.window()->minimumHeight(), 220);
    first.window()->setGeometry(40, 60, 900, 610);
    first.saveDefaults();
    // Has to take 900 by 610 from the frame the first controller saved, not the default 855 by
    // 540. Only the size is compared, not the position.
    MainWindowController& second = restoredController();
    EXPECT_EQ(second.window()->size(), QSize(900, 610));
}

// The half without saving has to come first: it expects neither a selection nor a frame in store,
// and the second half leaves both. The second controller keeps the default setting, under which
// close() saves.
TEST_F(MainWindowControllerTest, closing_without_saving_defaults_stores_nothing)
{
    MainWindowController& controller = restoredController();
    controller.setSelectedJournals({ home });
    controller.setSaveDefaultsOnClose(false);
    controller.window()->show();
    controller.close();
    settle();
    EXPECT_FALSE(QMXPrefs::s().objectForPropertySelector(QStringLiteral("selectedJournalIDs")).isValid());
    EXPECT_FALSE(platform::WindowFrames::storedFrame(QMXMainWindowFrameDefaultsName));

    MainWindowController& saving = restoredController();
    saving.setSelectedJournals({ home });
    saving.window()->show();
    saving.close();
    settle();
    EXPECT_EQ(QMXPrefs::s().selectedJournalIDs().size(), 1);
    EXPECT_TRUE(platform::WindowFrames::storedFrame(QMXMainWindowFrameDefaultsName));
}

TEST_F(MainWindowControllerTest, the_title_follows_the_journals)
{
    MainWindowController& controller = restoredController();
    QMJournal* trash = QMJournal::trashJournalInContext(context());
    struct Case {
        QList<QMJournal*> journals;
        QStringList acceptable;
    };
    // Two journals may be named in either order, as the selection is a set. The empty selection
    // stays last, because the name() check after the loop relies on it.
    const QList<Case> cases = {
        { { work }, { "Work" } },
        { { trash }, { QMJournal::trashJournalName() } },
        { { work, home }, { "Work, Home", "Home, Work" } },
        { {}, { "All Entries" } },
    };
    for (const Case& c : cases) {
        controller.setSelectedJournals(c.journals);
        const QString title = controller.window()->windowTitle();
        EXPECT_TRUE(c.acceptable.contains(title)) << title.toStdString();
    }
    EXPECT_EQ(controller.name(), QStringLiteral("All Entries"));
}

TEST_F(MainWindowControllerTest, journal_is_selected_when_shown_or_when_all_entries_are)
{
    MainWindowController& controller = restoredController();
    controller.setSelectedJournals({ work });
    EXPECT_TRUE(controller.journalIsSelected(work));
    EXPECT_FALSE(controller.journalIsSelected(home));
    EXPECT_FALSE(controller.journalIsSelected(nullptr));
    controller.setSelectedJournals({});
    EXPECT_TRUE(controller.journalIsSelected(home));
    // All entries are still selected, which was enough for home; a deleted journal must not count
    // as selected even then.
    QMJournal* unsaved = makeJournal(QStringLiteral("Draft"), 9);
    context().deleteObject(unsaved);
    EXPECT_FALSE(controller.journalIsSelected(unsaved));
}

TEST_F(MainWindowControllerTest, mail_links_keep_ampersands_equals_and_pluses_inside_their_values)
{
    const QList<std::pair<QString, QString>> cases = {
        { "Monday, 4 March 2024", "Plain text" },
        { "A & B", "x=1&cc=evil@example.com&bcc=other@example.com" },
        { "1+1=2", "C++ & more + less\nsecond line" },
        { "?#%", "100% sure? #tag /path" },
        { QString::fromUtf8("Café ☕"), QString::fromUtf8("naïve 日本 🙂") },
    };
    for (const auto& [subject, body] : cases) {
        const QUrl url = MainWindowController::mailtoURL(subject, body);
        ASSERT_TRUE(url.isValid()) << subject.toStdString();
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        const QByteArray encodedQuery = url.query(QUrl::FullyEncoded).toLatin1();
        // Counted in the encoded text, where only separators may stand bare: one & between the
        // fields and one = after each name. In the second case, unencoded values would give four &
        // and five =, and cc and bcc would become fields of the link. A + has to be written as
        // %2B, since some readers take a bare one for a space.
        EXPECT_EQ(encodedQuery.count('&'), 1) << encodedQuery.toStdString();
        EXPECT_EQ(encodedQuery.count('='), 2) << encodedQuery.toStdString();
        EXPECT_EQ(encodedQuery.count('+'), 0) << encodedQuery.toStdString();
        const QUrlQuery query(url);
        const auto items = query.queryItems(QUrl::FullyDecoded);
        ASSERT_EQ(items.size(), 2) << encodedQuery.toStdString();
        EXPECT_EQ(items.at(0), qMakePair(QStringLiteral("subject"), subject));
        EXPECT_EQ(items.at(1), qMakePair(QStringLiteral("body"), body));
    }
}

// Two entries still give one link with two fields: the subject comes from the first entry, the
// body holds the text of both.
TEST_F(MainWindowControllerTest, emailing_entries_opens_one_mail_link_with_the_first_entrys_date)
{
    auto recorder = std::make_shared<RecordingPlatform>();
    QMAppPlatform::setShared(recorder);
    MainWindowController& controller = restoredController();
    workEntries.at(0)->setMarkdownText(QStringLiteral("Tom & Jerry = friends + rivals"));
    controller.handleEmailForEntries({ workEntries.at(0), workEntries.at(1) });
    // Reset before the first ASSERT, which on failure would leave the test with the recorder still
    // installed. The local shared_ptr keeps the recorded URLs alive for the checks.
    QMAppPlatform::setShared(nullptr);
    ASSERT_EQ(recorder->opened.size(), 1);
    const QUrlQuery query(recorder->opened.first());
    EXPECT_EQ(query.queryItems().size(), 2);
    // The expected date is formed with the running machine's locale and time zone, so the test
    // holds no fixed date text.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QLocale().toString(workEntries.at(0)->creationDate().toLocalTime().date(), QLocale::LongFormat));
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(body.contains(QStringLiteral("Tom & Jerry = friends + rivals"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Work day 2")));
}
