#pragma once
// The work-pane switcher of the journal window's command strip: four
// buttons (Timeline, Media, Map, Calendar), one of them on for the host's
// active pane. A button switches the host's pane and closes the popover
// that holds the switcher; the popover's own button shows the active pane.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QMXJournalContentsViewController;

namespace platform {
class PopoverTouchBarItem;
}

class QMXTimelineSwitcher : public QWidget {
    Q_OBJECT
public:
    QMXTimelineSwitcher(QMXJournalContentsViewController* journalContents,
        const std::shared_ptr<platform::PopoverTouchBarItem>& popoverItem, QWidget* parent = nullptr);

    // The button that is on (0 timeline … 3 calendar).
    int selectedSegment() const;

private:
    void segmentClicked(int segment);
    void syncWithHost();

    QPointer<QMXJournalContentsViewController> m_journalContents;
    std::weak_ptr<platform::PopoverTouchBarItem> m_popoverItem;
    QButtonGroup* m_segments;
};
