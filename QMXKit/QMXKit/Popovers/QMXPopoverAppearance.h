#pragma once
// The application's look (light or dark, plain or high contrast) copied onto
// a popover or view and kept in step when the user switches it: a tracker
// follows the application palette and writes it onto its target. A popover
// gets one through its "disable vibrancy" switch; popovers then draw with
// the application's look instead of a look of their own.
//
// Also: whether a view or popover looks dark or high-contrast, and running
// drawing code under a view's look.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <functional>

class QWidget;

namespace platform {
class Popover;
}

// The four looks, as the application palette shows them.
enum class QMXAppearanceName { Aqua, DarkAqua, HighContrastAqua, HighContrastDarkAqua };
QMXKIT_EXPORT QMXAppearanceName QMXAppearanceNameForPalette(const QPalette& palette);

class QMXKIT_EXPORT QMXAppAppearanceTracker : public QObject {
    Q_OBJECT
public:
    // Writes the application palette onto the target at once, then after
    // every change of it while the target lives.
    explicit QMXAppAppearanceTracker(QWidget* target);
    explicit QMXAppAppearanceTracker(platform::Popover* target);
    ~QMXAppAppearanceTracker() override;

    QObject* appearanceTarget() const { return m_target.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyApplicationAppearance();

    QPointer<QObject> m_target;
};

// true: a tracker with the popover as target is attached (replacing any);
// false: the attached tracker goes and tracking stops.
QMXKIT_EXPORT void QMXSetPopoverDisableVibrancy(platform::Popover* popover, bool disable);
// Whether a tracker is attached.
QMXKIT_EXPORT bool QMXPopoverDisableVibrancy(const platform::Popover* popover);

QMXKIT_EXPORT bool QMXUsesDarkAppearance(const QWidget* view);
QMXKIT_EXPORT bool QMXUsesDarkAppearance(const platform::Popover* popover);
QMXKIT_EXPORT bool QMXUsesHighContrast(const QWidget* view);

// Runs `block` with the view's palette as the current drawing palette, then
// restores the previous one.
QMXKIT_EXPORT void QMXWithEffectiveAppearance(const QWidget* view, const std::function<void()>& block);
// The palette drawing code should use now: the one set by
// QMXWithEffectiveAppearance, else the application's.
QMXKIT_EXPORT QPalette QMXCurrentDrawingPalette();
