// The date popover: no entries, new days for every entry saved on close, unchanged closes, read-
// only entries.
#include "QMXKit/Popovers/QMXDatePickerPopover.h"
#include "QMXKit/Popovers/QMXDatePickerViewController.h"
#include "QMXKit/Popovers/QMXEntryDateModel.h"
#include "QMXKit/Popovers/QMXTimezoneNameTransformer.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/ModelExtensions/QMEntryModelExtensions.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimeEdit>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Drives the date popover, its view controller, the zone-name transformer and the date model with
// real widgets, and with entries in a test store. The popover tests share one path: a picker
// changes the controller's date at once, the changed block tells the entries on a later main-queue
// turn, and closing saves. The fixture therefore shows each popover over an anchor widget, and
// tests call runMainQueue before looking at entries. Requests for weather are recorded in place of
// being made, which shows what a close asked for. Tests of the controller alone replace its clock
// and need no store.
const QTimeZone utc(0);

// The result names a moment, and QDateTime equality compares moments. A date built here in UTC
// therefore equals the same instant expressed in an entry's own zone.
QDateTime at(int year, int month, int day, int hour, const QTimeZone& zone = utc)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), zone);
}

// Lets a picker change travel all the way to the changed block. Qt events and main-queue blocks
// alternate for three rounds, so an event posted by a block, or a block queued by an event, still
// gets its turn.
void runMainQueue()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        platform::DispatchQueue::drainMainQueue();
    }
}

class DatePickerStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The journal is left unsaved, so the context has changes from the start. Tests that look
        // for a save either count on that or call saveAndForgetRequests first.
        journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setName(QStringLiteral("Days"));
        // The requester is set through a static function and captures this fixture, so it outlives
        // the test unless TearDown replaces it.
        QMEntryModelExtensions::setWeatherRequester([this](QMEntry& entry) { weatherRequests.append(&entry); });
        anchor.resize(240, 60);
        anchor.show();
    }
    // Shown over the anchor; only a shown popover closes.
    void showPopover(QMXDatePickerPopover& popover)
    {
        popover.show(QRect(), &anchor, platform::Popover::Edge::Bottom);
        // A failed ASSERT returns from this helper only; the calling test goes on to its next
        // line.
        ASSERT_TRUE(popover.isShown());
    }
    void TearDown() override { QMEntryModelExtensions::setWeatherRequester({}); }

    // Makes an unsaved entry in the fixture's journal. The moment and the zone are separate
    // arguments, so an entry can be dated in UTC and still show another zone's wall clock.
    QMEntry* entryAt(const QDateTime& date, const QTimeZone& zone, bool allDay = false)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setJournal(journal);
        entry->setCreationDate(date, zone);
        entry->setIsAllDay(allDay);
        return entry;
    }
    // Sets the baseline for a test: afterwards hasChanges is false, and a recorded request comes
    // from what the test did. The list is cleared after the save so that requests made by saving
    // are dropped too.
    void saveAndForgetRequests()
    {
        QMTestStore::save(store.mainContext());
        weatherRequests.clear();
    }

    // Declared first and so destroyed last, after the anchor and the list of entry pointers.
    QMTestStore store;
    QMJournal* journal = nullptr;
    QList<QMEntry*> weatherRequests;
    QWidget anchor;
};

} // namespace

TEST_F(DatePickerStore, no_entries_open_on_now_and_change_nothing)
{
    std::unique_ptr<QMXDatePickerPopover> popover(QMXDatePickerPopover::popoverForEntries({}));
    QMXDatePickerViewController* controller = popover->controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(popover->contentViewController(), controller);
    EXPECT_EQ(popover->behavior(), platform::Popover::Behavior::Transient);
    // The controller read the clock a little earlier than this line does, so the two moments may
    // differ by up to a minute either way.
    EXPECT_LE(std::abs(controller->date().secsTo(QDateTime::currentDateTime())), 60) << "about now";
    EXPECT_EQ(controller->timezone(), QTimeZone::systemTimeZone());
    EXPECT_FALSE(controller->isAllDay());
    showPopover(*popover);
    // Picking a day must be harmless with no entry to receive it, including when the main queue
    // runs afterwards.
    controller->calendarDatePicker()->setSelectedDate(QDate(2020, 1, 1));
    runMainQueue();
    popover->close();
    // The unsaved journal serves as a probe: a save on close would have written it and left the
    // context without changes.
    EXPECT_TRUE(store.mainContext().hasChanges()) << "the fixture's unsaved journal is still unsaved";
    EXPECT_TRUE(weatherRequests.isEmpty());
}

// The entries differ in date, zone and all-day flag, to show that a single moment and a single
// flag reach them all while each keeps its zone.
TEST_F(DatePickerStore, a_new_day_goes_to_every_entry_and_is_saved_on_close)
{
    const QTimeZone tokyo("Asia/Tokyo");
    const QTimeZone lima("America/Lima");
    QMEntry* first = entryAt(at(2024, 3, 5, 9), tokyo);
    QMEntry* second = entryAt(at(2023, 7, 1, 18), lima);
    QMEntry* third = entryAt(at(2022, 1, 9, 6), utc, true);
    saveAndForgetRequests();

    std::unique_ptr<QMXDatePickerPopover> popover(QMXDatePickerPopover::popoverForEntries({ first, second, third }));
    QMXDatePickerViewController* controller = popover->controller();
    showPopover(*popover);
    // With several entries the first one supplies both the date and the zone. 09:00 UTC on 5 March
    // shows as 18:00 in Tokyo.
    EXPECT_EQ(controller->date(), first->creationDate());
    EXPECT_EQ(controller->timezone(), tokyo);
    EXPECT_EQ(controller->datePicker()->date(), first->creationDate().toTimeZone(tokyo).date())
        << "the pickers show the first entry's wall clock";
    EXPECT_EQ(controller->timePicker()->time(), first->creationDate().toTimeZone(tokyo).time());

    controller->calendarDatePicker()->setSelectedDate(QDate(2024, 3, 20));
    EXPECT_EQ(second->creationDate(), at(2023, 7, 1, 18)) << "the owner hears of it one main-queue turn later";
    runMainQueue();
    // Only the day changes; the time is kept as Tokyo's wall clock. 18:00 there on 20 March is
    // 09:00 UTC, and the entry in Lima gets that same moment, which reads 04:00 in its own zone.
    const QDateTime picked = QDateTime(QDate(2024, 3, 20), first->creationDate().toTimeZone(tokyo).time(), tokyo);
    EXPECT_EQ(controller->datePicker()->date(), QDate(2024, 3, 20)) << "the other pickers follow";
    for (QMEntry* entry : { first, second, third }) {
        EXPECT_EQ(entry->creationDate(), picked);
        // The third entry began as all-day. It loses the flag because the change carries the
        // popover's one flag along with the date.
        EXPECT_FALSE(entry->isAllDayValue());
    }
    EXPECT_EQ(first->timeZone(), tokyo);
    EXPECT_EQ(second->timeZone(), lima) << "zones are never changed here";
    EXPECT_TRUE(store.mainContext().hasChanges()) << "nothing saved before closing";

    // Drops requests made while the change was applied, so the ones found below come from closing.
    weatherRequests.clear();
    popover->close();
    EXPECT_FALSE(store.mainContext().hasChanges());
    EXPECT_TRUE(weatherRequests.contains(first));
    EXPECT_TRUE(weatherRequests.contains(second));
    EXPECT_TRUE(weatherRequests.contains(third)) << "it is no longer all-day";
}

TEST_F(DatePickerStore, closing_without_a_change_saves_nothing)
{
    QMEntry* entry = entryAt(at(2024, 3, 5, 9), utc);
    saveAndForgetRequests();
    std::unique_ptr<QMXDatePickerPopover> popover(QMXDatePickerPopover::popoverForEntries({ entry }));
    showPopover(*popover);
    runMainQueue();
    // A change made outside the popover leaves the context dirty. If closing saved regardless,
    // this change would be written and hasChanges would turn false.
    entry->setStarredValue(true);
    popover->close();
    EXPECT_TRUE(store.mainContext().hasChanges());
    EXPECT_TRUE(weatherRequests.isEmpty());
}

// One read-only entry anywhere in the list blocks the whole popover, even though the first entry
// could be edited.
TEST_F(DatePickerStore, a_read_only_entry_keeps_the_popover_closed)
{
    QMEntry* first = entryAt(at(2024, 3, 5, 9), utc);
    QMEntry* trashed = entryAt(at(2024, 3, 6, 9), utc);
    // Membership in the trash journal is what makes this entry read-only; the ASSERT below
    // confirms it before the popover is built.
    trashed->setJournal(QMJournal::trashJournalInContext(store.mainContext()));
    saveAndForgetRequests();
    ASSERT_TRUE(trashed->isReadOnly());
    std::unique_ptr<QMXDatePickerPopover> popover(QMXDatePickerPopover::popoverForEntries({ first, trashed }));
    EXPECT_EQ(popover->uneditableEntry(), trashed);
    EXPECT_FALSE(popover->controller()->changedBlock) << "no change callback";
    // Calls show directly because showPopover asserts that the popover did open, which must not
    // happen here.
    popover->show(QRect(), &anchor, platform::Popover::Edge::Bottom);
    EXPECT_FALSE(popover->isShown());
    popover->close();
    EXPECT_FALSE(store.mainContext().hasChanges());
}

TEST_F(DatePickerStore, all_day_hides_the_time_and_tells_the_flag)
{
    QMEntry* entry = entryAt(at(2024, 3, 5, 9), utc);
    saveAndForgetRequests();
    std::unique_ptr<QMXDatePickerPopover> popover(QMXDatePickerPopover::popoverForEntries({ entry }));
    QMXDatePickerViewController* controller = popover->controller();
    showPopover(*popover);
    QList<std::pair<QDateTime, bool>> told;
    // Keeps the block the popover installed, so the wrapper can record each call and still pass it
    // on. Replacing it outright would cut the entry off from the change.
    auto apply = controller->changedBlock;
    controller->changedBlock = [&](const QDateTime& date, bool allDay) {
        told.append({ date, allDay });
        apply(date, allDay);
    };
    const QDateTime before = controller->date();
    controller->allDayToggle()->setChecked(true);
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(controller->timePicker()->isHidden());
    EXPECT_TRUE(controller->timeTextField()->isHidden());
    runMainQueue();
    // One toggle gives exactly one call, and the date travels unchanged beside the new flag.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].first, before);
    EXPECT_TRUE(told[0].second);
    EXPECT_TRUE(entry->isAllDayValue());
    // No main-queue turn runs between this and the close, so the last check covers a change still
    // waiting when the popover closes.
    controller->allDayToggle()->setChecked(false);
    EXPECT_FALSE(controller->timePicker()->isHidden());
    EXPECT_FALSE(controller->timeTextField()->isHidden());
    popover->close();
    EXPECT_TRUE(weatherRequests.contains(entry)) << "no longer all-day after closing";
}

// The link takes the clock reading of the local zone and places it in the entry's zone, so the
// resulting moment shifts by the difference of the two offsets.
TEST(QMXDatePickerViewController, the_current_moment_link_reads_local_wall_clock_in_the_entry_zone)
{
    const QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(14, 0), QTimeZone::systemTimeZone());
    // The offset is taken at the tested moment, since a zone with daylight saving has different
    // offsets over the year.
    const int local = QTimeZone::systemTimeZone().offsetFromUtc(now);
    struct Case {
        const char* name;
        QTimeZone zone;
        // Seconds to add to now, equal to the local offset minus the zone's offset. Where clocks
        // run ten hours behind, 14:00 comes ten hours later, so the shift is +36000; three hours
        // ahead gives -10800.
        qint64 expectedShift;
    };
    const QList<Case> cases {
        { "the local zone: exactly now", QTimeZone::systemTimeZone(), 0 },
        { "ten hours behind local", QTimeZone(local - 10 * 3600), 10 * 3600 },
        { "three hours ahead of local", QTimeZone(local + 3 * 3600), -3 * 3600 },
    };
    for (const Case& c : cases) {
        QMXDatePickerViewController controller;
        controller.now = [now] { return now; };
        controller.view();
        controller.setTimezone(c.zone);
        // Starts far away from now, so a click that did nothing could not pass.
        controller.setDate(QDateTime(QDate(2000, 1, 1), QTime(0, 0), utc));
        // Stays empty until the block runs, which tells "not called yet" from a call with some
        // date.
        std::optional<QDateTime> told;
        controller.changedBlock = [&](const QDateTime& date, bool) { told = date; };
        controller.currentDateClicked();
        EXPECT_EQ(controller.date(), now.addSecs(c.expectedShift)) << c.name;
        EXPECT_EQ(controller.timePicker()->time(), QTime(14, 0)) << c.name << ": the local wall-clock time";
        EXPECT_FALSE(told.has_value()) << c.name << ": never inside the action";
        runMainQueue();
        ASSERT_TRUE(told.has_value()) << c.name;
        EXPECT_EQ(*told, controller.date()) << c.name;
    }
}

// The date is set before the view is built, so the pickers must take it up when they appear. No
// main-queue turn is needed here: the controller's own date moves at once, and only the callback
// waits.
TEST(QMXDatePickerViewController, a_nil_date_is_now_and_the_time_field_moves_the_date)
{
    QMXDatePickerViewController controller;
    const QDateTime now(QDate(2026, 2, 2), QTime(8, 30), utc);
    controller.now = [now] { return now; };
    controller.setDate(std::nullopt);
    EXPECT_EQ(controller.date(), now);
    controller.setTimezone(utc);
    controller.view();
    // Each picker replaces its own part: the time field keeps 2 February, and the date field below
    // keeps 20:15.
    controller.timePicker()->setTime(QTime(20, 15));
    EXPECT_EQ(controller.date(), QDateTime(QDate(2026, 2, 2), QTime(20, 15), utc));
    EXPECT_EQ(controller.calendarDatePicker()->selectedDate(), QDate(2026, 2, 2));
    controller.datePicker()->setDate(QDate(2026, 3, 4));
    EXPECT_EQ(controller.date(), QDateTime(QDate(2026, 3, 4), QTime(20, 15), utc));
}

// Only a variant that holds a QTimeZone gives a name. A string that spells a zone's identifier is
// not looked up.
TEST(QMXTimezoneNameTransformer, names_zones_and_nothing_else)
{
    const QMXTimezoneNameTransformer transformer;
    EXPECT_FALSE(QMXTimezoneNameTransformer::allowsReverseTransformation());
    const QTimeZone system = QTimeZone::systemTimeZone();
    EXPECT_EQ(transformer.transformedValue(QVariant::fromValue(system)),
        system.displayName(QTimeZone::GenericTime, QTimeZone::LongName, QLocale()));
    const QTimeZone berlin("Europe/Berlin");
    EXPECT_FALSE(transformer.transformedValue(QVariant::fromValue(berlin)).isEmpty());
    EXPECT_EQ(transformer.transformedValue(QVariant(QStringLiteral("Europe/Berlin"))), QStringLiteral(""));
    // QString equality does not tell a null string from an empty one, so null is ruled out by a
    // check of its own.
    EXPECT_FALSE(transformer.transformedValue(QVariant(QStringLiteral("x"))).isNull());
    EXPECT_EQ(transformer.transformedValue(QVariant()), QStringLiteral(""));
    EXPECT_EQ(transformer.transformedValue(QVariant(42)), QStringLiteral(""));
}

// The decision is a static function of the event alone, so no popover has to be shown. The events
// live on the stack and the cases only point at them.
TEST(QMXDatePickerPopover, closes_on_clicks_and_escape_only)
{
    const QPointF p(1, 1);
    const QMouseEvent left(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, {});
    const QMouseEvent right(QEvent::MouseButtonPress, p, p, Qt::RightButton, Qt::RightButton, {});
    const QMouseEvent middle(QEvent::MouseButtonPress, p, p, Qt::MiddleButton, Qt::MiddleButton, {});
    const QMouseEvent release(QEvent::MouseButtonRelease, p, p, Qt::LeftButton, {}, {});
    const QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    // Modifiers make no difference to Escape: with Shift held it closes as well.
    const QKeyEvent shiftEscape(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier, QStringLiteral("\x1b"));
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    const QKeyEvent escapeUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    struct Case {
        const char* name;
        const QEvent* event;
        bool closes;
    };
    for (const Case& c : QList<Case> { { "no event", nullptr, false }, { "left click", &left, true },
             { "right click", &right, true }, { "middle click", &middle, false }, { "a release", &release, false },
             { "Escape", &escape, true }, { "Shift-Escape", &shiftEscape, true }, { "a letter", &letter, false },
             { "Escape let go", &escapeUp, false } })
        EXPECT_EQ(QMXDatePickerPopover::shouldCloseForEvent(c.event), c.closes) << c.name;
}

// The text depends on both the moment and the zone, so a change of either must be announced. The
// formatter receives the date already moved into the entry's zone.
TEST_F(DatePickerStore, the_date_model_shows_the_date_in_the_entry_zone)
{
    QMEntry* entry = entryAt(at(2024, 3, 5, 23), utc);
    QMXEntryDateModel model(
        [](const QDateTime& date) { return date.toString(QStringLiteral("yyyy-MM-dd HH:mm")); }, entry);
    EXPECT_EQ(QMXEntryDateModel::keyPathsForValuesAffectingDateString(),
        (QStringList { QStringLiteral("entry.creationDate"), QStringLiteral("entry.timeZone") }));
    EXPECT_EQ(model.dateString(), QStringLiteral("2024-03-05 23:00"));
    int changes = 0;
    QObject::connect(&model, &QMXEntryDateModel::dateStringChanged, [&] { ++changes; });
    entry->setTimeZone(QTimeZone("Asia/Tokyo"));
    // At least one signal is required, not exactly one: a setter may announce more than once.
    EXPECT_GE(changes, 1);
    // Tokyo is nine hours ahead of UTC, so 23:00 on the 5th becomes 08:00 on the 6th.
    EXPECT_EQ(model.dateString(), QStringLiteral("2024-03-06 08:00")) << "the same moment, Tokyo's wall clock";
    const int afterZone = changes;
    // Setting the date without a zone keeps Tokyo, so midnight UTC reads 09:00.
    entry->setCreationDate(at(2024, 3, 1, 0));
    EXPECT_GT(changes, afterZone);
    EXPECT_EQ(model.dateString(), QStringLiteral("2024-03-01 09:00"));

    QMEntry* undated = QMEntry::insertInManagedObjectContext(&store.mainContext());
    // An invalid date gives no text at all. This formatter would return "shown" for whatever it is
    // given, so an empty result means its answer was not used.
    undated->setCreationDate(QDateTime());
    const QMXEntryDateModel empty([](const QDateTime&) { return QStringLiteral("shown"); }, undated);
    EXPECT_FALSE(empty.dateString().has_value());
}
