// The main toolbar: which items show for the Trash, a concealed journal, no
// filter and each kind of selection, which are enabled, the Trash forcing
// the timeline, the date label, the search button toggling its popover, the
// switcher and New Entry with and without Ctrl reaching the window, and the
// gap before the filter in the desktop font's scale.

#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/Toolbar/SearchPopoverViewController.h"

#include "QtTestPrinters.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/tests/QMUsageEventListener.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/ui/Responder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QSplitter>
#include <QTest>
#include <QTimeZone>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using T = QMXMainToolbar;

// Stands in for the content responder that the toolbar sends its actions to. The action names land
// in `received` in the order they arrive, so a test can compare the whole list and would notice an
// extra or misplaced action.
class FakeRoot : public QObject, public platform::Responder {
public:
    FakeRoot()
    {
        // An action has to be registered here to be recorded. The lambda captures `action` by
        // value because the loop variable is gone by the time the handler runs, while `this` stays
        // valid as long as the root lives.
        for (const QString& action : { QMXResponderActions::handleNewEntry,
                 QMXResponderActions::handleNewEntryInNewWindow, QMXResponderActions::handleRestoreSelectedEntries,
                 QMXResponderActions::handlePermanentlyDeletedSelectedEntries, QStringLiteral("toggleSidebar:") })
            registerAction(action, [this, action](const platform::ActionSender&) { received.append(action); });
    }
    QStringList received;
};

// Plays the host that owns the panes. It records a request without switching anything, and
// `offered` is a plain list that a test can replace to simulate a host with fewer panes.
class FakeHost : public QMXMainToolbarDelegate {
public:
    void setWorkPaneWith(qint64 mode) override { requests.append(mode); }
    bool offersWorkPaneWith(qint64 mode) const override { return offered.contains(mode); }
    QList<qint64> requests;
    QList<qint64> offered { 0, 1, 2, 3 };
};

class QMXMainToolbarTest : public ::testing::Test {
public:
    // Builds two ordinary entries in Work, a concealed journal and the Trash, then wires the
    // toolbar fully before `install`. Work is not concealed, so the conceal button stays away
    // unless a test picks Secret.
    void SetUp() override
    {
        store = std::make_unique<QMTestStore>();
        journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(QStringLiteral("Work"));
        secret = QMJournal::insertInManagedObjectContext(&context());
        secret->setName(QStringLiteral("Secret"));
        secret->setConcealValue(true);
        trash = QMJournal::trashJournalInContext(context());
        entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        // A fixed UTC moment gives the date label a known year to show. `second` gets no date
        // here; the label test sets one when it needs it.
        entry->setCreationDate(QDateTime(QDate(2024, 5, 2), QTime(9, 30), QTimeZone::utc()), QTimeZone::utc());
        second = QMEntry::insertInManagedObjectContext(&context());
        second->setJournal(journal);
        QMTestStore::save(context());

        filter = QMFilteredEntriesResultsController::create(&context());
        // The selection is a plug-in of the filter and must be added before `selection()` is used,
        // since that helper dereferences the lookup without a check. It also comes before
        // `setFilter`, where the toolbar begins observing the selection.
        filter->addServicePlugin(QMFilteredEntriesSelection::create());
        splitter = new QSplitter(&window);
        // Three panes stand for sidebar, entry list and entry. The layout test below measures
        // against the left edge of the third one, index 2.
        for (int i = 0; i < 3; ++i)
            splitter->addWidget(new QWidget(splitter));
        window.setCentralWidget(splitter);
        bar = window.addToolBar(QStringLiteral("main"));
        toolbar.setContentVC(&root);
        toolbar.setFilter(filter);
        toolbar.setSplitViewController(splitter);
        toolbar.setSelectionDelegate(&host);
        toolbar.install(bar);
    }

    QMManagedObjectContext& context() { return store->mainContext(); }
    QMFilteredEntriesSelection& selection() { return *QMFilteredEntriesSelection::selectionForFilter(*filter); }
    // Runs the event loop three times, because handling one posted event can post another. Tests
    // call it before checking toolbar state that is refreshed through the event loop.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the toolbar at the bottom goes first, while the
    // host, root, window, filter and store it was given still exist. The store goes last, after
    // everything that may still point at its entities. Keep this order when adding fields.
    std::unique_ptr<QMTestStore> store;
    QMJournal* journal = nullptr;
    QMJournal* secret = nullptr;
    QMJournal* trash = nullptr;
    QMEntry* entry = nullptr;
    QMEntry* second = nullptr;
    std::shared_ptr<QMFilteredEntriesResultsController> filter;
    QMainWindow window;
    QSplitter* splitter = nullptr;
    QToolBar* bar = nullptr;
    FakeRoot root;
    FakeHost host;
    QMXMainToolbar toolbar;
};

TEST_F(QMXMainToolbarTest, items_follow_the_journals_and_the_selection)
{
    // With a filter to count in, Notifications sits beside the sidebar button everywhere.
    const QStringList always
        = { T::sideMenuIdentifier, T::notificationsIdentifier, T::sidebarTrackingSeparatorIdentifier };
    // Each case gives an arrangement and the items expected after the `always` prefix, in toolbar
    // order. The flexible space appears twice in most lists because there is one stretch before
    // the tracking separator and one after it.
    const struct {
        const char* name;
        std::function<void(QMXMainToolbarTest&)> arrange;
        QStringList shown;
    } cases[] = {
        { "nothing selected", [](QMXMainToolbarTest&) {},
            { T::timelineSegmentedControlIdentifier, T::flexibleSpaceIdentifier, T::filterIdentifier,
                T::searchIdentifier, T::trackingSeparatorIdentifier, T::flexibleSpaceIdentifier,
                T::newEntryIdentifier } },
        { "one entry", [](QMXMainToolbarTest& t) { t.selection().selectEntry(t.entry); },
            { T::timelineSegmentedControlIdentifier, T::flexibleSpaceIdentifier, T::filterIdentifier,
                T::searchIdentifier, T::trackingSeparatorIdentifier, T::entryCloseIdentifier,
                T::metadataLabelIdentifier, T::flexibleSpaceIdentifier, T::moreIdentifier, T::newEntryIdentifier } },
        { "a day", [](QMXMainToolbarTest& t) { t.selection().setDayViewDate(QMWallClockDate()); },
            { T::timelineSegmentedControlIdentifier, T::flexibleSpaceIdentifier, T::filterIdentifier,
                T::searchIdentifier, T::trackingSeparatorIdentifier, T::entryCloseIdentifier,
                T::metadataLabelIdentifier, T::flexibleSpaceIdentifier, T::moreIdentifier, T::newEntryIdentifier } },
        { "one concealed journal",
            [](QMXMainToolbarTest& t) { t.filter->criteria()->setJournals(QSet<QMJournal*> { t.secret }); },
            { T::timelineSegmentedControlIdentifier, T::flexibleSpaceIdentifier, T::concealIdentifier,
                T::filterIdentifier, T::searchIdentifier, T::trackingSeparatorIdentifier, T::flexibleSpaceIdentifier,
                T::newEntryIdentifier } },
        { "a concealed journal among two",
            [](QMXMainToolbarTest& t) {
                // With a second journal beside the concealed one the expected list equals that of
                // "nothing selected": the conceal button needs the concealed journal to be the
                // sole one in the filter.
                t.filter->criteria()->setJournals(QSet<QMJournal*> { t.secret, t.journal });
            },
            { T::timelineSegmentedControlIdentifier, T::flexibleSpaceIdentifier, T::filterIdentifier,
                T::searchIdentifier, T::trackingSeparatorIdentifier, T::flexibleSpaceIdentifier,
                T::newEntryIdentifier } },
        { "the Trash", [](QMXMainToolbarTest& t) { t.filter->criteria()->setJournals(QSet<QMJournal*> { t.trash }); },
            { T::flexibleSpaceIdentifier, T::restoreIdentifier, T::deleteIdentifier, T::trackingSeparatorIdentifier,
                T::flexibleSpaceIdentifier } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Going back to Work with an empty selection keeps the cases independent. Without it the
        // day chosen in the third case would still add the close button and the label to the
        // fourth.
        filter->criteria()->setJournals(QSet<QMJournal*> { journal });
        selection().clearAllSelection();
        settle();
        c.arrange(*this);
        settle();
        // The visible items and the default set are both compared, order included, so an item that
        // is merely hidden in one of them shows up as a difference.
        EXPECT_EQ(toolbar.visibleItemIdentifiers(), always + c.shown);
        EXPECT_EQ(toolbar.defaultItemIdentifiers(), always + c.shown);
    }
}

TEST_F(QMXMainToolbarTest, a_new_filter_takes_the_selection_observer_off_the_old_one)
{
    auto other = QMFilteredEntriesResultsController::create(&context());
    other->addServicePlugin(QMFilteredEntriesSelection::create());
    QMFilteredEntriesSelection& otherSelection = *QMFilteredEntriesSelection::selectionForFilter(*other);
    // The counts are taken as a baseline and compared by difference, since other observers may
    // already be registered on either selection.
    const int firstWatched = selection().observerCount();
    const int otherWatched = otherSelection.observerCount();

    // If the first selection had 1 observer, it must now have 0, and the other one more than
    // before. An observer left behind on the old filter would let its selection go on driving the
    // toolbar.
    toolbar.setFilter(other);
    EXPECT_EQ(selection().observerCount(), firstWatched - 1);
    EXPECT_EQ(otherSelection.observerCount(), otherWatched + 1);

    // Returning to the fixture's filter must restore both baselines exactly, which shows that
    // repeated switching does not pile up observers. It also detaches the toolbar from `other`, a
    // local that ends with this test.
    toolbar.setFilter(filter);
    EXPECT_EQ(selection().observerCount(), firstWatched);
    EXPECT_EQ(otherSelection.observerCount(), otherWatched);
}

TEST_F(QMXMainToolbarTest, in_the_trash_restore_waits_for_a_selection_and_the_timeline_is_forced)
{
    // The timeline is segment 0, so segment 2 is chosen to give the Trash something to force back.
    // Clearing the requests drops the one made by that click, and after settling the single 0 left
    // is the toolbar's own.
    filter->criteria()->setJournals(QSet<QMJournal*> { trash });
    toolbar.clickedTimelineSelectionControl(2);
    host.requests.clear();
    settle();
    EXPECT_EQ(host.requests, QList<qint64> { 0 });
    EXPECT_FALSE(toolbar.itemWithIdentifier(T::restoreIdentifier)->isEnabled());
    EXPECT_FALSE(toolbar.itemWithIdentifier(T::deleteIdentifier)->isEnabled());
    EXPECT_FALSE(toolbar.itemWithIdentifier(T::metadataLabelIdentifier)->isEnabled());
    // Every change repeats the request while another segment is chosen.
    selection().selectEntry(entry);
    // There is no settling between the selection and these checks, so the toolbar has to react to
    // a selection change at once. The fake host merely records, which is why the request for 0
    // comes a second time.
    EXPECT_EQ(host.requests, (QList<qint64> { 0, 0 }));
    EXPECT_TRUE(toolbar.itemWithIdentifier(T::restoreIdentifier)->isEnabled());
    // These are real clicks on the buttons, so they also cover the way from button to responder.
    // Comparing the full list proves one action per click, in click order.
    QTest::mouseClick(toolbar.buttonWithIdentifier(T::restoreIdentifier), Qt::LeftButton);
    QTest::mouseClick(toolbar.buttonWithIdentifier(T::deleteIdentifier), Qt::LeftButton);
    EXPECT_EQ(root.received,
        (QStringList { QMXResponderActions::handleRestoreSelectedEntries,
            QMXResponderActions::handlePermanentlyDeletedSelectedEntries }));
}

TEST_F(QMXMainToolbarTest, the_switcher_offers_the_modes_its_host_has_panes_for)
{
    EXPECT_EQ(toolbar.offeredModes(), (QList<qint64> { 0, 1, 2, 3 }));
    // The timeline is offered even if the host does not name it: {3} becomes {0, 3} and an empty
    // offer becomes {0}. The other modes appear just when the host says yes to them.
    const struct {
        QList<qint64> hostOffers;
        QList<qint64> shown;
    } cases[] = { { { 0, 3 }, { 0, 3 } }, { { 3 }, { 0, 3 } }, { {}, { 0 } }, { { 1, 2 }, { 0, 1, 2 } } };
    for (const auto& c : cases) {
        host.offered = c.hostOffers;
        // Changing `offered` tells nobody, so the delegate is set again to make the toolbar ask
        // the host afresh.
        toolbar.setSelectionDelegate(&host);
        EXPECT_EQ(toolbar.offeredModes(), c.shown) << c.hostOffers.size();
    }
    toolbar.setSelectionDelegate(nullptr);
    EXPECT_EQ(toolbar.offeredModes(), QList<qint64> { 0 }) << "without a host, the timeline alone";
    // A toolbar built after its host was set shows the host's modes at once.
    QMXMainToolbar later;
    host.offered = { 0, 3 };
    later.setSelectionDelegate(&host);
    later.install(window.addToolBar(QStringLiteral("later")));
    EXPECT_EQ(later.offeredModes(), (QList<qint64> { 0, 3 }));
}

TEST_F(QMXMainToolbarTest, switcher_segments_ask_the_host_for_their_pane)
{
    // Segments 0 to 3 map straight to the mode of the same number. Numbers outside that range,
    // here 7 and -1, fall back to the timeline, so the host is not asked for a mode that does not
    // exist.
    const struct {
        int segment;
        qint64 mode;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 7, 0 }, { -1, 0 } };
    for (const auto& c : cases) {
        toolbar.clickedTimelineSelectionControl(c.segment);
        EXPECT_EQ(host.requests.last(), c.mode) << c.segment;
    }
    // Modes and pane tags are two different numberings. Media is mode 1 but tag 2, map is mode 2
    // but tag 3, calendar is mode 3 but tag 1, and the timeline is mode 0 but tag 4. The host's
    // methods take the mode, not the tag.
    EXPECT_EQ(QMXTimelineModeWorkPaneTag(QMXTimelineMode::timeline), 4);
    EXPECT_EQ(QMXTimelineModeWorkPaneTag(QMXTimelineMode::media), 2);
    EXPECT_EQ(QMXTimelineModeWorkPaneTag(QMXTimelineMode::map), 3);
    EXPECT_EQ(QMXTimelineModeWorkPaneTag(QMXTimelineMode::calendar), 1);
    EXPECT_EQ(QMXTimelineModeForWorkPaneTag(1), QMXTimelineMode::calendar);
    // The two ranges end differently: 4 is a valid tag but not a valid mode, and 5 is not a tag
    // either. Both lookups answer with an empty optional, so callers must check before using the
    // result.
    EXPECT_FALSE(QMXTimelineModeFromRawValue(4).has_value());
    EXPECT_FALSE(QMXTimelineModeForWorkPaneTag(5).has_value());
}

TEST_F(QMXMainToolbarTest, a_click_on_a_switcher_segment_reports_the_chosen_view)
{
    QMUsageEventListener listener;
    // The order matters for the comparisons below, which expect one event and one request per
    // click in this sequence. The timeline comes last, so each click lands on a segment other than
    // the one clicked before it.
    const struct {
        QMXTimelineMode mode;
        const char* view;
    } cases[] = { { QMXTimelineMode::media, "media" }, { QMXTimelineMode::map, "map" },
        { QMXTimelineMode::calendar, "calendar" }, { QMXTimelineMode::timeline, "timeline" } };
    QStringList expected;
    for (const auto& c : cases) {
        // A segment's button is found by its object name, which is the image name of its mode.
        // Renaming the images without the buttons would make this lookup return null and stop the
        // test here.
        auto* segment = bar->findChild<QToolButton*>(QMXTimelineModeImageName(c.mode));
        ASSERT_NE(segment, nullptr) << c.view;
        QTest::mouseClick(segment, Qt::LeftButton);
        expected.append(QString::fromLatin1(c.view));
    }
    QStringList views;
    // Only the `view` property is collected from the recorded events, so a missing property would
    // appear as an empty string and fail the comparison.
    for (const auto& properties : listener.named(QStringLiteral("mac_journal_view_select")))
        views.append(properties.value(QStringLiteral("view")));
    EXPECT_EQ(views, expected);
    // The same four clicks must also reach the host as modes 1, 2, 3 and 0: reporting the choice
    // does not replace asking for the pane.
    EXPECT_EQ(host.requests, (QList<qint64> { 1, 2, 3, 0 }));

    // The Trash forcing the timeline is no choice of the user's.
    listener.events.clear();
    filter->criteria()->setJournals(QSet<QMJournal*> { trash });
    settle();
    EXPECT_TRUE(listener.named(QStringLiteral("mac_journal_view_select")).isEmpty());
}

TEST_F(QMXMainToolbarTest, date_label_shows_what_is_selected_and_follows_it)
{
    selection().selectEntry(entry);
    // Only the year is looked for, so the check does not depend on how the rest of the date is
    // formatted.
    EXPECT_TRUE(toolbar.metadataLabelText().contains(QStringLiteral("2024")))
        << toolbar.metadataLabelText().toStdString();
    // The two entries now lie on 2 May and 4 May 2024. For several entries the label still shows a
    // date and ends with the count in brackets.
    second->setCreationDate(QDateTime(QDate(2024, 5, 4), QTime(9, 30), QTimeZone::utc()), QTimeZone::utc());
    selection().selectEntries({ entry, second });
    EXPECT_TRUE(toolbar.metadataLabelText().endsWith(QStringLiteral(" (2 entries)")))
        << toolbar.metadataLabelText().toStdString();
    EXPECT_TRUE(toolbar.metadataLabelText().contains(QStringLiteral("2024")))
        << toolbar.metadataLabelText().toStdString();
    // A new date of the selected entry shows without another selection.
    selection().selectEntry(entry);
    // The old text is kept because the entry's change reaches the toolbar through the event loop.
    // The wait ends as soon as the text differs, or fails after five seconds.
    const QString before = toolbar.metadataLabelText();
    entry->setCreationDate(QDateTime(QDate(2019, 2, 3), QTime(7, 45), QTimeZone::utc()), QTimeZone::utc());
    EXPECT_TRUE(QTest::qWaitFor([&] { return toolbar.metadataLabelText() != before; }, 5000))
        << "the toolbar kept " << before.toStdString();
    EXPECT_TRUE(toolbar.metadataLabelText().contains(QStringLiteral("2019")))
        << toolbar.metadataLabelText().toStdString();
    selection().clearAllSelection();
    // An empty selection must empty the label too, or the date of the last entry would linger. In
    // Qt a null string equals an empty one, so either passes.
    EXPECT_EQ(toolbar.metadataLabelText(), QString());
}

TEST_F(QMXMainToolbarTest, buttons_stay_in_place_when_the_selection_changes)
{
    window.resize(1100, 680);
    // The three widths add up to the window's 1100 pixels, which puts the entry column at about
    // 490. Positions mean something only after the window is exposed and laid out, hence the wait.
    splitter->setSizes({ 190, 300, 610 });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    // Where each button that shows for every selection sits in the window.
    const auto places = [this] {
        std::map<std::string, std::string> found;
        for (const QString& identifier :
            { T::sideMenuIdentifier, T::filterIdentifier, T::searchIdentifier, T::newEntryIdentifier }) {
            QToolButton* button = toolbar.buttonWithIdentifier(identifier);
            if (button && button->isVisible()) {
                const QPoint at = button->mapTo(&window, QPoint(0, 0));
                found[identifier.toStdString()] = QStringLiteral("%1,%2 %3x%4")
                                                      .arg(at.x())
                                                      .arg(at.y())
                                                      .arg(button->width())
                                                      .arg(button->height())
                                                      .toStdString();
            }
        }
        return found;
    };
    const std::map<std::string, std::string> nothing = places();
    // All four buttons must be found first; otherwise two equally incomplete maps would compare as
    // equal and prove nothing.
    ASSERT_EQ(nothing.size(), 4u);
    // The cases run on from one another without a reset, so they test the changes from one entry
    // to another, to two entries, to a day and back to nothing.
    const struct {
        const char* name;
        std::function<void(QMXMainToolbarTest&)> arrange;
    } cases[] = {
        { "one entry", [](QMXMainToolbarTest& t) { t.selection().selectEntry(t.entry); } },
        { "another entry", [](QMXMainToolbarTest& t) { t.selection().selectEntry(t.second); } },
        { "two entries",
            [](QMXMainToolbarTest& t) {
                t.selection().selectEntries({ t.entry, t.second });
            } },
        { "a day", [](QMXMainToolbarTest& t) { t.selection().setDayViewDate(QMWallClockDate()); } },
        { "nothing again", [](QMXMainToolbarTest& t) { t.selection().clearAllSelection(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        settle();
        EXPECT_EQ(places(), nothing);
    }
    // The group before the entry column ends at its divider.
    const int divider = splitter->widget(2)->mapTo(&window, QPoint(0, 0)).x();
    QToolButton* search = toolbar.buttonWithIdentifier(T::searchIdentifier);
    // Mapping the point at x = width gives the first pixel past the button, so a value equal to
    // the divider means the two touch without overlapping. With the divider at 490, a right edge
    // from 466 to 490 passes.
    const int searchRight = search->mapTo(&window, QPoint(search->width(), 0)).x();
    EXPECT_LE(searchRight, divider);
    EXPECT_GE(searchRight, divider - 24) << "the search button is far from the entry column";
}

TEST_F(QMXMainToolbarTest, new_entry_follows_the_preference_and_exactly_ctrl_turns_it_round)
{
    // The preference object is shared by the whole process, so the old value is saved here and put
    // back at the end. The checks between are non-fatal ones, which lets the test reach that last
    // line.
    const bool previous = QMXPrefs::s().shouldOpenEntryInNewWindow();
    QMXPrefs::s().setShouldOpenEntryInNewWindow(false);
    // With the preference off, a plain click opens the entry in place and Ctrl opens a new window.
    // Ctrl+Shift follows the preference again: the modifiers are compared as a whole, and a mere
    // test for the Ctrl bit would wrongly open a window.
    const struct {
        Qt::KeyboardModifiers modifiers;
        QString expected;
    } cases[] = {
        { Qt::NoModifier, QMXResponderActions::handleNewEntry },
        { Qt::ControlModifier, QMXResponderActions::handleNewEntryInNewWindow },
        { Qt::ControlModifier | Qt::ShiftModifier, QMXResponderActions::handleNewEntry },
    };
    for (const auto& c : cases) {
        toolbar.newEntryButtonClicked(c.modifiers);
        EXPECT_EQ(root.received.last(), c.expected);
    }
    QMXPrefs::s().setShouldOpenEntryInNewWindow(previous);
}

TEST_F(QMXMainToolbarTest, search_button_makes_its_popover_once_and_toggles_it)
{
    window.show();
    QToolButton* button = toolbar.buttonWithIdentifier(T::searchIdentifier);
    ASSERT_NE(button, nullptr);
    // The first click has to create the popover and its controller, and show it anchored to the
    // button, which is why the window is shown beforehand.
    toolbar.searchButtonClicked(button);
    ASSERT_NE(toolbar.searchPopover(), nullptr);
    EXPECT_TRUE(toolbar.searchPopover()->isShown());
    SearchPopoverViewController* controller = toolbar.searchController();
    ASSERT_NE(controller, nullptr);
    // The popover works on the very criteria of the toolbar's filter, so what is entered there
    // narrows the list. After a change of filter the two must still refer to the same object.
    EXPECT_EQ(controller->criteria(), filter->criteria());
    EXPECT_EQ(controller->secondaryResponder(), &root);
    // The pointer is kept to tell reuse from replacement. It is dereferenced after the second
    // click, so closing must hide the popover and not destroy it; the third click must show the
    // same one again.
    platform::Popover* first = toolbar.searchPopover();
    toolbar.searchButtonClicked(button);
    EXPECT_FALSE(first->isShown());
    toolbar.searchButtonClicked(button);
    EXPECT_EQ(toolbar.searchPopover(), first);
    EXPECT_TRUE(first->isShown());
}

// Runs without the fixture, so there is no store, filter, host or splitter. The sidebar button,
// Notifications and both tracking separators are gone, and a fixed space takes the place of the
// flexible one before the filter button.
TEST(QMXMainToolbarWithoutFilterTest, shows_the_switcher_filter_search_and_an_enabled_new_entry)
{
    QMainWindow window;
    QToolBar* bar = window.addToolBar(QStringLiteral("main"));
    QMXMainToolbar toolbar;
    toolbar.install(bar);
    EXPECT_EQ(toolbar.visibleItemIdentifiers(),
        (QStringList { T::timelineSegmentedControlIdentifier, T::spaceIdentifier, T::filterIdentifier,
            T::searchIdentifier, T::flexibleSpaceIdentifier, T::newEntryIdentifier }));
    // New Entry must not wait for a filter: it stays enabled although nothing has been set on the
    // toolbar.
    EXPECT_TRUE(toolbar.itemWithIdentifier(T::newEntryIdentifier)->isEnabled());
}

TEST(QMXMainToolbarWithoutFilterTest, the_gap_before_the_filter_follows_the_desktop_font)
{
    const QFont saved = QApplication::font();
    // Each size is applied to a copy of the saved font, so the family and style stay the same and
    // the point size is all that changes.
    const auto setPoints = [&saved](double points) {
        QFont font = saved;
        font.setPointSizeF(points);
        QApplication::setFont(font);
    };
    // Set before the toolbar is built, so the first width is measured at a known size and not at
    // that of the machine running the test.
    setPoints(10);
    QMainWindow window;
    QToolBar* bar = window.addToolBar(QStringLiteral("main"));
    QMXMainToolbar toolbar;
    toolbar.install(bar);
    QWidget* gap = nullptr;
    // A space has no button to ask for, so its widget is reached through the toolbar action that
    // carries the identifier as its object name.
    for (QAction* action : bar->actions()) {
        if (action->objectName() == T::spaceIdentifier)
            gap = bar->widgetForAction(action);
    }
    ASSERT_NE(gap, nullptr);
    // 10 points at 96 dots per inch is the designed look; 16 points is 1.6 times it.
    EXPECT_EQ(gap->minimumWidth(), 12);
    // Minimum and maximum must agree, or the layout could stretch or squeeze the gap.
    EXPECT_EQ(gap->maximumWidth(), 12);
    setPoints(16);
    // The application reports a font change through events, so the width is awaited for up to two
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([gap] { return gap->minimumWidth() != 12; }, 2000));
    // 12 pixels times 1.6 is 19.2, which becomes 19 whole pixels.
    EXPECT_EQ(gap->minimumWidth(), 19);
    EXPECT_EQ(gap->maximumWidth(), 19);
    // Going back must give exactly 12 again, so the gap follows the font downwards as well and no
    // rounding loss remains from the larger size.
    setPoints(10);
    EXPECT_TRUE(QTest::qWaitFor([gap] { return gap->minimumWidth() == 12; }, 2000));
    // The application font is shared by the whole process; later tests must not inherit the
    // altered one.
    QApplication::setFont(saved);
}

} // namespace
