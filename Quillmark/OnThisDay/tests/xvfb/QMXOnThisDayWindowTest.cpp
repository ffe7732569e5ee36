// The on-this-day view in a real window: a day with entries in several
// years and places, its year sections and map; the next-day button clicked
// with the real pointer moves the window's on-this-day date, which reads in
// the locale's own order. Writes
// docs/screenshots/panes/on-this-day.png.

#include "Quillmark/OnThisDay/QMXOnThisDayViewController.h"

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Map/QMMMapView.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/QMWallClockDate.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimeZone>
#include <QLocale>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

// Runs for the whole time given, however early the work is done. Each pass serves both Qt's events
// and the platform's main queue, so that work posted from one to the other gets its turn.
void settle(int milliseconds = 200)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::DispatchQueue::drainMainQueue();
    }
}

TEST(OnThisDayWindow, shows_the_years_of_a_day_and_moves_to_the_next_day)
{
    QM_REQUIRE_XVFB();
    QMTestStore store;
    QMManagedObjectContext& context = store.mainContext();
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(QStringLiteral("Journal"));
    const QDate today = QDate::currentDate();
    // Four entries in three different years: the two from one year ago must share a section. Dates
    // are counted back from today, so the day shown is always the current one.
    const struct {
        int yearsAgo;
        int hour;
        const char* text;
        double latitude, longitude;
    } entries[] = {
        { 1, 8, "Coffee on the balcony before the rain came in. The swifts are back.", 48.8566, 2.3522 },
        { 1, 19, "Dinner with Ana and Luis. We talked about the walk along the coast next month.", 48.86, 2.34 },
        { 3, 10, "First day at the new studio.\nBoxes everywhere, but the light in the morning is wonderful.", 52.52,
            13.405 },
        { 6, 15, "Rain all day. Finished the long novel at last.", 0, 0 },
    };
    for (const auto& made : entries) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setCreationDate(
            QDateTime(today.addYears(-made.yearsAgo), QTime(made.hour, 0), QTimeZone::systemTimeZone()),
            QTimeZone::systemTimeZone());
        entry->setMarkdownText(QString::fromUtf8(made.text));
        // A latitude of 0 marks a row without a place, so the entry from six years ago gets no
        // location record.
        if (made.latitude != 0) {
            QMLocation* location = QMLocation::insertInManagedObjectContext(&context);
            location->setLatitude(made.latitude);
            location->setLongitude(made.longitude);
            entry->setLocation(location);
        }
    }
    QMTestStore::save(context);

    auto filter = QMFilteredEntriesResultsController::create(&context);
    filter->addServicePlugin(QMFilteredEntriesSelection::create());
    std::shared_ptr<QMFilteredEntriesSelection> selection = QMFilteredEntriesSelection::selectionForFilter(*filter);
    // The controller accepts a null selection and then ignores the buttons, so a failed lookup is
    // caught here and not as a timeout after the click.
    ASSERT_TRUE(selection);
    QMXOnThisDayViewController controller(&context, filter, selection);
    QWidget* view = controller.view();
    view->resize(720, 640);
    view->setWindowTitle(QStringLiteral("On This Day"));
    // Plays the detail column's part. A click on the button only writes the selection; this
    // callback carries the date back to the controller, which then reloads. It is registered
    // before the first date is set, so that date arrives by the same path. Without it the wait
    // after the click would run out.
    const auto observer = selection->observeSelectionChange([&] {
        if (const auto date = selection->onThisDayDate())
            controller.setCurrentDate(date->dateIn(QTimeZone::systemTimeZone()));
    });
    selection->setOnThisDayDate(
        QMWallClockDate(QDateTime(today, QTime(9, 0), QTimeZone::systemTimeZone()), QTimeZone::systemTimeZone()));
    view->show();
    ASSERT_TRUE(showAndActivate(view));
    settle(400);

    // This year (no entries), one, three and six years ago, under the map.
    ASSERT_EQ(controller.model().sections.size(), 5);
    EXPECT_EQ(controller.model().sections.first().kind, QMIOnThisDaySection::Kind::Map);
    // Paris twice and Berlin on the map; the entry at (0, 0) has no pin.
    ASSERT_TRUE(controller.topItemsView()->mapView());
    // Pins are counted per entry, not per year or place: the two Paris entries lie close together
    // in the same year and still make two.
    EXPECT_EQ(controller.topItemsView()->mapView()->annotations().size(), 3);
    // Taken before the click, while the cards and the map are still on screen; the next day has
    // neither.
    const Screenshot shot = screenshotOfWindow(view, QStringLiteral("panes"), QStringLiteral("on-this-day"));
    EXPECT_TRUE(shot.ok()) << qPrintable(shot.problem);

    // The button is looked up by its label, so a change of that character in the view has to be
    // made here too.
    QToolButton* next = nullptr;
    for (QToolButton* button : view->findChildren<QToolButton*>()) {
        if (button->text() == QStringLiteral("›"))
            next = button;
    }
    ASSERT_TRUE(next);
    ASSERT_TRUE(journalwindowtest::clickOn(next));
    // The wait ends at any change of date; the check after it demands exactly one day, so a double
    // step fails.
    waitUntil([&] { return controller.currentDate()->date() != today; }, 5000);
    EXPECT_EQ(controller.currentDate()->date(), today.addDays(1));
    // All entries lie on today's month and day, so tomorrow falls back to the message and the two
    // date links.
    EXPECT_EQ(controller.model().sections, QMIOnThisDaySection::defaultSections());

    // The day reads in the locale's own order.
    const QDate shown = today.addDays(1);
    // A default-constructed QLocale takes the current default, kept here because setDefault
    // changes it for the whole process.
    const QLocale previous;
    const struct {
        const char* locale;
        const char* pattern; // %1 the month's name, %2 the day
    } styles[] = { { "en_US", "%1 %2" }, { "de_DE", "%2. %1" } };
    for (const auto& style : styles) {
        SCOPED_TRACE(style.locale);
        const QLocale locale(QString::fromLatin1(style.locale));
        // The controller is not told of the change, so its label text has to follow the default
        // locale at the time of the call. For 6 March the two styles give "March 6" and "6. März".
        QLocale::setDefault(locale);
        EXPECT_EQ(controller.dateLabelText(),
            QString::fromLatin1(style.pattern).arg(locale.monthName(shown.month()), QString::number(shown.day())));
    }
    QLocale::setDefault(previous);
    // The callback refers to the local controller and selection, so it is removed while both still
    // exist.
    selection->removeSelectionChangeObserver(observer);
}

} // namespace
