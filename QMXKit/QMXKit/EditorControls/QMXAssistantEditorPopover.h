#pragma once
// The format popover shown next to selected text in the entry editor: a
// semitransient popover holding a QMXAssistantEditorController. It shows
// after a short delay (a newer request replaces a pending one, closing
// cancels it, a view that left its window gets none), and gives the
// keyboard back to whoever had it in the view's window once shown, so
// typing goes on in the editor.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/Popover.h"
#include "platform/ui/UiClock.h"

#include <QPointer>

#include <memory>

class QMEditorRichContentMutator;
class QMXAssistantEditorController;

class QMXKIT_TESTING_EXPORT QMXAssistantEditorPopover : public platform::Popover {
    Q_OBJECT
public:
    explicit QMXAssistantEditorPopover(QObject* parent = nullptr);
    ~QMXAssistantEditorPopover() override;

    static std::unique_ptr<QMXAssistantEditorPopover> popoverWithMutator(
        std::shared_ptr<QMEditorRichContentMutator> mutator);

    QMXAssistantEditorController* controller() const;
    // The clock of the delayed show (the system's by default).
    void setClock(platform::UiClock* clock) { m_clock = clock ? clock : &platform::UiClock::system(); }

    // Shows the popover `delay` from now at `rect` of `view` on `edge`.
    void delayShow(platform::UiClock::Duration delay, const QRect& rect, QWidget* view, Edge edge);
    bool hasPendingShow() const { return m_delayTimer && m_delayTimer->isActive(); }
    // Closes it and drops a pending show.
    void close();
    // Never: the keyboard stays with the editor.
    bool acceptsFirstResponder() const override { return false; }

protected:
    void popoverWillShow() override;
    void popoverDidShow() override;

private:
    void cancelDelayedShow();

    platform::UiClock* m_clock = &platform::UiClock::system();
    std::unique_ptr<platform::UiClock::Timer> m_delayTimer;
    QPointer<QWidget> m_responderToPreserve;
};
