#pragma once
// The usage-statistics permission window: asked once (the preference
// `havePromptedForUsageTracking` is switched on as the window comes up), it
// holds one check box; when the window closes, `reportUsageMetrics` takes the
// check box's state and the menu-bar helper is restarted if it runs, so that
// it starts again under the new setting. The window keeps itself alive while
// shown and goes when closed.
//
// Main thread only.

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QMXPrefs;

class QMMUserMetricsPermissionPromptController : public QDialog {
    Q_OBJECT
public:
    // Shows the window unless it was shown before; the window, or null.
    // `restartAgentIfRunning` defaults to the agent manager's.
    static QMMUserMetricsPermissionPromptController* showPermissionsPromptIfNeeded(
        QMXPrefs& prefs, std::function<void()> restartAgentIfRunning = {});

    QCheckBox* usageAllowedCheckbox() const { return m_usageAllowedCheckbox; }

public slots:
    void dismissPrompt();

protected:
    void showEvent(QShowEvent* event) override;
    // Every way the window ends (Done, Escape, the close button) comes here.
    void done(int result) override;

private:
    QMMUserMetricsPermissionPromptController(QMXPrefs& prefs, std::function<void()> restartAgentIfRunning);

    QMXPrefs& m_prefs;
    std::function<void()> m_restartAgentIfRunning;
    QCheckBox* m_usageAllowedCheckbox = nullptr;
    bool m_ended = false;
};
