#pragma once
// The application's error presentation: an alert with the error's
// description as its message and its recovery suggestion (when it has one)
// as the informative text, begun as a sheet on `window` when that is
// visible, else run modally. Every error first passes QMMErrorPreparer.
//
// Main thread only.

#include "platform/foundation/QMError.h"

#include <QString>

class QWidget;

inline const QString QMMRecoverySuggestionErrorKey = QStringLiteral("NSLocalizedRecoverySuggestion");

// Builds a QMErrorDomain QMGeneralError with the description and suggestion.
QMError QMMImportError(const QString& description, const QString& recoverySuggestion);

void QMMPresentError(const QMError& error, QWidget* window);

// A non-modal alert that deletes itself when closed, for what came from
// elsewhere (a link, a handed-over file) and must not hold up the program.
void QMMShowAlertWithoutWaiting(const QString& message, const QString& information);

// The alert QMMPresentError shows, for callers that want to keep it.
class QMMErrorAlertTexts {
public:
    static QString messageOf(const QMError& error);
    static QString informativeTextOf(const QMError& error);
};
