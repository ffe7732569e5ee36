// Copying the application's look onto a popover or view and following the user's switches.
#include "QMXKit/Popovers/QMXPopoverAppearance.h"

#include "core/foundation/Appearance/QMSystemAppearance.h"

#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cmath>
#include <optional>

namespace {
// The popover's tracker hangs under this name among its children.
const char* const kAppearanceTrackerKey = "appearanceTrackerKey";

// Weighted sum of the linear channels; the weights add up to 1, so black gives 0 and white gives
// 1.
double relativeLuminance(const QColor& color)
{
    // Undoes the sRGB gamma, linear near black and a power curve above: 0.5 becomes about 0.21.
    auto channel
        = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Larger over smaller, so the order of the arguments does not matter. The 0.05 keeps black
    // from dividing by zero: white against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Handles a widget or a popover and ignores other objects. A popover's window and content may each
// be absent, so each is checked separately and whatever exists now gets the palette.
void applyPalette(QObject* target, const QPalette& palette)
{
    if (auto* widget = qobject_cast<QWidget*>(target)) {
        widget->setPalette(palette);
        return;
    }
    if (auto* popover = qobject_cast<platform::Popover*>(target)) {
        if (QWidget* window = popover->popoverWindow())
            window->setPalette(palette);
        if (auto* content = popover->contentViewController(); content && content->viewIfLoaded())
            content->viewIfLoaded()->setPalette(palette);
    }
}

// Searches direct children only, so a tracker belonging to something nested deeper is not taken
// for this popover's own.
QMXAppAppearanceTracker* attachedTracker(const platform::Popover* popover)
{
    return popover
        ? popover->findChild<QMXAppAppearanceTracker*>(QLatin1String(kAppearanceTrackerKey), Qt::FindDirectChildrenOnly)
        : nullptr;
}

// One slot shared by QMXWithEffectiveAppearance and QMXCurrentDrawingPalette; empty means no
// view's look is in force.
std::optional<QPalette>& drawingPalette()
{
    static std::optional<QPalette> palette;
    return palette;
}
}

QMXAppearanceName QMXAppearanceNameForPalette(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const bool dark = qm_paletteIsDark(palette);
    // Black on white or white on black, nearly the largest contrast there is.
    const bool highContrast = contrastRatio(window, palette.color(QPalette::WindowText)) >= 19.5;
    // Pure black on white reaches 21 and counts as high contrast; text of grey level 30 on white
    // reaches only about 16.7 and stays plain.
    if (highContrast)
        return dark ? QMXAppearanceName::HighContrastDarkAqua : QMXAppearanceName::HighContrastAqua;
    return dark ? QMXAppearanceName::DarkAqua : QMXAppearanceName::Aqua;
}

QMXAppAppearanceTracker::QMXAppAppearanceTracker(QWidget* target)
    : m_target(target)
{
    applyApplicationAppearance();
    qApp->installEventFilter(this);
}

QMXAppAppearanceTracker::QMXAppAppearanceTracker(platform::Popover* target)
    : m_target(target)
{
    applyApplicationAppearance();
    qApp->installEventFilter(this);
    // The popover's window and content appear later: give them the look then.
    connect(target, &platform::Popover::willShow, this, [this] { applyApplicationAppearance(); });
}

QMXAppAppearanceTracker::~QMXAppAppearanceTracker() = default;

bool QMXAppAppearanceTracker::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object sees the events of every object in the main thread, hence
    // the check on the receiver.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        applyApplicationAppearance();
    // Never consumes the event, so the application and other filters still get it.
    return false;
}

void QMXAppAppearanceTracker::applyApplicationAppearance()
{
    // The constructors give the tracker no parent, so it can outlive its target; the QPointer is
    // null by then.
    if (m_target)
        applyPalette(m_target, QApplication::palette());
}

void QMXSetPopoverDisableVibrancy(platform::Popover* popover, bool disable)
{
    if (!popover)
        return;
    // Runs for both values: enabling twice leaves one tracker, and deleting null does nothing. The
    // palette already written stays on the popover.
    delete attachedTracker(popover);
    if (!disable)
        return;
    auto* tracker = new QMXAppAppearanceTracker(popover);
    // The parent ties the tracker's life to the popover, and attachedTracker() needs both this
    // parent and the name below to find it.
    tracker->setParent(popover);
    tracker->setObjectName(QLatin1String(kAppearanceTrackerKey));
}

bool QMXPopoverDisableVibrancy(const platform::Popover* popover)
{
    return attachedTracker(popover) != nullptr;
}

bool QMXUsesDarkAppearance(const QWidget* view)
{
    const auto name = QMXAppearanceNameForPalette(view ? view->palette() : QApplication::palette());
    return name == QMXAppearanceName::DarkAqua || name == QMXAppearanceName::HighContrastDarkAqua;
}

bool QMXUsesDarkAppearance(const platform::Popover* popover)
{
    // Prefers the popover's window, then content that is already loaded. With neither, null goes
    // on to the QWidget overload, which falls back to the application palette.
    QWidget* shown = popover ? popover->popoverWindow() : nullptr;
    if (!shown && popover && popover->contentViewController())
        shown = popover->contentViewController()->viewIfLoaded();
    return QMXUsesDarkAppearance(shown);
}

bool QMXUsesHighContrast(const QWidget* view)
{
    const auto name = QMXAppearanceNameForPalette(view ? view->palette() : QApplication::palette());
    return name == QMXAppearanceName::HighContrastAqua || name == QMXAppearanceName::HighContrastDarkAqua;
}

void QMXWithEffectiveAppearance(const QWidget* view, const std::function<void()>& block)
{
    // Kept as a copy so calls can nest: an inner call puts back the outer view's palette, and the
    // outermost one empties the slot again.
    const std::optional<QPalette> previous = drawingPalette();
    drawingPalette() = view ? view->palette() : QApplication::palette();
    block();
    drawingPalette() = previous;
}

QPalette QMXCurrentDrawingPalette()
{
    return drawingPalette().value_or(QApplication::palette());
}
