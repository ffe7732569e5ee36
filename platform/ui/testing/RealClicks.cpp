// Real clicks that wait until the control is shown, enabled, unblocked, mapped where Qt draws it
// and still; on a miss the test is told what was seen.
#include "platform/ui/testing/RealClicks.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace platform::uitest {

namespace {

// Looks in a row that must find the same spot before the click.
constexpr int settledLooks = 3;

QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className())
        + (name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name));
}

QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Where the X server has the window's contents, against where Qt draws
// them; empty when they agree.
QString placementMismatch(QWidget* window)
{
    const QRect onServer = windowAreaOnScreen(QString::number(window->winId()));
    const qreal ratio = window->devicePixelRatioF();
    const QRect drawn = window->geometry();
    const QRect expected(QPoint(qRound(drawn.x() * ratio), qRound(drawn.y() * ratio)),
        QSize(qRound(drawn.width() * ratio), qRound(drawn.height() * ratio)));
    const int slack = int(std::ceil(ratio)) + 1;
    const auto near = [slack](int a, int b) { return std::abs(a - b) <= slack; };
    if (near(onServer.x(), expected.x()) && near(onServer.y(), expected.y()) && near(onServer.width(), expected.width())
        && near(onServer.height(), expected.height()))
        return {};
    return QStringLiteral("the X server has its window at %1, Qt draws it at %2")
        .arg(describe(onServer), describe(expected));
}

// One look at the spot: the widget asked for and the one on top there (a
// control drawn over a label takes the click, as it would the user's), the
// problem when there is one, and where it is.
struct Look {
    const QWidget* widget = nullptr;
    const QWidget* onTop = nullptr;
    QString problem;
    QPoint global;
    QRect area;
    bool operator==(const Look& other) const = default;
};

Look look(QWidget* widget, const QPoint& local)
{
    Look seen;
    seen.widget = widget;
    seen.problem = whyNotClickable(widget, local);
    if (seen.problem.isEmpty()) {
        seen.global = widget->mapToGlobal(local);
        seen.onTop = QApplication::widgetAt(seen.global);
        seen.area = QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
    return seen;
}

// Whether the modal window keeps `window` from taking clicks: one modal to
// the application blocks every other window, a sheet only the window under it.
bool blocks(const QWidget* modal, const QWidget* window)
{
    if (modal == window || modal->isAncestorOf(window))
        return false;
    if (modal->windowModality() != Qt::WindowModal)
        return true;
    for (const QWidget* under = modal->parentWidget(); under; under = under->parentWidget())
        if (under->window() == window)
            return true;
    return false;
}

// A widget and a point in its coordinates.
using Spot = std::function<std::pair<QWidget*, QPoint>()>;

bool clickSpot(const Spot& spot, const QString& what, const Press& press, int timeoutMs);

bool click(const QPoint& global, const Press& press)
{
    const auto tool = [](const QStringList& arguments) { return runTool(QStringLiteral("xdotool"), arguments).ok(); };
    if (!tool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
            QString::number(global.y()) }))
        return false;
    if (!press.modifier.isEmpty() && !tool({ QStringLiteral("keydown"), press.modifier }))
        return false;
    QStringList clicks { QStringLiteral("click") };
    if (press.count > 1)
        clicks << QStringLiteral("--repeat") << QString::number(press.count) << QStringLiteral("--delay")
               << QStringLiteral("80");
    const bool clicked = tool(clicks << QString::number(press.button));
    if (!press.modifier.isEmpty())
        tool({ QStringLiteral("keyup"), press.modifier });
    return clicked;
}

} // namespace

QString whyNotClickable(QWidget* widget, const QPoint& local)
{
    if (!widget)
        return QStringLiteral("no widget of this program there");
    if (!widget->isVisible())
        return describe(widget) + QStringLiteral(" is not shown");
    if (!widget->isEnabled())
        return describe(widget) + QStringLiteral(" is disabled");
    if (!widget->rect().contains(local))
        return QStringLiteral("the point %1,%2 is outside %3 (%4)")
            .arg(local.x())
            .arg(local.y())
            .arg(describe(widget), describe(widget->rect()));
    QWidget* window = widget->window();
    if (!window->windowHandle() || !window->windowHandle()->isExposed())
        return QStringLiteral("its window %1 is not exposed").arg(describe(window));
    if (QWidget* modal = QApplication::activeModalWidget(); modal && blocks(modal, window))
        return QStringLiteral("the modal %1 blocks its window %2").arg(describe(modal), describe(window));
    return placementMismatch(window);
}

bool clickWhenReady(QWidget* widget, const std::function<QPoint()>& local, const QString& modifier, int timeoutMs)
{
    const QPointer<QWidget> target(widget);
    return clickSpot([&] { return std::pair(target.data(), target ? local() : QPoint()); }, describe(widget),
        Press { .modifier = modifier }, timeoutMs);
}

bool clickCentreWhenReady(QWidget* widget, const QString& modifier, int timeoutMs)
{
    const QPointer<QWidget> target(widget);
    return clickWhenReady(
        widget, [target] { return target ? target->rect().center() : QPoint(); }, modifier, timeoutMs);
}

bool clickAtWhenReady(const QPoint& global, const QString& modifier, int timeoutMs)
{
    return pressAtWhenReady(global, Press { .modifier = modifier }, timeoutMs);
}

bool pressAtWhenReady(const QPoint& global, const Press& press, int timeoutMs)
{
    if (!QApplication::widgetAt(global))
        return click(global, press);
    // Whatever of this program is there once it settled: a table may still
    // put a cell's widget over its rows.
    return clickSpot(
        [&] {
            QWidget* found = QApplication::widgetAt(global);
            return std::pair(found, found ? found->mapFromGlobal(global) : QPoint());
        },
        QStringLiteral("%1,%2").arg(global.x()).arg(global.y()), press, timeoutMs);
}

namespace {

bool clickSpot(const Spot& spot, const QString& what, const Press& press, int timeoutMs)
{
    Look last;
    int alike = 0;
    const bool ready = waitUntil(
        [&] {
            const auto [widget, local] = spot();
            const Look now = look(widget, local);
            alike = now.problem.isEmpty() && now == last ? alike + 1 : 0;
            last = now;
            return alike + 1 >= settledLooks;
        },
        timeoutMs);
    if (!ready) {
        ADD_FAILURE() << "no click on " << what.toStdString() << " after " << timeoutMs << " ms: "
                      << (last.problem.isEmpty() ? QStringLiteral("it still moved (now at %1)").arg(describe(last.area))
                                                 : last.problem)
                             .toStdString();
        return false;
    }
    return click(last.global, press);
}

} // namespace

} // namespace platform::uitest
