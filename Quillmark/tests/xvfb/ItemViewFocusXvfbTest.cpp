// Who a screen reader hears holding the keys in the program's lists and
// tables after clicks and keys: exactly one object, named, in the active
// window; the current cell of the view with the keys, never the view as
// well, never a cell of a view the keys have left; and the last focus the
// reader is told of names that object. Qt reads a view as soon as it tells
// a change (even while the view is being made), but only while a reader
// listens: the views are clicked in a second run of this program on a
// session bus of the test's own with the accessibility bus.

#include "Quillmark/Sidebar/QMXSideMenuTableView.h"

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/Popovers/QMXDatePickerViewController.h"

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"

#include "platform/testsupport/SelfProcess.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QStringList journals { QStringLiteral("Harbour"), QStringLiteral("Pier"), QStringLiteral("Lighthouse") };
const QStringList entries { QStringLiteral("Gulls at dawn"), QStringLiteral("Nets mended"),
    QStringLiteral("Storm warning") };

// A journal window's lists: the sidebar, a timeline, the date editor's
// month calendar and a field to type in, made while a reader listens.
struct ListsWindow {
    // Made before the program's first window, as a controller may make its
    // view: the sidebar is read before the window sets up the reading of lists.
    QMXSideMenuTableView* sidebar = new QMXSideMenuTableView;
    platform::Window window;
    QLineEdit* field = nullptr;
    InteractionTableView* timeline = nullptr;
    QStandardItemModel rows;
    QMXDatePickerViewController datePicker;

    ListsWindow()
    {
        auto* central = new QWidget;
        auto* layout = new QHBoxLayout(central);
        field = new QLineEdit;
        field->setAccessibleName(QStringLiteral("Name"));
        // A cell shows its journal's name in a label, as the sidebar's do.
        sidebar->dataSource().cellForRow = [](int row) {
            auto* cell = new QWidget;
            (new QHBoxLayout(cell))->addWidget(new QLabel(journals.value(row)));
            return cell;
        };
        sidebar->reloadData(int(journals.size()));
        timeline = new InteractionTableView;
        timeline->setAccessibleName(QStringLiteral("Entries"));
        for (const QString& words : entries)
            rows.appendRow(new QStandardItem(words));
        timeline->setModel(&rows);
        datePicker.setDate(QDateTime(QDate(2024, 6, 20), QTime(9, 0)));
        for (QWidget* part : std::initializer_list<QWidget*> { field, sidebar, timeline, datePicker.view() })
            layout->addWidget(part);
        window.setCentralWidget(central);
        window.resize(1100, 480);
        window.show();
        window.activateWindow();
    }
};

QString describe(QAccessibleInterface* node)
{
    return node ? QStringLiteral("%1 %2").arg(QString::number(node->role(), 16), node->text(QAccessible::Name))
                : QStringLiteral("(none)");
}

void focusedUnder(QAccessibleInterface* node, QList<QAccessibleInterface*>& found, int depth = 0)
{
    if (!node || depth > 40)
        return;
    if (node->state().focused)
        found << node;
    for (int i = 0; i < node->childCount(); ++i)
        focusedUnder(node->child(i), found, depth + 1);
}

// What is wrong with who has the keys in the window, as a reader finds
// out: none when exactly one object reads as focused, has a name and lies
// in the active window.
QStringList focusFaults(QWidget& window)
{
    QList<QAccessibleInterface*> focused;
    focusedUnder(QAccessible::queryAccessibleInterface(&window), focused);
    QStringList faults;
    if (focused.size() != 1) {
        QStringList read;
        for (QAccessibleInterface* node : focused)
            read << describe(node);
        faults
            << QStringLiteral("%1 objects read as focused: %2").arg(focused.size()).arg(read.join(QLatin1String(", ")));
        return faults;
    }
    if (focused.front()->text(QAccessible::Name).trimmed().isEmpty())
        faults << QStringLiteral("the focused %1 has no name").arg(describe(focused.front()));
    QWindow* shown = focused.front()->window();
    if (!shown || !shown->isActive())
        faults << QStringLiteral("the focused %1 is not in the active window").arg(describe(focused.front()));
    return faults;
}

QStringList focusedObjects(QWidget& window)
{
    QList<QAccessibleInterface*> focused;
    focusedUnder(QAccessible::queryAccessibleInterface(&window), focused);
    QStringList read;
    for (QAccessibleInterface* node : focused)
        read << describe(node);
    return read;
}

QTableView* dayGridOf(QMXDatePickerViewController& datePicker)
{
    return datePicker.calendarDatePicker()->findChild<QTableView*>();
}

void clickOn(QAbstractItemView* view, const QModelIndex& index)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// The grid's cell of `date` in the month it shows.
QModelIndex dayIndex(QTableView* grid, const QDate& date)
{
    QAbstractItemModel* model = grid->model();
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (index.data().toInt() == date.day() && (row > 1 || date.day() < 8) && (row < 5 || date.day() > 14))
                return index;
        }
    }
    return {};
}

// The objects the program told a reader took the focus, in order.
QStringList* toldFocus = nullptr;

void recordFocus(QAccessibleEvent* event)
{
    if (toldFocus && event->type() == QAccessible::Focus)
        *toldFocus << describe(event->accessibleInterface());
}

struct FocusStep {
    const char* action;
    std::function<void()> act;
    // The object that must alone read as focused, then; none while another
    // window is active.
    std::function<QString()> holder;
};

} // namespace

// Runs only as the second process, on the accessibility bus.
TEST(ItemViewFocusOnTheBus, DISABLED_one_object_reads_as_focused_after_each_click_and_key)
{
    QM_REQUIRE_XVFB();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000))
        << "the accessibility bus never listened";
    ListsWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    QProcess other;
    QTableView* grid = dayGridOf(w.datePicker);
    ASSERT_NE(grid, nullptr);
    const auto sidebarCell = [&](int row) {
        return describe(QAccessible::queryAccessibleInterface(w.sidebar)->tableInterface()->cellAt(row, 0));
    };
    const auto timelineRow = [&](int row) {
        return describe(QAccessible::queryAccessibleInterface(w.timeline)->tableInterface()->cellAt(row, 0));
    };
    const auto day = [](const QDate& date) {
        return QStringLiteral("%1 %2").arg(
            QString::number(QAccessible::Cell, 16), QLocale().toString(date, QLocale::LongFormat));
    };
    const FocusStep steps[] = {
        { "a click on a sidebar row", [&] { clickOn(w.sidebar, w.sidebar->model()->index(1, 0)); },
            [&] { return sidebarCell(1); } },
        { "Down in the sidebar", [&] { QTest::keyClick(w.sidebar, Qt::Key_Down); }, [&] { return sidebarCell(2); } },
        { "a click into the field beside the sidebar", [&] { QTest::mouseClick(w.field, Qt::LeftButton); },
            [&] { return describe(QAccessible::queryAccessibleInterface(w.field)); } },
        { "a click on a timeline row", [&] { clickOn(w.timeline, w.rows.index(0, 0)); },
            [&] { return timelineRow(0); } },
        { "Down in the timeline", [&] { QTest::keyClick(w.timeline, Qt::Key_Down); }, [&] { return timelineRow(1); } },
        { "a click on a day of the month calendar", [&] { clickOn(grid, dayIndex(grid, QDate(2024, 6, 12))); },
            [&] { return day(QDate(2024, 6, 12)); } },
        { "Right in the month calendar", [&] { QTest::keyClick(grid, Qt::Key_Right); },
            [&] { return day(QDate(2024, 6, 13)); } },
        { "a click into the field", [&] { QTest::mouseClick(w.field, Qt::LeftButton); },
            [&] { return describe(QAccessible::queryAccessibleInterface(w.field)); } },
        // As the date editor does when it opens.
        { "the keys given to the month calendar",
            [&] { w.datePicker.initialFirstResponder()->setFocus(Qt::OtherFocusReason); },
            [&] { return day(QDate(2024, 6, 13)); } },
        { "a click back on the sidebar", [&] { clickOn(w.sidebar, w.sidebar->model()->index(0, 0)); },
            [&] { return sidebarCell(0); } },
        // A window of another program comes over the lists: none of them
        // has the keys.
        { "another program's window made active",
            [&] {
                other.start(QStringLiteral("xmessage"), { QStringLiteral("Weather at the harbour") });
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        platform::uitest::runTool(QStringLiteral("xdotool"),
                            { QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--class"),
                                QStringLiteral("xmessage"), QStringLiteral("windowactivate") });
                        return !w.window.isActiveWindow();
                    },
                    10000))
                    << "the other window never took the activation";
            },
            [] { return QString(); } },
    };
    QStringList told;
    toldFocus = &told;
    QAccessible::installUpdateHandler(&recordFocus);
    for (const FocusStep& step : steps) {
        SCOPED_TRACE(step.action);
        told.clear();
        step.act();
        const QString holder = step.holder();
        const QStringList expected = holder.isNull() ? QStringList {} : QStringList { holder };
        const bool settled = QTest::qWaitFor([&] { return focusedObjects(w.window) == expected; }, 5000);
        EXPECT_TRUE(settled) << "expected [" << expected.join(QLatin1String(", ")).toStdString()
                             << "] focused, read: " << focusedObjects(w.window).join(QLatin1String(", ")).toStdString();
        if (!holder.isNull()) {
            EXPECT_EQ(focusFaults(w.window), QStringList {});
            // A reader hears the focus move to it, the last it is told of.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty() && told.back() == holder; }, 5000))
                << "expected the last focus told to be " << holder.toStdString()
                << "; told: " << told.join(QLatin1String(", ")).toStdString();
        }
    }
    QAccessible::installUpdateHandler(nullptr);
    toldFocus = nullptr;
    other.kill();
    other.waitForFinished();
}

TEST(ItemViewFocus, one_object_reads_as_focused_in_lists_and_tables_while_a_reader_listens)
{
    QM_REQUIRE_XVFB();
    const accessibilityprobe::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no session bus";
    const testsupport::SelfRun run
        = testsupport::runSelf(QStringLiteral("ItemViewFocusOnTheBus.DISABLED_*"), bus.programEnvironment());
    EXPECT_TRUE(run.succeeded() && run.output.contains(QStringLiteral("[  PASSED  ] 1 test.")))
        << run.output.toStdString();
}
