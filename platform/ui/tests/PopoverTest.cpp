// Popovers: anchoring and turning sides, content size, closing by behaviour and Escape, keyboard
// focus, and screen reader names.
#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QAccessible>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Opens popovers from a real window and checks their place and size, the clicks and keys that
// close them, where the focus goes and what screen readers are told. PopoverFixture provides the
// window with its anchor button, a second window to click in, and a popover holding LabelContent.
// A test shows the popover on the anchor, drives it with QTest events and then reads its state;
// table cases build a fresh fixture, so that no case inherits an open popover. LabelContent has
// nothing that takes focus, and the keyboard test brings content with a field instead.
class LabelContent : public ViewController {
protected:
    QWidget* loadView() override
    {
        auto* view = new QWidget;
        view->setMinimumSize(120, 80);
        return view;
    }
};

// Members are destroyed in reverse order, so the popover goes before the content and the windows
// it refers to. Keep it last.
struct PopoverFixture {
    Window window;
    QPushButton* anchor = new QPushButton(QStringLiteral("Tags"));
    QPushButton* elsewhere = new QPushButton(QStringLiteral("Other"));
    Window other;
    LabelContent content;
    Popover popover;

    PopoverFixture()
    {
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        // The layout makes both buttons children of the central widget, so the fixture deletes
        // neither.
        layout->addWidget(anchor);
        layout->addWidget(elsewhere);
        window.setCentralWidget(central);
        window.setGeometry(100, 100, 400, 300);
        // The first window covers x from 100 to 499, so this one does not overlap it.
        other.setGeometry(600, 100, 200, 200);
        window.show();
        other.show();
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
        // hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        popover.setContentViewController(&content);
    }
};

} // namespace

TEST(Popover, shows_anchored_below_its_view_and_reports_its_life)
{
    PopoverFixture fixture;
    QStringList events;
    QObject::connect(&fixture.popover, &Popover::willShow, [&] { events << QStringLiteral("willShow"); });
    QObject::connect(&fixture.popover, &Popover::didShow, [&] { events << QStringLiteral("didShow"); });
    QObject::connect(&fixture.popover, &Popover::willClose, [&] { events << QStringLiteral("willClose"); });
    QObject::connect(&fixture.popover, &Popover::didClose, [&] { events << QStringLiteral("didClose"); });
    // The empty first argument anchors the popover to the whole button; the position checks below
    // use the button's full rectangle.
    fixture.popover.show({}, fixture.anchor, Popover::Edge::Bottom);
    ASSERT_TRUE(fixture.popover.isShown());
    // The pointer is used again after close(), so the popover's window has to outlive closing and
    // merely be hidden.
    QWidget* window = fixture.popover.popoverWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(fixture.popover.appliedEdge(), Popover::Edge::Bottom);
    const QRect anchor(fixture.anchor->mapToGlobal(QPoint()), fixture.anchor->size());
    // QRect::bottom() is the last row inside the rectangle, so a greater top means that the two do
    // not overlap.
    EXPECT_GT(window->geometry().top(), anchor.bottom());
    // One pixel of slack covers the rounding of QRect::center() for even widths.
    EXPECT_NEAR(window->geometry().center().x(), anchor.center().x(), 1);
    EXPECT_TRUE(fixture.content.isViewAppeared());
    fixture.popover.close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(fixture.content.isViewAppeared());
    EXPECT_EQ(events, (QStringList { "willShow", "didShow", "willClose", "didClose" }));
}

TEST(Popover, turns_to_the_other_side_where_the_screen_ends)
{
    PopoverFixture fixture;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The window starts 60 pixels above the end of the usable screen, which leaves less than that
    // below the anchor, while the popover needs 150 for its content alone.
    fixture.window.setGeometry(200, available.bottom() - 60, 300, 50);
    // Lets the move take effect before the anchor's place on the screen is read.
    QTest::qWait(0);
    fixture.popover.setContentSize(QSize(200, 150));
    fixture.popover.show({}, fixture.anchor, Popover::Edge::Bottom);
    // The edge asked for was Bottom; appliedEdge tells the one in use.
    EXPECT_EQ(fixture.popover.appliedEdge(), Popover::Edge::Top);
    EXPECT_TRUE(available.contains(fixture.popover.popoverWindow()->geometry()));
}

TEST(Popover, its_content_gets_exactly_the_size_it_asks_for)
{
    // The frame's border and margins come on top of the content, whatever
    // the style draws.
    PopoverFixture fixture;
    // The second size is wider but lower than the first, so one left over from the earlier showing
    // would be noticed. Both exceed the content's minimum of 120 by 80, which therefore plays no
    // part.
    for (const QSize asked : { QSize(200, 150), QSize(312, 104) }) {
        fixture.popover.setContentSize(asked);
        fixture.popover.show({}, fixture.anchor, Popover::Edge::Bottom);
        // The view gets its final size once pending layout events have run.
        QCoreApplication::processEvents();
        EXPECT_EQ(fixture.content.view()->size(), asked);
        fixture.popover.close();
    }
}

TEST(Popover, closes_by_itself_as_its_behaviour_says)
{
    // Where the user clicks, and whether each behaviour closes then.
    const struct {
        Popover::Behavior behavior;
        // One of three names. Any text other than the two window names falls through to a click on
        // the content, so a misspelt row would test the inside.
        const char* click;
        bool closes;
    } cases[] = {
        { Popover::Behavior::Transient, "anchor window", true },
        { Popover::Behavior::Transient, "other window", true },
        { Popover::Behavior::Transient, "inside", false },
        { Popover::Behavior::Semitransient, "anchor window", true },
        { Popover::Behavior::Semitransient, "other window", false },
        { Popover::Behavior::ApplicationDefined, "anchor window", false },
        { Popover::Behavior::ApplicationDefined, "other window", false },
    };
    for (const auto& c : cases) {
        PopoverFixture fixture;
        fixture.popover.setBehavior(c.behavior);
        fixture.popover.show({}, fixture.anchor, Popover::Edge::Bottom);
        const QString click = QString::fromLatin1(c.click);
        // In the anchor's window the click lands on the second button and not on the anchor
        // itself. The casts give the branches of the conditional one common type.
        QWidget* target = click == QLatin1String("anchor window") ? static_cast<QWidget*>(fixture.elsewhere)
            : click == QLatin1String("other window")              ? static_cast<QWidget*>(&fixture.other)
                                                                  : fixture.content.view();
        QTest::mouseClick(target, Qt::LeftButton);
        EXPECT_EQ(!fixture.popover.isShown(), c.closes) << int(c.behavior) << " " << c.click;
    }
}

TEST(Popover, escape_closes_all_but_an_application_defined_one_and_its_window_takes_it_along)
{
    for (const auto behavior : { Popover::Behavior::Transient, Popover::Behavior::ApplicationDefined }) {
        PopoverFixture fixture;
        fixture.popover.setBehavior(behavior);
        fixture.popover.show({}, fixture.anchor, Popover::Edge::Bottom);
        // The key goes to the popover's own window here; the next test sends it to the window the
        // popover hangs on.
        QTest::keyClick(fixture.popover.popoverWindow(), Qt::Key_Escape);
        EXPECT_EQ(fixture.popover.isShown(), behavior == Popover::Behavior::ApplicationDefined);
        // Opens the transient popover again after Escape closed it; the application-defined one is
        // still open, so for it this is a repeated show().
        fixture.popover.show({}, fixture.anchor, Popover::Edge::Bottom);
        // Losing its window closes a popover whatever its behaviour, even one that Escape leaves
        // open.
        fixture.window.hide();
        EXPECT_FALSE(fixture.popover.isShown()) << "its window went";
    }
}

TEST(Popover, escape_typed_in_its_window_closes_one_that_takes_no_keys_and_goes_no_further)
{
    const struct {
        Popover::Behavior behavior;
        // Escape counts only without modifiers: Shift+Escape leaves even a transient popover open.
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } cases[] = {
        { Popover::Behavior::Transient, Qt::NoModifier, true },
        { Popover::Behavior::Semitransient, Qt::NoModifier, true },
        { Popover::Behavior::ApplicationDefined, Qt::NoModifier, false },
        { Popover::Behavior::Transient, Qt::ShiftModifier, false },
    };
    for (const auto& c : cases) {
        PopoverFixture fixture;
        auto* field = new QLineEdit(fixture.window.centralWidget());
        fixture.window.centralWidget()->layout()->addWidget(field);
        fixture.window.activateWindow();
        // The content accepts no focus, so the field keeps the keyboard while the popover is open
        // and gets the key first.
        field->setFocus();
        int escapesSeen = 0;
        // The field's own Escape shortcut stands for whatever the window
        // would do with the key.
        auto* shortcut = new QAction(field);
        shortcut->setShortcut(QKeySequence(Qt::Key_Escape));
        // With this context the shortcut fires just while the field itself has the focus.
        shortcut->setShortcutContext(Qt::WidgetShortcut);
        field->addAction(shortcut);
        QObject::connect(shortcut, &QAction::triggered, [&] { ++escapesSeen; });
        fixture.popover.setBehavior(c.behavior);
        fixture.popover.show({}, fixture.anchor, Popover::Edge::Bottom);
        ASSERT_TRUE(fixture.popover.isShown());
        QTest::keyClick(field, Qt::Key_Escape, c.modifiers);
        EXPECT_EQ(!fixture.popover.isShown(), c.closes) << int(c.behavior) << " " << int(c.modifiers);
        // Where the popover stays open, what becomes of the key is not checked.
        if (c.closes) {
            EXPECT_EQ(escapesSeen, 0) << "the key that closed the popover went on to the window";
        }
    }
}

TEST(Popover, a_shown_popover_made_transient_closes_on_the_next_click_or_escape_and_not_after_going_back)
{
    for (const char* closer : { "click", "escape" }) {
        // With backAgain the behaviour returns to ApplicationDefined while the popover is open, so
        // whatever watched for clicks and keys must stop as well.
        for (const bool backAgain : { false, true }) {
            PopoverFixture fixture;
            fixture.popover.setBehavior(Popover::Behavior::ApplicationDefined);
            fixture.popover.show({}, fixture.anchor, Popover::Edge::Bottom);
            // Changed after show(), so the new behaviour has to take hold on a popover that is
            // already open.
            fixture.popover.setBehavior(Popover::Behavior::Transient);
            if (backAgain)
                fixture.popover.setBehavior(Popover::Behavior::ApplicationDefined);
            // Wrapped in QLatin1String because == on two char pointers would compare addresses.
            if (QLatin1String(closer) == QLatin1String("click"))
                QTest::mouseClick(fixture.elsewhere, Qt::LeftButton);
            else
                QTest::keyClick(fixture.elsewhere, Qt::Key_Escape);
            // The popover is still open exactly when the behaviour was set back.
            EXPECT_EQ(fixture.popover.isShown(), backAgain) << closer << " " << backAgain;
        }
    }
}

TEST(Popover, takes_the_keyboard_only_for_content_that_accepts_the_focus_and_opens_with_its_field_selected)
{
    class FieldContent : public ViewController {
    public:
        // Null until loadView() has run.
        QLineEdit* field = nullptr;

    protected:
        QWidget* loadView() override
        {
            auto* view = new QWidget;
            auto* layout = new QVBoxLayout(view);
            field = new QLineEdit;
            layout->addWidget(field);
            return view;
        }

    public:
        QWidget* initialFirstResponder() override
        {
            // Loads the view if it does not exist yet; without this the field returned could still
            // be null.
            view();
            return field;
        }
    };
    PopoverFixture fixture;
    EXPECT_FALSE(fixture.popover.acceptsFirstResponder());
    FieldContent search;
    fixture.popover.setContentViewController(&search);
    EXPECT_TRUE(fixture.popover.acceptsFirstResponder());
    // Creates the field before the next lines use it.
    search.view();
    search.field->setText(QStringLiteral("harbour"));
    // Setting the cursor leaves nothing selected, so the selection checked below must come from
    // opening the popover.
    search.field->setCursorPosition(3);
    fixture.popover.show({}, fixture.anchor, Popover::Edge::Bottom);
    // Focus arrives with window activation, which may take a few turns of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return search.field->hasFocus(); }));
    // The last search is selected: what is typed now replaces it.
    EXPECT_EQ(search.field->selectedText(), QStringLiteral("harbour"));
    // Replaces the selected "harbour". With nothing selected and the cursor still at 3, the result
    // would be "harrainbour".
    QTest::keyClicks(search.field, QStringLiteral("rain"));
    EXPECT_EQ(search.field->text(), QStringLiteral("rain"));
    fixture.popover.close();

    fixture.popover.show({}, fixture.anchor, Popover::Edge::Bottom);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.field->hasFocus(); }));
    EXPECT_EQ(search.field->selectedText(), QStringLiteral("rain")) << "opened again";
    // Drops the selection, so that finding one later would prove the repeated show() had selected
    // the field again.
    search.field->end(false);

    // Shown again, as a popover that changes its size is, the focus stays
    // where the user moved it inside the popover.
    auto* results = new QPushButton(QStringLiteral("Result"), search.view());
    search.view()->layout()->addWidget(results);
    results->setFocusPolicy(Qt::StrongFocus);
    results->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results->hasFocus(); }));
    // The popover is still open here, unlike at the show() calls above, so this must not count as
    // opening.
    fixture.popover.show({}, fixture.anchor, Popover::Edge::Bottom);
    // Gives a queued focus change the chance to happen before the focus is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(results->hasFocus());
    EXPECT_FALSE(search.field->hasFocus());
    EXPECT_FALSE(search.field->hasSelectedText()) << "only a popover that opens selects its field";
}

TEST(Popover, its_window_is_named_for_screen_readers_by_its_content_or_the_control_it_comes_from)
{
    // The sources are tried in the order of the fields, and the button's own text comes last. Each
    // row takes away the source that won in the row before: "Choose Tags", "Tags button", "Tags
    // tip" and finally "Tags".
    struct Case {
        QString contentName;
        QString anchorName;
        QString anchorTip;
        QString expected;
    };
    const Case cases[] = {
        { QStringLiteral("Choose Tags"), QStringLiteral("Tags button"), {}, QStringLiteral("Choose Tags") },
        { {}, QStringLiteral("Tags button"), QStringLiteral("Tags tip"), QStringLiteral("Tags button") },
        { {}, {}, QStringLiteral("Tags tip"), QStringLiteral("Tags tip") },
        { {}, {}, {}, QStringLiteral("Tags") }, // the anchor button's own text
    };
    for (const Case& c : cases) {
        PopoverFixture fixture;
        // All names are set before show(), so they are in place when the popover opens.
        fixture.content.view()->setAccessibleName(c.contentName);
        fixture.anchor->setAccessibleName(c.anchorName);
        fixture.anchor->setToolTip(c.anchorTip);
        fixture.popover.show({}, fixture.anchor, Popover::Edge::Bottom);
        ASSERT_TRUE(fixture.popover.isShown());
        // The interface belongs to Qt's accessibility cache and is not deleted here.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(fixture.popover.popoverWindow());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), c.expected) << c.expected.toStdString();
        fixture.popover.close();
    }
}
