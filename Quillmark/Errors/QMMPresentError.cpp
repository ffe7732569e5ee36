// Presenting an error as an alert, sheet or modal, with its description and recovery suggestion.
#include "Quillmark/Errors/QMMPresentError.h"

#include "Quillmark/Errors/QMMErrorPreparer.h"

#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/Alert.h"

QMError QMMImportError(const QString& description, const QString& recoverySuggestion)
{
    QMError error = QMError::withDescription(QMErrorDomain, QMGeneralError, description);
    // An empty suggestion leaves the key out of userInfo; informativeTextOf then reads an invalid
    // QVariant, which turns into an empty string.
    if (!recoverySuggestion.isEmpty())
        error.userInfo().insert(QMMRecoverySuggestionErrorKey, recoverySuggestion);
    return error;
}

QString QMMErrorAlertTexts::messageOf(const QMError& error)
{
    return error.localizedDescription();
}

// Reads back the key that QMMImportError fills in; an error from elsewhere shows a suggestion only
// if its userInfo uses the same key.
QString QMMErrorAlertTexts::informativeTextOf(const QMError& error)
{
    return error.userInfo().value(QMMRecoverySuggestionErrorKey).toString();
}

void QMMPresentError(const QMError& given, QWidget* window)
{
    // From here on only the prepared error is used, so the log and the alert speak of the same
    // one.
    const QMError error = QMMErrorPreparer().preparedErrorForError(given);
    // The alert shows the user's words; what happened inside goes to the log.
    QMXLogError("Presenting an error: %@", error.description());
    auto* alert = new platform::Alert(window);
    // Connected before the alert is displayed, because a modal run can finish inside
    // displayForWindow. deleteLater waits for the event loop, so the alert is not destroyed while
    // it is still emitting `finished`.
    QObject::connect(alert, &QDialog::finished, alert, &QObject::deleteLater);
    alert->setAlertStyle(platform::Alert::Style::Critical);
    alert->setMessageText(QMMErrorAlertTexts::messageOf(error));
    alert->setInformativeText(QMMErrorAlertTexts::informativeTextOf(error));
    alert->addButton(QStringLiteral("OK"));
    alert->displayForWindow(window);
}

void QMMShowAlertWithoutWaiting(const QString& message, const QString& information)
{
    // No parent window owns this alert, so the delete-on-close attribute set below is what frees
    // it.
    auto* alert = new platform::Alert;
    alert->setMessageText(message);
    alert->setInformativeText(information);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setModal(false);
    alert->show();
}
