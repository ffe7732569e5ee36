// The one-time usage-statistics permission window and its check box stored into reportUsageMetrics.
#include "Quillmark/Launch/QMMUserMetricsPermissionPromptController.h"

#include "Quillmark/Launch/AgentManager.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Asks for consent to usage statistics once and stores the answer when the window closes. show()
// returns at once, and the answer arrives later: showEvent() marks the question as asked, and
// done() saves the check box, restarts the helper and schedules the window's deletion. The caller
// therefore gets a pointer it does not own and that is valid only until the window has closed.
QMMUserMetricsPermissionPromptController* QMMUserMetricsPermissionPromptController::showPermissionsPromptIfNeeded(
    QMXPrefs& prefs, std::function<void()> restartAgentIfRunning)
{
    if (prefs.havePromptedForUsageTracking())
        return nullptr;
    if (!restartAgentIfRunning)
        restartAgentIfRunning = [] { AgentManager::sharedManager().restartAgentIfRunning(); };
    auto* controller = new QMMUserMetricsPermissionPromptController(prefs, std::move(restartAgentIfRunning));
    controller->show();
    return controller;
}

QMMUserMetricsPermissionPromptController::QMMUserMetricsPermissionPromptController(
    QMXPrefs& prefs, std::function<void()> restartAgentIfRunning)
    : m_prefs(prefs)
    , m_restartAgentIfRunning(std::move(restartAgentIfRunning))
{
    setObjectName(QStringLiteral("QMMUserMetricsPermissionPrompt"));
    setWindowTitle(QMXKitLocalizedString(QStringLiteral("Usage Statistics")));
    setWindowModality(Qt::ApplicationModal);

    auto* explanation = new QLabel(QMXKitLocalizedString(
        QStringLiteral("Quillmark can send anonymous statistics of how its features are used, and reports of its "
                       "crashes. Your journal content is never sent.")));
    explanation->setWordWrap(true);
    m_usageAllowedCheckbox = new QCheckBox(QMXKitLocalizedString(QStringLiteral("Share usage statistics")));
    m_usageAllowedCheckbox->setObjectName(QStringLiteral("usageAllowedCheckbox"));
    // Starts from the stored setting, so closing the window without touching the box leaves that
    // setting as it was.
    m_usageAllowedCheckbox->setChecked(prefs.reportUsageMetrics());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText(QMXKitLocalizedString(QStringLiteral("Done")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QMMUserMetricsPermissionPromptController::dismissPrompt);

    // The label, box and buttons were made without a parent; the layout hands them to the dialog,
    // which then deletes them with itself.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(m_usageAllowedCheckbox);
    layout->addWidget(buttons);
}

// accept() calls the done() override, so the button takes the same saving path as the other ways
// of closing.
void QMMUserMetricsPermissionPromptController::dismissPrompt()
{
    accept();
}

void QMMUserMetricsPermissionPromptController::showEvent(QShowEvent* event)
{
    // Marked as asked once it is up, so quitting with it open does not ask again.
    m_prefs.setHavePromptedForUsageTracking(true);
    QDialog::showEvent(event);
}

// `result` does not affect what is stored: Escape saves the box's state just as Done does. m_ended
// keeps a repeated call from saving and restarting twice. The preference is written before the
// restart, so the new helper process finds the new value, and deleteLater() leaves the object
// alive for QDialog::done() below.
void QMMUserMetricsPermissionPromptController::done(int result)
{
    if (!m_ended) {
        m_ended = true;
        m_prefs.setReportUsageMetrics(m_usageAllowedCheckbox->isChecked());
        if (m_restartAgentIfRunning)
            m_restartAgentIfRunning();
        deleteLater();
    }
    QDialog::done(result);
}
