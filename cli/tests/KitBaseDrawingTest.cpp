// The kit's base library draws the image cache's thumbnails by itself: the
// command line's process holds it without the window kit, so what its image
// cache draws must not call into the kit.
#include "QMXKit/DataModel/QMXImageCacheDatasource.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

TEST(KitBaseDrawing, rounds_a_timeline_thumbnail_in_a_process_without_the_window_kit)
{
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 40));

    const QImage thumbnail = QMXImageCacheDatasource::aspectFilledThumbnail(photo, QSize(154, 154), 10);

    ASSERT_EQ(thumbnail.size(), QSize(154, 154));
    // The photo fills the square, and the rounded corners stay clear.
    EXPECT_EQ(thumbnail.pixelColor(77, 77), QColor(200, 30, 40));
    EXPECT_EQ(thumbnail.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(thumbnail.pixelColor(153, 153).alpha(), 0);
    EXPECT_EQ(thumbnail.pixelColor(77, 0).alpha(), 255);
}
