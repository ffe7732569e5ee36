// The entry pane's record button under the desktop's icon theme, in each
// desktop look: its icon, drawn on the pane, stands out at 3:1 by a good
// part of its pixels, as a control's mark must.

#include "Quillmark/EntryDisplay/QMXEntryRecordButton.h"

#include "platform/ui/testing/DesktopLook.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

// The icon theme a GTK desktop gives Qt programs, for the test's span.
class AdwaitaIcons {
public:
    AdwaitaIcons()
        : m_name(QIcon::themeName())
        , m_paths(QIcon::themeSearchPaths())
    {
        QIcon::setThemeSearchPaths({ QStringLiteral("/usr/share/icons") });
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    ~AdwaitaIcons()
    {
        QIcon::setThemeName(m_name);
        QIcon::setThemeSearchPaths(m_paths);
    }

private:
    QString m_name;
    QStringList m_paths;
};

class RecordButtonLook : public ::testing::TestWithParam<DesktopLook> { };

} // namespace

TEST_P(RecordButtonLook, the_record_icon_stands_out_from_the_pane)
{
    const AdwaitaIcons icons;
    ASSERT_FALSE(QIcon::fromTheme(QStringLiteral("media-record")).isNull()) << "the Adwaita icons are installed";
    const DesktopLookScope look(GetParam());
    QWidget pane;
    auto* layout = new QHBoxLayout(&pane);
    auto* button = new QMXEntryRecordButton(&pane);
    layout->addWidget(button);
    // As with an entry shown: a disabled control need not stand out.
    button->setEnabled(true);
    pane.resize(80, 48);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));

    const QImage picture = renderedAt(&pane, GetParam().ratio);
    const QColor ground = mostCommonColourIn(picture, picture.rect());
    const qreal ratio = GetParam().ratio;
    const QRect area(button->geometry().topLeft() * ratio, button->size() * ratio);
    int strong = 0;
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double here = contrastRatio(picture.pixelColor(x, y), ground);
            best = std::max(best, here);
            strong += here >= 3.0 ? 1 : 0;
        }
    }
    // A mark, not a stray pixel: a good part of a 16-pixel dot.
    EXPECT_GE(strong, int(40 * ratio * ratio)) << "strongest " << best << ":1 on " << ground.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, RecordButtonLook,
    ::testing::Values(lightLook, toolkitLook, otherLooks[0], adwaitaDarkLook),
    [](const ::testing::TestParamInfo<DesktopLook>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });
