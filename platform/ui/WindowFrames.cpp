// Window frames saved and restored by name in the standard defaults, moved and shrunk onto the
// screen's available geometry.
#include "platform/ui/WindowFrames.h"

#include "platform/defaults/UserDefaults.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace platform {

namespace {

QString windowFrameKey(const QString& name)
{
    return QStringLiteral("QMWindowFrame ") + name;
}

// A frame at 100,50 of 800 by 600 on a screen offering 1920 by 1040 from the origin is written as
// "100 50 800 600 0 0 1920 1040". storedFrame reads back the first four numbers and passes over
// the rest.
QString windowFrameText(const QRect& frame, const QRect& available)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(available.x())
        .arg(available.y())
        .arg(available.width())
        .arg(available.height());
}

bool& framesSaved()
{
    // One switch for the whole process, made on the first call. Only saveFrame looks at it: stored
    // frames are still restored and removed while saving is off.
    static bool saved = true;
    return saved;
}

} // namespace

void WindowFrames::setSavesFrames(bool saves)
{
    framesSaved() = saves;
}

bool WindowFrames::savesFrames()
{
    return framesSaved();
}

void WindowFrames::saveFrame(const QWidget* window, const QString& name)
{
    if (!window || name.isEmpty() || !framesSaved())
        return;
    // geometry() leaves out the window manager's border and title bar, as does the setGeometry
    // call in restoreFrame. Both sides must use the same measure, or a window would creep by the
    // border's size on each save and restore.
    const QRect frame = window->geometry();
    UserDefaults::standard().setObjectForKey(windowFrameText(frame, availableGeometryFor(frame)), windowFrameKey(name));
}

std::optional<QRect> WindowFrames::storedFrame(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QStringList parts
        = UserDefaults::standard().stringForKey(windowFrameKey(name)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An empty string splits into no parts and ends here, as does any text too short to hold a
    // frame.
    if (parts.size() < 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect frame(values[0], values[1], values[2], values[3]);
    if (frame.width() <= 0 || frame.height() <= 0)
        return std::nullopt;
    return frame;
}

bool WindowFrames::restoreFrame(QWidget* window, const QString& name)
{
    if (!window)
        return false;
    const std::optional<QRect> stored = storedFrame(name);
    if (!stored)
        return false;
    QRect frame = *stored;
    const QRect available = availableGeometryFor(frame);
    // Without any screen the stored position is used as it is.
    if (!available.isEmpty())
        frame = constrainedToAvailableGeometry(frame, available);
    // The window's own limits win over the stored size.
    frame.setSize(frame.size().expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
    window->setGeometry(frame);
    return true;
}

void WindowFrames::removeFrame(const QString& name)
{
    if (!name.isEmpty())
        UserDefaults::standard().removeObjectForKey(windowFrameKey(name));
}

QRect WindowFrames::constrainedToAvailableGeometry(const QRect& frame, const QRect& available)
{
    if (available.isEmpty())
        return frame;
    QRect result = frame;
    result.setWidth(std::min(frame.width(), available.width()));
    result.setHeight(std::min(frame.height(), available.height()));
    // Both sizes already fit, so pulling in the right and bottom edges first cannot undo the left
    // and top checks below. With 1920 by 1040 available from the origin, a 400 by 300 frame at
    // 1800,-20 ends at x 2199; its right edge moves to 1919, so x becomes 1520, and then y becomes
    // 0.
    if (result.right() > available.right())
        result.moveRight(available.right());
    if (result.bottom() > available.bottom())
        result.moveBottom(available.bottom());
    if (result.left() < available.left())
        result.moveLeft(available.left());
    if (result.top() < available.top())
        result.moveTop(available.top());
    return result;
}

QRect WindowFrames::availableGeometryFor(const QRect& frame)
{
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // The whole screen counts here, panels included, so a window partly under a panel still
        // belongs to that screen. No overlap gives area 0, which never beats bestArea, and on a
        // tie the earlier screen stays.
        const QRect overlap = screen->geometry().intersected(frame);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

void WindowFrames::center(QWidget* window)
{
    if (!window)
        return;
    const QRect available = availableGeometryFor(window->geometry());
    if (available.isEmpty())
        return;
    QRect frame = constrainedToAvailableGeometry(window->geometry(), available);
    frame.moveCenter(available.center());
    window->setGeometry(constrainedToAvailableGeometry(frame, available));
}

} // namespace platform
