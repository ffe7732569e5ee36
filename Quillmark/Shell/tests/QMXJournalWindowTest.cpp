// The journal window as the application's window manager holds it: windows
// made by the manager get their index, main menu and toolbar; the manager's
// window choice reads the controller's journals; a closed window leaves the
// registry; URL and date requests reach the window's criteria and selection.

#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"

#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Shell/QMXJournalWindow.h"
#include "Quillmark/Shell/QMXJournalWindowManagingAdapter.h"
#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Localization/QMTranslation.h"
#include "core/entities/Places/QMWallClockDate.h"

#include "platform/ui/Window.h"
#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/WindowTexts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>

#include <functional>

using namespace journalwindowtest;

namespace {

// Counts the lock requests; locked on demand.
class RecordingLock : public QMXAppLockingManager {
public:
    bool appLocked() const override { return locked; }
    // Only counts the call and leaves the flag alone, so a lock request does not change what
    // appLocked answers. A test that needs a locked application sets the flag itself.
    void lockAppViaPasscode() override { ++lockRequests; }
    bool locked = false;
    int lockRequests = 0;
};

// Each test gets its own lock, manager and adapter, and the windows come from a factory that hands
// them the test's context. The manager keeps a pointer to the lock and the adapter a reference to
// the manager, so the members are declared in that order and go in the reverse one.
class QMXJournalWindowTest : public JournalWindowFixture {
protected:
    void SetUp() override
    {
        JournalWindowFixture::SetUp();
        // The stored journal selection and the saved window frame outlive a test. Both are cleared
        // before the first window is made, so that no window starts from what an earlier run left.
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
        manager = std::make_unique<QMXWindowManager>(&lock);
        // The first function always reports ready and the second runs its block inside the call,
        // so nothing handed to it waits for a later turn of the event loop.
        manager->setReadiness({ [] { return true; }, [](std::function<void()> block) { block(); } });
        // The application's factory, on the test's context.
        manager->setJournalWindowFactory([this](QMXAppLockingManager* locking) {
            // The controller's constructor takes the window lock, so the lock is made first and
            // without a parent. Parenting it to the controller afterwards ties its lifetime to the
            // controller's, and no one else has to delete it.
            auto* windowLock = new QMXWindowLock(locking);
            auto* controller = new MainWindowController(windowLock, &context());
            windowLock->setParent(controller);
            return std::make_unique<QMXJournalWindow>(controller);
        });
        managing = std::make_unique<QMXJournalWindowManagingAdapter>(*manager);
        QMXJournalWindowManaging::setShared(managing.get());
    }
    void TearDown() override
    {
        // This has to come before the removal, because the loop finds the windows through the
        // manager's own list.
        for (QMXManagedJournalWindow* window : manager->journalWindowControllers())
            window->setSaveDefaultsOnClose(false);
        manager->removeAllControllers();
        // Deletions that the removal deferred run here, while the manager and the shared adapter
        // still exist for any destructor that reaches them.
        settleAndRelease();
        // The shared pointer is a plain one to the adapter this fixture owns. It is cleared before
        // the adapter is destroyed, or it would dangle into the next test. The adapter then goes
        // before the manager it refers to.
        QMXJournalWindowManaging::setShared(nullptr);
        managing.reset();
        manager.reset();
        settle();
        // Cleared a second time, now that the windows are gone, so that nothing stored during the
        // test or its closing reaches the next one.
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
        JournalWindowFixture::TearDown();
    }
    // Outside an event loop deleteLater waits for one; the test runs none.
    static void settleAndRelease()
    {
        settle();
        // A null receiver means every object with a pending deferred delete. The settle before it
        // lets queued work finish while its objects are alive, and the one after it runs what the
        // destructors posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
    static MainWindowController* controllerOf(QMXManagedJournalWindow* window)
    {
        return QMXJournalWindowManagingAdapter::controllerOf(window);
    }
    std::shared_ptr<QMFilteredEntriesSelection> selectionOf(QMXManagedJournalWindow* window)
    {
        // The selection is looked up by the controller's filter, so the tests read the one
        // registered for that filter and not a copy of their own. The window must have a
        // controller with a filter, as both are dereferenced here.
        return QMFilteredEntriesSelection::selectionForFilter(*controllerOf(window)->filter());
    }

    RecordingLock lock;
    std::unique_ptr<QMXWindowManager> manager;
    std::unique_ptr<QMXJournalWindowManagingAdapter> managing;
};

// Gives the top-level titles in menu bar order, with every ampersand removed, so that "&File"
// compares equal to "File".
QStringList menuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* action : bar->actions())
        titles.append(action->text().remove(QLatin1Char('&')));
    return titles;
}

TEST_F(QMXJournalWindowTest, windows_made_by_the_manager_have_their_index_main_menu_and_toolbar)
{
    QMXManagedJournalWindow* first = manager->addMainWindowController();
    QMXManagedJournalWindow* second = manager->addMainWindowController();
    ASSERT_NE(controllerOf(first), nullptr);
    ASSERT_NE(controllerOf(second), nullptr);
    ASSERT_NE(first->window(), nullptr) << "the saved state applied makes the window";

    EXPECT_EQ(first->window()->objectName(), QStringLiteral("Root window 0"));
    EXPECT_EQ(second->window()->objectName(), QStringLiteral("Root window 1"));
    EXPECT_EQ(managing->indexOfJournalWindowController(controllerOf(second)), 1);
    // This controller shares the context but was never registered with the manager. The lookup
    // must answer -1 for it and not fall back to some window's index.
    MainWindowController stranger(nullptr, &context());
    EXPECT_EQ(managing->indexOfJournalWindowController(&stranger), -1);

    for (QMXManagedJournalWindow* window : { first, second }) {
        auto* mainWindow = qobject_cast<platform::Window*>(window->window());
        ASSERT_NE(mainWindow, nullptr);
        // Lists are compared, so the order of the menus counts as well as their names.
        EXPECT_EQ(menuTitles(mainWindow->menuBar()),
            (QStringList { "File", "Edit", "Format", "View", "Journal", "Window", "Help" }));
        QMXMainToolbar* toolbar = controllerOf(window)->toolbar();
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(toolbar->toolBar(), mainWindow->toolbar());
        EXPECT_EQ(toolbar->filter(), controllerOf(window)->filter());
        EXPECT_EQ(toolbar->contentVC(), controllerOf(window)->rootViewController());
        EXPECT_NE(toolbar->itemWithIdentifier(QMXMainToolbar::newEntryIdentifier), nullptr);
    }
}

TEST_F(QMXJournalWindowTest, find_outside_the_editor_opens_the_windows_search)
{
    QMXManagedJournalWindow* window = manager->addMainWindowController();
    window->showWindow();
    settle();
    MainWindowController* controller = controllerOf(window);
    ASSERT_TRUE(controller->respondsToAction(QStringLiteral("performFindPanelAction:")));
    // No popover exists before the command runs, so the one found afterwards can only come from
    // the action.
    EXPECT_EQ(controller->toolbar()->searchPopover(), nullptr);
    controller->performAction(QStringLiteral("performFindPanelAction:"), {});
    settle();
    ASSERT_NE(controller->toolbar()->searchPopover(), nullptr);
    EXPECT_TRUE(controller->toolbar()->searchPopover()->isShown());
}

// Three windows overlap on purpose: one with an empty selection, which stands for all journals,
// one with work and home, and one with home alone.
TEST_F(QMXJournalWindowTest, the_managers_window_choice_reads_the_controllers_journals)
{
    QMXManagedJournalWindow* all = manager->addMainWindowController();
    all->setSelectedJournals({});
    QMXManagedJournalWindow* both = manager->addMainWindowController();
    both->setSelectedJournals({ work, home });
    QMXManagedJournalWindow* single = manager->addMainWindowController();
    single->setSelectedJournals({ home });

    EXPECT_TRUE(all->selectedJournals().isEmpty());
    const QList<QMJournal*> shown = both->selectedJournals();
    // Compared as sets, because the order in which the window returns its journals is not part of
    // the expectation.
    EXPECT_EQ(QSet<QMJournal*>(shown.begin(), shown.end()), (QSet<QMJournal*> { work, home }));
    EXPECT_TRUE(all->journalIsSelected(work));
    EXPECT_FALSE(single->journalIsSelected(work));
    // All three windows show home, and the one showing nothing else is chosen. Work is shown by
    // the first two, and the window with two journals is preferred to the one with all of them. A
    // null journal asks for the window on all journals.
    EXPECT_EQ(manager->displayedControllerForJournal(home, false), single);
    EXPECT_EQ(manager->displayedControllerForJournal(work, false), both);
    EXPECT_EQ(manager->controllerForSelectedJournal(nullptr), all);
    EXPECT_EQ(&all->context(), &context());
}

TEST_F(QMXJournalWindowTest, a_closed_window_leaves_the_registry_and_its_controller_goes)
{
    QMXManagedJournalWindow* kept = manager->addMainWindowController();
    QMXManagedJournalWindow* closed = manager->addMainWindowController();
    // Set here because the loop in TearDown will no longer find this window once it has left the
    // registry.
    closed->setSaveDefaultsOnClose(false);
    // A QPointer turns null when its object is deleted, which lets the test see the release
    // without touching freed memory.
    QPointer<MainWindowController> controller = controllerOf(closed);
    closed->showWindow();
    settle();

    // Closes the widget itself, as a user would, instead of asking the manager to remove the
    // window. The registry has to follow from the close.
    controller->window()->close();
    settleAndRelease();
    EXPECT_EQ(manager->journalWindowControllers(), QList<QMXManagedJournalWindow*> { kept });
    EXPECT_TRUE(controller.isNull()) << "released once the close has run";
    EXPECT_EQ(managing->indexOfJournalWindowController(controllerOf(kept)), 0);
}

TEST_F(QMXJournalWindowTest, new_windows_through_the_managing_side_are_the_managers)
{
    // Goes through the adapter, while the checks below look in the manager's list. A controller
    // made on one side must be the same object on the other.
    MainWindowController* made = managing->addMainWindowController();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(controllerOf(manager->journalWindowControllers().value(0)), made);
    EXPECT_EQ(managing->defaultController(), made);

    MainWindowController* next = managing->addNewSinglePaneWindowNextToWindow(made->window(), { work });
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->selectedJournals(), QSet<QMJournal*> { work });
    EXPECT_EQ(manager->windowControllerCount(), 2);

    managing->removeWindowController(next);
    EXPECT_EQ(manager->windowControllerCount(), 1);
    EXPECT_FALSE(managing->showSinglePaneWindowForEntry(workEntries.first(), QMXEntryDisplayModeReading))
        << "no entry windows are made yet";
}

TEST_F(QMXJournalWindowTest, url_filters_dates_and_entries_reach_the_window)
{
    QMXManagedJournalWindow* window = manager->addMainWindowController();
    // The selection is narrowed to one journal, which also settles where the new entry at the end
    // of this test has to go.
    window->setSelectedJournals({ work });
    window->applyCriteriaValuesFromURL(QUrl(QStringLiteral("quillmark://filter?starred=1")));
    EXPECT_TRUE(controllerOf(window)->criteria()->starred());

    const QMWallClockDate day(day2024(3, 2), QTimeZone::utc());
    window->setDayViewDate(day);
    EXPECT_EQ(selectionOf(window)->dayViewDate(), day);
    window->selectOnThisDay(day);
    EXPECT_EQ(selectionOf(window)->onThisDayDate(), day);
    EXPECT_FALSE(selectionOf(window)->dayViewDate()) << "one date at a time";

    window->handleReadForEntry(workEntries[1]);
    settle();
    EXPECT_EQ(selectionOf(window)->selected(), QSet<QMEntry*> { workEntries[1] });
    // The new selection replaces the old one: the entry at index 1, selected just before, must be
    // gone from the result.
    window->selectEntries({ workEntries[0], workEntries[2] });
    settle();
    EXPECT_EQ(selectionOf(window)->selected(), (QSet<QMEntry*> { workEntries[0], workEntries[2] }));

    const qsizetype before = work->entries().size();
    window->handleNewEntry();
    settle();
    EXPECT_EQ(work->entries().size(), before + 1) << "the new entry goes to the shown journal";
}

TEST_F(QMXJournalWindowTest, the_window_asks_the_applications_lock)
{
    QMXManagedJournalWindow* window = manager->addMainWindowController();
    // The lock is set after the window is made and before it is shown, so the check has to happen
    // at the time of showing.
    lock.locked = true;
    window->showWindow();
    EXPECT_FALSE(window->window()->isVisible()) << "a locked application shows no journal window";
    controllerOf(window)->lockApp();
    // Exactly one request also means that the refused showWindow above did not ask for a lock by
    // itself.
    EXPECT_EQ(lock.lockRequests, 1);
}

} // namespace

TEST_F(QMXJournalWindowTest, a_translation_reaches_every_text_of_the_window)
{
    // The pseudo-translation turns every text the sources wrap into
    // "⟦…⟧"; a text without the marks never went through a translator.
    const std::unique_ptr<QTranslator> pseudo
        = QMLoadTranslations(QStringLiteral(QM_PSEUDO_TRANSLATION_DIR), QLocale(QLocale::Esperanto));
    ASSERT_NE(pseudo, nullptr) << "no pseudo-translation in " QM_PSEUDO_TRANSLATION_DIR;
    // Installed before the window is made, because a text fetched during construction keeps the
    // language of that moment.
    QCoreApplication::installTranslator(pseudo.get());
    QMXManagedJournalWindow* window = manager->addMainWindowController();
    ASSERT_NE(window->window(), nullptr);
    window->window()->show();
    settle();

    // The user's own data, and Qt's own texts, which Qt's catalogue translates.
    const QStringList allowed { "Work", "Home", "At home", "Work day 1", "Work day 2", "Work day 3", "Quillmark",
        "Scroll Left", "Scroll Right" };
    // U+27E6 is the opening mark "⟦" that the pseudo-translation puts in front of a text. The
    // allowed texts are the ones that may lack it.
    const QStringList untranslated = platform::uitest::untranslatedTextsOf(window->window(), QChar(0x27e6), allowed);
    QCoreApplication::removeTranslator(pseudo.get());
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.size() << " texts pass no translator:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}
