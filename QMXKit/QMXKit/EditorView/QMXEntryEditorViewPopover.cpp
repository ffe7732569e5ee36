// QMXEntryEditorView: the format popover over the selected text, shown
// while the text-toolbar preference is on.

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMXKit/EditorControls/QMXAssistantEditorController.h"
#include "QMXKit/EditorControls/QMXAssistantEditorPopover.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

namespace {

// The popover's wait after the selection changed.
constexpr platform::UiClock::Duration assistantPopoverShowDelay(100);

} // namespace

// Ties the popover to two inputs: each selection change runs updateAssistantEditorPopup, and menu
// events arrive through eventFilter.
void QMXEntryEditorView::setupAssistantPopover()
{
    QPointer<QMXEntryEditorView> self(this);
    connect(m_textView, &platform::TextView::selectionChanged, this, [self] {
        if (self)
            self->updateAssistantEditorPopup();
    });
    // Filtering the application rather than one widget lets the view notice a menu opened anywhere
    // in it.
    qApp->installEventFilter(this);
}

bool QMXEntryEditorView::eventFilter(QObject* watched, QEvent* event)
{
    // Records whether a menu is showing, for updateAssistantEditorPopup to read. A menu's hiding
    // only clears the flag; the popover returns with the next selection change.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && qobject_cast<QMenu*>(watched)) {
        m_aMenuIsOpen = event->type() == QEvent::Show;
        if (m_aMenuIsOpen)
            closeAssistantPopover();
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

const QString cancelOperationAction = QStringLiteral("cancelOperation:");

} // namespace

bool QMXEntryEditorView::respondsToAction(const QString& action) const
{
    // Cancel is answered here without asking the base: with no popover on screen the result is
    // false.
    if (action == cancelOperationAction)
        return m_assistantPopover && m_assistantPopover->isShown();
    return platform::Responder::respondsToAction(action);
}

bool QMXEntryEditorView::performAction(const QString& action, const platform::ActionSender& sender)
{
    if (action == cancelOperationAction) {
        if (!m_assistantPopover || !m_assistantPopover->isShown())
            return false;
        return m_assistantPopover->controller()->performAction(action, sender);
    }
    return platform::Responder::performAction(action, sender);
}

// Builds the popover on first use and returns the same one until clearCurrentAssistantPopover
// drops it. The view keeps ownership, so a caller must not hold the pointer past that.
QMXAssistantEditorPopover* QMXEntryEditorView::assistantPopover()
{
    if (m_assistantPopover)
        return m_assistantPopover.get();
    m_assistantPopover = QMXAssistantEditorPopover::popoverWithMutator(m_contentMutator);
    m_assistantPopover->setClock(m_clock);
    QPointer<QMXEntryEditorView> self(this);
    m_assistantPopover->controller()->setApplyingStyleChange([self](QMXAssistantEditorController&) {
        if (self)
            self->syncSelectionToRightSideFromStyleChangeIfNeeded();
    });
    m_assistantPopover->controller()->setInsertImageRequest([self](platform::TextRange range) {
        if (self)
            self->insertImagesChosenFromFiles(range);
    });
    m_assistantPopoverPrefObserver = QMXPrefs::sharedPrefs().addObserverForProperty(
        QStringLiteral("showTextToolbar"), [self](QMPrefsAbstract*, const QString&) {
            // On the main queue: the preference may change on any thread.
            QMetaObject::invokeMethod(
                qApp,
                [self] {
                    // Read again when the queued call runs: a preference turned off and back on
                    // before then leaves the popover alone.
                    if (self && !QMXPrefs::sharedPrefs().showTextToolbar())
                        self->clearCurrentAssistantPopover();
                },
                Qt::QueuedConnection);
        });
    return m_assistantPopover.get();
}

// Does nothing while the preference is off; that case belongs to clearCurrentAssistantPopover.
void QMXEntryEditorView::closeAssistantPopover()
{
    if (QMXPrefs::sharedPrefs().showTextToolbar() && m_assistantPopover)
        m_assistantPopover->close();
}

// Closes the popover directly, because closeAssistantPopover would skip it once the preference is
// off. The observer goes with the popover, and assistantPopover makes both anew.
void QMXEntryEditorView::clearCurrentAssistantPopover()
{
    if (m_assistantPopover)
        m_assistantPopover->close();
    m_assistantPopover.reset();
    m_assistantPopoverPrefObserver.reset();
}

void QMXEntryEditorView::updateAssistantEditorPopup()
{
    if (!QMXPrefs::sharedPrefs().showTextToolbar())
        return;
    // Read-only text shows none, and keeps none from before: its buttons
    // would format the text it shows.
    if (readOnly()) {
        closeAssistantPopover();
        return;
    }
    const platform::TextRange selection = selectedRange();
    // The menu check keeps a selection change made under an open menu from bringing the popover
    // back over it.
    if (selection.isNotFound() || m_aMenuIsOpen) {
        closeAssistantPopover();
        return;
    }
    QMXAssistantEditorPopover* popover = assistantPopover();
    if (selection.length > 0) {
        // This behavior also marks the popover as one the selection opened, which the
        // empty-selection case below tests before closing it.
        popover->setBehavior(platform::Popover::Behavior::ApplicationDefined);
        popover->controller()->setTextRange(selection);
        // Rounds outward so the anchor covers the whole selection: edges at 10.4 and 20.2 become
        // 10 and 21.
        const QRect rect = boundingRectForCharacterRange(selection).toAlignedRect();
        popover->delayShow(assistantPopoverShowDelay, rect, this, platform::Popover::Edge::Top);
        return;
    }
    // A popover the user made stay is left open.
    if (popover->behavior() == platform::Popover::Behavior::ApplicationDefined)
        closeAssistantPopover();
}
