/*
 * Builds errors that carry an optional recovery suggestion and presents them as critical alerts
 * with one OK button. The suggestion travels in the error's userInfo under one key, written when
 * the error is built and read when the alert's texts are made. Presenting passes the error through
 * QMMErrorPreparer first and takes both texts from the result.
 */
#include "Quillmark/Errors/QMXPresentError.h"

#include "Quillmark/Errors/QMMErrorPreparer.h"

#include "QMCore/Journals/QMJournal.h"

#include "platform/ui/Alert.h"

QMError QMXImportError(const QString& description, const QString& recoverySuggestion)
{
    // The code is a plain 0 here, where QMMImportError passes QMGeneralError.
    QMError error = QMError::withDescription(QMErrorDomain, 0, description);
    if (!recoverySuggestion.isEmpty())
        error.userInfo().insert(QMXRecoverySuggestionErrorKey, recoverySuggestion);
    return error;
}

QString QMXErrorAlertTexts::messageOf(const QMError& error)
{
    return error.localizedDescription();
}

QString QMXErrorAlertTexts::informativeTextOf(const QMError& error)
{
    // Without the key the lookup yields an invalid QVariant, so the text is empty.
    return error.userInfo().value(QMXRecoverySuggestionErrorKey).toString();
}

void QMXPresentError(const QMError& given, QWidget* window)
{
    const QMError error = QMMErrorPreparer().preparedErrorForError(given);
    auto* alert = new platform::Alert(window);
    // Must be connected before displayForWindow, which may not return until the alert has
    // finished.
    QObject::connect(alert, &QDialog::finished, alert, &QObject::deleteLater);
    alert->setAlertStyle(platform::Alert::Style::Critical);
    alert->setMessageText(QMXErrorAlertTexts::messageOf(error));
    alert->setInformativeText(QMXErrorAlertTexts::informativeTextOf(error));
    alert->addButton(QStringLiteral("OK"));
    alert->displayForWindow(window);
}
