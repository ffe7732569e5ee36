#pragma once
// The one-time question whether the user shares usage analytics: an alert
// as a sheet on a window, "Share with Quillmark" or "Don't Share", whose
// answer becomes the preference reportUsageMetrics. The question is marked
// as seen (hasSeenAnalyticsAlert) before it shows, so quitting with the
// sheet open never brings it back. The screen and the answer are recorded
// whatever the consent says.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

class QMXPrefs;

namespace platform {
class Alert;
}

class QMXAnalyticsAlertPresenter {
public:
    // The alert, not shown; `window` is where the caller begins it.
    static platform::Alert* makeAlert(QWidget* window);
    // Records the screen, begins the alert as a sheet on `window` and sets
    // the preference from the answer. Returns the alert while it shows.
    platform::Alert* present(QMXPrefs& preferences, QWidget* window) const;
};

// At launch: the question on the first visible journal window (else the
// main window) when a user is signed in.
void QMXPresentAnalyticsAlertAtLaunch();

class QMXAnalyticsController {
public:
    explicit QMXAnalyticsController(QMXPrefs& preferences);

    // Shows the question on `window` unless it was seen; the alert shown,
    // or null.
    platform::Alert* presentAnalyticsAlertIfNeeded(QWidget* window);

    QMXPrefs& preferences() const { return m_preferences; }

private:
    QMXPrefs& m_preferences;
    QMXAnalyticsAlertPresenter m_presenter;
};
