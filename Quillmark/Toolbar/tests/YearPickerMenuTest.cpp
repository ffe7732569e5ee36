// The year picker: its rows rebuilt from the data source, the checkmarks of
// "All", the years and the parent item, and a choice reaching the target.

#include "Quillmark/Toolbar/YearPickerMenu.h"

#include "platform/ui/Responder.h"

#include <QTimeZone>

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

QDateTime yearStart(int year)
{
    return QDateTime(QDate(year, 1, 1), QTime(0, 0), QTimeZone::utc());
}

class FakeSource : public YearPickerMenuDataSource {
public:
    QList<YearPickerEntryModel> dataInYearPickerMenu(YearPickerMenu*) override { return rows; }
    void yearPickerMenuDidClose(YearPickerMenu*) override { ++closed; }
    QList<YearPickerEntryModel> rows;
    int closed = 0;
};

class FakeTarget : public QObject, public platform::Responder {
public:
    FakeTarget()
    {
        registerAction(QStringLiteral("datePickerChangedSelectionWithItem:"),
            [this](const platform::ActionSender& sender) { senders.append(qobject_cast<QAction*>(sender.object())); });
    }
    QList<QAction*> senders;
};

QStringList titles(const QMenu& menu)
{
    QStringList result;
    for (QAction* action : menu.actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

QStringList checked(const QMenu& menu)
{
    QStringList result;
    for (QAction* action : menu.actions()) {
        if (action->isChecked())
            result.append(action->text().section(QLatin1Char('\t'), 0, 0));
    }
    return result;
}

TEST(YearPickerMenuTest, rows_come_from_the_data_source_with_all_first)
{
    FakeSource source;
    QMenu parent;
    YearPickerMenu picker(&source);
    parent.addMenu(&picker);
    picker.menuNeedsUpdate();
    EXPECT_EQ(titles(picker), (QStringList { "All\t0", "-" }));

    source.rows = { { yearStart(2024), 3 }, { yearStart(2021), 0 }, { yearStart(2019), 12 } };
    picker.menuNeedsUpdate();
    EXPECT_EQ(titles(picker), (QStringList { "All\t15", "-", "2024\t3", "2021\t0", "2019\t12" }));
    EXPECT_EQ(picker.totalEntryCount(), 15u);
    EXPECT_EQ(source.rows.first().description(), QStringLiteral("(date: 2024-01-01T00:00:00Z count: 3)"));
}

TEST(YearPickerMenuTest, checkmarks_follow_the_selected_year)
{
    FakeSource source;
    source.rows = { { yearStart(2024), 3 }, { yearStart(2021), 1 } };
    QMenu parent;
    YearPickerMenu picker(&source);
    parent.addMenu(&picker);
    const struct {
        const char* name;
        std::optional<QDateTime> selected;
        QStringList checkedRows;
        bool parentOn;
    } cases[] = {
        { "none", std::nullopt, { "All" }, false },
        { "a listed year", yearStart(2021), { "2021" }, true },
        // A range set elsewhere matches no row.
        { "mid-year", QDateTime(QDate(2021, 6, 1), QTime(0, 0), QTimeZone::utc()), {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picker.selectedYear = c.selected;
        picker.menuNeedsUpdate();
        EXPECT_EQ(checked(picker), c.checkedRows);
        EXPECT_EQ(picker.menuAction()->isChecked(), c.parentOn);
    }
}

TEST(YearPickerMenuTest, choosing_a_row_records_the_year_and_sends_the_item_to_the_target)
{
    FakeSource source;
    source.rows = { { yearStart(2024), 3 }, { yearStart(2021), 1 } };
    FakeTarget target;
    YearPickerMenu picker(&source);
    picker.setTarget(&target);
    picker.action = QStringLiteral("datePickerChangedSelectionWithItem:");
    picker.menuNeedsUpdate();

    QAction* firstYear = picker.actions().at(2);
    firstYear->trigger();
    ASSERT_TRUE(picker.selectedYear.has_value());
    EXPECT_EQ(*picker.selectedYear, yearStart(2024));
    ASSERT_EQ(target.senders.size(), 1);
    EXPECT_EQ(target.senders.first(), firstYear);
    EXPECT_EQ(target.senders.first()->parent(), &picker);

    picker.actions().at(3)->trigger();
    EXPECT_EQ(*picker.selectedYear, yearStart(2021));
    picker.actions().at(0)->trigger();
    EXPECT_FALSE(picker.selectedYear.has_value());
    EXPECT_EQ(target.senders.size(), 3);
}

TEST(YearPickerMenuTest, years_read_in_gmt_whatever_the_local_zone)
{
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Pacific/Auckland");
    FakeSource source;
    source.rows = { { yearStart(2020), 1 } };
    YearPickerMenu picker(&source);
    picker.menuNeedsUpdate();
    EXPECT_EQ(picker.actions().at(2)->text(), QStringLiteral("2020\t1"));
    qputenv("TZ", previous);
}

} // namespace
