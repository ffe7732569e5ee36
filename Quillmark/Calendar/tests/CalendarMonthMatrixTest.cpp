// The month grid and its day tiles: where day 1 falls and how many weeks a
// month spans, each day's entries, colour, ring and photo, one photo
// request per day that a reuse cancels, and the weekday header's names.

#include "CalendarFixture.h"

#include "Quillmark/Calendar/CalendarMonthMatrix.h"
#include "Quillmark/Calendar/CalendarMonthRowModel.h"
#include "Quillmark/Calendar/CalendarMonthViewCell.h"
#include "Quillmark/Calendar/QMXCalendarColors.h"
#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"
#include "Quillmark/Calendar/WeekdayView.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <QLocale>

namespace {

// Tests the month grid on three levels: the week arithmetic alone, the cells a grid fills from a
// real store, and the drawing values of a single cell. makeMatrix() joins a data source on the
// calendar filter to a grid with Sunday first, and its photo fetch only records requests, so a
// test answers them by hand and sees a cancelled one by its expired token. Tests save their
// entries before calling it. The default locale and the photo preference outlive a test, so
// TearDown() sets the locale to the system's and puts the preference back.
class CalendarMonthMatrixTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Read before the test body can change it, so TearDown() has the value to put back.
        wasShowingPhotos = QMXPrefs::sharedPrefs().shouldShowPhotosInCalendar();
    }
    void TearDown() override
    {
        QMXPrefs::sharedPrefs().setShouldShowPhotosInCalendar(wasShowingPhotos);
        // The grid was given a raw pointer to the data source, and the data source shares the
        // calendar filter. They go in that order, before the fixture drops its filters and drains
        // the queue.
        matrix.reset();
        dataSource.reset();
        QLocale::setDefault(QLocale::system());
        CalendarFixture::TearDown();
    }
    CalendarMonthMatrix& makeMatrix(const QDate& month)
    {
        dataSource = std::make_unique<QMXCalendarViewDataSource>(calendarFilter);
        dataSource->setNowProvider(&CalendarFixture::now);
        // Comes after the fixed now is set, because the rebuild adds last, this and next month
        // around it: February to April 2024, even without entries.
        dataSource->reloadRowModels();
        matrix = std::make_unique<CalendarMonthMatrix>();
        matrix->setFirstWeekday(Qt::Sunday);
        matrix->setDataSource(dataSource.get());
        // Installed before setDateValue(), which starts the requests. The returned pointer becomes
        // the token's sole owner once this lambda ends, so the token expires as soon as the grid
        // lets go of it.
        matrix->setPhotoFetch([this](const QDate& day, std::function<void(const QImage&)> deliver) {
            auto token = std::make_shared<int>(day.day());
            requests.push_back({ day, std::move(deliver), token });
            return std::shared_ptr<void>(token);
        });
        matrix->resize(700, 400);
        matrix->setDateValue(month);
        return *matrix;
    }
    // Holds the token weakly, since a strong pointer here would keep each request alive and hide a
    // cancellation.
    struct PhotoRequest {
        QDate day;
        std::function<void(const QImage&)> deliver;
        std::weak_ptr<int> token;
    };

    bool wasShowingPhotos = false;
    std::unique_ptr<QMXCalendarViewDataSource> dataSource;
    std::unique_ptr<CalendarMonthMatrix> matrix;
    std::vector<PhotoRequest> requests;
};

// The tests tell photos apart by their size, so one colour is enough.
QImage filledPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

} // namespace

// The position is day 1's column from 0 to 6, and the weeks are position plus days, divided by 7
// and rounded up. August 2020 from Sunday gives 6 + 31 = 37, six weeks; March 2024 from Monday
// gives 4 + 31 = 35, exactly five.
TEST(CalendarMonthLayoutTest, day_one_and_the_number_of_weeks_follow_the_first_weekday)
{
    const struct {
        QDate month;
        Qt::DayOfWeek firstWeekday;
        int firstDayPos;
        int weeks;
    } cases[] = {
        { QDate(2024, 9, 1), Qt::Sunday, 0, 5 }, // starts on the first weekday
        { QDate(2024, 9, 1), Qt::Monday, 6, 6 }, // a Sunday in a Monday-first week
        { QDate(2026, 2, 1), Qt::Sunday, 0, 4 }, // a 28-day February on the first weekday
        { QDate(2015, 2, 1), Qt::Sunday, 0, 4 },
        { QDate(2020, 8, 1), Qt::Sunday, 6, 6 }, // 31 days from the last column
        { QDate(2024, 3, 1), Qt::Monday, 4, 5 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CalendarFirstDayPosition(c.month, c.firstWeekday), c.firstDayPos) << c.month.toString().toStdString();
        // Passes the 11th, so the count has to come from the month and not from the day given.
        EXPECT_EQ(CalendarWeekCount(c.month.addDays(10), c.firstWeekday), c.weeks) << c.month.toString().toStdString();
    }
}

TEST_F(CalendarMonthMatrixTest, the_grid_lays_out_its_days_and_blank_cells)
{
    // A date in mid-month is enough; the grid goes back to the 1st.
    CalendarMonthMatrix& grid = makeMatrix(QDate(2020, 8, 17));
    EXPECT_EQ(grid.monthStart(), QDate(2020, 8, 1));
    EXPECT_EQ(grid.numberOfRows(), 6);
    EXPECT_EQ(grid.firstDayPos(), 6);
    // Day 1 sits at index 6, so day 31 is at 6 + 30 = 36, which is row 5, column 1.
    EXPECT_EQ(grid.lastDayPos(), 36);
    EXPECT_FALSE(grid.cellAt(0, 5)->dateValue.has_value()) << "before day 1";
    EXPECT_EQ(grid.cellAt(0, 6)->dateValue, QDate(2020, 8, 1));
    EXPECT_EQ(grid.cellAt(5, 1)->dateValue, QDate(2020, 8, 31));
    EXPECT_FALSE(grid.cellAt(5, 2)->dateValue.has_value()) << "after the last day";
    EXPECT_EQ(grid.cellForDate(QDate(2020, 8, 31)), grid.cellAt(5, 1));
    // Blank cells carry no days of the neighbouring months, so 1 September has no cell in August's
    // grid.
    EXPECT_EQ(grid.cellForDate(QDate(2020, 9, 1)), nullptr);
    // The cell under a point, spacing excluded.
    const QRectF frame = grid.frameOfCell(*grid.cellAt(2, 3));
    EXPECT_EQ(grid.cellAtPoint(frame.center()), grid.cellAt(2, 3));
    EXPECT_EQ(grid.cellAtPoint(QPointF(frame.right() + 1, frame.center().y())), nullptr);
}

TEST_F(CalendarMonthMatrixTest, tiles_take_the_colour_of_their_journals)
{
    // Three kinds of day are set up: the 4th has two entries of one journal, the 5th one from each
    // journal, and the 6th none.
    insertEntry(QDateTime(QDate(2024, 3, 4), QTime(9, 0)));
    insertEntry(QDateTime(QDate(2024, 3, 4), QTime(10, 0)));
    insertEntry(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    insertEntry(QDateTime(QDate(2024, 3, 5), QTime(10, 0)), home);
    save();
    CalendarMonthMatrix& grid = makeMatrix(QDate(2024, 3, 1));
    const QColor accent(Qt::blue);
    const QRectF frame(0, 0, 90, 60);
    // Hover fills an empty day but only rings a day with entries, and a selected day's accent ring
    // wins over the hover ring.
    const struct {
        int day;
        bool hover;
        bool selected;
        QColor fill;
        std::optional<QColor> ring;
    } cases[] = {
        { 4, false, false, work->color(), std::nullopt },
        { 5, false, false, QMXCalendarColorNamed("CalendarMultiJournalContent"), std::nullopt },
        { 6, false, false, QColor(Qt::transparent), std::nullopt },
        { 6, true, false, QMXCalendarColorNamed("TimelineHoverColor"), std::nullopt },
        { 4, true, false, work->color(), QMXCalendarColorNamed("CalendarContentHover") },
        { 6, false, true, QColor(Qt::transparent), accent },
        { 4, true, true, work->color(), accent },
    };
    for (const auto& c : cases) {
        // A copy, so one case's hover and selection flags reach neither the grid nor the next
        // case.
        CalendarDayCell cell = *grid.cellForDate(QDate(2024, 3, c.day));
        cell.mouseIsOver = c.hover;
        cell.isSelected = c.selected;
        const auto drawing = cell.drawing(frame, accent);
        ASSERT_TRUE(drawing);
        EXPECT_EQ(drawing->fill, c.fill) << c.day << c.hover << c.selected;
        EXPECT_EQ(drawing->ring, c.ring) << c.day << c.hover << c.selected;
        EXPECT_EQ(drawing->number, QString::number(c.day));
    }
    // 1 March 2024 was a Friday, so with Sunday first the cells 0 to 4 are blank.
    EXPECT_FALSE(grid.cellAt(0, 0)->drawing(frame, accent)) << "a blank cell draws nothing";
}

TEST(CalendarDayCellTest, a_photo_is_cropped_around_its_centre_under_a_veil)
{
    // The image size comes first, then the tile's. A tile half as wide as high keeps the full
    // height of 200 and a width of 100, leaving (400 - 100) / 2 = 150 on each side.
    EXPECT_EQ(CalendarDayCell::cropRect(QSizeF(400, 200), QSizeF(50, 100)), QRectF(150, 0, 100, 200))
        << "landscape in a portrait tile: equal cuts left and right";
    EXPECT_EQ(CalendarDayCell::cropRect(QSizeF(200, 400), QSizeF(100, 50)), QRectF(0, 150, 200, 100));
    // Both sizes have the ratio 1.5, so nothing is cut.
    EXPECT_EQ(CalendarDayCell::cropRect(QSizeF(300, 200), QSizeF(90, 60)), QRectF(0, 0, 300, 200));
    CalendarDayCell cell;
    cell.dateValue = QDate(2024, 3, 4);
    cell.mediaImage = filledPhoto(400, 200);
    const auto drawing = cell.drawing(QRectF(0, 0, 50, 100), Qt::blue);
    ASSERT_TRUE(drawing);
    // With a photo the fill is black at alpha 26 of 255, about a tenth, in place of a journal
    // colour.
    EXPECT_EQ(drawing->fill, QColor(0, 0, 0, 26));
    EXPECT_EQ(drawing->imageSource, QRectF(150, 0, 100, 200));
}

TEST_F(CalendarMonthMatrixTest, every_day_gets_its_own_photo_and_reuse_cancels_them)
{
    QMXPrefs::sharedPrefs().setShouldShowPhotosInCalendar(true);
    for (int day : { 3, 9, 21 })
        insertEntry(QDateTime(QDate(2024, 3, day), QTime(9, 0)));
    save();
    CalendarMonthMatrix& grid = makeMatrix(QDate(2024, 3, 1));
    ASSERT_EQ(requests.size(), 3u) << "one request per day with entries";
    EXPECT_EQ(grid.outstandingPhotoRequests(), 3);
    for (const PhotoRequest& request : requests)
        EXPECT_FALSE(request.token.expired()) << "no request replaces another";
    // They answer in any order, each on its own day.
    requests[2].deliver(filledPhoto(30, 20));
    // The 21st was answered before the 3rd, and the widths 30 and 40 show that each photo reached
    // its own day.
    requests[0].deliver(filledPhoto(40, 20));
    EXPECT_EQ(grid.cellForDate(QDate(2024, 3, 3))->mediaImage.width(), 40);
    EXPECT_EQ(grid.cellForDate(QDate(2024, 3, 21))->mediaImage.width(), 30);
    // The 9th stays unanswered here; its callback serves as the late photo further down.
    EXPECT_TRUE(grid.cellForDate(QDate(2024, 3, 9))->mediaImage.isNull());

    // A reused month cell drops its grid's requests; a late photo of the
    // old month lands nowhere.
    CalendarMonthViewCell cell(40, 743, QSizeF(2, 2));
    cell.monthMatrix()->setDataSource(dataSource.get());
    std::vector<std::weak_ptr<int>> tokens;
    // This cell has a matrix of its own, so its tokens are kept apart from the requests of the
    // first grid.
    cell.monthMatrix()->setPhotoFetch([&](const QDate&, std::function<void(const QImage&)>) {
        auto token = std::make_shared<int>(0);
        tokens.push_back(token);
        return std::shared_ptr<void>(token);
    });
    cell.monthMatrix()->setDateValue(QDate(2024, 3, 1));
    ASSERT_EQ(tokens.size(), 3u);
    // The cell is still alive at this point, so the tokens can expire only because the reuse
    // released them.
    cell.prepareForReuse();
    for (const auto& token : tokens)
        EXPECT_TRUE(token.expired());
    const std::function<void(const QImage&)> late = requests[1].deliver;
    grid.setDateValue(QDate(2024, 4, 1));
    // The photo for 9 March arrives when the grid already shows April. Its old place, index 5 + 8
    // = 13, now belongs to 13 April, so a callback that went by position would put it on the wrong
    // day; the loop therefore looks at every cell.
    late(filledPhoto(10, 10));
    for (int row = 0; row < grid.numberOfRows(); ++row) {
        for (int column = 0; column < 7; ++column)
            EXPECT_TRUE(grid.cellAt(row, column)->mediaImage.isNull());
    }
}

TEST_F(CalendarMonthMatrixTest, without_photos_in_the_calendar_nothing_is_requested)
{
    // Set before makeMatrix(), since requests start when the grid gets its month. The saved entry
    // matters too: without it the list would be empty whatever the preference says.
    QMXPrefs::sharedPrefs().setShouldShowPhotosInCalendar(false);
    insertEntry(QDateTime(QDate(2024, 3, 3), QTime(9, 0)));
    save();
    makeMatrix(QDate(2024, 3, 1));
    EXPECT_TRUE(requests.empty());
}

TEST(WeekdayViewTest, names_start_at_the_first_weekday_right_aligned_in_their_columns)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    WeekdayView view(2);
    view.setFirstWeekday(Qt::Monday);
    EXPECT_EQ(view.dayTexts(), (QStringList { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" }));
    // The names were already made for Monday, so this also checks that a new first weekday
    // discards them.
    view.setFirstWeekday(Qt::Sunday);
    EXPECT_EQ(view.dayTexts().first(), QStringLiteral("Sun"));
    view.resize(700, 23);
    // Each column is 700 / 7 = 100 wide. The text ends 2 before the column's right edge, so it
    // starts at 68, and (23 - 13) / 2 = 5 centres it vertically.
    EXPECT_EQ(view.textOrigin(0, QSizeF(30, 13)), QPointF(100 - 30 - 2, 5));
    EXPECT_EQ(view.textOrigin(6, QSizeF(30, 13)), QPointF(700 - 30 - 2, 5));
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
    // This test runs without the fixture, so it has to reset the default locale itself.
    QLocale::setDefault(QLocale::system());
}
