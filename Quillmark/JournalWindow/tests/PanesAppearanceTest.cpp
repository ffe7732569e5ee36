// The journal window's other panes (calendar, media, map, the day page and
// On This Day) in a light and a dark palette, also switched while they are
// shown: their ground is the palette's, and every run of text on the
// rendered pixels reads at 4.5:1 at least. At a 16-point desktop font, also
// set while they are shown, none of their texts is cut at the window's
// default size.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/DayView/QMXDayViewController.h"
#include "Quillmark/OnThisDay/QMXOnThisDayViewController.h"
#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "Quillmark/WorkPanes/WorkPaneViewController.h"

#include "core/entities/Places/QMWallClockDate.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/TextFit.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace journalwindowtest;
using namespace platform::uitest;

namespace {

// Runs one test body for each pairing of a pane and a desktop look. The fixture sets the look
// before its base builds anything and writes one entry for today and one for a year ago, so the
// dated panes have text to draw. The test then shows the root controller in a real window, brings
// up the pane, switches the look if the case asks for it, and grabs the window as an image.
// Contrast is measured on that image, while cut texts are looked for in the pane's live widgets.
enum class Pane { calendar, media, map, dayPage, onThisDay };

struct PaneCase {
    const char* name;
    Pane pane;
    // The map's ground is its tiles, which show no texts of ours.
    bool groundIsPicture = false;
};

// Each name goes into the test's name and into the name of a dumped picture, so it has to be
// unique and keep to letters, digits and underscores, as GoogleTest demands of parameter names.
const PaneCase panes[] = {
    { "calendar", Pane::calendar },
    { "media", Pane::media },
    { "map", Pane::map, true },
    { "day_page", Pane::dayPage },
    { "on_this_day", Pane::onThisDay },
};

struct Look {
    const char* name;
    DesktopLook look;
    // Made in this one and switched to `look` once shown; none: made in `look`.
    const DesktopLook* before = nullptr;
};

// At namespace scope because Look keeps a pointer to it: the object has to outlive the stored test
// parameters.
constexpr DesktopLook smallFont { "9-points", false, 9, 1 };

class PanesAppearanceTest : public JournalWindowFixture,
                            public testing::WithParamInterface<std::tuple<PaneCase, Look>> {
protected:
    void SetUp() override
    {
        const Look& look = std::get<1>(GetParam());
        // Has to come before the base SetUp, so that whatever the fixture builds already meets the
        // starting look. For "dark_switched_from_light" that is the light one; the dark one
        // follows in the test body.
        made.emplace(look.before ? *look.before : look.look);
        JournalWindowFixture::SetUp();
        workEntries.append(makeEntry(work, QDateTime::currentDateTime().addYears(-1),
            QStringLiteral("# A year ago\nThe first snow on the hill behind the house.")));
        workEntries.append(makeEntry(
            work, QDateTime::currentDateTime(), QStringLiteral("# Today\nA walk along the river before work.")));
        QMTestStore::save(context());
    }
    // Undoes things in reverse: first the fixture's objects, then the later look, then the first
    // one, so that the two scopes end nested.
    void TearDown() override
    {
        JournalWindowFixture::TearDown();
        switched.reset();
        made.reset();
    }
    // The pane on screen in the window; its widget.
    QWidget* showPane(JournalWindowRootViewController& controller)
    {
        QMXJournalContentsViewController* contents = controller.journalContents();
        const QMWallClockDate today(QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
        switch (std::get<0>(GetParam()).pane) {
        case Pane::calendar:
            contents->changeWorkPaneToCalendar();
            break;
        case Pane::media:
            contents->changeWorkPaneToPhotos();
            break;
        case Pane::map:
            contents->changeWorkPaneToMaps();
            break;
        case Pane::dayPage:
            selection().setDayViewDate(today);
            EXPECT_TRUE(settleDrawn(controller.view()->window()));
            return controller.detailController()->dayViewController()->view();
        case Pane::onThisDay:
            selection().setOnThisDayDate(today);
            EXPECT_TRUE(settleDrawn(controller.view()->window()));
            return controller.detailController()->onThisDayViewController()->view();
        }
        EXPECT_TRUE(settleDrawn(controller.view()->window()));
        WorkPaneViewController* pane = contents->activeViewController();
        // Without an active pane the result is null, which the test's ASSERT_NE turns into a
        // failure rather than a crash.
        return pane ? pane->view() : nullptr;
    }
    std::optional<DesktopLookScope> made;
    // Filled only in the cases that switch. It sits in the fixture rather than the test body so
    // that the second look lasts until TearDown.
    std::optional<DesktopLookScope> switched;
};

TEST_P(PanesAppearanceTest, the_pane_reads_in_the_palette_and_fits_its_texts)
{
    const Look& look = std::get<1>(GetParam());
    JournalWindowRootViewController& controller = makeRoot({ work, home });
    platform::Window window;
    window.setContentViewController(&controller);
    window.resize(QMXScaled(QMXMainWindowDefaultWidth), QMXScaled(QMXMainWindowDefaultHeight));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* pane = showPane(controller);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    if (look.before) {
        switched.emplace(look.look);
        // The default size grows with a larger font.
        window.resize(QMXScaled(QMXMainWindowDefaultWidth), QMXScaled(QMXMainWindowDefaultHeight));
    }
    // Settles again, since a switched look and a new size both call for a fresh layout and paint
    // before the grab.
    ASSERT_TRUE(settleDrawn(&window));

    const QImage picture = window.grab().toImage();
    const QString name
        = QString::fromLatin1(std::get<0>(GetParam()).name) + QLatin1Char('-') + QString::fromLatin1(look.name);
    // Saved before the checks below, so a failing case leaves its picture too. The map in the dark
    // look gives "pane-map-dark.png".
    if (const QByteArray folder = qgetenv("QM_CONTRAST_DUMP"); !folder.isEmpty())
        picture.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("pane-%1.png").arg(name)));

    // The picture shows the whole window, so the pane's rectangle is mapped into window
    // coordinates to keep its neighbours' texts out.
    const QRect area(pane->mapTo(&window, QPoint(0, 0)), pane->size());
    const QList<TextRun> runs = textRunsIn(picture, area);
    if (!std::get<0>(GetParam()).groundIsPicture) {
        const QColor ground = mostCommonColourIn(picture, area);
        // The palette is read now, after any switch. A pane that kept its light ground would be
        // held against the dark look's text colour and fall short.
        EXPECT_GE(contrastRatio(ground, QApplication::palette().color(QPalette::Text)), 4.5)
            << "ground " << ground.name().toStdString();
        // With no runs found the contrast loop would pass without having looked at anything. The
        // map is spared this check, but runs found on it still have to reach 4.5.
        EXPECT_GE(runs.size(), 1) << "the pane shows its texts";
    }
    QStringList weak;
    for (const TextRun& run : runs) {
        if (run.ratio < 4.5)
            weak.append(describeRun(run));
    }
    EXPECT_TRUE(weak.isEmpty()) << weak.join(QLatin1Char('\n')).toStdString();

    const QStringList cut = cutTextsIn(pane);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();

    // The window is a local and the controller is not. Qt deletes child widgets with their parent,
    // so the view is taken out before the window goes.
    window.setContentViewController(nullptr);
    controller.view()->setParent(nullptr);
}

// Five panes by five looks make 25 tests, with names ending like "day_page_dark".
INSTANTIATE_TEST_SUITE_P(Panes, PanesAppearanceTest,
    testing::Combine(testing::ValuesIn(panes),
        testing::Values(Look { "light", lightLook }, Look { "dark", otherLooks[0] },
            Look { "dark_switched_from_light", otherLooks[0], &lightLook }, Look { "points_16", otherLooks[2] },
            Look { "points_16_switched_from_9", otherLooks[2], &smallFont })),
    [](const testing::TestParamInfo<std::tuple<PaneCase, Look>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

} // namespace
