// A bar presented as a tab list, as the accessibility layer reads it: the
// bar a page tab list, its checkable buttons page tabs named by their text
// with only the checked one selected, and pressing a tab checks it; other
// bars and buttons keep their usual reading.

#include "QMXKit/Controls/QMXKitAccessibility.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(QMXKitAccessibility, the_bar_is_a_page_tab_list_and_its_buttons_page_tabs_with_the_checked_one_selected)
{
    QToolBar bar;
    QMXKitAccessibility::presentAsTabList(&bar);
    auto* group = new QActionGroup(&bar);
    QList<QAction*> actions;
    for (const char* name : { "General", "Appearance", "Sync" }) {
        QAction* action = bar.addAction(QString::fromLatin1(name));
        action->setCheckable(true);
        group->addAction(action);
        actions.append(action);
    }
    actions.at(1)->setChecked(true);
    QToolBar plain;
    QAction* other = plain.addAction(QStringLiteral("Bold"));
    other->setCheckable(true);
    bar.show();
    plain.show();

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    for (int index = 0; index < actions.size(); ++index) {
        QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(bar.widgetForAction(actions.at(index)));
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->role(), QAccessible::PageTab) << index;
        EXPECT_EQ(tab->text(QAccessible::Name), actions.at(index)->text());
        EXPECT_EQ(bool(tab->state().selected), index == 1) << index;
        EXPECT_FALSE(tab->state().checkable) << "a tab is not read as a check box";
    }
    QAccessibleInterface* sync = QAccessible::queryAccessibleInterface(bar.widgetForAction(actions.at(2)));
    ASSERT_TRUE(sync->actionInterface());
    sync->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(actions.at(2)->isChecked());
    EXPECT_TRUE(sync->state().selected);

    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(plain.widgetForAction(other));
    ASSERT_TRUE(button);
    EXPECT_NE(button->role(), QAccessible::PageTab) << "other bars keep their reading";
}

} // namespace
