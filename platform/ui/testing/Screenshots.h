#pragma once
// Screenshots of windows in tests: grabbed to PNG and checked that they show
// something: a picture of which one colour covers 98 % or more, or that
// equals the window's empty picture (the same window with nothing in it),
// is a failure. Written to $QM_SCREENSHOT_DIR/<area>/<name>.png
// (scripts/screenshots.sh sets docs/screenshots; CI a temporary folder),
// else below the test's private home.

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace platform::uitest {

struct Screenshot {
    QImage image;
    QString path; // where it was written; empty when writing failed
    QString problem; // empty when the picture passes

    bool ok() const { return problem.isEmpty() && !path.isEmpty(); }
};

// The window as it draws itself (any platform).
QImage grabWindowImage(QWidget* window);
// What the screen shows in `area` (global coordinates): other windows on
// top, sheets and popovers included. Needs a real display (xcb).
QImage grabScreenImage(const QRect& area);
// The same window drawn empty: a plain widget of its size and palette.
QImage emptyWindowImage(const QWidget* window);

// Empty when the picture shows something; else why not.
QString screenshotProblem(const QImage& image, const QImage& emptyWindow = {});
// The share (0 ... 1) of the most common colour.
double dominantColourShare(const QImage& image);

// The picture `grab` takes once it comes out the same twice in a row, a round
// of events apart: the layouts and repaints that were pending have run by
// then. Null when it was still changing (or null) after `timeoutMs`.
QImage settledImage(const std::function<QImage()>& grab, int timeoutMs = 10000);
// What the screen shows in `area` once every window shown there is exposed
// and the picture has settled.
QImage settledScreenImage(const QRect& area, int timeoutMs = 10000);

// Checks the picture and writes it.
Screenshot saveScreenshot(
    const QImage& image, const QString& area, const QString& name, const QImage& emptyWindow = {});
// Grabs the window (with grabWindowImage) and saves it.
Screenshot screenshotOfWindow(QWidget* window, const QString& area, const QString& name);
// The same once the window's picture has settled (settledImage).
Screenshot settledScreenshotOfWindow(QWidget* window, const QString& area, const QString& name);

// The folder screenshots of the area go to (made when missing).
QString screenshotFolder(const QString& area);

} // namespace platform::uitest
