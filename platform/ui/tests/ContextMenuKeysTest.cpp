// The keyboard's context-menu keys: Shift+F10 gives the focused widget the
// keyboard's context-menu event (as the Menu key does), other F10 presses
// stay keys; a list whose rows are widgets hands it to its current row's.

#include "platform/ui/ContextMenuKeys.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::ContextMenuKeys;

namespace {

// Counts the context-menu events it is given, and the keys it is left.
class MenuTaker : public QWidget {
public:
    explicit MenuTaker(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    QList<QContextMenuEvent::Reason> reasons;
    QList<int> keys;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        reasons.append(event->reason());
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

} // namespace

TEST(ContextMenuKeys, shift_f10_gives_the_focused_widget_the_keyboards_menu_event)
{
    platform::Window window;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* first = new MenuTaker;
    auto* second = new MenuTaker;
    layout->addWidget(first);
    layout->addWidget(second);
    window.setCentralWidget(content);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    second->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(second->hasFocus());

    const struct {
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {
        { Qt::ShiftModifier, true },
        { Qt::NoModifier, false },
        { Qt::ControlModifier | Qt::ShiftModifier, false },
        { Qt::AltModifier | Qt::ShiftModifier, false },
    };
    for (const auto& c : cases) {
        second->reasons.clear();
        second->keys.clear();
        QTest::keyClick(second, Qt::Key_F10, c.modifiers);
        EXPECT_EQ(second->reasons, c.opens ? QList { QContextMenuEvent::Keyboard } : QList<QContextMenuEvent::Reason>())
            << int(c.modifiers);
        // The modifiers' own presses come too; F10 itself only when no menu opened.
        EXPECT_EQ(second->keys.count(Qt::Key_F10), c.opens ? 0 : 1) << int(c.modifiers);
    }
    EXPECT_TRUE(first->reasons.isEmpty());
}

TEST(ContextMenuKeys, a_list_hands_the_keyboards_menu_to_its_current_rows_widget)
{
    platform::Window window;
    auto* list = new QListWidget;
    window.setCentralWidget(list);
    QList<MenuTaker*> cells;
    for (int row = 0; row < 3; ++row) {
        list->addItem(QString::number(row));
        cells.append(new MenuTaker);
        list->setItemWidget(list->item(row), cells.last());
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    list->setCurrentItem(nullptr);
    list->clearSelection();
    EXPECT_FALSE(ContextMenuKeys::openOnCurrentRow(list)) << "no current row";
    list->setCurrentRow(2);
    EXPECT_TRUE(ContextMenuKeys::openOnCurrentRow(list));
    EXPECT_EQ(cells[2]->reasons, QList { QContextMenuEvent::Keyboard });
    EXPECT_TRUE(cells[0]->reasons.isEmpty() && cells[1]->reasons.isEmpty());
    // Without a current row, the first selected one.
    list->setCurrentItem(nullptr);
    list->clearSelection();
    list->item(1)->setSelected(true);
    EXPECT_TRUE(ContextMenuKeys::openOnCurrentRow(list));
    EXPECT_EQ(cells[1]->reasons, QList { QContextMenuEvent::Keyboard });
}

TEST(ContextMenuKeys, a_menu_opened_from_the_keyboard_starts_at_its_first_item)
{
    ContextMenuKeys::install();
    struct Case {
        bool byKey;
        bool firstItemActive;
    };
    for (const Case c : { Case { true, true }, Case { false, false } }) {
        MenuTaker taker;
        taker.show();
        QApplication::setActiveWindow(&taker);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&taker));
        if (c.byKey)
            QTest::keyClick(&taker, Qt::Key_Menu);
        else
            QTest::mouseClick(&taker, Qt::RightButton);
        QMenu menu;
        QAction* title = menu.addAction(QStringLiteral("Entry"));
        title->setEnabled(false);
        menu.addSeparator();
        QAction* open = menu.addAction(QStringLiteral("Open"));
        QAction* other = menu.addAction(QStringLiteral("Open in New Window"));
        menu.popup(taker.mapToGlobal(QPoint(5, 5)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
        if (c.firstItemActive)
            EXPECT_TRUE(QTest::qWaitFor([&] { return menu.activeAction() == open; }))
                << "the first enabled item is where the keys are";
        else
            EXPECT_EQ(menu.activeAction(), nullptr) << "a menu opened by the mouse starts at no item";
        EXPECT_EQ(open->text(), QStringLiteral("Open")) << "the items keep their texts";
        EXPECT_EQ(other->text(), QStringLiteral("Open in New Window"));
        menu.close();
    }
}
