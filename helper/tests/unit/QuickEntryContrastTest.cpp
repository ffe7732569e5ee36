// The helper's quick entry window as drawn in the looks desktops give (the
// toolkit's own light palette, a light and a dark desktop palette, the GTK
// theme's Adwaita-dark and a large font), for a journal of a light blue: the title bar's
// white title and buttons read at 4.5:1 on its blue, and the journal's name,
// drawn in the journal's colour, reads at 4.5:1 on the window and stays
// blue.

#include "AgentEntryViews.h"
#include "AgentTestSupport.h"
#include "QMXAEntryViewController.h"

#include "QMXKit/QuickEntry/QMXQuickEntryView.h"
#include "QMXKit/QuickEntry/QMXQuickEntryViewController.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using namespace platform::uitest;

// Shows the quick entry window under one desktop look at a time and measures the contrast in a
// grabbed picture of it, not in palette values. The fixture puts the look on before the test body
// makes its first widget and takes it off after the body's widgets are gone. The body stores one
// journal, shows the window and grabs it once; the later checks look for runs of text in that
// image, inside the areas of two widgets.
class QuickEntryContrastTest : public testing::TestWithParam<DesktopLook> {
protected:
    void SetUp() override { m_look.emplace(GetParam()); }
    void TearDown() override { m_look.reset(); }

private:
    // Optional so that the look lasts from SetUp to TearDown and not for the fixture's whole life.
    std::optional<DesktopLookScope> m_look;
};

// Judges hue and saturation, not brightness, so a darkened shade still counts. The journal's
// 44C0FF has hue 200 and saturation 187/255 = 0.73 and passes; a grey has hue -1 and fails.
bool isBlue(const QColor& colour)
{
    const QColor hsv = colour.toHsv();
    return hsv.hsvSaturationF() > 0.4 && hsv.hsvHue() >= 180 && hsv.hsvHue() <= 220;
}

TEST_P(QuickEntryContrastTest, the_title_bar_and_the_journals_name_read_and_the_name_keeps_its_blue)
{
    QMTestStore store;
    QMJournal* travel = QMJournal::insertInManagedObjectContext(&store.mainContext());
    travel->setName(QStringLiteral("Travel"));
    travel->setColor(QColor(0x44, 0xC0, 0xFF));
    QMTestStore::save(store.mainContext());
    QMXAEntryViewController controller(&store.mainContext());
    // A lookup that does nothing, so no place arrives while the window is drawn.
    controller.quickEntryController()->setLocationLookup([](const auto&) {});
    AgentEntryWindow window(AgentEntryWindow::Style::Window);
    window.layout()->addWidget(controller.view());
    window.resize(480, 360);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QLabel* name = controller.quickEntryController()->quickEntryView()->journalNameLabel();
    // With another journal shown, the colour checks below would measure the wrong colour.
    ASSERT_EQ(name->text(), QStringLiteral("Travel"));

    const QImage picture = window.grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    // Saved before the checks, so the picture is there to look at when one of them fails.
    const Screenshot shot = saveScreenshot(
        picture, QStringLiteral("prefs-helper"), QStringLiteral("quick-entry-") + QLatin1String(GetParam().name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // The grabbed image counts device pixels, widgets count logical ones. At a ratio of 2, a
    // widget at (10, 20) of 100 x 30 is found at (20, 40) with 200 x 60.
    const auto areaOf
        = [&](QWidget* widget) { return QRect(widget->mapTo(&window, QPoint(0, 0)) * ratio, widget->size() * ratio); };
    const struct {
        const char* part;
        QWidget* widget;
    } parts[] = { { "title bar", controller.rootView()->headerView() }, { "journal name", name } };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.part);
        const QList<TextRun> runs = textRunsIn(picture, areaOf(part.widget));
        // Without a run the loop below would check nothing and pass.
        ASSERT_FALSE(runs.isEmpty()) << "it shows its texts";
        for (const TextRun& run : runs)
            EXPECT_GE(run.ratio, 4.5) << describeRun(run).toStdString();
    }
    const QList<TextRun> nameRuns = textRunsIn(picture, areaOf(name));
    // all_of is true for an empty list; the loop above has already required runs for the name.
    EXPECT_TRUE(std::all_of(nameRuns.cbegin(), nameRuns.cend(), [](const TextRun& run) { return isBlue(run.text); }))
        << "the journal's name in its blue: " << describeRun(nameRuns.value(0)).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, QuickEntryContrastTest,
    testing::Values(toolkitLook, lightLook, otherLooks[0], adwaitaDarkLook, otherLooks[2]),
    [](const testing::TestParamInfo<DesktopLook>& info) {
        // gtest takes only letters, digits and underscores in a parameter's name, so a hyphen in a
        // look's name has to go.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
