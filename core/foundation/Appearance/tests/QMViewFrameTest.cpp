// Frame writers replace one part in a single frame change, and corners follow flipped coordinates.
#include "core/foundation/Appearance/QMViewFrame.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the frame helpers of QMViewFrame through a small concrete view that supplies the frame,
// the bounds and the flippedness. Each setFrame call stores the rectangle and bumps frameChanges,
// so a test sees both the final frame and how many writes led to it. The first test drives the
// writers from a table of cases and then reads the parts back; the second compares the corners of
// two views that differ only in flippedness.
class RecordingView : public QMViewFrame {
public:
    RecordingView(QRectF frame, bool flipped)
        : m_frame(frame)
        , m_flipped(flipped)
    {
    }
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override
    {
        m_frame = frame;
        ++frameChanges;
    }
    QRectF bounds() const override { return QRectF(QPointF(-7, -9), m_frame.size()); } // origin must not matter
    bool isFlipped() const override { return m_flipped; }

    int frameChanges = 0;

private:
    QRectF m_frame;
    bool m_flipped;
};

} // namespace

TEST(QMViewFrame, writers_replace_one_part_in_a_single_frame_change)
{
    const struct {
        const char* name;
        std::function<void(QMViewFrame&)> change;
        QRectF expected;
    } cases[] = {
        { "width", [](QMViewFrame& v) { v.setWidth(40); }, QRectF(10, 20, 40, 50) },
        { "height", [](QMViewFrame& v) { v.setHeight(5); }, QRectF(10, 20, 100, 5) },
        { "x", [](QMViewFrame& v) { v.setX(-3); }, QRectF(-3, 20, 100, 50) },
        { "y", [](QMViewFrame& v) { v.setY(8); }, QRectF(10, 8, 100, 50) },
        { "origin",
            [](QMViewFrame& v) {
                v.setOrigin({ 1, 2 });
            },
            QRectF(1, 2, 100, 50) },
        { "size",
            [](QMViewFrame& v) {
                v.setSize({ 3, 4 });
            },
            QRectF(10, 20, 3, 4) },
    };
    for (const auto& c : cases) {
        // A fresh view for each case starts the counter at zero and keeps one writer's change out
        // of the next expectation.
        RecordingView view(QRectF(10, 20, 100, 50), true);
        c.change(view);
        EXPECT_EQ(view.frame(), c.expected) << c.name;
        // The count catches a writer that reaches the right frame in two steps, such as setting x
        // and then y for a new origin.
        EXPECT_EQ(view.frameChanges, 1) << c.name;
    }

    // The four numbers all differ, so a reader returning the wrong part cannot pass by chance.
    RecordingView view(QRectF(10, 20, 100, 50), false);
    EXPECT_EQ(view.origin(), QPointF(10, 20));
    EXPECT_EQ(view.size(), QSizeF(100, 50));
    EXPECT_EQ(view.x(), 10);
    EXPECT_EQ(view.y(), 20);
    EXPECT_EQ(view.width(), 100);
    EXPECT_EQ(view.height(), 50);
}

TEST(QMViewFrame, corners_follow_the_flipped_coordinates)
{
    // Neither the frame origin (5, 5) nor the bounds origin (-7, -9) may show up in the corners,
    // which are measured from zero.
    const RecordingView flipped(QRectF(5, 5, 100, 50), true);
    const RecordingView unflipped(QRectF(5, 5, 100, 50), false);
    EXPECT_EQ(flipped.topLeft(), QPointF(0, 0));
    EXPECT_EQ(flipped.topRight(), QPointF(100, 0));
    EXPECT_EQ(flipped.bottomLeft(), QPointF(0, 50));
    EXPECT_EQ(flipped.bottomRight(), QPointF(100, 50));
    // Without flipping y grows upwards, so the top edge lies at the height, 50, and the bottom
    // edge at 0.
    EXPECT_EQ(unflipped.topLeft(), QPointF(0, 50));
    EXPECT_EQ(unflipped.topRight(), QPointF(100, 50));
    EXPECT_EQ(unflipped.bottomLeft(), QPointF(0, 0));
    EXPECT_EQ(unflipped.bottomRight(), QPointF(100, 0));
}
