// Screenshots: one-colour or empty pictures fail, content passes as PNG, settling pictures, and
// events between looks.
#include "platform/ui/testing/Screenshots.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform;

// The pictures have 200 x 100 = 20000 pixels, which the percentages below refer to.
TEST(Screenshots, a_picture_of_one_colour_or_of_the_empty_window_fails)
{
    QImage uniform(200, 100, QImage::Format_RGB32);
    uniform.fill(Qt::white);
    EXPECT_FALSE(uitest::screenshotProblem(uniform).isEmpty());

    // 98 % one colour still fails; a little more detail passes.
    QImage mostly = uniform;
    // 20 x 19 = 380 pixels, or 1.9 %, so white keeps 98.1 %. The copy detaches when painted on,
    // leaving uniform white, and the temporary painter ends with the statement, before the picture
    // is read.
    QPainter(&mostly).fillRect(0, 0, 20, 19, Qt::black); // 1.9 %
    EXPECT_FALSE(uitest::screenshotProblem(mostly).isEmpty());
    QImage detailed = uniform;
    // 40 x 20 = 800 pixels, or 4 %, which leaves white the share of 0.96 checked below.
    QPainter(&detailed).fillRect(0, 0, 40, 20, Qt::black); // 4 %
    EXPECT_TRUE(uitest::screenshotProblem(detailed).isEmpty());
    EXPECT_NEAR(uitest::dominantColourShare(detailed), 0.96, 1e-9);

    // The same picture passed on its own above, so the match with the second argument is what
    // fails it.
    EXPECT_FALSE(uitest::screenshotProblem(detailed, detailed).isEmpty()) << "equal to the empty window";
    EXPECT_FALSE(uitest::screenshotProblem(QImage()).isEmpty());
}

TEST(Screenshots, a_window_with_content_is_written_as_png_and_passes)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (int line = 0; line < 6; ++line) {
        auto* label = new QLabel(QStringLiteral("A line of text number %1 with some words").arg(line));
        // Fixed colours make the labels differ from the window whatever palette the desktop gives.
        label->setStyleSheet(QStringLiteral("background: #3060c0; color: white; font-size: 18px"));
        layout->addWidget(label);
    }
    window.resize(420, 260);
    window.show();
    const uitest::Screenshot shot
        = uitest::screenshotOfWindow(&window, QStringLiteral("tests"), QStringLiteral("labels"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    EXPECT_TRUE(QFileInfo(shot.path).isFile());
    // Reads the file back, which proves that it decodes as a picture and kept its size.
    EXPECT_EQ(QImage(shot.path).size(), shot.image.size());

    QWidget empty;
    empty.resize(420, 260);
    empty.show();
    const uitest::Screenshot blank
        = uitest::screenshotOfWindow(&empty, QStringLiteral("tests"), QStringLiteral("empty"));
    EXPECT_FALSE(blank.ok());
}

namespace {

QImage filled(QColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(Screenshots, a_settled_picture_is_the_first_that_comes_out_the_same_twice)
{
    // Red and green differ, and the two null pictures match but do not count. Looks five and six
    // are both blue, so it settles after six looks and black is not reached.
    const QList<QImage> sequence { filled(Qt::red), filled(Qt::green), QImage(), QImage(), filled(Qt::blue),
        filled(Qt::blue), filled(Qt::black) };
    int looks = 0;
    const QImage settled
        = uitest::settledImage([&] { return sequence.at(std::min<int>(looks++, sequence.size() - 1)); });
    EXPECT_EQ(settled, filled(Qt::blue)) << "two pictures alike, never two null ones";
    EXPECT_EQ(looks, 6);
}

TEST(Screenshots, a_picture_that_keeps_changing_never_settles)
{
    int looks = 0;
    // The look count becomes the colour, so no two looks in a row match, and a null image reports
    // that nothing settled.
    EXPECT_TRUE(uitest::settledImage([&] { return filled(QColor::fromRgb(QRgb(looks++))); }, 50).isNull());
    EXPECT_GE(looks, 2);
}

TEST(Screenshots, events_are_delivered_between_two_looks_at_the_picture)
{
    bool delivered = false;
    // A zero timer fires once events are processed, and the lambda below does not process them.
    // Without delivery between looks, two white pictures would match and settle too early.
    QTimer::singleShot(0, [&] { delivered = true; });
    const QImage settled = uitest::settledImage([&] { return delivered ? filled(Qt::red) : filled(Qt::white); });
    EXPECT_TRUE(delivered);
    EXPECT_EQ(settled, filled(Qt::red)) << "the picture from before the event does not count";
}
