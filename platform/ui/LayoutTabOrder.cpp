// Setting a view's tab order by its layout: rows top to bottom, each leading to trailing, hidden
// widgets included.
#include "platform/ui/LayoutTabOrder.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// Declared ahead because it and collectFromLayout call each other: layouts hold widgets, and
// widgets can carry layouts of their own.
void collectFromWidget(QWidget* widget, QList<QWidget*>& stops);

// A layout's items in reading order: grids and forms by row, then column
// (a form's label before its field); boxes in their own direction.
QList<QLayoutItem*> itemsInReadingOrder(QLayout* layout)
{
    struct Placed {
        int row;
        int column;
        QLayoutItem* item;
    };
    QList<Placed> placed;
    const int count = layout->count();
    auto* grid = qobject_cast<QGridLayout*>(layout);
    auto* form = qobject_cast<QFormLayout*>(layout);
    auto* box = qobject_cast<QBoxLayout*>(layout);
    const bool reversed
        = box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop);
    for (int index = 0; index < count; ++index) {
        // Outside grids and forms every item stays in row 0 and its index serves as the column. In
        // a reversed box of three, index 0 gets column 2 and index 2 gets column 0, so the item
        // added last is read first.
        Placed here { 0, reversed ? count - 1 - index : index, layout->itemAt(index) };
        if (grid) {
            int rowSpan = 0;
            int columnSpan = 0;
            // The call requires the spans, but they play no part in the order: an item covering
            // several cells sorts by its top left one.
            grid->getItemPosition(index, &here.row, &here.column, &rowSpan, &columnSpan);
        } else if (form) {
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(index, &here.row, &role);
            here.column = int(role);
        }
        if (here.item)
            placed.append(here);
    }
    // Stable, so items sharing a cell keep the order of their indexes.
    std::stable_sort(placed.begin(), placed.end(),
        [](const Placed& a, const Placed& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    QList<QLayoutItem*> items;
    items.reserve(placed.size());
    for (const Placed& here : placed)
        items.append(here.item);
    return items;
}

void collectFromLayout(QLayout* layout, QList<QWidget*>& stops)
{
    // Spacers have neither a widget nor a layout and drop out here.
    for (QLayoutItem* item : itemsInReadingOrder(layout)) {
        if (QWidget* widget = item->widget())
            collectFromWidget(widget, stops);
        else if (QLayout* inner = item->layout())
            collectFromLayout(inner, stops);
    }
}

void collectFromWidget(QWidget* widget, QList<QWidget*>& stops)
{
    // Another window has a chain of its own.
    if (widget->isWindow())
        return;
    // The test is on the Tab bit, so StrongFocus and WheelFocus pass too. A container goes in
    // before its contents, and a widget met twice keeps its first place.
    if ((widget->focusPolicy() & Qt::TabFocus) && !stops.contains(widget))
        stops.append(widget);
    // The scrolled widget sits in the viewport, not in a layout of the scroll area, so it has to
    // be visited explicitly.
    if (auto* scrolled = qobject_cast<QScrollArea*>(widget); scrolled && scrolled->widget())
        collectFromWidget(scrolled->widget(), stops);
    if (QLayout* layout = widget->layout())
        collectFromLayout(layout, stops);
}

} // namespace

QList<QWidget*> tabStopsAlongLayout(QWidget* root)
{
    QList<QWidget*> stops;
    if (!root)
        return stops;
    // Root itself is never a stop, and it may be a window, since the window test applies only to
    // widgets below it.
    if (QLayout* layout = root->layout())
        collectFromLayout(layout, stops);
    if (auto* scrolled = qobject_cast<QScrollArea*>(root); scrolled && scrolled->widget())
        collectFromWidget(scrolled->widget(), stops);
    return stops;
}

void orderTabsAlongLayout(QWidget* root)
{
    const QList<QWidget*> stops = tabStopsAlongLayout(root);
    // Stops A, B, C give the calls (A, B), then (B, C). Going forwards matters, as each call puts
    // its second widget behind one already placed. With fewer than two stops nothing is called.
    for (qsizetype index = 1; index < stops.size(); ++index)
        QWidget::setTabOrder(stops[index - 1], stops[index]);
}

} // namespace platform
