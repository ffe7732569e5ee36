// The journal window controller: the selected journals and the frame kept
// across windows, the title, journal lookups, and the mail link of entries.

#include "JournalWindowTestSupport.h"

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/JournalWindow/QMXJournalWindowManaging.h"
#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryMenus/QMXEntryContextMenus.h"
#include "Quillmark/Map/QMMEntriesMapViewController.h"
#include "Quillmark/Sidebar/QMXSideMenuTableView.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/Windows/QMXMainWindow.h"

#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EntryActions/ContextualEntryMenu.h"
#include "QMXKit/EntryActions/QMXMenuShareEntry.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Map/QMMMapView.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "platform/ui/CommandRouter.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/entities/Tags/QMTag.h"

#include "core/model/Model/QMAppPlatform.h"
#include "core/model/Model/tests/QMRecordingAppPlatform.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowFrames.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <vector>

using namespace journalwindowtest;

namespace {

// Tests of the whole window controller over the fixture's store. The selected journals and the
// window frame live in shared preferences, so both are cleared before and after each test; a test
// that finds either stored has stored it itself.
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
        // Controllers go first, while the context they were made over exists. The preferences are
        // cleared after that, so that anything stored while the controllers were going is removed
        // too.
        controllers.clear();
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
        JournalWindowFixture::TearDown();
    }
    MainWindowController& newController()
    {
        // Held by pointer, so a reference handed out earlier stays valid when a later call makes
        // the vector grow. Tests rely on this when they keep `first` while making `second`.
        controllers.push_back(std::make_unique<MainWindowController>(nullptr, &context()));
        return *controllers.back();
    }
    // A controller that applied the stored defaults, as the window manager
    // makes them.
    MainWindowController& restoredController()
    {
        MainWindowController& controller = newController();
        // Reads the stored journals and frame, so a test that wants particular defaults must store
        // them before it calls this method.
        controller.applyDefaults();
        settle();
        return controller;
    }

    std::vector<std::unique_ptr<MainWindowController>> controllers;
};

// An archived object of a class that is no URL, holding a URL's text.
class NotAURL : public platform::Codable {
public:
    // The name the archive is registered under; the test that uses the class must register it
    // before decoding.
    QString className() const override { return QStringLiteral("QMXNotAURL"); }
    void encode(platform::KeyedArchiver& archiver) const override
    {
        // Archived URLs keep their text under this key too. A reader that checked the key but not
        // the class would therefore take this object for a usable journal link.
        archiver.encode(QStringLiteral("NS.relative"), m_text);
    }
    QString m_text;
};

// Records the URLs the application is asked to open.
using RecordingPlatform = QMRecordingAppPlatform;

// A window manager that lists the windows it made and what it was asked.
class FakeWindowManager : public QMXJournalWindowManaging {
public:
    explicit FakeWindowManager(QMManagedObjectContext& context)
        : m_context(context)
    {
    }
    int indexOfJournalWindowController(const MainWindowController* controller) const override
    {
        // Compares addresses, so a controller has the place at which it was put into `listed`, and
        // -1 before that.
        for (int i = 0; i < int(listed.size()); ++i) {
            if (listed[i] == controller)
                return i;
        }
        return -1;
    }
    // Only records the request. The controller is not destroyed here, so a test can still compare
    // its address afterwards.
    void removeWindowController(MainWindowController* controller) override { removed.append(controller); }
    MainWindowController* addMainWindowController() override
    {
        made.push_back(std::make_unique<MainWindowController>(nullptr, &m_context));
        // Listed before applyDefaults(), so that a lookup made during that call already finds the
        // new controller at its index.
        listed.push_back(made.back().get());
        made.back()->applyDefaults();
        return made.back().get();
    }
    MainWindowController* defaultController() override { return listed.empty() ? nullptr : listed.front(); }
    MainWindowController* addNewSinglePaneWindowNextToWindow(QWidget*, const QList<QMJournal*>&) override
    {
        return nullptr;
    }
    bool showSinglePaneWindowForEntry(QMEntry* entry, QMXEntryDisplayMode displayMode) override
    {
        // The mode is kept as a plain number, which is what the test compares.
        singleEntryWindows.append({ entry, displayMode });
        return true;
    }

    // Does not own its controllers: it may also hold ones from the fixture, added by hand. `made`
    // owns those that addMainWindowController() created, so the two lists can differ in length.
    std::vector<MainWindowController*> listed;
    std::vector<std::unique_ptr<MainWindowController>> made;
    QList<MainWindowController*> removed;
    QList<std::pair<QMEntry*, int>> singleEntryWindows;

private:
    // A reference only, so the context has to outlive the manager and the controllers it made.
    QMManagedObjectContext& m_context;
};

} // namespace

// Runs one window from the fixture and others from the fake manager through naming, opening
// further windows and closing. The fake is installed as the shared manager before the first
// controller is made, so that the controllers find it there.
TEST_F(MainWindowControllerTest, windows_of_the_window_manager_are_named_by_place_and_removed_after_closing)
{
    FakeWindowManager manager(context());
    QMXJournalWindowManaging::setShared(&manager);
    MainWindowController& first = restoredController();
    // The fixture made this controller, so it is listed by hand. It has to come before the second
    // one is added: the names "Root window 0" and "Root window 1" follow the order in the list.
    manager.listed.push_back(&first);
    MainWindowController* second = manager.addMainWindowController();
    EXPECT_EQ(first.window()->objectName(), QStringLiteral("Root window 0"));
    EXPECT_EQ(second->window()->objectName(), QStringLiteral("Root window 1"));

    // A new window for a journal from the first one shows that journal.
    first.setSelectedJournals({ work });
    first.rootViewController()->entryCommands().handleNewWindowForJournal(home);
    // Two, not three: `made` holds the second window and the new one for "Home", while the first
    // belongs to the fixture.
    ASSERT_EQ(manager.made.size(), 2u);
    EXPECT_EQ(manager.made.back()->selectedJournals(), QSet<QMJournal*> { home });
    first.rootViewController()->entryCommands().handleNewWindowForJournal(nullptr);
    EXPECT_TRUE(manager.made.back()->selectedJournals().isEmpty()) << "no journal: all entries";

    // A new entry in its own window, in editing mode; the selection stays.
    first.rootViewController()->newEntries().handleNewEntryInNewWindow();
    ASSERT_EQ(manager.singleEntryWindows.size(), 1);
    // The first window was set to "Work" above, and the new entry goes into the journal of the
    // window it was asked from, not into that of the window opened last.
    EXPECT_EQ(manager.singleEntryWindows.first().first->journal(), work);
    EXPECT_EQ(manager.singleEntryWindows.first().second, 1);
    EXPECT_FALSE(first.rootViewController()->selection()->hasSelection());

    second->window()->show();
    second->close();
    // The manager hears of the closing only once queued work runs. If it were told within close(),
    // a manager that destroys the controller on removal would do so while the controller's own
    // method was still running.
    EXPECT_TRUE(manager.removed.isEmpty()) << "not inside the close";
    settle();
    EXPECT_EQ(manager.removed, QList<MainWindowController*> { second });
    // The manager is a local object, so the shared pointer to it is cleared before the function
    // ends.
    QMXJournalWindowManaging::setShared(nullptr);
}

// SetUp removed the stored journals, so nothing is stored here. That case leads to the default
// journal, unlike a stored empty list, which stands for all entries.
TEST_F(MainWindowControllerTest, the_first_window_shows_the_default_journal)
{
    MainWindowController& controller = restoredController();
    EXPECT_EQ(controller.selectedJournals(), QSet<QMJournal*> { QMJournal::defaultJournalInContext(context()) });
}

TEST_F(MainWindowControllerTest, closed_windows_journals_come_back_and_deleted_ones_are_dropped)
{
    {
        MainWindowController& first = restoredController();
        first.setSelectedJournals({ work, home });
        // Stores the selection without closing the window. The controller outlives these braces in
        // `controllers`; only the reference ends here.
        first.saveDefaultSelectedJournal();
    }
    EXPECT_EQ(QMXPrefs::s().selectedJournalIDs().size(), 2);
    EXPECT_EQ(restoredController().selectedJournals(), (QSet<QMJournal*> { work, home }));

    context().deleteObject(home);
    QMTestStore::save(context());
    // One of the two stored journals is gone. The other must still be shown, instead of the whole
    // stored selection giving way to the default journal.
    EXPECT_EQ(restoredController().selectedJournals(), QSet<QMJournal*> { work });

    context().deleteObject(work);
    QMTestStore::save(context());
    // Journals were stored but none is left. The result must not be an empty selection, because
    // that would show all entries.
    EXPECT_EQ(
        restoredController().selectedJournals(), QSet<QMJournal*> { QMJournal::defaultJournalInContext(context()) })
        << "none left: the default journal";
}

TEST_F(MainWindowControllerTest, a_window_on_all_entries_reopens_on_all_entries)
{
    MainWindowController& first = restoredController();
    first.setSelectedJournals({});
    first.saveDefaultSelectedJournal();
    // An empty list was stored, which is a valid value, while a preference never set gives an
    // invalid one. Without that difference the second window would open on the default journal.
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
    // Starts from what the controller itself stored, so the one good archive has the form that
    // real windows write.
    QVariantList stored = QMXPrefs::s().selectedJournalIDs();
    ASSERT_EQ(stored.size(), 1);
    // Put in front of the good archive, so that reading which gave up at the first bad item would
    // lose "Home". With the two items appended below, the list has four entries and one of them is
    // usable.
    stored.prepend(QByteArray("not an archive"));
    stored.append(QStringLiteral("x-coredata://nothing/Journal/p1"));
    // The work journal's URI, but in an archive of another class.
    NotAURL other;
    // A real journal's URI is used on purpose: if the class were not checked, "Work" would be
    // shown next to "Home" and the last comparison would fail.
    other.m_text = store->coordinator().URIRepresentation(work->objectID()).toString();
    // With the class registered, decoding has an object to build, so the item has to be turned
    // down for its type and not for an unknown name. The factory ignores the archive and returns
    // an object with an empty text.
    platform::KeyedArchive::registerClass(other.className(),
        [](platform::KeyedUnarchiver&) { return std::shared_ptr<platform::Codable>(std::make_shared<NotAURL>()); });
    const auto otherArchive = platform::KeyedArchive::encode(other);
    ASSERT_TRUE(otherArchive);
    stored.append(*otherArchive);
    QMXPrefs::s().setSelectedJournalIDs(stored);
    EXPECT_EQ(restoredController().selectedJournals(), QSet<QMJournal*> { home });
}

TEST_F(MainWindowControllerTest, the_frame_is_restored_or_starts_centred_at_its_default_size)
{
    // 855 x 540, unless the screen is smaller.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    MainWindowController& first = restoredController();
    // boundedTo() takes the smaller width and the smaller height separately: an available area of
    // 1024 x 500 gives 855 x 500.
    EXPECT_EQ(first.window()->size(), QSize(855, 540).boundedTo(available.size()));
    EXPECT_EQ(first.window()->minimumSize(), QSize(180, 220));
    // Placed relative to the available area, which need not start at 0, 0. The size differs from
    // the default and lies above the minimum of 180 x 220, so it can come back unchanged only from
    // the stored frame.
    first.window()->setGeometry(available.left() + 10, available.top() + 20, 400, 300);
    // Stores the frame while the first window stays open. The check below covers the size and
    // leaves the position out.
    first.saveDefaults();
    MainWindowController& second = restoredController();
    EXPECT_EQ(second.window()->size(), QSize(400, 300));
}

TEST_F(MainWindowControllerTest, closing_without_saving_defaults_stores_nothing)
{
    MainWindowController& controller = restoredController();
    controller.setSelectedJournals({ home });
    controller.setSaveDefaultsOnClose(false);
    controller.window()->show();
    controller.close();
    // Queued work has to run before the checks, or a value stored late would go unnoticed.
    settle();
    EXPECT_FALSE(QMXPrefs::s().objectForPropertySelector(QStringLiteral("selectedJournalIDs")).isValid());
    EXPECT_FALSE(platform::WindowFrames::storedFrame(QMXMainWindowFrameDefaultsName));

    // The same steps with saving left on. They show that closing does store both values, so their
    // absence above comes from the switch and not from a close that stores nothing.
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
    // Selected journals form a set without an order, so the title of two may name them either way
    // round. The empty case has to stay last: the check of name() after the loop relies on the
    // selection it leaves behind.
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

// The journal a window shows deleted, here or by another program whose
// save reaches this context, the window moves to the default journal: its
// title, and what it counts as selected, name no deleted journal.
TEST_F(MainWindowControllerTest, a_deleted_shown_journal_gives_way_to_the_default_journal)
{
    // Two ways to lose a journal, run through the same checks. The first deletes in the window's
    // own context; the second deletes in another context and brings the change in by merging, as a
    // save made elsewhere does.
    const std::vector<std::pair<const char*, std::function<void(QMJournal*)>>> deletions {
        { "deleted here",
            [&](QMJournal* journal) {
                context().deleteObject(journal);
                QMTestStore::save(context());
            } },
        { "deleted elsewhere",
            [&](QMJournal* journal) {
                std::unique_ptr<QMManagedObjectContext> other = store->newPrivateContext();
                // Keeps a copy of the notification beyond the observer's call, since it is merged
                // only after performAndWait() has returned.
                std::optional<platform::Notification> saved;
                platform::ObserverToken recorder
                    = other->notificationCenter().addObserver(platform::ManagedObjectContextDidSaveNotification,
                        other.get(), {}, [&](const platform::Notification& notification) { saved = notification; });
                other->performAndWait([&] {
                    // A managed object belongs to one context, so the journal is looked up by its
                    // ID in the other context instead of being passed across.
                    other->deleteObject(other->objectWithID(journal->objectID()));
                    EXPECT_TRUE(other->save().ok());
                });
                // Inside a lambda this returns from the lambda only, so the checks after the
                // deletion still run and fail on their own.
                ASSERT_TRUE(saved);
                context().mergeChangesFromContextDidSaveNotification(*saved);
            } },
    };
    for (const auto& [how, deleteJournal] : deletions) {
        // Adds the way of deletion to each failure message, as both rounds share the same lines.
        SCOPED_TRACE(how);
        // A new journal for each round, because the round before deleted its own. It is saved, so
        // the other context can find it in the store.
        QMJournal* trips = makeJournal(QStringLiteral("Trips"), 5);
        QMTestStore::save(context());
        MainWindowController& controller = restoredController();
        controller.setSelectedJournals({ trips });
        settle();
        ASSERT_EQ(controller.window()->windowTitle(), QStringLiteral("Trips"));

        deleteJournal(trips);
        settle();
        const QSet<QMJournal*> shown = controller.selectedJournals();
        // Has to hold before the next line, which reads the first element of the set.
        ASSERT_EQ(shown.size(), 1);
        QMJournal* fallback = *shown.begin();
        EXPECT_EQ(fallback, QMJournal::defaultJournalInContext(context()));
        EXPECT_FALSE(fallback->isDeleted());
        EXPECT_EQ(controller.window()->windowTitle(), fallback->name());
        EXPECT_NE(controller.window()->windowTitle(), QStringLiteral("Trips"));
        // The next filter change reads only journals that exist.
        controller.setSelectedJournals({ home, work });
        // The two names may come in either order, so the parts are counted: "Home, Work" and
        // "Work, Home" both split into two.
        EXPECT_EQ(controller.window()->windowTitle().split(QStringLiteral(", ")).size(), 2);
        // The window of this round goes before the next one starts, so that it doesn't react to
        // the next deletion.
        controllers.clear();
        settle();
    }
}

// A window still open after its store went (its journals with it) is left
// alone when another window's filter changes: each title follows only its
// own window's journals.
TEST_F(MainWindowControllerTest, another_windows_filter_leaves_a_window_whose_store_went_alone)
{
    MainWindowController& mine = restoredController();
    // A second store, separate from the fixture's, so that it can go while the first window's
    // journals stay.
    auto gone = std::make_unique<QMTestStore>();
    QMJournal* travel = QMJournal::insertInManagedObjectContext(&gone->mainContext());
    travel->setName(QStringLiteral("Travel"));
    QMTestStore::save(gone->mainContext());
    // Kept out of `controllers`, because the test decides itself when this window goes: after its
    // own store but before the fixture's.
    auto orphan = std::make_unique<MainWindowController>(nullptr, &gone->mainContext());
    // By the time this controller ends its journals no longer exist, so it must not store them as
    // the defaults for later windows.
    orphan->setSaveDefaultsOnClose(false);
    orphan->setSelectedJournals({ travel });
    settle();
    ASSERT_EQ(orphan->window()->windowTitle(), QStringLiteral("Travel"));
    // From here on `travel` points to nothing valid. The checks below therefore compare the
    // title's text and don't touch the journal.
    gone.reset();

    // One journal, then two, so the filter of the first window really changes in both rounds. A
    // window that rebuilt its title on another window's change would have to read the name of a
    // journal that is gone.
    for (const QList<QMJournal*>& journals : { QList<QMJournal*> { work }, QList<QMJournal*> { home, work } }) {
        mine.setSelectedJournals(journals);
        settle();
        EXPECT_EQ(orphan->window()->windowTitle(), QStringLiteral("Travel"));
    }
    EXPECT_EQ(mine.window()->windowTitle().split(QStringLiteral(", ")).size(), 2);
    mine.setSelectedJournals({ home });
    EXPECT_EQ(mine.window()->windowTitle(), QStringLiteral("Home")) << "the own window still follows its journals";
    orphan.reset();
}

TEST_F(MainWindowControllerTest, journal_is_selected_when_shown_or_when_all_entries_are)
{
    MainWindowController& controller = restoredController();
    controller.setSelectedJournals({ work });
    EXPECT_TRUE(controller.journalIsSelected(work));
    EXPECT_FALSE(controller.journalIsSelected(home));
    // No journal is never selected, even though a window without a chosen journal shows all
    // entries.
    EXPECT_FALSE(controller.journalIsSelected(nullptr));
    // An empty selection means all entries, so "Home", refused just before, now counts as
    // selected.
    controller.setSelectedJournals({});
    EXPECT_TRUE(controller.journalIsSelected(home));
    QMJournal* unsaved = makeJournal(QStringLiteral("Draft"), 9);
    context().deleteObject(unsaved);
    // The window still shows all entries here, so the answer can only come from the journal being
    // deleted. It was never saved either, which covers a journal that exists in the context alone.
    EXPECT_FALSE(controller.journalIsSelected(unsaved));
}

TEST_F(MainWindowControllerTest, mail_links_keep_ampersands_equals_and_pluses_inside_their_values)
{
    // The texts contain the characters that divide a link into fields, as well as percent signs, a
    // line break and letters outside ASCII. Left unescaped, the body of the second pair would end
    // at "x=1" and the rest would become two more fields.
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
        // Counted on the encoded text: one & between the two fields and one = in each, so any
        // further one came from a value. The plus needs its own check because QUrlQuery leaves it
        // as it is, while some mail programs read it as a space; the comparison after decoding
        // would not notice.
        const QByteArray encodedQuery = url.query(QUrl::FullyEncoded).toLatin1();
        EXPECT_EQ(encodedQuery.count('&'), 1) << encodedQuery.toStdString();
        EXPECT_EQ(encodedQuery.count('='), 2) << encodedQuery.toStdString();
        EXPECT_EQ(encodedQuery.count('+'), 0) << encodedQuery.toStdString();
        const QUrlQuery query(url);
        const auto items = query.queryItems(QUrl::FullyDecoded);
        // Guards the access by index below. The subject has to come first, and both values must
        // come back exactly as given.
        ASSERT_EQ(items.size(), 2) << encodedQuery.toStdString();
        EXPECT_EQ(items.at(0), qMakePair(QStringLiteral("subject"), subject));
        EXPECT_EQ(items.at(1), qMakePair(QStringLiteral("body"), body));
    }
}

TEST_F(MainWindowControllerTest, emailing_entries_opens_one_mail_link_with_the_first_entrys_date)
{
    auto recorder = std::make_shared<RecordingPlatform>();
    QMAppPlatform::setShared(recorder);
    MainWindowController& controller = restoredController();
    workEntries.at(0)->setMarkdownText(QStringLiteral("Tom & Jerry = friends + rivals"));
    controller.handleEmailForEntries({ workEntries.at(0), workEntries.at(1) });
    // Taken out again before the checks, so that a failed one cannot leave the recorder in place
    // for later tests. The local pointer keeps it alive for reading.
    QMAppPlatform::setShared(nullptr);
    // Two entries make one message, not one each.
    ASSERT_EQ(recorder->opened.size(), 1);
    const QUrlQuery query(recorder->opened.first());
    EXPECT_EQ(query.queryItems().size(), 2);
    // The expected subject is built from the first entry's day in local time, in the locale's long
    // form. It is 1 March for noon UTC in most time zones; the second entry's 2 March must not
    // appear in its place.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QLocale().toString(workEntries.at(0)->creationDate().toLocalTime().date(), QLocale::LongFormat));
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(body.contains(QStringLiteral("Tom & Jerry = friends + rivals"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Work day 2")));
}

TEST_F(MainWindowControllerTest, share_email_of_an_entry_menu_in_the_window_mails_through_the_windows_command)
{
    auto recorder = std::make_shared<RecordingPlatform>();
    QMAppPlatform::setShared(recorder);
    MainWindowController& controller = restoredController();
    controller.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    QApplication::setActiveWindow(controller.window());
    settle();
    workEntries.at(1)->setMarkdownText(QStringLiteral("Ham & eggs = breakfast"));
    ContextualEntryMenu* menu
        = QMXMakeEntryContextMenu(workEntries.at(1), { workEntries.at(1), workEntries.at(2) }, controller.window());
    ASSERT_TRUE(menu);
    // The menu is never popped up, so its opening is announced by hand before its email item is
    // asked for.
    menu->shareMenu()->menuWillOpen();
    QAction* email = menu->shareMenu()->serviceItem(QMXMenuShareEntry::Service::email);
    ASSERT_TRUE(email);
    email->trigger();
    settle();
    QMAppPlatform::setShared(nullptr);
    ASSERT_EQ(recorder->opened.size(), 1) << "one message per click";
    const QUrlQuery query(recorder->opened.first());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QLocale().toString(workEntries.at(1)->creationDate().toLocalTime().date(), QLocale::LongFormat));
    // The window's message: the plain-text export of both, headers and all.
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    // Compared with the window's own export of the same two entries in the same order. The checks
    // after it are needed as well: two empty texts would be equal too.
    EXPECT_EQ(body, MainWindowController::plainTextOfEntries({ workEntries.at(1), workEntries.at(2) }));
    EXPECT_TRUE(body.contains(QStringLiteral("\tDate:\t"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Ham & eggs = breakfast"))) << body.toStdString();
    // The third entry, at(2), was not the one clicked. Its text shows that the whole selection is
    // mailed and not the clicked entry alone.
    EXPECT_TRUE(body.contains(QStringLiteral("Work day 3"))) << body.toStdString();
}

TEST_F(MainWindowControllerTest, the_toolbars_switcher_and_the_list_column_follow_each_other)
{
    MainWindowController& controller = restoredController();
    controller.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    settle();
    QMXJournalContentsViewController* contents = controller.rootViewController()->journalContents();
    QMXMainToolbar* toolbar = controller.toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->selectedSegment(), 0) << "the timeline is shown";

    // A pane chosen in the column moves the switcher …
    int modes = 0;
    QObject::connect(contents, &QMXJournalContentsViewController::timelineModeChanged, [&modes](int) { ++modes; });
    // Registered before the switch to photos, which needs a pane to show. A plain one is enough,
    // as the test looks at the switcher and not at pictures.
    contents->registerPaneFactory(
        WorkPaneViewController::photos, [](const QMXFilter&) { return new WorkPaneViewController; });
    contents->changeWorkPaneToPhotos();
    // Exactly one change: the switcher following the column must not send the choice back as a
    // second one.
    EXPECT_EQ(modes, 1);
    // Checks the segment drawn as chosen and, on the next line, the mode the toolbar keeps, as one
    // could change without the other.
    EXPECT_EQ(toolbar->selectedSegment(), int(QMXTimelineMode::media));
    EXPECT_EQ(toolbar->timelineMode, QMXTimelineMode::media);
    // … and the switcher chooses the column's pane.
    toolbar->clickedTimelineSelectionControl(int(QMXTimelineMode::timeline));
    EXPECT_TRUE(contents->isTimelineActive());
    EXPECT_EQ(toolbar->selectedSegment(), 0);
}

TEST_F(MainWindowControllerTest, the_toolbars_date_label_shows_the_whole_date_at_the_default_width)
{
    // A long weekday and month in most locales.
    QMEntry* entry
        = makeEntry(work, QDateTime(QDate(2024, 9, 25), QTime(23, 45), QTimeZone::utc()), QStringLiteral("Late"));
    // The date is a Wednesday in September, or the Thursday after it where local time is ahead of
    // UTC by a quarter of an hour or more, and the time has two-digit hours and minutes. All of
    // this makes the label wide.
    QMTestStore::save(context());
    MainWindowController& controller = restoredController();
    // Set outright, since the default frame is made smaller on a small screen and the label's room
    // depends on the width.
    controller.window()->resize(QMXMainWindowDefaultWidth, QMXMainWindowDefaultHeight);
    controller.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    controller.rootViewController()->selection()->selectEntry(entry);
    settle();
    QMXMainToolbar* toolbar = controller.toolbar();
    QToolButton* button = toolbar->buttonWithIdentifier(QMXMainToolbar::metadataLabelIdentifier);
    ASSERT_NE(button, nullptr);
    QLabel* label = button->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    ASSERT_FALSE(label->text().isEmpty());
    EXPECT_TRUE(button->isVisible()) << "not pushed into the overflow menu";
    // The width needed is measured in the label's own font. If the text takes 200 pixels and the
    // label has 180, its end would be cut off.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
        << label->text().toStdString() << " in " << label->width() << " pixels";
    // The geometry is in the parent's coordinates, and right() is the last column inside: a button
    // at 700 that is 155 wide ends at 854 and fits a parent of 855.
    EXPECT_LE(button->geometry().right(), button->parentWidget()->width());
}

TEST_F(MainWindowControllerTest, a_journal_clicked_in_the_sidebar_is_where_the_next_window_opens)
{
    MainWindowController& first = restoredController();
    first.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first.window()));
    settle();
    QMXSideMenuViewController* sidebar = first.rootViewController()->sideMenuViewController();
    QMXSideMenuTableView* table = sidebar->sideMenuTableView();
    // The row is looked up because it depends on what else the sidebar lists. A negative result
    // means the journal has no row, which has to stop the test before the click.
    const int homeRow = QMXFirstRowOfJournal(sidebar->contents(), home);
    ASSERT_GE(homeRow, 0);
    const QRect rect = table->visualRect(table->model()->index(homeRow, 0));
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // table itself.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    settle();
    ASSERT_EQ(first.selectedJournals(), QSet<QMJournal*> { home });
    // Saving on close is left on, so this stores the clicked journal. Queued work runs before the
    // second window reads it.
    first.close();
    settle();

    MainWindowController& second = restoredController();
    second.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.window()));
    settle();
    EXPECT_EQ(second.selectedJournals(), QSet<QMJournal*> { home });
    QMXSideMenuViewController* secondSidebar = second.rootViewController()->sideMenuViewController();
    // Exactly one row, found anew in the second sidebar: the stored journal has to reach the
    // sidebar's selection as well as the list and title.
    EXPECT_EQ(secondSidebar->sideMenuTableView()->selectedRowIndexes(),
        QSet<int> { QMXFirstRowOfJournal(secondSidebar->contents(), home) });
    EXPECT_EQ(second.window()->windowTitle(), QStringLiteral("Home"));
}

TEST_F(MainWindowControllerTest, a_click_on_a_hashtag_of_the_shown_entry_filters_the_window_by_that_tag)
{
    // Hashtags are links of the text only while they make tags.
    net_services_test_support::ensureSharedPrefs();
    QMPrefs& prefs = QMPrefs::shared();
    // This preference is shared by the whole process, so its value is kept here and put back at
    // the end of the test.
    const bool tagsFromHashtags = prefs.shouldAutomaticallyCreateTagsFromHashtags();
    prefs.setShouldAutomaticallyCreateTagsFromHashtags(true);
    QMEntry* tagged = workEntries.at(0);
    tagged->setMarkdownText(QStringLiteral("Work day 1\nA long walk #walks and then #rain"));
    QMTag* walks = QMTag::createTagWithName(QStringLiteral("walks"), context());
    // The tag is attached by hand for #walks and not for #rain, which gives the test one hashtag
    // with a tag on the entry and one without.
    tagged->addTagsObject(walks);
    QMTestStore::save(context());
    MainWindowController& controller = restoredController();
    controller.setSelectedJournals({ work });
    controller.window()->resize(QMXMainWindowDefaultWidth, QMXMainWindowDefaultHeight);
    controller.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    controller.rootViewController()->selection()->selectEntry(tagged);
    settle();
    QMXEntryDisplayViewController* pane = controller.rootViewController()->entryDisplayController();
    ASSERT_NE(pane, nullptr);
    // The clicks below act on the text the pane shows, so it has to be this entry before they
    // start.
    ASSERT_EQ(pane->entry(), tagged);
    QMXEntryEditorView* editor = pane->editController()->editorView();
    ASSERT_NE(editor, nullptr);
    const auto clickOn = [&](const QString& word) {
        // Searched in the editor's own text and not in the Markdown given above, because positions
        // in the two can differ.
        const qsizetype at = editor->textStorage().string().indexOf(word);
        ASSERT_GE(at, 0) << word.toStdString();
        // Two characters after the # sign: for "#rain" that is "ra". The middle of their box lies
        // well inside the link, away from its edges.
        const QRectF box = editor->boundingRectForCharacterRange(platform::TextRange(at + 1, 2));
        QWidget* surface = editor->textView()->viewport();
        // The box is in the editor's coordinates, and the text view takes mouse events on its
        // viewport, so the point is converted from the one to the other.
        QTest::mouseClick(surface, Qt::LeftButton, {}, surface->mapFrom(editor, box.center().toPoint()));
        settle();
    };

    // A hashtag the entry has no tag for leaves the list as it was.
    clickOn(QStringLiteral("#rain"));
    // Accepts both no tag filter and an empty set of tags, as neither narrows the list. This click
    // has to come before the one on #walks, which leaves a filter behind.
    EXPECT_FALSE(controller.criteria()->tags().has_value() && !controller.criteria()->tags()->isEmpty());
    // The entry's own tag becomes the list's only tag.
    clickOn(QStringLiteral("#walks"));
    EXPECT_EQ(controller.criteria()->tags(), std::optional<QSet<QMTag*>>(QSet<QMTag*> { walks }));
    // The window's list now holds the tagged entry alone.
    QMXTimeLineViewController* timeline = controller.rootViewController()->journalContents()->timeline();
    ASSERT_NE(timeline, nullptr);
    QList<QMEntry*> listed;
    for (int row = 0; row < timeline->model()->rowCount(); ++row) {
        // Rows that hold no entry give null and are passed over, so the comparison below is about
        // entries alone.
        if (QMEntry* entry = timeline->model()->entryAtRow(row))
            listed.append(entry);
    }
    EXPECT_EQ(listed, QList<QMEntry*> { tagged });
    prefs.setShouldAutomaticallyCreateTagsFromHashtags(tagsFromHashtags);
}

TEST_F(MainWindowControllerTest, an_entrys_place_asked_for_in_the_window_opens_the_map_there)
{
    MainWindowController& controller = restoredController();
    controller.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    QApplication::setActiveWindow(controller.window());
    settle();
    QMXJournalContentsViewController* contents = controller.rootViewController()->journalContents();
    // The map must not be shown yet, or the check for it below would prove nothing about the
    // command.
    ASSERT_TRUE(contents->isTimelineActive());
    QMEntry* entry = workEntries.at(0);
    QMLocation* place = QMLocation::insertInManagedObjectContext(&context());
    place->setLatitude(48.2);
    place->setLongitude(16.4);
    entry->setLocation(place);
    // Asked of the window, where the entry column's menus reach it.
    const bool performed = platform::CommandRouter::shared().sendAction(
        QStringLiteral("handleShowLocationForEntry:"), &controller, platform::ActionSender::withValue(entry));
    settle();
    EXPECT_TRUE(performed) << "the journal window answers";
    EXPECT_EQ(contents->activeWorkPaneTag(), int(WorkPaneViewController::map));
    // The cast gives null if the active pane is of another class, and the check after it stops the
    // test before the map is used.
    auto* map = dynamic_cast<QMMEntriesMapViewController*>(contents->activeViewController());
    ASSERT_TRUE(map);
    ASSERT_TRUE(map->mapView());
    // Within 0.01 degrees, about 1.1 km of latitude: enough for rounding by the map, far too
    // little to accept a wrong place.
    EXPECT_NEAR(map->mapView()->centerCoordinate().latitude, 48.2, 0.01);
    EXPECT_NEAR(map->mapView()->centerCoordinate().longitude, 16.4, 0.01);

    // With the map shown, another place moves it without a switch.
    QMLocation* other = QMLocation::insertInManagedObjectContext(&context());
    // South of the equator and far to the east, so the old centre cannot pass for the new one and
    // a lost minus sign would show.
    other->setLatitude(-33.9);
    other->setLongitude(151.2);
    workEntries.at(1)->setLocation(other);
    // No target is named this time, so the router has to find the journal window by itself.
    EXPECT_TRUE(platform::CommandRouter::shared().sendAction(
        QStringLiteral("handleShowLocationForEntry:"), nullptr, platform::ActionSender::withValue(workEntries.at(1))));
    settle();
    // The same object as before: the pane is kept and its map moved, instead of a new one being
    // made.
    EXPECT_EQ(contents->activeViewController(), map);
    EXPECT_NEAR(map->mapView()->centerCoordinate().latitude, -33.9, 0.01);
    EXPECT_NEAR(map->mapView()->centerCoordinate().longitude, 151.2, 0.01);
}
