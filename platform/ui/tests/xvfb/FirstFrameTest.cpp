// The first frame of a new window on a real X server: what the server
// shows between mapping the window and the program's first drawing. The
// contents are read through the X connection directly, never through an
// event loop that would let the program draw first.

#include "platform/ui/Window.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace platform;

namespace {

xcb_connection_t* xConnection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Whether the server shows the window now; asked over the connection alone.
bool viewable(xcb_connection_t* connection, xcb_window_t window)
{
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// What the server holds in the window's area now (24- or 32-bit visuals).
QImage contentsNow(xcb_connection_t* connection, xcb_window_t window, QSize size)
{
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, quint16(size.width()),
                quint16(size.height()), ~0u),
            nullptr),
        &std::free);
    if (!reply || reply->depth < 24)
        return {};
    const QImage view(
        xcb_get_image_data(reply.get()), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
    return view.copy();
}

double shareOfColour(const QImage& image, QColor colour)
{
    if (image.isNull())
        return 0;
    qint64 matching = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            matching += (image.pixel(x, y) & 0xffffff) == (colour.rgb() & 0xffffff);
    return double(matching) / (qint64(image.width()) * image.height());
}

} // namespace

TEST(FirstFrame, a_window_appears_in_its_own_colour_before_the_program_has_drawn_it)
{
    QM_REQUIRE_XVFB();
    xcb_connection_t* connection = xConnection();
    ASSERT_NE(connection, nullptr);
    const QColor background(0x2e, 0x8b, 0x57);
    Window window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, background);
    window.setPalette(palette);
    window.setCentralWidget(new QLabel);
    window.resize(320, 200);
    window.setWindowTitle(QStringLiteral("First frame"));
    window.show();
    const auto handle = xcb_window_t(window.winId());
    xcb_flush(connection);

    // Polled without the event loop, which would let the window draw itself.
    QElapsedTimer waited;
    waited.start();
    while (!viewable(connection, handle) && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(viewable(connection, handle)) << "the window manager never showed the window";

    const QImage first = contentsNow(connection, handle, window.size());
    ASSERT_FALSE(first.isNull());
    EXPECT_GT(shareOfColour(first, background), 0.95)
        << "before its first drawing the window shows what lay below it, not its colour";
    EXPECT_LT(shareOfColour(first, Qt::black), 0.05);
}

TEST(FirstFrame, the_colour_follows_a_new_palette)
{
    QM_REQUIRE_XVFB();
    xcb_connection_t* connection = xConnection();
    ASSERT_NE(connection, nullptr);
    Window window;
    window.setCentralWidget(new QLabel);
    window.resize(320, 200);
    window.show();
    ASSERT_TRUE(platform::uitest::waitUntil([&] { return viewable(connection, xcb_window_t(window.winId())); }));
    window.hide();
    ASSERT_TRUE(platform::uitest::waitUntil([&] { return !viewable(connection, xcb_window_t(window.winId())); }));

    // Dark colours chosen while hidden are the server's fill when it comes back.
    const QColor dark(0x20, 0x22, 0x28);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, dark);
    window.setPalette(palette);
    window.show();
    const auto handle = xcb_window_t(window.winId());
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    while (!viewable(connection, handle) && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(viewable(connection, handle));
    // Cleared by the server to the fill, then drawn: the fill is the colour.
    xcb_clear_area(connection, 0, handle, 0, 0, 0, 0);
    const QImage shown = contentsNow(connection, handle, window.size());
    EXPECT_GT(shareOfColour(shown, dark), 0.95);
}
