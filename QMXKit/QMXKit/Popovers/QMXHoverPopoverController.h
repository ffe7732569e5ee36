#pragma once
// Popovers that show while the pointer rests over a view and hide when it
// leaves: one controller tracks any number of (content, view) pairs, each
// in a model. Opening may wait a delay; the controller can be disabled for a
// while (popovers that would have opened are remembered and opened when it
// is enabled again) and can keep its popovers open (when the user clicked
// instead of hovering).
//
// A popover opens when the pointer enters the view while its window is the
// active one, or when the window becomes active while the pointer rests on
// the view; it closes when the pointer leaves, active window or not. Delays
// run on a UiClock so tests move a fake clock.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/Popover.h"
#include "platform/ui/UiClock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {
class ViewController;
}

class QMXHoverPopoverController;

class QMXKIT_EXPORT QMXHoverPopoverModel : public QObject {
    Q_OBJECT
public:
    explicit QMXHoverPopoverModel(QObject* parent = nullptr);
    ~QMXHoverPopoverModel() override;

    // Content shown when no content controller is given.
    QPointer<QWidget> contentView;
    // Takes precedence over contentView.
    QPointer<platform::ViewController> contentViewController;
    // The view the pointer hovers over; the popover points at its bounds.
    QPointer<QWidget> trackingView;
    std::function<bool(QMXHoverPopoverModel*)> shouldOpen;
    std::function<void(QMXHoverPopoverModel*)> willDisplay;
    bool animatesPopover = false;
    platform::Popover::Edge preferredViewEdge = platform::Popover::Edge::Bottom;
    // 0 or less opens at once.
    double secondsToDelayPopover = 0;
    platform::UiClock* clock = &platform::UiClock::system();
    // The behaviour new popovers get.
    platform::Popover::Behavior behavior = platform::Popover::Behavior::ApplicationDefined;

    platform::Popover* popover() const { return m_popover.data(); }
    bool hasPendingOpening() const { return m_openDelayTimer && m_openDelayTimer->isActive(); }
    // Shown, or a delayed opening pending.
    bool isOpenOrOpening() const;
    bool isTracking() const { return m_tracking; }

    void open();
    void openNow();
    void close();
    // The popover closed by itself.
    void handlePopoverDidClose();

private:
    friend class QMXHoverPopoverController;
    // Takes contentView back from the plain controller of a closing popover.
    void releasePlainContent(platform::Popover* popover) const;
    QPointer<platform::Popover> m_popover;
    std::unique_ptr<platform::UiClock::Timer> m_openDelayTimer;
    // Whether the controller follows the pointer over trackingView.
    bool m_tracking = false;
    // The pointer entered trackingView while its window was not the active
    // one and has not left it since.
    bool m_enteredWhileInactive = false;
};

class QMXKIT_EXPORT QMXHoverPopoverController : public QObject {
    Q_OBJECT
public:
    explicit QMXHoverPopoverController(QObject* parent = nullptr);
    ~QMXHoverPopoverController() override;

    // Settings copied into each model made afterwards.
    platform::Popover::Edge preferredViewEdge = platform::Popover::Edge::Bottom;
    bool animatesPopover = false;
    double secondsToDelayPopover = 0;
    bool simultaneouslyShowPopovers = false;
    platform::UiClock* clock = &platform::UiClock::system();

    QMXHoverPopoverModel* associatePopoverContent(QWidget* content, QWidget* trackingView);
    QMXHoverPopoverModel* associatePopoverContentViewController(
        platform::ViewController* content, QWidget* trackingView);
    void addTrackingForModel(QMXHoverPopoverModel* model);
    void removeTrackingAreaForModel(QMXHoverPopoverModel* model);

    // The pointer entered or left a tracked view.
    void mouseEntered(QMXHoverPopoverModel* model);
    void mouseExited(QMXHoverPopoverModel* model);

    bool disable() const { return m_disable; }
    void setDisable(bool disable);
    bool keepOpen() const { return m_keepOpen; }
    void setKeepOpen(bool keepOpen);

    // While keeping open and nothing is open: opens the first model of `view`.
    void openPopoverIfNecessaryFromView(QWidget* view);
    bool hasOpenPopover() const;
    QList<QMXHoverPopoverModel*> modelsThatAreOrAboutToOpen() const;
    void closeAll();
    void displayPopoverForModel(QMXHoverPopoverModel* model);

    const QList<QPointer<QMXHoverPopoverModel>>& models() const { return m_models; }
    const QList<QPointer<QMXHoverPopoverModel>>& differedModels() const { return m_differedModels; }
    QMXHoverPopoverModel* lastCurrentlyOpenModel() const { return m_lastCurrentlyOpenModel.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMXHoverPopoverModel* makeModel(QWidget* trackingView);
    QMXHoverPopoverModel* modelForView(QObject* view) const;
    void becomeDelegateOf(QMXHoverPopoverModel* model);
    void popoverDidClose();
    void removeFromDiffered(QMXHoverPopoverModel* model);

    QList<QPointer<QMXHoverPopoverModel>> m_models;
    QList<QPointer<QMXHoverPopoverModel>> m_differedModels;
    QPointer<QMXHoverPopoverModel> m_lastCurrentlyOpenModel;
    bool m_disable = false;
    bool m_keepOpen = false;
};
