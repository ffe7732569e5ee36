#pragma once
// A text field that announces when it takes and gives up the keyboard
// focus, so that a list below it can change its highlighting. Posted on
// the default centre with the field as object, no user information.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QLineEdit>
#include <QString>

inline const QString NotifyingTextFieldWillBecomeActive = QStringLiteral("NotifyingTextFieldWillBecomeActive");
inline const QString NotifyingTextFieldWillResignActive = QStringLiteral("NotifyingTextFieldWillResignActive");

class QMXKIT_EXPORT NotifyingTextField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    // Only a focus change that happened is announced (a field that refuses
    // the focus never gets these).
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
