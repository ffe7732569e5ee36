// Window screenshots in tests: grabbed to PNG, written to their folder, and failed when one colour
// or the empty window.
#include "platform/ui/testing/Screenshots.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform::uitest {

namespace {

// A picture this uniform shows nothing worth looking at.
constexpr double uniformShareLimit = 0.98;

} // namespace

// The grabs here end in RGB32, so that pictures from different sources can be compared pixel by
// pixel without their alpha or format getting in the way.
QImage grabWindowImage(QWidget* window)
{
    if (!window)
        return {};
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage grabScreenImage(const QRect& area)
{
    // An area whose centre lies on no screen falls back to the primary one.
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // grabWindow(0) counts from the screen's own corner: a global x of 2000 on a screen that
    // starts at 1920 becomes 80.
    const QRect local = area.translated(-screen->geometry().topLeft());
    return screen->grabWindow(0, local.x(), local.y(), local.width(), local.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage emptyWindowImage(const QWidget* window)
{
    if (!window)
        return {};
    // This widget is not shown; grab() paints it off screen. Without the auto fill it would not be
    // sure to paint the palette's window colour itself.
    QWidget blank;
    blank.setPalette(window->palette());
    blank.setAutoFillBackground(true);
    blank.resize(window->size());
    return blank.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage settledImage(const std::function<QImage()>& grab, int timeoutMs)
{
    // waitUntil delivers events between two looks, never before the first.
    QImage last;
    QImage settled;
    waitUntil(
        [&] {
            QImage now = grab();
            // Two null images compare equal and `last` starts out null, so without the null check
            // a failed first grab would pass as settled.
            const bool same = !now.isNull() && now == last;
            last = std::move(now);
            if (same)
                settled = last;
            return same;
        },
        timeoutMs);
    // Still null after a timeout, because it is set just when two looks agree.
    return settled;
}

QImage settledScreenImage(const QRect& area, int timeoutMs)
{
    return settledImage(
        [&]() -> QImage {
            // A visible window over the area that is not exposed yet makes this look null, which
            // cannot count as settled, so the wait goes on. A window without a handle is treated
            // the same way.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && top->frameGeometry().intersects(area)
                    && !(top->windowHandle() && top->windowHandle()->isExposed()))
                    return {};
            }
            return grabScreenImage(area);
        },
        timeoutMs);
}

double dominantColourShare(const QImage& image)
{
    // A picture without pixels counts as fully uniform, which also avoids a division by zero
    // below.
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return 1;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> counts;
    qint64 most = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            most = std::max(most, ++counts[line[x]]);
    }
    // The product is taken in 64 bits so that large pictures do not overflow. With 9900 of 100x100
    // pixels alike the share is 0.99, which is over the limit of 0.98.
    return double(most) / (qint64(rgb.width()) * rgb.height());
}

QString screenshotProblem(const QImage& image, const QImage& emptyWindow)
{
    if (image.isNull())
        return QStringLiteral("no picture");
    const double share = dominantColourShare(image);
    if (share >= uniformShareLimit)
        return QStringLiteral("one colour covers %1 % of the picture").arg(share * 100, 0, 'f', 1);
    // Without an empty picture to compare with, this check is skipped. Pictures of different sizes
    // are unequal and pass it.
    if (!emptyWindow.isNull()
        && image.convertToFormat(QImage::Format_RGB32) == emptyWindow.convertToFormat(QImage::Format_RGB32))
        return QStringLiteral("the picture is the empty window");
    return {};
}

// QM_SCREENSHOT_DIR wins; otherwise the folder is "screenshots" below QUILLMARK_HOME, or below the
// temporary folder when that is unset.
QString screenshotFolder(const QString& area)
{
    QString root = qEnvironmentVariable("QM_SCREENSHOT_DIR");
    if (root.isEmpty())
        root = QDir(qEnvironmentVariable("QUILLMARK_HOME", QDir::tempPath())).filePath(QStringLiteral("screenshots"));
    const QString folder = QDir(root).filePath(area);
    QDir().mkpath(folder);
    return folder;
}

Screenshot saveScreenshot(const QImage& image, const QString& area, const QString& name, const QImage& emptyWindow)
{
    Screenshot shot;
    shot.image = image;
    shot.problem = screenshotProblem(image, emptyWindow);
    const QString path = QDir(screenshotFolder(area)).filePath(name + QStringLiteral(".png"));
    // A picture that failed the check is written all the same, so it can be looked at. The write
    // error is reported just when no earlier problem is known, so "no picture" is not replaced.
    if (!image.isNull() && image.save(path, "PNG"))
        shot.path = path;
    else if (shot.problem.isEmpty())
        shot.problem = QStringLiteral("cannot write ") + path;
    return shot;
}

Screenshot screenshotOfWindow(QWidget* window, const QString& area, const QString& name)
{
    return saveScreenshot(grabWindowImage(window), area, name, emptyWindowImage(window));
}

Screenshot settledScreenshotOfWindow(QWidget* window, const QString& area, const QString& name)
{
    // If the window does not settle in time the image is null, and the result carries the problem
    // "no picture".
    return saveScreenshot(
        settledImage([window] { return grabWindowImage(window); }), area, name, emptyWindowImage(window));
}

} // namespace platform::uitest
