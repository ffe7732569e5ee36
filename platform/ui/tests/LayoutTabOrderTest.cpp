// Tab goes through the layout in reading order.
#include "platform/ui/LayoutTabOrder.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Builds one small widget tree per case and checks both the list of tab stops read from its layout
// and the window's focus chain once that order has been applied. An OrderCase pairs a builder with
// the object names expected; the test runs the builder on a fresh child widget, asks
// tabStopsAlongLayout for the order, then calls orderTabsAlongLayout and walks the chain. Widgets
// are compared by object name, so a builder has to name whatever it expects as a stop. The PrintTo
// overloads make lists and cases readable in test output.
void PrintTo(const QStringList& names, std::ostream* out)
{
    *out << '{' << names.join(QStringLiteral(", ")).toStdString() << '}';
}

using namespace platform;

namespace {

// Hands the widget back as a plain QWidget*, so that naming fits inside an addWidget or addRow
// call. The derived type is lost, which is enough for builders that just place or hide the widget.
QWidget* named(QWidget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Each builder makes its widgets in an order other than the layout's, so
// the order of creation (Qt's own tab order) fails every case.
struct OrderCase {
    const char* name;
    std::function<void(QWidget* root)> build;
    QStringList expected;
};

// The widgets are made in the order open, journal, record, clear, while the rows read record,
// clear, open, journal.
void formWithLateField(QWidget* root)
{
    auto* form = new QFormLayout(root);
    auto* placeholder = new QWidget(root);
    form->addRow(QStringLiteral("Shortcut:"), placeholder);
    form->addRow(QStringLiteral("Open:"), named(new QComboBox(root), "open"));
    form->addRow(QStringLiteral("Journal:"), named(new QComboBox(root), "journal"));
    // Made last, in the first row, inside a container of its own.
    auto* row = new QHBoxLayout(placeholder);
    row->addWidget(named(new QPushButton(QStringLiteral("Record"), placeholder), "record"));
    row->addWidget(named(new QPushButton(QStringLiteral("x"), placeholder), "clear"));
}

// Reading order is by row and then by column: (0,0), (0,1), (1,0), (1,1), almost the reverse of
// the order in which the fields are added.
void gridFilledOutOfOrder(QWidget* root)
{
    auto* grid = new QGridLayout(root);
    grid->addWidget(named(new QLineEdit(root), "bottom-right"), 1, 1);
    grid->addWidget(named(new QLineEdit(root), "top-right"), 0, 1);
    grid->addWidget(named(new QLineEdit(root), "bottom-left"), 1, 0);
    // A label takes no Tab focus, so it must not turn up between top-right and bottom-left. It has
    // no object name and would show as an empty entry in the list.
    grid->addWidget(new QLabel(QStringLiteral("no stop"), root), 0, 2);
    grid->addWidget(named(new QLineEdit(root), "top-left"), 0, 0);
}

void boxesWithHiddenAndNested(QWidget* root)
{
    auto* column = new QVBoxLayout(root);
    auto* later = named(new QSpinBox(root), "minutes");
    auto* first = named(new QCheckBox(QStringLiteral("Lock"), root), "lock");
    // Hidden widgets keep their place in the order: this one is still expected, as the last stop.
    auto* hidden = named(new QCheckBox(QStringLiteral("Fingerprint"), root), "fingerprint");
    hidden->hide();
    auto* row = new QHBoxLayout;
    row->addWidget(first);
    row->addWidget(later);
    row->addWidget(new QLabel(QStringLiteral("minutes"), root));
    column->addWidget(hidden);
    // Inserting at index 0 puts the row above the check box that was added before it, so the
    // position in the layout counts and not the order of the add calls.
    column->insertLayout(0, row);
}

void reversedBox(QWidget* root)
{
    // In a BottomToTop box the first widget added is the lowest. Going by item index would give
    // bottom, top; reading order is top, bottom.
    auto* row = new QBoxLayout(QBoxLayout::BottomToTop, root);
    row->addWidget(named(new QPushButton(QStringLiteral("Bottom"), root), "bottom"));
    row->addWidget(named(new QPushButton(QStringLiteral("Top"), root), "top"));
}

// Found by argument-dependent lookup, so it has to stay in the namespace of OrderCase. Without it
// GoogleTest would print the parameter as raw bytes.
void PrintTo(const OrderCase& orderCase, std::ostream* out)
{
    *out << orderCase.name;
}

class LayoutTabOrderTest : public testing::TestWithParam<OrderCase> { };

QStringList namesOf(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (const QWidget* widget : widgets)
        names.append(widget->objectName());
    return names;
}

TEST_P(LayoutTabOrderTest, tab_goes_through_the_layout_in_reading_order)
{
    // The view sits in a window under a bar that Tab reaches first, as a
    // pane does.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(named(new QLineEdit(&window), "bar"));
    auto* root = new QWidget(&window);
    column->addWidget(root);
    GetParam().build(root);
    // Checked before the chain is touched, so a failure here lies in reading the layout and one
    // further down in applying the order.
    EXPECT_EQ(namesOf(tabStopsAlongLayout(root)), GetParam().expected);

    orderTabsAlongLayout(root);
    // The window's chain from the window on, with the stops in it only.
    QList<QWidget*> chained;
    const QStringList wanted = QStringList { QStringLiteral("bar") } + GetParam().expected;
    // The focus chain is a ring, so the walk ends when it is back at the window. Containers,
    // labels and the inner parts of a spin box are in the ring too and are passed over by name.
    for (QWidget* at = window.nextInFocusChain(); at && at != &window; at = at->nextInFocusChain()) {
        if (wanted.contains(at->objectName()) && !chained.contains(at))
            chained.append(at);
    }
    EXPECT_EQ(namesOf(chained), wanted);
}

// The last argument turns a case's name into part of the test's name, so the names must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTabOrderTest,
    testing::Values(
        OrderCase { "form_with_a_late_field", &formWithLateField, { "record", "clear", "open", "journal" } },
        OrderCase { "grid_filled_out_of_order", &gridFilledOutOfOrder,
            { "top-left", "top-right", "bottom-left", "bottom-right" } },
        OrderCase {
            "boxes_with_a_hidden_and_a_nested_row", &boxesWithHiddenAndNested, { "lock", "minutes", "fingerprint" } },
        OrderCase { "a_box_laid_out_bottom_to_top", &reversedBox, { "top", "bottom" } }),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

} // namespace
