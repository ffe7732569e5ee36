// Exactly one object of a window is focused for screen readers: the focus
// widget, or the current row of a list of ours that has the keyboard; not
// the widgets whose focus proxy it is, not a scroll area's viewport, not a
// list's current row while the keyboard is elsewhere. The rows still read
// as Qt reads them: name, description, selection and the "Toggle" action.
#include "platform/ui/accessibility/AccessibleFocus.h"
#include "platform/ui/accessibility/ItemViewAccessible.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A list and a table of ours, as the program's views are.
class FocusList : public QListView {
    Q_OBJECT
public:
    explicit FocusList(QWidget* parent = nullptr)
        : QListView(parent)
    {
        platform::itemviewaccessible::readTrueFocus(this);
    }
};

class FocusTable : public QTableView {
    Q_OBJECT
public:
    explicit FocusTable(QWidget* parent = nullptr)
        : QTableView(parent)
    {
        platform::itemviewaccessible::readTrueFocus(this);
    }
};

// A view that hands its focus to the field inside it.
class FocusHolder : public QWidget {
    Q_OBJECT
public:
    explicit FocusHolder(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        field = new QLineEdit(this);
        field->setAccessibleName(QStringLiteral("Field"));
        setFocusProxy(field);
        new QVBoxLayout(this);
        layout()->addWidget(field);
    }
    QLineEdit* field;
};

class FocusArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit FocusArea(QWidget* parent = nullptr)
        : QAbstractScrollArea(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
};

struct FocusWindow {
    QWidget window;
    FocusHolder* holder;
    FocusArea* area;
    FocusList* list;
    FocusTable* table;
    // Qt's own tree, as the shortcuts window shows its commands in groups.
    QTreeWidget* tree;
    QPushButton* button;
    QStandardItemModel rows;
    QStandardItemModel cells;

    FocusWindow()
    {
        platform::accessiblefocus::install();
        auto* layout = new QVBoxLayout(&window);
        holder = new FocusHolder;
        area = new FocusArea;
        list = new FocusList;
        table = new FocusTable;
        tree = new QTreeWidget;
        button = new QPushButton(QStringLiteral("Done"));
        for (QWidget* widget : std::initializer_list<QWidget*> { holder, area, list, table, tree, button })
            layout->addWidget(widget);
        for (const char* name : { "Harbour", "Pier", "Lighthouse" }) {
            auto* row = new QStandardItem(QString::fromLatin1(name));
            row->setData(QStringLiteral("Entry %1").arg(QLatin1String(name)), Qt::AccessibleDescriptionRole);
            rows.appendRow(row);
            cells.appendRow(new QStandardItem(QString::fromLatin1(name)));
        }
        list->setModel(&rows);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        table->setModel(&cells);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setCurrentIndex(rows.index(1, 0));
        table->setCurrentIndex(cells.index(2, 0));
        tree->setColumnCount(2);
        tree->setHeaderLabels({ QStringLiteral("Command"), QStringLiteral("Shortcut") });
        for (const char* group : { "File", "Edit" }) {
            auto* top = new QTreeWidgetItem(tree, { QString::fromLatin1(group) });
            for (const char* command : { "New", "Close" })
                new QTreeWidgetItem(top,
                    { QStringLiteral("%1 %2").arg(QLatin1String(group), QLatin1String(command)),
                        QStringLiteral("Ctrl+W") });
        }
        tree->expandAll();
        tree->collapseItem(tree->topLevelItem(1));
        tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        window.resize(400, 800);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

void focusedUnder(QAccessibleInterface* node, QStringList& found, int depth = 0)
{
    if (!node || depth > 30)
        return;
    if (node->state().focused)
        found << QStringLiteral("%1 %2").arg(QString::number(node->role(), 16), node->text(QAccessible::Name));
    for (int i = 0; i < node->childCount(); ++i)
        focusedUnder(node->child(i), found, depth + 1);
}

// Every object of the window that reads as focused.
QStringList focusedObjects(QWidget& window)
{
    QStringList found;
    focusedUnder(QAccessible::queryAccessibleInterface(&window), found);
    return found;
}

QString describe(QAccessibleInterface* node)
{
    return node ? QStringLiteral("%1 %2").arg(QString::number(node->role(), 16), node->text(QAccessible::Name))
                : QStringLiteral("(none)");
}

} // namespace

TEST(AccessibleFocus, exactly_the_focus_widget_or_its_views_current_row_reads_as_focused)
{
    FocusWindow w;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.list);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w.table);
    const struct {
        const char* name;
        QWidget* focus;
        QString focused;
    } cases[] = {
        { "the field inside the view that hands it the focus", w.holder,
            describe(QAccessible::queryAccessibleInterface(w.holder->field)) },
        { "the scroll area, not its viewport", w.area, describe(QAccessible::queryAccessibleInterface(w.area)) },
        { "the list's current row, not the list", w.list, describe(list->child(1)) },
        { "the table's current row, not the table", w.table, describe(table->tableInterface()->cellAt(2, 0)) },
        { "the tree's current row, not the tree", w.tree,
            describe(QAccessible::queryAccessibleInterface(w.tree)->tableInterface()->cellAt(2, 0)) },
        { "a button, with no row of any view", w.button, describe(QAccessible::queryAccessibleInterface(w.button)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
        EXPECT_EQ(focusedObjects(w.window), QStringList { c.focused });
    }
    // A list without a current row is itself the focus.
    w.list->setFocus();
    w.list->selectionModel()->clearCurrentIndex();
    EXPECT_EQ(focusedObjects(w.window), QStringList { describe(list) });
    // Nor does a tree's current row read as focused while the keys are elsewhere.
    w.button->setFocus();
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(w.tree)->tableInterface()->cellAt(2, 0)->state().focused);
}

TEST(AccessibleFocus, a_views_new_current_row_is_told_as_the_focus_only_while_the_view_has_the_keys)
{
    FocusWindow w;
    const struct {
        const char* name;
        QAbstractItemView* view;
        QWidget* focus;
        bool astray;
    } cases[] = {
        { "the list with the keys", w.list, w.list, false },
        { "the list while a button has them", w.list, w.button, true },
        { "the tree while the table has them", w.tree, w.table, true },
        { "the tree with the keys", w.tree, w.tree, false },
        // The table's rows follow the button's keys (as a picker's rows
        // follow its search field).
        { "the table while the button it follows has them", w.table, w.button, false },
        { "the table while the list has them", w.table, w.list, true },
    };
    platform::itemviewaccessible::rowsFollowKeysOf(w.table, w.button);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == c.focus; }));
        QAccessibleEvent row(c.view, QAccessible::Focus);
        row.setChild(1);
        EXPECT_EQ(platform::itemviewaccessible::tellsFocusAstray(&row), c.astray);
        // The view itself taking the keys is told as ever.
        QAccessibleEvent view(c.view, QAccessible::Focus);
        EXPECT_FALSE(platform::itemviewaccessible::tellsFocusAstray(&view));
    }
}

TEST(AccessibleFocus, a_trees_rows_are_its_shown_items_in_order)
{
    FocusWindow w;
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(w.tree);
    ASSERT_EQ(tree->role(), QAccessible::Tree);
    // File, its two commands, and Edit folded: four rows under the header's.
    ASSERT_EQ(tree->tableInterface()->rowCount(), 4);
    EXPECT_EQ(tree->childCount(), (4 + 1) * 2);
    const struct {
        int row;
        int column;
        const char* name;
        bool expandable;
        bool expanded;
    } rows[] = {
        { 0, 0, "File", true, true },
        { 1, 0, "File New", false, false },
        { 2, 1, "Ctrl+W", false, false },
        { 3, 0, "Edit", true, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QAccessibleInterface* cell = tree->tableInterface()->cellAt(row.row, row.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), QAccessible::TreeItem);
        EXPECT_EQ(cell->text(QAccessible::Name), QString::fromLatin1(row.name));
        EXPECT_EQ(tree->indexOfChild(cell), (row.row + 1) * 2 + row.column);
        EXPECT_EQ(tree->child((row.row + 1) * 2 + row.column), cell);
        EXPECT_EQ(bool(cell->state().expandable), row.expandable);
        EXPECT_EQ(bool(cell->state().expanded), row.expanded);
    }
    EXPECT_EQ(tree->child(0)->text(QAccessible::Name), QStringLiteral("Command"));
    // Edit unfolded: its commands come after it.
    w.tree->expandItem(w.tree->topLevelItem(1));
    EXPECT_EQ(tree->tableInterface()->rowCount(), 6);
    EXPECT_EQ(tree->tableInterface()->cellAt(4, 0)->text(QAccessible::Name), QStringLiteral("Edit New"));
}

TEST(AccessibleFocus, the_rows_read_as_qt_reads_them_and_toggle_selects)
{
    FocusWindow w;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.list);
    ASSERT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 3);
    QAccessibleInterface* pier = list->child(1);
    ASSERT_NE(pier, nullptr);
    EXPECT_EQ(pier->role(), QAccessible::ListItem);
    EXPECT_EQ(pier->text(QAccessible::Name), QStringLiteral("Pier"));
    EXPECT_EQ(pier->text(QAccessible::Description), QStringLiteral("Entry Pier"));
    EXPECT_EQ(pier->parent(), list);
    EXPECT_EQ(list->indexOfChild(pier), 1);
    EXPECT_EQ(list->child(1), pier) << "the same object each time";
    w.list->clearSelection();
    EXPECT_FALSE(pier->state().selected);
    ASSERT_NE(pier->actionInterface(), nullptr);
    pier->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(w.list->selectionModel()->isSelected(w.rows.index(1, 0)));
    EXPECT_TRUE(pier->state().selected);
    EXPECT_TRUE(pier->rect().intersects(list->rect()));
    pier->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(w.list->selectionModel()->isSelected(w.rows.index(1, 0))) << "toggled again, let go";
    // A row removed and one put in its place: the child reads the new row.
    w.rows.removeRow(1);
    w.rows.insertRow(1, new QStandardItem(QStringLiteral("Quay")));
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("Quay"));

    // A table counts its headers first, as Qt does, hidden or not.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w.table);
    ASSERT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->childCount(), (3 + 1) * (1 + 1));
    QAccessibleInterface* cell = table->tableInterface()->cellAt(2, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Lighthouse"));
    EXPECT_EQ(table->indexOfChild(cell), (2 + 1) * 2 + 1);
    EXPECT_EQ(table->child((2 + 1) * 2 + 1), cell);
}

TEST(AccessibleFocus, a_row_whose_data_changes_stays_the_object_a_reader_holds)
{
    FocusWindow w;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.list);
    QAccessibleInterface* pier = list->child(1);
    ASSERT_NE(pier, nullptr);
    const QAccessible::Id held = QAccessible::uniqueId(pier);
    // A star on the row: the model's data changes and the view tells the
    // reader, who asks the object it holds for its new description.
    w.rows.item(1)->setData(QStringLiteral("Starred, Entry Pier"), Qt::AccessibleDescriptionRole);
    QAccessibleTableModelChangeEvent changed(w.list, QAccessibleTableModelChangeEvent::DataChanged);
    changed.setFirstRow(1);
    changed.setLastRow(1);
    list->tableInterface()->modelChange(&changed);
    EXPECT_EQ(QAccessible::accessibleInterface(held), pier) << "the row read before the change went away";
    EXPECT_EQ(list->child(1), pier);
    EXPECT_EQ(pier->text(QAccessible::Description), QStringLiteral("Starred, Entry Pier"));
    // A row put in above it moves the rows: they are read again.
    w.rows.insertRow(0, new QStandardItem(QStringLiteral("Buoy")));
    QAccessibleTableModelChangeEvent inserted(w.list, QAccessibleTableModelChangeEvent::RowsInserted);
    inserted.setFirstRow(0);
    inserted.setLastRow(0);
    list->tableInterface()->modelChange(&inserted);
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), QStringLiteral("Pier"));
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Buoy"));
}

#include "AccessibleFocusTest.moc"
