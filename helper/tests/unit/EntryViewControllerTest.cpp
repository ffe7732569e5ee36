// The helper's quick entry over a test store on the offscreen platform:
// Save writes the entry and closes the window, closing asks before typed
// words are thrown away, a reminder brings its template, journal, tags and
// message (which typing hides), snooze re-arms the alarm 1200 s on, and a
// popover past the screen's edge moves back.

#include "AgentTestSupport.h"
#include "QMXAEntryViewController.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/tests/QMFakeLocationServices.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

#include <QApplication>
#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace agenttest;

// Gives every test its own store, a reminder alarm on a clock that moves only when told, and the
// controller whose view sits in a shown window. Clicks go in through the root view or the quick
// entry view, and results are read back from the window, the alarm and a second store context.
// Members are destroyed in reverse order, so the window and controller go before the alarm, store
// and clock they were built on; keep that in mind when adding or moving a member.
class EntryViewControllerTest : public ::testing::Test {
protected:
    EntryViewControllerTest()
        : zone("Europe/Berlin")
    {
        travel = QMJournal::insertInManagedObjectContext(&store.mainContext());
        travel->setName(QStringLiteral("Travel"));
        QMTestStore::save(store.mainContext());
        // The list is filled before the alarm starts. With the clock at 10:00, the 21:00 reminder
        // lies eleven hours ahead.
        schedule->list = { reminderAt(21, 0) };
        ReminderAlarm::Dependencies dependencies;
        dependencies.now = [this] { return clock.wallNow(); };
        dependencies.clock = &clock.timers;
        // The alarm here follows only the schedule object it is given, so no notification from
        // outside can re-arm it during a test.
        dependencies.observeDistributedNotifications = false;
        alarm = std::make_unique<ReminderAlarm>(
            schedule, [this](ReminderAlarm&) { ++firings; }, dependencies);
        alarm->start();
        controller = std::make_unique<QMXAEntryViewController>(&store.mainContext());
        controller->setReminderAlarm(alarm.get());
        // A lookup that does nothing keeps the entries in these tests off the position service.
        // The location test puts a recording one in its place.
        controller->quickEntryController()->setLocationLookup([](const auto&) {});
        window = std::make_unique<AgentEntryWindow>(AgentEntryWindow::Style::Window);
        window->layout()->addWidget(controller->view());
        window->show();
    }

    // Counts through a fresh private context, so only what reached the store is seen and not an
    // entry still unsaved in the main context. A failed fetch gives -1, which no expectation here
    // equals, so it can't pass for an empty store.
    int savedEntryCount()
    {
        platform::FetchRequest request;
        request.entityName = QStringLiteral("Entry");
        auto reader = store.newPrivateContext();
        qint64 count = -1;
        // The block has finished when this call returns, so writing to the local count by
        // reference is sound.
        reader->performAndWait([&] { count = reader->countForFetchRequest(request).valueOr(-1); });
        return int(count);
    }

    QMXQuickEntryViewController& quickEntry() { return *controller->quickEntryController(); }

    ScopedTimeZone zone;
    // 10:00 in Berlin on this winter day is 09:00 UTC. The zone is named here as well, so the
    // start does not hang on the process's local zone.
    TestClocks clock { QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone("Europe/Berlin")).toUTC() };
    QMTestStore store;
    QMJournal* travel = nullptr;
    std::shared_ptr<FakeReminderSchedule> schedule = std::make_shared<FakeReminderSchedule>();
    std::unique_ptr<ReminderAlarm> alarm;
    // Raised by the alarm's callback, once for each firing.
    int firings = 0;
    std::unique_ptr<QMXAEntryViewController> controller;
    std::unique_ptr<AgentEntryWindow> window;
};

TEST_F(EntryViewControllerTest, save_writes_the_entry_into_the_store_and_closes_the_window)
{
    // The same minimum and maximum pin the text view at one height.
    EXPECT_EQ(quickEntry().quickEntryView()->minTextViewHeight(), 150);
    EXPECT_EQ(quickEntry().quickEntryView()->maxTextViewHeight(), 150);
    quickEntry().quickEntryView()->setEntryText(QStringLiteral("From the tray"));
    quickEntry().quickEntryView()->saveButton()->click();
    EXPECT_EQ(savedEntryCount(), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(EntryViewControllerTest, escape_in_the_text_closes_the_window_and_keeps_the_typed_entry)
{
    quickEntry().quickEntryView()->setEntryText(QStringLiteral("Half a thought"));
    window->activateWindow();
    QWidget* text = quickEntry().initialFirstResponder();
    ASSERT_NE(text, nullptr);
    text->setFocus();
    // Lets the activation and the focus change arrive before the key is pressed.
    QApplication::processEvents();
    bool asked = false;
    // This question only notes that it was put and never answers.
    controller->setDiscardQuestion([&](std::function<void(bool)>) { asked = true; });
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(asked) << "closing by Escape throws nothing away";
    EXPECT_TRUE(quickEntry().currentEntryText().contains(QStringLiteral("Half a thought")));
    // The words live on in the editor alone; nothing was written to the store.
    EXPECT_EQ(savedEntryCount(), 0);
}

TEST_F(EntryViewControllerTest, a_failed_save_leaves_the_window_open)
{
    // The failure is swallowed here, so it shows only in the open window, the entry count and the
    // kept text.
    quickEntry().setErrorPresenter([](const QMError&) {});
    quickEntry().quickEntryView()->setEntryText(QStringLiteral("Keep me"));
    // The journal renamed here and elsewhere at once: the save fails on the conflict.
    auto other = store.newPrivateContext();
    const platform::ManagedObjectID travelID = travel->objectID();
    // The second context stores its name first. The main context still works from the older state,
    // so its own rename below collides when Save writes both the journal and the new entry. An
    // ASSERT inside this block leaves only the block, not the test.
    other->performAndWait([&] {
        other->objectWithID(travelID)->setValueForKey(QStringLiteral("name"), QStringLiteral("Trips"));
        ASSERT_TRUE(other->save());
    });
    travel->setName(QStringLiteral("Journeys"));
    quickEntry().quickEntryView()->saveButton()->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(savedEntryCount(), 0);
    EXPECT_TRUE(quickEntry().currentEntryText().contains(QStringLiteral("Keep me")));
}

TEST_F(EntryViewControllerTest, closing_asks_only_when_words_were_typed)
{
    struct Case {
        const char* text;
        bool asked;
        bool trash;
        bool windowStays;
        bool textKept;
    };
    // Spaces and line breaks alone count as nothing typed, so the first row closes unasked. The
    // other two type the same words and differ in the answer: false keeps the window and the text,
    // true closes the window and drops the text.
    const Case cases[] = {
        { "   \n ", false, false, false, false },
        { "A thought", true, false, true, true },
        { "A thought", true, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window->show();
        // The row before may have closed the window or left its text behind, so each row shows the
        // window again and begins a new entry.
        quickEntry().setupForNewEntryWithAttachments(std::nullopt, QString());
        quickEntry().quickEntryView()->setEntryText(QString::fromUtf8(c.text));
        std::function<void(bool)> pending;
        // The answer is held back instead of given at once, so that the state while the question
        // is open can be checked.
        controller->setDiscardQuestion([&](std::function<void(bool)> answer) { pending = std::move(answer); });
        controller->rootView()->closeButton()->click();
        ASSERT_EQ(bool(pending), c.asked);
        if (pending) {
            EXPECT_TRUE(controller->shouldWaitToClosePopover()) << "the popover must not close meanwhile";
            EXPECT_TRUE(window->isVisible());
            pending(c.trash);
            EXPECT_FALSE(controller->shouldWaitToClosePopover());
        }
        QApplication::processEvents();
        EXPECT_EQ(window->isVisible(), c.windowStays);
        // Blank text never contains the word, so for the first row this only confirms that nothing
        // else turned up in the editor.
        EXPECT_EQ(quickEntry().currentEntryText().contains(QStringLiteral("thought")), c.textKept);
    }
    EXPECT_EQ(savedEntryCount(), 0);
}

TEST_F(EntryViewControllerTest, a_reminder_brings_its_template_journal_tags_and_message_and_typing_hides_it)
{
    QMTemplate* evening = QMTemplate::insertInManagedObjectContext(&store.mainContext());
    evening->setRichTextJSON(QMEditorRichTextSerialization::jsonStringFromAttributedString(
        platform::AttributedString(QStringLiteral("Today I learned"))));
    QMTestStore::save(store.mainContext());
    auto reminder = reminderAt(21, 0);
    reminder->setMessage(QStringLiteral("Time to look back"));
    // The reminder carries only the template's uuid, so the controller has to find the template
    // itself; that is why it was saved beforehand.
    reminder->setTemplateIdentifier(evening->uuid());
    reminder->setJournal(travel);
    reminder->setTagNames(QStringList { QStringLiteral("evening"), QStringLiteral("review") });

    controller->showInMode(QMXAEntryViewController::ReminderMode, reminder);
    EXPECT_TRUE(controller->showsReminderControls());
    EXPECT_FALSE(controller->rootView()->reminderButtonsContainer()->isHidden());
    EXPECT_EQ(controller->rootView()->reminderMessageTF()->text(), QStringLiteral("Time to look back"));
    EXPECT_TRUE(quickEntry().currentEntryText().contains(QStringLiteral("Today I learned")));
    EXPECT_EQ(quickEntry().journal(), travel);
    EXPECT_EQ(quickEntry().selectedTagNames(), (QSet<QString> { QStringLiteral("evening"), QStringLiteral("review") }));

    // Shown again for writing: the entry keeps what it has.
    controller->showInMode(QMXAEntryViewController::NormalMode, nullptr);
    EXPECT_FALSE(controller->showsReminderControls());
    EXPECT_TRUE(quickEntry().currentEntryText().contains(QStringLiteral("Today I learned")));

    controller->showInMode(QMXAEntryViewController::ReminderMode, reminder);
    // The text is changed by the program and the change is then reported by hand, so the check
    // does not depend on whether appending reports it.
    quickEntry().quickEntryView()->appendString(QStringLiteral(" more"));
    controller->textDidChange();
    EXPECT_FALSE(controller->showsReminderControls());
    EXPECT_TRUE(controller->rootView()->reminderButtonsContainer()->isHidden());
}

TEST_F(EntryViewControllerTest, snooze_fires_the_reminder_again_1200_seconds_on_and_closes)
{
    // 10:00 plus eleven hours is 21:00, the moment the only reminder is due. That firing also
    // supplies the last fired reminder shown next.
    clock.advance(std::chrono::hours(11));
    ASSERT_EQ(firings, 1);
    controller->showInMode(QMXAEntryViewController::ReminderMode, alarm->lastFiredReminder());
    controller->rootView()->snoozeButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(alarm->isSnoozing());
    // One second short of 1200 nothing may fire; the next single second completes the delay.
    clock.advance(std::chrono::seconds(1199));
    EXPECT_EQ(firings, 1);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(firings, 2);
}

TEST_F(EntryViewControllerTest, the_options_button_shows_the_settings_menu_of_the_alarm)
{
    QMXASettingsMenu* shown = nullptr;
    // Receives the menu instead of opening it. The pointer is used after the click has returned,
    // so the menu must outlive this call.
    controller->setMenuPresenter([&](QMXASettingsMenu& menu, QWidget* button) {
        shown = &menu;
        EXPECT_EQ(button, controller->rootView()->moreButton());
    });
    controller->rootView()->moreButton()->click();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->reminderAlarm(), alarm.get());
    EXPECT_EQ(controller->rootView()->moreButton()->accessibleName(), QStringLiteral("Options"));
    EXPECT_EQ(controller->rootView()->closeButton()->accessibleName(), QStringLiteral("Close"));
    EXPECT_EQ(controller->rootView()->popoutButton()->accessibleName(), QStringLiteral("Open"));
}

TEST_F(EntryViewControllerTest, switching_add_location_on_looks_the_place_up_again)
{
    fakeplaces::QMFakeLocationServices services; // the position service answers
    // The preference is shared, so it is set here and not assumed. Starting from off, the first
    // trigger below switches it on and the second switches it off again.
    QMXPrefs::sharedPrefs().setAddLocationAutomatically(false);
    QList<std::optional<QMLocationCoordinate2D>> lookups;
    // Replaces the fixture's empty lookup and records each request; one without a coordinate asks
    // for the present position.
    quickEntry().setLocationLookup([&](const std::optional<QMLocationCoordinate2D>& at) { lookups.append(at); });
    QMXASettingsMenu* shown = nullptr;
    controller->setMenuPresenter([&](QMXASettingsMenu& menu, QWidget*) { shown = &menu; });
    controller->rootView()->moreButton()->click();
    ASSERT_NE(shown, nullptr);

    shown->itemWithTag(QMXASettingsMenu::AddLocationTag)->trigger();
    ASSERT_EQ(lookups.size(), 1) << "the open entry gets a new place and weather";
    EXPECT_FALSE(lookups.first().has_value()) << "of the present position";
    shown->itemWithTag(QMXASettingsMenu::AddLocationTag)->trigger();
    EXPECT_EQ(lookups.size(), 1) << "switching off looks nothing up";
}

TEST(AgentPopoverPlacement, a_popover_past_the_right_edge_moves_back_without_its_arrow)
{
    const QRect screen(0, 0, 1280, 800);
    // The first frame ends at 900 + 360 = 1260, inside 1280, and stays put. The second would end
    // at 1460, so it moves left by half its width plus 5, to 915, and up by 10, to 20. The third
    // passes the edge by a single pixel, 1279 + 2 = 1281, and is moved to 1273 by the same rule.
    const struct {
        QRect frame;
        QPoint origin;
        bool triangle;
    } cases[] = {
        { QRect(900, 30, 360, 300), QPoint(900, 30), true },
        { QRect(1100, 30, 360, 300), QPoint(1100 - (180 + 5), 20), false },
        { QRect(1279, 30, 2, 2), QPoint(1279 - (1 + 5), 20), false },
    };
    for (const auto& c : cases) {
        const AgentPopoverPlacement placement = agentPlacePopover(c.frame, screen);
        EXPECT_EQ(placement.origin, c.origin);
        EXPECT_EQ(placement.showTriangle, c.triangle);
    }
}

TEST(AgentWindowHeaderView, the_arrow_points_up_from_the_strip_only_when_shown)
{
    // At a width of 360 the arrow's middle is at x = 180. The point (180, 5) lies in the top
    // strip, (150, 5) beside the arrow in that strip, and (10, 40) in the coloured part below.
    const QSize size(360, 60);
    const QPainterPath plain = AgentWindowHeaderView::pathForSize(size, false);
    const QPainterPath arrow = AgentWindowHeaderView::pathForSize(size, true);
    EXPECT_FALSE(plain.contains(QPointF(180, 5)));
    EXPECT_TRUE(arrow.contains(QPointF(180, 5)));
    EXPECT_FALSE(arrow.contains(QPointF(150, 5))) << "the strip stays clear beside the arrow";
    EXPECT_TRUE(plain.contains(QPointF(10, 40)));
    EXPECT_TRUE(AgentWindowHeaderView::pathForSize(size, false, false).contains(QPointF(10, 5)))
        << "a window's header starts with the colour";
}

} // namespace
