// A link in the entry's text, drawn in the editor of each desktop look: the
// text keeps the links' one light blue, and on the rendered pixels the link
// reads at 4.5:1 on the editor's ground and still looks blue.

#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include "core/entities/Editor/Styles/QMTextStylist.h"

#include "platform/text/TextValues.h"
#include "platform/ui/testing/DesktopLook.h"

#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

using editortest::EditorWindow;
using namespace platform::uitest;

namespace {

bool isBlue(const QColor& colour)
{
    const QColor hsv = colour.toHsv();
    return hsv.hsvSaturationF() > 0.4 && hsv.hsvHue() >= 180 && hsv.hsvHue() <= 220;
}

class EditorLinkColour : public ::testing::TestWithParam<DesktopLook> {
protected:
    const DesktopLookScope look { GetParam() };
    ~EditorLinkColour() override
    {
        // The text colours are chosen for the whole process.
        QMTextStylist::setUsesDarkModeColors(false);
    }
};

} // namespace

TEST_P(EditorLinkColour, a_link_reads_on_the_editors_ground_and_stays_blue)
{
    EditorWindow w(QSize(600, 300));
    w.editor->setString(QStringLiteral("Title\n\nthe harbour at https://example.com/harbour today"));
    w.editor->forceLayout();
    EditorWindow::settle();
    w.textView().viewport()->repaint();

    const QString address = QStringLiteral("https://example.com/harbour");
    const qsizetype at = w.text().indexOf(address);
    ASSERT_GE(at, 0) << w.text().toStdString();
    // The stored text keeps the links' colour; only its drawing moves.
    EXPECT_EQ(w.editor->textStorage().attribute(platform::AttributeName::foregroundColor, at).value<QColor>(),
        QMTextStylist::linkColor());

    const QImage picture = w.textView().viewport()->grab().toImage();
    const QRect box
        = w.editor
              ->convertRectToTextView(w.editor->boundingRectForCharacterRange(platform::TextRange(at, address.size())))
              .toAlignedRect()
              .intersected(picture.rect());
    ASSERT_FALSE(box.isEmpty());
    const QColor ground = mostCommonColourIn(picture, picture.rect());
    int blue = 0;
    double strongest = 1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (!isBlue(pixel))
                continue;
            ++blue;
            strongest = std::max(strongest, contrastRatio(pixel, ground));
        }
    }
    EXPECT_GE(blue, 40) << "the link is not drawn in blue";
    EXPECT_GE(strongest, 4.5) << "the link on " << ground.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, EditorLinkColour,
    ::testing::Values(lightLook, toolkitLook, otherLooks[0], adwaitaDarkLook),
    [](const ::testing::TestParamInfo<DesktopLook>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });
