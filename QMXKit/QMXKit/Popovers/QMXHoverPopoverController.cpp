// Hover popovers over tracked views: opening after a delay, closing on leave, and disabling for a
// while.
#include "QMXKit/Popovers/QMXHoverPopoverController.h"

#include "QMXKit/Popovers/QMXPopoverAppearance.h"

#include "platform/ui/ViewController.h"

#include <QEvent>

#include <chrono>

// Opens a popover when the pointer enters a tracked view and closes it when the pointer leaves.
// The controller filters the views' events, finds the model of the view and calls its open or
// close; the model holds the delay timer and the popover. While the controller is disabled,
// entered models wait in m_differedModels and are considered for opening once it is enabled.
// Keep-open mode ignores leaving and lasts until it is turned off or a popover's closing reaches
// popoverDidClose.
QMXHoverPopoverModel::QMXHoverPopoverModel(QObject* parent)
    : QObject(parent)
{
}

QMXHoverPopoverModel::~QMXHoverPopoverModel()
{
    // Has to happen here: the popover is a child of this object, and deleting it with the caller's
    // view still inside would take that view along.
    close();
}

bool QMXHoverPopoverModel::isOpenOrOpening() const
{
    // A running delay counts too, so disabling the controller also notes a popover that has not
    // appeared yet.
    return (m_popover && m_popover->isShown()) || hasPendingOpening();
}

void QMXHoverPopoverModel::open()
{
    if (m_popover)
        return;
    if (secondsToDelayPopover <= 0) {
        openNow();
        return;
    }
    // Seconds become whole milliseconds: 0.25 gives 250, and any fraction of a millisecond is cut
    // off.
    const auto delay = std::chrono::milliseconds(qint64(secondsToDelayPopover * 1000));
    QPointer<QMXHoverPopoverModel> self(this);
    m_openDelayTimer = clock->schedule(delay, this, [self] {
        if (!self)
            return;
        self->m_openDelayTimer.reset();
        self->openNow();
    });
}

void QMXHoverPopoverModel::openNow()
{
    // Checked here and not in open, because the view can be deleted or its window hidden while the
    // delay runs.
    if (!trackingView || !trackingView->window() || !trackingView->window()->isVisible())
        return;
    if (shouldOpen && !shouldOpen(this))
        return;
    // Runs before the behavior and content are read below, so what it sets on the model still
    // counts for this opening.
    if (willDisplay)
        willDisplay(this);
    auto* popover = new platform::Popover(this);
    // Set before show, so a didClose during showing already finds this popover as the current one.
    m_popover = popover;
    popover->setBehavior(behavior);
    if (contentViewController) {
        popover->setContentViewController(contentViewController);
    } else {
        auto* plain = new platform::ViewController(popover);
        plain->setView(contentView);
        popover->setContentViewController(plain);
        // Plain content takes the application's look, light or dark.
        QMXSetPopoverDisableVibrancy(popover, true);
    }
    QPointer<QMXHoverPopoverModel> self(this);
    connect(popover, &platform::Popover::didClose, this, [self, popover] {
        // close clears m_popover before closing, so its own didClose is passed over here and the
        // popover is not released twice. A late signal from an earlier popover cannot drop a newer
        // one either.
        if (self && self->m_popover == popover)
            self->handlePopoverDidClose();
    });
    popover->show(QRect(), trackingView, preferredViewEdge);
}

void QMXHoverPopoverModel::close()
{
    m_openDelayTimer.reset();
    if (platform::Popover* popover = m_popover.data()) {
        // Cleared first, so calls that come back during popover->close() find nothing left to
        // close.
        m_popover = nullptr;
        // The content controller belongs to the caller, not to the popover.
        if (contentViewController && contentViewController->parent() == popover)
            contentViewController->setParent(nullptr);
        popover->close();
        releasePlainContent(popover);
        // Deleted later, since this may run inside one of the popover's own signals.
        popover->deleteLater();
    }
}

void QMXHoverPopoverModel::handlePopoverDidClose()
{
    m_openDelayTimer.reset();
    if (platform::Popover* popover = m_popover.data()) {
        m_popover = nullptr;
        // The popover is already closed here. The caller's view has to be out of it before the
        // deletion below takes effect.
        releasePlainContent(popover);
        popover->deleteLater();
    }
}

void QMXHoverPopoverModel::releasePlainContent(platform::Popover* popover) const
{
    // The plain controller made for contentView goes with the popover, and
    // a controller deletes a view without a parent: the view is the caller's
    // (one shared view serves every panel's popover) and must outlive both.
    platform::ViewController* plain = popover->contentViewController();
    QWidget* view = contentView.data();
    // Acts only while the plain controller still holds this very view. A shared view may have
    // moved into another panel's popover by now, and must not be hidden there.
    if (contentViewController || !plain || plain->parent() != popover || !view || plain->viewIfLoaded() != view)
        return;
    view->hide();
    view->setParent(nullptr);
    plain->setView(nullptr);
}

QMXHoverPopoverController::QMXHoverPopoverController(QObject* parent)
    : QObject(parent)
{
}

QMXHoverPopoverController::~QMXHoverPopoverController()
{
    // A copy, because removeTrackingAreaForModel takes each model out of m_models during the loop.
    const auto models = m_models;
    for (const auto& model : models)
        removeTrackingAreaForModel(model);
}

QMXHoverPopoverModel* QMXHoverPopoverController::makeModel(QWidget* trackingView)
{
    auto* model = new QMXHoverPopoverModel(this);
    model->trackingView = trackingView;
    // Copied when the model is made: changing these settings on the controller later does not
    // reach existing models.
    model->secondsToDelayPopover = secondsToDelayPopover;
    model->animatesPopover = animatesPopover;
    model->preferredViewEdge = preferredViewEdge;
    model->clock = clock;
    addTrackingForModel(model);
    return model;
}

QMXHoverPopoverModel* QMXHoverPopoverController::associatePopoverContent(QWidget* content, QWidget* trackingView)
{
    QMXHoverPopoverModel* model = makeModel(trackingView);
    model->contentView = content;
    return model;
}

QMXHoverPopoverModel* QMXHoverPopoverController::associatePopoverContentViewController(
    platform::ViewController* content, QWidget* trackingView)
{
    QMXHoverPopoverModel* model = makeModel(trackingView);
    model->contentViewController = content;
    return model;
}

void QMXHoverPopoverController::addTrackingForModel(QMXHoverPopoverModel* model)
{
    if (!model)
        return;
    removeTrackingAreaForModel(model);
    if (!model->trackingView)
        return;
    model->trackingView->setAttribute(Qt::WA_Hover, true);
    // Qt keeps a filter installed once per object, so two models on one view do not make an event
    // arrive twice.
    model->trackingView->installEventFilter(this);
    model->m_tracking = true;
    m_models.append(model);
}

void QMXHoverPopoverController::removeTrackingAreaForModel(QMXHoverPopoverModel* model)
{
    if (!model)
        return;
    if (model->m_tracking) {
        model->close();
        // Has to come before modelForView below, which would otherwise find this model and leave
        // the filter on the view.
        m_models.removeAll(model);
        model->m_tracking = false;
        QWidget* view = model->trackingView;
        // Another model may still track the same view.
        if (view && !modelForView(view))
            view->removeEventFilter(this);
        model->trackingView = nullptr;
    }
    // Runs for an untracked model too, so it cannot be opened later from the waiting list.
    removeFromDiffered(model);
}

void QMXHoverPopoverController::removeFromDiffered(QMXHoverPopoverModel* model)
{
    m_differedModels.removeAll(model);
}

QMXHoverPopoverModel* QMXHoverPopoverController::modelForView(QObject* view) const
{
    // The latest model of a view answers its events.
    for (auto it = m_models.rbegin(); it != m_models.rend(); ++it) {
        if (*it && (*it)->trackingView == view)
            return *it;
    }
    return nullptr;
}

bool QMXHoverPopoverController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::WindowActivate)
        return QObject::eventFilter(watched, event);
    auto* view = qobject_cast<QWidget*>(watched);
    QMXHoverPopoverModel* model = view ? modelForView(watched) : nullptr;
    if (!model)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Leave) {
        // A popover never outlives the pointer's stay, even when the window
        // lost the activation meanwhile.
        model->m_enteredWhileInactive = false;
        mouseExited(model);
    } else if (type == QEvent::Enter) {
        const bool active = view->window()->isActiveWindow();
        // Entering a view of an inactive window opens nothing but is remembered. If the window
        // becomes active while the pointer still rests there, WindowActivate opens the popover; a
        // Leave before that forgets it.
        model->m_enteredWhileInactive = !active;
        if (active)
            mouseEntered(model);
    } else if (model->m_enteredWhileInactive) {
        // The window became active under a pointer that rests on the view.
        model->m_enteredWhileInactive = false;
        mouseEntered(model);
    }
    // The event is passed on after handling, so the view still gets it.
    return QObject::eventFilter(watched, event);
}

void QMXHoverPopoverController::becomeDelegateOf(QMXHoverPopoverModel* model)
{
    if (!model || !model->popover())
        return;
    // Entering a view again while its popover is open would otherwise connect a second time and
    // handle one closing twice.
    connect(model->popover(), &platform::Popover::didClose, this, &QMXHoverPopoverController::popoverDidClose,
        Qt::UniqueConnection);
}

void QMXHoverPopoverController::mouseEntered(QMXHoverPopoverModel* model)
{
    if (!model)
        return;
    if (m_disable) {
        // Removed and appended again, so the list holds the model once and its last place belongs
        // to the view entered last.
        removeFromDiffered(model);
        m_differedModels.append(model);
        return;
    }
    if (!simultaneouslyShowPopovers) {
        for (const auto& other : m_models) {
            if (other && other != model)
                other->close();
        }
    }
    // Set before open, because openNow hands the behavior to the new popover.
    model->behavior
        = m_keepOpen ? platform::Popover::Behavior::Transient : platform::Popover::Behavior::ApplicationDefined;
    model->open();
    becomeDelegateOf(model);
}

void QMXHoverPopoverController::mouseExited(QMXHoverPopoverModel* model)
{
    if (!model || m_keepOpen)
        return;
    model->close();
    // Leaving while the controller is disabled also cancels the wait, so enabling it does not open
    // a popover the pointer has left.
    removeFromDiffered(model);
}

void QMXHoverPopoverController::setDisable(bool disable)
{
    if (disable == m_disable)
        return;
    m_disable = disable;
    if (disable) {
        // Noted before closeAll, which closes these models and empties the waiting list; they are
        // then put on that list.
        const auto noted = modelsThatAreOrAboutToOpen();
        closeAll();
        for (QMXHoverPopoverModel* model : noted)
            m_differedModels.append(model);
        return;
    }
    // Opening runs the caller's hooks, so the loop works on a copy that they cannot change.
    const auto differed = m_differedModels;
    if (simultaneouslyShowPopovers) {
        for (const auto& model : differed) {
            if (model)
                model->open();
        }
    } else if (!differed.isEmpty() && differed.last()) {
        // One popover at a time: with A and then B waiting, only B opens and A is dropped.
        differed.last()->open();
        becomeDelegateOf(differed.last());
    }
    m_differedModels.clear();
}

void QMXHoverPopoverController::setKeepOpen(bool keepOpen)
{
    m_keepOpen = keepOpen;
    const auto behavior
        = keepOpen ? platform::Popover::Behavior::Transient : platform::Popover::Behavior::ApplicationDefined;
    for (const auto& model : m_models) {
        if (!model)
            continue;
        model->behavior = behavior;
        // A popover already on screen changes its behavior at once; the model's value serves later
        // openings.
        if (model->popover())
            model->popover()->setBehavior(behavior);
    }
    if (!keepOpen)
        closeAll();
}

void QMXHoverPopoverController::openPopoverIfNecessaryFromView(QWidget* view)
{
    if (!m_keepOpen || hasOpenPopover())
        return;
    for (const auto& model : m_models) {
        if (model && model->trackingView == view) {
            model->behavior = platform::Popover::Behavior::Transient;
            model->open();
            becomeDelegateOf(model);
            return;
        }
    }
}

bool QMXHoverPopoverController::hasOpenPopover() const
{
    for (const auto& model : m_differedModels) {
        if (model && model->isOpenOrOpening())
            return true;
    }
    return false;
}

QList<QMXHoverPopoverModel*> QMXHoverPopoverController::modelsThatAreOrAboutToOpen() const
{
    QList<QMXHoverPopoverModel*> result;
    for (const auto& model : m_models) {
        if (model && model->isOpenOrOpening())
            result.append(model);
    }
    return result;
}

void QMXHoverPopoverController::closeAll()
{
    for (const auto& model : m_models) {
        // This also drops openings whose delay is still running, as the model's close resets its
        // timer.
        if (model)
            model->close();
    }
    m_differedModels.clear();
}

void QMXHoverPopoverController::displayPopoverForModel(QMXHoverPopoverModel* model)
{
    if (m_lastCurrentlyOpenModel && m_lastCurrentlyOpenModel != model && !simultaneouslyShowPopovers)
        m_lastCurrentlyOpenModel->close();
    m_lastCurrentlyOpenModel = model;
}

void QMXHoverPopoverController::popoverDidClose()
{
    // One closing ends keep-open mode for all. setKeepOpen clears the flag before it closes the
    // others, so their didClose signals do not start this again.
    if (m_keepOpen)
        setKeepOpen(false);
    for (const auto& model : m_models) {
        // The signal does not name its model, so those whose popover is no longer shown are looked
        // up. A model that has handled its closing has no popover left and is skipped.
        if (model && model->popover() && !model->popover()->isShown())
            model->handlePopoverDidClose();
    }
}
