// The preview provider: one item per URL, the zoom's starting view, and no frame outside a shown
// window.
#include "QMXKit/MediaViews/QMMQuickLookProvider.h"

#include <gtest/gtest.h>

#include <QApplication>

TEST(QMMQuickLookProvider, one_url_gives_one_item)
{
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"));
    const auto provider = QMMQuickLookProvider::providerForURL(file);
    EXPECT_EQ(provider->numberOfPreviewItems(), 1);
    EXPECT_EQ(provider->previewItem(0), file);
}

TEST(QMMQuickLookProvider, the_zoom_starts_from_the_found_view_or_the_source_view)
{
    QWidget window;
    // Expected frames are worked out with mapToGlobal, so it does not matter where the desktop
    // really puts the window.
    window.setGeometry(100, 100, 400, 300);
    auto* source = new QWidget(&window);
    source->setGeometry(10, 20, 100, 50);
    auto* item = new QWidget(&window);
    item->setGeometry(200, 100, 60, 40);
    window.show();
    QApplication::processEvents();

    // Two URLs share one source view; the second, b.png, is needed for index 1 below.
    const auto provider = QMMQuickLookProvider::providerForURLs(
        { QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.png")) },
        source);
    EXPECT_EQ(provider->sourceFrameOnScreen(0), QRect(source->mapToGlobal(QPoint()), QSize(100, 50)));

    // A finder that returns null is not the end of the search: the source view passed at creation
    // still counts.
    provider->calculateViewForItem = [](const QUrl&) -> QWidget* { return nullptr; };
    EXPECT_EQ(provider->sourceFrameOnScreen(0).size(), QSize(100, 50)) << "no view found: the source view";

    provider->sourceFrameWithinView = QRect(5, 5, 10, 10);
    // The rectangle is in the view's own coordinates: its corner (5, 5) is mapped to the screen,
    // and its 10 by 10 replaces the view's 100 by 50.
    EXPECT_EQ(provider->sourceFrameOnScreen(0), QRect(source->mapToGlobal(QPoint(5, 5)), QSize(10, 10)));

    // Cleared first, as an empty rectangle stands for the whole view; otherwise the 60 by 40
    // expected below would not come out.
    provider->sourceFrameWithinView = {};
    provider->calculateViewForItem
        = [item](const QUrl& url) -> QWidget* { return url.fileName() == QLatin1String("b.png") ? item : nullptr; };
    EXPECT_EQ(provider->sourceFrameOnScreen(1), QRect(item->mapToGlobal(QPoint()), QSize(60, 40)));
}

TEST(QMMQuickLookProvider, a_view_outside_a_shown_window_gives_no_frame)
{
    QWidget hidden;
    // The widget has a size but is never shown, so the empty frame comes from its visibility and
    // not from its geometry.
    hidden.resize(50, 50);
    const auto provider
        = QMMQuickLookProvider::providerForURL(QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), &hidden);
    EXPECT_TRUE(provider->sourceFrameOnScreen(0).isEmpty());
    // With neither a source view nor a finder there is nothing to zoom from, and the result is the
    // same empty frame.
    const auto viewless = QMMQuickLookProvider::providerForURL(QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")));
    EXPECT_TRUE(viewless->sourceFrameOnScreen(0).isEmpty());
}
