// The on-this-day view in a journal window's detail column: the date the
// column writes, the sections it shows, and the moves and links that write
// the window's selection.

#include "JournalWindowTestSupport.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/JournalWindow/QMXJournalWindowManaging.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryHeaderViews.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewItem.h"
#include "Quillmark/DayView/QMXDayViewAnnotations.h"
#include "Quillmark/DayView/QMXDayViewMapCells.h"
#include "Quillmark/DayView/QMXDayViewViews.h"
#include "Quillmark/OnThisDay/QMXOnThisDayTopItemsView.h"
#include "Quillmark/OnThisDay/QMXOnThisDayViewController.h"

#include "core/entities/Places/Records/QMLocation.h"

#include "core/services/Export/QMYearsAgoLabel.h"
#include "core/entities/Places/QMWallClockDate.h"

#include <QLabel>
#include <QTest>

using namespace journalwindowtest;

namespace otdviewtest {

using Kind = QMIOnThisDaySection::Kind;

// Records the entries asked to open in windows of their own.
class EntryWindowRecorder : public QMXJournalWindowManaging {
public:
    // These stubs hold no windows: the lookup answers -1, and the calls that would hand back a
    // controller answer null.
    int indexOfJournalWindowController(const MainWindowController*) const override { return -1; }
    void removeWindowController(MainWindowController*) override { }
    MainWindowController* addMainWindowController() override { return nullptr; }
    MainWindowController* defaultController() override { return nullptr; }
    MainWindowController* addNewSinglePaneWindowNextToWindow(QWidget*, const QList<QMJournal*>&) override
    {
        return nullptr;
    }
    // Answers true, as if a window had opened, but builds nothing; the request is just noted for
    // the test to read.
    bool showSinglePaneWindowForEntry(QMEntry* entry, QMXEntryDisplayMode displayMode) override
    {
        opened.append({ entry, displayMode });
        return true;
    }
    // Requests in call order. The display mode is kept as an int, so a test compares it with an
    // int cast of the enum value. The entry pointers are borrowed.
    QList<std::pair<QMEntry*, int>> opened;
};

// The process's window manager for one test.
struct SharedWindowManager {
    // The destructor puts null back, not the manager set before, so two of these must not overlap.
    // Declare the manager before this guard: locals are destroyed in reverse order, and the shared
    // pointer is then cleared while the manager still exists.
    explicit SharedWindowManager(QMXJournalWindowManaging* manager) { QMXJournalWindowManaging::setShared(manager); }
    ~SharedWindowManager() { QMXJournalWindowManaging::setShared(nullptr); }
};

// A test that needs more entries than the fixture's makes and saves them before showDay(), then
// calls showCards() if it looks up headers or cards.
class QMXOnThisDayViewControllerTest : public JournalWindowFixture {
protected:
    // Sets the date on the window's selection and leaves it to the detail column to pass it on, so
    // the path from selection to view is tested too. Callers assert the result before using it.
    QMXOnThisDayViewController* showDay(const QDateTime& day)
    {
        JournalWindowRootViewController& controller = makeRoot({ work, home });
        // The same time zone as in localNoon(), so the wall-clock day is the day the test named.
        selection().setOnThisDayDate(QMWallClockDate(day, QTimeZone::systemTimeZone()));
        settle();
        return controller.detailController()->onThisDayViewController();
    }
    // Reduces the model to its kinds in order, so one comparison checks both which sections exist
    // and how they follow each other.
    static QList<Kind> kinds(const QMXOnThisDayViewController& view)
    {
        QList<Kind> result;
        for (const QMIOnThisDaySection& section : view.model().sections)
            result.append(section.kind);
        return result;
    }
    // Noon lies far from both midnights, so a clock change of an hour cannot push an entry onto
    // the neighbouring day.
    static QDateTime localNoon(int year, int month, int day)
    {
        return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::systemTimeZone());
    }
    // The window on screen, its card list laid out.
    void showCards(QMXOnThisDayViewController& view)
    {
        // The order matters: the window is shown, the events this queues are run, and then any
        // layout still pending is finished, so that later lookups read final positions.
        root->view()->show();
        settle();
        view.collectionView()->layoutIfNeeded();
    }
    // Null when the section has no header view or one of another class, so callers assert it
    // before use.
    static QMXOnThisDayHeaderView* headerOf(QMXOnThisDayViewController& view, qint64 section)
    {
        return qobject_cast<QMXOnThisDayHeaderView*>(view.collectionView()->supplementaryViewAt(
            QMFlowingColumnsLayout::sectionHeader(), QMIndexPath::indexPathWithSection(section, 0)));
    }
    // Null when there is no such card. An empty section answers null for item 0, which the header
    // test uses to step over it.
    static QMXMultipleEntryViewItem* cardAt(QMXOnThisDayViewController& view, qint64 section, qint64 item)
    {
        return qobject_cast<QMXMultipleEntryViewItem*>(
            view.collectionView()->itemAtIndexPath(QMIndexPath::indexPathWithSection(section, item)));
    }
};

TEST_F(QMXOnThisDayViewControllerTest, the_column_writes_the_date_and_the_view_shows_every_year_of_it)
{
    makeEntry(work, localNoon(2021, 3, 2), QStringLiteral("Three years before"));
    QMTestStore::save(context());
    QMXOnThisDayViewController* view = showDay(localNoon(2024, 3, 2));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->currentDate());
    // Month and day without a year, because the view gathers that day from several years.
    EXPECT_EQ(view->dateLabelText(), QStringLiteral("March 2"));
    // The fixture's entry of 2 March 2024 and the one of 2021.
    EXPECT_EQ(view->model().entries.size(), 2);
    // This year's (empty) section first, then 2024 and 2021.
    EXPECT_EQ(kinds(*view), (QList<Kind> { Kind::Entries, Kind::Entries, Kind::Entries }));
    EXPECT_TRUE(view->model().sections[0].section->entries().isEmpty());
    // The number is counted from today's year, not from the shown 2024: with a clock in 2030, the
    // 2021 section is 9 years ago.
    EXPECT_EQ(view->model().sections[2].section->title(),
        QStringLiteral("%1 Years Ago").arg(QMSpelledOutCapitalizedNumber(QDate::currentDate().year() - 2021)));
    // One card-list section per year, the empty one of this year too.
    showCards(*view);
    // Only sections of kind Entries become card-list sections. A missing count turns into -1,
    // which fails the comparison without reading an empty optional.
    EXPECT_EQ(view->collectionView()->numberOfSections().value_or(-1), kinds(*view).count(Kind::Entries));
    EXPECT_EQ(view->collectionView()->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(cardAt(*view, 1, 0));
    EXPECT_TRUE(cardAt(*view, 2, 0));
    // None from the current year, one from 2024 and one from 2021.
    EXPECT_EQ(view->collectionView()->indexPathsForVisibleItems().size(), 2);
    EXPECT_EQ(view->topItemsView()->contentHeight(), 0) << "no map, message or links";
}

TEST_F(QMXOnThisDayViewControllerTest, sections_show_as_year_headers_over_their_cards)
{
    QMEntry* older = makeEntry(work, localNoon(2019, 3, 2), QStringLiteral("Five years before"));
    QMTestStore::save(context());
    QMXOnThisDayViewController* view = showDay(localNoon(2024, 3, 2));
    ASSERT_TRUE(view);
    showCards(*view);
    const int thisYear = QDate::currentDate().year();
    // Newest year first, in the order of the card-list sections.
    const QList<int> years { thisYear, 2024, 2019 };
    ASSERT_EQ(view->collectionView()->numberOfSections().value_or(-1), years.size());
    // Starts at -1 so that a first header at the very top, with top 0, passes the strict
    // comparison.
    int previousBottom = -1;
    for (qint64 section = 0; section < years.size(); ++section) {
        QMXOnThisDayHeaderView* header = headerOf(*view, section);
        ASSERT_TRUE(header) << section;
        // One index serves both the card list and the model. That holds here because the day has
        // no map, message or link sections to shift the model's numbering.
        EXPECT_EQ(header->label()->text(), view->model().sections[section].section->title()) << section;
        EXPECT_EQ(header->yearLabel()->text(), QString::number(years[section])) << section;
        EXPECT_EQ(header->year(), years[section]);
        EXPECT_EQ(header->color(), view->model().colorForYear(years[section]));
        EXPECT_FALSE(header->circleView()->pixmap().isNull()) << "the year's dot";
        EXPECT_GT(header->geometry().top(), previousBottom) << "headers run down in section order";
        previousBottom = header->geometry().bottom();
        // The current year's section has no card, so the next header is measured against the
        // bottom of this header instead.
        if (QMXMultipleEntryViewItem* card = cardAt(*view, section, 0)) {
            EXPECT_GT(card->view()->geometry().top(), header->geometry().bottom()) << "cards under their header";
            previousBottom = card->view()->geometry().bottom();
        }
    }
    // The shown day is in 2024 itself, so counting from it would give 0 years; the label uses
    // today's year.
    EXPECT_EQ(headerOf(*view, 1)->label()->text(), QMYearsAgoLabel(thisYear - 2024))
        << "how long ago, counted from now";
    ASSERT_TRUE(cardAt(*view, 2, 0));
    EXPECT_EQ(cardAt(*view, 2, 0)->representedObject().value<QMEntry*>(), older);
}

TEST_F(QMXOnThisDayViewControllerTest, a_card_click_opens_its_entry_in_a_window_of_its_own)
{
    QMEntry* older = makeEntry(work, localNoon(2021, 3, 2), QStringLiteral("Three years before"));
    QMTestStore::save(context());
    EntryWindowRecorder recorder;
    // Installed before the window is made and removed at the end of the test, ahead of the
    // recorder declared above it.
    const SharedWindowManager shared(&recorder);
    QMXOnThisDayViewController* view = showDay(localNoon(2024, 3, 2));
    ASSERT_TRUE(view);
    showCards(*view);
    // Section 0 is the current year and section 1 is 2024, so the 2021 entry is the first card of
    // section 2.
    QMXMultipleEntryViewItem* card = cardAt(*view, 2, 0);
    ASSERT_TRUE(card);
    // A real mouse event on the card's own widget, so the click handling is tested along with what
    // it leads to.
    QTest::mouseClick(card->view(), Qt::LeftButton, {}, card->view()->rect().center());
    settle();
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.first().first, older);
    EXPECT_EQ(recorder.opened.first().second, int(QMXEntryDisplayModeReading));
    EXPECT_TRUE(view->collectionView()->selectionIndexPaths().isEmpty()) << "cards never stay selected";
    EXPECT_TRUE(selection().onThisDayDate().has_value()) << "the window stays on the day";
}

TEST_F(QMXOnThisDayViewControllerTest, an_empty_day_links_to_its_day_views)
{
    // The fixture has no entry on 29 February, so the model offers a message and two links in
    // place of year sections.
    QMXOnThisDayViewController* view = showDay(localNoon(2024, 2, 29));
    ASSERT_TRUE(view);
    EXPECT_EQ(kinds(*view), (QList<Kind> { Kind::EmptyMessage, Kind::ThisYearDayView, Kind::PrevYearDayView }));
    // The message and links are the list's top strip, over no card section.
    showCards(*view);
    // Even the current year's empty section, present on days with entries, is left out here.
    EXPECT_EQ(view->collectionView()->numberOfSections().value_or(-1), 0);
    ASSERT_EQ(view->topItemsView()->itemFrames().size(), 3);
    // The layout reserves exactly the strip's height above the card sections.
    EXPECT_EQ(view->layout()->globalHeaderHeight(), view->topItemsView()->contentHeight());
    EXPECT_GE(view->topItemsView()->height(), view->topItemsView()->contentHeight());
    // The first argument is the position in the model's sections: 0 is the message, 2 the link to
    // the year before.
    view->didSelectItem(0, 0);
    EXPECT_TRUE(selection().onThisDayDate().has_value()) << "the message does nothing";
    // The link of a year before: 28 February by calendar arithmetic.
    view->didSelectItem(2, 0);
    ASSERT_TRUE(selection().dayViewDate().has_value());
    EXPECT_EQ(selection().dayViewDate()->dateInLocalTimeZone().date(), QDate(2023, 2, 28));
    // Following the link sets the day view's date and clears this one.
    EXPECT_FALSE(selection().onThisDayDate().has_value());
}

TEST_F(QMXOnThisDayViewControllerTest, moves_write_the_selection_and_the_same_date_reloads_nothing)
{
    QMXOnThisDayViewController* view = showDay(localNoon(2024, 3, 2));
    ASSERT_TRUE(view);
    // A copy of the list, so a later reload cannot change what is compared.
    const QList<QMIOnThisDaySection> before = view->model().sections;
    view->setCurrentDate(view->currentDate());
    // An empty date is ignored too and does not clear the view.
    view->setCurrentDate(std::nullopt);
    EXPECT_EQ(view->model().sections, before) << "same sections, not rebuilt";

    // The button writes the selection, and the new date reaches the view through the detail
    // column, so events must run before currentDate() is read.
    view->nextButtonClicked();
    settle();
    ASSERT_TRUE(selection().onThisDayDate());
    EXPECT_EQ(selection().onThisDayDate()->dateInLocalTimeZone().date(), QDate(2024, 3, 3));
    EXPECT_EQ(view->currentDate()->date(), QDate(2024, 3, 3)) << "the column wrote it back";
    // Two steps with no events run between them: the second must count from the first one's
    // result, taking 3 March to 1 March and not to 2 March.
    view->previousButtonClicked();
    view->previousButtonClicked();
    settle();
    EXPECT_EQ(view->currentDate()->date(), QDate(2024, 3, 1));
    view->dismissButtonClicked();
    EXPECT_FALSE(selection().onThisDayDate().has_value());
}

TEST_F(QMXOnThisDayViewControllerTest, a_date_change_of_a_shown_entry_reloads_the_day)
{
    QMEntry* moving = makeEntry(work, localNoon(2022, 3, 2), QStringLiteral("Moves away"));
    QMTestStore::save(context());
    QMXOnThisDayViewController* view = showDay(localNoon(2024, 3, 2));
    ASSERT_TRUE(view);
    root->view()->show();
    settle();
    // Makes sure the entry was listed at first, so its absence at the end can be put down to the
    // move.
    ASSERT_TRUE(view->model().entries.contains(moving));
    // The year stays and the day goes from 2 to 9 March, which takes the entry off the shown day.
    // The test does not touch the view itself; saving and running events must be enough to reload
    // it.
    moving->setCreationDate(localNoon(2022, 3, 9), QTimeZone::systemTimeZone());
    QMTestStore::save(context());
    settle();
    EXPECT_FALSE(view->model().entries.contains(moving));
}

} // namespace otdviewtest

namespace otdviewtest {

TEST_F(QMXOnThisDayViewControllerTest, an_empty_day_shows_its_message_and_links_in_the_day_pages_label_cells)
{
    QMXOnThisDayViewController* view = showDay(localNoon(2024, 2, 29));
    ASSERT_TRUE(view);
    showCards(*view);
    QStringList shown;
    // findChildren() also returns hidden cells, so these are filtered out before the texts are
    // compared in order.
    for (QMXCenteredLabelCollectionViewCell* cell :
        view->topItemsView()->findChildren<QMXCenteredLabelCollectionViewCell*>())
        if (cell->isVisible())
            shown.append(cell->label()->text());
    // The expected dates are formatted with the default locale, so the link texts do not depend on
    // one country's date format.
    const QLocale locale;
    EXPECT_EQ(shown,
        (QStringList { QStringLiteral("No entries on this day"),
            locale.toString(QDate(2024, 2, 29), QLocale::LongFormat),
            locale.toString(QDate(2023, 2, 28), QLocale::LongFormat) }));
}

TEST_F(QMXOnThisDayViewControllerTest, the_map_marks_each_located_entry_as_the_day_pages_do_in_its_years_colour)
{
    // Two different years, so that their colours can be told apart.
    const struct {
        int year;
        double latitude, longitude;
    } placed[] = { { 2021, 48.8566, 2.3522 }, { 2022, 52.52, 13.405 } };
    for (const auto& where : placed) {
        QMEntry* entry = makeEntry(work, localNoon(where.year, 3, 2), QStringLiteral("Away"));
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
        location->setLatitude(where.latitude);
        location->setLongitude(where.longitude);
        entry->setLocation(location);
    }
    QMTestStore::save(context());
    QMXOnThisDayViewController* view = showDay(localNoon(2024, 3, 2));
    ASSERT_TRUE(view);
    showCards(*view);
    // The map comes ahead of the year sections in the model.
    ASSERT_EQ(kinds(*view).first(), Kind::Map);
    QMXOTDMapCell* cell = view->topItemsView()->findChild<QMXOTDMapCell*>();
    ASSERT_NE(cell, nullptr) << "the map is not the day pages' map cell";
    EXPECT_TRUE(cell->isVisible());
    EXPECT_EQ(view->topItemsView()->mapView(), cell->mapView());
    ASSERT_EQ(cell->mapView()->annotations().size(), 2);
    QList<QColor> colours;
    for (const QMMAnnotationRef& marker : cell->mapView()->annotations()) {
        // Gives null for a marker of another class, and the assertion then ends the test before
        // the pointer is used.
        const auto* entryMarker = dynamic_cast<const QMXDayViewEntryAnnotation*>(marker.get());
        ASSERT_NE(entryMarker, nullptr);
        EXPECT_TRUE(entryMarker->isSmall());
        colours.append(entryMarker->color());
    }
    // Looks for the colours anywhere in the list, as the order of the markers is not part of the
    // rule.
    EXPECT_TRUE(colours.contains(view->model().colorForYear(2021)));
    EXPECT_TRUE(colours.contains(view->model().colorForYear(2022)));
    // Without this, two markers in one shared colour would pass both checks above.
    EXPECT_NE(view->model().colorForYear(2021), view->model().colorForYear(2022));
}

} // namespace otdviewtest
