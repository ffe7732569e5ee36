#pragma once
// What a pane of the list column may ask of the host that shows it and
// drives it through will/did become and resign active. The journal
// window's work-pane host (QMXJournalContentsViewController) answers it.
//
// Main thread only.

namespace platform {
class ViewController;
}

class QMXWorkPaneHost {
public:
    virtual ~QMXWorkPaneHost() = default;

    // Whether the timeline is the pane shown.
    virtual bool isTimelineVisible() const = 0;

    // The host whose list column holds `controller` (among its owners, else
    // among its view's parents); null outside one.
    static QMXWorkPaneHost* enclosing(platform::ViewController* controller);
};
