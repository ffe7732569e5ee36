// Real clicks through the X server that wait for the control: a control not
// yet ready is named with why, a click waits until it takes it, and each
// kind of press arrives as the user's would.

#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace platform::uitest;

namespace {

// Counts what reaches it, as a control of the program would see it.
class ClickPad : public QWidget {
public:
    ClickPad() { setMinimumSize(160, 80); }
    int leftPresses = 0;
    int doubleClicks = 0;
    int menus = 0;
    int ctrlPresses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            ++leftPresses;
        if (event->modifiers() & Qt::ControlModifier)
            ++ctrlPresses;
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
};

struct ClickWindow {
    ClickWindow()
    {
        auto* layout = new QVBoxLayout(&top);
        button = new QPushButton(QStringLiteral("Go"), &top);
        pad = new ClickPad;
        layout->addWidget(button);
        layout->addWidget(pad);
        top.resize(320, 200);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    QWidget top;
    QPushButton* button = nullptr;
    ClickPad* pad = nullptr;
    int clicks = 0;
};

} // namespace

TEST(RealClicks, a_control_that_cannot_take_a_click_is_named_with_the_reason)
{
    QM_REQUIRE_XVFB();
    ClickWindow w;
    ASSERT_TRUE(showAndActivate(&w.top));
    ASSERT_TRUE(waitUntil([&] { return whyNotClickable(w.button, w.button->rect().center()).isEmpty(); }))
        << whyNotClickable(w.button, w.button->rect().center()).toStdString();

    struct Case {
        const char* name;
        std::function<void()> change;
        QPoint at;
        const char* said;
    };
    const QPoint inside = w.button->rect().center();
    const Case cases[] = {
        { "hidden", [&] { w.button->hide(); }, inside, "is not shown" },
        { "disabled", [&] { w.button->setEnabled(false); }, inside, "is disabled" },
        { "outside", [] {}, QPoint(-5, inside.y()), "is outside" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_TRUE(whyNotClickable(w.button, c.at).contains(QLatin1String(c.said)))
            << "it said: " << whyNotClickable(w.button, c.at).toStdString();
        w.button->show();
        w.button->setEnabled(true);
    }

    // A modal window: one for the whole program blocks every other window,
    // a sheet only the window under it.
    QWidget other;
    other.setGeometry(w.top.geometry().translated(360, 0));
    ASSERT_TRUE(showAndActivate(&other));
    struct ModalCase {
        const char* name;
        Qt::WindowModality modality;
        QWidget* over;
        bool blocks;
    };
    const ModalCase modals[] = {
        { "for the program", Qt::ApplicationModal, nullptr, true },
        { "sheet on its window", Qt::WindowModal, &w.top, true },
        { "sheet on another window", Qt::WindowModal, &other, false },
    };
    for (const ModalCase& c : modals) {
        SCOPED_TRACE(c.name);
        QDialog dialog(c.over);
        dialog.setWindowModality(c.modality);
        dialog.resize(120, 60);
        dialog.show();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == &dialog; }));
        EXPECT_EQ(whyNotClickable(w.button, inside).contains(QLatin1String("blocks")), c.blocks)
            << "it said: " << whyNotClickable(w.button, inside).toStdString();
        dialog.hide();
    }
}

TEST(RealClicks, a_click_waits_until_the_control_takes_it)
{
    QM_REQUIRE_XVFB();
    // Asked for before the window is on the screen and while the button is
    // still disabled: a click sent then would be lost.
    ClickWindow w;
    w.button->setEnabled(false);
    w.top.show();
    QTimer::singleShot(400, w.button, [&] { w.button->setEnabled(true); });
    ASSERT_TRUE(clickCentreWhenReady(w.button));
    EXPECT_TRUE(waitUntil([&] { return w.clicks == 1; })) << "clicks seen: " << w.clicks;
}

TEST(RealClicks, each_kind_of_press_reaches_the_control_as_the_user_s)
{
    QM_REQUIRE_XVFB();
    // A pad of its own for each press, far apart, so that no two presses
    // make one double click.
    QWidget top;
    auto* row = new QHBoxLayout(&top);
    row->setSpacing(40);
    ClickPad pads[4];
    for (ClickPad& pad : pads)
        row->addWidget(&pad);
    ASSERT_TRUE(showAndActivate(&top));
    struct Seen {
        int left, doubles, menus, ctrl;
        bool operator==(const Seen&) const = default;
    };
    struct Case {
        const char* name;
        Press press;
        Seen wanted;
    };
    const Case cases[] = {
        { "left", {}, { 1, 0, 0, 0 } },
        { "double", { .count = 2 }, { 1, 1, 0, 0 } },
        { "right", { .button = 3 }, { 0, 0, 1, 0 } },
        { "ctrl held", { .modifier = QStringLiteral("ctrl") }, { 1, 0, 0, 1 } },
    };
    for (int index = 0; index < 4; ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.name);
        ClickPad& pad = pads[index];
        const auto seen = [&] { return Seen { pad.leftPresses, pad.doubleClicks, pad.menus, pad.ctrlPresses }; };
        ASSERT_TRUE(pressAtWhenReady(pad.mapToGlobal(pad.rect().center()), c.press));
        EXPECT_TRUE(waitUntil([&] { return seen() == c.wanted; }))
            << "seen: left " << seen().left << ", double " << seen().doubles << ", menus " << seen().menus << ", ctrl "
            << seen().ctrl;
    }
}
