// The work-pane host and the pane base: the switching protocol in its
// order, refusals to commit, reselection, the remembered pane, the filter's
// notifications reaching only the panes of that filter, and the criteria
// bar's text, order and insets.

#include "Quillmark/Timeline/tests/TimelineFixture.h"

#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Preferences/QMPrefs.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/ui/Responder.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QLocale>
#include <QTimeZone>

namespace {

// A pane that writes down every call it gets.
class RecordingPane : public WorkPaneViewController {
public:
    // The log is borrowed and shared by several panes, so its lines show the order of calls across
    // them. It has to outlive each pane that writes to it.
    explicit RecordingPane(QString name, QStringList* log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    // The call is logged whatever the answer, so a refused switch still shows its commit line.
    // Setting commits to false makes the pane refuse.
    bool commitEditing() override
    {
        *m_log << m_name + " commit";
        return commits;
    }
    QWidget* initialFirstResponder() override { return view(); }
    void reloadData() override
    {
        ++reloads;
        *m_log << m_name + " reload";
    }
    // The base class runs first and may reload invalid data, so a "reload" line comes before
    // "willBecome" in the log.
    void willBecomeActiveWorkPane(QMXWorkPaneHost* host) override
    {
        WorkPaneViewController::willBecomeActiveWorkPane(host);
        *m_log << m_name + " willBecome";
    }
    void didBecomeActiveWorkPane(QMXWorkPaneHost* host) override
    {
        WorkPaneViewController::didBecomeActiveWorkPane(host);
        *m_log << m_name + " didBecome";
    }
    void willResignActiveWorkPane(QMXWorkPaneHost*) override { *m_log << m_name + " willResign"; }
    void didResignActiveWorkPane(QMXWorkPaneHost* host) override
    {
        WorkPaneViewController::didResignActiveWorkPane(host);
        *m_log << m_name + " didResign";
    }
    void workPaneReselected(QMXWorkPaneHost*) override { *m_log << m_name + " reselected"; }
    void setContentInsets(const QMarginsF& insets) override
    {
        WorkPaneViewController::setContentInsets(insets);
        *m_log << m_name + QStringLiteral(" insets %1").arg(insets.top());
    }
    // Notifications are counted and not logged, so they can't disturb the tests that compare the
    // log line by line.
    void filteredResultsHaveChangesNotification(const platform::Notification&) override { ++changeNotifications; }
    void filteredResultsProcessedCriteriaChangesNotification(const platform::Notification&) override
    {
        ++criteriaNotifications;
    }
    void selectionStateHasChanged() override { ++selectionChanges; }

    bool commits = true;
    int reloads = 0;
    int changeNotifications = 0;
    int criteriaNotifications = 0;
    int selectionChanges = 0;

private:
    QString m_name;
    QStringList* m_log;
};

class QMXJournalContentsViewControllerTest : public TimelineFixture {
protected:
    // The stored pane is cleared before the host exists, so that the host starts from its default
    // choice. Recording panes replace the calendar (1) and the photos (2); the timeline (4) comes
    // from the host itself.
    void SetUp() override
    {
        TimelineFixture::SetUp();
        QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(QString());
        host = std::make_unique<QMXJournalContentsViewController>(filter);
        for (int tag : { 1, 2 }) {
            // Runs when the host first needs the pane, so panes has no entry for a tag until then.
            // A second call for the same tag would overwrite the pointer, which is how a test can
            // notice a rebuilt pane.
            host->registerPaneFactory(tag, [this, tag](const QMXFilter& list) {
                auto* pane = new RecordingPane(tag == 1 ? "calendar" : "photos", &log);
                pane->setFilter(list);
                panes[tag] = pane;
                return pane;
            });
        }
        host->view()->resize(400, 500);
    }
    // Members are destroyed in reverse order, which would take log away before host. Resetting the
    // host here ends it while the log and the filter still exist.
    void TearDown() override
    {
        host.reset();
        TimelineFixture::TearDown();
    }

    std::unique_ptr<QMXJournalContentsViewController> host;
    QHash<int, RecordingPane*> panes;
    QStringList log;
};

TEST_F(QMXJournalContentsViewControllerTest, first_appearance_without_a_stored_pane_shows_the_timeline)
{
    QList<int> modes;
    // Connected before show(), because it is the first appearance that chooses the pane and emits
    // the signal.
    QObject::connect(host.get(), &QMXJournalContentsViewController::timelineModeChanged, host.get(),
        [&](int mode) { modes << mode; });
    host->view()->show();
    EXPECT_EQ(host->activeWorkPaneTag(), 4);
    EXPECT_TRUE(host->isTimelineActive());
    EXPECT_EQ(modes, QList<int> { 0 });
    ASSERT_TRUE(host->timeline());
    EXPECT_EQ(host->timeline()->parent(), host.get()) << "the timeline is the host's child";
    EXPECT_TRUE(host->timeline()->isActiveWorkPane());
    EXPECT_EQ(host->localizedActiveWorkPaneName(), QStringLiteral("Timeline"));
}

TEST_F(QMXJournalContentsViewControllerTest, switching_runs_the_life_cycle_in_order)
{
    host->setActiveWorkPane(1);
    // Drops the lines from activating the calendar, so the log holds this one switch. The outgoing
    // pane commits before anything else, since it may refuse. The new pane gets its insets twice:
    // when it is made and again as it becomes active.
    log.clear();
    QStringList configured;
    host->setActiveWorkPaneWithTag(
        2, [&](WorkPaneViewController* pane) { configured << QString::number(pane->tag()); });
    EXPECT_EQ(configured, QStringList { "2" });
    // The photos pane is made (and given its first insets) on first use.
    EXPECT_EQ(log,
        (QStringList { "calendar commit", "photos insets 0", "calendar willResign", "photos willBecome",
            "photos insets 0", "calendar didResign", "photos didBecome" }));
    EXPECT_EQ(host->activeViewController(), panes.value(2));
    EXPECT_FALSE(panes.value(1)->isActiveWorkPane());
    EXPECT_TRUE(panes.value(2)->isActiveWorkPane());
    EXPECT_EQ(host->activeWorkPaneTag(), 2);
}

TEST_F(QMXJournalContentsViewControllerTest, choosing_the_shown_pane_again_only_reselects_it)
{
    host->setActiveWorkPane(1);
    // The refusal shows that choosing the same pane again asks for a commit but goes on to
    // reselect whatever the answer.
    panes.value(1)->commits = false;
    log.clear();
    bool configured = false;
    host->setActiveWorkPaneWithTag(1, [&](WorkPaneViewController*) { configured = true; });
    EXPECT_EQ(log, (QStringList { "calendar commit", "calendar reselected" }));
    EXPECT_FALSE(configured);
}

TEST_F(QMXJournalContentsViewControllerTest, a_pane_that_will_not_commit_keeps_its_place)
{
    host->setActiveWorkPane(1);
    panes.value(1)->commits = false;
    log.clear();
    // The photos pane is built before the calendar's refusal takes effect, so it ends up in the
    // cache without having been active.
    host->setActiveWorkPane(2);
    // Made (with its first insets, as every new pane) but told nothing.
    EXPECT_EQ(log.join(", "), QStringLiteral("calendar commit, photos insets 0"));
    ASSERT_TRUE(host->cachedPane(2));
    EXPECT_EQ(host->activeViewController(), panes.value(1));
    EXPECT_EQ(host->activeWorkPaneTag(), 1);
}

TEST_F(QMXJournalContentsViewControllerTest, panes_are_made_once_and_kept)
{
    host->setActiveWorkPane(1);
    RecordingPane* calendar = panes.value(1);
    // Going through the timeline makes the calendar resign and come back. The same pointer
    // afterwards means its factory ran once.
    host->setActiveWorkPane(4);
    host->setActiveWorkPane(1);
    EXPECT_EQ(panes.value(1), calendar);
    EXPECT_EQ(host->activeViewController(), calendar);
}

TEST_F(QMXJournalContentsViewControllerTest, a_pane_without_a_builder_shows_the_timeline)
{
    // An empty factory takes the map pane away from the host. Choosing tag 3 then falls back to
    // the timeline (4), and the menu command for the map is disabled.
    host->registerPaneFactory(3, {});
    EXPECT_FALSE(host->offersWorkPaneWith(qint64(QMXTimelineMode::map)));
    EXPECT_TRUE(host->offersWorkPaneWith(qint64(QMXTimelineMode::calendar)));
    EXPECT_TRUE(host->offersWorkPaneWith(qint64(QMXTimelineMode::timeline)));
    EXPECT_FALSE(host->offersWorkPaneWith(7));
    host->setActiveWorkPane(3);
    EXPECT_EQ(host->activeWorkPaneTag(), 4);
    EXPECT_FALSE(host->validateAction(QStringLiteral("changeWorkPaneToMaps:"), nullptr));
    EXPECT_TRUE(host->validateAction(QStringLiteral("changeWorkPaneToTimeline:"), nullptr));
}

TEST_F(QMXJournalContentsViewControllerTest, the_chosen_pane_is_remembered)
{
    host->changeWorkPaneToPhotos();
    EXPECT_EQ(QMXPrefs::sharedPrefs().lastSelectedLeftPaneView(), QStringLiteral("photos"));
    // A second host on the same filter plays the next start of the window: it has no state of its
    // own and learns the pane from the preference. It needs its own factory, as factories belong
    // to a host.
    QMXJournalContentsViewController second(filter);
    second.registerPaneFactory(2, [this](const QMXFilter&) { return new RecordingPane("photos2", &log); });
    second.applyDefaults();
    EXPECT_EQ(second.activeWorkPaneTag(), 2);
}

TEST_F(QMXJournalContentsViewControllerTest, stored_values_map_to_tags)
{
    // Unknown or missing values fall back to the timeline, so "createEntry" and the empty string
    // both give 4.
    const std::pair<const char*, int> table[]
        = { { "timeline", 4 }, { "photos", 2 }, { "map", 3 }, { "calendar", 1 }, { "createEntry", 4 }, { "", 4 } };
    for (const auto& [value, tag] : table)
        EXPECT_EQ(QMXJournalContentsViewController::workPaneTagForDefaultValue(QString::fromLatin1(value)), tag)
            << value;
    // Tags and timeline modes are two numberings that must not be mixed: the timeline is tag 4 but
    // mode 0, and the calendar is tag 1 but mode 3.
    const std::pair<int, int> modes[] = { { 4, 0 }, { 2, 1 }, { 3, 2 }, { 1, 3 } };
    for (const auto& [tag, mode] : modes)
        EXPECT_EQ(QMXJournalContentsViewController::timelineModeForTag(tag), mode) << tag;
}

TEST_F(QMXJournalContentsViewControllerTest, the_sidebars_reselect_notification_reaches_the_shown_pane)
{
    host->setActiveWorkPane(1);
    log.clear();
    // Goes through the host to the active pane alone. No commit line appears, unlike when the
    // shown pane is chosen again through the host.
    platform::NotificationCenter::defaultCenter().post(QMXShouldReselectActiveWorkPaneNotification);
    EXPECT_EQ(log, QStringList { "calendar reselected" });
}

TEST_F(QMXJournalContentsViewControllerTest, the_selected_entries_are_selected_again_on_appearing)
{
    // "GONE" belongs to no entry and is passed over without spoiling the selection of the one that
    // exists.
    QMXPrefs::sharedPrefs().setOpenEntryIDs(QVariantList { QStringLiteral("JAN20"), QStringLiteral("GONE") });
    host->applyDefaults();
    EXPECT_EQ(selection->selected(), QSet<QMEntry*> { entries.value("JAN20") });
}

TEST_F(QMXJournalContentsViewControllerTest, the_criteria_bar_shows_other_criteria_in_alphabetical_order)
{
    host->view()->show();
    EXPECT_FALSE(host->isCriteriaBarShown()) << "journals alone";
    // With no bar the timeline gets no top inset; the last check of this test expects exactly the
    // bar's height there.
    EXPECT_EQ(host->timeline()->contentInsets().top(), 0);
    QMTag* tag = QMTag::insertInManagedObjectContext(&context());
    tag->setName(QStringLiteral("Zebra"));
    filter->criteria()->setTags(QSet<QMTag*> { tag });
    filter->criteria()->setStarred(true);
    filter->criteria()->setHasAudio(true);
    // The criteria changes reach the bar through the main queue, so nothing shows before the queue
    // is drained. The criteria were set as tag, starred, audio, so the expected text proves the
    // sorting.
    drainMainQueue();
    EXPECT_TRUE(host->isCriteriaBarShown());
    EXPECT_EQ(host->criteriaBarText(), QStringLiteral("Audio, Favorite, Tag: Zebra"));
    EXPECT_EQ(host->timeline()->contentInsets().top(), QMXJournalContentsViewController::criteriaBarHeight);
}

TEST_F(QMXJournalContentsViewControllerTest, select_all_while_the_timeline_shows_selects_every_listed_entry)
{
    host->view()->show();
    ASSERT_TRUE(host->isTimelineActive());
    EXPECT_TRUE(host->respondsToAction(QStringLiteral("selectAll:")));
    EXPECT_TRUE(host->validateAction(QStringLiteral("selectAll:"), nullptr));
    ASSERT_TRUE(host->performAction(QStringLiteral("selectAll:"), {}));
    const QSet<QMEntry*> all(entries.cbegin(), entries.cend());
    EXPECT_EQ(selection->selected(), all);
    // Handed on in the list's order, as printing takes them.
    QStringList listed;
    for (QMEntry* entry : host->resultEntries())
        listed << entry->uuid();
    QStringList rows = filterRows();
    // filterRows() mixes section rows, which start with '[', with entry rows. Dropping the former
    // leaves the UUIDs in list order.
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [](const QString& row) { return row.startsWith(u'['); }), rows.end());
    EXPECT_EQ(listed, rows);

    // Empties the selection so that the second command has to fill it itself.
    selection->selectFromElsewhere({});
    ASSERT_TRUE(host->performAction(QStringLiteral("selectAllEntriesButtonAction:"), {}));
    EXPECT_EQ(selection->selected(), all) << "the button's command";
    host->setActiveWorkPane(1);
    // The host stops claiming the command while another pane shows, which leaves it to that pane.
    EXPECT_FALSE(host->respondsToAction(QStringLiteral("selectAll:"))) << "another pane's own";
}

TEST_F(QMXJournalContentsViewControllerTest, sorting_sets_the_window_and_the_remembered_order_but_not_for_the_map)
{
    // The core preferences for this test alone: the stored order goes back
    // as it was, or every later list of the run would sort oldest first.
    struct InstalledPrefs {
        bool installed = false;
        std::optional<bool> ascending;
        // Runs on every way out, a failed ASSERT included. The order goes back first, while the
        // preferences are still installed, and only preferences made by this test are removed. If
        // the test ends before ascending is read, there is nothing to restore.
        ~InstalledPrefs()
        {
            if (ascending && QMPrefs::sharedPrefs())
                QMPrefs::sharedPrefs()->setSortAscending(*ascending);
            if (installed)
                QMPrefs::setSharedPrefs(nullptr);
        }
    } prefsGuard;
    if (!QMPrefs::sharedPrefs()) {
        QMResult<std::shared_ptr<QMPrefs>> made = QMPrefs::createForTesting();
        ASSERT_TRUE(made.ok());
        QMPrefs::setSharedPrefs(*made);
        prefsGuard.installed = true;
    }
    prefsGuard.ascending = QMPrefs::sharedPrefs()->sortAscending();
    host->view()->show();
    // Going up, down and up again makes the order change in both directions, whichever way it
    // stood at the start.
    for (const bool ascending : { true, false, true }) {
        ASSERT_TRUE(
            host->performAction(ascending ? QStringLiteral("sortAscending:") : QStringLiteral("sortDescending:"), {}));
        EXPECT_EQ(filter->criteria()->sortAscending(), ascending);
        ASSERT_TRUE(QMPrefs::sharedPrefs());
        EXPECT_EQ(QMPrefs::sharedPrefs()->sortAscending(), ascending);
    }
    EXPECT_TRUE(host->validateAction(QStringLiteral("sortDescending:"), nullptr)) << "the timeline";
    host->setActiveWorkPane(1);
    // The check looks at the kind of pane and not its tag: the recording pane sits under the
    // calendar's tag but isn't a calendar, so sorting stays enabled.
    EXPECT_TRUE(host->validateAction(QStringLiteral("sortDescending:"), nullptr)) << "a pane that is no calendar";
    host->setActiveWorkPane(3);
    // The fixture registers nothing for tag 3, so this is the host's own map pane. Without this
    // check a fallback to the timeline would go unnoticed.
    ASSERT_EQ(host->activeWorkPaneTag(), 3);
    EXPECT_FALSE(host->validateAction(QStringLiteral("sortAscending:"), nullptr)) << "the map";
}

TEST_F(QMXJournalContentsViewControllerTest, a_switcher_control_chooses_the_pane_of_its_tag)
{
    QObject control;
    // The host reads the pane's tag from a dynamic property, so any QObject can act as a switcher
    // control.
    control.setProperty("tag", 2);
    ASSERT_TRUE(host->performAction(QStringLiteral("switcherButtonClicked:"), platform::ActionSender(&control)));
    EXPECT_EQ(host->activeWorkPaneTag(), 2);
    EXPECT_EQ(host->activeViewController(), panes.value(2));
    // property("tag") gives an invalid QVariant here, and the host must not turn that into a
    // switch.
    QObject untagged;
    host->performAction(QStringLiteral("switcherButtonClicked:"), platform::ActionSender(&untagged));
    EXPECT_EQ(host->activeWorkPaneTag(), 2) << "a control without a tag chooses nothing";
}

TEST_F(QMXJournalContentsViewControllerTest, clearing_the_filters_keeps_the_journals)
{
    // Copied before the command runs, to compare with what is left afterwards.
    const auto journals = filter->criteria()->journals();
    filter->criteria()->setStarred(true);
    filter->criteria()->setHasAudio(true);
    ASSERT_TRUE(host->performAction(QStringLiteral("clearAllFiltersAction:"), {}));
    EXPECT_FALSE(filter->criteria()->hasCriteriaOtherThenJournals());
    EXPECT_EQ(filter->criteria()->journals(), journals);
}

namespace {

// The responder after the host: the window's side of the commands it hands on.
class NextResponder : public QWidget, public platform::Responder {
public:
    // Both actions share one pair of callbacks: the first records the command with the int its
    // sender carried, or -1 when there was none, and the second answers validation from enabled.
    NextResponder()
    {
        for (const char* action : { "toggleJournalPickerVisibility:", "handleNewJournal:" }) {
            registerAction(
                QString::fromLatin1(action),
                [this, action](const platform::ActionSender& sender) {
                    const int* value = sender.value<int>();
                    performed << QStringLiteral("%1 %2").arg(QLatin1String(action)).arg(value ? *value : -1);
                },
                [this](QAction*) { return enabled; });
        }
    }
    QStringList performed;
    bool enabled = true;
};

} // namespace

TEST_F(QMXJournalContentsViewControllerTest, commands_for_the_window_go_on_to_the_next_responder_as_they_came)
{
    NextResponder window;
    // Parenting the host's view is all it takes to make this widget the next responder after the
    // host.
    host->view()->setParent(&window);
    ASSERT_TRUE(host->respondsToAction(QStringLiteral("toggleJournalPickerVisibility:")));
    EXPECT_TRUE(
        host->performAction(QStringLiteral("toggleJournalPickerVisibility:"), platform::ActionSender::withValue(7)));
    EXPECT_TRUE(host->validateAction(QStringLiteral("toggleJournalPickerVisibility:"), nullptr));
    window.enabled = false;
    EXPECT_FALSE(host->validateAction(QStringLiteral("toggleJournalPickerVisibility:"), nullptr))
        << "enabled as the next responder has it";
    // A new journal's settings go the way of the menu's New Journal.
    EXPECT_TRUE(host->performAction(QStringLiteral("showPopoverForNewJournalAction:"), {}));
    EXPECT_EQ(window.performed, (QStringList { "toggleJournalPickerVisibility: 7", "handleNewJournal: -1" }));
    // The local window would delete the view as its child when it goes out of scope, while the
    // host still uses it, so the view is detached first.
    host->view()->setParent(nullptr);
}

TEST_F(QMXJournalContentsViewControllerTest, the_sender_menu_opens_below_the_control_it_belongs_to)
{
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Sort"), &window);
    button->move(40, 30);
    auto* menu = new QMenu(button);
    menu->addAction(QStringLiteral("Newest First"));
    button->setMenu(menu);
    window.resize(300, 200);
    window.show();
    // mapToGlobal() is dependable only once the window has its place on the screen, and the
    // expected menu position is computed from it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(host->performAction(QStringLiteral("showSenderMenu:"), platform::ActionSender(button)));
    // The command returns without waiting for the menu to be dismissed, so its appearance has to
    // be polled for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    // The menu's top left corner meets the button's bottom left corner.
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
    menu->close();
    EXPECT_TRUE(host->performAction(QStringLiteral("showSenderMenu:"), platform::ActionSender(&window)))
        << "a control without a menu opens none";
}

TEST(QMXJournalContentsCriteriaText, a_keyword_shows_only_while_the_search_matched_entries)
{
    QMTestStore store;
    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&store.mainContext());
    // The keyword is set, but there is no set of matches (nullopt), so the text stays empty. One
    // matched entry is enough to bring the keyword in.
    criteria->setEntriesMatchingSearch(std::nullopt, QStringLiteral("lake"));
    EXPECT_EQ(QMXJournalContentsViewController::criteriaText(*criteria), QString());
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    criteria->setEntriesMatchingSearch(QSet<QMEntry*> { entry }, QStringLiteral("lake"));
    EXPECT_EQ(QMXJournalContentsViewController::criteriaText(*criteria), QStringLiteral("Keyword: lake"));
}

TEST(QMXJournalContentsCriteriaText, an_on_this_day_filter_names_its_day_in_the_locales_order)
{
    QMTestStore store;
    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&store.mainContext());
    // The date is built and read in the same time zone, so it is June 24 wherever the test runs.
    criteria->setMatchesOnThisDay(QMWallClockDate(
        QDateTime(QDate(2024, 6, 24), QTime(12, 0), QTimeZone::systemTimeZone()), QTimeZone::systemTimeZone()));
    // A default-constructed QLocale copies the current default. It is put back at the end because
    // the default holds for the whole process; the loop uses EXPECT, so a mismatch doesn't skip
    // that step.
    const QLocale previous;
    const struct {
        const char* locale;
        const char* text;
    } cases[] = { { "en_US", "On This Day (Jun 24)" }, { "de_DE", "On This Day (24. Juni)" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(QMXJournalContentsViewController::criteriaText(*criteria), QString::fromUtf8(c.text));
    }
    QLocale::setDefault(previous);
}

class WorkPaneViewControllerTest : public TimelineFixture { };

TEST_F(WorkPaneViewControllerTest, invalid_data_of_an_inactive_pane_reloads_when_it_becomes_active)
{
    QStringList log;
    RecordingPane pane("pane", &log);
    // An inactive pane is only marked invalid. The reload waits for willBecomeActiveWorkPane(), so
    // the data is fresh before the pane counts as active.
    pane.invalidateData();
    EXPECT_EQ(pane.reloads, 0);
    EXPECT_TRUE(pane.isModelInvalid());
    pane.willBecomeActiveWorkPane(nullptr);
    EXPECT_EQ(pane.reloads, 1);
    pane.didBecomeActiveWorkPane(nullptr);
    // didBecomeActiveWorkPane() has made the pane active, so the reload comes within this call and
    // leaves no invalid mark behind.
    pane.invalidateData();
    EXPECT_EQ(pane.reloads, 2) << "an active pane reloads at once";
    EXPECT_FALSE(pane.isModelInvalid());
}

TEST_F(WorkPaneViewControllerTest, only_its_own_filters_notifications_and_selection_reach_a_pane)
{
    QStringList log;
    RecordingPane pane("pane", &log);
    pane.setFilter(filter);
    // A second list on the same context, which posts the same notifications under another sender.
    // The pane must tell the two apart by that sender.
    auto otherList = QMFilteredEntriesResultsController::create(&context());
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(QMFilteredEntriesAppliedChangesNotification, otherList.get());
    center.post(QMFilteredEntriesProcessedCriteriaChangesNotification, otherList.get());
    EXPECT_EQ(pane.changeNotifications + pane.criteriaNotifications, 0);
    center.post(QMFilteredEntriesAppliedChangesNotification, filter.get());
    center.post(QMFilteredEntriesProcessedCriteriaChangesNotification, filter.get());
    EXPECT_EQ(pane.changeNotifications, 1);
    EXPECT_EQ(pane.criteriaNotifications, 1);
    selection->selectFromElsewhere({ entries.value("JAN10") });
    EXPECT_EQ(pane.selectionChanges, 1);

    // Read while the pane still has its filter, so the comparison at the end shows that changing
    // to no filter leaves the number of callbacks as it was.
    const size_t observers = selection->observerCount();
    pane.setFilter(nullptr);
    center.post(QMFilteredEntriesAppliedChangesNotification, filter.get());
    EXPECT_EQ(pane.changeNotifications, 1) << "no registration is left";
    EXPECT_EQ(selection->observerCount(), observers) << "no selection callback is added";
}

TEST_F(WorkPaneViewControllerTest, a_freed_pane_is_skipped_by_the_selection)
{
    QStringList log;
    {
        // The inner scope frees the pane while the selection may still hold the callback it
        // registered through setFilter().
        RecordingPane pane("pane", &log);
        pane.setFilter(filter);
    }
    // The callback of the freed pane must not touch it (the sanitizer would tell).
    selection->selectFromElsewhere({ entries.value("JAN10") });
    EXPECT_EQ(selection->observerCount(), 1u);
}

} // namespace
