// The helper's quick entry window as drawn in the palettes desktops give
// (the toolkit's own light one, a light and a dark desktop palette and the
// GTK theme's Adwaita-dark), for a journal of a light blue: the title bar's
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

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace platform::uitest;

struct PaletteCase {
    const char* name;
    QPalette (*palette)();
};

class QuickEntryContrastTest : public testing::TestWithParam<PaletteCase> {
protected:
    void SetUp() override
    {
        m_saved = QApplication::palette();
        QApplication::setPalette(GetParam().palette());
    }
    void TearDown() override { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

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
    controller.quickEntryController()->setLocationLookup([](const auto&) {});
    AgentEntryWindow window(AgentEntryWindow::Style::Window);
    window.layout()->addWidget(controller.view());
    window.resize(480, 360);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QLabel* name = controller.quickEntryController()->quickEntryView()->journalNameLabel();
    ASSERT_EQ(name->text(), QStringLiteral("Travel"));

    const QImage picture = window.grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    const Screenshot shot = saveScreenshot(
        picture, QStringLiteral("prefs-helper"), QStringLiteral("quick-entry-") + QLatin1String(GetParam().name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    const auto areaOf
        = [&](QWidget* widget) { return QRect(widget->mapTo(&window, QPoint(0, 0)) * ratio, widget->size() * ratio); };
    const struct {
        const char* part;
        QWidget* widget;
    } parts[] = { { "title bar", controller.rootView()->headerView() }, { "journal name", name } };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.part);
        const QList<TextRun> runs = textRunsIn(picture, areaOf(part.widget));
        ASSERT_FALSE(runs.isEmpty()) << "it shows its texts";
        for (const TextRun& run : runs)
            EXPECT_GE(run.ratio, 4.5) << describeRun(run).toStdString();
    }
    const QList<TextRun> nameRuns = textRunsIn(picture, areaOf(name));
    EXPECT_TRUE(std::all_of(nameRuns.cbegin(), nameRuns.cend(), [](const TextRun& run) { return isBlue(run.text); }))
        << "the journal's name in its blue: " << describeRun(nameRuns.value(0)).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Palettes, QuickEntryContrastTest,
    testing::Values(PaletteCase { "toolkit_default", &toolkitDefaultPalette },
        PaletteCase { "light", &lightDesktopPalette }, PaletteCase { "dark", &darkDesktopPalette },
        PaletteCase { "adwaita_dark", &adwaitaDarkPalette }),
    [](const testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

} // namespace
