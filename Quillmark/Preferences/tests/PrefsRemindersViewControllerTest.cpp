// The Reminders pane: value transformers both ways, and adding, editing and removing reminders.
#include "Quillmark/Preferences/PrefsRemindersViewController.h"

#include "Quillmark/Preferences/QMXPrefsRemindersDetailController.h"
#include "Quillmark/Preferences/QMXReminderValueTransformers.h"
#include "Quillmark/Templates/tests/TemplateTestSupport.h"

#include "QMXKit/Pickers/QMXJournalPickerPopover.h"
#include "QMXKit/Pickers/QMXJournalPickerViewController.h"
#include "QMXKit/Pickers/QMXJournalPickerViewModel.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/testsupport/SelfProcess.h"
#include "platform/ui/text/Mnemonics.h"
#include "platform/ui/testing/FakeUiClock.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

#include <chrono>

using namespace templatetest;
using namespace std::chrono_literals;

namespace {

// The parent passes its suite to the child process under this name. The helper at the receiving
// end spells the same name out as a plain string, so the two must be changed together.
const QString kSuiteVariable = QStringLiteral("QM_TEST_REMINDERS_SUITE");

// Used by the fixture and by the helper process, so that both open the same stored values when
// given the same suite name. A failed creation is recorded as a test failure and gives null; the
// helper asserts the pointer before it goes on.
std::shared_ptr<QMXPrefs> prefsOnSuite(const QString& suite)
{
    QMResult<std::shared_ptr<QMXPrefs>> prefs
        = QMPrefsAbstract::createWithSuiteName<QMXPrefs>(suite, QStringLiteral("QM"));
    EXPECT_TRUE(prefs.ok());
    return prefs ? *prefs : nullptr;
}

// Waits in real time, not on the fake clock, for things that arrive from outside, such as another
// process's write. It asks done every 5 ms inside a nested event loop. The result is the answer to
// one last call, so done must be free of side effects; a condition that already holds returns
// without entering the loop.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    // The loop is the context object, so Qt drops this call if the loop is gone before the time is
    // up.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// The journal is left unset on purpose: tests that depend on one set it themselves. The weekday
// recurrence is the starting point of the toggle test, with Sunday off and Monday on.
std::shared_ptr<QMReminder> reminderAt(int hour, int minute, const QString& message)
{
    auto reminder = std::make_shared<QMReminder>();
    reminder->setHour(hour);
    reminder->setMinute(minute);
    reminder->setMessage(message);
    reminder->setRecurrence(QMReminderRecurrenceWeekdays);
    reminder->setEnabled(true);
    return reminder;
}

class PrefsRemindersTest : public TemplateStoreFixture {
protected:
    void SetUp() override
    {
        TemplateStoreFixture::SetUp();
        // A fresh suite name keeps the stored reminders of one test out of the next. It is kept in
        // a member because the child process has to be given it as well.
        suite = QStringLiteral("reminders-pane-") + QUuid::createUuid().toString(QUuid::Id128);
        prefs = prefsOnSuite(suite);
        manager = std::make_unique<RemindersManager>(*prefs);
    }
    void TearDown() override
    {
        // The pane was given raw pointers to the manager, the prefs and the clock, and reaches the
        // store's context through a callback. It therefore goes first, and the base fixture's
        // teardown comes last.
        pane.reset();
        manager.reset();
        TemplateStoreFixture::TearDown();
    }
    // Reminders a test wants shown from the start are stored before this call. The reference is
    // valid until the next call or until TearDown, since both destroy the pane behind it.
    PrefsRemindersViewController& makePane()
    {
        PrefsRemindersViewController::Environment environment;
        environment.remindersManager = manager.get();
        environment.prefs = prefs.get();
        // With the fake clock a throttled save runs when the test advances the time, not while it
        // happens to be slow. That is what lets the tests compare saveCount with exact numbers.
        environment.clock = &clock;
        environment.mainContext = [this]() -> platform::ManagedObjectContext* { return &context(); };
        pane = std::make_unique<PrefsRemindersViewController>(environment);
        pane->view()->resize(700, 420);
        pane->view()->show();
        settle();
        return *pane;
    }
    // Goes through the list's current index, as a user's choice would, and then settles so that
    // the details can follow before the test reads them.
    void selectRow(int row)
    {
        QListView* list = pane->remindersListTableView();
        list->setCurrentIndex(list->model()->index(row, 0));
        settle();
    }
    // Lets the throttled save run.
    void flushSaves() { clock.advance(QMXSavedRemindersArrayController::saveInterval); }

    // Members are destroyed in reverse order, so the pane at the end goes before the clock, the
    // manager and the prefs it was given pointers to. Keep that order when adding members.
    QString suite;
    std::shared_ptr<QMXPrefs> prefs;
    std::unique_ptr<RemindersManager> manager;
    platform::uitest::FakeUiClock clock;
    std::unique_ptr<PrefsRemindersViewController> pane;
};

} // namespace

TEST(QMXReminderValueTransformers, comma_separated_values_both_ways)
{
    // The text is split at commas and whitespace around each part is dropped, tabs and line breaks
    // included. Empty parts are kept: "a,,b" gives three values, the middle one empty. No text
    // gives no list, which is not the same as an empty list.
    const struct {
        std::optional<QString> text;
        std::optional<QStringList> values;
    } reverse[] = {
        { QStringLiteral(" a , b,c "), QStringList { "a", "b", "c" } },
        { QStringLiteral("a,,b"), QStringList { "a", "", "b" } },
        { QStringLiteral(""), QStringList { "" } },
        { QStringLiteral("one\n, two\t"), QStringList { "one", "two" } },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : reverse) {
        SCOPED_TRACE(c.text.value_or("(none)").toStdString());
        EXPECT_EQ(QMXCommaSeparatedValuesTransformer::reverseTransformedValue(c.text), c.values);
    }
    // The way forward joins with a comma and one space, so a round trip tidies the spacing: " a ,
    // b,c " becomes the list a, b, c and then "a, b, c".
    EXPECT_EQ(
        QMXCommaSeparatedValuesTransformer::transformedValue(QStringList { "a", "b", "c" }), QStringLiteral("a, b, c"));
    EXPECT_EQ(QMXCommaSeparatedValuesTransformer::transformedValue(QStringList { "solo" }), QStringLiteral("solo"));
    EXPECT_EQ(QMXCommaSeparatedValuesTransformer::transformedValue(std::nullopt), std::nullopt);
}

TEST(QMXReminderValueTransformers, time_keeps_only_hour_and_minute)
{
    // The date and the seconds are lost here: 14:35:50 on any day becomes hour 14 and minute 35.
    const auto components = QMXTimeComponentsToDateValueTransformer::reverseTransformedValue(
        QDateTime(QDate(2024, 5, 6), QTime(14, 35, 50)));
    ASSERT_TRUE(components);
    EXPECT_EQ(components->hour, 14);
    EXPECT_EQ(components->minute, 35);
    // A date-time needs a day, and the components have none, so the way back uses today: 7 and 5
    // become 07:05 on the current date.
    const auto date = QMXTimeComponentsToDateValueTransformer::transformedValue(QMReminderDateComponents { 7, 5 });
    ASSERT_TRUE(date);
    EXPECT_EQ(date->time(), QTime(7, 5));
    EXPECT_EQ(date->date(), QDate::currentDate());
    EXPECT_FALSE(QMXTimeComponentsToDateValueTransformer::transformedValue(std::nullopt));
}

TEST_F(PrefsRemindersTest, adding_to_an_empty_list_stores_one_reminder_for_every_day)
{
    auto& p = makePane();
    // This counts the rows of the detail form, not the reminders. It is 0 while no reminder is
    // shown and 5 once the new one is selected.
    EXPECT_EQ(p.detailController()->numberOfRows(), 0);
    // A new reminder takes its time from the real clock, so the minute may turn during the click.
    // With 10:59 before and 11:00 after, either pair is accepted. Hour and minute are compared
    // together, so a mix such as 10:00 fails.
    const QTime before = QTime::currentTime();
    QTest::mouseClick(p.addButton(), Qt::LeftButton);
    const QTime after = QTime::currentTime();
    // The manager reads what is stored, and the added reminder gets there with the throttled save.
    // Without this step the list below would not hold it yet.
    flushSaves();
    settle();

    const std::optional<QMReminderList> stored = manager->reminders();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1);
    QMReminder& r = *stored->first();
    EXPECT_TRUE(r.enabled());
    EXPECT_EQ(r.message(), QStringLiteral("It's time to write in your journal."));
    EXPECT_EQ(r.recurrence(), QMReminderRecurrenceEveryDay);
    EXPECT_TRUE((r.hour() == before.hour() && r.minute() == before.minute())
        || (r.hour() == after.hour() && r.minute() == after.minute()));
    // Nobody chose a journal here, yet the reminder already refers to the default one.
    EXPECT_EQ(r.journalInContext(context()), QMJournal::defaultJournalInContext(context()));
    EXPECT_FALSE(r.journalURI().isEmpty());
    // The new row is selected and shown.
    EXPECT_EQ(p.detailController()->numberOfRows(), 5);
    EXPECT_EQ(p.detailController()->messageField()->text(), r.message());
}

TEST_F(PrefsRemindersTest, remove_needs_a_selection_and_the_last_removal_empties_the_details)
{
    ASSERT_TRUE(manager->setReminders({ reminderAt(8, 0, "Morning"), reminderAt(21, 0, "Evening") }));
    auto& p = makePane();
    ASSERT_EQ(p.remindersController()->reminders().size(), 2);
    // Segment 1 is the remove half of the control. Nothing is selected yet, so the list must stay
    // at two. The flush gives a wrongly scheduled save the chance to run before saveCount is
    // checked.
    p.addRemoveControlClicked(1);
    flushSaves();
    EXPECT_EQ(p.remindersController()->reminders().size(), 2);
    EXPECT_EQ(p.remindersController()->saveCount(), 0);

    selectRow(0);
    QTest::mouseClick(p.removeButton(), Qt::LeftButton);
    flushSaves();
    ASSERT_EQ(manager->reminders()->size(), 1);
    EXPECT_EQ(manager->reminders()->first()->message(), QStringLiteral("Evening"));
    // Evening has moved up to row 0. It is selected explicitly, so the test does not depend on
    // what the first removal left selected.
    selectRow(0);
    QTest::mouseClick(p.removeButton(), Qt::LeftButton);
    flushSaves();
    settle();
    EXPECT_TRUE(manager->reminders()->isEmpty());
    EXPECT_EQ(p.detailController()->numberOfRows(), 0);
    p.addRemoveControlClicked(7); // no such segment
    EXPECT_TRUE(p.remindersController()->reminders().isEmpty());
}

TEST_F(PrefsRemindersTest, a_burst_of_edits_is_saved_once)
{
    ASSERT_TRUE(manager->setReminders({ reminderAt(8, 0, "Morning") }));
    auto& p = makePane();
    selectRow(0);
    QLineEdit* message = p.detailController()->messageField();
    message->setFocus();
    // Ten keys in one go.
    QTest::keyClicks(message, QStringLiteral(" pages!!!!"));
    // The fake clock has not moved during the typing, so the ten edits are all still waiting. One
    // advance by the save interval then turns them into a single save with the final text.
    EXPECT_EQ(p.remindersController()->saveCount(), 0) << "nothing saved before the throttle runs";
    flushSaves();
    EXPECT_EQ(p.remindersController()->saveCount(), 1);
    EXPECT_EQ(manager->reminders()->first()->message(), QStringLiteral("Morning pages!!!!"));

    // Ten keys over 0.09 s: the first runs at the end of the interval since
    // the last save, the rest join one more.
    clock.advance(1s);
    // The save of the first burst is already in the count, so the second part measures the
    // difference from here.
    const int before = p.remindersController()->saveCount();
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(message, Qt::Key_A);
        clock.advance(9ms);
    }
    flushSaves();
    const int saves = p.remindersController()->saveCount() - before;
    // The exact number depends on where the keys fall within the interval, so a range is checked.
    // What matters is that ten edits do not cause ten saves.
    EXPECT_GE(saves, 1);
    EXPECT_LE(saves, 2);
    // All ten letters must be there: a throttle that saved the first state and dropped the later
    // edits would pass the count above but fail here.
    EXPECT_TRUE(manager->reminders()->first()->message().endsWith(QStringLiteral("aaaaaaaaaa")));
}

TEST_F(PrefsRemindersTest, a_list_written_by_another_process_replaces_the_shown_one_without_a_save)
{
    // The news of the other process's write needs a session bus, so without one the test is
    // skipped instead of running into the timeout.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus";
    // Reminders with a journal: showing one without would store the
    // default journal in it, which is a change of its own.
    auto mine = reminderAt(8, 0, "Mine");
    mine->setJournal(work);
    ASSERT_TRUE(manager->setReminders({ mine }));
    auto& p = makePane();
    selectRow(0);
    // Sets the baseline: showing and selecting the reminder must not have caused a save. Otherwise
    // the zero expected after the outside change would prove nothing.
    flushSaves();
    ASSERT_EQ(p.remindersController()->saveCount(), 0);
    // The test program starts itself again with just the helper test. The child gets the suite to
    // write to and the address of the journal both of its reminders shall name.
    const testsupport::SelfRun child = testsupport::runSelf(QStringLiteral("PrefsRemindersHelper.DISABLED_writeTwo"),
        { { kSuiteVariable, suite }, { QStringLiteral("QM_TEST_REMINDERS_JOURNAL"), mine->journalURI() } });
    ASSERT_TRUE(child.helperPassed()) << child.output.toStdString();
    // The change comes from outside this process, so advancing the fake clock cannot bring it; the
    // real event loop has to run until the second reminder appears.
    ASSERT_TRUE(spinUntil([&] { return p.remindersController()->reminders().size() == 2; }));
    // A save wrongly scheduled by the incoming list would still be waiting in the throttle.
    // Advancing the clock lets it run, so that the zero below means something.
    flushSaves();
    settle();
    EXPECT_EQ(p.remindersController()->saveCount(), 0) << "an outside change is not written back";
    EXPECT_EQ(p.remindersController()->reminders().at(1)->message(), QStringLiteral("From the helper"));
    EXPECT_EQ(p.remindersController()->selectionIndex(), 0) << "the selection stays";
    // The selection is kept by position, not by content: row 0 was "Mine" and now shows the first
    // reminder the helper wrote.
    EXPECT_EQ(p.detailController()->messageField()->text(), QStringLiteral("Written elsewhere"));

    // The same list again changes nothing: the shown objects stay.
    const std::shared_ptr<QMReminder> shown = p.remindersController()->reminders().first();
    p.remindersController()->updateArrangedObjectRemindersTo(*manager->reminders());
    // This compares pointers, not contents. The local shared pointer keeps the old object alive,
    // so a newly made reminder could not appear at the same address and pass by chance.
    EXPECT_EQ(p.remindersController()->reminders().first(), shown);
    EXPECT_EQ(p.remindersController()->saveCount(), 0);
}

// Not a test in its own right: it is the child's half of the test above. The DISABLED_ prefix
// keeps it out of ordinary runs, and runSelf asks for it by its full name.
TEST(PrefsRemindersHelper, DISABLED_writeTwo)
{
    std::shared_ptr<QMXPrefs> prefs = prefsOnSuite(qEnvironmentVariable("QM_TEST_REMINDERS_SUITE"));
    ASSERT_TRUE(prefs);
    RemindersManager manager(*prefs);
    // The parent checks both texts and their places: the first is shown in the details, the second
    // is read at index 1.
    const QMReminderList list { reminderAt(7, 30, "Written elsewhere"), reminderAt(22, 0, "From the helper") };
    // The journal is set by its URI because this process has no store to take a journal object
    // from. With a journal in both reminders the parent has no default to fill in, which would be
    // a change of its own.
    for (const auto& reminder : list)
        reminder->setJournalURI(qEnvironmentVariable("QM_TEST_REMINDERS_JOURNAL"));
    ASSERT_TRUE(manager.setReminders(list));
}

TEST_F(PrefsRemindersTest, weekday_toggles_follow_the_calendar_and_set_single_bits)
{
    // The button titles follow the default locale, so it is fixed before the pane is made.
    // Otherwise "Sun" and "Sat" would depend on the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(manager->setReminders({ reminderAt(8, 0, "Weekdays") }));
    auto& p = makePane();
    selectRow(0);
    QMXReminderTimeCellView* cell = p.detailController()->timeCell();
    // The buttons are numbered from Sunday: 100 is Sunday, 101 Monday, 103 Wednesday and 106
    // Saturday.
    EXPECT_EQ(cell->weekdayButton(100)->text(), QStringLiteral("Sun"));
    EXPECT_EQ(cell->weekdayButton(106)->text(), QStringLiteral("Sat"));
    EXPECT_FALSE(cell->weekdayButton(100)->isChecked());
    EXPECT_TRUE(cell->weekdayButton(101)->isChecked());
    // Starting from Monday to Friday, the first click adds Sunday and the second takes Wednesday
    // away. Sunday, Monday, Tuesday, Thursday and Friday remain, which shows that a click changes
    // its own bit and leaves the others.
    QTest::mouseClick(cell->weekdayButton(100), Qt::LeftButton);
    QTest::mouseClick(cell->weekdayButton(103), Qt::LeftButton);
    flushSaves();
    EXPECT_EQ(manager->reminders()->first()->recurrence(),
        (QMReminderRecurrenceWeekdays | QMReminderRecurrenceSunday) & ~QMReminderRecurrenceWednesday);
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // after this one.
    QLocale::setDefault(QLocale::system());
}

TEST_F(PrefsRemindersTest, the_switch_starts_the_helper_at_login_only_when_turned_on)
{
    // Set to off first, so that the true expected after the click can come from the switch alone.
    prefs->setStartAgentAtLogin(false);
    auto& p = makePane();
    EXPECT_FALSE(p.enabledButton()->isChecked());
    p.enabledButton()->click();
    EXPECT_TRUE(manager->remindersAreEnabled());
    EXPECT_TRUE(prefs->startAgentAtLogin());
    // Cleared by hand between the two clicks: if turning the switch off also set the login item,
    // it would be seen below.
    prefs->setStartAgentAtLogin(false);
    p.enabledButton()->click();
    EXPECT_FALSE(manager->remindersAreEnabled());
    EXPECT_FALSE(prefs->startAgentAtLogin()) << "turning off leaves the login item alone";
}

TEST_F(PrefsRemindersTest, journal_button_names_the_journal_in_its_colour_and_choosing_one_stores_it)
{
    QMJournal* travel = makeJournal(QStringLiteral("Travel"), 0, QStringLiteral("SYNC-TRAVEL"));
    travel->setColorHex(0x3366CC);
    QMTestStore::save(context());
    auto reminder = reminderAt(8, 0, "Trip");
    reminder->setJournal(travel);
    ASSERT_TRUE(manager->setReminders({ reminder }));
    auto& p = makePane();
    selectRow(0);
    QPushButton* button = p.detailController()->journalPickerButton();
    EXPECT_EQ(button->text(), QStringLiteral("Travel \u25BE"));
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), travel->color());

    // The button opens the kit's journal picker on the reminder's journal.
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    QMXJournalPickerPopover* picker = p.detailController()->journalPopover();
    ASSERT_TRUE(picker);
    const QMXJournalPickerViewModel& model = picker->pickerController()->viewModel();
    // The picker must open with the reminder's present journal as its one selected option, so a
    // look into it does not lose the choice.
    ASSERT_EQ(model.selectedOptions().size(), 1);
    EXPECT_EQ(model.journalForOption(model.selectedOptions().first().get()), travel);
    EXPECT_EQ(model.allEntriesIndex(), -1) << "no all-journals row";
    picker->performClose();
    settle();

    // Stands in for a click in the popover, which has been closed by now: the test reports the
    // choice to the controller directly.
    p.detailController()->journalWasChosen(home);
    flushSaves();
    EXPECT_EQ(button->text(), QStringLiteral("Home \u25BE"));
    EXPECT_EQ(manager->reminders()->first()->journalInContext(context()), home);
}

// "R&D" showed as "RD" on the journal button and in the template menu, with Alt+D on it.
TEST_F(PrefsRemindersTest, journal_and_template_names_with_an_ampersand_show_as_written)
{
    // In a Qt title a single ampersand marks the next letter as a shortcut and a double one shows
    // as one. The name "&&" is therefore the hardest case: it must show both, so passing it on
    // unchanged would lose one.
    const QString names[] = { QStringLiteral("R&D"), QStringLiteral("Walks & Talks"), QStringLiteral("&&") };
    QList<QMJournal*> journals;
    for (int i = 0; i < int(std::size(names)); ++i) {
        journals.append(makeJournal(names[i], 10 + i, QStringLiteral("SYNC-AMP-%1").arg(i)));
        makeTemplate(names[i]);
    }
    QMTestStore::save(context());
    ASSERT_TRUE(manager->setReminders({ reminderAt(8, 0, "Lab") }));
    auto& p = makePane();
    selectRow(0);
    // Three checks on one title: its shown form equals the name, and neither the platform's own
    // reading nor Qt's finds a shortcut letter in it.
    const auto expectShownAsWritten = [](const QString& text, const QString& written) {
        EXPECT_EQ(platform::titleAsShown(text), written) << text.toStdString();
        EXPECT_TRUE(platform::mnemonicOf(text).isNull()) << text.toStdString();
        EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << text.toStdString();
    };
    for (int i = 0; i < int(std::size(names)); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        p.detailController()->journalWasChosen(journals[i]);
        expectShownAsWritten(p.detailController()->journalPickerButton()->text(), names[i] + QStringLiteral(" \u25BE"));

        // The menu is asked for again in each round, so the test does not rely on it surviving a
        // choice.
        QMenu* menu = p.detailController()->templatePickerButton()->menu();
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().size(), qsizetype(std::size(names)) + 1) << "None, then the templates";
        // Row 0 is None, so template i is at i + 1.
        QAction* item = menu->actions().at(i + 1);
        expectShownAsWritten(item->text(), names[i]);
        item->trigger();
        expectShownAsWritten(p.detailController()->templatePickerButton()->text(), names[i]);
    }
}

TEST_F(PrefsRemindersTest, every_detail_label_has_a_framed_control_beside_it_with_or_without_a_reminder)
{
    ASSERT_TRUE(manager->setReminders({ reminderAt(8, 0, "Walk") }));
    auto& p = makePane();
    QWidget* details = p.detailController()->view();
    auto* form = qobject_cast<QFormLayout*>(details->layout());
    ASSERT_NE(form, nullptr);
    const struct {
        bool selected;
        const char* state;
    } cases[] = { { false, "no reminder" }, { true, "a reminder" } };
    // The order matters: selectRow is not undone, so the case without a reminder has to come
    // first.
    for (const auto& c : cases) {
        if (c.selected)
            selectRow(0);
        // The pane is brought to the size it asks for itself, and the layout is then run at once.
        // Without activate the widths and heights read below could still be those of the old size.
        p.view()->resize(p.view()->sizeHint());
        form->activate();
        for (const QString& identifier : QMXPrefsRemindersDetailController::rowIdentifiers) {
            SCOPED_TRACE((identifier + QStringLiteral(" with ") + QLatin1String(c.state)).toStdString());
            QWidget* row = p.detailController()->rowView(identifier);
            ASSERT_NE(row, nullptr);
            EXPECT_NE(form->labelForField(row), nullptr);
            // Asks whether the row would be seen if the details were, so the result does not
            // depend on the state of the window around them.
            EXPECT_TRUE(row->isVisibleTo(details));
            // The limits are rough: they catch a control squeezed to almost nothing, not a small
            // change of style.
            EXPECT_GT(row->width(), 40);
            EXPECT_GT(row->height(), 10);
            if (auto* button = qobject_cast<QPushButton*>(row)) {
                EXPECT_FALSE(button->isFlat()) << "a flat button without text is not seen at all";
            }
        }
    }
    QMJournal* fallback = QMJournal::defaultJournalInContext(context());
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(p.detailController()->journalPickerButton()->text(), fallback->name() + QStringLiteral(" \u25BE"))
        << "a reminder without a journal names the default one";
    EXPECT_FALSE(p.detailController()->journalPickerButton()->accessibleName().isEmpty());
}

TEST_F(PrefsRemindersTest, template_menu_offers_none_and_the_user_templates)
{
    QMTemplate* gratitude = makeTemplate(QStringLiteral("Gratitude"));
    QMTestStore::save(context());
    ASSERT_TRUE(manager->setReminders({ reminderAt(8, 0, "Tpl") }));
    auto& p = makePane();
    selectRow(0);
    QMenu* menu = p.detailController()->templatePickerButton()->menu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("None"));
    // The reminder has no template at this point, and None is still not checked.
    EXPECT_FALSE(menu->actions().at(0)->isChecked());
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Gratitude"));
    menu->actions().at(1)->trigger();
    flushSaves();
    EXPECT_EQ(manager->reminders()->first()->templateIdentifier(), gratitude->uuid());
    // Fetched again after the choice, since the check marks must reflect the template just stored.
    menu = p.detailController()->templatePickerButton()->menu();
    EXPECT_TRUE(menu->actions().at(1)->isChecked());
    EXPECT_FALSE(menu->actions().at(0)->isChecked()) << "None is never on";
    menu->actions().at(0)->trigger();
    flushSaves();
    EXPECT_TRUE(manager->reminders()->first()->templateIdentifier().isEmpty());
}
